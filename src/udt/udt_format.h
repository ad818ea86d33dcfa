// The layout of a character data file (ChrNNNNN.udt), written once: the
// field offsets, the region heads, the name entry forms, the flag bits, the
// pseudo-codes with the ranges they stand for, the longest counts and the
// check word.  The library's loader, the data writer and reader, the tests
// and the fuzzers all take the layout from here; docs/data-format.md
// describes it in words.
//
// This header depends on nothing but the standard library.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nrv::udt_format {

// ---- regions ------------------------------------------------------------------
// The file is a 16-byte head, the records section (its 16-byte head, then
// the records), the dictionary section (its 8-byte head, then the words),
// the name pool, and a 16-byte trailer after the content.

inline constexpr std::uint64_t kFileHeadLength = 16;
inline constexpr std::uint64_t kRecordsHeadLength = 16;
inline constexpr std::uint64_t kDictionaryHeadLength = 8;
inline constexpr std::uint64_t kTrailerLength = 16;

// File offsets of the head's fields.
inline constexpr std::uint64_t kVersionOffset = 0;
inline constexpr std::uint64_t kContentLengthOffset = 4;
inline constexpr std::uint64_t kRecordsLengthOffset = 20;  // in the records section's head
inline constexpr std::uint64_t kRecordsOffset = kFileHeadLength + kRecordsHeadLength;

// The versions a reader accepts; both are read alike.  Writers write the
// newer one.
inline constexpr std::uint16_t kOlderVersion = 21;
inline constexpr std::uint16_t kVersion = 22;

// Offset of the dictionary length within the dictionary section.
inline constexpr std::uint64_t kDictionaryLengthOffset = 4;

// Offset of the check word within the trailer.
inline constexpr std::uint64_t kCheckWordOffset = 2;

// A file's size is a 32-bit count.
inline constexpr std::uint64_t kLargestFile = 0xFFFFFFFF;

// ---- file names -------------------------------------------------------------
// A language's files are named after its file number: the language number
// itself when it has at most five digits, else that of the fallback
// language, whose files every other number takes.

inline constexpr std::int32_t kFallbackLanguage = 44;
inline constexpr std::int32_t kHighestFileNumber = 99999;

inline constexpr std::int32_t FileNumberOf(std::int32_t language) {
    return language >= 0 && language <= kHighestFileNumber ? language : kFallbackLanguage;
}

// ---- records ------------------------------------------------------------------

inline constexpr std::uint64_t kRecordLength = 14;
inline constexpr std::uint64_t kRecordCodeOffset = 0;
inline constexpr std::uint64_t kRecordFlagsOffset = 4;
inline constexpr std::uint64_t kRecordClassOffset = 5;
inline constexpr std::uint64_t kRecordFirstNameOffset = 6;
inline constexpr std::uint64_t kRecordSecondNameOffset = 10;

// Bits of a record's flags byte; the others are ignored.
inline constexpr std::uint8_t CapitalFlag = 0x01;  // the capital prompt goes before the name
inline constexpr std::uint8_t NameFlag = 0x04;     // named rather than marked

// Classes are 0..11, the columns of the reading levels' rows.
inline constexpr int kClassCount = 12;

// ---- names --------------------------------------------------------------------
// A name entry's first unit: with the top bit set, a literal whose low bits
// are one more than its units; otherwise a word list whose first unit is one
// more than its words.  A word entry is its count (one more than its units),
// then its units.  Word indices count units from the dictionary section's
// start, so the head's four units name no word.

// The blank that joins the words of a word list, and that the conversion
// puts around names and collapses runs into.
inline constexpr char16_t kBlank = u' ';

inline constexpr std::uint16_t kLiteralBit = 0x8000;
inline constexpr std::uint16_t kCountMask = 0x7FFF;
inline constexpr std::uint64_t kFirstWordIndex = kDictionaryHeadLength / 2;
inline constexpr std::uint64_t kLastWordIndex = 0xFFFF;

inline constexpr std::uint32_t kLongestLiteral = 0x7FFF - 1;  // 32,766 units
inline constexpr std::uint32_t kMostWords = 0x7FFF - 1;       // 32,766 words in a list
inline constexpr std::uint32_t kLongestWord = 0xFFFF - 1;     // 65,534 units

// ---- pseudo-codes -------------------------------------------------------------
// Records above 0xFFFF that stand for the units without records of their
// own.

inline constexpr std::uint32_t kPseudoOther = 0x10000;      // any other character
inline constexpr std::uint32_t kPseudoIdeograph = 0x1001B;  // CJK ideograph
inline constexpr std::uint32_t kPseudoHangul = 0x1001C;     // Hangul syllable
inline constexpr std::uint32_t kPseudoSurrogate = 0x1001D;  // surrogate unit
inline constexpr std::uint32_t kPseudoPrivate = 0x1001E;    // private use character

inline constexpr std::uint32_t kPseudoCodes[] = {kPseudoOther, kPseudoIdeograph, kPseudoHangul,
                                                 kPseudoSurrogate, kPseudoPrivate};

inline constexpr bool is_pseudo_code(std::uint32_t code) {
    return code == kPseudoOther || (code >= kPseudoIdeograph && code <= kPseudoPrivate);
}

struct FallbackRange {
    std::uint32_t low;
    std::uint32_t high;  // inclusive
    std::uint32_t pseudo_code;
};

// The groups of units that share a pseudo-code's record, in ascending order
// of low; every other unit falls back to kPseudoOther.
inline constexpr FallbackRange FallbackRanges[] = {
    {0x3400, 0x9FA5, kPseudoIdeograph},  // CJK ideographs, Extension A to the unified block's end
    {0xAC00, 0xD7A3, kPseudoHangul},     // Hangul syllables
    {0xD800, 0xDFFF, kPseudoSurrogate},  // surrogate units
    {0xE000, 0xF8FF, kPseudoPrivate},    // private use
    {0xF900, 0xFA2D, kPseudoIdeograph},  // CJK compatibility ideographs
};

// The pseudo-code whose record a unit without a record of its own takes.
inline constexpr std::uint32_t pseudo_code_of(std::uint32_t unit) {
    for (const FallbackRange& range : FallbackRanges) {
        if (range.low > unit) break;
        if (range.high >= unit) return range.pseudo_code;
    }
    return kPseudoOther;
}

// ---- the check word -----------------------------------------------------------

// The check word of a content: the sum of its little-endian 16-bit words,
// wrapping; an odd last byte is not part of it.  This is the one pass
// loading makes over the file, so on a little-endian host it reads eight
// bytes at a time: the even and the odd words of each read go to the 32-bit
// halves of two accumulators, which are folded into the sum before 65,536
// reads could make a half carry over.
inline std::uint16_t CheckWordSum(const std::uint8_t* bytes, std::uint64_t content_length) {
    constexpr std::uint64_t kLowWords = 0x0000FFFF0000FFFF;
    constexpr std::uint64_t kReadsPerFold = 65536;
    std::uint32_t sum = 0;
    std::uint64_t at = 0;
    if constexpr (std::endian::native == std::endian::little) {
        while (content_length - at >= 8) {
            const std::uint64_t left = (content_length - at) / 8;
            const std::uint64_t reads = left < kReadsPerFold ? left : kReadsPerFold;
            std::uint64_t even = 0;
            std::uint64_t odd = 0;
            for (std::uint64_t i = 0; i < reads; ++i, at += 8) {
                std::uint64_t block;
                std::memcpy(&block, bytes + at, sizeof block);
                even += block & kLowWords;
                odd += (block >> 16) & kLowWords;
            }
            sum += static_cast<std::uint32_t>(even) + static_cast<std::uint32_t>(even >> 32) +
                   static_cast<std::uint32_t>(odd) + static_cast<std::uint32_t>(odd >> 32);
        }
    }
    for (; at + 2 <= content_length; at += 2) {
        sum += static_cast<std::uint32_t>(bytes[at] | (bytes[at + 1] << 8));
    }
    return static_cast<std::uint16_t>(sum);
}

}  // namespace nrv::udt_format
