// The layout of a companion file (SeqNNNNN.udt), written once: the head's
// fields, the regions in their order, the sequence records, the texts and
// the grouping, and the limits the writer keeps.  The library's loader, the
// data writer and reader, the tests and the fuzzers all take the layout from
// here; docs/data-format.md describes it in words.
//
// Names (of sequences and of the texts) are name entries of the character
// data file's forms (udt_format.h), read from the companion's own dictionary
// and name pool; the trailer and its check word are those of the data file.
//
// This header depends on nothing but the standard library and udt_format.h.
#pragma once

#include <cstdint>

#include "udt/udt_format.h"

namespace nrv::companion_format {

// ---- the head -----------------------------------------------------------------
// A 64-byte head, then the regions one after another with nothing between
// them: the sequence records, the second names, the sequence units, the
// dictionary and the name pool; they end exactly at the content's end,
// where the 16-byte trailer of udt_format.h follows.

inline constexpr std::uint64_t kHeadLength = 64;
inline constexpr std::uint64_t kTrailerLength = udt_format::kTrailerLength;
inline constexpr std::uint64_t kSmallestFile = kHeadLength + kTrailerLength;

inline constexpr std::uint8_t kMagic[4] = {'N', 'S', 'E', 'Q'};
inline constexpr std::uint16_t kVersion = 1;

inline constexpr std::uint64_t kMagicOffset = 0;
inline constexpr std::uint64_t kVersionOffset = 4;
inline constexpr std::uint64_t kContentLengthOffset = 8;      // L: the file is L + 16 bytes
inline constexpr std::uint64_t kSequenceCountOffset = 12;     // N records
inline constexpr std::uint64_t kSecondNameCountOffset = 16;   // M second names
inline constexpr std::uint64_t kUnitCountOffset = 20;         // U units of sequences
inline constexpr std::uint64_t kDictionaryLengthOffset = 24;  // D bytes, its head included
inline constexpr std::uint64_t kPoolLengthOffset = 28;        // P bytes
inline constexpr std::uint64_t kTextsOffset = 32;             // kTextCount name positions
inline constexpr std::uint64_t kGroupingOffset = 48;          // primary, then secondary

// ---- the texts ------------------------------------------------------------------

// The texts in the order of their name positions in the head.
inline constexpr int kTextCount = 4;
inline constexpr int kRepeatTemplate = 0;
inline constexpr int kDecimalSeparator = 1;
inline constexpr int kDecimalWord = 2;
inline constexpr int kGroupSeparator = 3;

// The name position of a text the file does not give.
inline constexpr std::uint32_t kNoText = 0xFFFFFFFF;

// The two parts a repeat template holds exactly once each.
inline constexpr char16_t kCountPart[] = u"{count}";
inline constexpr char16_t kNamePart[] = u"{name}";

// Grouping sizes: both 0 (none), or both 1..9.
inline constexpr std::uint8_t kLargestGroup = 9;

// ---- sequence records -----------------------------------------------------------
// Twelve bytes each, in strictly ascending order of their units compared
// one by one as unsigned 16-bit numbers (a sequence before any longer one
// it begins).

inline constexpr std::uint64_t kRecordLength = 12;
inline constexpr std::uint64_t kRecordUnitsOffset = 0;  // position of the first unit, in units
inline constexpr std::uint64_t kRecordCountOffset = 4;  // its units, 2..255
inline constexpr std::uint64_t kRecordClassOffset = 5;
inline constexpr std::uint64_t kRecordFlagsOffset = 6;  // the record flag bits of udt_format.h
inline constexpr std::uint64_t kRecordNameOffset = 8;   // the first name's position

inline constexpr std::uint32_t kShortestSequence = 2;   // units
inline constexpr std::uint32_t kLongestSequence = 255;  // units

// The emoji presentation selector: never stored, skipped in the text.
inline constexpr char16_t kPresentationSelector = 0xFE0F;

// ---- second names ---------------------------------------------------------------
// Eight bytes each: a record's index and the position of its second name,
// in strictly ascending order of index; a record without one has its first
// name as its second.

inline constexpr std::uint64_t kSecondNameLength = 8;
inline constexpr std::uint64_t kSecondNameRecordOffset = 0;
inline constexpr std::uint64_t kSecondNameNameOffset = 4;

// ---- the dictionary -------------------------------------------------------------
// As the character data file's dictionary section: an 8-byte head (not
// interpreted), then word entries found by word index.

inline constexpr std::uint64_t kDictionaryHeadLength = udt_format::kDictionaryHeadLength;

}  // namespace nrv::companion_format
