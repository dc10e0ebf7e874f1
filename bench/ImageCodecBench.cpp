// Image decoding and DXT compression: the engine's readers and DDS compression
// side by side with stb_image and stb_dxt on the same 2048 x 2048 image.
#include <benchmark/benchmark.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb_image.h>
#define STB_DXT_IMPLEMENTATION
#include <squish.h>
#include <stb_dxt.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/stream/memStream.h"
#include "gfx/bitmap/ddsFile.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"

namespace
{
// The TGA header stores this side in two bytes, so it must stay within 16 bits: 2048 becomes the
// bytes 0 and 8.
constexpr std::uint32_t c_side = 2048;
// Must be a multiple of 4, since DXT works on 4 x 4 pixel blocks, and no larger than c_side, since
// the pixels are cut from that image. 512 gives 128 blocks a side.
constexpr std::uint32_t c_dxtSide = 512;

using EncodedImage = std::vector<std::uint8_t>;

/// A photo-like test image: smooth gradients with a little noise.
GBitmap& sourceImage()
{
    // Built on the first call and shared from then on, so the encoders and both DXT sources start
    // from the same pixels.
    static GBitmap image = []
    {
        GBitmap bitmap(c_side, c_side, false, GFXFormatR8G8B8);
        std::uint32_t seed = 1;
        for (std::uint32_t y = 0; y < c_side; ++y)
        {
            std::uint8_t* row = bitmap.getAddress(0, std::int32_t(y));
            for (std::uint32_t x = 0; x < c_side; ++x)
            {
                // Unsigned arithmetic wraps at 2^32, which this generator relies on. The fixed
                // seed makes the image the same in each run; three of the high bits become noise
                // from 0 to 7.
                seed = seed * 1664525u + 1013904223u;
                const std::uint32_t noise = (seed >> 24) & 7;
                // The mask wraps bright values: at x = 2047 the gradient is 255, and noise 7 makes
                // 262, stored as 6. Blue below has no noise and peaks at 4094 / 16 = 255, so it
                // doesn't wrap.
                row[3 * x] = std::uint8_t((x / 8 + noise) & 0xFF);
                row[3 * x + 1] = std::uint8_t((y / 8 + noise) & 0xFF);
                row[3 * x + 2] = std::uint8_t(((x + y) / 16) & 0xFF);
            }
        }
        return bitmap;
    }();
    return image;
}

EncodedImage encodeWith(const char* extension)
{
    MemStream out(1 << 20);
    (void)sourceImage().writeBitmap(extension, out);
    // Copies the written bytes out, so the result doesn't depend on the local stream.
    return EncodedImage(out.getBuffer(), out.getBuffer() + out.getStreamSize());
}

/// An uncompressed 24-bit TGA, bottom-left origin (the engine writes none).
EncodedImage encodeTga()
{
    // Type 2 is uncompressed true colour. Width and height are little-endian 16-bit values, and
    // the final 0 declares the bottom-left origin that the row order below must match.
    const std::uint8_t header[18] = {0,
                                     0,
                                     2,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     std::uint8_t(c_side & 0xFF),
                                     std::uint8_t(c_side >> 8),
                                     std::uint8_t(c_side & 0xFF),
                                     std::uint8_t(c_side >> 8),
                                     24,
                                     0};
    EncodedImage out(header, header + 18);
    const GBitmap& image = sourceImage();
    // The test runs before the decrement, so the body sees 2047 down to 0. A condition of y >= 0
    // would hold forever for an unsigned y.
    for (std::uint32_t y = c_side; y-- > 0;)
    {
        const std::uint8_t* row = image.getAddress(0, std::int32_t(y));
        for (std::uint32_t x = 0; x < c_side; ++x)
        {
            // TGA stores blue, green, red, while the bitmap holds red first.
            out.push_back(row[3 * x + 2]);
            out.push_back(row[3 * x + 1]);
            out.push_back(row[3 * x]);
        }
    }
    return out;
}

// The index is 0 to 3 and isn't range-checked; its order must match c_readers and c_names. The
// first call encodes all four formats, whichever is asked for, so the benchmarks call this ahead
// of their timed loops.
const EncodedImage& encoded(int format)
{
    static const EncodedImage png = encodeWith("png");
    static const EncodedImage jpeg = encodeWith("jpg");
    static const EncodedImage tga = encodeTga();
    static const EncodedImage bmp = encodeWith("bmp");
    const EncodedImage* all[] = {&png, &jpeg, &tga, &bmp};
    return *all[format];
}

using Reader = bool (*)(Stream&, GBitmap*);
constexpr Reader c_readers[] = {readPNG, readJPEG, readTGA, readBMP};
constexpr const char* c_names[] = {"png", "jpeg", "tga", "bmp"};

void BM_EngineDecode(benchmark::State& state)
{
    const EncodedImage& bytes = encoded(int(state.range(0)));
    state.SetLabel(c_names[state.range(0)]);
    for (auto _ : state)
    {
        // A new stream for each pass starts reading at the first byte again. The cast is there
        // because the constructor takes a non-const pointer.
        MemStream stream(std::uint32_t(bytes.size()), const_cast<std::uint8_t*>(bytes.data()), true, false);
        // Constructed inside the loop, so the bitmap's allocation and release are timed, as stb's
        // are in BM_StbDecode.
        GBitmap bitmap;
        if (!c_readers[state.range(0)](stream, &bitmap))
            state.SkipWithError("engine read failed");
        benchmark::DoNotOptimize(bitmap.getBits(0));
    }
    // Counts decoded bytes, 12,582,912 a pass, so formats with different file sizes compare
    // directly. Widening first matters: 342 passes would already overflow 32 bits.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * c_side * c_side * 3);
}

void BM_StbDecode(benchmark::State& state)
{
    const EncodedImage& bytes = encoded(int(state.range(0)));
    state.SetLabel(c_names[state.range(0)]);
    for (auto _ : state)
    {
        int width = 0, height = 0, components = 0;
        // The last argument, 0, keeps the file's own channel count instead of converting.
        stbi_uc* pixels =
            stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &components, 0);
        if (!pixels)
            state.SkipWithError("stb read failed");
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * c_side * c_side * 3);
}

/// The top-left 512 x 512 of the image as RGBA; DXT1 gets it opaque, since
/// libsquish turns DXT1 pixels with alpha below 128 into transparent black.
const GBitmap& dxtSource(bool withAlpha)
{
    static GBitmap opaque = []
    {
        GBitmap bitmap(c_dxtSide, c_dxtSide, false, GFXFormatR8G8B8A8);
        for (std::uint32_t y = 0; y < c_dxtSide; ++y)
            for (std::uint32_t x = 0; x < c_dxtSide; ++x)
            {
                const std::uint8_t* from = sourceImage().getAddress(std::int32_t(x), std::int32_t(y));
                (void)bitmap.setPixel(x, y, ColorI(from[0], from[1], from[2], 255));
            }
        return bitmap;
    }();
    if (!withAlpha)
        return opaque;
    // Built when alpha is first asked for. Alpha is a ramp from 0 at the left to 511 / 2 = 255 at
    // the right, so a block covering x = 4 to 7 holds the alphas 2, 2, 3, 3.
    static GBitmap image = []
    {
        GBitmap bitmap(c_dxtSide, c_dxtSide, false, GFXFormatR8G8B8A8);
        for (std::uint32_t y = 0; y < c_dxtSide; ++y)
            for (std::uint32_t x = 0; x < c_dxtSide; ++x)
            {
                const std::uint8_t* from = sourceImage().getAddress(std::int32_t(x), std::int32_t(y));
                (void)bitmap.setPixel(x, y, ColorI(from[0], from[1], from[2], std::uint8_t(x / 2)));
            }
        return bitmap;
    }();
    return image;
}

// Root mean square error, on the 0 to 255 scale, of a compressed copy of dxtSource. The blocks
// must cover the full 512 x 512 image in the format the flags name.
double rmseOfBlocks(const void* blocks, int squishFlags)
{
    std::vector<std::uint8_t> decoded(std::size_t(c_dxtSide) * c_dxtSide * 4);
    squish::DecompressImage(decoded.data(), int(c_dxtSide), int(c_dxtSide), blocks, squishFlags);
    // The format picks both the reference image and the channels compared: DXT1 leaves alpha out,
    // so its mean is over 786,432 samples against 1,048,576 for DXT5.
    const bool dxt1 = (squishFlags & squish::kDxt1) != 0;
    const std::uint8_t* original = dxtSource(!dxt1).getBits(0);
    const int channels = dxt1 ? 3 : 4;
    double sum = 0;
    for (std::size_t i = 0; i < std::size_t(c_dxtSide) * c_dxtSide; ++i)
        for (int k = 0; k < channels; ++k)
        {
            const double diff =
                double(decoded[4 * i + std::size_t(k)]) - double(original[4 * i + std::size_t(k)]);
            sum += diff * diff;
        }
    return std::sqrt(sum / (double(c_dxtSide) * c_dxtSide * channels));
}

void BM_EngineCompressToDXT(benchmark::State& state)
{
    const bool dxt5 = state.range(0) != 0;
    state.SetLabel(dxt5 ? "dxt5" : "dxt1");
    double rmse = 0;
    for (auto _ : state)
    {
        // Compression changes the DDSFile itself, so each pass needs a fresh uncompressed one.
        // Making, measuring and deleting it happen with the clock stopped.
        state.PauseTiming();
        DDSFile* dds = DDSFile::fromBitmap(&dxtSource(dxt5));
        state.ResumeTiming();
        (void)dds->compressToDXT(dxt5 ? GFXFormatDXT5 : GFXFormatDXT1);
        state.PauseTiming();
        rmse = rmseOfBlocks(dds->mSurfaces[0]->mMips[0], dxt5 ? squish::kDxt5 : squish::kDxt1);
        delete dds;
        // The timer has to run again here, because the next pass begins by pausing it.
        state.ResumeTiming();
    }
    state.counters["rmse"] = rmse;
}

void BM_StbCompressDXT(benchmark::State& state)
{
    const bool dxt5 = state.range(0) != 0;
    state.SetLabel(dxt5 ? "dxt5" : "dxt1");
    const std::uint32_t blockBytes = dxt5 ? 16 : 8;
    const std::uint32_t blocksPerSide = c_dxtSide / 4;
    // 128 x 128 blocks take 131,072 bytes as DXT1 and 262,144 as DXT5.
    std::vector<std::uint8_t> out(std::size_t(blocksPerSide) * blocksPerSide * blockBytes);
    const std::uint8_t* pixels = dxtSource(dxt5).getBits(0);
    for (auto _ : state)
    {
        std::uint8_t block[64];
        std::uint8_t* dest = out.data();
        // Blocks are written row by row with no gaps, the order squish::DecompressImage reads them
        // in. dest carries on across block rows.
        for (std::uint32_t by = 0; by < blocksPerSide; ++by)
            for (std::uint32_t bx = 0; bx < blocksPerSide; ++bx, dest += blockBytes)
            {
                // Gathers four rows of 16 bytes into one contiguous RGBA block. For by = 1, bx =
                // 2, row = 3 the source offset is (7 * 512 + 8) * 4 = 14,368, which relies on
                // tightly packed rows.
                for (std::uint32_t row = 0; row < 4; ++row)
                    std::memcpy(block + row * 16, pixels + ((by * 4 + row) * c_dxtSide + bx * 4) * 4, 16);
                stb_compress_dxt_block(dest, block, dxt5 ? 1 : 0, STB_DXT_NORMAL);
            }
        benchmark::DoNotOptimize(out.data());
    }
    // Measured once after the loop, outside the timing, from the blocks the last pass left.
    state.counters["rmse"] = rmseOfBlocks(out.data(), dxt5 ? squish::kDxt5 : squish::kDxt1);
}
} // namespace

// The arguments 0 to 3 index c_readers and c_names directly.
BENCHMARK(BM_EngineDecode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbDecode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineCompressToDXT)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbCompressDXT)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
