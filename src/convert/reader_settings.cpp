// The table of an engine reader's numeric settings.
#include "convert/reader_settings.h"

#include <climits>

#include "convert/reader.h"
#include "convert/reading_options.h"
#include "convert/reading_settings.h"
#include "nrv_udt_engine.h"

namespace nrv {
namespace {

struct Setting {
    std::int32_t number;
    SettingBounds bounds;
    // Where the reader keeps it, read and written as a 64-bit value that
    // the bounds keep in the field's range.
    std::int64_t (*get)(const Reader&);
    void (*set)(Reader&, std::int64_t);
};

constexpr Setting kSettings[] = {
    {NRV_SETTING_LEVEL, kLevelBounds,
     [](const Reader& r) -> std::int64_t { return r.settings.punctuation_level; },
     [](Reader& r, std::int64_t v) {
         r.settings.punctuation_level = static_cast<std::int32_t>(v);
     }},
    {NRV_SETTING_NUMBERS, kNumbersModeBounds,
     [](const Reader& r) -> std::int64_t { return r.settings.numbers_mode; },
     [](Reader& r, std::int64_t v) { r.settings.numbers_mode = static_cast<std::int32_t>(v); }},
    // Any mode but 4 and 5 reads as 0, so every 32-bit value is one.
    {NRV_SETTING_MODE,
     {INT32_MIN, INT32_MAX, 0},
     [](const Reader& r) -> std::int64_t { return r.settings.conversion_mode; },
     [](Reader& r, std::int64_t v) { r.settings.conversion_mode = static_cast<std::int32_t>(v); }},
    // The option bits are the lowest ones, so the values up to all of them
    // are every combination.
    {NRV_SETTING_OPTIONS,
     {0, kReadAllOptions, 0},
     [](const Reader& r) -> std::int64_t { return r.options; },
     [](Reader& r, std::int64_t v) { r.options = static_cast<std::uint32_t>(v); }},
    {NRV_SETTING_REPEAT_THRESHOLD,
     {kLeastRepeatThreshold, kMostRepeatThreshold, kDefaultRepeatThreshold},
     [](const Reader& r) -> std::int64_t { return r.repeat_threshold; },
     [](Reader& r, std::int64_t v) { r.repeat_threshold = static_cast<std::uint32_t>(v); }},
};
static_assert((kReadAllOptions & (kReadAllOptions + 1)) == 0, "the option bits are the lowest");

const Setting* setting_of(std::int32_t number) {
    for (const Setting& s : kSettings) {
        if (s.number == number) return &s;
    }
    return nullptr;
}

}  // namespace

bool ReaderSettingBounds(std::int32_t setting, SettingBounds* bounds) {
    const Setting* s = setting_of(setting);
    if (s == nullptr) return false;
    *bounds = s->bounds;
    return true;
}

bool SetReaderSetting(Reader& reader, std::int32_t setting, std::int64_t value) {
    const Setting* s = setting_of(setting);
    if (s == nullptr || !Within(s->bounds, value)) return false;
    s->set(reader, value);
    reader.plans_valid = false;
    return true;
}

bool ReaderSetting(const Reader& reader, std::int32_t setting, std::int64_t* value) {
    const Setting* s = setting_of(setting);
    if (s == nullptr) return false;
    *value = s->get(reader);
    return true;
}

}  // namespace nrv
