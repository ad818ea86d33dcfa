/*
 * Weighs the length stored in a file's head against its actual size, reading no more than a small
 * stack buffer.
 */
#include "udt/file_head.h"

#include "udt/byte_access.h"

namespace nrv {

std::uint64_t BytesToView(platform::Handle file, std::uint64_t size, std::uint64_t head_length,
                          std::uint64_t length_offset, std::uint64_t trailer_length,
                          std::uint64_t largest) {
    const std::uint64_t head = size < head_length ? size : head_length;
    std::uint8_t bytes[64];
    if (head > sizeof bytes) return size;
    // A length field cut short is not read: a 10-byte head with the field at 8 returns 10.
    if (length_offset + 4 > head) return head;
    std::uint32_t read = 0;
    if (!platform::ReadFromFile(file, bytes, static_cast<std::uint32_t>(head), &read) ||
        read != head) {
        return size;
    }
    const std::uint64_t content_length = read_u32(bytes + length_offset);
    // The sum is taken in 64 bits, so a length near 2^32 cannot wrap to match a small file.
    return size <= largest && content_length + trailer_length == size ? size : head;
}

}  // namespace nrv
