// State-block hashing against zlib's crc32 over a buffer of the same size as
// the description's byte image, and the cost of switching between two cached
// blocks through the device's pending state.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>
#include <zlib.h>

#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gfxStateBlock.h"

namespace
{
// 20 one-byte fields, 20 four-byte fields, 16 samplers of 72 bytes and the
// texture factor.
constexpr std::size_t kImageSize = 20 + 20 * 4 + 16 * 18 * 4 + 4;

void StateBlockHash_Engine(benchmark::State& state)
{
    GFXStateBlockSpec spec;
    spec.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(spec.computeHash());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageSize));
}

void StateBlockHash_Zlib(benchmark::State& state)
{
    std::vector<unsigned char> bytes(kImageSize, 0x5A);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageSize));
}

class BenchDevice : public GFXNullDevice
{
protected:
    GFXStateBlockRef buildStateBlock(const GFXStateBlockSpec& spec) override
    {
        return GFXStateBlockRef(new GFXStateBlock(spec));
    }
    void applyStateBlock(GFXStateBlock* block, bool) override { benchmark::DoNotOptimize(block); }
};

// Two blocks set alternately by description, applied each time as a draw would.
void StateBlockSwitch_Engine(benchmark::State& state)
{
    BenchDevice device;
    GFXStateBlockSpec a;
    GFXStateBlockSpec b;
    b.setCulling(GFXCullNone);
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
        {
            device.setStateBlockBySpec((i & 1) ? a : b);
            device.applyPendingState(false);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
} // namespace

BENCHMARK(StateBlockHash_Engine);
BENCHMARK(StateBlockHash_Zlib);
BENCHMARK(StateBlockSwitch_Engine);

BENCHMARK_MAIN();
