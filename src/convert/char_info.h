// What the conversion knows of one unit of text: its CharInfo, the actions
// the classification chooses among, the record flags it reads, and the
// resolution of a unit.
#pragma once

#include <cstdint>

#include "udt/udt_format.h"
#include "udt/udt_table.h"

namespace nrv {

enum CharAction : std::int32_t {
    ActionDrop = 0,     // nothing is written
    ActionMarked = 2,   // the input unit, with attribute 2
    ActionBlank = 4,    // one blank; a run of blanks collapses
    ActionChar = 5,     // the unit itself (digits spaced by the numbers mode)
    ActionName = 6,     // the record's first name between blanks
    ActionAltName = 7,  // the record's second name between blanks
};

using udt_format::CapitalFlag;
using udt_format::NameFlag;

// The class the text builder spaces as digits.
inline constexpr std::int32_t kDigitClass = 3;

// The resolution result of one unit.  A name is not copied out of the data
// file into a string: the CharInfo says where it lies, and the builder reads
// its units from there.
struct CharInfo {
    std::uint32_t code = 0;       // the unit itself, never a pseudo-code
    std::uint8_t flags = 0;       // the record's flags byte
    std::int32_t char_class = 0;  // the record's class byte (1 when unresolved)
    std::int32_t action = ActionDrop;

    // Set for ActionName and ActionAltName only: the table and entry of the
    // name, its length (0 for an entry that reaches outside its region,
    // which is read as the empty name) and its last unit as spoken.
    const UdtTable* name_table = nullptr;
    std::uint32_t name_offset = 0;
    std::uint32_t name_units = 0;
    char16_t name_last = 0;
    bool name_from_fallback = false;  // its '_' are read as blanks
};

struct ReadingSettings;

// Resolves one unit in table (null: nothing resolves) under settings, into
// info.  With build_index the first lookup builds the table's index (the
// nine exports' table builds it on first use); without, the table is only
// read, its index built when it was opened, so that any number of threads
// may resolve in it at once.
void ResolveUnit(CharInfo& info, UdtTable* table, const ReadingSettings& settings, char16_t unit,
                 bool build_index);

// Resolves a code point above 0xFFFF, the surrogate pair units[0], units[1]
// of the text, by its own record in table (read only; no pseudo-code) into
// info; false, with info cleared, when it has none.
bool ResolveCodePoint(CharInfo& info, const UdtTable& table, const ReadingSettings& settings,
                      std::uint32_t code, const char16_t* units);

}  // namespace nrv
