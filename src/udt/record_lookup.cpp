// Placeholder: lookup and decoding land with the data-file loader.
#include "udt/record_lookup.h"

namespace nrv {

const CharRecord* FindRecord(UdtTable&, std::uint32_t) { return nullptr; }
char16_t* DecodeName(const UdtTable&, std::uint32_t) { return nullptr; }

}  // namespace nrv
