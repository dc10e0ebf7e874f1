// FreeTypeFont: fontconfig matching, cell-height sizing and glyph rendering.
#include "shim/fonts/freeTypeFont.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <system_error>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "console/console.h"
#include "platform/platformLibrary.h"

namespace
{
/// FreeType's and fontconfig's functions, from the libraries loaded when
/// the first font is made or a font file added (a plain script never loads
/// them); null when either is missing, and no font is then made.
struct FontApi
{
    // Each pointer takes its type from the library's own header through decltype, so calls are
    // checked against the real signature although nothing is linked directly.
    decltype(&FT_Init_FreeType) initFreeType = nullptr;
    decltype(&FT_Done_FreeType) doneFreeType = nullptr;
    decltype(&FT_New_Face) newFace = nullptr;
    decltype(&FT_Done_Face) doneFace = nullptr;
    decltype(&FT_Request_Size) requestSize = nullptr;
    decltype(&FT_Select_Charmap) selectCharmap = nullptr;
    decltype(&FT_Get_Char_Index) getCharIndex = nullptr;
    decltype(&FT_Load_Glyph) loadGlyph = nullptr;
    decltype(&FT_Error_String) errorString = nullptr;
    decltype(&FcInitLoadConfigAndFonts) initLoadConfigAndFonts = nullptr;
    decltype(&FcConfigDestroy) configDestroy = nullptr;
    decltype(&FcFini) fini = nullptr;
    decltype(&FcPatternCreate) patternCreate = nullptr;
    decltype(&FcPatternDestroy) patternDestroy = nullptr;
    decltype(&FcPatternAddString) patternAddString = nullptr;
    decltype(&FcPatternAddInteger) patternAddInteger = nullptr;
    decltype(&FcPatternAddBool) patternAddBool = nullptr;
    decltype(&FcConfigSubstitute) configSubstitute = nullptr;
    decltype(&FcDefaultSubstitute) defaultSubstitute = nullptr;
    decltype(&FcFontMatch) fontMatch = nullptr;
    decltype(&FcPatternGetString) patternGetString = nullptr;
    decltype(&FcPatternGetInteger) patternGetInteger = nullptr;
    decltype(&FcConfigGetFonts) configGetFonts = nullptr;
    decltype(&FcConfigAppFontAddFile) configAppFontAddFile = nullptr;
};

// The table is bound once, on the first call, and the result is kept: a library missing then stays
// missing for the process. It is all or nothing, so callers test the one returned pointer and not
// the single functions.
const FontApi* fontApi()
{
    static const FontApi api = []
    {
        FontApi bound;
        DLibrary* freeType = Platform::systemLibrary("libfreetype.so.6");
        DLibrary* fontconfig = Platform::systemLibrary("libfontconfig.so.1");
        // The type and the quoted symbol name are written separately, and the compiler cannot tell
        // when they disagree; keep the two in step when adding a function.
        bound.initFreeType = Platform::bindFunction<decltype(&FT_Init_FreeType)>(freeType, "FT_Init_FreeType");
        bound.doneFreeType = Platform::bindFunction<decltype(&FT_Done_FreeType)>(freeType, "FT_Done_FreeType");
        bound.newFace = Platform::bindFunction<decltype(&FT_New_Face)>(freeType, "FT_New_Face");
        bound.doneFace = Platform::bindFunction<decltype(&FT_Done_Face)>(freeType, "FT_Done_Face");
        bound.requestSize = Platform::bindFunction<decltype(&FT_Request_Size)>(freeType, "FT_Request_Size");
        bound.selectCharmap = Platform::bindFunction<decltype(&FT_Select_Charmap)>(freeType, "FT_Select_Charmap");
        bound.getCharIndex = Platform::bindFunction<decltype(&FT_Get_Char_Index)>(freeType, "FT_Get_Char_Index");
        bound.loadGlyph = Platform::bindFunction<decltype(&FT_Load_Glyph)>(freeType, "FT_Load_Glyph");
        bound.errorString = Platform::bindFunction<decltype(&FT_Error_String)>(freeType, "FT_Error_String");
        bound.initLoadConfigAndFonts = Platform::bindFunction<decltype(&FcInitLoadConfigAndFonts)>(fontconfig, "FcInitLoadConfigAndFonts");
        bound.configDestroy = Platform::bindFunction<decltype(&FcConfigDestroy)>(fontconfig, "FcConfigDestroy");
        bound.fini = Platform::bindFunction<decltype(&FcFini)>(fontconfig, "FcFini");
        bound.patternCreate = Platform::bindFunction<decltype(&FcPatternCreate)>(fontconfig, "FcPatternCreate");
        bound.patternDestroy = Platform::bindFunction<decltype(&FcPatternDestroy)>(fontconfig, "FcPatternDestroy");
        bound.patternAddString = Platform::bindFunction<decltype(&FcPatternAddString)>(fontconfig, "FcPatternAddString");
        bound.patternAddInteger = Platform::bindFunction<decltype(&FcPatternAddInteger)>(fontconfig, "FcPatternAddInteger");
        bound.patternAddBool = Platform::bindFunction<decltype(&FcPatternAddBool)>(fontconfig, "FcPatternAddBool");
        bound.configSubstitute = Platform::bindFunction<decltype(&FcConfigSubstitute)>(fontconfig, "FcConfigSubstitute");
        bound.defaultSubstitute = Platform::bindFunction<decltype(&FcDefaultSubstitute)>(fontconfig, "FcDefaultSubstitute");
        bound.fontMatch = Platform::bindFunction<decltype(&FcFontMatch)>(fontconfig, "FcFontMatch");
        bound.patternGetString = Platform::bindFunction<decltype(&FcPatternGetString)>(fontconfig, "FcPatternGetString");
        bound.patternGetInteger = Platform::bindFunction<decltype(&FcPatternGetInteger)>(fontconfig, "FcPatternGetInteger");
        bound.configGetFonts = Platform::bindFunction<decltype(&FcConfigGetFonts)>(fontconfig, "FcConfigGetFonts");
        bound.configAppFontAddFile = Platform::bindFunction<decltype(&FcConfigAppFontAddFile)>(fontconfig, "FcConfigAppFontAddFile");
        return bound;
    }();
    // A new member of the table needs its own test in this chain, or a null pointer could reach a
    // caller that trusts the table.
    return api.initFreeType &&
                   api.doneFreeType &&
                   api.newFace &&
                   api.doneFace &&
                   api.requestSize &&
                   api.selectCharmap &&
                   api.getCharIndex &&
                   api.loadGlyph &&
                   api.errorString &&
                   api.initLoadConfigAndFonts &&
                   api.configDestroy &&
                   api.fini &&
                   api.patternCreate &&
                   api.patternDestroy &&
                   api.patternAddString &&
                   api.patternAddInteger &&
                   api.patternAddBool &&
                   api.configSubstitute &&
                   api.defaultSubstitute &&
                   api.fontMatch &&
                   api.patternGetString &&
                   api.patternGetInteger &&
                   api.configGetFonts &&
                   api.configAppFontAddFile
               ? &api
               : nullptr;
}

/// FreeType's library and the default GUI font, for the life of the process.
struct FontSystem
{
    // Set before the constructor body runs, which relies on it. A non-null library or config below
    // therefore implies a non-null api.
    const FontApi* api = fontApi();
    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    // Owned here and lent to each FreeTypeFont that falls back to it, so no font may close it.
    FT_Face stockFace = nullptr;
    bool stockTried = false;
    std::uint32_t stockHeight = 0, stockAscent = 0;

    // The two libraries start independently: if FreeType fails to start, the fontconfig
    // configuration is still loaded, and the reverse.
    FontSystem()
    {
        if (!api)
            return;
        if (api->initFreeType(&library) != 0)
            library = nullptr;
        config = api->initLoadConfigAndFonts();
    }
    // The order matters: the face goes before the FreeType library that owns it, since closing the
    // library frees its faces, and the configuration goes before fontconfig shuts down.
    ~FontSystem()
    {
        if (!api)
            return;
        if (stockFace)
            api->doneFace(stockFace);
        if (library)
            api->doneFreeType(library);
        if (config)
            api->configDestroy(config);
        api->fini();
    }
};

// Built on first use and destroyed at process exit. A font with its own face must be deleted
// before that, because its destructor comes back here and its face belongs to this library.
FontSystem& fonts()
{
    static FontSystem sFonts;
    return sFonts;
}

/// FreeType's 256 grey levels as the 65 levels (0..64) the font cache
/// expects, each stored as min(4v, 255).
struct CoverageTable
{
    std::uint8_t level[256];
    constexpr CoverageTable() : level()
    {
        for (unsigned g = 0; g < 256; ++g)
        {
            // Adding 127 rounds to the nearest of the 64 steps. Level 2 gives 255 / 255 = 1,
            // stored as 4; level 128 gives 8319 / 255 = 32, stored as 128; level 255 gives 64,
            // whose 256 would wrap to 0 in a byte and is held at 255.
            const unsigned v = (g * 64u + 127u) / 255u;
            level[g] = static_cast<std::uint8_t>(v * 4u > 255u ? 255u : v * 4u);
        }
    }
};
constexpr CoverageTable kCoverage;

// The length test comes first, as the pointer arithmetic would otherwise start before the text. A
// text equal to the suffix also matches.
bool endsWithNoCase(const std::string& text, const char* suffix)
{
    const std::size_t length = std::strlen(suffix);
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, suffix) == 0;
}

/// The file and face index fontconfig picks for the request; false when none.
bool matchFace(const std::string& family, std::uint32_t weight, bool italic, std::string& file, int& index)
{
    // A null config covers both missing libraries and a failed fontconfig start, and it keeps the
    // api pointer from being used when it is null.
    FcConfig* config = fonts().config;
    FcPattern* pattern = config ? fonts().api->patternCreate() : nullptr;
    if (!pattern)
        return false;
    fonts().api->patternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Only two weights are asked for: 700 and up is bold, and anything lower, including the 0 that
    // create uses for a plain name, is regular.
    fonts().api->patternAddInteger(pattern, FC_WEIGHT, weight >= 700 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fonts().api->patternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Bitmap-only fonts come in fixed sizes, while openFace has to scale to any cell height.
    fonts().api->patternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before the match: the first applies the configuration's
    // aliases and rules, the second fills in what is still unset. The match is then the nearest
    // font, so an unknown family usually still yields a file.
    fonts().api->configSubstitute(config, pattern, FcMatchPattern);
    fonts().api->defaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fonts().api->fontMatch(config, pattern, &result);
    fonts().api->patternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* path = nullptr;
    const bool found = fonts().api->patternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    // The path belongs to the matched pattern, so it is copied before that pattern is destroyed.
    if (found)
        file = reinterpret_cast<const char*>(path);
    if (fonts().api->patternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    fonts().api->patternDestroy(match);
    return found;
}

/// Opens the face and sizes it to the cell height; the FreeType error, or 0.
FT_Error openFace(const std::string& file, int index, std::uint32_t size, FT_Face& face)
{
    // The face is null on every failing path, so the caller has something to close only when the
    // result is 0.
    face = nullptr;
    if (!fonts().library)
        return FT_Err_Invalid_Library_Handle;
    // FreeType's pixel sizes are 16-bit.
    if (size > 0xFFFF)
        return FT_Err_Invalid_Pixel_Size;
    FT_Error error = fonts().api->newFace(fonts().library, file.c_str(), index, &face);
    if (error)
    {
        face = nullptr;
        return error;
    }
    FT_Size_RequestRec request = {};
    // A cell request fits ascender plus descender to the height, where a nominal one would fit the
    // em square. The width stays 0, so the horizontal scale follows the vertical.
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    // FreeType takes 26.6 fixed point, 64 units to the pixel: a size of 16 becomes 1024.
    request.height = static_cast<FT_Long>(size) * 64;
    error = fonts().api->requestSize(face, &request);
    // getCharInfo looks glyphs up by Unicode value, so a face without a Unicode map is refused
    // here.
    if (!error)
        error = fonts().api->selectCharmap(face, FT_ENCODING_UNICODE);
    if (error)
    {
        fonts().api->doneFace(face);
        face = nullptr;
    }
    return error;
}

// Ascent and descent are each rounded up to whole pixels so that no row is cut off. With an
// ascender of 813 and a descender of -211 they are 13 and 4, so the height is 17 although the sum
// is exactly 16 pixels.
void cellMetrics(FT_Face face, std::uint32_t& height, std::uint32_t& ascent)
{
    const FT_Size_Metrics& metrics = face->size->metrics;
    ascent = static_cast<std::uint32_t>((metrics.ascender + 63) >> 6);
    const std::uint32_t descent = static_cast<std::uint32_t>((-metrics.descender + 63) >> 6);
    height = ascent + descent;
}

// Opens the default face on the first call and hands out the same one afterwards. Without one, the
// result is null and both metrics are 0.
FT_Face stockFace(std::uint32_t& height, std::uint32_t& ascent)
{
    FontSystem& system = fonts();
    if (!system.stockTried)
    {
        // Set before the attempt, so a failure is remembered and not tried again for each font
        // that falls back.
        system.stockTried = true;
        std::string file;
        int index = 0;
        if (matchFace(FreeTypeFont::DefaultGuiFamily, 0, false, file, index) &&
            openFace(file, index, FreeTypeFont::DefaultGuiSize, system.stockFace) == 0)
            cellMetrics(system.stockFace, system.stockHeight, system.stockAscent);
    }
    height = system.stockHeight;
    ascent = system.stockAscent;
    return system.stockFace;
}
} // namespace

// The stock face is shared with other fonts and stays open; only a face this font opened itself is
// closed.
FreeTypeFont::~FreeTypeFont()
{
    if (mFace && !mStock)
        fonts().api->doneFace(mFace);
}

// True does not mean the requested font was found: when it cannot be opened, the errors are logged
// and the stock face stands in. False is left for an empty name, a zero size, or no stock face
// either.
bool FreeTypeFont::create(const char* name, std::uint32_t size, std::uint32_t charset)
{
    if (!name || !*name || size == 0)
        return false;
    // The charset takes no part in choosing the face; it only appears in the error message.
    if (charset >= 20)
        charset = 0;

    // The suffixes come off the raw end of the name, blanks not trimmed.
    std::string face = name;
    mWeight = 0;
    mItalic = false;
    // Repeats until a pass strips nothing, so the suffixes may come in either order.
    // "ArialBoldItalic" loses Italic, then Bold, and leaves "Arial". "Arial Bold Italic" stops at
    // "Arial Bold " with its trailing blank, italic but with weight 0.
    for (bool found = true; found;)
    {
        found = false;
        if (endsWithNoCase(face, "Bold"))
        {
            mWeight = 700;
            face.resize(face.size() - 4);
            found = true;
        }
        if (endsWithNoCase(face, "Italic"))
        {
            mItalic = true;
            face.resize(face.size() - 6);
            found = true;
        }
    }
    mFaceName = face;

    std::string file;
    int index = 0;
    // Preset so that a failed match, which never reaches openFace, takes the same error path.
    FT_Error error = FT_Err_Cannot_Open_Resource;
    FT_Face opened = nullptr;
    if (matchFace(face, mWeight, mItalic, file, index))
        error = openFace(file, index, size, opened);
    if (!error)
    {
        mFace = opened;
        mStock = false;
        cellMetrics(mFace, mHeight, mAscent);
        return true;
    }

    // The text can be null even with the libraries loaded, as FreeType may be built without its
    // error strings.
    const char* reason = fonts().api ? fonts().api->errorString(error) : nullptr;
    Con::errorLine("%s - failed to create %s %u (%u), Windows error message is: %s", "WinFont::create",
                   face.c_str(), size, charset, reason ? reason : "unknown FreeType error");
    Con::errorLine("Unicode used = %d", 1);
    Con::errorLine("CreateFont params were: %u, 0, 0, 0, %u, %u, 0, 0, %d, %d, 0, %d, 0, %s", size, mWeight,
                   mItalic ? 1u : 0u, 1, 4, 2, face.c_str());
    // The metrics become those of the stock face at its own default size, not the requested one,
    // while the stored name, weight and slant still describe the request.
    mFace = stockFace(mHeight, mAscent);
    mStock = true;
    return mFace != nullptr;
}

// The name comes from the face actually opened, so after a substitution it can differ from the
// name asked for.
std::string FreeTypeFont::getFamilyName() const
{
    return mFace && mFace->family_name ? mFace->family_name : "";
}

std::string FreeTypeFont::getStyleName() const
{
    return mFace && mFace->style_name ? mFace->style_name : "";
}

// The result is a reference to one member that the next call overwrites, so copy what is needed
// before asking for another character. Without a face, or when the glyph fails to load, it holds
// the defaults.
PlatformFont::CharInfo& FreeTypeFont::getCharInfo(char16_t ch)
{
    mInfo = CharInfo{};
    if (!mFace)
        return mInfo;
    // A character the face lacks gives glyph 0, which is loaded like any other and normally draws
    // the font's missing-glyph box.
    const FT_UInt glyph = fonts().api->getCharIndex(mFace, ch);
    if (fonts().api->loadGlyph(mFace, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return mInfo;
    const FT_GlyphSlot slot = mFace->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Rounds 26.6 fixed point to the nearest pixel: an advance of 500 is 532 >> 6 = 8.
    const std::int32_t advance = static_cast<std::int32_t>((slot->advance.x + 32) >> 6);
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !bitmap.buffer)
    {
        // No outline (a blank): only the advance.
        if (advance != 0)
        {
            mInfo.xIncrement = advance;
            mInfo.bitmapIndex = 0;
        }
        return mInfo;
    }
    mInfo.width = bitmap.width;
    mInfo.height = bitmap.rows;
    mInfo.xOrigin = slot->bitmap_left;
    // Measured upwards from the baseline to the bitmap's top row.
    mInfo.yOrigin = slot->bitmap_top;
    mInfo.xIncrement = advance;
    // The whole glyph is copied, however large.
    mInfo.bitmapData = new std::uint8_t[static_cast<std::size_t>(bitmap.width) * bitmap.rows];
    // Rendered outlines have 256 grey levels; anything else is rescaled first.
    const unsigned grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1u : 255u;
    for (unsigned row = 0; row < bitmap.rows; ++row)
    {
        // The source steps by its pitch, which is signed and may include padding, while the target
        // rows are packed at exactly the glyph's width.
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::uint8_t* target = mInfo.bitmapData + static_cast<std::size_t>(row) * bitmap.width;
        if (grays == 255u)
        {
            for (unsigned x = 0; x < bitmap.width; ++x)
                target[x] = kCoverage.level[source[x]];
            continue;
        }
        for (unsigned x = 0; x < bitmap.width; ++x)
        {
            // The same rounding as the table, for other ranges: with 16 grey levels the top value
            // is 15, and a source of 8 gives 519 / 15 = 34, stored as 136. Values above the top
            // are clamped first.
            const unsigned level = (std::min<unsigned>(source[x], grays) * 64u + grays / 2) / grays;
            target[x] = static_cast<std::uint8_t>(std::min(level * 4u, 255u));
        }
    }
    return mInfo;
}

// Returns how many faces the file added, or 0 when nothing was registered. The faces join the
// configuration matchFace searches, so fonts created later can find them.
std::uint32_t FreeTypeFont::addApplicationFont(const char* path)
{
    FcConfig* config = fonts().config;
    if (!config || !path || !*path)
        return 0;
    // Only a regular file is a font file: fontconfig would take a folder and
    // register every font under it.
    std::error_code error;
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error))
        return 0;
    // Count the faces first: fontconfig reports success for a file it
    // cannot read as a font.
    FcFontSet* before = fonts().api->configGetFonts(config, FcSetApplication);
    // The count is taken now because the set belongs to the configuration and may change with the
    // add. There may be no set before the first file, which counts as 0.
    const int countBefore = before ? before->nfont : 0;
    if (!fonts().api->configAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path)))
        return 0;
    FcFontSet* after = fonts().api->configGetFonts(config, FcSetApplication);
    const int countAfter = after ? after->nfont : 0;
    // A collection can add several faces: 2 before and 5 after returns 3.
    return countAfter > countBefore ? static_cast<std::uint32_t>(countAfter - countBefore) : 0;
}

// ---- The platform's font entry points: FreeType unless a factory stands in ----

namespace
{
PlatformFont::Factory gPlatformFontFactory = nullptr;
} // namespace

// Returns the factory it replaces so the caller can put it back; passing null brings FreeTypeFont
// back. The pointer has no lock.
PlatformFont::Factory PlatformFont::setFactory(Factory factory)
{
    const Factory previous = gPlatformFontFactory;
    gPlatformFontFactory = factory;
    return previous;
}

// With a factory set, its answer is final: a null from it is returned without trying FreeType.
// Otherwise the caller receives a newly allocated font, or null when create fails.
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

// Goes to fontconfig even while a factory is set.
std::uint32_t PlatformFont::addFontFile(const char* path)
{
    return FreeTypeFont::addApplicationFont(path);
}
