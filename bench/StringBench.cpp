// String, TextBuilder and the UTF-8 -> UTF-16 conversion measured beside the
// C++ standard library and glibc's iconv doing the same work.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <string>

#include "core/strings/textBuilder.h"
#include "core/strings/unicode.h"
#include "core/util/str.h"

namespace
{
// 68 characters, too long for the small-string buffer of the usual std::string implementations, so
// a std::string copy has to allocate. It holds six slashes for the replace benchmarks and a single
// '1' for the equality ones.
const char* const kPath = "game:/data/characters/heroes/warrior/textures/warrior_diffuse_01.png";
// Mixes ASCII with a two-byte and a three-byte UTF-8 sequence, so the conversion is more than
// widening bytes.
const char* const kLabel = "Caf\xC3\xA9 \xE2\x82\xAC menu: Options, Inventory, Journal, Character sheet";

void StringCopy(benchmark::State& state)
{
    const String source(kPath);
    for (auto _ : state)
    {
        String copy(source);
        benchmark::DoNotOptimize(copy.c_str());
    }
}
BENCHMARK(StringCopy);

void StdStringCopy(benchmark::State& state)
{
    const std::string source(kPath);
    for (auto _ : state)
    {
        std::string copy(source);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(StdStringCopy);

// Same length, different last byte: String decides by its cached hashes.
void StringEqualSameLength(benchmark::State& state)
{
    const String a(kPath);
    String b(kPath);
    // The path's only '1' stands just before ".png", so the two strings agree up to the fifth
    // character from the end.
    b.replace('1', '2');
    // Both hashes are computed outside the timing, and b's only after its text is final.
    a.getHashCaseSensitive();
    b.getHashCaseSensitive();
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
}
BENCHMARK(StringEqualSameLength);

void StdStringEqualSameLength(benchmark::State& state)
{
    const std::string a(kPath);
    std::string b(kPath);
    // The same character that the String benchmark changes, so both compare the same pair of
    // texts.
    b[b.size() - 5] = '2';
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
}
BENCHMARK(StdStringEqualSameLength);

void StringReplaceAll(benchmark::State& state)
{
    const String source(kPath);
    const String from("/");
    const String to("::");
    for (auto _ : state)
    {
        // Each iteration needs a fresh copy, since after one replacement no slash is left to find.
        // The copy is therefore part of the time in both replace benchmarks.
        String s(source);
        s.replace(from, to);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(StringReplaceAll);

void StdStringReplaceAll(benchmark::State& state)
{
    const std::string source(kPath);
    for (auto _ : state)
    {
        std::string s(source);
        // Resumes two characters on, past the "::" just written. Six slashes become six pairs, so
        // the text grows from 68 to 74 characters.
        for (std::size_t at = s.find('/'); at != std::string::npos; at = s.find('/', at + 2))
            s.replace(at, 1, "::");
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(StdStringReplaceAll);

void TextBuilderFormat(benchmark::State& state)
{
    for (auto _ : state)
    {
        TextBuilder text("%s::%s(%d, %g)", "ClassName", "methodName", 42, 2.5);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(TextBuilderFormat);

void StdStringFormat(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The first pass only measures: it returns 30 here, without the terminator. The second
        // pass formats into a string of that size.
        const int n = std::snprintf(nullptr, 0, "%s::%s(%d, %g)", "ClassName", "methodName", 42, 2.5);
        std::string text(static_cast<std::size_t>(n), '\0');
        // The extra one lets snprintf write its terminator onto the string's own closing null.
        std::snprintf(text.data(), text.size() + 1, "%s::%s(%d, %g)", "ClassName", "methodName", 42, 2.5);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(StdStringFormat);

// A GUI label converted again and again: served from the conversion cache.
void Utf8ToUtf16Repeated(benchmark::State& state)
{
    char16_t buffer[256];
    for (auto _ : state)
        benchmark::DoNotOptimize(utf8ToUtf16(kLabel, buffer, 256));
}
BENCHMARK(Utf8ToUtf16Repeated);

void IconvUtf8ToUtf16Repeated(benchmark::State& state)
{
    // Naming the byte order keeps iconv from writing a byte order mark. The converter is opened
    // once, outside the timing.
    iconv_t converter = iconv_open("UTF-16LE", "UTF-8");
    char16_t buffer[256];
    for (auto _ : state)
    {
        // iconv moves both pointers and lowers both counts as it works, so all four are set again
        // for each conversion.
        char* in = const_cast<char*>(kLabel);
        std::size_t inLeft = std::strlen(kLabel);
        char* out = reinterpret_cast<char*>(buffer);
        // Holds back one unit of the 256 for the terminator, which is written where iconv leaves
        // the output pointer.
        std::size_t outLeft = sizeof(buffer) - sizeof(char16_t);
        iconv(converter, &in, &inLeft, &out, &outLeft);
        *reinterpret_cast<char16_t*>(out) = 0;
        benchmark::DoNotOptimize(buffer);
    }
    iconv_close(converter);
}
BENCHMARK(IconvUtf8ToUtf16Repeated);
} // namespace

BENCHMARK_MAIN();
