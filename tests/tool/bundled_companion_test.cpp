// Every bundled companion file, opened by the library, finds each sequence
// of its language's source whole (with U+FE0F after every code point too,
// and with text after it), with the source's names, class and flags.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "companion_writer.h"
#include "source_format.h"
#include "support/host_loader.h"
#include "support/temp_folder.h"
#include "udt/companion_file.h"

#ifndef NRV_SOURCES_FOLDER
#error "NRV_SOURCES_FOLDER names data/sources"
#endif

namespace nrv::test {
namespace {

std::filesystem::path data_folder() {
    // The data folder lies beside the program's own folder: a program in out/bin reads out/data.
    return program_folder().parent_path() / "data";
}

// Pads the number to five digits: "Chr", 44 and ".txt" give Chr00044.txt.
std::string numbered(const char* prefix, int lcid, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%05d%s", prefix, lcid, extension);
    return name;
}

// The numbers of the languages with a source of their own.
std::vector<int> own_languages() {
    std::ifstream in(data_folder() / "languages.tsv");
    std::vector<int> numbers;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int lcid = 0;
        std::string locale, source;
        fields >> lcid >> locale >> source;
        // A row whose source carries another language's number is left out, as its sequences are
        // tested under that number.
        if (source == numbered("Chr", lcid, ".txt")) numbers.push_back(lcid);
    }
    return numbers;
}

// Asks for the length first, because the copy fills a buffer already sized for it. It reads the
// name that match.name refers to, so a caller wanting the second name passes a match with that
// field replaced.
std::u16string name_of(const CompanionFile& file, const SequenceMatch& match) {
    std::u16string name(SequenceNameLength(file, match), u'\0');
    CopySequenceName(file, match, name.data());
    return name;
}

TEST(BundledCompanion, EveryFileFindsEverySequenceOfItsSource) {
    const std::vector<int> languages = own_languages();
    // A languages.tsv that cannot be opened yields an empty list, and the loop below would then
    // pass without testing anything.
    ASSERT_GT(languages.size(), 100u);
    for (int lcid : languages) {
        SCOPED_TRACE(numbered("Seq", lcid, ".udt"));
        const udt_tool::ParsedSource parsed = udt_tool::ParseSource(
            read_file(std::filesystem::path(NRV_SOURCES_FOLDER) / numbered("Chr", lcid, ".txt")));
        ASSERT_TRUE(parsed.ok());
        const std::string bytes = read_file(data_folder() / numbered("Seq", lcid, ".udt"));
        const CompanionOpening opening =
            OpenCompanionBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ASSERT_EQ(opening.outcome, CompanionOpening::Ready);
        const CompanionFile& file = *opening.file;
        std::size_t failures = 0;
        for (const data_writer::SequenceRecord& record : parsed.companion.sequences) {
            const std::u16string units = data_writer::SequenceUnits(record.codes);
            std::u16string selected;
            for (char16_t u : units) {
                selected.push_back(u);
                // A high surrogate is only half a code point, so the selector waits for the low
                // one: D83D DE00 becomes D83D DE00 FE0F.
                if (u < 0xD800 || u > 0xDBFF) selected.push_back(u'\uFE0F');
            }
            for (const std::u16string& text : {units, selected, units + u"x"}) {
                SequenceMatch match;
                const bool found = FindLongestSequence(file, text.data(), text.size(), &match);
                // The added x must stay outside the match: four units and an x make five, and the
                // match must be four long. In the selected text the selectors count as part of the
                // match, the last one included.
                const std::size_t whole = text.back() == u'x' ? text.size() - 1 : text.size();
                // A copy of the match whose name is the second one, so that name_of can read both.
                SequenceMatch second = match;
                second.name = match.second_name;
                const bool right =
                    found && match.length == whole && match.char_class == record.char_class &&
                    match.flags == record.flags && name_of(file, match) == record.first_name &&
                    name_of(file, second) == record.second_name;
                // The count goes up for every wrong result, but only the first three of a language
                // are described, which keeps a broken file from flooding the log; the check after
                // the loop reports the total.
                if (!right && ++failures <= 3) {
                    ADD_FAILURE() << "a sequence of " << units.size() << " units, first U+"
                                  << std::hex << static_cast<unsigned>(units[0]);
                }
            }
        }
        EXPECT_EQ(failures, 0u);
        // The opened file is released by hand, once its last match has been read.
        DestroyCompanionFile(opening.file);
    }
}

}  // namespace
}  // namespace nrv::test
