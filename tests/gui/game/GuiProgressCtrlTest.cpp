/*
 * Checks two progress controls, one that fills a plain rectangle and one that draws from a bitmap
 * cut into pieces. A value is set as text or read from a bound script global, limited to 0 to 1,
 * and turned into a width in pixels. render() runs the pre-render step and the draw, then returns
 * what the device recorded. The bitmap tests first write a small PNG into a mounted folder, from
 * which the profile loads it by path.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gui/core/guiControlProfile.h"
#include "gui/game/guiProgressCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// An image of separator colour with three pieces: two 4 x 4 caps around a
// 2 x 4 middle, under a separator row.
void writeThreePieces(const test::MountedFolder& folder, const char* name, std::uint32_t pieces)
{
    // Row 0 and columns 4 and 7 keep the separator colour and so divide the pieces. With pieces at
    // 2 the right cap is left out and its area stays separator.
    GBitmap bitmap(16, 6, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(255, 0, 255, 255));
    const RectI rects[] = {RectI(0, 1, 4, 4), RectI(5, 1, 2, 4), RectI(8, 1, 4, 4)};
    for (std::uint32_t i = 0; i < pieces; ++i)
        for (std::int32_t y = rects[i].point.y; y < rects[i].point.y + rects[i].extent.y; ++y)
            for (std::int32_t x = rects[i].point.x; x < rects[i].point.x + rects[i].extent.x; ++x)
                ASSERT_TRUE(bitmap.setPixel(std::uint32_t(x), std::uint32_t(y), ColorI(10, 200, 30, 255)));
    MemStream stream(4096);
    ASSERT_TRUE(bitmap.writeBitmap("png", stream));
    // The length is passed explicitly because PNG data contains zero bytes.
    folder.write(name,
                 std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
}

class GuiProgressCtrlTest : public test::GuiScreenTest
{
protected:
    std::string render(GuiControl* control)
    {
        const std::size_t first = mDevice->draws.size();
        control->runBeforeRender();
        control->onRender(control->getPosition(), RectI(0, 0, 1024, 768));
        // 16 and 6 are the size of the image from writeThreePieces, so source rectangles read in
        // its pixels.
        return test::drawsText(*mDevice, first, 16.0f, 6.0f);
    }

    test::MountedFolder mFolder{"progress"};
};
} // namespace

TEST_F(GuiProgressCtrlTest, ValuesClampAndANonNumberIsZero)
{
    auto* bar = onScreen<GuiProgressCtrl>("pgValues", "new GuiProgressCtrl(pgValues);");
    // Text that is no number, and nan, count as 0, while infinity is cut to 1. The fractions 0.5
    // and 0.25 are exact in binary, which allows comparing the floats for equality.
    const struct
    {
        const char* text;
        float value;
        const char* readBack;
    } cases[] = {
        {"2", 1.0f, "1"},   {"-3", 0.0f, "0"},    {"abc", 0.0f, "0"},      {"nan", 0.0f, "0"},
        {"inf", 1.0f, "1"}, {"0.5", 0.5f, "0.5"}, {"0.25", 0.25f, "0.25"}, {"", 0.0f, "0"},
    };
    for (const auto& c : cases)
    {
        Con::evaluateText((std::string("pgValues.setValue(\"") + c.text + "\");").c_str());
        EXPECT_EQ(bar->getProgress(), c.value) << c.text;
        EXPECT_STREQ(bar->getValue(), c.readBack) << c.text;
    }
    bar->setValue(nullptr);
    EXPECT_EQ(bar->getProgress(), 0.0f);
    // The text is the text control's, untouched by the value.
    EXPECT_STREQ(bar->getText(), "");
}

TEST_F(GuiProgressCtrlTest, TheFillGrowsFromTheLeftEdge)
{
    // The odd width shows the rounding: half of 99 is 49.5, cut to 49 pixels, so the fill runs
    // from 10 to 58. A full bar ends at 10 + 98 = 108.
    auto* bar = onScreen<GuiProgressCtrl>(
        "pgFill", "new GuiProgressCtrl(pgFill) { position = \"10 20\"; extent = \"99 30\"; };");
    EXPECT_EQ(render(bar), "");
    bar->setValue("1");
    EXPECT_EQ(render(bar), "fill 10,20-108,49 1,2,3\n");
    bar->setValue("0.5");
    EXPECT_EQ(render(bar), "fill 10,20-58,49 1,2,3\n");
}

TEST_F(GuiProgressCtrlTest, ABoundGlobalMovesTheBarAtTheNextRender)
{
    auto* bar = onScreen<GuiProgressCtrl>(
        "pgBound",
        "$pgLoad = 0.3; new GuiProgressCtrl(pgBound) { extent = \"200 10\"; variable = \"$pgLoad\"; };");
    // Only the global changes here, and the bar picks it up as it renders: 0.75 of 200 is 150
    // pixels, 0 to 149.
    Con::setVariable("$pgLoad", "0.75");
    EXPECT_EQ(render(bar), "fill 0,0-149,9 1,2,3\n");
    EXPECT_EQ(bar->getProgress(), 0.75f);
    // A global that doesn't exist counts as 0, so the old 0.75 doesn't linger.
    Con::evaluateText("pgBound.variable = \"$pgNoSuchGlobal\";");
    EXPECT_EQ(render(bar), "");
    EXPECT_EQ(bar->getProgress(), 0.0f);
}

TEST_F(GuiProgressCtrlTest, ThreePiecesDrawCapsAndAStretchedMiddle)
{
    writeThreePieces(mFolder, "three.png", 3);
    auto* bar = onScreen<GuiProgressBitmapCtrl>(
        "pgPieces",
        "new GuiControlProfile(PgPiecesProfile : GuiDefaultProfile) { bitmap = \"progress:/three.png\"; };"
        "new GuiProgressBitmapCtrl(pgPieces) { profile = PgPiecesProfile; position = \"5 7\";"
        "  extent = \"300 50\"; };");
    ASSERT_EQ(bar->getPieceCount(), 3);
    // At 0 the left cap alone.
    EXPECT_EQ(render(bar), "bitmap (5,7,50,50) (0,1,4,4)\n");
    // The caps are scaled to the height of 50 and so are 50 wide. At 0.5 the width is 150, which
    // leaves 50 for the middle. At 0.3 it is 90, less than both caps, so the middle stops at 0
    // instead of going negative.
    bar->setValue("0.5");
    EXPECT_EQ(render(bar), "bitmap (5,7,50,50) (0,1,4,4)\n"
                           "bitmap (55,7,50,50) (5,1,2,4)\n"
                           "bitmap (105,7,50,50) (8,1,4,4)\n");
    // w = 90: no middle, and the right cap right after the left one.
    bar->setValue("0.3");
    EXPECT_EQ(render(bar), "bitmap (5,7,50,50) (0,1,4,4)\n"
                           "bitmap (55,7,0,50) (5,1,2,4)\n"
                           "bitmap (55,7,50,50) (8,1,4,4)\n");
}

TEST_F(GuiProgressCtrlTest, TwoPiecesWarnOnEveryRender)
{
    writeThreePieces(mFolder, "two.png", 2);
    test::LogCapture log;
    auto* bar = onScreen<GuiProgressBitmapCtrl>(
        "pgTwo",
        "new GuiControlProfile(PgTwoProfile : GuiDefaultProfile) { bitmap = \"progress:/two.png\"; };"
        "new GuiProgressBitmapCtrl(pgTwo) { profile = PgTwoProfile; extent = \"100 20\"; };");
    ASSERT_EQ(bar->getPieceCount(), 2);
    bar->setValue("1");
    EXPECT_EQ(render(bar), "");
    EXPECT_EQ(render(bar), "");
    const std::string warning = "guiProgressBitmapCtrl only processes an array of bitmaps == 1 or >= 3";
    // Counting the lines, not just looking for one, shows that the warning comes with each of the
    // two renders.
    int n = 0;
    for (const auto& line : log.lines())
        n += line.text == warning;
    EXPECT_EQ(n, 2);
}
