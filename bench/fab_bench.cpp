// Speed of the FAB codec and the container on about 100 KB, made here from
// our own bytes, each against a plain memcpy of the same number of bytes
// (the BM_Memcpy100K baseline): decoding a literal-only stream, decoding a
// stream full of copies, literal encoding; and the container layers around them.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "base/SafeSave.h"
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
