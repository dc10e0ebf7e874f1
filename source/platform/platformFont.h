// PlatformFont: a native font the bitmap font cache renders its glyph sheets
// from, and the names of the character sets that font cache files use.
//
// Contract: createPlatformFont gives a usable font or null; a face that
// cannot be made falls back to the default GUI font (logged). getCharInfo
// fills the font's one record, valid until the next call on the font; the
// caller takes over its bitmap (delete[]). Main thread only.
#pragma once

#include <cstdint>

class PlatformFont
{
public:
    struct CharInfo
    {
        std::int16_t bitmapIndex = -1; ///< -1 delivered, 0 for an advance without outline
        std::uint32_t xOffset = 0;
        std::uint32_t yOffset = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::int32_t xOrigin = 0; ///< black box origin from the pen, y upward
        std::int32_t yOrigin = 0;
        std::int32_t xIncrement = 0;
        std::uint8_t* bitmapData = nullptr; ///< width * height coverage bytes, rows top down
    };

    virtual ~PlatformFont() = default;

    virtual bool isValidChar(const char* text) const;
    virtual bool isValidChar(char16_t ch) const { return ch != 0; }
    virtual std::uint32_t getFontHeight() const = 0;
    virtual std::uint32_t getFontBaseLine() const = 0;
    virtual CharInfo& getCharInfo(const char* text);
    virtual CharInfo& getCharInfo(char16_t ch) = 0;
    [[nodiscard]] virtual bool create(const char* name, std::uint32_t size, std::uint32_t charset) = 0;

    /// A new font on which create succeeded, or null. These three are defined
    /// with the native maker (shim/fonts/freeTypeFont.cpp).
    static PlatformFont* createPlatformFont(const char* name, std::uint32_t size, std::uint32_t charset = 0);
    /// The maker createPlatformFont uses; tests install fonts of fixed
    /// metrics. Null restores the native maker; returns the previous one.
    using Factory = PlatformFont* (*)(const char* name, std::uint32_t size, std::uint32_t charset);
    static Factory setFactory(Factory factory);
    /// Makes the faces of a font file available to this process only; the
    /// number of faces added (0 when the file holds none or cannot be read).
    static std::uint32_t addFontFile(const char* path);
};

/// The character set's name ("ansi" .. "baltic"); an unknown index logs an
/// error and gives "".
const char* getCharSetName(std::uint32_t charset);
