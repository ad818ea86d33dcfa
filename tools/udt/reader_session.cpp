/*
 * Opens the library's engine for one language and converts text through readers made from it,
 * turning a refused call into a ToolError. An EngineSession comes first: it holds the engine and
 * what the readers share, namely the options, the report on the data file, the INI folder and the
 * plain characters. A ReaderSession then creates its own reader and applies the options to it.
 * Text is converted either by Count followed by Fill, which share their flag and add their time to
 * library_seconds_, or by ConvertWithPositions, which does both passes itself and is not timed.
 */
#include "reader_session.h"

#include <chrono>
#include <utility>

#include "tool_io.h"
#include "tool_platform.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

// A failed setter is a fault of the tool: every value was checked before.
void check(nrv_status status, const char* what) {
    // The words in what complete the sentence, so callers pass a phrase such as "the level", which
    // gives "the engine refused the level: " and the name of the status.
    if (status != NRV_OK) {
        throw ToolError(std::string("the engine refused ") + what + ": " + nrv_status_name(status));
    }
}

// Used in pairs with units_or_null: a set that was not given becomes a null pointer with length 0,
// while one given as empty keeps a pointer that is not null, so the two cases stay distinct in the
// call. The pointer leads into the option itself, which must outlive its use.
std::size_t length_of(const std::optional<std::u16string>& text) {
    return text ? text->size() : 0;
}
const nrv_char16* units_or_null(const std::optional<std::u16string>& text) {
    return text ? text->data() : nullptr;
}

}  // namespace

// The names here must match those ReadReaderOptions asks for and ReaderOptionsHelp describes. The
// last field says whether the option takes a value, as --repeats does.
std::vector<OptionSpec> ReaderOptionSpecs() {
    return {
        {"--code-points", 0, false}, {"--repeats", 0, true}, {"--numbers-in-context", 0, false}};
}

namespace {

// The shortest counted run the engine takes, least..most.
std::pair<std::int64_t, std::int64_t> repeat_bounds() {
    // The library is asked for its bounds, so the help text and the check of --repeats share one
    // range and neither holds a copy of the numbers.
    std::int64_t least = 0;
    std::int64_t most = 0;
    nrv_setting_bounds(NRV_SETTING_REPEAT_THRESHOLD, &least, &most, nullptr);
    return {least, most};
}

}  // namespace

std::string ReaderOptionsHelp() {
    const auto [least, most] = repeat_bounds();
    const std::string range = std::to_string(least) + ".." + std::to_string(most);
    return "  --code-points   a surrogate pair is one character, read by its own record,\n"
           "                  and the emoji sequences of the language's companion file\n"
           "                  (SeqNNNNN.udt) are read by their names, the longest first\n"
           "  --repeats N     a run of at least N (" +
           range +
           ") of one character that is read\n"
           "                  by name is read once, with its count: ',,,,' as '4 comma'\n"
           "  --numbers-in-context\n"
           "                  the language's decimal separator between digits is read as\n"
           "                  its word ('1.5' as '1 point 5'), and its group separator\n"
           "                  between digit groups is dropped ('1,000' as '1000')\n";
}

void ReadReaderOptions(const CommandLine& line, ReadingOptions& options) {
    // The flags are added to those already in options, so bits set earlier by the caller stay set.
    if (line.has("--code-points")) options.read_options |= NRV_READ_CODE_POINTS;
    const auto [least, most] = repeat_bounds();
    // The option carries two settings, the flag that turns counting on and the shortest run;
    // without it both stay as the caller left them.
    if (auto n = line.number("--repeats", least, most)) {
        options.read_options |= NRV_READ_REPEATS;
        options.repeat_threshold = static_cast<std::uint32_t>(*n);
    }
    if (line.has("--numbers-in-context")) options.read_options |= NRV_READ_NUMBERS;
}

EngineSession::EngineSession(const ReadingOptions& options) : options_(options) {
    const std::filesystem::path data_file = DataFilePath(options.data_folder, options.language);
    const nrv_status opened = nrv_engine_open(Utf8OfPath(options.data_folder).c_str(),
                                              options.language, &engine_, nullptr, 0);
    if (opened != NRV_OK) {
        // The message a failed Init gives, so that both say the same.
        throw ToolError(Utf8OfPath(data_file) + ": cannot start the library: " +
                        StartFailure(data_file, NRV_UDT_INIT_FAILED));
    }
    try {
        report_ = ReportOfLoadedFile(data_file);
        ini_folder_ = Utf8OfPath(LoadedLibraryPath().parent_path());
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the engine opened
        // above has to be closed here or it would leak.
        nrv_engine_close(engine_);
        throw;
    }
    // A set given as empty counts as given and stays empty; the default applies only when the
    // option is absent.
    plain_ = options.plain_chars ? *options.plain_chars : DefaultPlainChars();
}

EngineSession::~EngineSession() {
    nrv_engine_close(engine_);
}

ReaderSession::ReaderSession(const EngineSession& engine)
    : numbers_(engine.options().numbers), report_(engine.report()) {
    check(nrv_reader_create(engine.engine(), &reader_), "a reader");
    try {
        // The INI files are read before the setters below run, so the options are applied on top
        // of what the files gave. Moving this call down would reverse that order.
        const ReadingOptions& options = engine.options();
        check(nrv_reader_read_ini(reader_, engine.ini_folder().c_str(), options.language),
              "the INI files");
        // The plain characters come from the engine session, which has already filled in the
        // default; marks and blanks may still be absent and are then passed as null.
        check(nrv_reader_set_sets(reader_, units_or_null(options.mark_chars),
                                  length_of(options.mark_chars), units_or_null(options.blank_chars),
                                  length_of(options.blank_chars), engine.plain_chars().data(),
                                  engine.plain_chars().size()),
              "the character sets");
        check(nrv_reader_set_numbers(reader_, options.numbers), "the numbers mode");
        check(nrv_reader_set_level(reader_, options.level), "the level");
        if (options.custom_row) {
            check(nrv_reader_set_custom_row(reader_, options.custom_row->data(),
                                            options.custom_row->size()),
                  "the custom row");
        }
        check(nrv_reader_set_mode(reader_, options.mode), "the conversion mode");
        check(nrv_reader_set_options(reader_, options.read_options), "the reading options");
        check(nrv_reader_set_repeat_threshold(reader_, options.repeat_threshold),
              "the repeat threshold");
    } catch (...) {
        // As with the engine, the destructor will not run after a throw, so a reader that refused
        // one setting is destroyed here.
        nrv_reader_destroy(reader_);
        throw;
    }
}

ReaderSession::~ReaderSession() {
    nrv_reader_destroy(reader_);
}

// With no buffer and a capacity of 0 the library only reports how many items the text gives. Fill
// passes the same stop flag, which keeps the two results comparable.
std::size_t ReaderSession::Count(std::u16string_view text) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t count = 0;
    check(
        nrv_convert(reader_, text.data(), text.size(), NRV_CONVERT_STOP_AT_NUL, nullptr, 0, &count),
        "a text");
    library_seconds_ +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return count;
}

// Passes no stop flag, unlike Count and Fill, so a count from Count need not fit here; the first
// call finds its own. Both vectors end with one entry for each item, at the same index.
void ReaderSession::ConvertWithPositions(std::u16string_view text, std::vector<nrv_item>& items,
                                         std::vector<std::uint32_t>& positions) {
    std::size_t count = 0;
    check(nrv_convert_positions(reader_, text.data(), text.size(), 0, nullptr, nullptr, 0, &count),
          "a text");
    items.resize(count);
    positions.resize(count);
    std::size_t filled = 0;
    check(nrv_convert_positions(reader_, text.data(), text.size(), 0, items.data(),
                                positions.data(), count, &filled),
          "a text");
}

// The count must come from Count for the same text, with the reader's settings unchanged in
// between. Positions may be null when the caller needs only the items.
void ReaderSession::Fill(std::u16string_view text, std::size_t count, std::vector<nrv_item>& items,
                         std::vector<std::uint32_t>* positions) {
    items.resize(count);
    if (positions != nullptr) positions->resize(count);
    const auto start = std::chrono::steady_clock::now();
    std::size_t filled = 0;
    const nrv_status status = nrv_convert_positions(
        reader_, text.data(), text.size(), NRV_CONVERT_STOP_AT_NUL, items.data(),
        positions != nullptr ? positions->data() : nullptr, count, &filled);
    library_seconds_ +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A different number of items is as much a fault as a bad status: with 12 counted and 11
    // filled, the last entry of items would not come from this text. The caller must not use the
    // vectors after the throw.
    if (status != NRV_OK || filled != count) {
        throw ToolError("the engine counted " + std::to_string(count) + " items but produced " +
                        std::to_string(filled));
    }
}

}  // namespace nrv::udt_tool
