/*
 * Checks that ByteBuffer behaves like a std::vector of bytes in contents, capacity, comparison and
 * exceptions, and then checks where the two differ. A table of step sequences is written once as
 * generic lambdas; the STEPS macro wraps a sequence for both types, and one parameterized test
 * runs both from the same counting start and compares the results. Separate tests cover unset
 * bytes after growth, inserting a buffer's own bytes, who holds the storage after copies, moves
 * and swaps, and the placement of large copies.
 */
#include "base/ByteBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <list>
#include <numeric>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace quillfax {
namespace {

using Vector = std::vector<std::uint8_t>;

// The bytes 1, 2, ..., n.
template <typename Buffer>
Buffer counting(std::size_t n)
{
    Buffer bytes(n, 0);
    // The counter is a single byte, so past 255 the values wrap to 0: with n = 300 the last byte
    // is 44.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    return bytes;
}

// One sequence of steps, run on a ByteBuffer and on a std::vector from the
// same start: the buffer must end with the vector's bytes and its capacity.
struct StepsCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::size_t start;
    std::function<void(ByteBuffer&)> onBuffer;
    std::function<void(Vector&)> onVector;
};

// Writes the steps once for both types.
#define STEPS(name, start, ...)                                                                    \
    StepsCase                                                                                      \
    {                                                                                              \
        name, start, [](ByteBuffer& b) { __VA_ARGS__(b); }, [](Vector& b) { __VA_ARGS__(b); }      \
    }

const auto pushSome = [](auto& b) {
    for (int i = 0; i < 100; ++i) {
        b.push_back(static_cast<std::uint8_t>(i));
    }
};
// The reserve leaves room, so the tail has to move within the same storage: 1 to 6 becomes 1, 2,
// 7, 8, 9, 3, 4, 5, 6.
const auto insertMiddleFits = [](auto& b) {
    b.reserve(64);
    const std::uint8_t more[] = {7, 8, 9};
    b.insert(b.begin() + 2, std::begin(more), std::end(more));
};
const auto insertMiddleRegrows = [](auto& b) {
    const std::uint8_t more[] = {7, 8, 9};
    b.insert(b.begin() + 2, std::begin(more), std::end(more));
};
// List iterators are not contiguous and yield int, so a block copy of the source cannot work; the
// elements must be converted one by one.
const auto insertFromAList = [](auto& b) {
    const std::list<int> more = {200, 201, 202, 203};
    b.insert(b.begin() + 4, more.begin(), more.end());
};
// These iterators can be read only once, so the length cannot be counted before the bytes are
// taken. From 1, 2, 3 the result is 1, 'x', 'y', 'z', 2, 3.
const auto insertOnePassInput = [](auto& b) {
    std::istringstream text("xyz");
    b.insert(b.begin() + 1, std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>());
};
const auto insertCopiesOfAValue = [](auto& b) { b.insert(b.end() - 1, 20, std::uint8_t{5}); };
const auto insertOne = [](auto& b) { b.insert(b.begin(), std::uint8_t{9}); };
const auto eraseRange = [](auto& b) { b.erase(b.begin() + 1, b.begin() + 4); };
const auto eraseAll = [](auto& b) { b.erase(b.begin(), b.end()); };
const auto eraseLast = [](auto& b) { b.erase(b.end() - 1); };
const auto growFilled = [](auto& b) { b.resize(40, std::uint8_t{3}); };
// From 1 to 5 this gives 1, 2, 4, 4, 4, 4: the old 3, 4 and 5 must not reappear. The second resize
// passes the starting size of 5 while only 2 bytes are live, which shows what the new capacity is
// computed from.
const auto shrinkThenGrowFilled = [](auto& b) {
    b.resize(2);
    b.resize(6, std::uint8_t{4});
};
const auto assignOwnTail = [](auto& b) { b.assign(b.begin() + 3, b.end()); };
const auto assignMore = [](auto& b) { b.assign(50, std::uint8_t{6}); };
const auto assignFromAString = [](auto& b) {
    const std::string text = "letters";
    b.assign(text.begin(), text.end());
};
const auto shrinkToFit = [](auto& b) {
    b.reserve(100);
    b.pop_back();
    b.shrink_to_fit();
};
// Zero counts on a buffer that may have no storage at all. With auto& the type of b is a
// reference, which has to be stripped before a new object can be constructed from it.
const auto nothingIntoEmpty = [](auto& b) {
    b.assign(0, std::uint8_t{6});
    b.insert(b.end(), 0, std::uint8_t{5});
    b.resize(0, std::uint8_t{4});
    b = std::remove_reference_t<decltype(b)>(0, std::uint8_t{3});
};
const auto clearKeepsCapacity = [](auto& b) {
    b.clear();
    b.push_back(1);
};

class ByteBufferSteps : public testing::TestWithParam<StepsCase> {};

TEST_P(ByteBufferSteps, EndLikeAStdVector)
{
    const StepsCase& c = GetParam();
    ByteBuffer buffer = counting<ByteBuffer>(c.start);
    Vector vector = counting<Vector>(c.start);
    c.onBuffer(buffer);
    c.onVector(vector);
    EXPECT_EQ(Vector(buffer.begin(), buffer.end()), vector);
    // Equal capacities mean the buffer must follow the growth rule of the standard library in use,
    // not merely hold enough room.
    EXPECT_EQ(buffer.capacity(), vector.capacity());
}

INSTANTIATE_TEST_SUITE_P(
    All, ByteBufferSteps,
    testing::Values(
        STEPS("PushBackFromEmpty", 0, pushSome), STEPS("PushBack", 5, pushSome),
        STEPS("InsertInTheMiddleWithinCapacity", 6, insertMiddleFits),
        STEPS("InsertInTheMiddleRegrowing", 6, insertMiddleRegrows),
        STEPS("InsertFromAList", 6, insertFromAList),
        STEPS("InsertFromAOnePassInput", 3, insertOnePassInput),
        STEPS("InsertCopiesOfAValue", 4, insertCopiesOfAValue),
        STEPS("InsertOneIntoEmpty", 0, insertOne), STEPS("EraseARange", 6, eraseRange),
        STEPS("EraseAll", 6, eraseAll), STEPS("EraseTheLast", 6, eraseLast),
        STEPS("GrowFilled", 5, growFilled), STEPS("ShrinkThenGrowFilled", 5, shrinkThenGrowFilled),
        STEPS("AssignItsOwnTail", 8, assignOwnTail), STEPS("AssignMoreThanItHolds", 8, assignMore),
        STEPS("AssignFromAString", 2, assignFromAString), STEPS("ShrinkToFit", 9, shrinkToFit),
        STEPS("ClearKeepsTheCapacity", 9, clearKeepsCapacity),
        STEPS("NothingIntoAnEmptyBuffer", 0, nothingIntoEmpty)),
    [](const testing::TestParamInfo<StepsCase>& param) { return std::string(param.param.name); });

TEST(ByteBuffer, GrowingKeepsTheBytesBeforeAndLeavesTheNewOnesUnset)
{
    // Unset bytes cannot be looked at; what shows is that the bytes before
    // stay, and that a grown buffer's storage is not written over (a byte
    // set through data() before growing within capacity is still there).
    ByteBuffer buffer = counting<ByteBuffer>(4);
    buffer.reserve(16);
    // Index 10 lies past the size of 4 but within the reserved 16, so it is written through
    // data().
    buffer.data()[10] = 0xAB;
    buffer.resize(12);
    EXPECT_EQ(buffer[10], 0xAB);
    // By now the size is 12, so byte 10 is live and has to survive a move to larger storage.
    buffer.resize(1000);
    EXPECT_EQ(Vector(buffer.begin(), buffer.begin() + 4), (Vector{1, 2, 3, 4}));
    EXPECT_EQ(buffer[10], 0xAB);
    // Only the size is checked, as the one-argument constructor promises no values.
    EXPECT_EQ(ByteBuffer(7).size(), 7u);
}

// A std::vector may not insert its own bytes; a buffer takes them as they
// were before the insert, whether it regrows or not.
TEST(ByteBuffer, InsertsItsOwnBytes)
{
    ByteBuffer fits = counting<ByteBuffer>(5);
    fits.reserve(64);
    // The source 3, 4, 5 lies behind the insertion point, in the tail that shifts right to make
    // room, so copying after the shift from the old positions would read the wrong bytes.
    fits.insert(fits.begin() + 1, fits.begin() + 2, fits.end());
    EXPECT_EQ(fits, (ByteBuffer{1, 3, 4, 5, 2, 3, 4, 5}));
    ByteBuffer regrows = counting<ByteBuffer>(3);
    // Drops spare room so that the insert has to regrow while its source still lies in the old
    // storage.
    regrows.shrink_to_fit();
    regrows.insert(regrows.end(), regrows.begin(), regrows.end());
    EXPECT_EQ(regrows, (ByteBuffer{1, 2, 3, 1, 2, 3}));
}

TEST(ByteBuffer, CopiesAndMovesOwnTheirBytes)
{
    ByteBuffer original = counting<ByteBuffer>(300);
    ByteBuffer copy = original;
    EXPECT_EQ(copy, original);
    EXPECT_NE(copy.data(), original.data());
    EXPECT_EQ(copy.capacity(), 300u);
    copy[0] = 99;
    EXPECT_EQ(original[0], 1);

    ByteBuffer small = counting<ByteBuffer>(2);
    // Room for 500 bytes is enough for the 300 assigned below, so the data pointer must not
    // change.
    small.reserve(500);
    const std::uint8_t* kept = small.data();
    small = original;  // fits: the storage stays
    EXPECT_EQ(small, original);
    EXPECT_EQ(small.data(), kept);
    const ByteBuffer& same = small;
    // Self-assignment through a reference must leave the 300 bytes intact.
    small = same;
    EXPECT_EQ(small, original);

    const std::uint8_t* bytes = original.data();
    ByteBuffer moved = std::move(original);
    EXPECT_EQ(moved.data(), bytes);
    EXPECT_TRUE(original.empty());  // NOLINT(bugprone-use-after-move): a move empties it
    // The target already holds storage of its own; it must end up with the moved pointer, not a
    // copy of the bytes.
    copy = std::move(moved);
    EXPECT_EQ(copy.data(), bytes);
    swap(copy, small);
    EXPECT_EQ(small.data(), bytes);
}

// memcpy of large blocks is many times slower where the destination lies 1
// to 31 bytes past the source modulo 4096, where two heap blocks of one size
// often lie; a large copy or regrowth is placed elsewhere.
TEST(ByteBuffer, LargeCopiesNeverLandJustPastTheirSource)
{
    // Unsigned subtraction wraps, and 4096 divides the wrap-around, so the remainder is right even
    // when the destination lies lower: 16 bytes below gives 4080.
    const auto distance = [](const std::uint8_t* to, const std::uint8_t* from) {
        return (reinterpret_cast<std::uintptr_t>(to) - reinterpret_cast<std::uintptr_t>(from)) %
               4096;
    };
    for (const std::size_t size : {4096u, 100u * 1024u, 4096u * 25u}) {
        const ByteBuffer source = counting<ByteBuffer>(size);
        std::vector<ByteBuffer> copies;
        for (int i = 0; i < 8; ++i) {
            // Earlier copies stay alive in the vector, so their blocks are not free for reuse and
            // the later ones are tried at other addresses.
            copies.push_back(source);
            const std::size_t d = distance(copies.back().data(), source.data());
            EXPECT_TRUE(d == 0 || d >= 32) << size << " bytes, copy " << i << ": " << d;
            EXPECT_EQ(copies.back(), source);
        }
        ByteBuffer grown = source;
        const std::uint8_t* before = grown.data();
        // A copy has no spare capacity, so one more byte forces a regrowth. The old pointer may
        // dangle afterwards and serves only as an address.
        grown.push_back(0);
        const std::size_t d = distance(grown.data(), before);
        EXPECT_TRUE(d == 0 || d >= 32) << size << " bytes, regrown: " << d;
        // Compares over the source's length, which leaves out the byte just pushed.
        EXPECT_TRUE(std::equal(source.begin(), source.end(), grown.begin()));
    }
}

TEST(ByteBuffer, ComparesAndChecksLikeAStdVector)
{
    const ByteBuffer ab{1, 2};
    EXPECT_EQ(ab, (ByteBuffer{1, 2}));
    EXPECT_NE(ab, (ByteBuffer{1, 2, 0}));
    EXPECT_LT(ab, (ByteBuffer{1, 3}));
    EXPECT_LT(ByteBuffer{}, ab);
    EXPECT_EQ(ByteBuffer{}, ByteBuffer(0));
    EXPECT_EQ(ab.at(1), 2);
    EXPECT_THROW((void)ab.at(2), std::out_of_range);
    ByteBuffer growing;
    // The length must be refused before allocation is tried, or a different exception would
    // surface.
    EXPECT_THROW(growing.reserve(growing.max_size() + 1), std::length_error);
    EXPECT_THROW(growing.resize(growing.max_size() + 1), std::length_error);
}

}  // namespace
}  // namespace quillfax
