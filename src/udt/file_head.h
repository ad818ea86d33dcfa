// How much of a data or companion file its view needs, decided from the
// file's head before anything else of it is read.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace nrv {

// The bytes of a file of size bytes that its view must hold: the whole file
// when the content length in its head (the 32-bit field at length_offset),
// with the trailer, is the file's size and the file is no larger than
// largest; otherwise the head alone (head_length bytes, or the whole file
// when it is shorter), which is all that its check needs to refuse it.  So
// a file that is not what its head says, however large, is refused without
// being read.  The file has just been opened: it is read from its start.  A
// head that cannot be read asks for the whole file, whose check then judges
// it.
std::uint64_t BytesToView(platform::Handle file, std::uint64_t size, std::uint64_t head_length,
                          std::uint64_t length_offset, std::uint64_t trailer_length,
                          std::uint64_t largest);

}  // namespace nrv
