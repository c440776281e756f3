/*
 * Stores and appends integers low byte first, and holds the one throw that the inline readers
 * share. The stores check the whole range before writing, so a failed one leaves the buffer
 * unchanged.
 */
#include "base/ByteOrder.h"

#include <stdexcept>

#include "base/UserError.h"

namespace quillfax {

namespace {

void requireRoom(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t count)
{
    if (!bytesFit(bytes.size(), offset, count)) {
        throw std::out_of_range("store past the end of a byte buffer");
    }
}

}  // namespace

void throwReadPastEnd() { throw UserError(ErrorKind::ReadPastEnd, kStreamReadError); }

void appendU16LE(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    // 0x1234 is appended as 34 12.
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
    // Byte i takes the eight bits from bit 8 * i up: 0x11223344 is stored as 44 33 22 11.
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    }
}

}  // namespace quillfax
