/*
 * Supplies the benchmarks' inputs, from files or made up. Text inputs are read whole as bytes,
 * decoded to UTF-16 and repeated to a length, while a language's plain characters are picked out
 * of its parsed data file. The synthetic data file is built in memory first, then written under
 * the same name pattern that readers use to find it. Unreadable input and failed writes end the
 * process with status 2, so callers check no results.
 */
#include "bench_data.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "data_file_reader.h"
#include "utf.h"

namespace nrv::bench {
namespace {

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "udt_bench: %s\n", message.c_str());
    std::exit(2);
}

}  // namespace

std::u16string Utf16Of(std::string_view utf8) {
    return udt_tool::Utf8ToUtf16Lenient(utf8);
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path.string());
    // The stream-buffer iterators copy each byte as it is, whitespace included; an empty file
    // gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The last append takes just what is still lacking: 3 units repeated to 8 are added as 3, 3 and 2.
// A text of at least one unit is required unless units is 0, because the loop ends by growth
// alone.
std::u16string Repeat(const std::u16string& text, std::size_t units) {
    std::u16string out;
    out.reserve(units);
    while (out.size() < units) out.append(text, 0, std::min(text.size(), units - out.size()));
    return out;
}

std::u16string LettersAndDigits(const std::filesystem::path& data_file) {
    const data_writer::DataFileReport report = data_writer::ReadDataFile(ReadBytes(data_file));
    if (!report.loads()) fail(data_file.string() + ": not a data file the library loads");
    std::u16string plain;
    for (const data_writer::ReadRecord& r : report.records) {
        // The bound keeps the cast to one UTF-16 unit lossless and leaves out records with codes
        // from 0x10000 up.
        if (r.code <= 0xFFFF && (r.char_class == 2 || r.char_class == 3 || r.char_class == 11)) {
            plain.push_back(static_cast<char16_t>(r.code));
        }
    }
    return plain;
}

data_writer::DataFileSource GeneratedSource(std::size_t records) {
    static constexpr const char* kSyllables[] = {"ka", "lo", "mi", "ne", "su", "ta", "ri", "po",
                                                 "ve", "du", "an", "el", "or", "im", "ul", "ba"};
    // 16 x 16 two-syllable words and 16 one-syllable ones: 272 words.
    std::vector<std::u16string> words;
    for (const char* a : kSyllables) {
        words.push_back(Utf16Of(a));
        for (const char* b : kSyllables) words.push_back(Utf16Of(std::string(a) + b));
    }
    constexpr std::uint32_t kPseudoCodes[] = {0x10000, 0x1001B, 0x1001C, 0x1001D, 0x1001E};
    // Needs records to be at least 5, since the subtraction is unsigned.
    const std::size_t real = records - std::size(kPseudoCodes);

    data_writer::DataFileSource source;
    // The fixed seed gives the same file in every run, so results stay comparable. Adding,
    // dropping or reordering calls of next() changes all that is drawn afterwards.
    std::uint32_t state = 12345;
    auto next = [&state]() { return state = state * 1103515245u + 12345u, state >> 16; };
    auto name = [&](std::uint32_t code) {
        std::u16string n;
        const std::uint32_t count = 1 + next() % 4;
        for (std::uint32_t w = 0; w < count; ++w) {
            if (w > 0) n += u' ';
            n += words[next() % words.size()];
        }
        // Every eighth name ends in a number of its own, which no dictionary
        // word covers, so literal entries occur too.
        if (code % 8 == 0) n += Utf16Of(" n" + std::to_string(code));
        return n;
    };
    auto add = [&](std::uint32_t code) {
        data_writer::DataFileRecord record;
        record.code = code;
        record.char_class = static_cast<std::uint8_t>(next() % 12);
        record.flags = static_cast<std::uint8_t>(0x04 | (code % 5 == 0 ? 0x01 : 0));
        record.first_name = name(code);
        // Two names are drawn only for multiples of three. Code 24 gets two, both ending in "
        // n24"; code 25 uses one name twice.
        record.second_name = code % 3 == 0 ? name(code) : record.first_name;
        source.records.push_back(std::move(record));
    };
    // Codes rise without duplicates while real is at most 0x10000. For 60000 records real is
    // 59995, and the codes run from 0 to 65534; the pseudo-codes follow, which keeps the order
    // ascending.
    for (std::size_t i = 0; i < real; ++i) add(static_cast<std::uint32_t>(i * 0x10000 / real));
    for (std::uint32_t code : kPseudoCodes) add(code);
    return source;
}

std::filesystem::path DataFilePath(const std::filesystem::path& folder, std::int32_t language) {
    char name[32];
    // Pads to five digits, so 1033 gives Chr01033.udt. Even the longest 32-bit number fits the
    // buffer.
    std::snprintf(name, sizeof name, "Chr%05d.udt", static_cast<int>(language));
    return folder / name;
}

std::filesystem::path WriteDataFileFor(const std::filesystem::path& folder, std::int32_t language,
                                       const data_writer::DataFileSource& source) {
    const std::filesystem::path path = DataFilePath(folder, language);
    try {
        data_writer::WriteDataFileAtomically(source, path);
    } catch (const std::exception& e) {
        fail(path.string() + ": " + e.what());
    }
    return path;
}

}  // namespace nrv::bench
