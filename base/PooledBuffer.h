#pragma once
// A byte vector like ByteBuffer whose memory may come from a block shared with
// other such vectors, so that many arrays made together (the glyphs of a font
// being decoded) cost one allocation instead of one each. Each vector still
// has bytes of its own that no other vector uses; only the block is shared.
//
// A BufferPool hands out its block front to back and never takes anything
// back: a vector that outgrows its part, or that asks when the block is used
// up, gets ordinary heap memory, and freeing a part is a no-op. The block
// lives as long as any vector made with the pool (each allocator holds a
// share of it). A copy of a vector starts without a pool. A pool and the
// vectors made with it belong to one thread: the shares are counted without
// atomic steps, which would each wait for the stores before them to drain.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/ByteBuffer.h"

namespace quillfax {

class BufferPool {
public:
    // A block for up to `parts` parts of `bytes` bytes in all, in any sizes.
    BufferPool(std::size_t bytes, std::size_t parts);
    ~BufferPool();
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;

    // The next `n` bytes of the block, or nullptr when they do not fit.
    std::uint8_t* take(std::size_t n) noexcept;
    // A part given back; its bytes are not used again.
    void giveBack(std::uint8_t* part, std::size_t n) noexcept;
    bool owns(const std::uint8_t* p) const noexcept
    {
        return block_ != nullptr && p >= block_.get() && p < block_.get() + capacity_;
    }

private:
    friend class PoolAllocator;

    std::unique_ptr<std::uint8_t[]> block_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    std::size_t shares_ = 0;
};

// std::allocator for bytes, except that it serves from its pool while the
// pool has room.
class PoolAllocator {
public:
    using value_type = std::uint8_t;
    // A vector moved or swapped takes its allocator along, so that its
    // memory is always given back to the pool it came from; copies start
    // without a pool.
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using propagate_on_container_copy_assignment = std::false_type;
    using is_always_equal = std::false_type;
    template <typename U>
    struct rebind {
        static_assert(std::is_same_v<U, std::uint8_t>, "a pool of bytes only");
        using other = PoolAllocator;
    };

    // Plain heap memory.
    PoolAllocator() noexcept = default;
    // With a new pool (see BufferPool).
    PoolAllocator(std::size_t bytes, std::size_t parts) : pool_(new BufferPool(bytes, parts))
    {
        pool_->shares_ = 1;
    }
    PoolAllocator(const PoolAllocator& other) noexcept : pool_(other.pool_)
    {
        if (pool_ != nullptr) {
            ++pool_->shares_;
        }
    }
    PoolAllocator(PoolAllocator&& other) noexcept : pool_(std::exchange(other.pool_, nullptr)) {}
    PoolAllocator& operator=(PoolAllocator other) noexcept
    {
        std::swap(pool_, other.pool_);
        return *this;
    }
    ~PoolAllocator()
    {
        if (pool_ != nullptr && --pool_->shares_ == 0) {
            destroy(pool_);
        }
    }

    std::uint8_t* allocate(std::size_t n)
    {
        if (pool_ != nullptr) {
            if (std::uint8_t* part = pool_->take(n)) {
                return part;
            }
        }
        return std::allocator<std::uint8_t>().allocate(n);
    }
    void deallocate(std::uint8_t* p, std::size_t n) noexcept
    {
        if (pool_ != nullptr && pool_->owns(p)) {
            pool_->giveBack(p, n);
            return;
        }
        std::allocator<std::uint8_t>().deallocate(p, n);
    }

    PoolAllocator select_on_container_copy_construction() const noexcept { return {}; }

    // The pool, or nullptr for plain heap memory.
    const BufferPool* pool() const noexcept { return pool_; }

    // Memory from one can be freed by the other only when both have the same pool.
    friend bool operator==(const PoolAllocator& a, const PoolAllocator& b) noexcept
    {
        return a.pool_ == b.pool_;
    }

private:
    // Out of line: seeing the delete beside the count, the compiler takes
    // later uses through other shares for uses after free.
    static void destroy(BufferPool* pool) noexcept;

    BufferPool* pool_ = nullptr;
};

using PooledBuffer = BasicByteBuffer<PoolAllocator>;

}  // namespace quillfax
