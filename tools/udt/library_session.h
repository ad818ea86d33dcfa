// The library as the tool hosts it: started over a data folder through the
// exported functions, with the reading options of the command line, and
// stopped when the session ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "data_file_reader.h"
#include "nrv_udt.h"

namespace nrv::udt_tool {

struct ReadingOptions {
    std::filesystem::path data_folder;
    std::int32_t language = 1033;
    std::int32_t level = 0;
    std::int32_t numbers = 0;
    std::int32_t mode = 0;
    std::optional<std::u16string> custom_row;
    std::optional<std::u16string> mark_chars;
    std::optional<std::u16string> blank_chars;
    std::optional<std::u16string> plain_chars;  // none: every unit, DefaultPlainChars()
    // The engine reader's options (NRV_READ_*), which the nine exports do
    // not have, and the threshold of a counted run.
    std::uint32_t read_options = 0;
    std::uint32_t repeat_threshold = 4;
};

// The plain set a host passes to let the levels alone decide: every unit
// from 0x0001 to 0xFFFF, surrogates included.
std::u16string DefaultPlainChars();

// The options that convert and explain share, for their help texts and
// for reading them.
std::vector<OptionSpec> ReadingOptionSpecs();
std::string ReadingOptionsHelp();
ReadingOptions ReadReadingOptions(const CommandLine& line);

// The data files that come with the tool: <prefix>/share/nrv_udt/data when
// installed, <build>/data in the build tree.
std::filesystem::path BundledDataFolder();

// The file the library loads for a language: ChrNNNNN.udt, 44 for numbers
// outside 0..99999.
std::filesystem::path DataFilePath(const std::filesystem::path& folder, std::int32_t language);

// Why the library could not load the file, found by reading it as the
// library does: Init's answer, the table status and the test that failed.
std::string StartFailure(const std::filesystem::path& file, std::int32_t init_result);

// The report on the data file that a started library or engine has loaded,
// read as far as ReadDataFileStart reads it; throws FileReadError.
data_writer::DataFileReport ReportOfLoadedFile(const std::filesystem::path& file);

class LibrarySession {
  public:
    // Starts the library; when Init fails, throws ToolError naming the data
    // file, its table status and what is wrong with it.
    explicit LibrarySession(const ReadingOptions& options);
    ~LibrarySession();
    LibrarySession(const LibrarySession&) = delete;
    LibrarySession& operator=(const LibrarySession&) = delete;

    void SetLevel(std::int32_t level);
    // Counts, then converts into an array of count + 1 cleared items.
    std::vector<UdtItem> Convert(const std::u16string& text);
    // The same into items, whose storage is kept from call to call.
    void Convert(const std::u16string& text, std::vector<UdtItem>& items);
    // The count alone, and the conversion of a text already counted.
    std::int32_t Count(const std::u16string& text);
    void Fill(const std::u16string& text, std::int32_t count, std::vector<UdtItem>& items);

    // The time spent in the library's conversions so far, in seconds.
    double library_seconds() const { return library_seconds_; }

    const std::filesystem::path& data_file() const { return data_file_; }
    const data_writer::DataFileReport& report() const { return report_; }
    // The character sets in force, and whether plain is the default set.
    const std::u16string& plain_chars() const { return plain_; }
    bool plain_is_default() const { return plain_is_default_; }
    std::int32_t mode() const { return mode_; }
    std::int32_t numbers() const { return numbers_; }
    std::int32_t level() const { return level_; }

  private:
    std::filesystem::path data_file_;
    data_writer::DataFileReport report_;
    std::u16string plain_;
    bool plain_is_default_ = false;
    std::int32_t mode_ = 0;
    std::int32_t numbers_ = 0;
    std::int32_t level_ = 0;
    double library_seconds_ = 0;
};

}  // namespace nrv::udt_tool
