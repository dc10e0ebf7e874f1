#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/consoleEval.h"
#include "console/consoleInit.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/stream/memStream.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/bitmap/gBitmap.h"
#include "gui/core/guiCursor.h"
#include "gui/core/guiDrawTarget.h"
#include "support/mountedFolder.h"

namespace
{
void writeCursorImage(const test::MountedFolder& folder, const char* name, std::uint32_t width,
                      std::uint32_t height)
{
    GBitmap bitmap(width, height, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(20, 40, 60, 255));
    MemStream stream(8192);
    ASSERT_TRUE(bitmap.writeBitmap("png", stream));
    folder.write(name,
                 std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
}

// Writes down the bitmap draws as text.
class CursorDrawLog : public GuiDrawTarget
{
public:
    void fillRect(const RectI&, const ColorI&) override {}
    void fillRect(const Point2F&, const Point2F&, const ColorI&) override {}
    void outlineRect(const RectI&, const ColorI&) override {}
    void drawLine(const Point2I&, const Point2I&, const ColorI&) override {}
    void clearBitmapModulation() override { mLog += "white "; }
    void drawBitmapRegion(GFXTextureObject*, const Point2I& at, const RectI& source) override
    {
        mLog += "at " + std::to_string(at.x) + "," + std::to_string(at.y) + " of " +
                std::to_string(source.extent.x) + "x" + std::to_string(source.extent.y) + " ";
    }
    void drawBitmapStretchRegion(GFXTextureObject*, const RectI& destination, const RectI&) override
    {
        mLog += "stretch " + std::to_string(destination.point.x) + "," + std::to_string(destination.point.y) +
                " " + std::to_string(destination.extent.x) + "x" + std::to_string(destination.extent.y) + " ";
    }
    std::string mLog;
};

class GuiCursorTest : public ::testing::Test
{
protected:
    GuiCursorTest()
    {
        Con::initScriptEngine();
        Sim::init();
        writeCursorImage(mFolder, "arrow.png", 32, 32);
        writeCursorImage(mFolder, "narrow.png", 10, 4);
        mFolder.write("broken.png", "\x89PNG\r\n\x1a\nnot really");
    }
    ~GuiCursorTest() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }
    static GuiCursor* cursor(const char* name) { return dynamic_cast<GuiCursor*>(Sim::lookupObject(name)); }

    test::MountedFolder mFolder{"guicursor"};
    GFXNullDevice mDevice;
};
} // namespace

TEST_F(GuiCursorTest, TheRenderOffsetShiftsTheImageByWholePixels)
{
    Con::evaluateText(
        "new SimGroup(GuiDataGroup);"
        "new GuiCursor(CuArrow) { bitmapName = \"guicursor:/arrow.png\"; renderOffset = \"0.5 0.5\"; "
        "hotSpot = \"4 4\"; };"
        "new GuiCursor(CuNarrow) { bitmapName = \"guicursor:/narrow.png\"; renderOffset = \"0.33 0\"; };");
    EXPECT_EQ(cursor("CuArrow")->getGroup(), Sim::lookupObject("GuiDataGroup"));
    CursorDrawLog log;
    GuiDrawTarget::Scope scope(&log);
    cursor("CuArrow")->render(Point2I(100, 100));
    cursor("CuNarrow")->render(Point2I(100, 100));
    EXPECT_EQ(log.mLog, "white at 84,84 of 32x32 white at 97,100 of 10x4 ");
    EXPECT_EQ(cursor("CuArrow")->getExtent(), Point2I(32, 32));
    EXPECT_EQ(cursor("CuArrow")->getHotSpot(), Point2I(4, 4));

    // A render size stretches the image and ignores the offset until cleared.
    log.mLog.clear();
    cursor("CuArrow")->setRenderSize(Point2I(48, 48));
    cursor("CuArrow")->render(Point2I(10, 20));
    cursor("CuArrow")->clearRenderSize();
    cursor("CuArrow")->render(Point2I(100, 100));
    EXPECT_EQ(log.mLog, "stretch 10,20 48x48 white at 84,84 of 32x32 ");
}

TEST_F(GuiCursorTest, MissingAndCorruptImagesDrawNothing)
{
    Con::evaluateText("new GuiCursor(CuNone);"
                      "new GuiCursor(CuMissing) { bitmapName = \"guicursor:/nothing.png\"; };"
                      "new GuiCursor(CuBroken) { bitmapName = \"guicursor:/broken.png\"; };");
    EXPECT_TRUE(cursor("CuNone")->checkTextureHandle());
    EXPECT_FALSE(cursor("CuMissing")->checkTextureHandle());
    EXPECT_FALSE(cursor("CuBroken")->checkTextureHandle());
    EXPECT_EQ(cursor("CuBroken")->getTextureSize(), Point2I(0, 0));
    CursorDrawLog log;
    GuiDrawTarget::Scope scope(&log);
    for (const char* name : {"CuNone", "CuMissing", "CuBroken"})
        cursor(name)->render(Point2I(5, 5));
    EXPECT_EQ(log.mLog, "");

    // setBitmap loads at once and takes the new image's size.
    cursor("CuNone")->setBitmap("guicursor:/narrow.png");
    EXPECT_EQ(cursor("CuNone")->getExtent(), Point2I(10, 4));
}
