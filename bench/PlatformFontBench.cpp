// Glyph rendering: PlatformFont::getCharInfo (coverage levels, copy to an
// owned bitmap) against a bare FreeType FT_Load_Char + FT_LOAD_RENDER loop on
// the same face, 10,000 glyphs per iteration, at 16 and 48 pixels.
#include <benchmark/benchmark.h>

#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/platformFont.h"

namespace
{
constexpr int kGlyphs = 10000;
constexpr const char* kFaceFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

char16_t glyphAt(int i)
{
    // Cycles through codes 33 to 126, the visible ASCII characters without the space; i = 94
    // starts again at 33.
    return static_cast<char16_t>(33 + i % 94);
}

void PlatformFontGetCharInfo(benchmark::State& state)
{
    std::unique_ptr<PlatformFont> font(
        PlatformFont::createPlatformFont("DejaVu Sans", static_cast<std::uint32_t>(state.range(0))));
    if (!font)
    {
        state.SkipWithError("no font");
        return;
    }
    for (auto _ : state)
    {
        // Adding up the bitmap areas gives the loop a result that depends on each glyph, so the
        // compiler cannot drop the work.
        std::uint64_t ink = 0;
        for (int i = 0; i < kGlyphs; ++i)
        {
            PlatformFont::CharInfo& info = font->getCharInfo(glyphAt(i));
            ink += info.width * info.height;
            // The bitmap belongs to the caller. Without this, 10,000 of them would leak per
            // iteration; the cost of freeing is part of the measured time.
            delete[] info.bitmapData;
        }
        benchmark::DoNotOptimize(ink);
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}

void FreeTypeLoadChar(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face is opened only after the library has started, since || stops at the first failure.
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFaceFile, 0, &face) != 0)
    {
        state.SkipWithError("no face");
        return;
    }
    // A width of 0 tells FreeType to use the height for both.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(state.range(0)));
    for (auto _ : state)
    {
        std::uint64_t ink = 0;
        for (int i = 0; i < kGlyphs; ++i)
        {
            // The rendered bitmap lives in the face's single glyph slot and the next load replaces
            // it, so it is read at once and nothing is freed here.
            if (FT_Load_Char(face, glyphAt(i), FT_LOAD_RENDER) == 0)
                ink += face->glyph->bitmap.width * face->glyph->bitmap.rows;
        }
        benchmark::DoNotOptimize(ink);
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
    // The face goes before the library that made it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
} // namespace

BENCHMARK(PlatformFontGetCharInfo)->Arg(16)->Arg(48)->Unit(benchmark::kMillisecond);
BENCHMARK(FreeTypeLoadChar)->Arg(16)->Arg(48)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
