// Conversion through an engine reader with the reading options, over a
// small language whose files hold code points above U+FFFF, sequences and
// the texts of numbers and runs.  The input chooses the options, the
// threshold, the level, the numbers mode, the conversion mode and the text,
// whose bytes pick mostly among the units the options act on; with bit 6 of
// the options byte each byte stands for a block of units instead, so that a
// short input makes a text of thousands of units and hundreds of distinct
// names, more than a reader keeps steps for.  For every
// input: the count call and the filling call agree, every item is whole,
// the positions rise and stay within the text, too small an array gives
// NRV_E_TOO_SMALL with the same count and nothing written past it, and the
// reader holds no more memory after its conversions than before.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "companion_writer.h"
#include "data_file_writer.h"
#include "fuzz_support.h"
#include "nrv_udt_engine.h"
#include "platform/allocator.h"
#include "plural_rule_text.h"
#include "udt/udt_format.h"

namespace {

using nrv::data_writer::CompanionSource;
using nrv::data_writer::DataFileRecord;
using nrv::data_writer::DataFileSource;
using nrv::udt_format::CapitalFlag;
using nrv::udt_format::NameFlag;

nrv_engine* engine = nullptr;

// The units a text byte picks: letters, a capital, digits, separators,
// blanks, a marked unit, the surrogates of the code points and sequences
// below, and the joiners and selectors that sequences hold.
constexpr char16_t kAlphabet[] = {
    u'a',   u'A',   u'b',   u'0',   u'1',   u'5',   u',',   u'.',   u' ',
    u' ',   u'*',   u'#',   0xD83D, 0xDE00, 0xDC4D, 0xD83C, 0xDFFD, 0xDC4E,
    0xFE0F, 0x200D, 0x20E3, 0x00A0, 0xDE01, 0xDFFB, u'\t',  u'!',
};
constexpr std::size_t kAlphabetSize = sizeof kAlphabet / sizeof kAlphabet[0];

// The long texts' named units, each with a name of its own: four times as
// many as a reader's name steps.
constexpr char16_t kFirstOfMany = 0x2100;
constexpr std::size_t kMany = 512;
constexpr std::uint32_t kLongText = 0x40;

void write_language(const std::filesystem::path& folder) {
    DataFileSource source;
    const auto add = [&](std::uint32_t code, std::uint8_t flags, std::uint8_t char_class,
                         const std::u16string& name, const std::u16string& second) {
        source.records.push_back(DataFileRecord{code, flags, char_class, name, second});
    };
    add(u' ', NameFlag, 0, u"space", u"blank");
    add(u'\t', NameFlag, 0, u"tab", u"tab");
    add(u'a', NameFlag, 1, u"a", u"a");
    add(u'A', NameFlag | CapitalFlag, 1, u"a", u"a");
    add(u'b', NameFlag, 1, u"bee", u"bee");
    add(u'0', NameFlag, 3, u"zero", u"zero");
    add(u'1', NameFlag, 3, u"one", u"one");
    add(u'5', NameFlag, 3, u"five", u"five");
    add(u',', NameFlag, 6, u"comma", u"second comma");
    add(u'.', NameFlag, 6, u"period", u"");
    add(u'!', NameFlag, 4, u"exclamation mark", u"bang");
    add(u'*', 0, 5, u"star", u"star");
    add(u'#', NameFlag, 8, u"number sign", u"hash");
    add(0xFE0F, 0, 10, u"", u"");
    add(0x1F600, NameFlag, 10, u"grinning face", u"smiley");
    add(0x1F44D, NameFlag | CapitalFlag, 10, u"thumbs up", u"thumbs up");
    add(0x1F44E, 0, 10, u"thumbs down", u"thumbs down");
    for (std::size_t i = 0; i < kMany; ++i) {
        std::u16string name = u"sign";
        for (std::size_t n = i + 1; n != 0; n /= 4) name.push_back(u"aeio"[n % 4]);
        add(kFirstOfMany + static_cast<std::uint32_t>(i),
            i % 8 == 0 ? NameFlag | CapitalFlag : NameFlag, static_cast<std::uint8_t>(4 + i % 3),
            name, name + u" again");
    }
    add(nrv::udt_format::kPseudoSurrogate, NameFlag, 10, u"surrogate_unit", u"surrogate");
    add(nrv::udt_format::kPseudoOther, NameFlag, 11, u"other", u"other");
    nrv::data_writer::WriteDataFileAtomically(source, folder / "Chr01033.udt");
}

void write_companion(const std::filesystem::path& folder) {
    CompanionSource companion;
    companion.sequences = {
        {{0x1F44D, 0x1F3FD}, NameFlag, 10, u"thumbs up: medium skin tone", u"thumbs up"},
        {{0x1F44E, 0x1F3FB}, 0, 10, u"thumbs down: light skin tone", u""},
        {{0x31, 0x20E3}, NameFlag, 10, u"keycap: 1", u"keycap one"},
        {{0x23, 0x20E3}, NameFlag, 10, u"keycap: #", u"keycap hash"},
        {{0x1F600, 0x200D, 0x1F600}, NameFlag | CapitalFlag, 10, u"two faces", u""},
        {{0x1F600, 0x200D}, NameFlag, 10, u"", u"face joined"},
    };
    for (auto& s : companion.sequences) {
        if (s.second_name.empty()) s.second_name = s.first_name;
    }
    // Emplaced: assigning these short literals makes g++ 12 for i686 warn
    // falsely (-Wrestrict) inside std::u16string.
    companion.texts[0].emplace(u"{count} times {name}");
    companion.texts[1].emplace(u".");
    companion.texts[2].emplace(u"point");
    companion.texts[3].emplace(u",");
    companion.primary_group = 3;
    companion.secondary_group = 2;
    companion.plural_forms = {
        {nrv::plural_rule::One, nrv::data_writer::CompilePluralRule("i % 10 = 1 and i % 100 != 11"),
         u"{count} time {name}"},
        {nrv::plural_rule::Few,
         nrv::data_writer::CompilePluralRule("i % 10 = 2..4 and i % 100 != 12..14"),
         u"{name} x {count}"},
    };
    nrv::data_writer::WriteCompanionFileAtomically(companion, folder / "Seq01033.udt");
}

std::u16string text_of(nrv::fuzz::InputReader& in) {
    std::u16string text;
    while (in.remaining() > 0) {
        const std::uint8_t b = in.u8();
        // One byte in eight takes the next two as a unit of its own.
        if (b >= 0xE0) {
            text.push_back(static_cast<char16_t>(in.u16()));
        } else {
            text.push_back(kAlphabet[b % kAlphabetSize]);
        }
    }
    return text;
}

// A long text: a byte below 0xC0 stands for 32 distinct named units in a
// row (five such bytes name more units than a reader keeps steps for), any other for a run of 2 to
// 33 units (its length the next byte's low five bits): of the text's last unit when bit 5 is set,
// else of a unit of the alphabet.
std::u16string long_text_of(nrv::fuzz::InputReader& in) {
    std::u16string text;
    while (in.remaining() > 0) {
        const std::uint8_t b = in.u8();
        if (b < 0xC0) {
            for (std::size_t k = 0; k < 32; ++k) {
                text.push_back(static_cast<char16_t>(kFirstOfMany + (b * 32 + k) % kMany));
            }
            continue;
        }
        const char16_t unit =
            (b & 0x20) != 0 && !text.empty() ? text.back() : kAlphabet[(b & 0x1F) % kAlphabetSize];
        text.append(2 + (in.u8() & 0x1F), unit);
    }
    return text;
}

struct Result {
    nrv_status status;
    std::size_t count;
};

Result convert(nrv_reader* reader, const std::u16string& text, nrv_item* items,
               std::uint32_t* positions, std::size_t capacity) {
    Result r{};
    r.status = nrv_convert_positions(reader, text.data(), text.size(), 0, items, positions,
                                     capacity, &r.count);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path folder = nrv::fuzz::scratch_folder() / "options";
    std::filesystem::create_directories(folder);
    write_language(folder);
    write_companion(folder);
    char message[512];
    const std::string path = folder.string();
    FUZZ_CHECK(nrv_engine_open(path.c_str(), 1033, &engine, message, sizeof message) == NRV_OK);
    // The engine lasts the process, and is closed at its end.
    std::atexit([] { nrv_engine_close(engine); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nrv::fuzz::InputReader in(data, size);
    const std::uint32_t options = in.u8();
    const std::uint32_t threshold = in.u8();
    const std::int32_t level = in.u8() % 6;
    const std::int32_t numbers = in.u8() % 3;
    const std::int32_t mode = in.u8() % 8;
    const std::u16string text = (options & kLongText) != 0 ? long_text_of(in) : text_of(in);

    const std::uint64_t held = nrv::allocation_counters().live_blocks;
    nrv_reader* reader = nullptr;
    FUZZ_CHECK(nrv_reader_create(engine, &reader) == NRV_OK);
    static const std::u16string plain = [] {
        std::u16string units;
        for (unsigned u = 1; u <= 0xFFFF; ++u) units.push_back(static_cast<char16_t>(u));
        return units;
    }();
    // Half the inputs read every unit as itself where the level says so,
    // half name what is not plain.
    if ((options & 0x80) == 0) {
        FUZZ_CHECK(nrv_reader_set_sets(reader, u"*", 1, u"\t", 1, plain.data(), plain.size()) ==
                   NRV_OK);
    }
    FUZZ_CHECK(nrv_reader_set_level(reader, level) == NRV_OK);
    FUZZ_CHECK(nrv_reader_set_numbers(reader, numbers) == NRV_OK);
    FUZZ_CHECK(nrv_reader_set_mode(reader, mode) == NRV_OK);
    const std::uint32_t bits = options & 0x0F;
    FUZZ_CHECK(nrv_reader_set_options(reader, bits) == (bits <= 7 ? NRV_OK : NRV_E_ARGUMENT));
    FUZZ_CHECK(nrv_reader_set_repeat_threshold(reader, threshold) ==
               (threshold >= 2 ? NRV_OK : NRV_E_ARGUMENT));

    const Result counted = convert(reader, text, nullptr, nullptr, 0);
    FUZZ_CHECK(counted.status == NRV_OK);
    std::vector<nrv_item> items(counted.count + 2, nrv_item{0xBEEF, 0xBEEF, 0x0BEEF});
    std::vector<std::uint32_t> positions(counted.count + 2, 0xDEADBEEFu);
    const Result filled = convert(reader, text, items.data(), positions.data(), counted.count);
    FUZZ_CHECK(filled.status == NRV_OK);
    FUZZ_CHECK(filled.count == counted.count);
    for (std::size_t i = 0; i < counted.count; ++i) {
        FUZZ_CHECK(items[i].reserved == 0);
        FUZZ_CHECK(items[i].attribute == 0 || items[i].attribute == NRV_ATTRIBUTE_MARKED);
        FUZZ_CHECK(positions[i] < text.size());
        FUZZ_CHECK(i == 0 || positions[i - 1] <= positions[i]);
    }
    for (std::size_t i = counted.count; i < items.size(); ++i) {
        FUZZ_CHECK(items[i].unit == 0xBEEF && positions[i] == 0xDEADBEEFu);
    }
    // Items alone are the same items.
    std::vector<nrv_item> again(counted.count);
    std::size_t count = 0;
    FUZZ_CHECK(nrv_convert(reader, text.data(), text.size(), 0, again.data(), again.size(),
                           &count) == NRV_OK);
    FUZZ_CHECK(count == counted.count);
    FUZZ_CHECK(counted.count == 0 ||
               std::memcmp(again.data(), items.data(), counted.count * sizeof(nrv_item)) == 0);
    // Too small an array: the same count, nothing at or past the capacity.
    if (counted.count > 0) {
        const std::size_t capacity = counted.count / 2;
        std::vector<nrv_item> part(counted.count + 2, nrv_item{0xBEEF, 0xBEEF, 0x0BEEF});
        std::vector<std::uint32_t> part_positions(counted.count + 2, 0xDEADBEEFu);
        const Result small = convert(reader, text, part.data(), part_positions.data(), capacity);
        FUZZ_CHECK(small.status == NRV_E_TOO_SMALL);
        FUZZ_CHECK(small.count == counted.count);
        for (std::size_t i = capacity; i < part.size(); ++i) {
            FUZZ_CHECK(part[i].unit == 0xBEEF && part_positions[i] == 0xDEADBEEFu);
        }
    }
    nrv_reader_destroy(reader);
    FUZZ_CHECK(nrv::allocation_counters().live_blocks == held);
    return 0;
}
