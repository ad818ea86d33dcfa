// The checks a companion file passes before anything reads it, made once
// over its bytes, and the words a fault is told with.  The library's loader
// and the data file reader of the tools both make them here, so that they
// never differ on what a sound file is.  After Validate passes, every read
// the lookups make through the layout stays inside the file: the records,
// their units, the second names, the texts and the grouping are checked;
// the sequences' name entries are checked by name_entry::Walk as they are
// read, as in the character data file.
//
// This header depends on nothing but the standard library and the layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "udt/companion_format.h"
#include "udt/name_entry.h"
#include "udt/udt_format.h"

namespace nrv::companion_check {

struct Fault {
    enum Check : std::uint8_t {
        None,
        SizeUnderHead,    // found: the size
        Magic,            // found: the first four bytes, little-endian
        Version,          // found: the version
        Size,             // found: the size; expected: content length + 16
        CheckWord,        // found: the stored word; expected: the sum
        Regions,          // found: where the regions end; expected: the content length
        DictionaryShort,  // found: the dictionary length
        RecordShort,      // found: the record's index; expected: its unit count
        RecordOutside,    // found: the record's index
        RecordUnits,      // found: the record's index; expected: the unit's place in it
        Order,            // found: the record's index
        SecondName,       // found: the entry's index; expected: the record index it gives
        Grouping,         // found: primary; expected: secondary
        Text,             // found: which text
        Template,         // found: {count}s; expected: {name}s
    };
    Check check = None;
    std::uint64_t found = 0;
    std::uint64_t expected = 0;
};

// Where a sound file's parts lie, for the lookups.
struct Layout {
    const std::uint8_t* records = nullptr;
    std::uint32_t record_count = 0;
    const std::uint8_t* second_names = nullptr;
    std::uint32_t second_name_count = 0;
    const std::uint8_t* units = nullptr;
    std::uint32_t unit_count = 0;
    name_entry::Regions names;
    std::uint32_t texts[companion_format::kTextCount] = {};
    std::uint8_t primary = 0;
    std::uint8_t secondary = 0;
};

inline std::uint16_t u16_at(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t u32_at(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A sequence record's fields, read from a sound layout.
struct Record {
    std::uint32_t first_unit;
    std::uint32_t count;
    std::uint8_t char_class;
    std::uint8_t flags;
    std::uint32_t name;
};
inline Record RecordAt(const Layout& layout, std::uint32_t i) {
    using namespace companion_format;
    const std::uint8_t* r = layout.records + kRecordLength * i;
    return {u32_at(r + kRecordUnitsOffset), r[kRecordCountOffset], r[kRecordClassOffset],
            r[kRecordFlagsOffset], u32_at(r + kRecordNameOffset)};
}
inline char16_t UnitAt(const Layout& layout, std::uint64_t position) {
    return static_cast<char16_t>(u16_at(layout.units + 2 * position));
}

// The text names the faults use.
inline const char* TextName(std::uint64_t which) {
    switch (which) {
        case companion_format::kRepeatTemplate:
            return "repeat template";
        case companion_format::kDecimalSeparator:
            return "decimal separator";
        case companion_format::kDecimalWord:
            return "decimal word";
        case companion_format::kGroupSeparator:
            return "group separator";
        default:
            return "text";
    }
}

namespace detail {

inline bool is_high(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
inline bool is_low(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The first unit of a record that is U+FE0F or half of no pair, as its
// place in the record; count when there is none.
inline std::uint32_t bad_unit(const Layout& layout, const Record& r) {
    for (std::uint32_t k = 0; k < r.count; ++k) {
        const char16_t u = UnitAt(layout, std::uint64_t{r.first_unit} + k);
        if (u == companion_format::kPresentationSelector || is_low(u)) return k;
        if (is_high(u)) {
            if (k + 1 == r.count || !is_low(UnitAt(layout, std::uint64_t{r.first_unit} + k + 1))) {
                return k;
            }
            ++k;
        }
    }
    return r.count;
}

// Negative, zero or positive as record a's units sort before, with or after b's.
inline int compare(const Layout& layout, const Record& a, const Record& b) {
    const std::uint32_t n = a.count < b.count ? a.count : b.count;
    for (std::uint32_t k = 0; k < n; ++k) {
        const char16_t x = UnitAt(layout, std::uint64_t{a.first_unit} + k);
        const char16_t y = UnitAt(layout, std::uint64_t{b.first_unit} + k);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.count == b.count ? 0 : (a.count < b.count ? -1 : 1);
}

// Counts the parts of a template as its units stream by.  Each part begins
// with its only '{', so a mismatch restarts the match at that unit.
struct PartCount : name_entry::Visitor {
    std::uint64_t counts = 0;
    std::uint64_t names = 0;
    std::size_t in_count = 0;
    std::size_t in_name = 0;

    static void step(char16_t u, const char16_t* part, std::size_t& at, std::uint64_t& found) {
        if (u == part[at]) {
            ++at;
            if (part[at] == 0) {
                ++found;
                at = 0;
            }
        } else {
            at = u == part[0] ? 1 : 0;
        }
    }
    void unit(char16_t u) {
        step(u, companion_format::kCountPart, in_count, counts);
        step(u, companion_format::kNamePart, in_name, names);
    }
    bool literal(name_entry::Units units) {
        for (std::uint64_t i = 0; i < units.count; ++i) unit(units[i]);
        return true;
    }
    bool word(std::uint16_t, name_entry::Units units) { return literal(units); }
    bool blank() {
        unit(u' ');
        return true;
    }
};

inline bool fail(Fault* fault, Fault::Check check, std::uint64_t found,
                 std::uint64_t expected = 0) {
    fault->check = check;
    fault->found = found;
    fault->expected = expected;
    return false;
}

}  // namespace detail

// Checks bytes[0 .. size) as a companion file and, when it passes, sets
// layout to its parts; otherwise says in fault which check failed.  Reads
// nothing outside the bytes and takes no ownership.  Every length is
// compared in 64 bits, so no value near 2^32 can wrap into a small one.
inline bool Validate(const std::uint8_t* bytes, std::uint64_t size, Layout* layout, Fault* fault) {
    using namespace companion_format;
    using detail::fail;
    *fault = Fault{};
    if (bytes == nullptr || size < kSmallestFile) {
        return fail(fault, Fault::SizeUnderHead, size, kSmallestFile);
    }
    for (std::uint64_t i = 0; i < 4; ++i) {
        if (bytes[kMagicOffset + i] != kMagic[i]) {
            return fail(fault, Fault::Magic, u32_at(bytes + kMagicOffset));
        }
    }
    const std::uint16_t version = u16_at(bytes + kVersionOffset);
    if (version != kVersion) return fail(fault, Fault::Version, version, kVersion);
    const std::uint64_t content = u32_at(bytes + kContentLengthOffset);
    if (content + kTrailerLength != size) {
        return fail(fault, Fault::Size, size, content + kTrailerLength);
    }
    const std::uint16_t sum = udt_format::CheckWordSum(bytes, content);
    const std::uint16_t stored = u16_at(bytes + content + udt_format::kCheckWordOffset);
    if (sum != stored) return fail(fault, Fault::CheckWord, stored, sum);

    const std::uint64_t records = u32_at(bytes + kSequenceCountOffset);
    const std::uint64_t seconds = u32_at(bytes + kSecondNameCountOffset);
    const std::uint64_t units = u32_at(bytes + kUnitCountOffset);
    const std::uint64_t dictionary = u32_at(bytes + kDictionaryLengthOffset);
    const std::uint64_t pool = u32_at(bytes + kPoolLengthOffset);
    const std::uint64_t records_at = kHeadLength;
    const std::uint64_t seconds_at = records_at + kRecordLength * records;
    const std::uint64_t units_at = seconds_at + kSecondNameLength * seconds;
    const std::uint64_t dictionary_at = units_at + 2 * units;
    const std::uint64_t pool_at = dictionary_at + dictionary;
    const std::uint64_t end = pool_at + pool;
    if (end != content) return fail(fault, Fault::Regions, end, content);
    if (dictionary < kDictionaryHeadLength) {
        return fail(fault, Fault::DictionaryShort, dictionary, kDictionaryHeadLength);
    }

    Layout found;
    found.records = bytes + records_at;
    found.record_count = static_cast<std::uint32_t>(records);
    found.second_names = bytes + seconds_at;
    found.second_name_count = static_cast<std::uint32_t>(seconds);
    found.units = bytes + units_at;
    found.unit_count = static_cast<std::uint32_t>(units);
    found.names = {bytes + dictionary_at, dictionary, bytes + pool_at, pool};

    for (std::uint32_t i = 0; i < found.record_count; ++i) {
        const Record r = RecordAt(found, i);
        if (r.count < kShortestSequence) return fail(fault, Fault::RecordShort, i, r.count);
        if (std::uint64_t{r.first_unit} + r.count > units) {
            return fail(fault, Fault::RecordOutside, i);
        }
        const std::uint32_t bad = detail::bad_unit(found, r);
        if (bad != r.count) return fail(fault, Fault::RecordUnits, i, bad);
        if (i > 0 && detail::compare(found, RecordAt(found, i - 1), r) >= 0) {
            return fail(fault, Fault::Order, i);
        }
    }
    for (std::uint32_t j = 0; j < found.second_name_count; ++j) {
        const std::uint32_t index =
            u32_at(found.second_names + kSecondNameLength * j + kSecondNameRecordOffset);
        const bool after =
            j == 0 || index > u32_at(found.second_names + kSecondNameLength * (j - 1) +
                                     kSecondNameRecordOffset);
        if (index >= found.record_count || !after) {
            return fail(fault, Fault::SecondName, j, index);
        }
    }

    found.primary = bytes[kGroupingOffset];
    found.secondary = bytes[kGroupingOffset + 1];
    if ((found.primary == 0) != (found.secondary == 0) || found.primary > kLargestGroup ||
        found.secondary > kLargestGroup) {
        return fail(fault, Fault::Grouping, found.primary, found.secondary);
    }
    for (int t = 0; t < kTextCount; ++t) {
        found.texts[t] = u32_at(bytes + kTextsOffset + 4 * static_cast<std::uint64_t>(t));
        if (found.texts[t] == kNoText) continue;
        detail::PartCount parts;
        if (!name_entry::Walk(found.names, found.texts[t], parts)) {
            return fail(fault, Fault::Text, static_cast<std::uint64_t>(t));
        }
        if (t == kRepeatTemplate && (parts.counts != 1 || parts.names != 1)) {
            return fail(fault, Fault::Template, parts.counts, parts.names);
        }
    }
    *layout = found;
    return true;
}

// The fault in words, as the engine's message and udt dump tell it: the
// check, what it found and what it expected.  Writes at most size bytes,
// terminated.
inline void Describe(const Fault& f, char* out, std::size_t size) {
    const auto u = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
    switch (f.check) {
        case Fault::None:
            std::snprintf(out, size, "no fault");
            break;
        case Fault::SizeUnderHead:
            std::snprintf(out, size,
                          "size %llu bytes, expected at least %llu (the head and the "
                          "trailer)",
                          u(f.found), u(f.expected));
            break;
        case Fault::Magic:
            std::snprintf(out, size, "magic 0x%08llx, expected the bytes NSEQ", u(f.found));
            break;
        case Fault::Version:
            std::snprintf(out, size, "version %llu, expected %llu", u(f.found), u(f.expected));
            break;
        case Fault::Size:
            std::snprintf(out, size, "size %llu bytes, expected %llu (content length + 16)",
                          u(f.found), u(f.expected));
            break;
        case Fault::CheckWord:
            std::snprintf(out, size, "check word 0x%04llx, expected 0x%04llx", u(f.found),
                          u(f.expected));
            break;
        case Fault::Regions:
            std::snprintf(out, size, "regions end at %llu, expected %llu (the content length)",
                          u(f.found), u(f.expected));
            break;
        case Fault::DictionaryShort:
            std::snprintf(out, size, "dictionary length %llu, expected at least %llu (its head)",
                          u(f.found), u(f.expected));
            break;
        case Fault::RecordShort:
            std::snprintf(out, size, "sequence record %llu has %llu units, expected at least 2",
                          u(f.found), u(f.expected));
            break;
        case Fault::RecordOutside:
            std::snprintf(out, size,
                          "sequence record %llu: its units lie outside the sequence units",
                          u(f.found));
            break;
        case Fault::RecordUnits:
            std::snprintf(out, size,
                          "sequence record %llu: unit %llu is U+FE0F or half of no pair, expected "
                          "whole code points other than U+FE0F",
                          u(f.found), u(f.expected));
            break;
        case Fault::Order:
            std::snprintf(out, size,
                          "sequence record %llu does not sort after the one before, expected "
                          "records in strictly ascending order of their units",
                          u(f.found));
            break;
        case Fault::SecondName:
            std::snprintf(out, size,
                          "second name %llu gives record %llu, expected record indices in "
                          "strictly ascending order below the record count",
                          u(f.found), u(f.expected));
            break;
        case Fault::Grouping:
            std::snprintf(out, size, "grouping %llu %llu, expected both 0 or both 1 to 9",
                          u(f.found), u(f.expected));
            break;
        case Fault::Text:
            std::snprintf(out, size, "the %s's name entry is malformed", TextName(f.found));
            break;
        case Fault::Template:
            std::snprintf(out, size,
                          "the repeat template holds {count} %llu times and {name} %llu times, "
                          "expected each once",
                          u(f.found), u(f.expected));
            break;
    }
}

}  // namespace nrv::companion_check
