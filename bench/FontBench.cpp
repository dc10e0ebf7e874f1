// Bitmap fonts: measuring a 10,000-character paragraph and populating codes
// 32 to 0x250 (rasterise and pack every glyph) with GFont, against SDL2_ttf
// (TTF_SizeUTF8, TTF_RenderGlyph_Blended) on the same DejaVu Sans file. GFont
// sizes are cell heights, SDL2_ttf sizes points: both ask for 14. The
// populate run also reports the sheet uploads per populated glyph.
#include <benchmark/benchmark.h>

#include "shim/sdlHeaders.h"
#include <SDL2/SDL_ttf.h>

#include <memory>
#include <string>

#include "benchFont.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gFont.h"

namespace
{
// Two pairs of benchmarks put GFont beside SDL2_ttf. The measuring pair opens its font once and
// times repeated measurements of the text built by paragraph; the populating pair opens a new font
// in every iteration and walks the same code range. Items are characters in the first pair and
// codes in the second, so rates compare within a pair only.
constexpr std::uint32_t kSize = 14;
constexpr char16_t kFirstCode = 32;
// One past the last code: the range holds 592 - 32 = 560 codes.
constexpr char16_t kEndCode = 0x250;

std::string paragraph()
{
    static const char* kWords[] = {"the ",   "quick ", "brown ",  "fox ",     "jumps ",
                                   "over ",  "a ",     "lazy ",   "dog. ",    "Vorlith ",
                                   "keeps ", "its ",   "glyphs ", "packed, ", "ready! "};
    std::string text;
    // Steps of 7 through 15 words share no factor, so all 15 appear before the order repeats: "the
    // ", "lazy ", "ready! ", "a " and so on.
    for (std::size_t i = 0; text.size() < 10000; ++i)
        text += kWords[(i * 7) % (sizeof(kWords) / sizeof(kWords[0]))];
    // The last word may run past the limit, so the text is cut to exactly 10,000. It is plain
    // ASCII, which makes bytes and characters the same count.
    text.resize(10000);
    return text;
}

void GFontMeasureText(benchmark::State& state)
{
    // Declared before the font so that it exists when the font is made and is destroyed after it.
    GFXNullDevice device;
    std::unique_ptr<GFont> font = bench::makeFont(kSize);
    if (!font)
    {
        state.SkipWithError("no font");
        return;
    }
    const std::string text = paragraph();
    // An untimed first pass, so that any glyph loading the text sets off stays out of the
    // measurement.
    benchmark::DoNotOptimize(font->measureText(text.c_str()));
    for (auto _ : state)
        benchmark::DoNotOptimize(font->measureText(text.c_str(), std::uint32_t(text.size())));
    state.SetItemsProcessed(state.iterations() * std::int64_t(text.size()));
}

void SdlTtfSizeUtf8(benchmark::State& state)
{
    if (TTF_Init() != 0)
    {
        state.SkipWithError("no SDL_ttf");
        return;
    }
    TTF_Font* font = TTF_OpenFont(bench::kFaceFile, int(kSize));
    if (!font)
    {
        state.SkipWithError("no font");
        // Each exit after a successful TTF_Init needs its own TTF_Quit.
        TTF_Quit();
        return;
    }
    const std::string text = paragraph();
    int width = 0, height = 0;
    for (auto _ : state)
    {
        TTF_SizeUTF8(font, text.c_str(), &width, &height);
        benchmark::DoNotOptimize(width);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(text.size()));
    TTF_CloseFont(font);
    TTF_Quit();
}

void GFontPopulateRange(benchmark::State& state)
{
    GFXNullDevice device;
    double uploads = 0.0, glyphs = 0.0;
    for (auto _ : state)
    {
        // A font kept from the previous pass would already hold its glyphs, so each pass starts
        // with a new one. Making and destroying it is timed too.
        std::unique_ptr<GFont> font = bench::makeFont(kSize);
        if (!font)
        {
            state.SkipWithError("no font");
            return;
        }
        for (char16_t code = kFirstCode; code < kEndCode; ++code)
            benchmark::DoNotOptimize(font->ensureCharLoaded(code));
        // Both totals run over all passes, and their quotient below is the average per glyph.
        uploads += font->getSheetUploads();
        glyphs += font->getGlyphCount();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kEndCode - kFirstCode));
    state.counters["uploads_per_glyph"] = glyphs > 0 ? uploads / glyphs : 0.0;
}

void SdlTtfRenderGlyphBlended(benchmark::State& state)
{
    if (TTF_Init() != 0)
    {
        state.SkipWithError("no SDL_ttf");
        return;
    }
    const SDL_Color white = {255, 255, 255, 255};
    for (auto _ : state)
    {
        TTF_Font* font = TTF_OpenFont(bench::kFaceFile, int(kSize));
        if (!font)
        {
            state.SkipWithError("no font");
            // Leaves the loop instead of returning, so that TTF_Quit at the end still runs.
            break;
        }
        // A code that yields no surface is skipped, but still counts as an item.
        for (char16_t code = kFirstCode; code < kEndCode; ++code)
            if (SDL_Surface* surface = TTF_RenderGlyph_Blended(font, Uint16(code), white))
                SDL_FreeSurface(surface);
        TTF_CloseFont(font);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kEndCode - kFirstCode));
    TTF_Quit();
}
} // namespace

BENCHMARK(GFontMeasureText);
BENCHMARK(SdlTtfSizeUtf8);
BENCHMARK(GFontPopulateRange)->Unit(benchmark::kMillisecond);
BENCHMARK(SdlTtfRenderGlyphBlended)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
