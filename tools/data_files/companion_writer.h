// Writes companion files (Seq%05d.udt): a language's sequences of code
// points read by one name, and its texts for the engine's reading options.
//
// As with the character data file, the output is a function of the input
// alone: sequences are written in ascending order of their UTF-16 units,
// names are stored once each through a word dictionary, and every byte the
// reader does not interpret is zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data_file_writer.h"
#include "udt/companion_format.h"
#include "udt/plural_rule.h"

namespace nrv::data_writer {

struct SequenceRecord {
    std::vector<std::uint32_t> codes;  // two or more code points, never U+FE0F
    std::uint8_t flags = 0;
    std::uint8_t char_class = 0;
    std::u16string first_name;
    std::u16string second_name;
};

// The repeat template of the counts of one plural category below Other,
// with the category's rule.
struct PluralForm {
    plural_rule::Category category = plural_rule::Other;
    std::vector<plural_rule::Condition> conditions;  // CompilePluralRule's
    std::u16string repeat_template;
};

struct CompanionSource {
    std::vector<SequenceRecord> sequences;  // any order; each sequence at most once
    // By companion_format's text numbers; none where the source gives none.
    std::optional<std::u16string> texts[companion_format::kTextCount];
    // In ascending order of category, each category once; a form whose
    // rule no count meets is not written.
    std::vector<PluralForm> plural_forms;
    std::uint8_t primary_group = 0;  // both 0, or both 1..9
    std::uint8_t secondary_group = 0;

    // Nothing to write: no sequence and no text.
    bool empty() const;
};

// The companion file's names, counted as those of a character data file.
using CompanionStats = WriteStats;

// A sequence's UTF-16 units, as the file stores and sorts them; throws
// DataFileError for a code that no sequence may hold.
std::u16string SequenceUnits(const std::vector<std::uint32_t>& codes);

// What is wrong with a repeat template, or empty when it holds {count} and
// {name} exactly once each.
std::string RepeatTemplateFault(const std::u16string& text);

// Returns the bytes of the companion file for source; throws DataFileError.
std::string WriteCompanionFile(const CompanionSource& source, CompanionStats* stats = nullptr);

// Writes it beside target under a temporary name and renames it over
// target; throws DataFileError, leaving no temporary file behind.
void WriteCompanionFileAtomically(const CompanionSource& source,
                                  const std::filesystem::path& target,
                                  CompanionStats* stats = nullptr);

}  // namespace nrv::data_writer
