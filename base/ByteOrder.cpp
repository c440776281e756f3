#include "base/ByteOrder.h"

#include <stdexcept>

#include "base/UserError.h"

namespace quillfax {

namespace {

// Written so that a huge offset cannot wrap around and pass the check.
bool fits(std::size_t size, std::size_t offset, std::size_t count)
{
    return offset <= size && size - offset >= count;
}

void requireBytes(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count)
{
    if (!fits(bytes.size(), offset, count)) {
        throw UserError(ErrorKind::ReadPastEnd, kStreamReadError);
    }
}

void requireRoom(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t count)
{
    if (!fits(bytes.size(), offset, count)) {
        throw std::out_of_range("store past the end of a byte buffer");
    }
}

}  // namespace

std::uint8_t readU8(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    requireBytes(bytes, offset, 1);
    return bytes[offset];
}

std::uint16_t readU16LE(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    requireBytes(bytes, offset, 2);
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t readU32LE(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    requireBytes(bytes, offset, 4);
    return static_cast<std::uint32_t>(bytes[offset]) |
           static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

void appendU16LE(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void storeU16LE(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value)
{
    requireRoom(bytes, offset, 2);
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void storeU32LE(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value)
{
    requireRoom(bytes, offset, 4);
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    }
}

}  // namespace quillfax
