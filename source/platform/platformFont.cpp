// The character-set names and the UTF-8 forms of the font queries. Making a
// font is its backend's (shim/fonts/freeTypeFont.cpp).
#include "platform/platformFont.h"

#include "core/log/log.h"
#include "core/strings/unicode.h"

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
