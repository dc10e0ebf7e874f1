// The native font on Linux: faces found by fontconfig, rendered by FreeType.
// Sizes are cell heights (ascent plus descent), as the engine's fonts
// expect; coverage has 65 levels (0..64) scaled to min(4v, 255).
//
// Contract: create strips "Bold" and "Italic" suffixes into weight 700 and
// italic (a blank before them stays in the face name). A face that cannot
// be made logs three error lines and uses the default GUI font
// ("sans-serif"), which is shared and never deleted. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platformFont.h"

struct FT_FaceRec_;

class FreeTypeFont : public PlatformFont
{
public:
    /// The default GUI font's family and cell height.
    static constexpr const char* DefaultGuiFamily = "sans-serif";
    static constexpr std::uint32_t DefaultGuiSize = 16;

    FreeTypeFont() = default;
    ~FreeTypeFont() override;
    FreeTypeFont(const FreeTypeFont&) = delete;
    FreeTypeFont& operator=(const FreeTypeFont&) = delete;

    [[nodiscard]] bool create(const char* name, std::uint32_t size, std::uint32_t charset) override;
    std::uint32_t getFontHeight() const override { return mHeight; }
    std::uint32_t getFontBaseLine() const override { return mAscent; }
    using PlatformFont::getCharInfo;
    CharInfo& getCharInfo(char16_t ch) override;

    /// What create asked for after the suffixes were taken off.
    const std::string& getFaceName() const { return mFaceName; }
    std::uint32_t getWeight() const { return mWeight; }
    bool isItalic() const { return mItalic; }
    /// The face in use: the default GUI font after a failure.
    bool isStock() const { return mStock; }
    std::string getFamilyName() const;
    std::string getStyleName() const;

    /// Adds the file's faces to the application fonts that matching sees;
    /// the number of faces added.
    static std::uint32_t addApplicationFont(const char* path);

private:
    FT_FaceRec_* mFace = nullptr;
    bool mStock = false;
    std::string mFaceName;
    std::uint32_t mWeight = 0;
    bool mItalic = false;
    std::uint32_t mHeight = 0;
    std::uint32_t mAscent = 0;
    CharInfo mInfo;
};
