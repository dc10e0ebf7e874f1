// State-block hashing against zlib's crc32 over a buffer of the same size as
// the description's byte image, the cost of switching between two cached
// blocks through the device's pending state, and a million draws alternating
// two textures and two blocks through the whole draw path.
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
    void applyTexture(std::uint32_t, GFXTextureObject* texture) override
    {
        benchmark::DoNotOptimize(texture);
    }

public:
    std::uint32_t samplerCount() const override { return 16; }
    // The draw contract as a device with an API keeps it: apply what
    // changed, then count.
    void drawPrimitive(GFXPrimType type, std::uint32_t, std::uint32_t primitiveCount) override
    {
        prepareDraw();
        benchmark::DoNotOptimize(type);
        countDraw(primitiveCount);
    }
};

class BenchTexture : public GFXTextureObject
{
public:
    BenchTexture() : GFXTextureObject(GFXDevice::get()) {}
    LockedRect* lock(std::uint32_t, const RectI*) override { return nullptr; }
    void unlock(std::uint32_t) override {}
    bool copyToBitmap(GBitmap*) override { return false; }
    void releaseForReset() override {}
    void resurrect() override {}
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

// 10^6 draws per iteration, each binding the other texture and block.
void AlternatingDraws_Engine(benchmark::State& state)
{
    BenchDevice device;
    StrongRef<GFXTextureObject> textures[2] = {new BenchTexture(), new BenchTexture()};
    GFXStateBlockSpec a;
    GFXStateBlockSpec b;
    b.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    const GFXStateBlockRef blocks[2] = {device.acquireStateBlock(a), device.acquireStateBlock(b)};
    constexpr int kDraws = 1000000;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            device.bindTexture(0, textures[i & 1]);
            device.setStateBlock(blocks[i & 1]);
            device.drawPrimitive(GFXTriangleList, 0, 2);
        }
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
} // namespace

BENCHMARK(StateBlockHash_Engine);
BENCHMARK(StateBlockHash_Zlib);
BENCHMARK(StateBlockSwitch_Engine);
BENCHMARK(AlternatingDraws_Engine)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
