// DecodeEscapes on a string taken from the input, held in a heap block of
// exactly its size so that the address sanitizer sees any access past the
// terminator.  Besides staying inside the string, decoding may only shorten
// it and must leave everything before the first backslash as it was.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "config/escapes.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nrv::fuzz;
    InputReader in(data, size);
    const Control control = read_control(in);
    std::u16string text = in.rest_as_units();
    text = text.substr(0, text.find(u'\0'));

    const std::size_t length = text.size();
    auto* s = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
    FUZZ_CHECK(s != nullptr);
    std::memcpy(s, text.c_str(), (length + 1) * sizeof(char16_t));

    arm(control);
    nrv::DecodeEscapes(s);
    disarm();

    std::size_t decoded = 0;
    while (s[decoded] != 0) ++decoded;
    FUZZ_CHECK(decoded <= length);
    const std::size_t first = std::min(text.find(u'\\'), length);
    FUZZ_CHECK(std::u16string(s, first) == text.substr(0, first));
    if (first == length) FUZZ_CHECK(decoded == length);
    std::free(s);
    return 0;
}
