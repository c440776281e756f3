#pragma once
// A byte vector that grows without zero-filling: BasicByteBuffer(n) and
// resize(n) leave the new bytes unset, for buffers whose every byte is written
// right after they grow (decoded streams, expanded pixel rows). Everything else
// behaves as std::vector<std::uint8_t>, capacities included; resize(n, value)
// and assign still set every byte.
//
// It is a class of its own, not std::vector with an allocator that skips the
// fill: the library moves bytes with memmove only for std::allocator, and
// copies and regrows a vector of any other allocator a byte at a time, at
// half the speed of memcpy. Here every copy and every regrowth is one memcpy.
//
// The allocator is any allocator of bytes. Its propagation traits are obeyed
// as by std::vector, except that a move assignment always takes the other's
// allocator along: it must propagate on move assignment or be always equal.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace quillfax {

template <typename Allocator>
class BasicByteBuffer {
    using Traits = std::allocator_traits<Allocator>;
    static_assert(std::is_same_v<typename Traits::value_type, std::uint8_t>, "a buffer of bytes");
    static_assert(Traits::propagate_on_container_move_assignment::value ||
                      Traits::is_always_equal::value,
                  "a move assignment takes the allocator along");

public:
    using value_type = std::uint8_t;
    using allocator_type = Allocator;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = std::uint8_t&;
    using const_reference = const std::uint8_t&;
    using pointer = std::uint8_t*;
    using const_pointer = const std::uint8_t*;
    using iterator = std::uint8_t*;
    using const_iterator = const std::uint8_t*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    BasicByteBuffer() = default;
    explicit BasicByteBuffer(const Allocator& allocator) noexcept : allocator_(allocator) {}
    // `count` bytes, unset.
    explicit BasicByteBuffer(size_type count, const Allocator& allocator = Allocator())
        : allocator_(allocator)
    {
        if (count > 0) {
            adopt(allocateBlock(count), count);
        }
    }
    BasicByteBuffer(size_type count, std::uint8_t value, const Allocator& allocator = Allocator())
        : BasicByteBuffer(count, allocator)
    {
        fill(begin_, value, count);
    }
    template <std::input_iterator It>
    BasicByteBuffer(It first, It last, const Allocator& allocator = Allocator())
        : allocator_(allocator)
    {
        if constexpr (std::forward_iterator<It>) {
            const auto count = static_cast<size_type>(std::distance(first, last));
            if (count > 0) {
                adopt(allocateBlock(count), count);
                std::copy(first, last, begin_);
            }
        } else {
            for (; first != last; ++first) {
                push_back(static_cast<std::uint8_t>(*first));
            }
        }
    }
    BasicByteBuffer(std::initializer_list<std::uint8_t> bytes,
                    const Allocator& allocator = Allocator())
        : BasicByteBuffer(bytes.begin(), bytes.end(), allocator)
    {
    }
    BasicByteBuffer(const BasicByteBuffer& other)
        : allocator_(Traits::select_on_container_copy_construction(other.allocator_))
    {
        if (!other.empty()) {
            adopt(allocateBlock(other.size(), other.begin_, other.size()), other.size());
            std::memcpy(begin_, other.begin_, other.size());
        }
    }
    BasicByteBuffer(BasicByteBuffer&& other) noexcept
        : allocator_(std::move(other.allocator_)),
          begin_(std::exchange(other.begin_, nullptr)),
          end_(std::exchange(other.end_, nullptr)),
          capacityEnd_(std::exchange(other.capacityEnd_, nullptr)),
          block_(std::exchange(other.block_, nullptr)),
          spare_(std::exchange(other.spare_, 0))
    {
    }
    ~BasicByteBuffer() { release(); }

    BasicByteBuffer& operator=(const BasicByteBuffer& other)
    {
        if (this != &other) {
            if constexpr (Traits::propagate_on_container_copy_assignment::value) {
                if (allocator_ != other.allocator_) {
                    release();
                }
                allocator_ = other.allocator_;
            }
            assignBytes(other.begin_, other.size());
        }
        return *this;
    }
    BasicByteBuffer& operator=(BasicByteBuffer&& other) noexcept
    {
        if (this != &other) {
            release();
            allocator_ = std::move(other.allocator_);
            begin_ = std::exchange(other.begin_, nullptr);
            end_ = std::exchange(other.end_, nullptr);
            capacityEnd_ = std::exchange(other.capacityEnd_, nullptr);
            block_ = std::exchange(other.block_, nullptr);
            spare_ = std::exchange(other.spare_, 0);
        }
        return *this;
    }
    BasicByteBuffer& operator=(std::initializer_list<std::uint8_t> bytes)
    {
        assignBytes(bytes.begin(), bytes.size());
        return *this;
    }

    void assign(size_type count, std::uint8_t value)
    {
        if (count > capacity()) {
            replaceStorage(count, 0);
        }
        fill(begin_, value, count);
        end_ = begin_ + count;
    }
    template <std::input_iterator It>
    void assign(It first, It last)
    {
        if constexpr (std::contiguous_iterator<It> &&
                      std::is_same_v<std::remove_cv_t<std::iter_value_t<It>>, std::uint8_t>) {
            assignBytes(std::to_address(first), static_cast<size_type>(last - first));
        } else {
            clear();
            insert(end(), first, last);
        }
    }
    void assign(std::initializer_list<std::uint8_t> bytes)
    {
        assignBytes(bytes.begin(), bytes.size());
    }

    allocator_type get_allocator() const noexcept { return allocator_; }

    reference at(size_type i)
    {
        checkIndex(i);
        return begin_[i];
    }
    const_reference at(size_type i) const
    {
        checkIndex(i);
        return begin_[i];
    }
    reference operator[](size_type i) noexcept { return begin_[i]; }
    const_reference operator[](size_type i) const noexcept { return begin_[i]; }
    reference front() noexcept { return *begin_; }
    const_reference front() const noexcept { return *begin_; }
    reference back() noexcept { return end_[-1]; }
    const_reference back() const noexcept { return end_[-1]; }
    std::uint8_t* data() noexcept { return begin_; }
    const std::uint8_t* data() const noexcept { return begin_; }

    iterator begin() noexcept { return begin_; }
    const_iterator begin() const noexcept { return begin_; }
    const_iterator cbegin() const noexcept { return begin_; }
    iterator end() noexcept { return end_; }
    const_iterator end() const noexcept { return end_; }
    const_iterator cend() const noexcept { return end_; }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end_); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end_); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin_); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin_); }

    bool empty() const noexcept { return begin_ == end_; }
    size_type size() const noexcept { return static_cast<size_type>(end_ - begin_); }
    size_type max_size() const noexcept
    {
        return std::min<size_type>(Traits::max_size(allocator_), PTRDIFF_MAX);
    }
    size_type capacity() const noexcept { return static_cast<size_type>(capacityEnd_ - begin_); }
    void reserve(size_type count)
    {
        if (count > max_size()) {
            throw std::length_error("BasicByteBuffer::reserve");
        }
        if (count > capacity()) {
            replaceStorage(count, size());
        }
    }
    void shrink_to_fit()
    {
        if (capacity() > size()) {
            if (empty()) {
                release();
            } else {
                replaceStorage(size(), size());
            }
        }
    }

    void clear() noexcept { end_ = begin_; }
    iterator insert(const_iterator at, std::uint8_t value) { return insert(at, 1, value); }
    iterator insert(const_iterator at, size_type count, std::uint8_t value)
    {
        std::uint8_t* gap = openGap(at, count);
        fill(gap, value, count);
        return gap;
    }
    template <std::input_iterator It>
    iterator insert(const_iterator at, It first, It last)
    {
        if constexpr (std::forward_iterator<It>) {
            const auto count = static_cast<size_type>(std::distance(first, last));
            if constexpr (std::contiguous_iterator<It> &&
                          std::is_same_v<std::remove_cv_t<std::iter_value_t<It>>, std::uint8_t>) {
                const std::uint8_t* from = std::to_address(first);
                if (count > 0 && from < capacityEnd_ && from + count > begin_) {
                    // Bytes of this buffer: taken before the gap moves them.
                    const BasicByteBuffer bytes(first, last);
                    return insert(at, bytes.begin(), bytes.end());
                }
                std::uint8_t* gap = openGap(at, count);
                if (count > 0) {
                    std::memcpy(gap, from, count);
                }
                return gap;
            } else {
                std::uint8_t* gap = openGap(at, count);
                std::copy(first, last, gap);
                return gap;
            }
        } else {
            // One pass only: appended, then turned into place.
            const auto offset = static_cast<size_type>(at - begin_);
            const size_type before = size();
            for (; first != last; ++first) {
                push_back(static_cast<std::uint8_t>(*first));
            }
            std::rotate(begin_ + offset, begin_ + before, end_);
            return begin_ + offset;
        }
    }
    iterator insert(const_iterator at, std::initializer_list<std::uint8_t> bytes)
    {
        return insert(at, bytes.begin(), bytes.end());
    }
    iterator erase(const_iterator at) noexcept { return erase(at, at + 1); }
    iterator erase(const_iterator first, const_iterator last) noexcept
    {
        auto* from = const_cast<std::uint8_t*>(first);
        const auto tail = static_cast<size_type>(end_ - last);
        if (first != last && tail > 0) {
            std::memmove(from, last, tail);
        }
        end_ = from + tail;
        return from;
    }
    void push_back(std::uint8_t value)
    {
        if (end_ == capacityEnd_) {
            replaceStorage(grownCapacity(1), size());
        }
        *end_++ = value;
    }
    std::uint8_t& emplace_back(std::uint8_t value)
    {
        push_back(value);
        return back();
    }
    void pop_back() noexcept { --end_; }
    // Grows with the new bytes unset.
    void resize(size_type count)
    {
        if (count > capacity()) {
            replaceStorage(grownCapacity(count - size()), size());
        }
        end_ = begin_ + count;
    }
    void resize(size_type count, std::uint8_t value)
    {
        const size_type before = size();
        resize(count);
        if (count > before) {
            fill(begin_ + before, value, count - before);
        }
    }
    void swap(BasicByteBuffer& other) noexcept
    {
        using std::swap;
        if constexpr (Traits::propagate_on_container_swap::value) {
            swap(allocator_, other.allocator_);
        }
        swap(begin_, other.begin_);
        swap(end_, other.end_);
        swap(capacityEnd_, other.capacityEnd_);
        swap(block_, other.block_);
        swap(spare_, other.spare_);
    }
    friend void swap(BasicByteBuffer& a, BasicByteBuffer& b) noexcept { a.swap(b); }

    friend bool operator==(const BasicByteBuffer& a, const BasicByteBuffer& b) noexcept
    {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.begin_, b.begin_, a.size()) == 0);
    }
    friend std::strong_ordering operator<=>(const BasicByteBuffer& a,
                                            const BasicByteBuffer& b) noexcept
    {
        return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // An allocated block and where in it the bytes begin.
    struct Block {
        std::uint8_t* start = nullptr;
        std::uint8_t* bytes = nullptr;
        size_type capacity = 0;
        std::uint8_t spare = 0;  // bytes of the block past the capacity
    };

    // Copies of at least kPlacedCopy bytes get a block kPlacementRoom bytes
    // larger, so that their bytes can begin where memcpy is fast: on this
    // machine's kind of CPU glibc's memcpy of large blocks runs about 17
    // times slower when the destination lies 1 to 31 bytes past the source
    // modulo 4096, as two heap blocks of one size often do (each block's
    // header puts 16 bytes between them). Moved 32 - d bytes further, such a
    // destination lies exactly 32 bytes past, where it is as fast as ever.
    static constexpr size_type kPlacedCopy = 4096;
    static constexpr size_type kPlacementRoom = 31;

    // A block for `capacity` bytes into which `copied` bytes go, copied from
    // the address `from` onwards to the block's bytes.
    Block allocateBlock(size_type capacity, const std::uint8_t* from = nullptr,
                        size_type copied = 0)
    {
        return allocateBlock(capacity, reinterpret_cast<std::uintptr_t>(from), copied);
    }
    Block allocateBlock(size_type capacity, std::uintptr_t from, size_type copied)
    {
        if (copied < kPlacedCopy) {
            std::uint8_t* start = Traits::allocate(allocator_, capacity);
            return {start, start, capacity, 0};
        }
        std::uint8_t* start = Traits::allocate(allocator_, capacity + kPlacementRoom);
        const auto distance = (reinterpret_cast<std::uintptr_t>(start) - from) % 4096;
        const auto shift = distance > 0 && distance < 32 ? 32 - distance : 0;
        return {start, start + shift, capacity, static_cast<std::uint8_t>(kPlacementRoom - shift)};
    }

    void adopt(const Block& block, size_type size) noexcept
    {
        begin_ = block.bytes;
        end_ = block.bytes + size;
        capacityEnd_ = block.bytes + block.capacity;
        block_ = block.start;
        spare_ = block.spare;
    }

    void release() noexcept
    {
        if (block_ != nullptr) {
            Traits::deallocate(allocator_, block_,
                               static_cast<size_type>(capacityEnd_ - block_) + spare_);
        }
        adopt(Block{}, 0);
    }

    // New storage of `capacity` bytes holding the first `keep` bytes. Kept
    // out of the loops that grow a buffer now and then, where it would take
    // the registers of the work done between.
    [[gnu::noinline]] void replaceStorage(size_type capacity, size_type keep)
    {
        const Block block = allocateBlock(capacity, begin_, keep);
        if (keep > 0) {
            std::memcpy(block.bytes, begin_, keep);
        }
        release();
        adopt(block, keep);
    }

    // The capacity for `extra` bytes more, by std::vector's rule: at least
    // double, so that a run of appends costs amortised constant time.
    size_type grownCapacity(size_type extra) const
    {
        if (max_size() - size() < extra) {
            throw std::length_error("BasicByteBuffer grows past its maximum size");
        }
        const size_type grown = size() + std::max(size(), extra);
        return grown < size() || grown > max_size() ? max_size() : grown;
    }

    // Room for `count` bytes at `at`, the bytes after it moved along; the gap's bytes are unset.
    std::uint8_t* openGap(const_iterator at, size_type count)
    {
        const auto offset = static_cast<size_type>(at - begin_);
        const size_type tail = size() - offset;
        if (count == 0) {
            return begin_ + offset;
        }
        if (count > static_cast<size_type>(capacityEnd_ - end_)) {
            const size_type capacity = grownCapacity(count);
            // Placed for the longer of the two copies; the one after the
            // gap lands `count` bytes further than its source.
            const auto from = reinterpret_cast<std::uintptr_t>(begin_);
            const Block block = tail > offset ? allocateBlock(capacity, from - count, tail)
                                              : allocateBlock(capacity, from, offset);
            if (offset > 0) {
                std::memcpy(block.bytes, begin_, offset);
            }
            if (tail > 0) {
                std::memcpy(block.bytes + offset + count, begin_ + offset, tail);
            }
            const size_type size = this->size() + count;
            release();
            adopt(block, size);
        } else {
            if (tail > 0) {
                std::memmove(begin_ + offset + count, begin_ + offset, tail);
            }
            end_ += count;
        }
        return begin_ + offset;
    }

    void assignBytes(const std::uint8_t* from, size_type count)
    {
        if (count > capacity()) {
            // `from` may lie in the storage given up: copied before it goes.
            const Block block = allocateBlock(count, from, count);
            std::memcpy(block.bytes, from, count);
            release();
            adopt(block, count);
            return;
        }
        if (count > 0) {
            std::memmove(begin_, from, count);
        }
        end_ = begin_ + count;
    }

    // memset, which an empty buffer's null data may not be given even for 0 bytes.
    static void fill(std::uint8_t* at, std::uint8_t value, size_type count) noexcept
    {
        if (count > 0) {
            std::memset(at, value, count);
        }
    }

    void checkIndex(size_type i) const
    {
        if (i >= size()) {
            throw std::out_of_range("BasicByteBuffer::at");
        }
    }

    [[no_unique_address]] Allocator allocator_{};
    std::uint8_t* begin_ = nullptr;
    std::uint8_t* end_ = nullptr;
    std::uint8_t* capacityEnd_ = nullptr;
    std::uint8_t* block_ = nullptr;  // where the allocated block begins
    std::uint8_t spare_ = 0;
};

using ByteBuffer = BasicByteBuffer<std::allocator<std::uint8_t>>;

}  // namespace quillfax
