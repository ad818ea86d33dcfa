// Reads companion files (Seq%05d.udt) back, for udt dump: the checks the
// library makes when an engine opens one, and its sequences and texts with
// their decoded names, as the source that writes the same bytes again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "companion_writer.h"

namespace nrv::data_writer {

struct CompanionReport {
    std::uint64_t file_size = 0;
    std::uint64_t sequences = 0;
    std::uint64_t second_names = 0;
    std::uint64_t nodes = 0;  // of the sequences' prefix tree, the root included
    // The check that failed, in the words of the engine's message; empty
    // when the library opens the file.
    std::string fault;
    // The first sequence whose name entry is malformed (the library reads
    // it as empty); empty when every name decodes.
    std::string name_fault;
    CompanionSource source;  // filled when fault is empty

    bool loads() const { return fault.empty(); }
    bool sound() const { return fault.empty() && name_fault.empty(); }
};

// True for bytes that begin as a companion file does, whatever follows.
bool LooksLikeCompanionFile(std::string_view bytes);

CompanionReport ReadCompanionFile(std::string_view bytes);

// The report on a companion file of file_size bytes from its start as
// ReadDataFileStart reads it: the whole file, or for a size that disagrees
// with the head, the head alone.
CompanionReport ReadCompanionFile(std::string_view bytes, std::uint64_t file_size);

}  // namespace nrv::data_writer
