// The forms udt convert prints a converted line in: the text with its
// marked runs, one JSON object per line, one line per item, and one line
// per character that gives output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "nrv_udt_engine.h"

namespace nrv::udt_tool {

enum class OutputFormat { Text, Items, Json, Positions, ItemsWithPositions };

// Appends the items as UTF-8, each run of marked items between open and
// close; pairs of surrogates become one character, a lone one U+FFFD.
void AppendRendered(std::string& out, const nrv_item* items, std::size_t count,
                    const std::string& open, const std::string& close);

// One input line as a JSON object: its text, the output and every item
// with its position, the byte offset in the line of its character.
std::string JsonLine(std::u16string_view text, const nrv_item* items, std::size_t count,
                     const std::size_t* offsets);

// One line per item: the unit, its attribute and the unit as text, and with
// offsets the byte offset in the line of its character.
std::string ItemLines(const nrv_item* items, std::size_t count, const std::size_t* offsets);

// One line per run of items of one character and one attribute: the
// character's byte offset in the line, a tab and the run's units as a JSON
// string, and a tab and "marked" for a marked run.
std::string PositionLines(const nrv_item* items, std::size_t count, const std::size_t* offsets);

}  // namespace nrv::udt_tool
