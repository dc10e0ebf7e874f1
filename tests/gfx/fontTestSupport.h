// A platform font of fixed metrics for exact font and text tests: height
// 20, baseline 16; glyph c is (5 + c % 7) pixels wide and 12 high, advances
// one pixel more and sits 12 pixels above the baseline; the space has only
// an advance of 4; U+E000 is never available. Faces starting with
// "Missing" cannot be made.
#pragma once

#include <cstring>
#include <map>

#include "platform/platformFont.h"

namespace test
{
class FixedTestFont : public PlatformFont
{
public:
    static constexpr std::uint32_t Height = 20;
    static constexpr std::uint32_t Baseline = 16;
    static constexpr char16_t Unavailable = 0xE000;

    /// Widths that replace the rule for some codes (or all, key 0).
    static inline std::map<char16_t, std::uint32_t> widths;
    static inline std::uint32_t glyphHeight = 12;

    static std::uint32_t widthOf(char16_t code)
    {
        if (auto it = widths.find(code); it != widths.end())
            return it->second;
        if (auto it = widths.find(0); it != widths.end())
            return it->second;
        return 5u + code % 7u;
    }

    using PlatformFont::getCharInfo;
    using PlatformFont::isValidChar;
    bool isValidChar(char16_t ch) const override { return ch != 0 && ch != Unavailable; }
    std::uint32_t getFontHeight() const override { return Height; }
    std::uint32_t getFontBaseLine() const override { return Baseline; }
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
        mInfo.width = widthOf(ch);
        mInfo.height = glyphHeight;
        mInfo.xOrigin = 1;
        mInfo.yOrigin = 12;
        mInfo.xIncrement = std::int32_t(mInfo.width) + 1;
        mInfo.bitmapData = new std::uint8_t[std::size_t{mInfo.width} * mInfo.height];
        for (std::uint32_t i = 0; i < mInfo.width * mInfo.height; ++i)
            mInfo.bitmapData[i] = std::uint8_t(1 + (i + ch) % 250);
        return mInfo;
    }

    static PlatformFont* make(const char* name, std::uint32_t, std::uint32_t)
    {
        if (!name || std::strncmp(name, "Missing", 7) == 0)
            return nullptr;
        return new FixedTestFont;
    }

private:
    CharInfo mInfo;
};

/// Installs the fixed font for the length of a test.
class FixedTestFontScope
{
public:
    FixedTestFontScope() : mPrevious(PlatformFont::setFactory(&FixedTestFont::make)) {}
    ~FixedTestFontScope()
    {
        PlatformFont::setFactory(mPrevious);
        FixedTestFont::widths.clear();
        FixedTestFont::glyphHeight = 12;
    }
    FixedTestFontScope(const FixedTestFontScope&) = delete;
    FixedTestFontScope& operator=(const FixedTestFontScope&) = delete;

private:
    PlatformFont::Factory mPrevious;
};
} // namespace test
