/*
 * Checks where a cursor draws its image, and that one without a usable image draws nothing. The
 * fixture writes small PNG files into a mounted folder, scripts create cursors that name those
 * files, and render() is judged by the bitmap lines the recording device collected. drawn()
 * advances a shared position, so each check sees only the renders made since the previous one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiCursor.h"
#include "support/gfxDrawText.h"
#include "support/gfxRecordingDevice.h"
#include "support/mountedFolder.h"

namespace
{
// Encodes a plain image as PNG and stores it in the mounted folder. A failed ASSERT leaves only
// this helper; the fixture's constructor would carry on without the file.
void writeCursorImage(const test::MountedFolder& folder, const char* name, std::uint32_t width,
                      std::uint32_t height)
{
    GBitmap bitmap(width, height, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(20, 40, 60, 255));
    MemStream stream(8192);
    ASSERT_TRUE(bitmap.writeBitmap("png", stream));
    // The length is passed explicitly because PNG data contains zero bytes, at which a plain C
    // string would end.
    folder.write(name,
                 std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
}

class GuiCursorTest : public ::testing::Test
{
protected:
    GuiCursorTest()
    {
        Con::initScriptEngine();
        Sim::init();
        writeCursorImage(mFolder, "arrow.png", 32, 32);
        writeCursorImage(mFolder, "narrow.png", 10, 4);
        // Starts with the PNG signature but holds no image data, so it exists and looks like a PNG
        // yet cannot be decoded.
        mFolder.write("broken.png", "\x89PNG\r\n\x1a\nnot really");
    }
    // Runs before the members are destroyed, so the cursors go while mDevice and the folder still
    // exist.
    ~GuiCursorTest() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }
    // Null when no object has the name or it is not a cursor.
    static GuiCursor* cursor(const char* name) { return dynamic_cast<GuiCursor*>(Sim::lookupObject(name)); }

    /// The draws since the last call, one line each.
    std::string drawn()
    {
        std::string text = test::drawsText(mDevice, mSeen);
        mSeen = mDevice.draws.size();
        return text;
    }

    // The name given here is the mount that the scripts use in paths such as guicursor:/arrow.png.
    test::MountedFolder mFolder{"guicursor"};
    test::GFXRecordingDevice mDevice;
    std::size_t mSeen = 0;
};
} // namespace

TEST_F(GuiCursorTest, TheRenderOffsetShiftsTheImageByWholePixels)
{
    Con::evaluateText(
        "new SimGroup(GuiDataGroup);"
        "new GuiCursor(CuArrow) { bitmapName = \"guicursor:/arrow.png\"; renderOffset = \"0.5 0.5\"; "
        "hotSpot = \"4 4\"; };"
        "new GuiCursor(CuNarrow) { bitmapName = \"guicursor:/narrow.png\"; renderOffset = \"0.33 0\"; };");
    // The cursor joins this group by itself, which is why the script creates the group first.
    EXPECT_EQ(cursor("CuArrow")->getGroup(), Sim::lookupObject("GuiDataGroup"));
    // A colour other than white shows that render() sets opaque white before drawing; otherwise
    // the image would be tinted.
    mDevice.getDrawHelper()->setModulationColor(ColorI(1, 2, 3, 4));
    cursor("CuArrow")->render(Point2I(100, 100));
    EXPECT_EQ(mDevice.getDrawHelper()->getModulationColor(), ColorI(255, 255, 255, 255));
    cursor("CuNarrow")->render(Point2I(100, 100));
    // The offset is a fraction of the image size: 0.5 * 32 = 16 gives 100 - 16 = 84, and 0.33 * 10
    // = 3.3 moves by 3 whole pixels to 97. The hot spot of 4 4 does not shift the drawing.
    EXPECT_EQ(drawn(), "bitmap (84,84,32,32) (0,0,1,1)\nbitmap (97,100,10,4) (0,0,1,1)\n");
    EXPECT_EQ(cursor("CuArrow")->getExtent(), Point2I(32, 32));
    EXPECT_EQ(cursor("CuArrow")->getHotSpot(), Point2I(4, 4));

    // A render size stretches the image and ignores the offset until cleared.
    cursor("CuArrow")->setRenderSize(Point2I(48, 48));
    cursor("CuArrow")->render(Point2I(10, 20));
    cursor("CuArrow")->clearRenderSize();
    cursor("CuArrow")->render(Point2I(100, 100));
    EXPECT_EQ(drawn(), "bitmap (10,20,48,48) (0,0,1,1)\nbitmap (84,84,32,32) (0,0,1,1)\n");

    // An offset far past the integers puts the corner at their end (the
    // float vertices then round it).
    Con::evaluateText("CuNarrow.renderOffset = \"1e30 -1e30\";");
    cursor("CuNarrow")->render(Point2I(100, 100));
    // Searching backwards from position 0 matches only at the start of the line, so the size that
    // follows is not compared.
    EXPECT_EQ(drawn().rfind("bitmap (-2147483648,2147483648,", 0), 0u) << drawn();
}

TEST_F(GuiCursorTest, MissingAndCorruptImagesDrawNothing)
{
    Con::evaluateText("new GuiCursor(CuNone);"
                      "new GuiCursor(CuMissing) { bitmapName = \"guicursor:/nothing.png\"; };"
                      "new GuiCursor(CuBroken) { bitmapName = \"guicursor:/broken.png\"; };");
    // Having no bitmap name counts as success, unlike a name whose file is absent or cannot be
    // decoded.
    EXPECT_TRUE(cursor("CuNone")->checkTextureHandle());
    EXPECT_FALSE(cursor("CuMissing")->checkTextureHandle());
    EXPECT_FALSE(cursor("CuBroken")->checkTextureHandle());
    EXPECT_EQ(cursor("CuBroken")->getTextureSize(), Point2I(0, 0));
    for (const char* name : {"CuNone", "CuMissing", "CuBroken"})
        cursor(name)->render(Point2I(5, 5));
    EXPECT_EQ(drawn(), "");

    // setBitmap loads at once and takes the new image's size.
    cursor("CuNone")->setBitmap("guicursor:/narrow.png");
    // No render happens in between, so the size has to come from setBitmap itself.
    EXPECT_EQ(cursor("CuNone")->getExtent(), Point2I(10, 4));
}
