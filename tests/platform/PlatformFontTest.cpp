/*
 * Checks the font layer: charset names, the reading of style words in a font name, glyph bitmaps,
 * and the fallback when a face cannot be made. The tests create fonts either through
 * PlatformFont::createPlatformFont or directly as FreeTypeFont, and they need the DejaVu Sans and
 * Liberation families installed. getCharInfo returns a record whose bitmap belongs to the caller,
 * so each test that asks for a visible glyph frees it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/platformFont.h"
#include "shim/fonts/freeTypeFont.h"
#include "support/logCapture.h"

TEST(PlatformFont, CharSetNames)
{
    const struct
    {
        std::uint32_t index;
        const char* name;
    } cases[] = {{0, "ansi"}, {2, "shiftjis"}, {16, "russian"}, {18, "baltic"}};
    for (const auto& c : cases)
        EXPECT_STREQ(getCharSetName(c.index), c.name);
    test::LogCapture log;
    // 18 is the last index with a name in the table above. An index beyond it gives an empty
    // string, not null, and logs an error; the largest unsigned value must take the same way out.
    EXPECT_STREQ(getCharSetName(19), "");
    EXPECT_STREQ(getCharSetName(0xFFFFFFFFu), "");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "getCharSetName - unknown charset! Update table in platformString!"));
}

TEST(PlatformFont, StyleSuffixesBecomeWeightAndItalic)
{
    const struct
    {
        const char* name;
        const char* face;
        std::uint32_t weight;
        bool italic;
        // Null means that the style of the matched face is not checked for this row.
        const char* style;
    } cases[] = {
        {"DejaVu Sans Bold", "DejaVu Sans ", 700, false, "Bold"},
        {"DejaVu Sans", "DejaVu Sans", 0, false, "Book"},
        {"Liberation Serif BoldItalic", "Liberation Serif ", 700, true, "Bold Italic"},
        {"Liberation Sans Bold Italic", "Liberation Sans Bold ", 0, true, nullptr},
    };
    for (const auto& c : cases)
    {
        FreeTypeFont font;
        ASSERT_TRUE(font.create(c.name, 16, 0)) << c.name;
        // Only the suffix is cut off, so the blank before it stays in the face name. "BoldItalic"
        // counts as one suffix and sets both weight and italic, but in "Bold Italic" just the last
        // word is taken: Bold stays in the name and the weight remains 0.
        EXPECT_EQ(font.getFaceName(), c.face);
        EXPECT_EQ(font.getWeight(), c.weight) << c.name;
        EXPECT_EQ(font.isItalic(), c.italic) << c.name;
        if (c.style)
        {
            EXPECT_EQ(font.getStyleName(), c.style) << c.name;
        }
        EXPECT_FALSE(font.isStock());
    }
}

TEST(PlatformFont, GlyphsHave65LevelsAndAdvances)
{
    for (const std::uint32_t size : {16u, 48u})
    {
        std::unique_ptr<PlatformFont> font(PlatformFont::createPlatformFont("DejaVu Sans", size));
        ASSERT_NE(font, nullptr);
        EXPECT_NEAR(static_cast<double>(font->getFontHeight()), size, 2.0) << "cell-height sizing";
        EXPECT_GT(font->getFontBaseLine(), 0u);
        EXPECT_LT(font->getFontBaseLine(), font->getFontHeight());

        PlatformFont::CharInfo& a = font->getCharInfo("A");
        ASSERT_NE(a.bitmapData, nullptr);
        // Takes over the array returned by getCharInfo, so it is freed even if a later check ends
        // the test.
        std::unique_ptr<std::uint8_t[]> bitmap(a.bitmapData);
        EXPECT_EQ(a.bitmapIndex, -1);
        EXPECT_GT(a.xIncrement, 0);
        EXPECT_GT(a.width, 0u);
        EXPECT_GT(a.height, 0u);
        bool full = false;
        for (std::uint32_t i = 0; i < a.width * a.height; ++i)
        {
            // The multiples of 4 from 0 to 252 give 64 levels and 255 is the 65th. The next
            // multiple would be 256, which does not fit in a byte.
            EXPECT_TRUE(bitmap[i] == 255 || bitmap[i] % 4 == 0) << int(bitmap[i]);
            full = full || bitmap[i] == 255;
        }
        // At least one pixel must be fully covered; without this a bitmap of zeros would pass the
        // loop.
        EXPECT_TRUE(full);

        PlatformFont::CharInfo& space = font->getCharInfo(u' ');
        // A blank has nothing to draw, so it has no bitmap and index 0 where "A" has -1. It still
        // moves the pen forward.
        EXPECT_EQ(space.bitmapData, nullptr);
        EXPECT_EQ(space.bitmapIndex, 0);
        EXPECT_GT(space.xIncrement, 0);
        EXPECT_EQ(space.width, 0u);
    }
}

TEST(PlatformFont, BigGlyphsAreCopiedWhole)
{
    FreeTypeFont font;
    ASSERT_TRUE(font.create("DejaVu Sans", 600, 0));
    PlatformFont::CharInfo& w = font.getCharInfo(u'W');
    std::unique_ptr<std::uint8_t[]> bitmap(w.bitmapData);
    ASSERT_NE(bitmap, nullptr);
    // More than 65536 pixels, so the glyph cannot pass through a 64 KB buffer in one piece.
    EXPECT_GT(w.width * w.height, 65536u);
    // The last row holds ink (the feet of the W), so nothing was cut off.
    bool ink = false;
    for (std::uint32_t x = 0; x < w.width; ++x)
        ink = ink || bitmap[(w.height - 1) * w.width + x] != 0;
    EXPECT_TRUE(ink);
}

TEST(PlatformFont, FailureFallsBackToTheDefaultGuiFont)
{
    test::LogCapture log;
    auto font = std::make_unique<FreeTypeFont>();
    // An impossible size does not make create fail. It logs the reason and switches to the stock
    // face, so callers have to ask isStock to notice.
    ASSERT_TRUE(font->create("DejaVu Sans", 100000, 25));
    EXPECT_TRUE(font->isStock());
    EXPECT_NEAR(static_cast<double>(font->getFontHeight()), FreeTypeFont::DefaultGuiSize, 2.0);
    ASSERT_EQ(log.lines().size(), 3u);
    // Compared as a prefix, because the error text after it depends on the system.
    EXPECT_EQ(log.lines()[0].text.rfind("WinFont::create - failed to create DejaVu Sans 100000 (0), Windows "
                                        "error message is: ",
                                        0),
              0u);
    EXPECT_EQ(log.lines()[1].text, "Unicode used = 1");
    EXPECT_EQ(log.lines()[2].text,
              "CreateFont params were: 100000, 0, 0, 0, 0, 0, 0, 0, 1, 4, 0, 2, 0, DejaVu Sans");
    // The stock face outlives every font that used it.
    font.reset();
    // The first font is gone by now. If its destructor had released the stock face, this second
    // fallback would be working with a freed one.
    FreeTypeFont again;
    ASSERT_TRUE(again.create("DejaVu Sans", 100000, 0));
    PlatformFont::CharInfo& a = again.getCharInfo(u'A');
    delete[] a.bitmapData;
    EXPECT_GT(a.xIncrement, 0);
}

TEST(PlatformFont, BadArguments)
{
    // An empty name, a null name and a zero size are refused outright with null and do not fall
    // back to the stock face.
    EXPECT_EQ(PlatformFont::createPlatformFont("", 16), nullptr);
    EXPECT_EQ(PlatformFont::createPlatformFont(nullptr, 16), nullptr);
    EXPECT_EQ(PlatformFont::createPlatformFont("DejaVu Sans", 0), nullptr);
    FreeTypeFont font;
    ASSERT_TRUE(font.create("DejaVu Sans", 16, 0));
    EXPECT_FALSE(font.isValidChar(u'\0'));
    // The overload for strings decodes UTF-8, so these two bytes are a single character.
    EXPECT_TRUE(font.isValidChar("\xc3\xa9"));
    // Asking for an invalid character still returns a record, which may or may not carry a bitmap;
    // delete[] accepts null, so both cases are covered.
    PlatformFont::CharInfo& none = font.getCharInfo(u'\0');
    delete[] none.bitmapData;
}
