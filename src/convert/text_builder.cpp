// The text builder: each unit of the text is replaced where the replacement
// pair says so, resolved, and written by its action, with the builder adding
// the spacing (blanks around names, collapsed blanks, digit spacing) and the
// CapsPrompt.
#include "convert/text_builder.h"

#include "api/library_state.h"
#include "convert/char_info.h"

namespace nrv {
namespace {

constexpr char16_t kBlank = u' ';

// Where the items go.  Without an array only the count moves.
struct Output {
    UdtItem* items;
    std::int32_t count = 0;

    void write(char16_t unit) {
        if (items != nullptr) items[count].unit = unit;
        ++count;
    }
    // The attribute of the item at index count: the one next to be written.
    void set_next_attribute(std::int32_t attribute) {
        if (items != nullptr) items[count].attribute = attribute;
    }
};

// The substitute of unit from the replacement pair, or 0 for none.
char16_t substitute_of(char16_t unit, const char16_t* replace, const char16_t* substitute) {
    for (std::size_t k = 0; replace[k] != 0; ++k) {
        if (replace[k] != unit) continue;
        // The first position wins; a shorter Substitute has no unit there.
        for (std::size_t i = 0; i < k; ++i) {
            if (substitute[i] == 0) return 0;
        }
        return substitute[k];
    }
    return 0;
}

void write_name(Output& out, const CharInfo& info) {
    out.write(kBlank);
    if ((info.flags & CapitalFlag) != 0) {
        for (const char16_t* p = library_state.caps_prompt; *p != 0; ++p) out.write(*p);
        out.write(kBlank);
    }
    const char16_t* name = info.name;
    if (name == nullptr || name[0] == 0) return;  // an empty name gets no closing blank
    const char16_t* p = name;
    for (; *p != 0; ++p) out.write(*p);
    if (p[-1] != kBlank) out.write(kBlank);
}

}  // namespace

std::int32_t BuildText(const char16_t* text, UdtItem* items, std::int32_t mode) {
    library_state.conversion_mode = mode;
    Output out{items};
    if (text == nullptr || text[0] == 0) return 0;

    bool after_break = false;
    bool digit_pair_open = false;
    for (const char16_t* p = text; *p != 0; ++p) {
        const char16_t unit = *p;
        char16_t substitute = 0;
        if (mode != 4 && library_state.replace_chars != nullptr &&
            library_state.substitute_chars != nullptr) {
            substitute = substitute_of(unit, library_state.replace_chars,
                                       library_state.substitute_chars);
        }

        CharInfo info;
        ResolveChar(info, substitute != 0 ? substitute : unit);
        out.set_next_attribute(0);

        switch (info.action) {
            case ActionMarked:
                out.set_next_attribute(2);
                out.write(unit);
                break;
            case ActionBlank:
                if (!after_break) out.write(kBlank);
                after_break = true;
                break;
            case ActionChar:
                if (info.char_class == kDigitClass) {
                    // Digits are always the input unit, with no blank for a break.
                    switch (library_state.numbers_mode) {
                        case 1:
                            out.write(kBlank);
                            out.write(unit);
                            break;
                        case 2:
                            out.write(unit);
                            if (digit_pair_open) out.write(kBlank);
                            digit_pair_open = !digit_pair_open;
                            break;
                        default:
                            out.write(unit);
                            break;
                    }
                } else {
                    if (after_break) out.write(kBlank);
                    out.write(substitute != 0 ? substitute : unit);
                    digit_pair_open = false;
                }
                after_break = false;
                break;
            case ActionName:
            case ActionAltName:
                write_name(out, info);
                after_break = true;
                break;
            default:
                break;
        }
        ReleaseCharInfo(info);
    }
    return out.count;
}

}  // namespace nrv
