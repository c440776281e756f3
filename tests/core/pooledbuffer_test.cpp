#include "base/PooledBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace quillfax {
namespace {

// Three arrays of the given sizes, made from one pool as the font decoder
// makes its glyphs, each filled with its own value.
struct PooledArrays {
    PoolAllocator allocator;
    std::vector<PooledBuffer> arrays;

    explicit PooledArrays(const std::vector<std::size_t>& sizes)
    {
        std::size_t total = 0;
        for (const std::size_t size : sizes) {
            total += size;
        }
        allocator = PoolAllocator(total, sizes.size());
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            arrays.emplace_back(allocator);
            arrays.back().resize(sizes[i]);
            std::fill(arrays.back().begin(), arrays.back().end(), static_cast<std::uint8_t>(i + 1));
        }
    }

    bool inPool(const PooledBuffer& array) const { return allocator.pool()->owns(array.data()); }
};

bool allEqual(const PooledBuffer& array, std::uint8_t value)
{
    return std::all_of(array.begin(), array.end(), [value](std::uint8_t b) { return b == value; });
}

TEST(PooledBuffer, PartsAreSeparateLineAlignedAndKeepTheirBytes)
{
    for (const auto& sizes : std::vector<std::vector<std::size_t>>{
             {1, 1, 1}, {63, 64, 65}, {2040, 2040, 65025}, {5, 0, 7}}) {
        const PooledArrays a(sizes);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const PooledBuffer& array = a.arrays[i];
            ASSERT_EQ(array.size(), sizes[i]);
            EXPECT_TRUE(allEqual(array, static_cast<std::uint8_t>(i + 1))) << "array " << i;
            if (!array.empty()) {
                EXPECT_TRUE(a.inPool(array));
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array.data()) % 64, 0u);
            }
        }
    }
}

TEST(PooledBuffer, GrowingPastItsPartMovesToTheHeapAndLeavesTheOthersAlone)
{
    PooledArrays a({10, 10, 10});
    const std::uint8_t* givenUp = a.arrays[1].data();
    a.arrays[1].resize(500, 9);
    EXPECT_FALSE(a.inPool(a.arrays[1]));
    EXPECT_TRUE(std::all_of(a.arrays[1].begin(), a.arrays[1].begin() + 10,
                            [](std::uint8_t b) { return b == 2; }));
    EXPECT_TRUE(std::all_of(a.arrays[1].begin() + 10, a.arrays[1].end(),
                            [](std::uint8_t b) { return b == 9; }));
    EXPECT_TRUE(allEqual(a.arrays[0], 1));
    EXPECT_TRUE(allEqual(a.arrays[2], 3));

    // The part given up is not handed out again.
    PooledBuffer late{a.allocator};
    late.resize(10);
    const auto lateAt = reinterpret_cast<std::uintptr_t>(late.data());
    const auto givenUpAt = reinterpret_cast<std::uintptr_t>(givenUp);
    EXPECT_TRUE(lateAt >= givenUpAt + 10 || lateAt + 10 <= givenUpAt);
}

TEST(PooledBuffer, CopiesHaveHeapMemoryOfTheirOwn)
{
    PooledArrays a({8, 8});
    PooledBuffer copy = a.arrays[0];
    EXPECT_FALSE(a.inPool(copy));
    copy[0] = 42;
    EXPECT_TRUE(allEqual(a.arrays[0], 1));

    // Assigning over a pooled array keeps its part while the bytes fit.
    a.arrays[1] = copy;
    EXPECT_TRUE(a.inPool(a.arrays[1]));
    EXPECT_EQ(a.arrays[1], copy);
}

// Wrong ownership would show as a crash or a sanitizer report: memory of the
// pool given to the heap, or heap memory kept as a part.
TEST(PooledBuffer, MovesAndSwapsTakeTheirMemoryAlong)
{
    PooledBuffer heap(4, 7);
    {
        PooledArrays a({6, 6});
        std::swap(heap, a.arrays[0]);
        EXPECT_TRUE(a.inPool(heap));
        EXPECT_TRUE(allEqual(a.arrays[0], 7));
        PooledBuffer moved = std::move(a.arrays[1]);
        EXPECT_TRUE(a.inPool(moved));
        a.arrays[1] = std::move(a.arrays[0]);
        EXPECT_FALSE(a.inPool(a.arrays[1]));
    }
    // The pool lives on in the array that has a part of it (a sanitizer
    // reports it if not).
    EXPECT_EQ(heap.size(), 6u);
    EXPECT_TRUE(allEqual(heap, 1));
}

TEST(PooledBuffer, AnEmptyPoolServesNothing)
{
    const PoolAllocator empty(0, 3);
    PooledBuffer array{empty};
    array.resize(3, 1);
    EXPECT_FALSE(empty.pool()->owns(array.data()));
}

#if defined(__SANITIZE_ADDRESS__)
TEST(PooledBufferDeathTest, WritingPastAPartIsReported)
{
    PooledArrays a({16, 16});
    std::uint8_t* past = a.arrays[0].data() + a.arrays[0].size();
    EXPECT_DEATH(*static_cast<volatile std::uint8_t*>(past) = 1, "AddressSanitizer");
}
#endif

}  // namespace
}  // namespace quillfax
