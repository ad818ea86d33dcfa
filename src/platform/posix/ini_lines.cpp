#include "platform/posix/ini_lines.h"

namespace nrv::platform::ini {
namespace {

void put_new_key(const KeySetting& setting, UnitWriter* out) {
    out->put(setting.new_key);
    out->put(u'=');
    out->put(setting.new_value);
    out->put_line_end();
}

}  // namespace

bool LineScanner::next(IniLine* line) {
    while (at_ < end_) {
        Span s{at_, at_};
        while (s.end < end_ && *s.end != u'\r' && *s.end != u'\n') ++s.end;
        at_ = s.end;
        while (at_ < end_ && (*at_ == u'\r' || *at_ == u'\n')) ++at_;
        s = trim(s);
        if (s.size() == 0) continue;
        *line = IniLine{};
        if (*s.begin == u'[') {
            for (const char16_t* p = s.end - 1; p > s.begin; --p) {
                if (*p == u']') {
                    line->is_section = true;
                    line->name = cut_at_nul(trim({s.begin + 1, p}));
                    return true;
                }
            }
        }
        Span name = s;
        for (const char16_t* p = s.begin; p < s.end; ++p) {
            if (*p == u'=') {
                name = trim_back({s.begin, p});
                line->has_value = true;
                line->value = cut_at_nul(trim_front({p + 1, s.end}));
                break;
            }
        }
        line->name_length = name.size();
        line->name = cut_at_nul(name);
        return true;
    }
    return false;
}

std::uint32_t CopyValue(Span source, char16_t* buffer, std::uint32_t capacity) {
    const char16_t* s = source.begin;
    std::size_t n = source.size();
    bool quoted = n >= 2 && (s[0] == u'"' || s[0] == u'\'') && s[n - 1] == s[0];
    if (quoted) {
        ++s;
        --n;  // n still counts the closing quote
    }
    std::size_t copied = n < capacity - 1 ? n : capacity - 1;
    for (std::size_t i = 0; i < copied; ++i) buffer[i] = s[i];
    buffer[copied] = 0;
    if (quoted && capacity >= n && copied > 0) buffer[--copied] = 0;
    return static_cast<std::uint32_t>(copied);
}

bool RewriteWithKey(const Text& text, const KeySetting& setting, UnitWriter* out) {
    bool in_section = setting.wanted_section.size() == 0;
    bool done = false;
    // Of consecutive lines with an empty name only the first is kept.
    bool after_key = false;
    bool after_empty_name = false;
    LineScanner lines(text);
    IniLine line;
    while (lines.next(&line)) {
        if (line.is_section) {
            if (in_section && !done) {
                put_new_key(setting, out);
                done = true;
            }
            in_section = !done && same_name(line.name, setting.wanted_section);
            after_key = after_empty_name = false;
            if (line.name.size() > 0) {
                out->put(u'[');
                out->put(line.name);
                out->put(u']');
                out->put_line_end();
            }
            continue;
        }
        if (line.name_length == 0 && after_key && after_empty_name) continue;
        after_key = true;
        after_empty_name = line.name.size() == 0;
        out->put(line.name);
        if (in_section && !done && same_name(line.name, setting.wanted_key)) {
            // Setting the value a key already has leaves the file as it is.
            if (line.has_value && same_units(line.value, setting.new_value)) return false;
            out->put(u'=');
            out->put(setting.new_value);
            done = true;
        } else if (line.has_value) {
            out->put(u'=');
            out->put(line.value);
        }
        out->put_line_end();
    }
    if (!done && !in_section) {
        out->put(u'[');
        out->put(setting.new_section);
        out->put(u']');
        out->put_line_end();
    }
    if (!done) put_new_key(setting, out);
    return true;
}

}  // namespace nrv::platform::ini
