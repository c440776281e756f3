#pragma once
// A greedy LZ encoder that writes FAB bodies with copies, for measuring the
// decoder on streams like the packed files of the game (the editor itself
// only writes literals). At each position it takes the longest earlier match
// within reach (4096 bytes back, at most 256 long; the nearest of equal
// length), in the cheapest token form that holds it: the short form for
// 2..5 bytes at most 256 back, else the long form with a length nibble
// (3..17) or with a length byte (18..256); a literal where nothing matches.
//
// greedyLzBody(input): the body (the stream after its 4-byte head) up to and
// including the end marker. Not shipped; speed of encoding does not matter.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/ByteBuffer.h"
#include "tests/support/FabStreamBuilder.h"

namespace quillfax::bench {

namespace lz {

inline constexpr std::size_t kLongReach = 4096;
inline constexpr std::size_t kShortReach = 256;
inline constexpr std::size_t kShortMax = 5;
inline constexpr std::size_t kNibbleMax = 17;
inline constexpr std::size_t kLongMax = 256;
// How many earlier places with the same first three bytes are tried.
inline constexpr int kChainDepth = 256;

struct Match {
    std::size_t length = 0;
    std::size_t distance = 0;
};

inline std::uint32_t hash3(const std::uint8_t* p)
{
    const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
    return (v * 2654435761u) >> 20;  // 12 bits
}

inline std::size_t matchLength(std::span<const std::uint8_t> in, std::size_t from, std::size_t at)
{
    const std::size_t limit = std::min(kLongMax, in.size() - at);
    std::size_t n = 0;
    while (n < limit && in[from + n] == in[at + n]) {
        ++n;
    }
    return n;
}

}  // namespace lz

inline ByteBuffer greedyLzBody(std::span<const std::uint8_t> input)
{
    using namespace lz;
    constexpr std::size_t kNone = ~std::size_t{0};
    std::vector<std::size_t> head(std::size_t{1} << 12, kNone);
    std::vector<std::size_t> previous(input.size(), kNone);
    const auto remember = [&](std::size_t at) {
        if (at + 3 <= input.size()) {
            const std::uint32_t h = hash3(&input[at]);
            previous[at] = head[h];
            head[h] = at;
        }
    };

    quillfax::test::FabStreamBuilder out;
    std::size_t at = 0;
    while (at < input.size()) {
        Match best;
        if (at + 3 <= input.size()) {
            std::size_t from = head[hash3(&input[at])];
            for (int tries = 0; tries < kChainDepth && from != kNone && at - from <= kLongReach;
                 ++tries, from = previous[from]) {
                const std::size_t n = matchLength(input, from, at);
                if (n > best.length) {
                    best = {n, at - from};
                }
            }
        }
        if (best.length < 3) {
            // Two bytes repeated close by: a short copy beats two literals.
            best = {};
            for (std::size_t d = 1; d <= std::min(kShortReach, at) && at + 2 <= input.size(); ++d) {
                if (input[at - d] == input[at] && input[at - d + 1] == input[at + 1]) {
                    best = {2, d};
                    break;
                }
            }
        }
        if (best.length == 0) {
            out.literal(input[at]);
        } else if (best.length <= kShortMax && best.distance <= kShortReach) {
            out.shortCopy(static_cast<unsigned>(best.distance), static_cast<unsigned>(best.length));
        } else if (best.length <= kNibbleMax) {
            out.longCopy(static_cast<unsigned>(best.distance), static_cast<unsigned>(best.length));
        } else {
            out.longCopyExtended(static_cast<unsigned>(best.distance),
                                 static_cast<unsigned>(best.length));
        }
        const std::size_t step = std::max<std::size_t>(best.length, 1);
        for (std::size_t i = 0; i < step; ++i) {
            remember(at + i);
        }
        at += step;
    }
    out.end();
    return out.body();
}

}  // namespace quillfax::bench
