// Init and Close as a host sees them: reference counting, where the INI
// files are sought, what a restart keeps, and a retry after a failed start.
#include <filesystem>

#include "conversion/conversion_fixture.h"

namespace nrv::test {
namespace {

namespace fs = std::filesystem;

// x is in no character set unless a test adds it, so it converts to its name, " ex ". There is no
// record for a, which therefore yields nothing unless it is replaced.
const std::vector<FixtureRecord> kTable = {
    {u' ', N, 0, u"space", u""}, {u',', N, 8, u"comma", u""}, {u'x', N, 2, u"ex", u""}};

// Starts nothing itself, since the result of each Init is what the tests examine. The module and
// data folders are separate so that a test can tell which one an INI file was read from or created
// in.
class StartStop : public ::testing::Test {
  protected:
    TempFolder module_;
    TempFolder data_;
};

TEST_F(StartStop, ReferenceCounting) {
    write_data_file(data_.path(), 1033, kTable);
    write_data_file(data_.path(), 7, {{u'x', N, 2, u"seven", u""}});
    HostLibrary lib(module_.path());
    EXPECT_EQ(lib.init(data_.path(), 1033), NRV_UDT_INIT_STARTED);
    EXPECT_EQ(lib.init(data_.path(), 7), NRV_UDT_INIT_ALREADY_STARTED)
        << "a second Init only counts";
    // Neither the folder nor the language is looked at while the library runs. The call still
    // counts, bringing the references to three, which the three Close calls below use up.
    EXPECT_EQ(lib.init(fs::path(u"nowhere"), -5), NRV_UDT_INIT_ALREADY_STARTED);
    EXPECT_EQ(escaped(as_text(lib.convert(u"x"))), " ex ") << "the first language stays";
    lib.Close();
    lib.Close();
    EXPECT_EQ(escaped(as_text(lib.convert(u"x"))), " ex ") << "still one reference";
    lib.Close();
    EXPECT_TRUE(lib.convert(u"x").empty()) << "stopped: no table";
    lib.Close();  // surplus: harmless
    // STARTED here shows that the surplus Close did not take the count below zero, and that
    // language 7 can now replace 1033.
    EXPECT_EQ(lib.init(data_.path(), 7), NRV_UDT_INIT_STARTED);
    EXPECT_EQ(escaped(as_text(lib.convert(u"x"))), " seven ");
    lib.Close();
}

TEST_F(StartStop, PromptFilesAreNamedByLanguageInTheModuleFolder) {
    struct Case {
        int32_t language;
        const char* file;
    };
    // The number is padded with zeros to five characters, and a minus sign takes one of them: 7
    // gives 00007 and -1 gives -0001. A longer number such as 100000 is written whole.
    const Case cases[] = {{1033, "udt01033.ini"},
                          {7, "udt00007.ini"},
                          {100000, "udt100000.ini"},
                          {-1, "udt-0001.ini"}};
    write_data_file(data_.path(), 1033, kTable);
    write_data_file(data_.path(), 7, kTable);
    // Languages 100000 and -1 have no data file of their own and start from the one for 44. Their
    // prompt files still carry the number passed to Init.
    write_data_file(data_.path(), 44, kTable);
    auto cwd = fs::current_path();
    for (const Case& c : cases) {
        HostLibrary lib(module_.path());
        EXPECT_EQ(lib.init(data_.path(), c.language), NRV_UDT_INIT_STARTED) << c.language;
        lib.Close();
        EXPECT_TRUE(fs::exists(module_ / c.file)) << c.file;
        EXPECT_FALSE(fs::exists(data_ / c.file)) << c.file;
        EXPECT_FALSE(fs::exists(cwd / c.file)) << c.file;
    }
    // The created file holds the built-in prompt, and a start reads it.
    std::string bytes = read_file(module_ / "udt01033.ini");
    // These two bytes are the UTF-16 little-endian byte order mark.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
}

TEST_F(StartStop, PromptFromTheModuleFolderIsUsed) {
    write_data_file(data_.path(), 1033, {{u'X', C | N, 2, u"ex", u""}});
    write_file(module_ / "udt01033.ini", "[prompts]\r\nCAPITAL=\"Upper\"\r\n");
    // A decoy: if the data folder were searched, "Wrong" would show up in the output.
    write_file(data_ / "udt01033.ini", "[prompts]\r\nCAPITAL=\"Wrong\"\r\n");
    HostLibrary lib(module_.path());
    ASSERT_EQ(lib.init(data_.path(), 1033), NRV_UDT_INIT_STARTED);
    EXPECT_EQ(escaped(as_text(lib.convert(u"X"))), " Upper ex ") << "the prompt, then one blank";
    lib.Close();
}

// Init deals with the INI files before it opens the data file, so a failed start still leaves a
// prompt file behind.
TEST_F(StartStop, MissingDataFileFailsAfterReadingTheConfiguration) {
    write_file(module_ / "udt_replace.ini", "[settings]\nReplace=a\nSubstitute=x\n");
    HostLibrary lib(module_.path());
    EXPECT_EQ(lib.init(data_.path(), 1033), NRV_UDT_INIT_FAILED);
    EXPECT_TRUE(fs::exists(module_ / "udt01033.ini")) << "the prompt file is created anyway";
    EXPECT_TRUE(lib.convert(u"x").empty());
    lib.Close();  // nothing was counted

    // The failed start kept no table set: a later start tries again.
    write_data_file(data_.path(), 1033, kTable);
    EXPECT_EQ(lib.init(data_.path(), 1033), NRV_UDT_INIT_STARTED);
    // With x in the set it is written as itself. The text below is a, which has no record, so an
    // "x" can only come from the replacement pair.
    lib.SetCharacterRanges(nullptr, nullptr, udt(u"x"));
    EXPECT_EQ(escaped(as_text(lib.convert(u"a"))), "x") << "the replacement pair is read again";
    lib.Close();
}

// The file exists but its content is refused, and the host gets the same result as for a missing
// file.
TEST_F(StartStop, InvalidDataFileFails) {
    write_file(data_ / "Chr01033.udt", std::string(64, '\0'));
    HostLibrary lib(module_.path());
    EXPECT_EQ(lib.init(data_.path(), 1033), NRV_UDT_INIT_FAILED);
    EXPECT_EQ(lib.Init(nullptr, 1033), NRV_UDT_INIT_FAILED) << "no data folder";
}

// Level 5 reads the custom row, so the row's effect shows directly in how x converts.
TEST_F(StartStop, RestartKeepsLevelsDropsSetsAndResetsTheCustomRow) {
    write_data_file(data_.path(), 1033, kTable);
    HostLibrary lib(module_.path());
    ASSERT_EQ(lib.init(data_.path(), 1033), NRV_UDT_INIT_STARTED);
    ASSERT_EQ(lib.SetPunctuation(5), 0);
    ASSERT_EQ(lib.SetNumbers(2), 0);
    // Twelve cells, all 0, make x a blank even though the set below holds it. With 1 in its cell,
    // x is read through the character sets: "x" while it is in one, " ex " once the sets are gone.
    ASSERT_EQ(lib.SetCustomPunctuation(udt(u"000000000000")), 0);
    lib.SetCharacterRanges(nullptr, nullptr, udt(u"x"));
    ASSERT_EQ(escaped(as_text(lib.convert(u"x"))), " ") << "the custom row reads x as a blank";
    ASSERT_EQ(lib.SetCustomPunctuation(udt(u"011111111111")), 0);
    ASSERT_EQ(escaped(as_text(lib.convert(u"x"))), "x");
    lib.Close();

    ASSERT_EQ(lib.init(data_.path(), 1033), NRV_UDT_INIT_STARTED);
    EXPECT_EQ(lib.GetPunctuation(), 5);
    EXPECT_EQ(lib.GetNumbers(), 2);
    EXPECT_EQ(escaped(as_text(lib.convert(u"x"))), " ") << "row 5 is built-in again";
    // The built-in row turns x into a blank whether or not the sets survived, so the row has to be
    // set again before their loss can be seen.
    ASSERT_EQ(lib.SetCustomPunctuation(udt(u"011111111111")), 0);
    EXPECT_EQ(escaped(as_text(lib.convert(u"x"))), " ex ") << "the character sets are gone";
    lib.Close();
}

}  // namespace
}  // namespace nrv::test
