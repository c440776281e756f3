// Importing the largest glyph sheet that can be imported, 4097 x 2305 pixels
// (cells 255 x 255, the font fits the FF layout), against libspng's decoding
// alone of the same PNG to its own pixel format, as the import asks for it.

#include <benchmark/benchmark.h>
#include <spng.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "exchange/FontImport.h"
#include "exchange/SheetPng.h"

namespace {

// Height 255, glyphs 8 wide with the last one 255 wide, so that the sheet is
// as large as a sheet can be and the font still fits; every pixel value in a
// pattern that does not repeat along a row.
quillfax::Ttipofont1 largestSheetFont()
{
    quillfax::Ttipofont1 font;
    font.height = 255;
    font.glyphCount = quillfax::kGlyphSlots;
    for (int i = 0; i < quillfax::kGlyphSlots; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const int width = i == quillfax::kGlyphSlots - 1 ? 255 : 8;
        font.widths[slot] = static_cast<std::uint8_t>(width);
        quillfax::TLetter& letter = font.letters[slot];
        letter.present = 1;
        letter.width = font.widths[slot];
        letter.height = font.height;
        for (int p = 0; p < width * font.height; ++p) {
            letter.pixels.push_back(static_cast<std::uint8_t>((i + p + p / 7 + p / 13) % 4));
        }
    }
    font.maxWidth = 255;
    return font;
}

const std::vector<std::uint8_t>& largestSheet()
{
    static const std::vector<std::uint8_t> png = quillfax::encodeSheetPng(largestSheetFont());
    return png;
}

void BM_SpngDecodeLargestSheet(benchmark::State& state)
{
    const std::vector<std::uint8_t>& png = largestSheet();
    for (auto _ : state) {
        spng_ctx* context = spng_ctx_new(0);
        spng_set_png_buffer(context, png.data(), png.size());
        std::size_t size = 0;
        spng_decoded_image_size(context, SPNG_FMT_PNG, &size);
        std::vector<std::uint8_t> pixels(size);
        if (spng_decode_image(context, pixels.data(), pixels.size(), SPNG_FMT_PNG, 0) != 0) {
            std::fputs("libspng cannot decode the sheet\n", stderr);
            std::abort();
        }
        benchmark::DoNotOptimize(pixels.data());
        spng_ctx_free(context);
    }
}
BENCHMARK(BM_SpngDecodeLargestSheet)->Unit(benchmark::kMillisecond);

void BM_ImportLargestSheet(benchmark::State& state)
{
    const std::vector<std::uint8_t>& png = largestSheet();
    for (auto _ : state) {
        benchmark::DoNotOptimize(quillfax::importFont(png, "sheet.png", {}));
    }
}
BENCHMARK(BM_ImportLargestSheet)->Unit(benchmark::kMillisecond);

}  // namespace
