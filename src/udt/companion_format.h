// The layout of a companion file (SeqNNNNN.udt), written once: the head's
// fields, the regions in their order, the prefix tree of the sequences,
// their names, classes and second names, the texts and the grouping, and
// the limits the writer keeps.  The library's loader, the data writer and
// reader, the tests and the fuzzers all take the layout from here;
// docs/data-format.md describes it in words.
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
// them: the nodes of the sequences' prefix tree, the marks of the nodes that
// end a sequence, the sequences' names, their classes and flags where they
// are not the file's own, the second names, the plural forms of the repeat
// template, the dictionary and the name pool; they end exactly at the
// content's end, where the 16-byte trailer of udt_format.h follows.

inline constexpr std::uint64_t kHeadLength = 64;
inline constexpr std::uint64_t kTrailerLength = udt_format::kTrailerLength;
inline constexpr std::uint64_t kSmallestFile = kHeadLength + kTrailerLength;

inline constexpr std::uint8_t kMagic[4] = {'N', 'S', 'E', 'Q'};
// Version 3 added the plural forms; a file of version 2 has none (its
// plural forms' length, not interpreted then, was written as 0).
inline constexpr std::uint16_t kVersion = 3;
inline constexpr std::uint16_t kOlderVersion = 2;

inline constexpr std::uint64_t kMagicOffset = 0;
inline constexpr std::uint64_t kVersionOffset = 4;
inline constexpr std::uint64_t kContentLengthOffset = 8;      // L: the file is L + 16 bytes
inline constexpr std::uint64_t kNodeCountOffset = 12;         // T nodes, the root included
inline constexpr std::uint64_t kSequenceCountOffset = 16;     // N sequences (marked nodes)
inline constexpr std::uint64_t kClassCountOffset = 20;        // K classes and flags of their own
inline constexpr std::uint64_t kSecondNameCountOffset = 24;   // M second names
inline constexpr std::uint64_t kDictionaryLengthOffset = 28;  // D bytes, its head included
inline constexpr std::uint64_t kPoolLengthOffset = 32;        // P bytes
inline constexpr std::uint64_t kTextsOffset = 36;             // kTextCount name positions
inline constexpr std::uint64_t kGroupingOffset = 52;          // primary, then secondary
inline constexpr std::uint64_t kDefaultClassOffset = 54;      // the class of most sequences
inline constexpr std::uint64_t kDefaultFlagsOffset = 55;      // and their flags
inline constexpr std::uint64_t kPluralsLengthOffset = 56;     // Q bytes of plural forms

// The head's fields lie one after another, each of its width.
static_assert(kVersionOffset == kMagicOffset + 4 && kContentLengthOffset == kVersionOffset + 4 &&
              kNodeCountOffset == kContentLengthOffset + 4 &&
              kSequenceCountOffset == kNodeCountOffset + 4 &&
              kClassCountOffset == kSequenceCountOffset + 4 &&
              kSecondNameCountOffset == kClassCountOffset + 4 &&
              kDictionaryLengthOffset == kSecondNameCountOffset + 4 &&
              kPoolLengthOffset == kDictionaryLengthOffset + 4 &&
              kTextsOffset == kPoolLengthOffset + 4);

// ---- the texts ------------------------------------------------------------------

// The texts in the order of their name positions in the head.
inline constexpr int kTextCount = 4;
inline constexpr int kRepeatTemplate = 0;
inline constexpr int kDecimalSeparator = 1;
inline constexpr int kDecimalWord = 2;
inline constexpr int kGroupSeparator = 3;

// The grouping, the defaults and the plural forms' length follow the texts,
// and the head holds them.
static_assert(kGroupingOffset == kTextsOffset + 4 * kTextCount &&
              kDefaultClassOffset == kGroupingOffset + 2 &&
              kDefaultFlagsOffset == kDefaultClassOffset + 1 &&
              kPluralsLengthOffset > kDefaultFlagsOffset &&
              kPluralsLengthOffset + 4 <= kHeadLength);

// The name position of a text the file does not give.
inline constexpr std::uint32_t kNoText = 0xFFFFFFFF;

// The two parts a repeat template holds exactly once each.
inline constexpr char16_t kCountPart[] = u"{count}";
inline constexpr char16_t kNamePart[] = u"{name}";

// Grouping sizes: both 0 (none), or both 1..9.
inline constexpr std::uint8_t kLargestGroup = 9;

// ---- the prefix tree ------------------------------------------------------------
// The sequences' UTF-16 units as a tree: each node but the root stands for
// one unit after its parent's, so that a node spells the units on the path
// to it.  The nodes are numbered level by level, the root 0 first, and a
// node's children follow one another in strictly ascending order of their
// units, so that the children of node i begin at 1 + the sum of the child
// counts of the nodes before i.  Four bytes a node.

inline constexpr std::uint64_t kNodeLength = 4;
inline constexpr std::uint64_t kNodeUnitOffset = 0;   // the unit (the root's is 0, not read)
inline constexpr std::uint64_t kNodeChildOffset = 2;  // its children's count

// The marks: one bit a node, bit i % 8 of byte i / 8, set where the units
// of the path end a sequence; the bits past the last node are clear.  The
// sequences are numbered in the order of their nodes.
inline std::uint64_t MarkBytes(std::uint64_t nodes) {
    return (nodes + 7) / 8;
}

inline constexpr std::uint32_t kShortestSequence = 2;   // units
inline constexpr std::uint32_t kLongestSequence = 255;  // units

// The emoji presentation selector: never stored, skipped in the text.
inline constexpr char16_t kPresentationSelector = 0xFE0F;

// ---- names, classes and flags ------------------------------------------------------
// Three bytes a sequence, in the order of the sequences: the position of its
// first name in the pool, in units.
inline constexpr std::uint64_t kNameLength = 3;
inline constexpr std::uint32_t kLargestNamePosition = 0xFFFFFF;

// Five bytes each: a sequence's number (24 bits), then its class and flags
// in one byte each, in strictly ascending order of number; every other
// sequence has the head's default class and flags.
inline constexpr std::uint64_t kClassLength = 5;
inline constexpr std::uint64_t kClassSequenceOffset = 0;
inline constexpr std::uint64_t kClassClassOffset = 3;
inline constexpr std::uint64_t kClassFlagsOffset = 4;

// ---- second names ---------------------------------------------------------------
// Six bytes each: a sequence's number and the position of its second name
// (24 bits each), in strictly ascending order of number; a sequence without
// one has its first name as its second.

inline constexpr std::uint64_t kSecondNameLength = 6;
inline constexpr std::uint64_t kSecondNameRecordOffset = 0;
inline constexpr std::uint64_t kSecondNameNameOffset = 3;

// ---- plural forms -------------------------------------------------------------
// The repeat template of a count in one of the language's plural categories
// other than "other" (plural_rule.h), which takes the head's template: a
// byte with the number of forms, then the forms, 8 bytes each, in strictly
// ascending order of category, then the conditions of every form, 13 bytes
// each, in the order of the forms.

inline constexpr std::uint64_t kPluralCountLength = 1;
inline constexpr std::uint64_t kPluralFormLength = 8;
inline constexpr std::uint64_t kFormCategoryOffset = 0;        // plural_rule::Category below Other
inline constexpr std::uint64_t kFormConditionCountOffset = 2;  // at least 1
inline constexpr std::uint64_t kFormTemplateOffset = 4;        // the template's name position
inline constexpr std::uint64_t kConditionLength = 13;
inline constexpr std::uint64_t kConditionModulusOffset = 0;
inline constexpr std::uint64_t kConditionLowOffset = 4;
inline constexpr std::uint64_t kConditionHighOffset = 8;
inline constexpr std::uint64_t kConditionFlagsOffset = 12;

inline constexpr std::uint32_t kMostPluralForms = 5;
// No language's rules take more; a reader keeps them all.
inline constexpr std::uint32_t kMostPluralConditions = 48;

// ---- the dictionary -------------------------------------------------------------
// As the character data file's dictionary section: an 8-byte head (not
// interpreted), then word entries found by word index.

inline constexpr std::uint64_t kDictionaryHeadLength = udt_format::kDictionaryHeadLength;

}  // namespace nrv::companion_format
