// The character-set names and the UTF-8 forms of the font queries.
#include "platform/platformFont.h"

#include "core/log/log.h"
#include "core/strings/unicode.h"
#include "shim/fonts/freeTypeFont.h"

namespace
{
// Indices fixed by the font cache's file names.
constexpr const char* kCharSetNames[] = {
    "ansi", "symbol",     "shiftjis", "hangeul", "hangul", "gb2312",  "chinesebig5",
    "oem",  "johab",      "hebrew",   "arabic",  "greek",  "turkish", "vietnamese",
    "thai", "easteurope", "russian",  "mac",     "baltic",
};
static_assert(sizeof(kCharSetNames) / sizeof(kCharSetNames[0]) == 19);
} // namespace

const char* getCharSetName(std::uint32_t charset)
{
    if (charset >= sizeof(kCharSetNames) / sizeof(kCharSetNames[0]))
    {
        // Charsets come from GUI data: a bad one is an input error, not a broken invariant.
        Log::errorLine("getCharSetName - unknown charset! Update table in platformString!");
        return "";
    }
    return kCharSetNames[charset];
}

bool PlatformFont::isValidChar(const char* text) const
{
    return text && isValidChar(static_cast<char16_t>(decodeUtf8Char(text)));
}

PlatformFont::CharInfo& PlatformFont::getCharInfo(const char* text)
{
    return getCharInfo(static_cast<char16_t>(text ? decodeUtf8Char(text) : 0));
}

namespace
{
PlatformFont::Factory gPlatformFontFactory = nullptr;
} // namespace

PlatformFont::Factory PlatformFont::setFactory(Factory factory)
{
    const Factory previous = gPlatformFontFactory;
    gPlatformFontFactory = factory;
    return previous;
}

PlatformFont* PlatformFont::createPlatformFont(const char* name, std::uint32_t size, std::uint32_t charset)
{
    if (gPlatformFontFactory)
        return gPlatformFontFactory(name, size, charset);
    auto* font = new FreeTypeFont;
    if (!font->create(name, size, charset))
    {
        delete font;
        return nullptr;
    }
    return font;
}

std::uint32_t PlatformFont::addFontFile(const char* path)
{
    return FreeTypeFont::addApplicationFont(path);
}
