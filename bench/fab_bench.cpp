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
    Bytes body;
    std::size_t wordAt = 0;
    unsigned bit = 0;
    const auto startWord = [&] {
        wordAt = body.size();
        body.push_back(0);
        body.push_back(0);
        bit = 0;
    };
    const auto flag = [&](unsigned value) {
        if (value != 0) {
            body[wordAt + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
        }
        if (++bit == 16) {
            startWord();
        }
    };
    startWord();
    std::mt19937 rng(7);
    std::size_t produced = 0;
    while (produced < kUnpackedSize) {
        if (produced < 4096 || rng() % 4 == 0) {
            flag(1);
            body.push_back(static_cast<std::uint8_t>(rng()));
            ++produced;
        } else if (rng() % 2 == 0) {
            const auto distance = static_cast<unsigned>(1 + rng() % 4096);
            const auto length = static_cast<unsigned>(3 + rng() % 254);
            const unsigned field = 4096 - distance;
            flag(0);
            flag(1);
            body.push_back(static_cast<std::uint8_t>(field & 0xFF));
            body.push_back(static_cast<std::uint8_t>((field >> 8) << 4));
            body.push_back(static_cast<std::uint8_t>(length - 1));
            produced += length;
        } else {
            const auto distance = static_cast<unsigned>(1 + rng() % 256);
            const auto length = static_cast<unsigned>(2 + rng() % 4);
            flag(0);
            flag(0);
            flag((length - 2) >> 1);
            flag((length - 2) & 1);
            body.push_back(static_cast<std::uint8_t>(256 - distance));
            produced += length;
        }
    }
    flag(0);
    flag(1);
    body.insert(body.end(), {0x00, 0xF0, 0x00});
    return body;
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
    std::string path;
    auto file = fs.createTemporary(std::filesystem::temp_directory_path() / "quillfax-bench.FF", path);
    file->write(quillfax::buildContainer(fontLikeBytes()));
    file->commit();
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
