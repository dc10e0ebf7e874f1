// A platform font for GUI text tests whose height is its size: every glyph
// is 6 pixels wide, advances 7, and its box starts at the pen and the top
// of the line, so recorded glyph quads show exactly where a text starts.
// The space only advances 4. Faces starting with "Missing" cannot be made.
#pragma once

#include <cstring>

#include "gfx/gFont.h"
#include "platform/platformFont.h"

namespace test
{
class GuiTestFont : public PlatformFont
{
public:
    static constexpr std::uint32_t GlyphWidth = 6;
    static constexpr std::int32_t Advance = 7;

    explicit GuiTestFont(std::uint32_t size) : mSize(size) {}

    using PlatformFont::getCharInfo;
    using PlatformFont::isValidChar;
    bool isValidChar(char16_t ch) const override { return ch != 0; }
    std::uint32_t getFontHeight() const override { return mSize; }
    std::uint32_t getFontBaseLine() const override { return mSize; }
    bool create(const char*, std::uint32_t, std::uint32_t) override { return true; }
    CharInfo& getCharInfo(char16_t ch) override
    {
        mInfo = CharInfo{};
        if (ch == u' ')
        {
            mInfo.bitmapIndex = 0;
            mInfo.xIncrement = 4;
            return mInfo;
        }
        mInfo.width = GlyphWidth;
        mInfo.height = mSize / 2 + 1;
        mInfo.xOrigin = 0;
        mInfo.yOrigin = static_cast<std::int32_t>(mSize);
        mInfo.xIncrement = Advance;
        mInfo.bitmapData = new std::uint8_t[std::size_t{mInfo.width} * mInfo.height];
        std::memset(mInfo.bitmapData, 200, std::size_t{mInfo.width} * mInfo.height);
        return mInfo;
    }

    static PlatformFont* make(const char* name, std::uint32_t size, std::uint32_t)
    {
        if (!name || std::strncmp(name, "Missing", 7) == 0)
            return nullptr;
        return new GuiTestFont(size);
    }

private:
    std::uint32_t mSize;
    CharInfo mInfo;
};

/// Installs the font for the length of a test. The test also sets
/// "$pref::GUI::disableFontCache" and refreshes the font preferences, so no
/// cache file is written.
class GuiTestFontScope
{
public:
    GuiTestFontScope() : mPrevious(PlatformFont::setFactory(&GuiTestFont::make)) {}
    ~GuiTestFontScope() { PlatformFont::setFactory(mPrevious); }
    GuiTestFontScope(const GuiTestFontScope&) = delete;
    GuiTestFontScope& operator=(const GuiTestFontScope&) = delete;

private:
    PlatformFont::Factory mPrevious;
};
} // namespace test
