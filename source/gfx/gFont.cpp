// GFont: creation, glyph loading and packing, measuring and line breaking.
#include "gfx/gFont.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/resource.h"
#include "core/resourceManager.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/strings/unicode.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureProfile.h"
#include "platform/platformFont.h"
#include "platform/platformUserFolders.h"
#include "platform/posixVolume.h"

// Turns a face, size and character set into a shared font and measures text with it. GFont::create
// looks for a font already registered under the cache path, then a cache file, then a fresh
// platform font, then another face. Glyphs arrive lazily: measuring, line breaking and getCharInfo
// go through ensureCharLoaded, which rasterises one code, packs it into the current sheet and
// enters it in mRemap. Packing works from a cursor of sheet, x and y that addSheet resets. A newly
// loaded glyph marks the font for saving, and the destructor then writes the cache file.
GFXTexProfile GFXFontTextureProfile("GFXFontTextureProfile", GFXTexProfile::DiffuseMap,
                                    GFXTexProfile::KeepSize | GFXTexProfile::NoMips | GFXTexProfile::Static |
                                        GFXTexProfile::KeepBitmap);

namespace
{
/// The font preferences, read at the first create of the run.
struct FontPreferences
{
    bool loaded = false;
    bool disableCache = false;
    bool safeFonts = false;
    bool debugLogging = false;
};

// One set of values serves the whole process. Whichever caller comes first, be it create, load or
// ensureCharLoaded, triggers the read, and later changes to the console variables go unnoticed
// until refreshPreferences clears the flag.
FontPreferences& fontPreferences()
{
    static FontPreferences sPreferences;
    if (!sPreferences.loaded)
    {
        sPreferences.loaded = true;
        sPreferences.disableCache = Con::getVariableBool("$pref::GUI::disableFontCache");
        sPreferences.safeFonts = Con::getVariableBool("$pref::GUI::safeFonts");
        sPreferences.debugLogging = Con::getVariableBool("$pref::GUI::enableDebugFontLogging");
    }
    return sPreferences;
}

/// The other face to try when the platform cannot make one; null when none.
const char* fontAlternativeFace(const char* face)
{
    // The comparison ignores case, so a returned name can itself be looked up again: "lucida
    // console" leads to "Monaco", that to "Courier", and Courier has no entry, which ends the
    // chain. Any pair added here must keep the chain free of loops, because createFontResource
    // follows it recursively.
    if (strcasecmp(face, "arial") == 0)
        return "Helvetica";
    if (strcasecmp(face, "lucida console") == 0)
        return "Monaco";
    if (strcasecmp(face, "monaco") == 0)
        return "Courier";
    return nullptr;
}

// Calls itself with the next face when the platform cannot make the current one. The recursive
// call passes alternative as true, which switches off the safe-font override, and the recursion
// ends at the first face that works or has no alternative.
Resource<GFont> createFontResource(const char* faceName, std::uint32_t size, const char* cacheDirectory,
                                   std::uint32_t charset, bool alternative)
{
    const FontPreferences& preferences = fontPreferences();
    // An alternative face keeps its name even with safe fonts on: asking for
    // "arial" again would never end on a system that cannot make it.
    const char* face = preferences.safeFonts && !alternative ? "arial" : (faceName ? faceName : "");
    if (preferences.debugLogging)
        Con::printLine("GFont::create: %s %d", face, int(size));
    if (!cacheDirectory)
        cacheDirectory = Con::getVariableText("$GUI::fontCacheDirectory");
    const String folder = GFont::cacheFolder(cacheDirectory);
    const char* charsetName = getCharSetName(charset);
    // The path doubles as the font's identity in the resource manager, so face, size, character
    // set and folder all have to be part of it. Leaving one out would hand a caller a font made
    // for other settings.
    const Quenor::Path path(String::format("%s/%s %d (%s).uft", folder.c_str(),
                                           GFont::safeFileFace(face).c_str(), int(size), charsetName));

    ResourceManager& manager = ResourceManager::get();
    if (Resource<GFont> existing = manager.find(path); !existing.isNull())
        return existing;

    // A cache file that exists but does not load is not fatal: control falls through to the
    // platform font below, and a font is built from scratch for the same path.
    if (!preferences.disableCache && Quenor::FS::isFile(path))
    {
        Resource<GFont> loaded = manager.load(path);
        if (!loaded.isNull())
        {
            loaded->setCachePath(path);
            return loaded;
        }
        Con::printLine("%s - font file failed to load.", "GFont::create");
    }

    if (PlatformFont* platformFont = PlatformFont::createPlatformFont(face, size, charset))
    {
        // The cache folder is there before the font is watched and written.
        if (!preferences.disableCache)
            (void)Quenor::FS::createPath(path);
        auto* font = new GFont;
        font->adoptPlatformFontForCreate(platformFont, face, size, charset, path, !preferences.disableCache);
        Resource<GFont> handle;
        handle.assignAndCreate(manager.load(path), font);
        return handle;
    }

    Con::printLine("%s - failed creating platform font: %s %d (%s). Trying alternative fonts.",
                   "GFont::create", face, int(size), charsetName);
    const char* other = fontAlternativeFace(face);
    if (!other)
    {
        Con::errorLine("%s - Failed to pick alternative font face, returning nullptr!", "GFont::create");
        return Resource<GFont>();
    }
    Con::printLine("%s - Creating alternative platform font: %s %d (%s).", "GFont::create", other, int(size),
                   charsetName);
    // The recursive call builds its path from the other face, so the font made here is named after
    // the face that really supplied the glyphs and not after the one asked for.
    Resource<GFont> handle = createFontResource(other, size, cacheDirectory, charset, true);
    if (handle.isNull())
        Con::errorLine("%s - Failed creating even alternative platform font: %s %d (%s), returning nullptr!",
                       "GFont::create", other, int(size), charsetName);
    return handle;
}
} // namespace

template <>
ResourceBase::Signature Resource<GFont>::signature()
{
    return makeSignature('f', 'o', 'n', 't');
}

template <>
void* Resource<GFont>::create(const Quenor::Path& path)
{
    return GFont::load(path);
}

// ---- Life -------------------------------------------------------------------------

GFont::GFont() : mRemap(new std::int32_t[RemapSize])
{
    std::fill_n(mRemap.get(), RemapSize, -1);
}

GFont::~GFont()
{
    // Saving comes before releaseSheets because the sheets hold the packed pixels; glyphs read
    // from a cache file keep no copy of their own.
    if (mNeedsSave)
    {
        // A cache file that cannot be opened (a folder outside the mounted
        // roots, say) is simply not written: the font is rasterised again
        // next time. Whole or not at all: a cache cut short would be read as
        // fonts, and one that was opened but not written through is said.
        SafeFileWrite file(mCachePath.getFullPath());
        if (file.open() && (!write(file.stream()) || !file.commit()))
            Con::errorLine("GFont - could not write the font cache file '%s'",
                           SafeFileWrite::shownPath(mCachePath.getFullPath()).c_str());
    }
    releaseSheets();
}

String GFont::cacheFolder(const char* configured)
{
    // An empty string counts as not configured, just like null, since an unset console variable
    // may arrive in either form.
    if (configured && *configured)
        return String(configured);
    // Without a folder of its own the cache would land in the file-system
    // root: the game's font folder when the game folder can be written, else
    // the user's. Nothing is made here; writing a cache file makes its folder.
    Quenor::Path native;
    if (Quenor::FS::getNativePath(Quenor::FS::getMountSystem().makeAbsolute(Quenor::Path("game:/")),
                                  native) &&
        !native.getFullPath().isEmpty() && Platform::verifyWriteAccess(native))
        return String("game:/core/fonts");
    const InternedString data = Platform::getUserDataDirectory();
    if (data.isNull() || !*data.c_str())
        return String();
    // The program name goes through safeFileFace as well, so a slash in it becomes an underscore
    // and cannot add a folder level.
    const char* app = Con::getVariableText("$appName");
    // A native folder is named through the drive the mount system maps to "/".
    return String::format("c:%s/%s/fonts", data.c_str(), safeFileFace(app && *app ? app : "Quenor").c_str());
}

Resource<GFont> GFont::create(const char* faceName, std::uint32_t size, const char* cacheDirectory,
                              std::uint32_t charset)
{
    return createFontResource(faceName, size, cacheDirectory, charset, false);
}

// The unique_ptr owns the font until the last line, so each early return frees the partly read
// font; release then passes ownership to the caller.
GFont* GFont::load(const Quenor::Path& path)
{
    if (fontPreferences().debugLogging)
        Con::printLine("GFont::load: %s", path.getFullPath().c_str());
    std::unique_ptr<FileStream> stream(
        FileStream::createAndOpen(path.getFullPath(), Quenor::FS::AccessMode::Read));
    if (!stream)
        return nullptr;
    auto font = std::make_unique<GFont>();
    font->mCachePath = path;
    if (!font->read(*stream))
    {
        Con::errorLine("GFont::load - error reading '%s'", path.getFullPath().c_str());
        return nullptr;
    }
    // This has to follow read, because face, size and character set come from the file. The
    // platform font is needed even with a full cache file: it supplies any code the file does not
    // hold.
    PlatformFont* platformFont =
        PlatformFont::createPlatformFont(font->mFaceName.c_str(), font->mSize, font->mCharset);
    if (!platformFont)
    {
        Con::errorLine("GFont::load - error creating platform font for '%s'", path.getFullPath().c_str());
        return nullptr;
    }
    font->mPlatformFont.reset(platformFont);
    return font.release();
}

String GFont::safeFileFace(const char* faceName)
{
    std::string face = faceName ? faceName : "";
    // Only characters already passed are changed, so the look ahead sees the original text. "../x"
    // becomes "_._x": the first dot is followed by a dot, the second by a slash, and the slash is
    // replaced in its turn. A single dot, as in "a.b", stays.
    for (std::size_t i = 0; i < face.size(); ++i)
    {
        if (face[i] == '/' || face[i] == '\\')
            face[i] = '_';
        else if (face[i] == '.' && i + 1 < face.size() && face[i + 1] == '.')
            face[i] = '_';
    }
    return String(face.c_str());
}

void GFont::refreshPreferences()
{
    // Clearing the flag is enough, as the next call overwrites the other three values. Fonts that
    // already exist follow the new disableCache value when they load their next glyph.
    fontPreferences().loaded = false;
    (void)fontPreferences();
}

void GFont::adoptPlatformFontForCreate(PlatformFont* font, const char* faceName, std::uint32_t size,
                                       std::uint32_t charset, const Quenor::Path& path, bool needsSave)
{
    // From here the font owns the platform font and deletes it with itself; the raw pointer stays
    // valid for the metric calls below.
    mPlatformFont.reset(font);
    mCachePath = path;
    mFaceName = faceName;
    mSize = size;
    mCharset = charset;
    mHeight = font->getFontHeight();
    mBaseline = font->getFontBaseLine();
    mAscent = mBaseline;
    // Both values are unsigned, so a baseline at or below the font's bottom edge must give 0
    // rather than wrap. Height 16 and baseline 13 give a descent of 3; height 10 and baseline 12
    // give 0.
    mDescent = mHeight > mBaseline ? mHeight - mBaseline : 0;
    mNeedsSave = needsSave;
}

// ---- Glyphs -----------------------------------------------------------------------

bool GFont::isValidChar(char16_t code) const
{
    // Tab is code 9 and so never counts as valid here, which is why measuring and line breaking
    // handle it apart. Newline is 10 and passes this limit.
    if (code < 10)
        return false;
    return mRemap[code] != -1 || (mPlatformFont && mPlatformFont->isValidChar(code));
}

// Moves one glyph from the platform font into mGlyphs. A false result changes nothing in the font,
// so an unsupported code is asked for again on each use.
bool GFont::ensureCharLoaded(char16_t code)
{
    if (mRemap[code] != -1)
        return true;
    if (!mPlatformFont || !mPlatformFont->isValidChar(code))
        return false;
    // The remap table holds signed indices; a full table has one per code.
    if (mGlyphs.size() >= RemapSize)
        return false;

    std::lock_guard<std::mutex> lock(mMutex);
    PlatformFont::CharInfo& info = mPlatformFont->getCharInfo(code);
    GlyphInfo glyph;
    glyph.sheetIndex = info.bitmapIndex;
    glyph.sheetX = info.xOffset;
    glyph.sheetY = info.yOffset;
    glyph.width = info.width;
    glyph.height = info.height;
    glyph.originX = info.xOrigin;
    glyph.originY = info.yOrigin;
    glyph.advance = info.xIncrement;
    if (info.bitmapData)
    {
        if (info.width > 0 && info.height > 0)
            glyph.pixels.assign(info.bitmapData, info.bitmapData + std::size_t{info.width} * info.height);
        // The glyph has its own copy by now. The platform font's buffer is freed here, and the
        // pointer is cleared because info refers to the platform font's own record, which must not
        // keep a dangling address.
        delete[] info.bitmapData;
        info.bitmapData = nullptr;
    }
    // Glyphs without pixels, such as a space, take no room on a sheet but are still stored, since
    // their advance counts in measuring. Packing must come before the move into mGlyphs because it
    // fills in the sheet position and may cut the size.
    if (!glyph.pixels.empty())
        packGlyph(glyph);
    mGlyphs.push_back(std::move(glyph));
    mRemap[code] = std::int32_t(mGlyphs.size() - 1);
    // The cache file no longer matches the font once a glyph is added, so the destructor has to
    // write it again unless caching is off.
    mNeedsSave = !fontPreferences().disableCache;
    return true;
}

// The reference points into mGlyphs, and loading another glyph can make that vector reallocate.
// Use the record before the next load, or copy it. Codes that cannot be supplied share one static
// blank record with an advance of 0.
const GFont::GlyphInfo& GFont::getCharInfo(char16_t code, bool verbose)
{
    static const GlyphInfo sBlank;
    if (mRemap[code] != -1)
    {
        if (verbose)
            Con::printLine("GFont::getCharInfo - font %s %d, character %d is already in remap table.",
                           mFaceName.c_str(), int(mSize), int(code));
    }
    else
    {
        if (verbose)
            Con::printLine(
                "GFont::getCharInfo - font %s %d, character %d is not in remap table, tried to load "
                "char info.",
                mFaceName.c_str(), int(mSize), int(code));
        (void)ensureCharLoaded(code);
    }
    // The entry is read again because the load above may have filled it. It is still -1 if the
    // load failed, and the range check also covers an index beyond the glyph table.
    const std::int32_t index = mRemap[code];
    return index >= 0 && std::uint32_t(index) < mGlyphs.size() ? mGlyphs[std::size_t(index)] : sBlank;
}

// Fills a sheet in rows from left to right and top to bottom, opening a new sheet when the next
// row does not fit. The caller must supply width times height bytes in glyph.pixels.
void GFont::packGlyph(GlyphInfo& glyph)
{
    // Rows are as high as the font; a font taller than a sheet still packs
    // one row per sheet instead of opening two sheets per glyph.
    const std::uint32_t rowHeight =
        std::min(mPlatformFont ? mPlatformFont->getFontHeight() : mHeight, SheetSize - 1);
    const std::uint32_t width = glyph.width;
    // The sums are 64 bits wide because the cursor starts at 0xFFFFFFFF before the first sheet
    // exists, and a 32-bit sum would wrap to a small, valid-looking position.
    std::uint64_t nextX = std::uint64_t{mPackX} + width;
    std::uint64_t nextY = std::uint64_t{mPackY} + rowHeight;
    // Sheets of another format (an imported strip) are never packed into.
    if (mPackSheet == -1 || nextY >= SheetSize ||
        mSheets[std::size_t(mPackSheet)].bitmap->getBytesPerPixel() != 1)
    {
        addSheet();
        nextX = width;
        nextY = rowHeight;
    }
    // With rows 20 high, a glyph 30 wide at x 240, y 40 would end at 270, so it moves to x 0, y 60
    // and the row then ends at 80. From y 220 the same step gives y 240 and a row end of 260, so
    // the test below opens a new sheet. A glyph that would end exactly on 256 also moves on.
    if (nextX >= SheetSize)
    {
        mPackX = 0;
        mPackY = std::uint32_t(nextY);
        nextX = width;
        nextY = std::uint64_t{mPackY} + rowHeight;
    }
    if (nextY >= SheetSize)
    {
        addSheet();
        nextX = width;
    }
    glyph.sheetIndex = std::int16_t(mPackSheet);
    glyph.sheetX = mPackX;
    glyph.sheetY = mPackY;
    // An over-wide glyph leaves the cursor at 256 at most, which forces the next glyph onto a new
    // row and keeps the subtraction SheetSize - glyph.sheetX from wrapping.
    mPackX = std::uint32_t(std::min<std::uint64_t>(nextX, SheetSize));

    // A glyph wider than a sheet or taller than its row is cut to the box it
    // was given, so it never reaches another glyph or past the sheet.
    const std::uint32_t keptWidth = std::min(width, SheetSize - glyph.sheetX);
    const std::uint32_t keptHeight = std::min({glyph.height, rowHeight, SheetSize - glyph.sheetY});
    if (keptWidth != width || keptHeight != glyph.height)
    {
        // The kept bytes are repacked tightly because the copy into the sheet uses glyph.width as
        // the source row length. For a glyph 300 wide cut to 256, each source row starts 300 bytes
        // after the last and each kept row 256.
        std::vector<std::uint8_t> kept(std::size_t{keptWidth} * keptHeight);
        for (std::uint32_t row = 0; row < keptHeight; ++row)
            std::memcpy(kept.data() + std::size_t{row} * keptWidth,
                        glyph.pixels.data() + std::size_t{row} * width, keptWidth);
        glyph.pixels = std::move(kept);
        glyph.width = keptWidth;
        glyph.height = keptHeight;
    }

    Sheet& sheet = mSheets[std::size_t(mPackSheet)];
    for (std::uint32_t row = 0; row < glyph.height; ++row)
        std::memcpy(sheet.bitmap->getAddress(std::int32_t(glyph.sheetX), std::int32_t(glyph.sheetY + row)),
                    glyph.pixels.data() + std::size_t{row} * glyph.width, glyph.width);
    refreshSheet(std::uint32_t(mPackSheet));
}

// The new sheet index is right only after appendSheet has run. Callers that hold positions worked
// out from the old cursor must compute them again, as packGlyph does.
void GFont::addSheet()
{
    auto bitmap = std::make_unique<GBitmap>(SheetSize, SheetSize, false, GFXFormatA8);
    // Sheets start fully transparent, so the gaps between glyphs and the unused ends of rows show
    // nothing when drawn.
    std::memset(bitmap->getBits(), 0, bitmap->getByteSize());
    appendSheet(std::move(bitmap), String::format("%s() - (line %d)", "GFont::addSheet", 394));
    mPackX = 0;
    mPackY = 0;
    mPackSheet = std::int32_t(mSheets.size() - 1);
}

void GFont::appendSheet(std::unique_ptr<GBitmap> bitmap, const String& description)
{
    Sheet sheet;
    sheet.bitmap = std::move(bitmap);
    // The font keeps its own pixels, so it packs, saves and measures without
    // a device; the texture (which copies them) exists only with one.
    GFXDevice* device = GFXDevice::get();
    if (device && device->getTextureManager())
        (void)sheet.texture.setFromBitmap(sheet.bitmap.get(), &GFXFontTextureProfile, false, description);
    mSheets.push_back(std::move(sheet));
}

// Runs after each packed glyph and refreshes the whole sheet, not just the glyph's box. A sheet
// made without a device has no texture, so nothing is uploaded or counted for it.
void GFont::refreshSheet(std::uint32_t index)
{
    Sheet& sheet = mSheets[index];
    GFXTextureObject* texture = sheet.texture.getPointer();
    if (!texture)
        return;
    ++mSheetUploads;
    // The texture keeps its own bitmap, separate from the font's, and it must receive the new
    // pixels before the refresh. Size and format are compared first because the copy is a plain
    // block of bytes.
    if (GBitmap* kept = texture->getBitmap(); kept && kept->getByteSize() == sheet.bitmap->getByteSize() &&
                                              kept->getFormat() == sheet.bitmap->getFormat())
        std::memcpy(kept->getBits(), sheet.bitmap->getBits(), kept->getByteSize());
    if (GFXDevice* device = GFXDevice::get(); device && device->getTextureManager())
        device->getTextureManager()->refreshTexture(texture);
}

void GFont::releaseSheets()
{
    mSheets.clear();
}

GFXTextureObject* GFont::getTextureHandle(std::uint32_t index) const
{
    return index < mSheets.size() ? mSheets[index].texture.getPointer() : nullptr;
}

const GBitmap* GFont::getSheetBitmap(std::uint32_t index) const
{
    return index < mSheets.size() ? mSheets[index].bitmap.get() : nullptr;
}

// ---- Measuring --------------------------------------------------------------------

namespace
{
/// A UTF-8 text (at most byteCount bytes of it) as UTF-16, on the stack
/// when short.
class FontWideText
{
public:
    // Null text leaves a null pointer and a count of 0, which measureCore answers with 0. A text
    // of 255 bytes plus its terminator just fits the local buffer; 256 bytes go to the heap.
    FontWideText(const char* text, std::uint32_t byteCount)
    {
        if (!text)
            return;
        const std::size_t length = strnlen(text, byteCount);
        std::string cut(text, length);
        // UTF-8 never needs more UTF-16 units than bytes.
        char16_t* buffer = mLocal;
        if (length + 1 > sizeof(mLocal) / sizeof(mLocal[0]))
        {
            mHeap.resize(length + 1);
            buffer = mHeap.data();
        }
        mCount = utf8ToUtf16(cut.c_str(), buffer, std::uint32_t(length + 1));
        mText = buffer;
    }
    const char16_t* text() const { return mText; }
    std::uint32_t count() const { return mCount; }

private:
    char16_t mLocal[256];
    std::vector<char16_t> mHeap;
    // Points into mLocal or mHeap of the same object, so a copy of a short text would still point
    // at the original's buffer.
    const char16_t* mText = nullptr;
    std::uint32_t mCount = 0;
};
} // namespace

std::uint32_t GFont::tabAdvance()
{
    if (!ensureCharLoaded(u' '))
        return 0;
    const std::int32_t advance = getCharInfo(u' ').advance;
    return advance > 0 ? std::uint32_t(advance) * 3u : 0u;
}

// Adds up the advances of the codes, stopping at count or at a null code. Codes the font cannot
// supply add nothing. Measuring may load glyphs, which is why it is not const.
std::uint32_t GFont::measureCore(const char16_t* text, std::uint32_t count, bool tight)
{
    if (!text || !*text || count == 0)
        return 0;
    // Signed and 64 bits wide, so negative advances can be added and long texts cannot overflow;
    // the result is limited to the unsigned 32-bit range only at the end.
    std::int64_t width = 0;
    std::uint32_t i = 0;
    for (; i < count && text[i]; ++i)
    {
        const char16_t code = text[i];
        if (code == u'\t')
            width += tabAdvance();
        else if (code >= 10 && isValidChar(code) && ensureCharLoaded(code))
            width += getCharInfo(code).advance;
    }
    // The tight width ends at the last glyph's box instead of its advance. Three glyphs with
    // advance 7, the last 5 wide, give 21 + 5 - 7 = 19. If a null code ended the loop early,
    // text[count - 1] is not the last code measured, so the plain width stays.
    if (tight && i == count)
    {
        const char16_t last = text[count - 1];
        if (last >= 10 && isValidChar(last) && ensureCharLoaded(last))
        {
            const GlyphInfo& glyph = getCharInfo(last);
            width += std::int64_t(glyph.width) - glyph.advance;
        }
    }
    return width > 0 ? std::uint32_t(std::min<std::int64_t>(width, 0xFFFFFFFFll)) : 0u;
}

std::uint32_t GFont::measureText(const char16_t* text, std::uint32_t count)
{
    return measureCore(text, count, false);
}

std::uint32_t GFont::measureText(const char* text, std::uint32_t byteCount)
{
    const FontWideText wide(text, byteCount);
    return measureCore(wide.text(), wide.count(), false);
}

std::uint32_t GFont::measureText(const char* text)
{
    return text && *text ? measureText(text, std::uint32_t(std::strlen(text))) : 0u;
}

std::uint32_t GFont::measureTextTight(const char16_t* text, std::uint32_t count)
{
    return measureCore(text, count, true);
}

std::uint32_t GFont::measureTextTight(const char* text, std::uint32_t byteCount)
{
    const FontWideText wide(text, byteCount);
    return measureCore(wide.text(), wide.count(), true);
}

std::uint32_t GFont::measureTextTight(const char* text)
{
    return text && *text ? measureTextTight(text, std::uint32_t(std::strlen(text))) : 0u;
}

// Works through the codes, taking each advance off the room left. A result of 0 is possible for
// non-empty text when the first glyph is too wide, so a caller that loops over lines must make its
// own progress then.
std::uint32_t GFont::findBreak(const char16_t* text, std::uint32_t count, std::uint32_t width,
                               bool breakOnSpace)
{
    if (!text || count == 0)
        return 0;
    std::int64_t room = width;
    std::uint32_t lastSpace = 0;
    for (std::uint32_t i = 0; i < count;)
    {
        char16_t code = text[i];
        if (code == 0)
            return i;
        if (code == u'\t')
            code = u' ';
        // A code without a glyph takes no room but is still counted, so the result stays an index
        // into text.
        if (code < 10 || !isValidChar(code) || !ensureCharLoaded(code))
        {
            ++i;
            continue;
        }
        // Set before the fit test, so a space that itself does not fit still belongs to the line
        // it ends.
        if (code == u' ')
            lastSpace = i + 1;
        const GlyphInfo& glyph = getCharInfo(code);
        // Both the box and the advance must fit. With glyphs of advance 10 and boxes no wider, "ab
        // cd" in a width of 25 leaves 5 after "ab", and the space does not fit: the result is 3
        // with breakOnSpace and 2 without.
        if (std::int64_t(glyph.width) > room || std::int64_t(glyph.advance) > room)
            return breakOnSpace && lastSpace != 0 ? lastSpace : i;
        room -= glyph.advance;
        ++i;
    }
    return count;
}

// Also loads the glyphs of the text on the way. The two vectors are filled in step, so equal
// indices describe the same line; "ab\n\ncd" gives starts 0 and 4 and lengths 2 and 2.
void GFont::splitLines(const char* text, Vector<std::uint32_t>& lineStarts,
                       Vector<std::uint32_t>& lineLengths)
{
    lineStarts.clear();
    lineLengths.clear();
    if (!text || !*text)
        return;
    (void)ensureCharLoaded(u'W');
    const std::uint32_t length = std::uint32_t(std::strlen(text));
    std::uint32_t position = 0;
    while (position < length)
    {
        const std::uint32_t start = position;
        while (position < length && text[position] != '\n')
        {
            std::uint32_t used = 1;
            const std::uint32_t code = decodeUtf8Char(text + position, &used);
            // Glyphs are keyed by a single UTF-16 unit, so code points above 0xFFFF are stepped
            // over without a load; the cast would otherwise turn them into some other character.
            if (code <= 0xFFFF && isValidChar(char16_t(code)))
                (void)ensureCharLoaded(char16_t(code));
            // At least one byte is consumed even if the decoder reports none, or the loop would
            // never end.
            position += std::max(used, 1u);
        }
        // A multi-byte step near the end may pass the length, so the position is pulled back
        // before the line's length is taken from it.
        position = std::min(position, length);
        lineStarts.push_back(start);
        lineLengths.push_back(position - start);
        while (position < length && text[position] == '\n')
            ++position;
    }
}
