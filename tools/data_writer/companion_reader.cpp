/*
 * Decodes the bytes of a companion file into a report that holds its records, names and texts.
 * Everything rests on Validate, which runs first and fills the Layout that the later steps read
 * through; when it fails, the report carries just the size and the fault. A malformed name is
 * milder: the first one is noted and reading goes on.
 */
#include "companion_reader.h"

#include <cstring>

#include "udt/companion_check.h"

namespace nrv::data_writer {
namespace {

namespace layout = companion_format;
using companion_check::Layout;

// A name entry decoded; false when it is malformed.
bool decode(const Layout& file, std::uint32_t position, std::u16string* out) {
    // name_entry::Walk calls back for the parts of an entry; literal text and dictionary words are
    // appended alike, and a blank adds a space. The caller's string is set only when the walk
    // succeeds.
    struct Decode : name_entry::Visitor {
        std::u16string text;
        bool literal(name_entry::Units units) {
            for (std::uint64_t i = 0; i < units.count; ++i) text.push_back(units[i]);
            return true;
        }
        bool word(std::uint16_t, name_entry::Units units) { return literal(units); }
        bool blank() {
            text.push_back(u' ');
            return true;
        }
    };
    Decode d;
    if (!name_entry::Walk(file.names, position, d)) return false;
    *out = std::move(d.text);
    return true;
}

std::vector<std::uint32_t> codes_of(const Layout& file, const companion_check::Record& r) {
    std::vector<std::uint32_t> codes;
    for (std::uint32_t k = 0; k < r.count; ++k) {
        const std::uint32_t u = companion_check::UnitAt(file, std::uint64_t{r.first_unit} + k);
        // A surrogate pair becomes one code, and ++k uses up its second unit. In hexadecimal, D83D
        // DC4D gives 10000 + (3D << 10) + 4D = 1F44D. A high surrogate in last place is kept as it
        // is.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < r.count) {
            const std::uint32_t low =
                companion_check::UnitAt(file, std::uint64_t{r.first_unit} + ++k);
            codes.push_back(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        } else {
            codes.push_back(u);
        }
    }
    return codes;
}

}  // namespace

bool LooksLikeCompanionFile(std::string_view bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), layout::kMagic, 4) == 0;
}

CompanionReport ReadCompanionFile(std::string_view bytes) {
    CompanionReport report;
    report.file_size = bytes.size();
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    Layout file;
    companion_check::Fault fault;
    if (!companion_check::Validate(data, bytes.size(), &file, &fault)) {
        char text[320] = {};
        companion_check::Describe(fault, text, sizeof text);
        report.fault = text;
        return report;
    }
    report.sequences = file.record_count;
    report.second_names = file.second_name_count;
    report.units = file.unit_count;
    // Second names are stored apart, each with the number of its record, so they are first sorted
    // into a table by record; kNoText marks the records without one.
    std::vector<std::uint32_t> seconds(file.record_count, layout::kNoText);
    for (std::uint32_t j = 0; j < file.second_name_count; ++j) {
        const std::uint8_t* entry = file.second_names + layout::kSecondNameLength * j;
        seconds[companion_check::u32_at(entry + layout::kSecondNameRecordOffset)] =
            companion_check::u32_at(entry + layout::kSecondNameNameOffset);
    }
    for (std::uint32_t i = 0; i < file.record_count; ++i) {
        const companion_check::Record r = companion_check::RecordAt(file, i);
        SequenceRecord record;
        record.codes = codes_of(file, r);
        record.char_class = r.char_class;
        record.flags = r.flags;
        const bool first = decode(file, r.name, &record.first_name);
        // A record without a second name of its own gets its first name again.
        const std::uint32_t second_at = seconds[i] == layout::kNoText ? r.name : seconds[i];
        const bool second = decode(file, second_at, &record.second_name);
        // Only the first malformed entry is reported, and the record is still added so that
        // positions match the file.
        if ((!first || !second) && report.name_fault.empty()) {
            report.name_fault = "sequence record " + std::to_string(i) + ": the " +
                                (first ? "second" : "first") + " name's entry is malformed";
        }
        report.source.sequences.push_back(std::move(record));
    }
    for (int t = 0; t < layout::kTextCount; ++t) {
        if (file.texts[t] == layout::kNoText) continue;
        std::u16string text;
        decode(file, file.texts[t], &text);  // checked by Validate
        report.source.texts[t] = std::move(text);
    }
    report.source.primary_group = file.primary;
    report.source.secondary_group = file.secondary;
    return report;
}

}  // namespace nrv::data_writer
