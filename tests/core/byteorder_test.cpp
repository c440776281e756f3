/*
 * Checks fixed-width little-endian reads and writes at given offsets of a byte buffer. The reads
 * share one constant five-byte buffer, while the writes build their own. A bad read offset ends in
 * a UserError with a fixed message, a bad store offset in std::out_of_range, so callers can tell
 * broken input from a misused buffer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "base/ByteOrder.h"
#include "base/UserError.h"

namespace quillfax {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The last byte has its top bit set, so a read that sign-extended it would show up.
const Bytes kBytes = {0x01, 0x02, 0x03, 0x04, 0xF5};

TEST(ByteOrder, ReadsLittleEndian)
{
    EXPECT_EQ(readU8(kBytes, 4), 0xF5);
    EXPECT_EQ(readU16LE(kBytes, 0), 0x0201);
    EXPECT_EQ(readU16LE(kBytes, 3), 0xF504);
    EXPECT_EQ(readU32LE(kBytes, 0), 0x04030201u);
    EXPECT_EQ(readU32LE(kBytes, 1), 0xF5040302u);
}

// Offsets close to the top of size_t must not wrap round into the span.
TEST(ByteOrder, ReadPastTheEndIsAReadError)
{
    // Adding the width to these offsets wraps: kHuge - 2 plus 4 gives 1, which a plain "offset +
    // width <= size" check would accept.
    constexpr std::size_t kHuge = std::numeric_limits<std::size_t>::max();
    const struct {
        const char* name;
        std::size_t width;
        std::size_t offset;
    } cases[] = {
        {"u8 at end", 1, 5},        {"u8 huge", 1, kHuge},   {"u16 last byte", 2, 4},
        {"u16 huge", 2, kHuge - 1}, {"u32 one short", 4, 2}, {"u32 huge", 4, kHuge - 2},
    };
    for (const auto& c : cases) {
        try {
            if (c.width == 1) {
                readU8(kBytes, c.offset);
            } else if (c.width == 2) {
                readU16LE(kBytes, c.offset);
            } else {
                readU32LE(kBytes, c.offset);
            }
            ADD_FAILURE() << c.name << ": no error";
        } catch (const UserError& e) {
            EXPECT_STREQ(e.what(), "Stream read error") << c.name;
        }
    }
    EXPECT_THROW(readU8({}, 0), UserError);
}

TEST(ByteOrder, WritesLittleEndian)
{
    Bytes out;
    appendU16LE(out, 0xBEEF);
    appendU16LE(out, 0x0001);
    EXPECT_EQ(out, (Bytes{0xEF, 0xBE, 0x01, 0x00}));

    Bytes buffer(6, 0);
    storeU16LE(buffer, 4, 0x0102);
    storeU32LE(buffer, 0, 0xA1B2C3D4u);
    EXPECT_EQ(buffer, (Bytes{0xD4, 0xC3, 0xB2, 0xA1, 0x02, 0x01}));
    // Offset 5 plus two bytes needs 7, one more than the buffer has.
    EXPECT_THROW(storeU16LE(buffer, 5, 1), std::out_of_range);
    EXPECT_THROW(storeU32LE(buffer, std::numeric_limits<std::size_t>::max(), 1), std::out_of_range);
}

}  // namespace
}  // namespace quillfax
