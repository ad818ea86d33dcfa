// What the benchmarks convert and load: the corpus texts, repeated to a
// length, the letters and digits of a language as its data file gives
// them, and a large generated data file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "data_file_writer.h"

namespace nrv::bench {

// UTF-8 to UTF-16; the corpus is well-formed UTF-8.
std::u16string Utf16Of(std::string_view utf8);

std::string ReadBytes(const std::filesystem::path& path);

// The text repeated (whole copies, then a part) to exactly units units.
std::u16string Repeat(const std::u16string& text, std::size_t units);

// What a host reading the language lists as plain characters: every unit
// that has a record of its own of class 2 (the language's letters), 3
// (digits) or 11 (Han ideographs and Hangul syllables) in the data file.
std::u16string LettersAndDigits(const std::filesystem::path& data_file);

// A file of `records` records: codes spread over the whole 16-bit range and
// the five pseudo-codes, names built from a small vocabulary so that both
// literal and word-list entries occur.
data_writer::DataFileSource GeneratedSource(std::size_t records);

// Writes source as Chr%05d.udt for language into folder and returns its path.
std::filesystem::path WriteDataFileFor(const std::filesystem::path& folder, std::int32_t language,
                                       const data_writer::DataFileSource& source);

// The path of Chr%05d.udt for language in folder.
std::filesystem::path DataFilePath(const std::filesystem::path& folder, std::int32_t language);

}  // namespace nrv::bench
