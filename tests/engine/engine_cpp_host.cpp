// A host of the engine library in C++20 through nrv_udt.hpp: the same work
// as engine_c_host.c, with RAII types and results instead of statuses.
//
//   engine_cpp_host DATA_FOLDER [LANGUAGE]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "nrv_udt.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: engine_cpp_host DATA_FOLDER [LANGUAGE]\n");
        return 2;
    }
    auto engine = nrv::Engine::open(argv[1], argc > 2 ? std::atoi(argv[2]) : 1033);
    if (!engine) {
        std::fprintf(stderr, "%s: %s\n", engine.status_name(), engine.message().c_str());
        return 1;
    }
    auto reader = nrv::Reader::create(*engine);
    if (!reader) return 1;
    std::u16string plain;
    for (unsigned unit = 1; unit <= 0xFFFF; ++unit) plain.push_back(static_cast<char16_t>(unit));
    reader->set_sets(u"", u"", plain);

    for (int level : {0, 4}) {
        if (!reader->set_level(level)) return 1;
        auto spoken = reader->convert_text(u"Hello, world! It is 12:30");
        if (!spoken) {
            std::fprintf(stderr, "%s\n", spoken.status_name());
            return 1;
        }
        std::printf("level %d: ", level);
        for (char16_t unit : *spoken) std::putchar(unit < 0x80 ? static_cast<int>(unit) : '?');
        std::putchar('\n');
    }
    // The same text in UTF-8 gives the same output (at level 4 still), with
    // an attribute and a position for each byte; ill-formed text says where.
    auto spoken = reader->convert_text(u"Hello, world! It is 12:30");
    auto bytes = reader->convert_utf8("Hello, world! It is 12:30");
    if (!spoken || !bytes || bytes->text != std::string(spoken->begin(), spoken->end()) ||
        bytes->positions.size() != bytes->text.size() ||
        bytes->attributes.size() != bytes->text.size()) {
        std::fprintf(stderr, "the UTF-8 conversion differs\n");
        return 1;
    }
    std::size_t bad = 0;
    if (reader->convert_utf8_text("ok\xC0\x80", 0, &bad).status() != NRV_E_BAD_UTF8 || bad != 2) {
        std::fprintf(stderr, "ill-formed UTF-8 was not found at byte 2\n");
        return 1;
    }
    // The reading options: an unknown bit is refused, the known ones taken.
    if (reader->set_options(0x8u) || !reader->set_options(NRV_READ_REPEATS) ||
        !reader->set_repeat_threshold(2) || reader->set_repeat_threshold(1) ||
        !reader->set_options(0)) {
        return 1;
    }
    // A span of items: too small an array is refused whole.
    nrv_item two[2];
    auto part = reader->convert(u"Hello, world!", two);
    return part.status() == NRV_E_TOO_SMALL ? 0 : 1;
}
