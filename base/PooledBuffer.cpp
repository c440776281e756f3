#include "base/PooledBuffer.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUILLFAX_POISON_POOL 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLFAX_POISON_POOL 1
#endif
#endif

#if defined(QUILLFAX_POISON_POOL)
#include <sanitizer/asan_interface.h>
#endif

namespace quillfax {

namespace {

#if defined(QUILLFAX_POISON_POOL)
// Under AddressSanitizer every part is followed by poisoned bytes, and the
// unused block and every part given back are poisoned too: a read or write
// past a part is reported as it would be for a heap block of its own.
constexpr std::size_t kRedZone = 32;
void poison(const std::uint8_t* p, std::size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
void unpoison(const std::uint8_t* p, std::size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
constexpr std::size_t kRedZone = 0;
void poison(const std::uint8_t*, std::size_t) {}
void unpoison(const std::uint8_t*, std::size_t) {}
#endif

// Parts begin on cache-line boundaries: whole-line stores into a part then
// never straddle two lines.
constexpr std::size_t kPartAlignment = 64;

}  // namespace

BufferPool::BufferPool(std::size_t bytes, std::size_t parts)
    // Room for the gap before each part that brings it to a boundary.
    : capacity_(bytes + parts * (kRedZone + kPartAlignment - 1))
{
    if (bytes > 0) {
        block_.reset(new std::uint8_t[capacity_]);  // left unset, like the heap's own blocks
        poison(block_.get(), capacity_);
    }
}

BufferPool::~BufferPool()
{
    if (block_ != nullptr) {
        unpoison(block_.get(), capacity_);
    }
}

std::uint8_t* BufferPool::take(std::size_t n) noexcept
{
    if (n == 0 || block_ == nullptr) {
        return nullptr;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(block_.get()) + used_;
    const std::size_t start = used_ + (kPartAlignment - address % kPartAlignment) % kPartAlignment;
    if (start > capacity_ || capacity_ - start < n + kRedZone) {
        return nullptr;
    }
    std::uint8_t* part = block_.get() + start;
    used_ = start + n + kRedZone;
    unpoison(part, n);
    return part;
}

void BufferPool::giveBack(std::uint8_t* part, std::size_t n) noexcept { poison(part, n); }

void PoolAllocator::destroy(BufferPool* pool) noexcept { delete pool; }

}  // namespace quillfax
