// The checks a character data file passes before anything reads it, made
// once over its bytes, and the words a fault is told with.  The library's
// loader, the engine's messages and the data file reader of the tools all
// take them from here, so that they never differ on what a sound file is or
// on how a fault is worded.  After Validate passes, the regions it gives
// lie inside the content in file order; the records and names themselves
// are checked as they are read (record_lookup.h, name_entry.h).
//
// This header depends on nothing but the standard library, the layout and
// check_text.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "udt/byte_access.h"
#include "udt/check_text.h"
#include "udt/udt_format.h"

namespace nrv::udt_check {

// The check that failed, with the value the file gave and the one the check
// wanted.  The checks run in this order and stop at the first that fails.
struct Fault {
    enum Check : std::uint8_t {
        None,
        SizeUnderTrailer,   // found: the size
        SizeOverLargest,    // found: the size; expected: the largest a data file can be
        Size,               // found: the size; expected: content length + trailer
        Version,            // found: the version
        CheckWord,          // found: the stored word; expected: the sum
        ContentUnderHeads,  // found: the content length
        RecordsUnderHead,   // found: the records length
        RecordsPastRoom,    // found: the records length; expected: the most that leaves room
        DictionaryLength,   // found: the dictionary length; expected: the rest of the content
    };
    Check check = None;
    std::uint64_t found = 0;
    std::uint64_t expected = 0;
    std::uint64_t content_length = 0;
};

// Where a sound file's regions lie, as offsets from its start.
struct Layout {
    std::uint64_t content_length = 0;     // L: the trailer begins here
    std::uint64_t records_length = 0;     // R, its head included
    std::uint64_t record_count = 0;       // the whole records between the head and 16 + R
    std::uint64_t dictionary = 0;         // 16 + R
    std::uint64_t dictionary_length = 0;  // D, its head included
    std::uint64_t name_pool = 0;          // 16 + R + D; the pool runs to L
};

namespace detail {

inline bool fail(Fault* fault, Fault::Check check, std::uint64_t found, std::uint64_t expected = 0,
                 std::uint64_t content_length = 0) {
    *fault = {check, found, expected, content_length};
    return false;
}

}  // namespace detail

// The checks one by one, each on the values the ones before it vouch for;
// each gives the fault it finds, or a Fault of None.  Every length comes
// from the file and is compared in 64 bits, so no value near 2^32 can wrap
// into a small one and pass.

// Size: the file is exactly its content and the trailer.  Anything shorter
// than a trailer cannot be, and its content length is not read; nor is
// anything of a file larger than a data file can be.  A file whose first
// readable bytes only were read (the head, for a file that its head already
// refuses) is judged by its size; when its head has changed since, by what
// was read of it.
inline Fault CheckSize(const std::uint8_t* bytes, std::uint64_t readable, std::uint64_t size) {
    using namespace udt_format;
    Fault f;
    if (bytes == nullptr || size < kTrailerLength || readable < kFileHeadLength) {
        detail::fail(&f, Fault::SizeUnderTrailer, size, kTrailerLength);
    } else if (size > kLargestFile) {
        detail::fail(&f, Fault::SizeOverLargest, size, kLargestFile);
    } else if (const std::uint64_t content = read_u32(bytes + kContentLengthOffset);
               content + kTrailerLength != size) {
        detail::fail(&f, Fault::Size, size, content + kTrailerLength, content);
    } else if (readable < size) {
        detail::fail(&f, Fault::Size, readable, content + kTrailerLength, content);
    }
    return f;
}

// Version: either of the two a reader accepts.  The file holds its first
// two bytes.
inline Fault CheckVersion(const std::uint8_t* bytes) {
    using namespace udt_format;
    Fault f;
    const std::uint16_t version = read_u16(bytes + kVersionOffset);
    if (version != kOlderVersion && version != kVersion) {
        detail::fail(&f, Fault::Version, version, kVersion);
    }
    return f;
}

// Check word: the sum of the content's words, as the trailer stores it.
// The file holds its content and the trailer's check word.
inline Fault CheckSum(const std::uint8_t* bytes, std::uint64_t content) {
    using namespace udt_format;
    Fault f;
    const std::uint16_t sum = CheckWordSum(bytes, content);
    const std::uint16_t stored = read_u16(bytes + content + kCheckWordOffset);
    if (sum != stored) detail::fail(&f, Fault::CheckWord, stored, sum);
    return f;
}

// Regions: the records section holds at least its head, the dictionary's
// head lies in the content after it, and the dictionary ends inside the
// content.  The name pool is what remains up to the content's end.  Sets
// layout when they pass.  The file holds its content.
inline Fault CheckRegions(const std::uint8_t* bytes, std::uint64_t content, Layout* layout) {
    using namespace udt_format;
    using detail::fail;
    Fault f;
    if (content < kFileHeadLength + kRecordsHeadLength) {
        fail(&f, Fault::ContentUnderHeads, content, kFileHeadLength + kRecordsHeadLength);
        return f;
    }
    const std::uint64_t records = read_u32(bytes + kRecordsLengthOffset);
    if (records < kRecordsHeadLength) {
        fail(&f, Fault::RecordsUnderHead, records, kRecordsHeadLength);
        return f;
    }
    const std::uint64_t dictionary_at = kFileHeadLength + records;
    if (dictionary_at + kDictionaryHeadLength > content) {
        fail(&f, Fault::RecordsPastRoom, records,
             content - kFileHeadLength - kDictionaryHeadLength);
        return f;
    }
    const std::uint64_t dictionary = read_u32(bytes + dictionary_at + kDictionaryLengthOffset);
    if (dictionary < kDictionaryHeadLength || dictionary_at + dictionary > content) {
        fail(&f, Fault::DictionaryLength, dictionary, content - dictionary_at);
        return f;
    }
    *layout = {content,       records,    (records - kRecordsHeadLength) / kRecordLength,
               dictionary_at, dictionary, dictionary_at + dictionary};
    return f;
}

// Checks a data file of size bytes whose first readable bytes are at bytes,
// in the order above, stopping at the first fault; when all pass, sets
// layout.  Reads nothing outside the readable bytes.
inline bool Validate(const std::uint8_t* bytes, std::uint64_t readable, std::uint64_t size,
                     Layout* layout, Fault* fault) {
    *fault = CheckSize(bytes, readable, size);
    if (fault->check != Fault::None) return false;
    const std::uint64_t content = size - udt_format::kTrailerLength;
    if ((*fault = CheckVersion(bytes)).check != Fault::None) return false;
    if ((*fault = CheckSum(bytes, content)).check != Fault::None) return false;
    *fault = CheckRegions(bytes, content, layout);
    return fault->check == Fault::None;
}

// The name of the check that failed, as the tools' reports list their
// tests: "size", "version", "check word" or "regions".
inline const char* CheckName(Fault::Check check) {
    switch (check) {
        case Fault::SizeUnderTrailer:
        case Fault::SizeOverLargest:
        case Fault::Size:
            return "size";
        case Fault::Version:
            return "version";
        case Fault::CheckWord:
            return "check word";
        case Fault::None:
            return "none";
        default:
            return "regions";
    }
}

// What the check found, and what it expected, in words (the expected value
// with what it stands for); each at most size bytes, terminated.
inline void DescribeFound(const Fault& f, char* out, std::size_t size) {
    // The found value alone where no row has the check.
    static constexpr check_text::Wording<Fault::Check> kFound[] = {
        {Fault::SizeUnderTrailer, "%llu bytes"},
        {Fault::SizeOverLargest, "%llu bytes"},
        {Fault::Size, "%llu bytes"},
        {Fault::CheckWord, "0x%04llx"},
        {Fault::ContentUnderHeads, "content length %llu"},
        {Fault::RecordsUnderHead, "records length %llu"},
        {Fault::RecordsPastRoom, "records length %llu"},
        {Fault::DictionaryLength, "dictionary length %llu"},
    };
    static_assert(check_text::TakesNumbers(kFound, 1));
    check_text::WriteNumbers(out, size, check_text::WordingOf(kFound, f.check, "%llu"), f.found);
}

inline void DescribeExpected(const Fault& f, char* out, std::size_t size) {
    using namespace udt_format;
    const auto u = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
    switch (f.check) {
        case Fault::SizeUnderTrailer:
            std::snprintf(out, size, "at least %llu (the trailer)", u(kTrailerLength));
            break;
        case Fault::SizeOverLargest:
            std::snprintf(out, size, "at most %llu (the largest a data file can be)",
                          u(f.expected));
            break;
        case Fault::Size:
            std::snprintf(out, size, "%llu (content length %llu + %llu)", u(f.expected),
                          u(f.content_length), u(kTrailerLength));
            break;
        case Fault::Version:
            std::snprintf(out, size, "%u or %u", unsigned{kOlderVersion}, unsigned{kVersion});
            break;
        case Fault::CheckWord:
            std::snprintf(out, size, "0x%04llx", u(f.expected));
            break;
        case Fault::ContentUnderHeads:
            std::snprintf(out, size, "at least %llu (the file head and the records head)",
                          u(kFileHeadLength + kRecordsHeadLength));
            break;
        case Fault::RecordsUnderHead:
            std::snprintf(out, size, "at least %llu (its head)", u(kRecordsHeadLength));
            break;
        case Fault::RecordsPastRoom:
            std::snprintf(out, size, "at most %llu (room for the dictionary's head in the content)",
                          u(f.expected));
            break;
        case Fault::DictionaryLength:
            std::snprintf(out, size, "at least %llu and at most %llu (the rest of the content)",
                          u(kDictionaryHeadLength), u(f.expected));
            break;
        default:
            std::snprintf(out, size, "no fault");
            break;
    }
}

// The fault in words, as the engine's message tells it: the check, what it
// found and what it expected ("size 20 bytes, expected 40 (content length 24
// + 16)").  Writes at most size bytes, terminated.
inline void Describe(const Fault& f, char* out, std::size_t size) {
    char found[96];
    char expected[128];
    DescribeFound(f, found, sizeof found);
    DescribeExpected(f, expected, sizeof expected);
    std::snprintf(out, size, "%s %s, expected %s", CheckName(f.check), found, expected);
}

}  // namespace nrv::udt_check
