/*
 * Checks a font from its glyphs up: where they land on the texture sheets, how text is measured,
 * broken and split with them, and how they come back from the cache file. Apart from the profile
 * test and the last two, the tests share a fixture that puts a font with known glyph boxes over a
 * fresh mounted folder, so that positions can be worked out by hand. Glyphs load on demand, and
 * the order of loading decides both index and place. A font writes its file when its last handle
 * goes, so the cache tests close a block to force the write and then look at the disk or create
 * the font again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "core/resource.h"
#include "core/resourceManager.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/fontTestSupport.h"
#include "gfx/gFont.h"
#include "gfx/gfxTextureProfile.h"
#include "module/moduleTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tempFolder.h"

namespace
{
/// The fixed test font in a fresh mounted cache folder.
struct FixedFontFixture
{
    // The one name serves both as the mounted root and, with a colon added, as the cache folder
    // handed to the font: "gfontpack" gives "gfontpack:".
    explicit FixedFontFixture(const std::string& root) : folder(root), cacheDir(root + ":") {}
    Resource<GFont> make(const char* face = "Test Face", std::uint32_t size = 20)
    {
        return GFont::create(face, size, cacheDir.c_str());
    }

    // Declaration order matters: members die in reverse, so the test font goes last. The tests
    // declare their fonts after the fixture, so that a dying font can still write its cache file
    // into a mounted folder.
    test::FixedTestFontScope fontScope;
    test::MountedFolder folder;
    std::string cacheDir;
};
} // namespace

TEST(GFont, ProfileOfTheSheets)
{
    EXPECT_EQ(GFXFontTextureProfile.getProfileWord(), 652u);
    // The lookup by name has to give the very same object, hence the comparison of addresses.
    EXPECT_EQ(GFXTexProfile::find("GFXFontTextureProfile"), &GFXFontTextureProfile);
}

TEST(GFont, GlyphsPackIntoRowsAndSheets)
{
    FixedFontFixture fixture("gfontpack");
    // Entry 0 covers the codes used below, 'A' to '}', none of which has an entry of its own.
    test::FixedTestFont::widths[0] = 50;
    Resource<GFont> font = fixture.make();
    ASSERT_FALSE(font.isNull());
    // No sheet exists before the first glyph: the pack sheet is -1, not 0, and nothing is
    // allocated by creating the font.
    EXPECT_EQ(font->getPackSheet(), -1);
    EXPECT_EQ(font->getTextureCount(), 0u);

    // Five 50-wide glyphs a row (the fifth ends at 250), rows 20 high, twelve
    // rows a sheet: the 61st glyph opens sheet 1.
    for (std::uint32_t i = 0; i < 61; ++i)
    {
        const char16_t code = char16_t(u'A' + i);
        ASSERT_TRUE(font->ensureCharLoaded(code));
        const GFont::GlyphInfo& glyph = font->getCharInfo(code);
        // Sixty glyphs fill a sheet: a thirteenth row would end at 260, past the 256 pixels. Glyph
        // 7 lands in column 2 of row 1, at (100, 20); glyph 60 starts again at (0, 0).
        const std::uint32_t onSheet = i % 60;
        EXPECT_EQ(glyph.sheetIndex, i < 60 ? 0 : 1) << i;
        EXPECT_EQ(glyph.sheetX, 50 * (onSheet % 5)) << i;
        EXPECT_EQ(glyph.sheetY, 20 * (onSheet / 5)) << i;
    }
    EXPECT_EQ(font->getTextureCount(), 2u);
    EXPECT_EQ(font->getCharInfo(u'F').sheetY, 20u); // the sixth glyph
    EXPECT_EQ(font->getCharInfo(u'F').sheetX, 0u);
}

TEST(GFont, AGlyphMustEndBeforeTheSheetEdge)
{
    struct Case
    {
        std::uint32_t secondWidth;
        std::uint32_t x, y;
    };
    // The edge itself is out of bounds. After a glyph of 50, a width of 206 would end at exactly
    // 256 and moves to the next row, at (0, 20); a width of 205 ends at 255 and stays beside the
    // first, at (50, 0).
    const Case cases[] = {{206, 0, 20}, {205, 50, 0}};
    for (const Case& c : cases)
    {
        FixedFontFixture fixture("gfontedge");
        test::FixedTestFont::widths[u'a'] = 50;
        test::FixedTestFont::widths[u'b'] = c.secondWidth;
        Resource<GFont> font = fixture.make();
        (void)font->ensureCharLoaded(u'a');
        (void)font->ensureCharLoaded(u'b');
        EXPECT_EQ(font->getCharInfo(u'b').sheetX, c.x) << c.secondWidth;
        EXPECT_EQ(font->getCharInfo(u'b').sheetY, c.y) << c.secondWidth;
    }
}

TEST(GFont, OversizedGlyphsAreClippedToTheirBox)
{
    FixedFontFixture fixture("gfontclip");
    // Both sides are too large: 300 against a sheet width of 256, and 30 against the font's height
    // of 20. The pixels must shrink with the box, or the copy to the sheet would use the wrong row
    // length.
    test::FixedTestFont::widths[u'w'] = 300;
    test::FixedTestFont::glyphHeight = 30;
    Resource<GFont> font = fixture.make();
    const GFont::GlyphInfo& wide = font->getCharInfo(u'w');
    EXPECT_EQ(wide.width, 256u);
    EXPECT_EQ(wide.height, 20u);
    EXPECT_EQ(wide.pixels.size(), 256u * 20u);
    // Too wide for any row, it takes the next one whole; the glyph after it
    // gets a row of its own below the clipped one.
    EXPECT_EQ(wide.sheetY, 20u);
    const GFont::GlyphInfo& next = font->getCharInfo(u'x');
    EXPECT_EQ(next.sheetY, 40u);
    EXPECT_EQ(next.sheetX, 0u);
}

TEST(GFont, SpaceHasOnlyAnAdvance)
{
    FixedFontFixture fixture("gfontspace");
    Resource<GFont> font = fixture.make();
    const GFont::GlyphInfo& space = font->getCharInfo(u' ');
    EXPECT_EQ(space.advance, 4);
    // A space needs no pixels, so loading it opens no sheet. It is still a loaded glyph, unlike
    // the unavailable code below, which fails to load and stays unmapped at -1.
    EXPECT_EQ(space.width, 0u);
    EXPECT_TRUE(space.pixels.empty());
    EXPECT_EQ(font->getTextureCount(), 0u);
    EXPECT_FALSE(font->ensureCharLoaded(test::FixedTestFont::Unavailable));
    EXPECT_EQ(font->getRemap(test::FixedTestFont::Unavailable), -1);
}

TEST(GFont, Measuring)
{
    FixedFontFixture fixture("gfontmeasure");
    Resource<GFont> font = fixture.make();
    const auto advance = [&](char16_t c) { return std::uint32_t(font->getCharInfo(c).advance); };
    // A tab counts as three spaces, here 3 * 4 = 12. The other control codes below add nothing,
    // and neither does a null text.
    EXPECT_EQ(font->measureText("a\tb"), advance(u'a') + 3 * 4 + advance(u'b'));
    EXPECT_EQ(font->measureText("\x01\x02\x08"), 0u);
    EXPECT_EQ(font->measureText(""), 0u);
    EXPECT_EQ(font->measureText(nullptr), 0u);
    EXPECT_EQ(font->measureText("abc", 2), advance(u'a') + advance(u'b'));
    // The tight measure takes the last glyph's width in place of its advance: "ab" is the advance
    // of 'a' plus the width of 'b'.
    EXPECT_EQ(font->measureTextTight("a"), font->getCharInfo(u'a').width);
    EXPECT_EQ(font->measureTextTight("ab"), advance(u'a') + font->getCharInfo(u'b').width);
    // A code without a glyph is skipped, and the text after it still counts.
    const char16_t withMissing[] = {u'a', test::FixedTestFont::Unavailable, u'b', 0};
    EXPECT_EQ(font->measureText(withMissing, 3), advance(u'a') + advance(u'b'));
    // Ended by the terminator before the count: no tight correction.
    EXPECT_EQ(font->measureTextTight(u"ab", 5), advance(u'a') + advance(u'b'));
}

TEST(GFont, FindBreak)
{
    FixedFontFixture fixture("gfontbreak");
    Resource<GFont> font = fixture.make();
    const auto advance = [&](char16_t c) { return std::uint32_t(font->getCharInfo(c).advance); };
    // The width of "ab c" to the pixel: a text that fills the limit exactly still fits.
    const std::uint32_t four = advance(u'a') + advance(u'b') + 4 + advance(u'c');
    // Four characters fit, but breaking on whitespace goes back to just after the space, so 3.
    // Without that rule the break falls inside the word, at 4.
    EXPECT_EQ(font->findBreak(u"ab cd", 5, four, true), 3u);
    EXPECT_EQ(font->findBreak(u"ab cd", 5, four, false), 4u);
    EXPECT_EQ(font->findBreak(u"ab cd", 5, 10000, true), 5u);
    // The terminator ends the scan before the count of 5 does, so the result never points past the
    // text.
    EXPECT_EQ(font->findBreak(u"ab", 5, 10000, true), 2u);
    EXPECT_EQ(font->findBreak(u"ab", 0, 10000, true), 0u);
}

TEST(GFont, SplitLines)
{
    FixedFontFixture fixture("gfontsplit");
    Resource<GFont> font = fixture.make();
    Vector<std::uint32_t> starts, lengths;
    font->splitLines("one\n\n\ntwo", starts, lengths);
    // A run of newlines separates lines but makes no empty ones. The three newlines sit at 3, 4
    // and 5, so "two" starts at 6.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], 0u);
    EXPECT_EQ(lengths[0], 3u);
    EXPECT_EQ(starts[1], 6u);
    EXPECT_EQ(lengths[1], 3u);
    // The same vectors are passed again: a call replaces their contents, as two lines become one
    // here and none for the empty text. A trailing newline opens no further line.
    font->splitLines("x\n", starts, lengths);
    EXPECT_EQ(starts.size(), 1u);
    font->splitLines("", starts, lengths);
    EXPECT_EQ(starts.size(), 0u);
    // 'W' is in none of these texts, yet it is mapped by now. Creating a font does not load it, as
    // the cache test below counts just the 26 glyphs it asked for.
    EXPECT_NE(font->getRemap(u'W'), -1);
}

TEST(GFont, FaceTheTestPlatformCannotMakeGivesAnEmptyHandle)
{
    FixedFontFixture fixture("gfontmissing");
    test::LogCapture log;
    Resource<GFont> font = fixture.make("Missing Face", 14);
    EXPECT_TRUE(font.isNull());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "GFont::create - Failed to pick alternative font face, returning nullptr!"));
}

TEST(GFont, CacheFileNamesStayInTheirFolder)
{
    FixedFontFixture fixture("gfontname");
    Resource<GFont> plain = fixture.make("Test Face", 14);
    EXPECT_STREQ(plain->getCachePath().getFullPath().c_str(), "gfontname:/Test Face 14 (ansi).uft");
    Resource<GFont> hostile = fixture.make("../../x", 14);
    ASSERT_FALSE(hostile.isNull());
    const std::string path = hostile->getCachePath().getFullPath().c_str();
    EXPECT_EQ(path.find(".."), std::string::npos) << path;
    // The last slash must be the one right after the root, at index 10 for "gfontname:", which
    // proves that the face added no folder of its own.
    EXPECT_EQ(path.rfind('/'), std::string("gfontname:").size()) << path;
    // Both kinds of slash become underscores, so a face can't name a folder on any platform.
    EXPECT_EQ(GFont::safeFileFace("a\\b/c"), String("a_b_c"));
}

TEST(GFont, SameFaceAndSizeShareOneFont)
{
    FixedFontFixture fixture("gfontshare");
    Resource<GFont> first = fixture.make();
    Resource<GFont> second = fixture.make();
    // The first handle is still alive when the second is made, and both must point to one object.
    // Two fonts on one cache file would overwrite each other's glyphs.
    EXPECT_EQ(first.getPointer(), second.getPointer());
}

TEST(GFont, DestroyedFontWritesItsCacheFileAndItReloads)
{
    FixedFontFixture fixture("gfontcache");
    std::vector<std::int32_t> advances;
    {
        Resource<GFont> font = fixture.make();
        for (char16_t c = u'a'; c <= u'z'; ++c)
            advances.push_back(font->getCharInfo(c).advance);
        // New glyphs mark the font as unsaved. The end of this block drops the only handle, and
        // that is what writes the file.
        EXPECT_TRUE(font->getNeedsSave());
    }
    ASSERT_TRUE(std::filesystem::exists(fixture.folder.native("Test Face 20 (ansi).uft")));
    Resource<GFont> again = fixture.make();
    ASSERT_FALSE(again.isNull());
    EXPECT_FALSE(again->getNeedsSave());
    EXPECT_EQ(again->getGlyphCount(), 26u);
    // Reloaded glyphs carry no pixels of their own; their picture is on the sheet alone.
    EXPECT_TRUE(again->getGlyph(0).pixels.empty());
    // Indices follow the order of loading, and the file keeps it: 'a' is 0 and 'z' is 25.
    for (char16_t c = u'a'; c <= u'z'; ++c)
        EXPECT_EQ(again->getRemap(c), std::int32_t(c - u'a'));
    EXPECT_EQ(again->getCharInfo(u'q').advance, advances[u'q' - u'a']);
}

TEST(GFont, RealFaceRasterisesAndReloadsFromItsCacheFile)
{
    // No test font is installed here, so the platform's own rasteriser does the work. Its sizes
    // depend on the system, which is why the first run is compared with the second and not with
    // set numbers.
    test::MountedFolder folder("gfontreal");
    std::vector<GFont::GlyphInfo> glyphs;
    std::vector<std::uint8_t> sheet;
    {
        Resource<GFont> font = GFont::create("DejaVu Sans", 14, "gfontreal:");
        ASSERT_FALSE(font.isNull());
        const GFont::GlyphInfo& a = font->getCharInfo(u'A');
        EXPECT_GT(a.width, 0u);
        EXPECT_GT(a.height, 0u);
        EXPECT_GT(a.advance, 0);
        const GFont::GlyphInfo& space = font->getCharInfo(u' ');
        EXPECT_EQ(space.width, 0u);
        EXPECT_GT(space.advance, 0);
        // Copies, not references: the font that owns the glyphs is gone after this block. The
        // sheet's bytes are copied for the same reason.
        glyphs = {font->getCharInfo(u'A'), font->getCharInfo(u' ')};
        const GBitmap* bitmap = font->getSheetBitmap(0);
        ASSERT_NE(bitmap, nullptr);
        sheet.assign(bitmap->getBits(), bitmap->getBits() + bitmap->getByteSize());
    }
    ASSERT_TRUE(std::filesystem::exists(folder.native("DejaVu Sans 14 (ansi).uft")));
    Resource<GFont> again = GFont::create("DejaVu Sans", 14, "gfontreal:");
    ASSERT_FALSE(again.isNull());
    EXPECT_FALSE(again->getNeedsSave()); // nothing was rasterised
    ASSERT_EQ(again->getGlyphCount(), 2u);
    EXPECT_EQ(again->getRemap(u'A'), 0);
    EXPECT_EQ(again->getRemap(u' '), 1);
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(again->getGlyph(i).sheetX, glyphs[i].sheetX);
        EXPECT_EQ(again->getGlyph(i).width, glyphs[i].width);
        EXPECT_EQ(again->getGlyph(i).height, glyphs[i].height);
        EXPECT_EQ(again->getGlyph(i).originY, glyphs[i].originY);
        EXPECT_EQ(again->getGlyph(i).advance, glyphs[i].advance);
    }
    // The packing position comes back too: after 'A' at the start of the row and a space that
    // takes no room, the next glyph goes right behind 'A'. If it were lost, new glyphs would be
    // drawn over the old ones.
    EXPECT_EQ(again->getPackX(), glyphs[0].width);
    const GBitmap* bitmap = again->getSheetBitmap(0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(bitmap->getBits(), bitmap->getBits() + bitmap->getByteSize()), sheet);
}

// A new user's first font: with no folder set and no game folder to write,
// the cache goes to the user's data folder, made before the font is
// watched, and is written there; every line names native paths.
TEST(GFont, AFreshHomeFolderGetsItsCacheFolderMadeAndWritten)
{
    test::FixedTestFontScope fontScope;
    test::NativeDrive drive;
    const std::filesystem::path home = test::freshFolder("gfont_fresh_home");
    const char* oldHome = std::getenv("HOME");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    const std::string keptHome = oldHome ? oldHome : "";
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string keptData = oldData ? oldData : "";
    setenv("HOME", home.c_str(), 1);
    // With this variable set the data folder would not be looked for under the home folder, and
    // the paths expected below would not hold.
    unsetenv("XDG_DATA_HOME");
    const std::string oldFolder = Con::getVariableText("$GUI::fontCacheDirectory");
    Con::setVariableText("$GUI::fontCacheDirectory", "");
    const std::string folder = GFont::cacheFolder("").c_str();
    {
        test::LogCapture log;
        {
            Resource<GFont> font = GFont::create("Test Face", 21, nullptr);
            ASSERT_FALSE(font.isNull());
            (void)font->getCharInfo(u'a');
            // Checked while the font is alive: the folder must be there before there is anything
            // to write into it.
            EXPECT_TRUE(std::filesystem::is_directory(home / ".local/share/Quenor/fonts")) << folder;
        }
        // The font has been destroyed by now but the capture is still running, so the lines of the
        // cache write are among those checked.
        for (const test::LoggedLine& line : log.lines())
        {
            EXPECT_EQ(line.text.find("Win32"), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find("c:/"), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find("C:/"), std::string::npos) << line.text;
            EXPECT_NE(line.level, ConsoleLogEntry::Error) << line.text;
        }
    }
    // The engine's own form of the path has the drive in front, while the disk checks use the
    // native path without it.
    EXPECT_EQ(folder, "c:" + home.string() + "/.local/share/Quenor/fonts");
    EXPECT_TRUE(std::filesystem::is_regular_file(home / ".local/share/Quenor/fonts/Test Face 21 (ansi).uft"));
    Con::setVariableText("$GUI::fontCacheDirectory", oldFolder.c_str());
    setenv("HOME", keptHome.c_str(), 1);
    // If it was unset before, the unsetenv above has already left it as it was.
    if (!keptData.empty())
        setenv("XDG_DATA_HOME", keptData.c_str(), 1);
    std::filesystem::remove_all(home);
}
