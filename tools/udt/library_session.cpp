/*
 * Hosts the library for the tool: the command line is parsed into a ReadingOptions, and a
 * LibrarySession made from it calls Init, reads a report from the same data file, applies the
 * settings and then converts text by counting first and filling an array second. The exported
 * functions take no session handle, so the settings belong to the library and the last ones made
 * are in force. Close comes from the destructor, or from the constructor when the report cannot be
 * read. StartFailure explains an Init that did not answer 0.
 */
#include "library_session.h"

#include <chrono>
#include <cstdio>
#include <system_error>

#include "data_folder.h"

#include "tool_io.h"
#include "tool_platform.h"
#include "udt/udt_format.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

// The pointer borrows the string's own storage, terminating zero included, so it holds only while
// the string lives unchanged. No length goes with it, so a zero unit inside the text would end it
// there.
const UdtChar* units(const std::u16string& text) {
    return reinterpret_cast<const UdtChar*>(text.c_str());
}
const UdtChar* units_or_null(const std::optional<std::u16string>& text) {
    return text ? units(*text) : nullptr;
}

// Call only for an option that is present, since the value is dereferenced without a test.
std::u16string option_text(const CommandLine& line, const std::string& name) {
    const std::string value = *line.value(name);
    std::optional<std::u16string> text = Utf8ToUtf16(value);
    if (!text) throw UsageError(name + " takes UTF-8 text");
    return *text;
}

}  // namespace

// Tests the causes from the outside in and returns the first that fits: folder missing, file
// missing, file unreadable, file empty, content test failed. The last return is left for a file
// that shows none of these.
std::string StartFailure(const std::filesystem::path& file, std::int32_t init_result) {
    const std::string answered = "Init answered " + std::to_string(init_result) + ", table status ";
    std::error_code error;
    const std::filesystem::path folder = file.parent_path();
    if (!std::filesystem::is_directory(folder, error)) {
        return answered + "TableOpenFailed (1): no such folder; give the data folder with --data";
    }
    if (!std::filesystem::exists(file, error)) {
        const std::vector<FolderLanguage> languages = FolderLanguages(folder);
        // A folder with ten languages gives the first eight numbers and "and 2 more". The else
        // branch has at least nine entries, so every index below eight exists.
        constexpr std::size_t kShown = 8;
        std::string numbers;
        if (languages.size() <= kShown) {
            numbers = LanguageNumberList(languages);
        } else {
            for (std::size_t i = 0; i < kShown; ++i) {
                numbers += std::to_string(languages[i].number) + ", ";
            }
            numbers += "and " + std::to_string(languages.size() - kShown) + " more";
        }
        if (languages.empty()) {
            return answered +
                   "TableOpenFailed (1): no such file, and the folder holds no ChrNNNNN.udt at "
                   "all; give the data folder with --data";
        }
        return answered + "TableOpenFailed (1): no such file; the folder has files for " + numbers +
               "; 'udt languages --data " + Utf8OfPath(folder) + "' lists them";
    }
    data_writer::FileStart start;
    try {
        start = data_writer::ReadDataFileStart(file);
    } catch (const data_writer::FileReadError& error) {
        return "Init answered " + std::to_string(init_result) + ": " + error.problem() +
               "; put a data file there with udt build";
    }
    // An empty file is told apart before the content tests because it already fails at mapping,
    // with status 2 and not 4.
    if (start.file_size == 0) {
        return answered +
               "TableMappingFailed (2): the file is empty, and an empty file cannot be mapped";
    }
    const data_writer::DataFileReport report =
        data_writer::ReadDataFile(start.bytes, start.file_size);
    // Tests that are not the library's own are passed over, since they do not explain Init's
    // answer; the first failed one in report order is named.
    for (const data_writer::DataFileTest& test : report.tests) {
        if (test.library_test && test.outcome == data_writer::TestOutcome::Failed) {
            return answered + "TableInvalid (4): " + test.name + " " + test.found + ", expected " +
                   test.expected + "; rebuild it with udt build";
        }
    }
    return "Init answered " + std::to_string(init_result) +
           " although the file passes the size, version and check-word tests";
}

data_writer::DataFileReport ReportOfLoadedFile(const std::filesystem::path& file) {
    const data_writer::FileStart start = data_writer::ReadDataFileStart(file);
    return data_writer::ReadDataFile(start.bytes, start.file_size);
}

// Each option takes a value. A name added here has an effect only once ReadReadingOptions reads it
// too, and ReadingOptionsHelp describes it separately.
std::vector<OptionSpec> ReadingOptionSpecs() {
    return {{"--data", 0, true},   {"--lang", 0, true},    {"--level", 0, true},
            {"--custom", 0, true}, {"--numbers", 0, true}, {"--mark", 0, true},
            {"--blank", 0, true},  {"--plain", 0, true},   {"--mode", 0, true}};
}

std::u16string DefaultPlainChars() {
    // Unit 0 is left out since it would end the zero-terminated string: index 0 holds 0x0001 and
    // index 65534 holds 0xFFFF.
    std::u16string units(0xFFFF, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(i + 1);
    return units;
}

std::string ReadingOptionsHelp() {
    return "  --data DIR      the data folder (default: the bundled data,\n"
           "                  " +
           Utf8OfPath(BundledDataFolder()) + ")\n" +
           "  --lang N        the language number, a Windows LCID (default 1033); the\n"
           "                  library loads DIR/ChrNNNNN.udt, Chr00044.udt outside\n"
           "                  0..99999; 'udt languages' lists the numbers DIR has\n"
           "  --level 0..5    the punctuation level (default 0); level 5 is the --custom\n"
           "                  row, and reads everything as a blank until one is given\n"
           "  --custom ROW    the row of level 5: twelve UTF-16 units, one per class 0..11;\n"
           "                  the library reads 0 as a blank, 1 as itself, 2 by name (or\n"
           "                  marked, for a record without N), and 3 or any other unit by\n"
           "                  second name; a row of another length it rejects\n"
           "  --numbers 0..2  digits as they stand, one by one, or in pairs (default 0)\n"
           "  --mark CHARS    characters that conversion mode 4 passes through marked\n"
           "                  (attribute 2) rather than by name; it applies only to\n"
           "                  records without the flag N, and every record of the\n"
           "                  bundled data has N, so there it changes nothing\n"
           "  --blank CHARS   characters read as blanks where their level reads them as\n"
           "                  themselves\n"
           "  --plain CHARS   the characters read as themselves where the level does not\n"
           "                  name them; any other is read by name. Default: every unit\n"
           "                  0x0001..0xFFFF, so that the level alone decides and level 0\n"
           "                  reads the text as written\n"
           "  --mode N        the conversion mode (default 0; 4 names every character\n"
           "                  with a name and marks the --mark characters, 5 reads every\n"
           "                  character by its second name; any other value is 0)\n";
}

// An option that is not given leaves the member's default. The numbers are held to ranges within
// int32_t, so the casts lose nothing.
ReadingOptions ReadReadingOptions(const CommandLine& line) {
    ReadingOptions options;
    options.data_folder =
        line.has("--data") ? PathFromUtf8(*line.value("--data")) : BundledDataFolder();
    if (auto n = line.number("--lang", INT32_MIN, INT32_MAX))
        options.language = static_cast<std::int32_t>(*n);
    if (auto n = line.number("--level", 0, 5)) options.level = static_cast<std::int32_t>(*n);
    if (auto n = line.number("--numbers", 0, 2)) options.numbers = static_cast<std::int32_t>(*n);
    if (auto n = line.number("--mode", INT32_MIN, INT32_MAX))
        options.mode = static_cast<std::int32_t>(*n);
    if (line.has("--custom")) {
        options.custom_row = option_text(line, "--custom");
        // The library counts UTF-16 units, so a character beyond U+FFFF
        // counts twice.
        if (options.custom_row->size() != 12) {
            throw UsageError(
                "--custom takes twelve units, one per class 0..11, as in "
                "011122222211, not " +
                std::to_string(options.custom_row->size()) +
                "; the library rejects a row of any other length");
        }
        // Another unit brings only a warning, because the library still accepts the row. The
        // message counts units from 1 and classes from 0: in "015122222211" the 5 is unit 3, class
        // 2.
        for (std::size_t k = 0; k < options.custom_row->size(); ++k) {
            const char16_t unit = (*options.custom_row)[k];
            if (unit < u'0' || unit > u'3') {
                WriteError("udt: warning: --custom: unit " + std::to_string(k + 1) + " (class " +
                           std::to_string(k) + ") is " + UnitName(unit) +
                           ", not a digit 0..3; the library reads it as 3, by second name\n");
            }
        }
    }
    if (line.has("--mark")) options.mark_chars = option_text(line, "--mark");
    if (line.has("--blank")) options.blank_chars = option_text(line, "--blank");
    if (line.has("--plain")) options.plain_chars = option_text(line, "--plain");
    return options;
}

// The build puts the data beside the program folder; an install puts it
// where NRV_UDT_INSTALLED_DATA says, relative to the program folder.
std::filesystem::path BundledDataFolder() {
    const std::filesystem::path bin = ExecutablePath().parent_path();
    // The installed folder is taken only if it exists; otherwise the build tree's path is returned
    // untested, and the callers find out whether it is there. lexically_normal folds the ".."
    // steps by text alone, without asking the file system.
    const std::filesystem::path installed = (bin / NRV_UDT_INSTALLED_DATA).lexically_normal();
    std::error_code error;
    if (std::filesystem::is_directory(installed, error)) return installed;
    return (bin / ".." / "data").lexically_normal();
}

// Language 1033 gives Chr01033.udt. The number goes through FileNumberOf first, so the path also
// fits a language outside the file range.
std::filesystem::path DataFilePath(const std::filesystem::path& folder, std::int32_t language) {
    const std::int32_t number = udt_format::FileNumberOf(language);
    char name[32];
    std::snprintf(name, sizeof name, "Chr%05d.udt", static_cast<int>(number));
    return folder / name;
}

LibrarySession::LibrarySession(const ReadingOptions& options)
    : mode_(options.mode), numbers_(options.numbers), level_(options.level) {
    data_file_ = DataFilePath(options.data_folder, options.language);
    // The temporary made by u16string() lives until the call returns, so the pointer into it holds
    // throughout Init.
    const std::int32_t started = Init(units(options.data_folder.u16string()), options.language);
    if (started != 0) {
        throw ToolError(Utf8OfPath(data_file_) +
                        ": cannot start the library: " + StartFailure(data_file_, started));
    }
    // A constructor that throws does not get its destructor run, so the started library has to be
    // closed here before the exception goes on.
    try {
        report_ = ReportOfLoadedFile(data_file_);
    } catch (...) {
        Close();
        throw;
    }

    if (options.plain_chars) {
        plain_ = *options.plain_chars;
    } else {
        plain_is_default_ = true;
        plain_ = DefaultPlainChars();
    }
    // An absent mark or blank set goes in as null, but the plain set is passed in full: leaving
    // out --plain means every unit, not none.
    SetCharacterRanges(units_or_null(options.mark_chars), units_or_null(options.blank_chars),
                       units(plain_));
    SetNumbers(options.numbers);
    SetPunctuation(options.level);
    if (options.custom_row) SetCustomPunctuation(units(*options.custom_row));
}

LibrarySession::~LibrarySession() {
    Close();
}

// level_ follows the library's setting, so that level() reports what the next conversion uses.
void LibrarySession::SetLevel(std::int32_t level) {
    SetPunctuation(level);
    level_ = level;
}

std::vector<UdtItem> LibrarySession::Convert(const std::u16string& text) {
    std::vector<UdtItem> items;
    Convert(text, items);
    return items;
}

// The null array makes this call count without storing items. Its time is added too, so a text
// counted and then filled adds two calls to library_seconds_.
std::int32_t LibrarySession::Count(const std::u16string& text) {
    const auto start = std::chrono::steady_clock::now();
    const std::int32_t count = CreateUDTString(units(text), nullptr, mode_);
    library_seconds_ +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return count;
}

void LibrarySession::Convert(const std::u16string& text, std::vector<UdtItem>& items) {
    Fill(text, Count(text), items);
}

// The count must come from Count for the same text under the same settings. It sizes the array
// before the library writes, and the comparison with filled comes only afterwards.
void LibrarySession::Fill(const std::u16string& text, std::int32_t count,
                          std::vector<UdtItem>& items) {
    // Cleared, since the library leaves the attribute of most items as the
    // array held it.
    items.assign(static_cast<std::size_t>(count) + 1, UdtItem{0, 0, 0});
    const auto start = std::chrono::steady_clock::now();
    const std::int32_t filled = CreateUDTString(units(text), items.data(), mode_);
    library_seconds_ +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (filled != count) {
        throw ToolError("the library counted " + std::to_string(count) + " items but produced " +
                        std::to_string(filled));
    }
    // Drops the one item the array had beyond the count: a count of 5 gives 6 slots and leaves 5.
    // Shrinking keeps the storage for the next call.
    items.resize(static_cast<std::size_t>(filled));
}

}  // namespace nrv::udt_tool
