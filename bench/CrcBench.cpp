// CRC-32 throughput: the engine's table-driven CRC against zlib's crc32.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>
#include <zlib.h>

#include "core/util/crc.h"

namespace
{
// Measures two CRC-32 routines on the same pseudo-random bytes at three sizes, from 64 bytes to 1
// MiB. Both take their input from one static buffer, which is refilled from a fixed seed when the
// requested size changes, so a reference from an earlier call then sees the new contents.
const std::vector<unsigned char>& data(std::size_t size)
{
    static std::vector<unsigned char> buffer;
    if (buffer.size() != size)
    {
        buffer.resize(size);
        std::mt19937 random(42);
        for (unsigned char& byte : buffer)
            byte = static_cast<unsigned char>(random());
    }
    return buffer;
}

void Crc32_Engine(benchmark::State& state)
{
    const auto& buffer = data(static_cast<std::size_t>(state.range(0)));
    // The caller supplies the starting value and the final inversion here, whereas zlib's crc32
    // does both inside the call.
    for (auto _ : state)
        benchmark::DoNotOptimize(calculateCrc32(buffer.data(), buffer.size(), 0xFFFFFFFFu) ^ 0xFFFFFFFFu);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Crc32_Engine)->Arg(64)->Arg(4096)->Arg(1 << 20);

void Crc32_Zlib(benchmark::State& state)
{
    const auto& buffer = data(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, buffer.data(), static_cast<uInt>(buffer.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Crc32_Zlib)->Arg(64)->Arg(4096)->Arg(1 << 20);
} // namespace

BENCHMARK_MAIN();
