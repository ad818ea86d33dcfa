// LoadTable through the real file and mapping services, validation, the
// region checks, and DestroyTable.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "api/exports/export_settings.h"
#include "convert/reading_settings.h"
#include "platform/allocator.h"
#include "platform/platform.h"
#include "support/temp_folder.h"
#include "udt/record_lookup.h"
#include "udt/table_set.h"
#include "udt_fixture.h"

namespace nrv::test {
namespace {

using data_writer::WriteDataFile;

// The version goes in before the file is written, so the check word fits it and a refusal can only
// come from the version itself.
std::string with_version(std::uint16_t version) {
    DataFileSource source = small_source();
    source.version = version;
    return WriteDataFile(source);
}

// The check word is not fixed afterwards, so a patch to summed bytes leaves it stale on purpose.
std::string patched(const std::function<void(std::string&)>& patch) {
    std::string file = small_file();
    patch(file);
    return file;
}

// A file of `size` bytes whose content length makes L + 16 equal to size
// only when the sum wraps in 32 bits.
std::string wrapping_length_file(std::size_t size) {
    std::string file(size, '\0');
    put_u16(file, 0, 22);
    // For size 8 this stores 0xFFFFFFF8, and adding 16 in 32 bits gives 8 again, the real size. A
    // check done in 32 bits would accept the length and go on to read far outside the file. The
    // size must be at least 8, since the length fills bytes 4 to 7.
    put_u32(file, 4, static_cast<std::uint32_t>(size - 16));
    return file;
}

TEST(LoadTable, GivesTheStatusTheFileDeserves) {
    struct Case {
        const char* description;
        std::optional<std::string> file;  // none: no file at all
        TableStatus expected;
    };
    const std::string good = small_file();
    const std::size_t L = layout_of(good).content_length;
    // A file must be exactly content length L plus a 16-byte trailer. The check word sits in the
    // trailer at L + 2, so changing that byte is refused, while trailer bytes 0, 1, 4 and 15 may
    // hold anything. The offset 32 + 14 + 5 is byte 5 of the second record.
    const Case cases[] = {
        {"a file the writer made", good, TableReady},
        {"no file", std::nullopt, TableOpenFailed},
        {"an empty file", std::string(), TableMappingFailed},
        {"one byte", std::string(1, '\x16'), TableInvalid},
        {"a file head only", good.substr(0, 16), TableInvalid},
        {"one byte longer than L + 16", good + '\0', TableInvalid},
        {"one byte shorter than L + 16", good.substr(0, good.size() - 1), TableInvalid},
        {"8 bytes whose L + 16 wraps to 8", wrapping_length_file(8), TableInvalid},
        {"12 bytes whose L + 16 wraps to 12", wrapping_length_file(12), TableInvalid},
        {"version 20", with_version(20), TableInvalid},
        {"version 21", with_version(21), TableReady},
        {"version 22", with_version(22), TableReady},
        {"version 23", with_version(23), TableInvalid},
        {"version changed, check word kept", patched([](std::string& f) { f[0] = 21; }),
         TableInvalid},
        {"a head byte no one interprets changed, check word kept",
         patched([](std::string& f) { f[2] ^= 1; }), TableInvalid},
        {"a record byte changed, check word kept",
         patched([](std::string& f) { f[32 + 14 + 5] ^= 0x40; }), TableInvalid},
        {"the last content byte changed, check word kept",
         patched([L](std::string& f) { f[L - 1] ^= 1; }), TableInvalid},
        {"the check word changed", patched([L](std::string& f) { f[L + 2] ^= 1; }), TableInvalid},
        {"trailer byte 0 changed", patched([L](std::string& f) { f[L] ^= 0x5A; }), TableReady},
        {"trailer byte 1 changed", patched([L](std::string& f) { f[L + 1] ^= 0x5A; }), TableReady},
        {"trailer byte 4 changed", patched([L](std::string& f) { f[L + 4] ^= 0x5A; }), TableReady},
        {"trailer byte 15 changed", patched([L](std::string& f) { f[L + 15] ^= 0x5A; }),
         TableReady},
    };
    TempFolder folder;
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        std::string name = "Chr";
        // Each case gets a file name of its own. With one shared name, the case without a file
        // would find the good file left by the case before it.
        name += std::to_string(serial++);
        const auto path = folder / (name + ".udt");
        // An absent string writes nothing, so the open fails. An empty string writes a file of no
        // bytes, which opens but cannot be mapped.
        if (c.file) write_file(path, *c.file);
        FileTable loaded(path);
        EXPECT_STREQ(status_name(loaded.table().status), status_name(c.expected));
        // Loading obtains the file, then the mapping, then the view, and the status tells how far
        // it came. A table that fails validation still holds all three until it is destroyed.
        const bool holds_view = c.expected == TableReady || c.expected == TableInvalid;
        EXPECT_EQ(loaded.table().view != nullptr, holds_view);
        EXPECT_EQ(loaded.table().mapping != platform::kNoHandle,
                  holds_view || c.expected == TableViewFailed);
        EXPECT_EQ(loaded.table().file != platform::kNoHandle, c.expected != TableOpenFailed);
        // The region pointers are set only once validation has accepted the file, so a non-null
        // records_begin goes with TableReady alone.
        EXPECT_EQ(loaded.table().records_begin != nullptr, c.expected == TableReady);
    }
}

TEST(LoadTable, AFolderIsNotAFile) {
    TempFolder folder;
    // Something does exist at this path, so a test for mere existence would pass. It must still
    // count as a failed open and leave no handle behind.
    std::filesystem::create_directory(folder / "Chr00001.udt");
    FileTable loaded(folder / "Chr00001.udt");
    EXPECT_EQ(loaded.table().status, TableOpenFailed);
    EXPECT_EQ(loaded.table().file, platform::kNoHandle);
}

TEST(LoadTable, SetsThePositionsOfTheRegions) {
    TempFolder folder;
    const std::string file = small_file();
    write_file(folder / "Chr00001.udt", file);
    FileTable loaded(folder / "Chr00001.udt");
    const UdtTable& t = loaded.table();
    ASSERT_EQ(t.status, TableReady);
    const Layout layout = layout_of(file);
    const std::uint8_t* view = t.view;
    // The first record follows the 16-byte file head and the 16-byte head of the records region.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(t.records_begin), view + 32);
    // The difference counts records, not bytes: seven records of 14 bytes span 98 bytes, from 32
    // to 130.
    EXPECT_EQ(t.records_end - t.records_begin, 7);
    EXPECT_EQ(t.dictionary, view + layout.dictionary);
    EXPECT_EQ(t.name_pool, view + layout.name_pool);
    // The content ends before the trailer, so the check word lies outside the range that names may
    // be read from.
    EXPECT_EQ(t.content_end, view + layout.content_length);
}

TEST(LoadTable, OddContentLengthLeavesTheLastByteOutOfTheSum) {
    std::string file = small_file();
    const std::size_t even_length = layout_of(file).content_length;
    // The byte goes in between the old content and the trailer, which makes it the last content
    // byte and moves the check word to an odd offset.
    insert_content(file, even_length, std::string(1, '\x7E'));
    ASSERT_EQ(layout_of(file).content_length % 2, 1u);

    struct Case {
        const char* description;
        std::size_t byte;
        TableStatus expected;
    };
    // The sum runs over 16-bit words. The added byte at even_length has no partner and is left
    // out, so changing it goes unnoticed, while the byte before it belongs to the last whole word
    // and is caught.
    const Case cases[] = {
        {"unchanged, check word at an odd offset", 0, TableReady},
        {"last content byte changed", even_length, TableReady},
        {"byte before it changed", even_length - 1, TableInvalid},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        std::string variant = file;
        // Zero stands for no change, which is free to use because no case alters byte 0. XOR with
        // a non-zero value is sure to change the byte.
        if (c.byte != 0) variant[c.byte] ^= 0x21;
        // The same name can be written again because the table of the previous round has been
        // destroyed by now and no longer maps the file.
        write_file(folder / "Chr00001.udt", variant);
        FileTable loaded(folder / "Chr00001.udt");
        EXPECT_STREQ(status_name(loaded.table().status), status_name(c.expected));
    }
}

TEST(LoadTable, RecordsLengthCountsWholeRecordsOnly) {
    {
        BufferTable loaded(WriteDataFile(DataFileSource{}));
        ASSERT_EQ(loaded.table().status, TableReady);
        // With no records, the region is just its 16-byte head, so begin and end coincide and a
        // lookup has nothing to read.
        EXPECT_EQ(get_u32(WriteDataFile(DataFileSource{}), 20), 16u);
        EXPECT_EQ(loaded.table().records_end, loaded.table().records_begin);
        EXPECT_EQ(FindRecord(loaded.table(), 0), nullptr);
    }

    // Five bytes after the seven records, shaped so that a record read
    // across them would have code 0x1FFFF.  The dictionary then starts at an
    // odd offset, so every later read is unaligned.
    std::string file = small_file();
    const std::size_t records_end = 16 + layout_of(file).records_length;
    // The length 5 is given because the text contains a zero byte, at which a plain literal would
    // stop. Inserted at 130, the bytes push the dictionary to offset 135.
    insert_content(file, records_end, std::string("\xFF\xFF\x01\x00\x04", 5));
    // insert_content raised only the content length, so the records length is raised here from 114
    // to 119, and the check word has to be fixed a second time. Of the 119 - 16 = 103 bytes, seven
    // records use 98 and five are left over.
    put_u32(file, 20, get_u32(file, 20) + 5);
    fix_check_word(file);
    BufferTable loaded(file);
    UdtTable& t = loaded.table();
    ASSERT_EQ(t.status, TableReady);
    EXPECT_EQ(t.records_end - t.records_begin, 7);
    // This code is above all the real ones, so a search that counted the leftover bytes as an
    // eighth record would end up there.
    EXPECT_EQ(FindRecord(t, 0x1FFFF), nullptr);
    EXPECT_EQ(first_name_of(t, 0x10000), u"default_name");
    EXPECT_EQ(first_name_of(t, 0x0028), u"left paren");
    EXPECT_EQ(second_name_of(t, 0x0029), u"paren paren");
}

// Files that pass the size, version and check word tests but whose lengths
// put a region outside the content.  Every case is validated in an exact-size
// buffer, so a read outside it fails under the sanitizer.
TEST(ValidateTable, RegionsMustFitInsideTheContent) {
    struct Case {
        const char* description;
        std::function<void(std::string&, const Layout&)> patch;
        TableStatus expected;
    };
    const auto records_length = [](std::uint32_t r) {
        return [r](std::string& f, const Layout&) { put_u32(f, 20, r); };
    };
    // The dictionary's length lies 4 bytes into its head, at a place that depends on the file, and
    // some cases derive the value from the layout too. That is why a function is taken here and
    // not a number.
    const auto dictionary_length = [](std::function<std::uint32_t(const Layout&)> d) {
        return [d](std::string& f, const Layout& l) { put_u32(f, l.dictionary + 4, d(l)); };
    };
    // small_file builds the same bytes on each call, so this length also holds for the file that
    // each case makes for itself.
    const std::uint32_t L = static_cast<std::uint32_t>(layout_of(small_file()).content_length);
    // The dictionary starts at 16 + R for a records length R, and its head needs 8 bytes. R = L -
    // 16 - 7 puts the head at L - 7, so it would end at L + 1, one byte too far. Both lengths
    // include their own heads, which makes 16 and 8 the smallest that can be valid.
    const Case cases[] = {
        {"records length 0", records_length(0), TableInvalid},
        {"records length 15, shorter than its head", records_length(15), TableInvalid},
        {"records length reaching the content's end", records_length(L - 16), TableInvalid},
        {"dictionary head one byte past the content", records_length(L - 16 - 7), TableInvalid},
        {"records length 0xFFFFFFFF, which wraps 16 + R to 15", records_length(0xFFFFFFFF),
         TableInvalid},
        {"records length 0xFFFFFFF0, which wraps 16 + R to 0", records_length(0xFFFFFFF0),
         TableInvalid},
        {"dictionary length 0", dictionary_length([](const Layout&) { return 0u; }), TableInvalid},
        {"dictionary length 7, shorter than its head",
         dictionary_length([](const Layout&) { return 7u; }), TableInvalid},
        {"dictionary length 8, no words", dictionary_length([](const Layout&) { return 8u; }),
         TableReady},
        {"dictionary ending at the content's end, no name pool",
         dictionary_length([](const Layout& l) {
             // The dictionary ends exactly where the content does. The name pool is then empty,
             // which is still a valid table.
             return static_cast<std::uint32_t>(l.content_length - l.dictionary);
         }),
         TableReady},
        {"dictionary ending one byte past the content", dictionary_length([](const Layout& l) {
             return static_cast<std::uint32_t>(l.content_length - l.dictionary + 1);
         }),
         TableInvalid},
        {"dictionary length 0xFFFFFFFF, which wraps",
         dictionary_length([](const Layout&) { return 0xFFFFFFFFu; }), TableInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        std::string file = small_file();
        // The layout is read before the patch runs, so the patch works with the true offsets. The
        // check word must be fixed afterwards, or the file would be refused for its sum before its
        // regions are looked at.
        c.patch(file, layout_of(file));
        fix_check_word(file);
        BufferTable loaded(file);
        UdtTable& t = loaded.table();
        EXPECT_STREQ(status_name(t.status), status_name(c.expected));
        if (t.status != TableReady) {
            EXPECT_EQ(t.records_begin, nullptr);
            // A refused table must answer lookups with null, since it has no record range to
            // search.
            EXPECT_EQ(FindRecord(t, 0x0028), nullptr);
            continue;
        }
        // Whatever the names now point at, looking up and decoding stays in
        // the buffer.
        for (std::uint32_t code :
             {0x0009u, 0x0028u, 0x0029u, 0x005Bu, 0x005Du, 0xFFFFu, 0x10000u}) {
            // A changed dictionary length moves the name pool, so the stored offsets may lead into
            // other bytes or beyond the content. The texts are not compared; decode only requires
            // that a string comes back and not null.
            if (const CharRecord* record = FindRecord(t, code)) {
                decode(t, record_first_name(*record));
                decode(t, record_second_name(*record));
            }
        }
    }
}

// ---- destruction ---------------------------------------------------------

struct ReleaseLog {
    std::vector<platform::Released> events;

    ReleaseLog() { platform::ObserveReleases(&record, this); }
    ~ReleaseLog() { platform::ObserveReleases(nullptr, nullptr); }
    ReleaseLog(const ReleaseLog&) = delete;
    ReleaseLog& operator=(const ReleaseLog&) = delete;

    // The observer is a plain function with a context pointer, so a static member takes the log
    // back out of the context.
    static void record(platform::Released what, void* context) {
        static_cast<ReleaseLog*>(context)->events.push_back(what);
    }
};

using Events = std::vector<platform::Released>;
constexpr auto kView = platform::Released::View;
constexpr auto kMapping = platform::Released::Mapping;
constexpr auto kFile = platform::Released::File;

// The set's destruction releases exactly what loading obtained: the view,
// then the mapping, then the file.  Afterwards the file can be deleted,
// which Win32 refuses while a handle or a view of it remains.
TEST(DestroyTableSet, ReleasesWhatEachStatusHolds) {
    struct Case {
        const char* description;
        std::optional<std::string> file;
        TableStatus status;
        Events released;
    };
    // What is released follows how far loading came: nothing without a file, only the file when it
    // was empty and could not be mapped, and all three for an invalid file just as for a valid
    // one.
    const Case cases[] = {
        {"missing file", std::nullopt, TableOpenFailed, {}},
        {"empty file", std::string(), TableMappingFailed, {kFile}},
        {"invalid file", with_version(23), TableInvalid, {kView, kMapping, kFile}},
        {"valid file", small_file(), TableReady, {kView, kMapping, kFile}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TempFolder folder;
        if (c.file) write_file(folder / "Chr00044.udt", *c.file);
        UdtTableSet* set = CreateTableSet(to_u16(folder.path()).c_str());
        ASSERT_NE(set, nullptr);
        LoadLanguage(*set, 44);
        ASSERT_NE(set->current, nullptr);
        EXPECT_STREQ(status_name(set->current->status), status_name(c.status));
        // The log starts after loading, so it records only what the destruction releases.
        ReleaseLog log;
        DestroyTableSet(set);
        EXPECT_EQ(log.events, c.released);
        // remove returns false for a path that does not exist, so the check would fail in the case
        // without a file.
        if (c.file) {
            std::error_code error;
            EXPECT_TRUE(std::filesystem::remove(folder / "Chr00044.udt", error)) << error.message();
        }
    }
}

// No file makes MapViewOfFile fail, so the holding of TableViewFailed, a
// file and a mapping, is set up by hand from the real services.
TEST(DestroyTable, ReleasesTheMappingAndFileOfAFailedView) {
    TempFolder folder;
    write_file(folder / "Chr00001.udt", small_file());
    UdtTable table;
    // The path is set first because the open below reads it from the table, and a copy is needed
    // because the temporary string ends here.
    table.path = copy_string(to_u16(folder / "Chr00001.udt").c_str());
    table.file = platform::OpenFileForRead(table.path);
    ASSERT_NE(table.file, platform::kNoHandle);
    table.mapping = platform::CreateReadOnlyMapping(table.file);
    ASSERT_NE(table.mapping, platform::kNoHandle);
    table.status = TableViewFailed;

    ReleaseLog log;
    DestroyTable(table);
    // No view was ever obtained, so no view event may appear, and the mapping still goes before
    // the file.
    EXPECT_EQ(log.events, (Events{kMapping, kFile}));
    // The fields are reset as well as released, so the table keeps no stale handle or path.
    EXPECT_EQ(table.file, platform::kNoHandle);
    EXPECT_EQ(table.mapping, platform::kNoHandle);
    EXPECT_EQ(table.path, nullptr);
    std::error_code error;
    EXPECT_TRUE(std::filesystem::remove(folder / "Chr00001.udt", error)) << error.message();
}

}  // namespace
}  // namespace nrv::test
