#pragma once
// Little-endian readers and writers over byte spans. Every reader checks what
// remains before it reads and throws a UserError of kind ReadPastEnd
// (kStreamReadError) when the bytes are not there; nothing here reads past the
// end of its span.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillfax {

// The readers are inline: they run for every field of a header, and the
// check is a compare; only the throw is out of line.
[[noreturn]] void throwReadPastEnd();

// Written so that a huge offset cannot wrap around and pass the check.
constexpr bool bytesFit(std::size_t size, std::size_t offset, std::size_t count)
{
    return offset <= size && size - offset >= count;
}

// Reads at `offset`; throws a ReadPastEnd "Stream read error" if fewer bytes remain.
inline std::uint8_t readU8(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (!bytesFit(bytes.size(), offset, 1)) {
        throwReadPastEnd();
    }
    return bytes[offset];
}

inline std::uint16_t readU16LE(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (!bytesFit(bytes.size(), offset, 2)) {
        throwReadPastEnd();
    }
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::uint32_t readU32LE(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (!bytesFit(bytes.size(), offset, 4)) {
        throwReadPastEnd();
    }
    return static_cast<std::uint32_t>(bytes[offset]) |
           static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// The store functions write into bytes that must already be there; a store
// past the end is a programming error (std::out_of_range).
void appendU16LE(std::vector<std::uint8_t>& out, std::uint16_t value);
void storeU16LE(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value);
void storeU32LE(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value);

}  // namespace quillfax
