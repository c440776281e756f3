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

// Reads at `offset`; throws a ReadPastEnd "Stream read error" if fewer bytes remain.
std::uint8_t readU8(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint16_t readU16LE(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint32_t readU32LE(std::span<const std::uint8_t> bytes, std::size_t offset);

// The store functions write into bytes that must already be there; a store
// past the end is a programming error (std::out_of_range).
void appendU16LE(std::vector<std::uint8_t>& out, std::uint16_t value);
void storeU16LE(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value);
void storeU32LE(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value);

}  // namespace quillfax
