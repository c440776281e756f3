// FF decode and encode: a typical full font, and the largest that the
// format can address (plus unused trailing bytes for a ~100 KB decode).
// Open and save of the largest font between the model and container bytes,
// against FAB decoding alone of the same container (BM_FabDecodeLargest).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

#include "font/Ff.h"
#include "pack/Fab.h"
#include "pack/Madspack.h"

namespace {

using quillfax::Ttipofont1;

// Height `height`; glyph i is `width(i)` wide with a varied pixel pattern.
template <typename WidthOf>
Ttipofont1 buildFont(int height, WidthOf width)
{
    Ttipofont1 font;
    font.height = static_cast<std::uint8_t>(height);
    font.glyphCount = quillfax::kGlyphSlots;
    for (int i = 0; i < quillfax::kGlyphSlots; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const int w = width(i);
        font.widths[slot] = static_cast<std::uint8_t>(w);
        quillfax::TLetter& letter = font.letters[slot];
        letter.present = 1;
        letter.width = font.widths[slot];
        letter.height = font.height;
        for (int p = 0; p < w * height; ++p) {
            letter.pixels.push_back(static_cast<std::uint8_t>((i + p + p / 7) % 4));
        }
    }
    return font;
}

// A game-sized font: 128 glyphs 16 rows high, 4 to 15 pixels wide (~6 KB).
Ttipofont1 typicalFont()
{
    return buildFont(16, [](int i) { return 4 + i % 12; });
}

// Height 255, 127 glyphs 8 wide and a last one 255 wide: glyph 127 begins at
// 65,156 and the data ends at 81,476 bytes.
Ttipofont1 largestFont()
{
    return buildFont(255, [](int i) { return i == 127 ? 255 : 8; });
}

quillfax::ByteBuffer typicalData() { return quillfax::encodeFf(typicalFont()); }

quillfax::ByteBuffer largest100KBData()
{
    quillfax::ByteBuffer ff = quillfax::encodeFf(largestFont());
    ff.resize(100 * 1024, 0xA5);  // bytes that no offset reaches are skipped
    return ff;
}

void report(benchmark::State& state, std::size_t ffBytes)
{
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(ffBytes));
    state.counters["ff_bytes"] = static_cast<double>(ffBytes);
}

void BM_Decode(benchmark::State& state, quillfax::ByteBuffer (*makeData)())
{
    const quillfax::ByteBuffer ff = makeData();
    for (auto _ : state) {
        benchmark::DoNotOptimize(quillfax::decodeFf(ff));
    }
    report(state, ff.size());
}

void BM_Encode(benchmark::State& state, Ttipofont1 (*makeFont)())
{
    const Ttipofont1 font = makeFont();
    std::size_t size = 0;
    for (auto _ : state) {
        auto ff = quillfax::encodeFf(font);
        size = ff.size();
        benchmark::DoNotOptimize(ff);
    }
    report(state, size);
}

// The baseline of open and save: the FAB layer of the largest font's file.
void BM_FabDecodeLargest(benchmark::State& state)
{
    const quillfax::ByteBuffer file = quillfax::buildContainer(quillfax::encodeFf(largestFont()));
    const auto body = std::span<const std::uint8_t>(file).subspan(quillfax::kMadspackBodyOffset);
    for (auto _ : state) {
        benchmark::DoNotOptimize(quillfax::fabDecode(body));
    }
}

// Open from bytes: container, FAB and FF, up to the font model.
void BM_OpenLargest(benchmark::State& state)
{
    const quillfax::ByteBuffer file = quillfax::buildContainer(quillfax::encodeFf(largestFont()));
    for (auto _ : state) {
        const quillfax::ByteBuffer unpacked = quillfax::unpackContainer(file, "bench.FF");
        benchmark::DoNotOptimize(quillfax::decodeFf(unpacked));
    }
}

// Save to bytes: FF encoding, then the container with its FAB stream.
void BM_SaveLargest(benchmark::State& state)
{
    const Ttipofont1 font = largestFont();
    for (auto _ : state) {
        benchmark::DoNotOptimize(quillfax::buildContainer(quillfax::encodeFf(font)));
    }
}

}  // namespace

BENCHMARK(BM_FabDecodeLargest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenLargest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveLargest)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Decode, typical128Glyphs, typicalData)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Encode, typical128Glyphs, typicalFont)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Decode, largest100KB, largest100KBData)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Encode, largest81KB, largestFont)->Unit(benchmark::kMicrosecond);
