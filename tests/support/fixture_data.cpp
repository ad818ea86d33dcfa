/*
 * Builds small data and companion files from plain fixture structs, so that tests can state just
 * the records they need. Each function copies its fixtures into the writer's own source type,
 * repeating the first name where the second is empty. Companion bytes are built apart from the
 * file write, so a test can use them in memory or have them put into a folder.
 */
#include "support/fixture_data.h"

#include <cstdio>

#include "atomic_file.h"
#include "companion_writer.h"
#include "data_file_writer.h"
#include "plural_rule_text.h"

namespace nrv::test {

void write_data_file(const std::filesystem::path& folder, std::int32_t language,
                     const std::vector<FixtureRecord>& records) {
    data_writer::DataFileSource source;
    for (const FixtureRecord& r : records) {
        source.records.push_back({r.code, r.flags, r.char_class, r.first_name,
                                  r.second_name.empty() ? r.first_name : r.second_name});
    }
    // Room for any 32-bit number: the longest, Chr-2147483648.udt, takes 18 characters and the
    // null.
    char name[32];
    std::snprintf(name, sizeof name, "Chr%05d.udt", static_cast<int>(language));
    data_writer::WriteDataFileAtomically(source, folder / name);
}

std::string companion_file_bytes(const std::vector<FixtureSequence>& sequences,
                                 const FixtureTexts& texts,
                                 const std::vector<FixturePlural>& plurals) {
    data_writer::CompanionSource source;
    for (const FixtureSequence& s : sequences) {
        source.sequences.push_back({s.codes, s.flags, s.char_class, s.first_name,
                                    s.second_name.empty() ? s.first_name : s.second_name});
    }
    // The order here is the order of the indexes into source.texts, and there must be kTextCount
    // entries: a new text in the format needs its pointer at the same position.
    const std::u16string* given[] = {&texts.repeat_template, &texts.decimal_separator,
                                     &texts.decimal_word, &texts.group_separator};
    for (int t = 0; t < companion_format::kTextCount; ++t) {
        // An empty text leaves its entry in source as it was constructed.
        if (!given[t]->empty()) source.texts[t] = *given[t];
    }
    source.primary_group = texts.primary_group;
    source.secondary_group = texts.secondary_group;
    for (const FixturePlural& p : plurals) {
        // The lookup's result is dereferenced at once, so category must be a name it finds.
        source.plural_forms.push_back({*data_writer::PluralCategoryNamed(p.category),
                                       data_writer::CompilePluralRule(p.rule), p.repeat_template});
    }
    return data_writer::WriteCompanionFile(source);
}

void write_companion_file(const std::filesystem::path& folder, std::int32_t language,
                          const std::vector<FixtureSequence>& sequences, const FixtureTexts& texts,
                          const std::vector<FixturePlural>& plurals) {
    char name[32];
    std::snprintf(name, sizeof name, "Seq%05d.udt", static_cast<int>(language));
    data_writer::WriteFileAtomically(folder / name,
                                     companion_file_bytes(sequences, texts, plurals));
}

}  // namespace nrv::test
