// The numeric settings of an engine reader, by the numbers nrv_udt_engine.h
// gives them (NRV_SETTING_LEVEL and the others): one table holds each
// setting's bounds, its default and where the reader keeps it, and every
// setter, nrv_reader_set and its bounds read it.  A numeric setting added
// to the reader is one number in the header and one row here.
#pragma once

#include <cstdint>

#include "convert/reading_settings.h"

namespace nrv {

struct Reader;

// The bounds of a setting; false for a number that names none.
bool ReaderSettingBounds(std::int32_t setting, SettingBounds* bounds);

// Sets a setting to value: false, with nothing changed, for a number that
// names none or a value outside its bounds.  A change makes the reader
// forget its plans.
bool SetReaderSetting(Reader& reader, std::int32_t setting, std::int64_t value);

// The setting's value; false for a number that names none.
bool ReaderSetting(const Reader& reader, std::int32_t setting, std::int64_t* value);

}  // namespace nrv
