// MemStream typed reads and writes against a std::vector<uint8_t> filled and
// drained with memcpy, over 100 MB of 32-bit values.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/stream/memStream.h"

namespace
{
constexpr std::uint32_t kBytes = 100u * 1000u * 1000u;
// Comes to 25,000,000 values with no remainder, so the loops fill or drain the buffer exactly.
constexpr std::uint32_t kValues = kBytes / sizeof(std::uint32_t);
// At 1,048,576 bytes a step, reaching 100,000,000 bytes takes 96 increments.
constexpr std::uint32_t kGrowthIncrement = 1u << 20;

void BM_MemStreamWriteU32(benchmark::State& state)
{
    // The vector is zero-filled here, so its memory has been touched once before timing starts.
    std::vector<std::uint8_t> storage(kBytes);
    for (auto _ : state)
    {
        // A new stream per iteration starts again at the beginning of the same storage.
        MemStream stream(kBytes, storage.data());
        for (std::uint32_t i = 0; i < kValues; ++i)
            stream.write(i);
        benchmark::DoNotOptimize(storage.data());
        // Makes the compiler assume the buffer is read, so the stores cannot be removed.
        benchmark::ClobberMemory();
    }
    // The product needs 64 bits: 43 iterations already come to 4,300,000,000 bytes, past the
    // 32-bit range.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}

void BM_VectorMemcpyWriteU32(benchmark::State& state)
{
    std::vector<std::uint8_t> storage(kBytes);
    for (auto _ : state)
    {
        std::size_t position = 0;
        for (std::uint32_t i = 0; i < kValues; ++i)
        {
            std::memcpy(storage.data() + position, &i, sizeof(i));
            position += sizeof(i);
        }
        benchmark::DoNotOptimize(storage.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}

void BM_MemStreamReadU32(benchmark::State& state)
{
    std::vector<std::uint8_t> storage(kBytes, 0x5A);
    for (auto _ : state)
    {
        MemStream stream(kBytes, storage.data());
        // The sum exists to consume the values. It wraps modulo 2^32, which is well defined for
        // unsigned types.
        std::uint32_t sum = 0, value = 0;
        for (std::uint32_t i = 0; i < kValues; ++i)
        {
            // The result of read is tested for each value, so that branch is part of the measured
            // cost; the memcpy version has no counterpart.
            if (stream.read(&value))
                sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}

void BM_VectorMemcpyReadU32(benchmark::State& state)
{
    std::vector<std::uint8_t> storage(kBytes, 0x5A);
    for (auto _ : state)
    {
        std::uint32_t sum = 0, value = 0;
        std::size_t position = 0;
        for (std::uint32_t i = 0; i < kValues; ++i)
        {
            std::memcpy(&value, storage.data() + position, sizeof(value));
            position += sizeof(value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}

// Growing storage: the stream grows by fixed 1 MiB increments, the vector by its doubling.
void BM_MemStreamGrowingWriteU32(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The stream is created and destroyed inside the loop, so allocation, growth and release
        // are all timed, as they are for the vector.
        MemStream stream(kGrowthIncrement);
        for (std::uint32_t i = 0; i < kValues; ++i)
            stream.write(i);
        benchmark::DoNotOptimize(stream.getBuffer());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}

void BM_VectorGrowingWriteU32(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<std::uint8_t> storage;
        for (std::uint32_t i = 0; i < kValues; ++i)
        {
            const std::size_t position = storage.size();
            // resize zero-fills the four new bytes before memcpy overwrites them, and that extra
            // store is part of the vector's time.
            storage.resize(position + sizeof(i));
            std::memcpy(storage.data() + position, &i, sizeof(i));
        }
        benchmark::DoNotOptimize(storage.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}
} // namespace

BENCHMARK(BM_MemStreamWriteU32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorMemcpyWriteU32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemStreamReadU32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorMemcpyReadU32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemStreamGrowingWriteU32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorGrowingWriteU32)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
