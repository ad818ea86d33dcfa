// The engine as udt convert hosts it: one engine opened over the data folder
// and shared by every thread, and a reader per thread with the reading
// options of the command line and the INI files beside the loaded library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data_file_reader.h"
#include "library_session.h"
#include "nrv_udt_engine.h"

namespace nrv::udt_tool {

// The engine reader's own options, which convert and explain take:
// --code-points, --repeats N and --numbers-in-context; their help lines;
// and their values, read into options.
std::vector<OptionSpec> ReaderOptionSpecs();
std::string ReaderOptionsHelp();
void ReadReaderOptions(const CommandLine& line, ReadingOptions& options);

class EngineSession {
  public:
    // Opens the engine; when it cannot, throws ToolError with the message
    // that a failed start of the library gives: the data file, its table
    // status and what is wrong with it.
    explicit EngineSession(const ReadingOptions& options);
    ~EngineSession();
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    const nrv_engine* engine() const { return engine_; }
    const ReadingOptions& options() const { return options_; }
    const std::u16string& plain_chars() const { return plain_; }
    // The folder the nine exports read their INI files from.
    const std::string& ini_folder() const { return ini_folder_; }
    const data_writer::DataFileReport& report() const { return report_; }

  private:
    nrv_engine* engine_ = nullptr;
    ReadingOptions options_;
    std::u16string plain_;
    std::string ini_folder_;
    data_writer::DataFileReport report_;
};

// One thread's reader: the settings of LibrarySession, applied in the same
// order, with the prompt and the replacement pair that Init would read.
class ReaderSession {
  public:
    explicit ReaderSession(const EngineSession& engine);
    ~ReaderSession();
    ReaderSession(const ReaderSession&) = delete;
    ReaderSession& operator=(const ReaderSession&) = delete;

    // The number of items the text gives.
    std::size_t Count(std::u16string_view text);
    // The items of the whole text and, for each, the index of the unit it
    // came from.
    void ConvertWithPositions(std::u16string_view text, std::vector<nrv_item>& items,
                              std::vector<std::uint32_t>& positions);
    // The items of a text already counted, exactly count of them; with
    // positions, also the index in text of the unit each item came from.
    void Fill(std::u16string_view text, std::size_t count, std::vector<nrv_item>& items,
              std::vector<std::uint32_t>* positions = nullptr);

    // The time spent in the engine's conversions so far, in seconds.
    double library_seconds() const { return library_seconds_; }
    std::int32_t numbers() const { return numbers_; }
    const data_writer::DataFileReport& report() const { return report_; }

  private:
    nrv_reader* reader_ = nullptr;
    std::int32_t numbers_ = 0;
    const data_writer::DataFileReport& report_;
    double library_seconds_ = 0;
};

}  // namespace nrv::udt_tool
