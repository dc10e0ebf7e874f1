/*
 * Saves fonts to bytes, reads them back and damages the bytes in between, then tests strip images
 * and the console functions that work on the font cache. FontFileFixture gives a test its own
 * mounted folder, fake platform font and cache directory setting. fontFileBytes and readFontBytes
 * carry a font through memory, while HandMadeFont writes the same format by hand so that one field
 * at a time can be made wrong. Remap entries link a character code to a glyph index, with -1 for a
 * code that has no glyph.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/resource.h"
#include "core/stream/fileStream.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/fontTestSupport.h"
#include "gfx/gFont.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Must be declared before the fonts of a test. Locals die in reverse order, so the fonts are then
// released while the folder and the cache setting still exist.
struct FontFileFixture
{
    explicit FontFileFixture(const std::string& root) : folder(root), cacheDir(root + ":")
    {
        // Read before the next line overwrites it; the destructor puts this text back so that
        // later tests see the old directory.
        savedDir = Con::getVariableText("$GUI::fontCacheDirectory");
        Con::setVariableText("$GUI::fontCacheDirectory", cacheDir.c_str());
    }
    ~FontFileFixture() { Con::setVariableText("$GUI::fontCacheDirectory", savedDir.c_str()); }
    Resource<GFont> make(const char* face = "Test Face", std::uint32_t size = 20)
    {
        return GFont::create(face, size, cacheDir.c_str());
    }

    test::FixedTestFontScope fontScope;
    test::MountedFolder folder;
    std::string cacheDir;
    std::string savedDir;
};

// Copies the bytes out while the stream and its buffer are still alive.
std::vector<std::uint8_t> fontFileBytes(GFont& font)
{
    MemStream stream(4096);
    EXPECT_TRUE(font.write(stream));
    return std::vector<std::uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getStreamSize());
}

// Takes the bytes by value, so the stream works on a private copy and the caller's vector stays as
// it was.
bool readFontBytes(GFont& font, std::vector<std::uint8_t> bytes)
{
    MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
    return font.read(stream);
}

// Appends the lowest byte first: 20 becomes 20, 0, 0, 0.
void fontPutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

/// The zlib block at the end of a cache file, found by its size field.
std::vector<std::uint8_t> fontRemapBlock(const std::vector<std::uint8_t>& file)
{
    // Tries each size from the end of the file: a block of size bytes must have that same number
    // in the four bytes before it. A chance match that does not unpack is passed over, and an
    // empty result means no block was found.
    for (std::uint32_t size = 1; size + 4 < file.size() && size < 4096; ++size)
    {
        const std::size_t at = file.size() - size - 4;
        std::uint32_t stored = 0;
        std::memcpy(&stored, file.data() + at, 4);
        if (stored != size)
            continue;
        // Room for 65536 entries of four bytes, one for each 16-bit character code.
        std::vector<std::uint8_t> out(1 << 18);
        uLongf length = uLongf(out.size());
        // length goes in as the capacity and comes back as the unpacked size.
        if (uncompress(out.data(), &length, file.data() + at + 4, size) == Z_OK)
        {
            out.resize(length);
            return out;
        }
    }
    return {};
}

/// A PNG of one empty 256 x 256 sheet.
std::vector<std::uint8_t> fontSheetPng(std::uint32_t side = 256)
{
    GBitmap bitmap(side, side, false, GFXFormatA8);
    std::memset(bitmap.getBits(), 0, bitmap.getByteSize());
    MemStream stream(4096);
    EXPECT_TRUE(bitmap.writeBitmap("png", stream));
    return std::vector<std::uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getStreamSize());
}

/// A hand-made cache file: one sheet, glyphs as given, a remap block of
/// entries from lowest.
struct HandMadeFont
{
    // The defaults describe a valid file: one glyph 10 wide at the left edge of one sheet, mapped
    // from code 65. The tests rely on that, since a case changes one property and expects the read
    // to fail because of it.
    std::uint32_t glyphCount = 1;
    std::uint32_t glyphWidth = 10, glyphX = 0;
    std::vector<std::uint8_t> sheet = fontSheetPng();
    std::uint32_t sheetCopies = 1;
    std::uint32_t lowest = 65;
    std::vector<std::int32_t> entries = {0};

    // Writes version, length-prefixed face name, six numbers, glyphs, sheets, three packing
    // numbers, the first and last mapped code, and last the size and bytes of the packed remap
    // block. The reader takes the parts in this order, so a new field has to be added on both
    // sides.
    std::vector<std::uint8_t> bytes() const
    {
        std::vector<std::uint8_t> out;
        fontPutU32(out, 3);
        out.push_back(4);
        out.insert(out.end(), {'F', 'a', 'c', 'e'});
        for (std::uint32_t value : {20u, 0u, 20u, 16u, 16u, 4u})
            fontPutU32(out, value);
        fontPutU32(out, glyphCount);
        // At most four records are written, so a count of a billion can be claimed by a file that
        // stays small.
        for (std::uint32_t i = 0; i < std::min(glyphCount, 4u); ++i)
        {
            out.insert(out.end(), {0, 0});
            for (std::uint32_t value : {glyphX, 0u, glyphWidth, 12u, 1u, 12u, 11u})
                fontPutU32(out, value);
        }
        fontPutU32(out, sheetCopies);
        for (std::uint32_t i = 0; i < sheetCopies; ++i)
            out.insert(out.end(), sheet.begin(), sheet.end());
        for (std::uint32_t value : {10u, 0u, 0u})
            fontPutU32(out, value);
        fontPutU32(out, lowest);
        // The last code is inclusive: one entry from 65 gives 65 to 65. entries must not be empty,
        // or the last code would fall below the first.
        fontPutU32(out, lowest + std::uint32_t(entries.size()) - 1);
        std::vector<std::uint8_t> raw;
        // Remap entries are stored highest byte first, unlike the other numbers of the file: 1
        // becomes 0, 0, 0, 1.
        for (std::int32_t entry : entries)
            for (int shift : {24, 16, 8, 0})
                raw.push_back(std::uint8_t(std::uint32_t(entry) >> shift));
        std::vector<std::uint8_t> packed(compressBound(uLong(raw.size())));
        // Holds the buffer's capacity before compress2 and the packed size after it; only that
        // many bytes are written out.
        uLongf packedSize = uLongf(packed.size());
        EXPECT_EQ(compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9), Z_OK);
        fontPutU32(out, std::uint32_t(packedSize));
        out.insert(out.end(), packed.begin(), packed.begin() + long(packedSize));
        return out;
    }
};
} // namespace

TEST(GFontFile, EmptyFontWritesHeaderCursorAndNoRemapBlock)
{
    FontFileFixture fixture("gfontfileempty");
    Resource<GFont> font = fixture.make();
    const std::vector<std::uint8_t> bytes = fontFileBytes(*font);
    // 57 fixed bytes and the 9 letters of "Test Face". The fixed part is 4 for the version, 1 for
    // the name length, 24 for six numbers, 4 each for the glyph and sheet counts, 12 for the
    // packing numbers and 8 for the code range. No block size follows.
    EXPECT_EQ(bytes.size(), 57u + 9u);
    GFont copy;
    ASSERT_TRUE(readFontBytes(copy, bytes));
    EXPECT_EQ(copy.getGlyphCount(), 0u);
    // Without a sheet there is no packing position, which reads back as -1, or 0xFFFFFFFF in the
    // unsigned packX.
    EXPECT_EQ(copy.getPackSheet(), -1);
    EXPECT_EQ(copy.getPackX(), 0xFFFFFFFFu);
    EXPECT_EQ(copy.getFontFaceName(), String("Test Face"));
    for (std::uint32_t code = 0; code < GFont::RemapSize; ++code)
        ASSERT_EQ(copy.getRemap(char16_t(code)), -1);
}

TEST(GFontFile, OneGlyphStoresABigEndianRemapEntry)
{
    FontFileFixture fixture("gfontfileone");
    Resource<GFont> font = fixture.make();
    ASSERT_TRUE(font->ensureCharLoaded(65));
    const std::vector<std::uint8_t> bytes = fontFileBytes(*font);
    // The block spans just the codes in use, here 65 alone, so it unpacks to a single entry for
    // glyph 0. Codes 64 and 66 lie outside the range and read back as -1.
    EXPECT_EQ(fontRemapBlock(bytes), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    GFont copy;
    ASSERT_TRUE(readFontBytes(copy, bytes));
    EXPECT_EQ(copy.getRemap(65), 0);
    EXPECT_EQ(copy.getRemap(64), -1);
    EXPECT_EQ(copy.getRemap(66), -1);
}

TEST(GFontFile, WriteThenReadReproducesTheFont)
{
    FontFileFixture fixture("gfontfileround");
    Resource<GFont> font = fixture.make();
    for (char16_t c = u' '; c < 0x400; ++c)
        (void)font->ensureCharLoaded(c);
    // The comparison of sheets below should cover more than one, which the 992 codes from 0x20 to
    // 0x3FF are meant to fill.
    ASSERT_GT(font->getTextureCount(), 1u);
    GFont copy;
    ASSERT_TRUE(readFontBytes(copy, fontFileBytes(*font)));
    ASSERT_EQ(copy.getGlyphCount(), font->getGlyphCount());
    for (std::uint32_t i = 0; i < copy.getGlyphCount(); ++i)
    {
        const GFont::GlyphInfo& a = font->getGlyph(i);
        const GFont::GlyphInfo& b = copy.getGlyph(i);
        ASSERT_EQ(a.sheetIndex, b.sheetIndex) << i;
        ASSERT_EQ(a.sheetX, b.sheetX) << i;
        ASSERT_EQ(a.sheetY, b.sheetY) << i;
        ASSERT_EQ(a.width, b.width) << i;
        ASSERT_EQ(a.height, b.height) << i;
        ASSERT_EQ(a.originX, b.originX) << i;
        ASSERT_EQ(a.originY, b.originY) << i;
        ASSERT_EQ(a.advance, b.advance) << i;
    }
    for (std::uint32_t code = 0; code < GFont::RemapSize; ++code)
        ASSERT_EQ(copy.getRemap(char16_t(code)), font->getRemap(char16_t(code))) << code;
    // The packing position has to survive too, as it tells where the next glyph goes.
    EXPECT_EQ(copy.getPackX(), font->getPackX());
    EXPECT_EQ(copy.getPackY(), font->getPackY());
    EXPECT_EQ(copy.getPackSheet(), font->getPackSheet());
    ASSERT_EQ(copy.getTextureCount(), font->getTextureCount());
    for (std::uint32_t i = 0; i < copy.getTextureCount(); ++i)
    {
        const GBitmap* a = font->getSheetBitmap(i);
        const GBitmap* b = copy.getSheetBitmap(i);
        // Stops on unequal sizes, because memcmp reads that many bytes from both bitmaps.
        ASSERT_EQ(b->getByteSize(), a->getByteSize());
        EXPECT_EQ(std::memcmp(a->getBits(), b->getBits(), a->getByteSize()), 0) << i;
    }
    EXPECT_EQ(copy.getHeight(), 20u);
    EXPECT_EQ(copy.getBaseline(), 16u);
    EXPECT_EQ(copy.getDescent(), 4u);
}

TEST(GFontFile, BadFilesFailTheRead)
{
    // The unchanged file has to load first; without that, the failures below would prove nothing
    // about the single change in each case.
    HandMadeFont good;
    {
        GFont font;
        ASSERT_TRUE(readFontBytes(font, good.bytes()));
        EXPECT_EQ(font.getRemap(65), 0);
    }
    struct Case
    {
        const char* name;
        HandMadeFont file;
    };
    std::vector<Case> cases;
    cases.push_back({"remap past the plane", good});
    cases.back().file.lowest = 0;
    // Covers codes 0 to 70000, past the last 16-bit code 65535.
    cases.back().file.entries.assign(70001, -1);
    cases.push_back({"entry past the glyphs", good});
    // With one glyph the only valid index is 0.
    cases.back().file.entries = {1};
    cases.push_back({"negative entry", good});
    // -1 is the one negative entry with a meaning.
    cases.back().file.entries = {-2};
    cases.push_back({"box outside its sheet", good});
    // 250 + 10 = 260 runs over the 256 wide sheet.
    cases.back().file.glyphX = 250;
    cases.push_back({"a billion glyphs", good});
    cases.back().file.glyphCount = 1000000000;
    cases.push_back({"more sheets than glyphs", good});
    cases.back().file.sheetCopies = 3;
    cases.push_back({"sheet of another size", good});
    cases.back().file.sheet = fontSheetPng(64);
    cases.push_back({"corrupt sheet", good});
    // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so they stay intact and the
    // damage falls on what follows.
    for (std::size_t i = 40; i < cases.back().file.sheet.size(); ++i)
        cases.back().file.sheet[i] ^= 0x5A;
    for (const Case& c : cases)
    {
        test::LogCapture log;
        GFont font;
        EXPECT_FALSE(readFontBytes(font, c.file.bytes())) << c.name;
    }

    std::vector<std::uint8_t> bytes = good.bytes();
    std::vector<std::uint8_t> wrongVersion = bytes;
    wrongVersion[0] = 2;
    GFont font;
    EXPECT_FALSE(readFontBytes(font, wrongVersion));
    // The cuts fall inside the version, inside the six numbers after the name, halfway, and just
    // before the last byte of the packed block.
    for (std::size_t cut : {std::size_t(3), std::size_t(20), bytes.size() / 2, bytes.size() - 1})
    {
        test::LogCapture log;
        GFont shortFont;
        EXPECT_FALSE(
            readFontBytes(shortFont, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(cut))))
            << cut;
    }
}

// A damaged file may load or fail, so there is no expectation on the result: the test passes if no
// round crashes. Fonts that do load are also measured, which takes their remap entries and glyphs
// into use. The fixed seed keeps the damage the same from run to run.
TEST(GFontFile, RandomlyDamagedFilesNeverReadOutOfBounds)
{
    FontFileFixture fixture("gfontfiledamage");
    Resource<GFont> font = fixture.make();
    for (char16_t c = u'a'; c <= u'z'; ++c)
        (void)font->ensureCharLoaded(c);
    const std::vector<std::uint8_t> bytes = fontFileBytes(*font);
    std::mt19937 random(49);
    test::LogCapture log;
    for (int round = 0; round < 600; ++round)
    {
        std::vector<std::uint8_t> damaged = bytes;
        const int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i)
            damaged[random() % damaged.size()] = std::uint8_t(random());
        // Every fifth round also shortens the file, possibly to nothing.
        if (round % 5 == 0)
            damaged.resize(random() % damaged.size());
        GFont copy;
        if (readFontBytes(copy, damaged))
            (void)copy.measureText(u"abcxyz", 6);
    }
}

TEST(GFontFile, DamagedCacheFileIsRebuiltFromThePlatformFont)
{
    FontFileFixture fixture("gfontfiledamaged");
    // Has to be in place before make, which looks for this name built from face and size. The
    // failed load must still yield a working font, marked as unsaved.
    fixture.folder.write("Test Face 20 (ansi).uft", "not a font");
    test::LogCapture log;
    Resource<GFont> font = fixture.make();
    ASSERT_FALSE(font.isNull());
    EXPECT_TRUE(log.contains("GFont::create - font file failed to load."));
    EXPECT_TRUE(font->getNeedsSave());
    EXPECT_TRUE(font->ensureCharLoaded(u'a'));
}

TEST(GFontFile, StripExportAndImport)
{
    FontFileFixture fixture("gfontstrip");
    test::FixedTestFont::widths[u'a'] = 5;
    test::FixedTestFont::widths[u'b'] = 7;
    Resource<GFont> font = fixture.make();
    ASSERT_TRUE(font->ensureCharLoaded(u'a'));
    ASSERT_TRUE(font->ensureCharLoaded(u'b'));
    font->exportStrip("gfontstrip:/strip.png", 2, 2, false);

    Resource<GBitmap> strip = GBitmap::load("gfontstrip:/strip.png");
    ASSERT_FALSE(strip.isNull());
    // A cell is the glyph plus padding on both sides plus kerning: 5 + 4 + 2 = 11 and 7 + 4 + 2 =
    // 13, together 24.
    EXPECT_EQ(strip->getWidth(), 24u);
    // Tops are 16 - 12 = 4 below the strip top, bottoms 16: 16 + 2 x 2 rows.
    EXPECT_EQ(strip->getHeight(), 20u);
    // The first glyph starts at column 2 + 2 = 4 and the second at 11 + 4 = 15, so columns 3 and
    // 14 are still blank. Pixels carry 1 + code % 250, 98 for 'a', which can never be mistaken for
    // the blank 0.
    const std::uint32_t y = 4 + 2;
    EXPECT_EQ(*strip->getAddress(3, y), 0);
    EXPECT_EQ(*strip->getAddress(4, y), std::uint8_t(1 + 'a' % 250));
    EXPECT_EQ(*strip->getAddress(14, y), 0);
    EXPECT_EQ(*strip->getAddress(15, y), std::uint8_t(1 + 'b' % 250));

    // A copy, because the import changes the glyph's own record.
    const GFont::GlyphInfo before = font->getCharInfo(u'b');
    font->importStrip("gfontstrip:/strip.png", 2, 2);
    const GFont::GlyphInfo& after = font->getCharInfo(u'b');
    // The glyph box now spans its whole cell, 7 + 6 = 13 wide and 4 rows taller, while the advance
    // grows by the kerning alone.
    EXPECT_EQ(after.width, before.width + 6);
    EXPECT_EQ(after.height, before.height + 4);
    EXPECT_EQ(after.advance, before.advance + 2);
    EXPECT_EQ(font->getTextureCount(), 1u);
    // The imported pixels sit at the cell's padding and kerning offset.
    EXPECT_EQ(
        *font->getSheetBitmap(0)->getAddress(std::int32_t(after.sheetX + 4), std::int32_t(after.sheetY + 2)),
        std::uint8_t(1 + 'b' % 250));

    // A later glyph opens a sheet of its own.
    ASSERT_TRUE(font->ensureCharLoaded(u'c'));
    EXPECT_EQ(font->getCharInfo(u'c').sheetIndex, 1);
    EXPECT_EQ(font->getTextureCount(), 2u);
}

TEST(GFontFile, ImportsThatCannotApplyLeaveTheFontAlone)
{
    FontFileFixture fixture("gfontstripbad");
    Resource<GFont> font = fixture.make();
    ASSERT_TRUE(font->ensureCharLoaded(u'a'));
    const GFont::GlyphInfo before = font->getCharInfo(u'a');
    test::LogCapture log;
    font->importStrip("gfontstripbad:/missing.png", 2, 2);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "GFont::importStrip - could not load file 'gfontstripbad:/missing.png'!"));

    // Padding and kerning alone need 2 x 2 + 2 = 6 columns, more than the 4 of this image.
    GBitmap tiny(4, 4, false, GFXFormatA8);
    std::memset(tiny.getBits(), 0, tiny.getByteSize());
    {
        // The scope closes the file before importStrip opens it.
        std::unique_ptr<FileStream> out(
            FileStream::createAndOpen("gfontstripbad:/tiny.png", Quenor::FS::AccessMode::Write));
        ASSERT_TRUE(out);
        ASSERT_TRUE(tiny.writeBitmap("png", *out));
    }
    font->importStrip("gfontstripbad:/tiny.png", 2, 2);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "GFont::importStrip - 'gfontstripbad:/tiny.png' is smaller than its cells!"));
    EXPECT_EQ(font->getCharInfo(u'a').width, before.width);
    EXPECT_EQ(font->getTextureCount(), 1u);
}

TEST(GFontFile, PopulateRangeFunctions)
{
    FontFileFixture fixture("gfontrange");
    {
        test::LogCapture log;
        Con::evaluateText("populateFontCacheRange(\"Test Face\", 20, 0, 12);");
        std::uint32_t warnings = 0;
        // Matches the start of the line only, since the character code at its end differs from one
        // warning to the next.
        for (const auto& line : log.lines())
            warnings += line.level == ConsoleLogEntry::Warning &&
                        line.text.rfind("populateFontCacheRange - skipping invalid char 0x", 0) == 0;
        // Both ends count, so 0 to 12 is 13 codes, of which three are accepted.
        EXPECT_EQ(warnings, 10u);
    }
    {
        test::LogCapture log;
        Con::evaluateText("populateFontCacheRange(\"Test Face\", 20, 65, 65);");
        EXPECT_TRUE(log.lines().empty());
        Con::evaluateText("populateFontCacheRange(\"Test Face\", 20, 66, 65);");
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error, "populateFontCacheRange - range start is after end"));
    }
    // A range end past the plane stops at its top instead of running on.
    Con::evaluateText("populateFontCacheRange(\"Test Face\", 20, 65520, 4294967295);");
    Resource<GFont> font = fixture.make();
    // 65520 is 0xFFF0, so the last 16 codes were asked for and the topmost is included. Code 10
    // comes from the first call, which shows that its glyphs were kept.
    EXPECT_NE(font->getRemap(0xFFFF), -1);
    EXPECT_NE(font->getRemap(10), -1);
}

TEST(GFontFile, ScriptFunctionsReportAndWrite)
{
    FontFileFixture fixture("gfontscript");
    test::LogCapture log;
    Con::evaluateText("populateFontCacheString(\"Test Face\", 20, \"Hello\");");
    // The font went away after the call and wrote its file.
    EXPECT_TRUE(std::filesystem::exists(fixture.folder.native("Test Face 20 (ansi).uft")));
    // Holding the font keeps it loaded for the status and write calls below. "Hello" has four
    // different letters, from H at 0x48 to o at 0x6f.
    Resource<GFont> font = fixture.make();
    EXPECT_EQ(font->getGlyphCount(), 4u);
    Con::evaluateText("dumpFontCacheStatus();");
    EXPECT_TRUE(log.contains("   'Test Face' 20pt"));
    EXPECT_TRUE(log.contains("      - 1 texture sheets, 4 mapped characters."));
    EXPECT_TRUE(log.contains("      - Codepoints range from 0x48 to 0x6f."));
    EXPECT_TRUE(log.contains("      - Platform font is present."));
    Con::evaluateText("writeFontCache();");
    EXPECT_TRUE(log.contains("      o Writing 'gfontscript:/Test Face 20 (ansi).uft' to disk..."));

    Con::evaluateText("duplicateCachedFont(\"Test Face\", 20, \"../Copy\");");
    // The first dot and the slash of "../Copy" turn into underscores, so the name stays a plain
    // file name in the cache folder.
    EXPECT_TRUE(std::filesystem::exists(fixture.folder.native("_._Copy 20 (ansi).uft")));
    Con::evaluateText("populateFontCacheString(\"Missing Face\", 20, \"x\");");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "populateFontCacheString - could not load font 'Missing Face 20'"));
}
