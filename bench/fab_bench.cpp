// Speed of the font-file codecs on a container of about 100 KB, made here
// from our own bytes: unpacking (container check and FAB decoding), the same
// with the file read first, FAB decoding alone of a stream full of copies,
// and packing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "pack/Fab.h"
#include "pack/Madspack.h"
#include "tests/support/FabStreamBuilder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kUnpackedSize = 100 * 1024;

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

void BM_UnpackContainer100K(benchmark::State& state)
{
    const Bytes file = quillfax::buildContainer(fontLikeBytes());
    for (auto _ : state) {
        benchmark::DoNotOptimize(quillfax::unpackContainer(file, "bench.FF"));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kUnpackedSize));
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
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kUnpackedSize));
}
BENCHMARK(BM_ReadContainer100K);

void BM_FabDecodeCopies100K(benchmark::State& state)
{
    const Bytes body = copyHeavyBody();
    for (auto _ : state) {
        benchmark::DoNotOptimize(quillfax::fabDecode(body));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kUnpackedSize));
}
BENCHMARK(BM_FabDecodeCopies100K);

void BM_BuildContainer100K(benchmark::State& state)
{
    const Bytes unpacked = fontLikeBytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(quillfax::buildContainer(unpacked));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kUnpackedSize));
}
BENCHMARK(BM_BuildContainer100K);

}  // namespace
