// The fixed data files and module folder that the conversion and API
// sequence harnesses start the library over.
#pragma once

#include <filesystem>
#include <string>

namespace nrv::fuzz {

// A table with a record of every class 0..11 and a few without a column,
// both flags, names that end in a blank or are empty, word-list and literal
// names, digits, a unit of its own inside a fallback range and the records
// of the pseudo-codes, whose names hold underscores.
std::string fixture_table();

// Another small valid table, so that a restart can be told from a reference.
std::string second_table();

// Lays out folder/module (the module folder, with udt_replace.ini and, when
// with_prompt is set, udt01033.ini) and folder/data (Chr01033.udt and
// Chr00044.udt valid, Chr00007.udt truncated, Chr00000.udt empty).  Returns
// the path the module file is taken to have, for OverrideModuleFileName.
std::u16string lay_out_folders(const std::filesystem::path& folder, bool with_prompt);

}  // namespace nrv::fuzz
