// BuildText: a conversion by the nine exports' one reader, over the
// process-wide settings and table, with plans that last across calls.
#include "api/exports/build_text.h"

#include "api/exports/library_state.h"
#include "convert/text_builder.h"
#include "udt/table_set.h"

namespace nrv {
namespace {

// The process-wide reader's plans, and what they were made under.  The
// table's serial and the settings' generation change with every load and
// every setter; the rest are compared as they are, since tests and hosts of
// the internals may set them directly.
struct ExportPlans {
    ConversionScratch scratch;
    bool valid = false;
    const UdtTable* table = nullptr;
    std::uint64_t serial = 0;
    std::uint64_t generation = 0;
    std::int32_t level = 0;
    std::int32_t numbers = 0;
    std::int32_t mode = 0;
    const char16_t* prompt = nullptr;
    const char16_t* replace = nullptr;
    const char16_t* substitute = nullptr;

    void Prepare(const UdtTable* t, const LibraryState& s, std::int32_t m) {
        const std::uint64_t t_serial = t != nullptr ? t->serial : 0;
        if (valid && table == t && serial == t_serial && generation == s.generation &&
            level == s.punctuation_level && numbers == s.numbers_mode && mode == m &&
            prompt == s.caps_prompt && replace == s.replace_chars &&
            substitute == s.substitute_chars) {
            return;
        }
        scratch.Reset(t, s.caps_prompt);
        valid = true;
        table = t;
        serial = t_serial;
        generation = s.generation;
        level = s.punctuation_level;
        numbers = s.numbers_mode;
        mode = m;
        prompt = s.caps_prompt;
        replace = s.replace_chars;
        substitute = s.substitute_chars;
    }
};

ExportPlans export_plans;

}  // namespace

std::int32_t BuildText(const char16_t* text, UdtItem* items, std::int32_t mode) {
    library_state.conversion_mode = mode;
    if (text == nullptr || text[0] == 0) return 0;

    ConversionInput input;
    input.table = library_state.table_set != nullptr ? library_state.table_set->current : nullptr;
    input.settings = &library_state;
    input.mode = mode;
    input.build_index = true;
    export_plans.Prepare(input.table, library_state, mode);
    return static_cast<std::int32_t>(
        ConvertText(export_plans.scratch, input, text, nullptr, items, false));
}

}  // namespace nrv
