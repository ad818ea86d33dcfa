// Escapes in configuration values: a backslash and four hexadecimal units
// stand for one UTF-16 unit.
#pragma once

namespace nrv {

// Decodes the escapes of s in place; s only ever gets shorter.
void DecodeEscapes(char16_t* s);

}  // namespace nrv
