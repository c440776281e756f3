// Speed of the FAB codec and the container on about 100 KB, made here from
// our own bytes, each against a plain memcpy of the same number of bytes
// (the BM_Memcpy100K baseline): copying a byte buffer, decoding a literal-only
// stream, decoding a stream full of copies, decoding what a greedy LZ encoder
// makes of English text and font data, literal encoding; and the container
// layers around them.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "base/SafeSave.h"
#include "bench/GreedyLzEncoder.h"
#include "font/Ff.h"
#include "pack/Fab.h"
#include "pack/Madspack.h"
#include "tests/support/FabStreamBuilder.h"

namespace {

using Bytes = quillfax::ByteBuffer;

constexpr std::size_t kUnpackedSize = 100 * 1024;

Bytes randomBytes()
{
    std::mt19937 rng(42);
    Bytes bytes(kUnpackedSize);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(rng());
    }
    return bytes;
}

Bytes fontLikeBytes()
{
    std::mt19937 rng(42);
    Bytes bytes(kUnpackedSize);
    for (auto& b : bytes) {
        // Mostly background, like glyph rows.
        b = rng() % 4 == 0 ? static_cast<std::uint8_t>(rng()) : 0;
    }
    return bytes;
}

// A body of 100 KB output made of short and long copies, overlapping and not,
// between runs of literals: the work a compressed stream gives the decoder.
Bytes copyHeavyBody()
{
    quillfax::test::FabStreamBuilder b;
    std::mt19937 rng(7);
    while (b.expected().size() < kUnpackedSize) {
        if (b.expected().size() < 4096 || rng() % 4 == 0) {
            b.literal(static_cast<std::uint8_t>(rng()));
        } else if (rng() % 2 == 0) {
            const auto distance = static_cast<unsigned>(1 + rng() % 4096);
            const auto length = static_cast<unsigned>(3 + rng() % 254);
            b.longCopyExtended(distance, length);
        } else {
            const auto distance = static_cast<unsigned>(1 + rng() % 256);
            const auto length = static_cast<unsigned>(2 + rng() % 4);
            b.shortCopy(distance, length);
        }
    }
    b.end();
    return b.body();
}

// Sentences of common English words, the more common drawn the more often,
// as running text has them: an LZ encoder finds words and word pairs again.
Bytes englishText(std::size_t size)
{
    static constexpr std::array kWords{
        "the",   "of",     "and",    "to",    "a",      "in",     "is",      "it",      "you",
        "that",  "he",     "was",    "for",   "on",     "are",    "with",    "as",      "his",
        "they",  "be",     "at",     "one",   "have",   "this",   "from",    "or",      "had",
        "by",    "word",   "but",    "what",  "some",   "we",     "can",     "out",     "other",
        "were",  "all",    "there",  "when",  "up",     "use",    "your",    "how",     "said",
        "an",    "each",   "she",    "which", "do",     "their",  "time",    "if",      "will",
        "way",   "about",  "many",   "then",  "them",   "write",  "would",   "like",    "so",
        "these", "her",    "long",   "make",  "thing",  "see",    "him",     "two",     "has",
        "look",  "more",   "day",    "could", "go",     "come",   "did",     "number",  "sound",
        "no",    "most",   "people", "my",    "over",   "know",   "water",   "than",    "call",
        "first", "who",    "may",    "down",  "side",   "been",   "now",     "find",    "any",
        "new",   "work",   "part",   "take",  "get",    "place",  "made",    "live",    "where",
        "after", "back",   "little", "only",  "round",  "man",    "year",    "came",    "show",
        "every", "good",   "me",     "give",  "our",    "under",  "name",    "very",    "through",
        "just",  "form",   "castle", "door",  "knight", "dragon", "gold",    "village", "forest",
        "river", "letter", "enemy",  "quest", "sword",  "tavern", "journey", "ancient", "shadow",
    };
    std::mt19937 rng(11);
    // Zipf-like: word k is drawn about 1/(k+1) as often as the first.
    std::vector<double> weights;
    for (std::size_t k = 0; k < kWords.size(); ++k) {
        weights.push_back(1.0 / static_cast<double>(k + 1));
    }
    std::discrete_distribution<std::size_t> word(weights.begin(), weights.end());
    std::string text;
    while (text.size() < size) {
        const auto words = 4 + rng() % 14;
        for (unsigned i = 0; i < words; ++i) {
            std::string w = kWords[word(rng)];
            if (i == 0) {
                w[0] = static_cast<char>(w[0] - 'a' + 'A');
            }
            text += w;
            text +=
                i + 1 == words ? (rng() % 6 == 0 ? ".\n" : ". ") : (rng() % 9 == 0 ? ", " : " ");
        }
    }
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

// The FF bytes of fonts whose glyphs are strokes with a shadow on a clear
// background, as game fonts are: rows of background with short runs of ink.
Bytes fontData(std::size_t size)
{
    std::mt19937 rng(5);
    Bytes data;
    for (int height = 12; data.size() < size; height += 5) {
        quillfax::Ttipofont1 font;
        font.height = static_cast<std::uint8_t>(height);
        font.glyphCount = quillfax::kGlyphSlots;
        for (std::size_t slot = 0; slot < std::size_t{quillfax::kGlyphSlots}; ++slot) {
            const int width =
                height / 2 + static_cast<int>(rng() % static_cast<unsigned>(height / 2));
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height), 0);
            const auto ink = [&](int x, int y, std::uint8_t value) {
                if (x >= 0 && y >= 0 && x < width && y < height) {
                    auto& p = pixels[static_cast<std::size_t>(y * width + x)];
                    p = p == 1 ? p : value;
                }
            };
            for (int stroke = 0; stroke < 3; ++stroke) {
                const int x0 = static_cast<int>(rng() % static_cast<unsigned>(width));
                const int y0 = static_cast<int>(rng() % static_cast<unsigned>(height));
                const int dx = static_cast<int>(rng() % 3) - 1;
                const int dy = dx == 0 ? 1 : static_cast<int>(rng() % 3) - 1;
                for (int step = 0; step < height; ++step) {
                    ink(x0 + dx * step, y0 + dy * step, 1);
                    ink(x0 + dx * step + 1, y0 + dy * step + 1, 2);  // the shadow
                }
            }
            font.widths[slot] = static_cast<std::uint8_t>(width);
            quillfax::TLetter& letter = font.letters[slot];
            letter.present = 1;
            letter.width = font.widths[slot];
            letter.height = font.height;
            for (std::uint8_t p : pixels) {
                letter.pixels.push_back(p);
            }
        }
        const Bytes ff = quillfax::encodeFf(font);
        data.insert(data.end(), ff.begin(), ff.end());
    }
    data.resize(size);
    return data;
}

// Half English text, half font data, through the greedy LZ encoder. The body
// is checked to decode to its input before anything is measured.
Bytes lzBody()
{
    Bytes input = englishText(kUnpackedSize / 2);
    const Bytes font = fontData(kUnpackedSize - input.size());
    input.insert(input.end(), font.begin(), font.end());
    Bytes body = quillfax::bench::greedyLzBody(input);
    if (quillfax::fabDecode(body) != input) {
        std::fputs("the greedy LZ body does not decode to its input\n", stderr);
        std::abort();
    }
    return body;
}

void setBytes(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// The baseline: the machine's speed for moving these bytes once. Source and
// destination lie in one block, 64 bytes off a whole number of pages apart:
// on some CPUs glibc's memcpy of large blocks is about 20 times slower when
// the destination begins 16 bytes past the source modulo 4096, as two heap
// blocks of one size often do, and the baseline is the machine, not that accident.
void BM_Memcpy100K(benchmark::State& state)
{
    const Bytes from = randomBytes();
    constexpr std::size_t kApart = (kUnpackedSize / 4096 + 1) * 4096 + 64;
    Bytes area(kApart + kUnpackedSize);
    std::memcpy(area.data(), from.data(), kUnpackedSize);
    for (auto _ : state) {
        benchmark::DoNotOptimize(area.data());
        std::memcpy(area.data() + kApart, area.data(), kUnpackedSize);
        benchmark::ClobberMemory();
    }
    setBytes(state, kUnpackedSize);
}
BENCHMARK(BM_Memcpy100K);

// A byte buffer copied as the font model copies its data: a block of its
// own and the bytes moved into it, against the memcpy alone.
void BM_ByteBufferCopy100K(benchmark::State& state)
{
    const Bytes from = randomBytes();
    for (auto _ : state) {
        Bytes copy = from;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    setBytes(state, kUnpackedSize);
}
BENCHMARK(BM_ByteBufferCopy100K);

void BM_FabDecodeLiteral100K(benchmark::State& state)
{
    const Bytes stream = quillfax::fabEncodeLiteral(randomBytes());
    const auto body = std::span<const std::uint8_t>(stream).subspan(quillfax::kFabHeadSize);
    for (auto _ : state) {
        benchmark::DoNotOptimize(quillfax::fabDecode(body));
    }
    setBytes(state, kUnpackedSize);
}
BENCHMARK(BM_FabDecodeLiteral100K);

void BM_FabDecodeCopies100K(benchmark::State& state)
{
    const Bytes body = copyHeavyBody();
    std::size_t size = 0;
    for (auto _ : state) {
        const Bytes out = quillfax::fabDecode(body);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, size);
    state.counters["unpacked"] = static_cast<double>(size);
}
BENCHMARK(BM_FabDecodeCopies100K);

// Copies of the lengths and distances an LZ encoder finds in real text and
// fonts, many of them short, between literals.
void BM_FabDecodeLz100K(benchmark::State& state)
{
    const Bytes body = lzBody();
    for (auto _ : state) {
        const Bytes out = quillfax::fabDecode(body);
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, kUnpackedSize);
    state.counters["packed"] = static_cast<double>(body.size());
}
BENCHMARK(BM_FabDecodeLz100K);

void BM_FabEncodeLiteral100K(benchmark::State& state)
{
    const Bytes input = randomBytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(quillfax::fabEncodeLiteral(input));
    }
    setBytes(state, kUnpackedSize);
}
BENCHMARK(BM_FabEncodeLiteral100K);

void BM_UnpackContainer100K(benchmark::State& state)
{
    const Bytes file = quillfax::buildContainer(fontLikeBytes());
    for (auto _ : state) {
        benchmark::DoNotOptimize(quillfax::unpackContainer(file, "bench.FF"));
    }
    setBytes(state, kUnpackedSize);
}
BENCHMARK(BM_UnpackContainer100K);

// Opening as the editor does: reading the file through the file layer, then unpacking.
void BM_ReadContainer100K(benchmark::State& state)
{
    quillfax::PosixFileSystem fs;
    const std::string path = std::filesystem::temp_directory_path() / "quillfax-bench.FF";
    quillfax::writeFileReplacing(path, quillfax::buildContainer(fontLikeBytes()), fs);
    for (auto _ : state) {
        benchmark::DoNotOptimize(quillfax::readContainer(path, fs));
    }
    fs.remove(path);
    setBytes(state, kUnpackedSize);
}
BENCHMARK(BM_ReadContainer100K);

void BM_BuildContainer100K(benchmark::State& state)
{
    const Bytes unpacked = fontLikeBytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(quillfax::buildContainer(unpacked));
    }
    setBytes(state, kUnpackedSize);
}
BENCHMARK(BM_BuildContainer100K);

}  // namespace
