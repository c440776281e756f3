#pragma once
// Small helpers the core tests share.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/ByteBuffer.h"
#include "base/UserError.h"

namespace quillfax {

// So that GoogleTest prints a kind by its name.
inline void PrintTo(ErrorKind kind, std::ostream* out)
{
    switch (kind) {
    case ErrorKind::NotAContainer: *out << "NotAContainer"; return;
    case ErrorKind::Damaged: *out << "Damaged"; return;
    case ErrorKind::ReadPastEnd: *out << "ReadPastEnd"; return;
    case ErrorKind::FileIo: *out << "FileIo"; return;
    case ErrorKind::TooLarge: *out << "TooLarge"; return;
    case ErrorKind::TooSmall: *out << "TooSmall"; return;
    case ErrorKind::InvalidKeyMap: *out << "InvalidKeyMap"; return;
    case ErrorKind::InvalidGlyphText: *out << "InvalidGlyphText"; return;
    case ErrorKind::InvalidImport: *out << "InvalidImport"; return;
    case ErrorKind::InvalidOption: *out << "InvalidOption"; return;
    case ErrorKind::NothingToDraw: *out << "NothingToDraw"; return;
    }
    *out << "ErrorKind(" << static_cast<int>(kind) << ")";
}

// Bytes read back from a file (a std::vector) against a buffer that the
// codecs give: the same bytes, whatever the allocator.
inline bool operator==(const ByteBuffer& buffer, const std::vector<std::uint8_t>& bytes)
{
    return std::equal(buffer.begin(), buffer.end(), bytes.begin(), bytes.end());
}

}  // namespace quillfax

namespace quillfax::test {

// The message of the UserError that `action` throws, or nullopt when it throws none.
template <typename Action>
std::optional<std::string> errorOf(Action&& action)
{
    try {
        action();
    } catch (const UserError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// The kind of the UserError that `action` throws, or nullopt when it throws none.
template <typename Action>
std::optional<ErrorKind> errorKindOf(Action&& action)
{
    try {
        action();
    } catch (const UserError& e) {
        return e.kind();
    }
    return std::nullopt;
}

// The parts one after the other.
inline ByteBuffer concat(std::initializer_list<ByteBuffer> parts)
{
    ByteBuffer out;
    for (const auto& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// n bytes that are the same for the same seed.
inline ByteBuffer randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    ByteBuffer out(n);
    for (auto& b : out) {
        b = static_cast<std::uint8_t>(rng());
    }
    return out;
}

// Names the cases of a parameterised test after their `name` field.
struct CaseName {
    template <typename ParamInfo>
    std::string operator()(const ParamInfo& info) const
    {
        return info.param.name;
    }
};

}  // namespace quillfax::test
