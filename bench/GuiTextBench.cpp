// GUI text shortening: GuiControl::truncateTextToWidth cutting 200-character
// UTF-8 lines to 300 pixels with "..." in a GFont (by halving, and one
// character at a time through a measure function), against SDL2_ttf finding
// the fitting length of the same lines (TTF_MeasureUTF8 into the width left
// beside "...") on the same DejaVu Sans file. GFont sizes are cell heights,
// SDL2_ttf sizes points: both ask for 14.
#include <benchmark/benchmark.h>

#include "shim/sdlHeaders.h"
#include <SDL2/SDL_ttf.h>

#include <memory>
#include <string>
#include <vector>

#include "benchFont.h"
#include "core/util/str.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gFont.h"
#include "gui/core/guiControl.h"

namespace
{
constexpr std::uint32_t kSize = 14;
constexpr std::int32_t kWidth = 300;
constexpr std::size_t kLineCount = 16;

/// Lines of 200 characters mixing one-, two- and three-byte UTF-8 characters.
std::vector<std::string> lines()
{
    static const char* kWords[] = {"quick ",          "br\xc3\xbcn ", "fox ",  "\xc3\xa9t\xc3\xa9 ",
                                   "20\xe2\x82\xac ", "jumps ",       "over ", "na\xc3\xafve ",
                                   "Vorlith ",        "caf\xc3\xa9 ", "lazy ", "dog. "};
    std::vector<std::string> out;
    for (std::size_t line = 0; line < kLineCount; ++line)
    {
        std::string text;
        std::size_t characters = 0;
        for (std::size_t i = line; characters < 200; ++i)
        {
            const char* word = kWords[(i * 7) % (sizeof(kWords) / sizeof(kWords[0]))];
            for (const char* p = word; *p && characters < 200; ++p)
            {
                text += *p;
                // Continuation bytes do not start a character.
                if ((static_cast<unsigned char>(p[1]) & 0xC0) != 0x80)
                    ++characters;
            }
        }
        out.push_back(text);
    }
    return out;
}

void GuiTruncateTextToWidth(benchmark::State& state)
{
    GFXNullDevice device;
    std::unique_ptr<GFont> font = bench::makeFont(kSize);
    if (!font)
    {
        state.SkipWithError("no font");
        return;
    }
    const std::vector<std::string> texts = lines();
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        for (const std::string& line : texts)
        {
            String text(line.c_str());
            benchmark::DoNotOptimize(GuiControl::truncateTextToWidth(text, kWidth, *font));
            bytes += static_cast<std::int64_t>(line.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
    state.SetBytesProcessed(bytes);
}

/// The same through an arbitrary measure: one character at a time from the end.
void GuiTruncateTextToWidthOneByOne(benchmark::State& state)
{
    GFXNullDevice device;
    std::unique_ptr<GFont> font = bench::makeFont(kSize);
    if (!font)
    {
        state.SkipWithError("no font");
        return;
    }
    const std::vector<std::string> texts = lines();
    const GuiControl::TextMeasure measure = [&font](const char* text, std::uint32_t bytes)
    { return static_cast<std::int32_t>(font->measureTextTight(text, bytes)); };
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        for (const std::string& line : texts)
        {
            String text(line.c_str());
            benchmark::DoNotOptimize(GuiControl::truncateTextToWidth(text, kWidth, measure));
            bytes += static_cast<std::int64_t>(line.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
    state.SetBytesProcessed(bytes);
}

void SdlTtfMeasureUtf8(benchmark::State& state)
{
    if (TTF_Init() != 0)
    {
        state.SkipWithError("no SDL_ttf");
        return;
    }
    TTF_Font* font = TTF_OpenFont(bench::kFaceFile, static_cast<int>(kSize));
    if (!font)
    {
        state.SkipWithError("no font");
        TTF_Quit();
        return;
    }
    const std::vector<std::string> texts = lines();
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        for (const std::string& line : texts)
        {
            int dotsWidth = 0, height = 0;
            TTF_SizeUTF8(font, "...", &dotsWidth, &height);
            int extent = 0, count = 0;
            TTF_MeasureUTF8(font, line.c_str(), kWidth - dotsWidth, &extent, &count);
            benchmark::DoNotOptimize(count);
            bytes += static_cast<std::int64_t>(line.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
    state.SetBytesProcessed(bytes);
    TTF_CloseFont(font);
    TTF_Quit();
}
} // namespace

BENCHMARK(GuiTruncateTextToWidth);
BENCHMARK(GuiTruncateTextToWidthOneByOne);
BENCHMARK(SdlTtfMeasureUtf8);

BENCHMARK_MAIN();
