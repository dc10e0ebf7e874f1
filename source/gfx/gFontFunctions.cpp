// The font cache's script functions: filling, writing, reporting, exporting,
// importing and duplicating cached fonts.
#include <algorithm>
#include <memory>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "core/resource.h"
#include "core/resourceManager.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "gfx/gFont.h"

namespace
{
/// Code points past the UTF-16 plane wrap onto it in the file format's
/// history; a range is cut there so a huge end cannot run for hours.
constexpr std::uint32_t FontRangeLimit = 0x10000;

constexpr const char* kFontDashes =
    "--------------------------------------------------------------------------";

/// Every live font of the resource manager, in its order.
template <class Visit>
void forEachCachedFont(Visit visit)
{
    // The manager itself keeps the place in the list, as nextResource() takes no argument. A
    // visitor must therefore not start another walk through the resources.
    ResourceManager& manager = ResourceManager::get();
    for (ResourceBase resource = manager.startResourceList(Resource<GFont>::signature()); !resource.isNull();
         resource = manager.nextResource())
    {
        // The list hands out untyped handles; the visitor gets a typed one that has been tested
        // for null, so the visitors below use the font without a check of their own.
        Resource<GFont> font = resource;
        if (!font.isNull())
            visit(font);
    }
}

// Loads the codes from rangeStart up to, but not including, rangeEnd: 65 to 70 loads 65 to 69.
// Equal ends load nothing, and neither does a start at or past FontRangeLimit. The caller must
// have made sure that the font has a platform font.
void fontPopulateRange(GFont& font, std::uint32_t rangeStart, std::uint32_t rangeEnd, const char* caller)
{
    const std::uint32_t end = std::min(rangeEnd, FontRangeLimit);
    // The counter is wider than a character on purpose: a 16-bit one would wrap to 0 after 0xFFFF
    // and not reach an end of 0x10000.
    for (std::uint32_t c = rangeStart; c < end; ++c)
    {
        const char16_t code = char16_t(c & 0xFFFF);
        // An invalid code costs one warning and the loop goes on. A glyph that fails to load does
        // not stop the range either, as the result is dropped.
        if (font.isValidChar(code))
            (void)font.ensureCharLoaded(code);
        else
            Con::warnLine("%s - skipping invalid char 0x%x", caller, c);
    }
}

void fontPopulateFontCacheString(const char* faceName, std::int32_t fontSize, const char* string)
{
    Resource<GFont> font = GFont::create(faceName, std::uint32_t(fontSize), nullptr, 0);
    if (font.isNull())
    {
        Con::errorLine("populateFontCacheString - could not load font '%s %d'", faceName, int(fontSize));
        return;
    }
    // New glyphs are drawn from the platform font. A font that came from its cache file alone can
    // show what it holds but cannot grow.
    if (!font->getPlatformFont())
    {
        Con::errorLine("populateFontCacheString - font '%s %d' has no platform font. Cannot generate more "
                       "characters.",
                       faceName, int(fontSize));
        return;
    }
    // Measuring is used for its side effect: it has to load the glyphs of the text, and the width
    // it returns is not needed. A null string loads nothing.
    if (string)
        (void)font->measureTextTight(string);
}

void fontPopulateFontCacheRange(const char* faceName, std::int32_t fontSize, std::uint32_t rangeStart,
                                std::uint32_t rangeEnd)
{
    Resource<GFont> font = GFont::create(faceName, std::uint32_t(fontSize), nullptr, 0);
    if (font.isNull())
    {
        Con::errorLine("populateFontCacheRange - could not load font '%s %d'", faceName, int(fontSize));
        return;
    }
    // Equal ends pass this test and then load nothing, because the end is excluded. The font has
    // already been created here, so a bad range is reported only for a font that exists.
    if (rangeEnd < rangeStart)
    {
        Con::errorLine("populateFontCacheRange - range start is after end");
        return;
    }
    if (!font->getPlatformFont())
    {
        Con::errorLine("populateFontCacheRange - font '%s %d' has no platform font Cannot generate more "
                       "characters.",
                       faceName, int(fontSize));
        return;
    }
    // This adds to the font in memory; fontWriteFontCache() is the step that stores the cached
    // fonts on disk.
    fontPopulateRange(*font, rangeStart, rangeEnd, "populateFontCacheRange");
}

void fontDumpFontCacheStatus()
{
    Con::printLine("%s", kFontDashes);
    Con::printLine("   Font Cache Usage Report");
    // Fonts are listed in the manager's order, and dumpInfo() prints a block of lines for each.
    forEachCachedFont([](Resource<GFont>& font) { font->dumpInfo(); });
}

void fontWriteFontCache()
{
    Con::printLine("%s", kFontDashes);
    Con::printLine("   Writing font cache to disk");
    // Returning from the visitor ends the work for one font only, so a file that cannot be opened
    // does not keep the remaining fonts from being written.
    forEachCachedFont(
        [](Resource<GFont>& font)
        {
            // A font is written back to the path it is registered under as a resource.
            const String& path = font.getPath().getFullPath();
            SafeFileWrite file(path);
            if (!file.open())
            {
                Con::errorLine("      o Could not open '%s' for write", path.c_str());
                return;
            }
            Con::printLine("      o Writing '%s' to disk...", path.c_str());
            // commit() runs only if the whole font was written. After a failed write it is
            // skipped, so a half-written file does not replace the cache file already there.
            if (!font->write(file.stream()) || !file.commit())
                Con::errorLine("      o Could not write '%s'", path.c_str());
        });
}

void fontPopulateAllFontCacheString(const char* string)
{
    Con::printLine("Populating font cache with string '%s'", string ? string : "");
    forEachCachedFont(
        [string](Resource<GFont>& font)
        {
            // A font that cannot grow is reported and skipped; the walk goes on with the next one.
            if (!font->getPlatformFont())
            {
                Con::errorLine(
                    "populateAllFontCacheString - font '%s' has no platform font. Cannot generate more "
                    "characters.",
                    font.getPath().getFullPath().c_str());
                return;
            }
            if (string)
                (void)font->measureTextTight(string);
        });
}

void fontPopulateAllFontCacheRange(std::uint32_t rangeStart, std::uint32_t rangeEnd)
{
    // Tested once before the walk, so a reversed range gives one message and not one per font.
    if (rangeEnd < rangeStart)
    {
        Con::errorLine("populateAllFontCacheRange - range start is after end!");
        return;
    }
    // Shows the range as it was passed in. An end of 0x20000 is printed like that, although
    // fontPopulateRange() stops after 0xFFFF.
    Con::printLine("Populating font cache with range 0x%x to 0x%x", rangeStart, rangeEnd);
    forEachCachedFont(
        [rangeStart, rangeEnd](Resource<GFont>& font)
        {
            const char* path = font.getPath().getFullPath().c_str();
            if (!font->getPlatformFont())
            {
                Con::errorLine(
                    "populateAllFontCacheRange - font '%s' has no platform font. Cannot generate more "
                    "characters.",
                    path);
                return;
            }
            Con::printLine("   o Populating font '%s'", path);
            fontPopulateRange(*font, rangeStart, rangeEnd, "populateAllFontCacheRange");
        });
}

void fontExportCachedFont(const char* faceName, std::int32_t fontSize, const char* fileName,
                          std::int32_t padding, std::int32_t kerning)
{
    Resource<GFont> font = GFont::create(faceName, std::uint32_t(fontSize), nullptr, 0);
    if (font.isNull())
    {
        Con::errorLine("exportCachedFont - could not load font '%s %d'", faceName, int(fontSize));
        return;
    }
    // The last argument turns the progress messages off. A font without sheets then returns
    // silently and writes no file, while errors are still printed.
    font->exportStrip(fileName, padding, kerning, false);
}

void fontImportCachedFont(const char* faceName, std::int32_t fontSize, const char* fileName,
                          std::int32_t padding, std::int32_t kerning)
{
    Resource<GFont> font = GFont::create(faceName, std::uint32_t(fontSize), nullptr, 0);
    if (font.isNull())
    {
        Con::errorLine("importCachedFont - could not load font '%s %d'", faceName, int(fontSize));
        return;
    }
    // Changes the font in memory only, and leaves it as it was if the strip is refused. The cache
    // file keeps the old glyphs until the font is written.
    font->importStrip(fileName, padding, kerning);
}

// Writes an existing font to a second cache file under a new name. The loaded font is not changed,
// and write() stores its own face name, so the new name appears only in the file name.
void fontDuplicateCachedFont(const char* oldFontName, std::int32_t oldFontSize, const char* newFontName)
{
    const String folder = GFont::cacheFolder(Con::getVariableText("$GUI::fontCacheDirectory"));
    // A new name of Menu at size 14 gives a file called "Menu 14 (ansi).uft" in the cache folder,
    // provided safeFileFace() leaves the name as it is. The size is that of the old font, as the
    // copy is not scaled.
    const String path = String::format("%s/%s %d (%s).uft", folder.c_str(),
                                       GFont::safeFileFace(newFontName).c_str(), int(oldFontSize), "ansi");
    Resource<GFont> font = GFont::create(oldFontName, std::uint32_t(oldFontSize), nullptr, 0);
    if (font.isNull())
    {
        Con::errorLine(" o Couldn't find font : %s", oldFontName);
        return;
    }
    // Opened only after the font has been found, so a wrong font name does not touch the target
    // file.
    SafeFileWrite file(path);
    if (!file.open())
    {
        Con::errorLine("      o Could not open '%s' for write", path.c_str());
        return;
    }
    Con::printLine("      o Writing duplicate font '%s' to disk...", path.c_str());
    // The same order as in fontWriteFontCache(): a failed write skips the commit.
    if (!font->write(file.stream()) || !file.commit())
        Con::errorLine("      o Could not write '%s'", path.c_str());
}
} // namespace

// The first argument is the name scripts use and the second is the function that runs. The
// signature is plain text, so it must be kept in step by hand: S32 and U32 there stand for the
// 32-bit signed and unsigned parameters of the function.
ENGINE_SCRIPT_FUNCTION(
    populateFontCacheString, fontPopulateFontCacheString,
    "void populateFontCacheString( const char *faceName, S32 fontSize, const char *string )",
    "Populate the font cache for the specified font with characters from the specified string.\n"
    "@param faceName The name of the font face.\n@param fontSize The size of the font in pixels.\n"
    "@param string The string to populate.\n@ingroup Font\n");

// The end point itself is not loaded, so a script that wants code 65535 as well has to pass 65536
// as rangeEnd.
ENGINE_SCRIPT_FUNCTION(
    populateFontCacheRange, fontPopulateFontCacheRange,
    "void populateFontCacheRange( const char *faceName, S32 fontSize, U32 rangeStart, U32 "
    "rangeEnd )",
    "Populate the font cache for the specified font with Unicode code points in the specified "
    "range.\n@param faceName The name of the font face.\n@param fontSize The size of the font in "
    "pixels.\n@param rangeStart The start Unicode point.\n@param rangeEnd The end Unicode point.\n"
    "@note We only support BMP-0, so code points range from 0 to 65535.\n@ingroup Font\n");

// Functions without parameters are registered with the variant ending in 0.
ENGINE_SCRIPT_FUNCTION0(dumpFontCacheStatus, fontDumpFontCacheStatus, "void dumpFontCacheStatus()",
                        "Dumps to the console a full description of all cached fonts, along with info on the "
                        "codepoints each contains.\n@ingroup Font\n");

// Scripts call this after populating or importing, as those functions do not store the fonts
// themselves.
ENGINE_SCRIPT_FUNCTION0(writeFontCache, fontWriteFontCache, "void writeFontCache()",
                        "Force all cached fonts to serialize themselves to the cache.\n@ingroup Font\n");

ENGINE_SCRIPT_FUNCTION(populateAllFontCacheString, fontPopulateAllFontCacheString,
                       "void populateAllFontCacheString( const char *string )",
                       "Populate the font cache for all fonts with characters from the specified string.\n"
                       "@param string The string to populate.\n@ingroup Font\n");

// Takes the same half-open range as populateFontCacheRange: 32 to 127 loads 32 to 126 in the
// cached fonts that have a platform font.
ENGINE_SCRIPT_FUNCTION(
    populateAllFontCacheRange, fontPopulateAllFontCacheRange,
    "void populateAllFontCacheRange( U32 rangeStart, U32 rangeEnd )",
    "Populate the font cache for all fonts with Unicode code points in the specified range.\n"
    "@param rangeStart The start Unicode point.\n@param rangeEnd The end Unicode point.\n"
    "@note We only support BMP-0, so code points range from 0 to 65535.\n@ingroup Font\n");

// The output is PNG data whatever extension the file name has. Negative padding or kerning is
// refused.
ENGINE_SCRIPT_FUNCTION(
    exportCachedFont, fontExportCachedFont,
    "void exportCachedFont( const char *faceName, S32 fontSize, const char *fileName, S32 "
    "padding, S32 kerning )",
    "Export specified font to the specified filename as a PNG.\n@param faceName The name of the "
    "font face.\n@param fontSize The size of the font in pixels.\n@param fileName The file name "
    "and path for the output PNG.\n@param padding The padding between characters.\n@param kerning "
    "The kerning between characters.\n@ingroup Font\n");

// The cells are computed from the font as it is now, so import into the font that was exported,
// before its glyphs change. A glyph loaded in between adds a cell and can make the strip too small
// for the layout.
ENGINE_SCRIPT_FUNCTION(
    importCachedFont, fontImportCachedFont,
    "void importCachedFont( const char *faceName, S32 fontSize, const char *fileName, S32 "
    "padding, S32 kerning )",
    "Import an image strip from exportCachedFont. Call with the same parameters you called "
    "exportCachedFont.\n@param faceName The name of the font face.\n@param fontSize The size of "
    "the font in pixels.\n@param fileName The file name and path for the input PNG.\n@param "
    "padding The padding between characters.\n@param kerning The kerning between characters.\n"
    "@ingroup Font\n");

// There is no size for the new font: the copy keeps the old one, and an existing cache file of
// that name and size is replaced.
ENGINE_SCRIPT_FUNCTION(
    duplicateCachedFont, fontDuplicateCachedFont,
    "void duplicateCachedFont( const char *oldFontName, S32 oldFontSize, const char *newFontName "
    ")",
    "Copy the specified old font to a new name.\n@param oldFontName The name of the font face to "
    "copy.\n@param oldFontSize The size of the font to copy.\n@param newFontName The name of the "
    "new font face.\n@ingroup Font\n");
