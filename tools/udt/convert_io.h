// The input and output of udt convert: the text of the arguments, of a file
// or of standard input, read block by block; and standard output through a
// buffer of the tool's own.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace nrv::udt_tool {

// Standard output through a buffer of our own, written out when it fills
// and whenever the input may keep the tool waiting.  A thread's output is
// held whole until it is appended to standard output's in line order.
class ConvertOutput {
  public:
    explicit ConvertOutput(bool held = false) : held_(held) {}
    std::string& buffer() { return buffer_; }
    void MaybeWrite();
    void Write();

  private:
    std::string buffer_;
    bool held_;
};

// The input: the arguments' text, a file, or standard input.
class ConvertInput {
  public:
    ConvertInput(const std::vector<std::string>& words, const std::string* file);
    // The next bytes, waiting only when there are none yet; 0 at the end.
    std::size_t Read(char* buffer, std::size_t size);

  private:
    std::string text_;
    std::size_t text_at_ = 0;
    bool from_text_ = false;
    bool from_file_ = false;
    std::string file_name_;
    std::ifstream file_;
};

}  // namespace nrv::udt_tool
