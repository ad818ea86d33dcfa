// The two INI files beside the library, as the library reads them and as
// udt prompt and udt replace write them: the prompt file udtNNNNN.ini and
// the replacement file udt_replace.ini.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nrv::udt_tool {

// How the library takes a file's bytes: UTF-16LE when they begin with FF FE,
// otherwise Windows-1252 (the ANSI code page the library assumes).  The
// replacement file's reader also knows UTF-16BE and UTF-8 by their marks.
enum class IniEncoding { Utf16Le, Utf16Be, Utf8, Windows1252 };

const char* IniEncodingName(IniEncoding encoding);

// The escapes \XXXX of a value decoded as the library decodes them: every
// backslash takes the four units after it, whatever they are.
std::u16string DecodeValueEscapes(std::u16string_view value);

// Text given on the command line: UTF-8 in which \XXXX (four hexadecimal
// digits) gives one UTF-16 unit.  Throws UsageError, naming what, for bad
// UTF-8 or a backslash without four digits.
std::u16string UnitsOfArgument(const std::string& text, const std::string& what);

// A unit as the escape \XXXX.
std::string EscapeOf(char16_t unit);
// Units as escapes, one after the other.
std::string EscapesOf(std::u16string_view units);
// Units shown between double quotes as characters, with escapes for what
// would not show (controls, surrogates, format characters).
std::string QuotedUnits(std::u16string_view units);

// "udt01031.ini": the name that Init forms, the number padded to five places
// with its sign counted among them.
std::string PromptFileName(std::int32_t language);

struct PromptReading {
    IniEncoding encoding = IniEncoding::Windows1252;
    // The decoded value after the first CAPITAL=", or none when the file
    // holds no such value and the built-in prompt applies.
    std::optional<std::u16string> prompt;
};

// Reads a prompt file's bytes as Init does.
PromptReading ReadPromptFile(std::string_view bytes);

// The value written for a prompt: the prompt with each backslash and double
// quote as its escape.  The library reads at most kMostPromptUnits of it.
std::u16string PromptFileValue(std::u16string_view prompt);

// A prompt file in the library's own form: FF FE, then in UTF-16LE
// "[prompts]" CR LF and CAPITAL="prompt" CR LF.  A backslash or double quote
// of the prompt is written as its escape, so that the library reads back
// exactly the units given.
std::string PromptFileBytes(std::u16string_view prompt);

struct ReplaceReading {
    IniEncoding encoding = IniEncoding::Windows1252;
    // The values of Replace and Substitute in section [settings], as the
    // profile reader returns them (at most 511 units, escapes not yet
    // decoded); none for a missing or empty key.
    std::optional<std::u16string> replace;
    std::optional<std::u16string> substitute;
};

ReplaceReading ReadReplaceFile(std::string_view bytes);

// The longest value the profile reader returns whole.
inline constexpr std::size_t kMaxSettingUnits = 511;

// A value written so that the profile reader gives it back and the library
// decodes it into exactly these units: between double quotes, with every
// backslash, quote, control unit and surrogate as its escape.
std::u16string EncodedSettingValue(std::u16string_view units);

// A replacement file: FF FE, then in UTF-16LE "[settings]", Replace="..."
// and Substitute="..." with CR LF line ends.  The caller has checked that
// each encoded value fits kMaxSettingUnits.
std::string ReplaceFileBytes(std::u16string_view replace, std::u16string_view substitute);

}  // namespace nrv::udt_tool
