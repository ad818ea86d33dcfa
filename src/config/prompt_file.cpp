#include "config/prompt_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config/escapes.h"
#include "platform/allocator.h"
#include "platform/format_string.h"
#include "platform/platform.h"

namespace nrv {
namespace {

constexpr auto kPromptFileFormat = platform::NativePath(u"%s\\udt%05d.ini");

// The head of a new prompt file, written raw: the byte-order mark, then
// "[prompts]" and CR LF in UTF-16LE.  The key line is left to the platform's
// profile writer, which keeps the file's encoding.
constexpr std::uint8_t kPromptFileHead[24] = {
    0xFF, 0xFE, 0x5B, 0x00, 0x70, 0x00, 0x72, 0x00, 0x6F, 0x00, 0x6D, 0x00,
    0x70, 0x00, 0x74, 0x00, 0x73, 0x00, 0x5D, 0x00, 0x0D, 0x00, 0x0A, 0x00,
};

// What the reader looks for: the key, the equals sign and the opening quote,
// exactly and case-sensitively, anywhere in the text.
constexpr char16_t kPromptPattern[] = u"CAPITAL=\"";
constexpr std::size_t kPromptPatternLength = sizeof kPromptPattern / sizeof kPromptPattern[0] - 1;

// The whole file as a new NUL-terminated UTF-16 text, or null when it cannot
// be opened or read.
char16_t* read_prompt_text(const char16_t* path) {
    platform::Handle file = platform::OpenFileForRead(path);
    if (file == platform::kNoHandle) return nullptr;
    std::uint64_t size = 0;
    // A file larger than any INI file reads as one that cannot be read.
    if (!platform::FileSize(file, &size) || size > platform::kMostIniFileBytes) {
        platform::CloseFile(file);
        return nullptr;
    }
    // The two zero bytes behind the data end a UTF-16LE text.
    auto* bytes = static_cast<std::uint8_t*>(allocate(static_cast<std::size_t>(size) + 2));
    std::uint32_t read = 0;
    bool ok = bytes != nullptr &&
              platform::ReadFromFile(file, bytes, static_cast<std::uint32_t>(size), &read);
    platform::CloseFile(file);
    if (!ok) {
        release(bytes);
        return nullptr;
    }

    if (read >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // The buffer is the text, byte-order mark included.  Of an odd size
        // only the whole units count: the stray last byte gives way to the NUL.
        auto* units = reinterpret_cast<char16_t*>(bytes);
        std::uint32_t count = read / 2;
        for (std::uint32_t i = 0; i < count; ++i) {
            units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        }
        units[count] = 0;
        return units;
    }

    const char* ansi = reinterpret_cast<const char*>(bytes);
    std::uint32_t count = read == 0 ? 0 : platform::AnsiToUtf16(ansi, read, nullptr, 0);
    char16_t* text = new_string(count);
    if (text != nullptr && count > 0 && platform::AnsiToUtf16(ansi, read, text, count) != count) {
        release(text);
        text = nullptr;
    }
    release(bytes);
    return text;
}

// The first occurrence of the pattern in text, or null.
const char16_t* find_pattern(const char16_t* text) {
    for (const char16_t* at = text; *at != 0; ++at) {
        std::size_t n = 0;
        while (n < kPromptPatternLength && at[n] == kPromptPattern[n]) ++n;
        if (n == kPromptPatternLength) return at;
    }
    return nullptr;
}

// The value behind the pattern as a new string: up to the first double quote
// that has no backslash before it, line ends included, and at most
// kMostPromptUnits of it.  Null when the text ends before such a quote.
char16_t* copy_prompt_value(const char16_t* value) {
    const char16_t* end = value;
    // For the first unit the unit before is the opening quote of the pattern.
    while (*end != 0 && !(*end == u'"' && end[-1] != u'\\')) ++end;
    if (*end == 0) return nullptr;
    auto n = static_cast<std::size_t>(end - value);
    if (n > kMostPromptUnits) n = kMostPromptUnits;
    char16_t* copy = new_string(n);
    if (copy == nullptr) return nullptr;
    for (std::size_t i = 0; i < n; ++i) copy[i] = value[i];
    return copy;
}

// The whole content of a new file: the head, then the line that the
// profile writer adds to the head alone, CAPITAL=, the value and CR LF, all
// in UTF-16LE.  Null when memory runs out.
std::uint8_t* new_prompt_file(const char16_t* value, std::uint32_t* bytes) {
    constexpr char16_t kKey[] = u"CAPITAL=";
    constexpr char16_t kLineEnd[] = u"\r\n";
    const char16_t* const parts[] = {kKey, value, kLineEnd};
    std::size_t total = sizeof kPromptFileHead;
    for (const char16_t* part : parts) {
        for (const char16_t* u = part; *u != 0; ++u) total += 2;
    }
    if (total > UINT32_MAX) return nullptr;
    auto* out = static_cast<std::uint8_t*>(allocate(total));
    if (out == nullptr) return nullptr;
    std::memcpy(out, kPromptFileHead, sizeof kPromptFileHead);
    std::size_t at = sizeof kPromptFileHead;
    for (const char16_t* part : parts) {
        for (const char16_t* u = part; *u != 0; ++u) {
            out[at++] = static_cast<std::uint8_t>(*u & 0xFF);
            out[at++] = static_cast<std::uint8_t>(*u >> 8);
        }
    }
    *bytes = static_cast<std::uint32_t>(total);
    return out;
}

}  // namespace

char16_t* PromptFilePath(const char16_t* folder, std::int32_t language) {
    return FormatNewString(kPromptFileFormat.data(), {folder, language});
}

// The file is created with its whole content in one write, so that no other
// writer's file can come between its creation and its key line.  When
// memory runs out for the content, the head alone is written, as the
// profile writer would leave it.
void CreatePromptFile(const char16_t* path, const char16_t* prompt) {
    if (platform::PathExists(path)) return;
    char16_t* value = FormatNewString(u"\"%s\"", {prompt});
    std::uint32_t bytes = 0;
    std::uint8_t* content = value != nullptr ? new_prompt_file(value, &bytes) : nullptr;
    release(value);
    platform::Handle file = platform::CreateNewFile(path);
    if (file != platform::kNoHandle) {
        // The outcome does not matter: the read that follows takes what is there.
        if (content != nullptr) {
            static_cast<void>(platform::WriteToFile(file, content, bytes));
        } else {
            static_cast<void>(platform::WriteToFile(file, kPromptFileHead, sizeof kPromptFileHead));
        }
        platform::CloseFile(file);
    }
    release(content);
}

bool ReadPromptFile(const char16_t* path, char16_t** prompt) {
    *prompt = nullptr;
    char16_t* text = read_prompt_text(path);
    if (text == nullptr) return false;
    const char16_t* found = find_pattern(text);
    *prompt = found != nullptr ? copy_prompt_value(found + kPromptPatternLength) : nullptr;
    if (*prompt != nullptr) DecodeEscapes(*prompt);
    release(text);
    return true;
}

}  // namespace nrv
