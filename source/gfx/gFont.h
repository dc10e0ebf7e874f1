// GFont: a bitmap font of one face, pixel size and character set. Glyphs are
// rasterised on demand by the platform font, one UTF-16 code at a time, and
// packed into 256 x 256 one-byte-per-pixel texture sheets; a font with a
// cache folder persists itself to a ".uft" cache file, so a later run starts
// with its glyphs already packed.
//
// Contract: main thread only. create gives an empty handle (logged) when no
// platform font can be made; read fails, leaving a partly filled font the
// caller discards, on any file that does not describe a consistent font.
// Codes the font cannot supply are skipped by measuring and drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/util/path.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxTextureObject.h"

class GBitmap;
class GFXTexProfile;
class PlatformFont;
class Stream;
template <class T>
class Resource;

/// The profile of every glyph sheet: kept at its size, no mips, static, and
/// keeping its bitmap so a refresh can upload it again.
extern GFXTexProfile GFXFontTextureProfile;

class GFont
{
public:
    static constexpr std::uint32_t SheetSize = 256;
    static constexpr std::uint32_t RemapSize = 65536;
    /// The cache file format this build writes and reads.
    static constexpr std::uint32_t FileVersion = 3;

    struct GlyphInfo
    {
        std::int16_t sheetIndex = -1; ///< -1: no pixels and no advance
        std::uint32_t sheetX = 0;
        std::uint32_t sheetY = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::int32_t originX = 0; ///< box offset from the pen
        std::int32_t originY = 0; ///< baseline up to the box top
        std::int32_t advance = 0;
        /// The font's own copy of the coverage bytes; empty for blanks and
        /// for glyphs read from a cache file.
        std::vector<std::uint8_t> pixels;
    };

    GFont();
    ~GFont();
    GFont(const GFont&) = delete;
    GFont& operator=(const GFont&) = delete;

    /// The shared font for face and size; a null cache folder means
    /// $GUI::fontCacheDirectory. Empty (logged) on failure.
    static Resource<GFont> create(const char* faceName, std::uint32_t size,
                                  const char* cacheDirectory = nullptr, std::uint32_t charset = 0);
    /// The folder cache files go to: the configured one, else the game's
    /// "core/fonts" when the game folder can be written, else a "fonts"
    /// folder of the program in the user's data folder; empty when the user
    /// has none. Makes no folder.
    static String cacheFolder(const char* configured);
    /// A font read from a cache file, with its platform font; null when the
    /// file is missing or unreadable.
    static GFont* load(const Quenor::Path& path);
    /// The face as it may appear in a cache file name: separators and ".."
    /// replaced, so the file stays inside its folder.
    static String safeFileFace(const char* faceName);
    /// Reads the three font preferences again; they are otherwise read at
    /// the first create of the run.
    static void refreshPreferences();
    /// Makes an empty font use a platform font it takes over: face, size,
    /// metrics, cache file and whether it saves itself.
    void adoptPlatformFontForCreate(PlatformFont* font, const char* faceName, std::uint32_t size,
                                    std::uint32_t charset, const Quenor::Path& path, bool needsSave);

    // ---- Glyphs ---------------------------------------------------------------
    /// The glyph of code, loaded first when needed; a code the font cannot
    /// supply gives a blank record.
    const GlyphInfo& getCharInfo(char16_t code, bool verbose = false);
    /// True when code has a glyph afterwards.
    bool ensureCharLoaded(char16_t code);
    /// A code of 10 or above that is mapped or that the platform font has.
    bool isValidChar(char16_t code) const;
    std::int32_t getRemap(char16_t code) const { return mRemap[code]; }
    std::uint32_t getGlyphCount() const { return std::uint32_t(mGlyphs.size()); }
    const GlyphInfo& getGlyph(std::uint32_t index) const { return mGlyphs[index]; }
    /// Appends a new empty sheet and moves the packing cursor onto it.
    void addSheet();

    // ---- Measuring --------------------------------------------------------------
    std::uint32_t measureText(const char* text, std::uint32_t byteCount);
    std::uint32_t measureText(const char* text);
    std::uint32_t measureText(const char16_t* text, std::uint32_t count);
    std::uint32_t measureTextTight(const char* text, std::uint32_t byteCount);
    std::uint32_t measureTextTight(const char* text);
    std::uint32_t measureTextTight(const char16_t* text, std::uint32_t count);
    /// How many of the count codes fit into width.
    std::uint32_t findBreak(const char16_t* text, std::uint32_t count, std::uint32_t width,
                            bool breakOnSpace);
    /// Byte offsets and byte lengths of the non-empty lines of text.
    void splitLines(const char* text, Vector<std::uint32_t>& lineStarts, Vector<std::uint32_t>& lineLengths);

    // ---- Cache files and strips (gFontFile.cpp) ---------------------------------
    [[nodiscard]] bool read(Stream& stream);
    bool write(Stream& stream);
    void exportStrip(const char* fileName, std::int32_t padding, std::int32_t kerning, bool verbose);
    void importStrip(const char* fileName, std::int32_t padding, std::int32_t kerning);
    void dumpInfo() const;

    // ---- Accessors ----------------------------------------------------------------
    std::uint32_t getHeight() const { return mHeight; }
    std::uint32_t getBaseline() const { return mBaseline; }
    std::uint32_t getAscent() const { return mAscent; }
    std::uint32_t getDescent() const { return mDescent; }
    const String& getFontFaceName() const { return mFaceName; }
    std::uint32_t getFontSize() const { return mSize; }
    std::uint32_t getFontCharSet() const { return mCharset; }
    std::uint32_t getTextureCount() const { return std::uint32_t(mSheets.size()); }
    /// The sheet's texture; empty without a device or for a bad index.
    GFXTextureObject* getTextureHandle(std::uint32_t index) const;
    /// The sheet's pixels, kept by the font whether or not a device exists.
    const GBitmap* getSheetBitmap(std::uint32_t index) const;
    PlatformFont* getPlatformFont() const { return mPlatformFont.get(); }
    const Quenor::Path& getCachePath() const { return mCachePath; }
    void setCachePath(const Quenor::Path& path) { mCachePath = path; }
    bool getNeedsSave() const { return mNeedsSave; }
    std::uint32_t getPackX() const { return mPackX; }
    std::uint32_t getPackY() const { return mPackY; }
    std::int32_t getPackSheet() const { return mPackSheet; }
    /// Sheet texture refreshes since the font was made.
    std::uint32_t getSheetUploads() const { return mSheetUploads; }

private:
    struct Sheet
    {
        std::unique_ptr<GBitmap> bitmap;
        GFXTexHandle texture;
    };

    void packGlyph(GlyphInfo& glyph);
    /// Appends a sheet made from bitmap (taken over).
    void appendSheet(std::unique_ptr<GBitmap> bitmap, const String& description);
    /// Uploads a sheet whose bitmap changed.
    void refreshSheet(std::uint32_t index);
    void releaseSheets();
    /// The advance of a tab: three spaces, or 0 when the font has no space.
    std::uint32_t tabAdvance();
    std::uint32_t measureCore(const char16_t* text, std::uint32_t count, bool tight);

    String mFaceName;
    std::uint32_t mSize = 0;
    std::uint32_t mCharset = 0;
    std::uint32_t mHeight = 0;
    std::uint32_t mBaseline = 0;
    std::uint32_t mAscent = 0;
    std::uint32_t mDescent = 0;
    std::unique_ptr<PlatformFont> mPlatformFont;
    std::vector<GlyphInfo> mGlyphs;
    std::unique_ptr<std::int32_t[]> mRemap;
    std::vector<Sheet> mSheets;
    std::uint32_t mPackX = 0xFFFFFFFFu;
    std::uint32_t mPackY = 0xFFFFFFFFu;
    std::int32_t mPackSheet = -1;
    bool mNeedsSave = false;
    Quenor::Path mCachePath;
    std::mutex mMutex;
    std::uint32_t mSheetUploads = 0;
};
