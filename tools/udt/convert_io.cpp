// The input and output of udt convert: the text of the arguments, of a file
// or of standard input, read block by block; and standard output through a
// buffer of the tool's own.
#include "convert_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "command_line.h"
#include "tool_io.h"
#include "tool_platform.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

// The output a buffer gathers before it is written out.
constexpr std::size_t kOutputBlock = 1 << 20;

}  // namespace

void ConvertOutput::MaybeWrite() {
    if (!held_ && buffer_.size() >= kOutputBlock) Write();
}

void ConvertOutput::Write() {
    WriteOut(buffer_);
    buffer_.clear();
    if (std::fflush(stdout) != 0) throw ToolError("standard output cannot be written");
}

ConvertInput::ConvertInput(const std::vector<std::string>& words, const std::string* file) {
    if (!words.empty()) {
        for (const std::string& word : words) text_ += (text_.empty() ? "" : " ") + word;
        from_text_ = true;
    } else if (file != nullptr && *file != "-") {
        const std::filesystem::path path = PathFromUtf8(*file);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            throw ToolError(*file + ": is a folder, not a file");
        }
        file_.open(path, std::ios::binary);
        if (!file_) {
            const bool missing = !std::filesystem::exists(path, error);
            throw ToolError(*file + (missing ? ": no such file" : ": cannot be read"));
        }
        from_file_ = true;
        file_name_ = *file;
    }
}

std::size_t ConvertInput::Read(char* buffer, std::size_t size) {
    if (from_text_) {
        const std::size_t n = std::min(size, text_.size() - text_at_);
        std::memcpy(buffer, text_.data() + text_at_, n);
        text_at_ += n;
        return n;
    }
    if (from_file_) {
        file_.read(buffer, static_cast<std::streamsize>(size));
        if (file_.bad()) throw ToolError(file_name_ + ": cannot be read");
        return static_cast<std::size_t>(file_.gcount());
    }
    const long n = ReadStandardInputSome(buffer, size);
    if (n < 0) throw ToolError("standard input cannot be read");
    return static_cast<std::size_t>(n);
}

}  // namespace nrv::udt_tool
