#pragma once
// Writes FAB bodies token by token and places every flag word where a reader
// fetches it: the first word first, each later one right after bit 15 of the
// previous word was used, before the bytes of the token that used it. It also
// works out, one byte at a time, the output the body stands for.
//
// Header-only, so that the benchmarks can build their streams with it too.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillfax::test {

class FabStreamBuilder {
public:
    using Bytes = ByteBuffer;

    FabStreamBuilder() { startWord(); }

    FabStreamBuilder& literal(std::uint8_t value)
    {
        bit(1);
        byte(value);
        expected_.push_back(value);
        return *this;
    }

    FabStreamBuilder& literals(const Bytes& values)
    {
        for (std::uint8_t value : values) {
            literal(value);
        }
        return *this;
    }

    // Long form with a length nibble: distance 1..4096, length 3..17.
    FabStreamBuilder& longCopy(unsigned distance, unsigned length)
    {
        longHead(4096 - distance, length - 2);
        copy(distance, length);
        return *this;
    }

    // Long form with a third byte: distance 1..4096, length 3..256.
    FabStreamBuilder& longCopyExtended(unsigned distance, unsigned length)
    {
        longHead(4096 - distance, 0);
        byte(static_cast<std::uint8_t>(length - 1));
        copy(distance, length);
        return *this;
    }

    // Short form: distance 1..256, length 2..5.
    FabStreamBuilder& shortCopy(unsigned distance, unsigned length)
    {
        bit(0);
        bit(0);
        bit((length - 2) >> 1);
        bit((length - 2) & 1);
        byte(static_cast<std::uint8_t>(256 - distance));
        copy(distance, length);
        return *this;
    }

    // The L = 1 token, with any 12-bit distance field.
    FabStreamBuilder& noOp(unsigned field = 0xF00)
    {
        longHead(field, 0);
        byte(1);
        return *this;
    }

    FabStreamBuilder& end(unsigned field = 0xF00)
    {
        longHead(field, 0);
        byte(0);
        return *this;
    }

    const Bytes& body() const { return body_; }
    const Bytes& expected() const { return expected_; }

private:
    void startWord()
    {
        wordAt_ = body_.size();
        body_.push_back(0);
        body_.push_back(0);
        bitIndex_ = 0;
    }

    void bit(unsigned value)
    {
        if (value != 0) {
            body_[wordAt_ + bitIndex_ / 8] |= static_cast<std::uint8_t>(1u << (bitIndex_ % 8));
        }
        if (++bitIndex_ == 16) {
            startWord();
        }
    }

    void byte(std::uint8_t value) { body_.push_back(value); }

    void longHead(unsigned field, unsigned nibble)
    {
        bit(0);
        bit(1);
        byte(static_cast<std::uint8_t>(field & 0xFF));
        byte(static_cast<std::uint8_t>(((field >> 8) << 4) | nibble));
    }

    void copy(unsigned distance, unsigned length)
    {
        if (distance > expected_.size()) {
            valid_ = false;  // a damaged stream; only its error matters
        }
        for (unsigned i = 0; valid_ && i < length; ++i) {
            expected_.push_back(expected_[expected_.size() - distance]);
        }
    }

    Bytes body_;
    Bytes expected_;
    std::size_t wordAt_ = 0;
    unsigned bitIndex_ = 0;
    bool valid_ = true;
};

}  // namespace quillfax::test
