#include "library_session.h"

#include <cstdio>
#include <system_error>

#include "tool_io.h"
#include "tool_platform.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

const UdtChar* units(const std::u16string& text) {
    return reinterpret_cast<const UdtChar*>(text.c_str());
}
const UdtChar* units_or_null(const std::optional<std::u16string>& text) {
    return text ? units(*text) : nullptr;
}

std::u16string option_text(const CommandLine& line, const std::string& name) {
    const std::string value = *line.value(name);
    std::optional<std::u16string> text = Utf8ToUtf16(value);
    if (!text) throw UsageError(name + " takes UTF-8 text");
    return *text;
}

// Why the library could not load the file, found by reading it as the
// library does: the table status and the test that failed.
std::string table_fault(const std::filesystem::path& file, std::int32_t init_result) {
    const std::string answered = "Init answered " + std::to_string(init_result) + ", table status ";
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return answered + "TableOpenFailed (1): no such file; give the data folder with --data";
    }
    std::string bytes;
    try {
        bytes = ReadWholeFile(file);
    } catch (const ToolError&) {
        return answered + "TableOpenFailed (1): the file cannot be opened for reading";
    }
    if (bytes.empty()) {
        return answered +
               "TableMappingFailed (2): the file is empty, and an empty file cannot be mapped";
    }
    const data_writer::DataFileReport report = data_writer::ReadDataFile(bytes);
    for (const data_writer::DataFileTest& test : report.tests) {
        if (test.library_test && test.outcome == data_writer::TestOutcome::Failed) {
            return answered + "TableInvalid (4): " + test.name + " " + test.found + ", expected " +
                   test.expected + "; rebuild it with udt build";
        }
    }
    return "Init answered " + std::to_string(init_result) +
           " although the file passes the size, version and check-word tests";
}

}  // namespace

std::vector<OptionSpec> ReadingOptionSpecs() {
    return {{"--data", 0, true},   {"--lang", 0, true},    {"--level", 0, true},
            {"--custom", 0, true}, {"--numbers", 0, true}, {"--mark", 0, true},
            {"--blank", 0, true},  {"--plain", 0, true},   {"--mode", 0, true}};
}

std::string ReadingOptionsHelp() {
    return "  --data DIR      the data folder (default: the bundled data,\n"
           "                  " +
           Utf8OfPath(BundledDataFolder()) + ")\n" +
           "  --lang N        the language number, a Windows LCID (default 1033); the\n"
           "                  library loads DIR/ChrNNNNN.udt, Chr00044.udt outside 0..99999\n"
           "  --level 0..5    the punctuation level (default 0)\n"
           "  --custom ROW    the row of level 5: twelve digits, one per class 0..11\n"
           "                  (0 blank, 1 as itself, 2 by name, 3 by second name)\n"
           "  --numbers 0..2  digits as they stand, one by one, or in pairs (default 0)\n"
           "  --mark CHARS    characters that conversion mode 4 passes through marked\n"
           "  --blank CHARS   characters read as blanks\n"
           "  --plain CHARS   characters read as themselves where the level does not name\n"
           "                  them; default: every character with a record of its own in\n"
           "                  the data file, so that ordinary text reads as itself\n"
           "  --mode N        the conversion mode (default 0; 4 names every character\n"
           "                  with a name and marks the --mark characters, 5 reads every\n"
           "                  character by its second name)\n";
}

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
        if (options.custom_row->size() != 12) {
            throw UsageError(
                "--custom takes twelve digits, one per class 0..11, as in 011122222211");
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
    const std::filesystem::path installed = (bin / NRV_UDT_INSTALLED_DATA).lexically_normal();
    std::error_code error;
    if (std::filesystem::is_directory(installed, error)) return installed;
    return (bin / ".." / "data").lexically_normal();
}

std::filesystem::path DataFilePath(const std::filesystem::path& folder, std::int32_t language) {
    const std::int32_t number = language >= 0 && language <= 99999 ? language : 44;
    char name[32];
    std::snprintf(name, sizeof name, "Chr%05d.udt", static_cast<int>(number));
    return folder / name;
}

LibrarySession::LibrarySession(const ReadingOptions& options) : mode_(options.mode) {
    data_file_ = DataFilePath(options.data_folder, options.language);
    const std::int32_t started = Init(units(options.data_folder.u16string()), options.language);
    if (started != 0) {
        throw ToolError(Utf8OfPath(data_file_) +
                        ": cannot start the library: " + table_fault(data_file_, started));
    }
    try {
        report_ = data_writer::ReadDataFile(ReadWholeFile(data_file_));
    } catch (...) {
        Close();
        throw;
    }

    if (options.plain_chars) {
        plain_ = *options.plain_chars;
    } else {
        plain_from_file_ = true;
        for (const data_writer::ReadRecord& record : report_.records) {
            // U+0000 would end the string; no text holds it anyway.
            if (record.code != 0 && record.code <= 0xFFFF)
                plain_.push_back(static_cast<char16_t>(record.code));
        }
    }
    SetCharacterRanges(units_or_null(options.mark_chars), units_or_null(options.blank_chars),
                       units(plain_));
    SetNumbers(options.numbers);
    SetPunctuation(options.level);
    if (options.custom_row) SetCustomPunctuation(units(*options.custom_row));
}

LibrarySession::~LibrarySession() {
    Close();
}

void LibrarySession::SetLevel(std::int32_t level) {
    SetPunctuation(level);
}

std::vector<UdtItem> LibrarySession::Convert(const std::u16string& text) {
    const std::int32_t count = CreateUDTString(units(text), nullptr, mode_);
    std::vector<UdtItem> items(static_cast<std::size_t>(count) + 1, UdtItem{0, 0, 0});
    const std::int32_t filled = CreateUDTString(units(text), items.data(), mode_);
    if (filled != count) {
        throw ToolError("the library counted " + std::to_string(count) + " items but produced " +
                        std::to_string(filled));
    }
    items.resize(static_cast<std::size_t>(filled));
    return items;
}

}  // namespace nrv::udt_tool
