// nrv_udt.hpp - RAII over nrv_udt_engine.h for hosts written in C++20.
// Header-only: the library itself passes no C++ type across its boundary.
//
//     auto engine = nrv::Engine::open("data", 1033);
//     if (!engine) { std::cerr << engine.message() << '\n'; return 1; }
//     auto reader = nrv::Reader::create(*engine);
//     reader->set_level(4);
//     auto spoken = reader->convert_text(u"Hello, world!");  // Result<std::u16string>
//     auto bytes = reader->convert_utf8_text("Hello, world!"); // Result<std::string>, UTF-8
//
// Every call that can fail gives a Result: a status and, on success, a
// value.  No exception is thrown.
#ifndef NRV_UDT_HPP
#define NRV_UDT_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nrv_udt_engine.h"

namespace nrv {

// A status and, when it is NRV_OK, a value.
template <class T>
class Result {
  public:
    Result(nrv_status status) : status_(status) {}  // NOLINT: a failure converts implicitly
    Result(T value) : status_(NRV_OK), value_(std::move(value)) {}

    bool ok() const { return status_ == NRV_OK; }
    explicit operator bool() const { return ok(); }
    nrv_status status() const { return status_; }
    const char* status_name() const { return nrv_status_name(status_); }
    // The value; meaningful only when ok().
    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }
    // What nrv_engine_open said of a failure (empty otherwise).
    const std::string& message() const { return message_; }

  private:
    template <class>
    friend class Result;
    friend class Engine;
    nrv_status status_;
    T value_{};
    std::string message_;
};

// The status alone.
class Status {
  public:
    Status(nrv_status status) : status_(status) {}  // NOLINT
    bool ok() const { return status_ == NRV_OK; }
    explicit operator bool() const { return ok(); }
    nrv_status status() const { return status_; }
    const char* status_name() const { return nrv_status_name(status_); }

  private:
    nrv_status status_;
};

// One loaded language; movable, closed when destroyed.
class Engine {
  public:
    Engine() = default;
    Engine(Engine&& other) noexcept : engine_(std::exchange(other.engine_, nullptr)) {}
    Engine& operator=(Engine&& other) noexcept {
        if (this != &other) {
            nrv_engine_close(engine_);
            engine_ = std::exchange(other.engine_, nullptr);
        }
        return *this;
    }
    ~Engine() { nrv_engine_close(engine_); }

    static Result<Engine> open(const std::string& data_folder_utf8, std::int32_t language) {
        char message[1024] = {};
        Engine engine;
        const nrv_status status = nrv_engine_open(data_folder_utf8.c_str(), language,
                                                  &engine.engine_, message, sizeof message);
        if (status != NRV_OK) {
            Result<Engine> failed(status);
            failed.message_ = message;
            return failed;
        }
        return Result<Engine>(std::move(engine));
    }

    const nrv_engine* get() const { return engine_; }

  private:
    nrv_engine* engine_ = nullptr;
};

// The reading settings and kept plans of one thread; movable, destroyed
// with it.  It must not outlive its engine.
class Reader {
  public:
    Reader() = default;
    Reader(Reader&& other) noexcept : reader_(std::exchange(other.reader_, nullptr)) {}
    Reader& operator=(Reader&& other) noexcept {
        if (this != &other) {
            nrv_reader_destroy(reader_);
            reader_ = std::exchange(other.reader_, nullptr);
        }
        return *this;
    }
    ~Reader() { nrv_reader_destroy(reader_); }

    static Result<Reader> create(const Engine& engine) {
        Reader reader;
        const nrv_status status = nrv_reader_create(engine.get(), &reader.reader_);
        if (status != NRV_OK) return status;
        return Result<Reader>(std::move(reader));
    }

    Status set_level(std::int32_t level) { return nrv_reader_set_level(reader_, level); }
    Status set_numbers(std::int32_t mode) { return nrv_reader_set_numbers(reader_, mode); }
    Status set_mode(std::int32_t mode) { return nrv_reader_set_mode(reader_, mode); }
    Status set_custom_row(std::u16string_view row) {
        return nrv_reader_set_custom_row(reader_, row.data(), row.size());
    }
    Status set_sets(std::u16string_view mark, std::u16string_view blank,
                    std::u16string_view plain) {
        return nrv_reader_set_sets(reader_, mark.data(), mark.size(), blank.data(), blank.size(),
                                   plain.data(), plain.size());
    }
    Status set_prompt(std::u16string_view prompt) {
        return nrv_reader_set_prompt(reader_, prompt.data(), prompt.size());
    }
    Status set_replacement(std::u16string_view replace, std::u16string_view substitute) {
        return nrv_reader_set_replacement(reader_, replace.data(), replace.size(),
                                          substitute.data(), substitute.size());
    }
    // NRV_READ_CODE_POINTS, NRV_READ_REPEATS, NRV_READ_NUMBERS, in any
    // combination; 0 turns them all off.
    Status set_options(std::uint32_t options) { return nrv_reader_set_options(reader_, options); }
    // Any numeric setting by its number (NRV_SETTING_LEVEL and the others).
    Status set(std::int32_t setting, std::int64_t value) {
        return nrv_reader_set(reader_, setting, value);
    }
    Status get(std::int32_t setting, std::int64_t& value) const {
        return nrv_reader_get(reader_, setting, &value);
    }
    Status set_repeat_threshold(std::uint32_t threshold) {
        return nrv_reader_set_repeat_threshold(reader_, threshold);
    }
    Status read_ini(const std::string& folder_utf8, std::int32_t language) {
        return nrv_reader_read_ini(reader_, folder_utf8.c_str(), language);
    }

    // The number of items the text needs.
    Result<std::size_t> count(std::u16string_view text, std::uint32_t flags = 0) {
        std::size_t n = 0;
        const nrv_status status =
            nrv_convert(reader_, text.data(), text.size(), flags, nullptr, 0, &n);
        if (status != NRV_OK) return status;
        return n;
    }

    // The items into out: the used part of out, or NRV_E_TOO_SMALL.
    Result<std::span<nrv_item>> convert(std::u16string_view text, std::span<nrv_item> out,
                                        std::uint32_t flags = 0) {
        std::size_t n = 0;
        const nrv_status status =
            nrv_convert(reader_, text.data(), text.size(), flags, out.data(), out.size(), &n);
        if (status != NRV_OK) return status;
        return out.first(n);
    }

    // The items as a new vector.
    Result<std::vector<nrv_item>> convert_items(std::u16string_view text, std::uint32_t flags = 0) {
        Result<std::size_t> n = count(text, flags);
        if (!n) return n.status();
        std::vector<nrv_item> items(*n);
        std::size_t filled = 0;
        const nrv_status status = nrv_convert(reader_, text.data(), text.size(), flags,
                                              items.data(), items.size(), &filled);
        if (status != NRV_OK) return status;
        return items;
    }

    // The converted text, the items' units alone.
    Result<std::u16string> convert_text(std::u16string_view text, std::uint32_t flags = 0) {
        Result<std::vector<nrv_item>> items = convert_items(text, flags);
        if (!items) return items.status();
        std::u16string out;
        out.reserve(items->size());
        for (const nrv_item& item : *items) out.push_back(static_cast<char16_t>(item.unit));
        return out;
    }

    // UTF-8 text converted to UTF-8 (nrv_convert_utf8): the bytes and, for
    // each byte, the attribute of its item and the byte offset in text of
    // the character that produced it.  Ill-formed text gives
    // NRV_E_BAD_UTF8, and bad_offset (when given) the offset of its first
    // bad sequence.
    struct Utf8Output {
        std::string text;
        std::vector<std::uint8_t> attributes;
        std::vector<std::uint32_t> positions;
    };
    Result<Utf8Output> convert_utf8(std::string_view text, std::uint32_t flags = 0,
                                    std::size_t* bad_offset = nullptr) {
        std::size_t size = 0;
        nrv_status status = nrv_convert_utf8(reader_, text.data(), text.size(), flags, nullptr,
                                             nullptr, nullptr, 0, &size, bad_offset);
        if (status != NRV_OK) return status;
        Utf8Output out;
        out.text.resize(size);
        out.attributes.resize(size);
        out.positions.resize(size);
        status =
            nrv_convert_utf8(reader_, text.data(), text.size(), flags, out.text.data(),
                             out.attributes.data(), out.positions.data(), size, &size, bad_offset);
        if (status != NRV_OK) return status;
        return out;
    }

    // The UTF-8 output alone.
    Result<std::string> convert_utf8_text(std::string_view text, std::uint32_t flags = 0,
                                          std::size_t* bad_offset = nullptr) {
        std::size_t size = 0;
        nrv_status status = nrv_convert_utf8(reader_, text.data(), text.size(), flags, nullptr,
                                             nullptr, nullptr, 0, &size, bad_offset);
        if (status != NRV_OK) return status;
        std::string out(size, '\0');
        status = nrv_convert_utf8(reader_, text.data(), text.size(), flags, out.data(), nullptr,
                                  nullptr, size, &size, bad_offset);
        if (status != NRV_OK) return status;
        return out;
    }

    nrv_reader* get() const { return reader_; }

  private:
    nrv_reader* reader_ = nullptr;
};

}  // namespace nrv

#endif
