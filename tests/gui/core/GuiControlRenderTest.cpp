/*
 * Checks what GUI controls and the border helpers draw by comparing text. The fixture tests build
 * profiles and controls by evaluating script, look them up by name and call the rendering
 * functions directly. Draws end up in a recording device whose new entries become lines such as
 * "fill 3,4-12,11 1,2,3", while a probe control notes the offsets and clip rectangles it was
 * given. The recording is read incrementally, so a check covers what was drawn since the previous
 * one and the order of checks inside a test matters. Two plain tests cover text placement and
 * truncation without the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "core/strings/stringTable.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "support/gfxDrawText.h"
#include "support/gfxRecordingDevice.h"
#include "support/mountedFolder.h"

namespace
{
// Prints position and then size, not two corners: RectI(10, 10, 20, 20) gives "(10,10,20,20)". The
// recorded fills and outlines are written differently, as inclusive corners.
std::string rectText(const RectI& r)
{
    return "(" + std::to_string(r.point.x) + "," + std::to_string(r.point.y) + "," +
           std::to_string(r.extent.x) + "," + std::to_string(r.extent.y) + ")";
}

// Records where it was asked to draw.
class GuiRenderProbeCtrl : public GuiControl
{
public:
    // The class rep makes the class known to the engine under its name, which lets the test
    // scripts write "new GuiRenderProbeCtrl(...)".
    static ConcreteClassRep<GuiRenderProbeCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { GuiControl::registerFields(); }
    void onRender(const Point2I& offset, const RectI& updateRect) override
    {
        // The first rectangle is the control's own area at the offset its parent passed, the
        // second the clipped area it may draw in.
        mRenders.push_back(rectText(RectI(offset, getExtent())) + " in " + rectText(updateRect));
        // The base call carries the walk on to the children; without it a probe nested in another
        // probe would never record a render.
        GuiControl::onRender(offset, updateRect);
    }
    // Counts calls without forwarding them to the base class.
    void beforeRender() override { ++mBeforeRenders; }
    std::vector<std::string> mRenders;
    int mBeforeRenders = 0;
};
} // namespace

ConcreteClassRep<GuiRenderProbeCtrl>
    GuiRenderProbeCtrl::sClassRep("GuiRenderProbeCtrl", "TypeGuiRenderProbeCtrl", &GuiControl::sClassRep);

namespace
{
class GuiRenderTest : public ::testing::Test
{
protected:
    GuiRenderTest()
    {
        // The script engine has to exist before Sim and before the script below is evaluated; the
        // destructor takes the two down in reverse order.
        Con::initScriptEngine();
        Sim::init();
        // The default profile has no border, so controls that name no profile add nothing to the
        // recording. RdBorderProfile gives each colour field a different value, so an expected
        // line shows which field it was drawn with: 4,5,6 is borderColor, 7,8,9 is borderColorNA.
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { border = 0; };"
            "new GuiControlProfile(GuiTooltipProfile);"
            "new GuiControlProfile(RdBorderProfile) { fillColor = \"1 2 3\"; borderColor = \"4 5 6\"; "
            "borderColorNA = \"7 8 9\"; bevelColorHL = \"10 11 12\"; bevelColorLL = \"13 14 15\"; "
            "borderThickness = 2; };");
    }
    ~GuiRenderTest() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    static GuiControl* control(const char* name)
    {
        // The cast yields null for an object of another class, so a wrong name or type shows up as
        // a null pointer in the test.
        return dynamic_cast<GuiControl*>(Sim::lookupObject(name));
    }
    static GuiControlProfile* profile(const char* name)
    {
        return dynamic_cast<GuiControlProfile*>(Sim::lookupObject(name));
    }

    GFXDrawHelper& draw() { return *mDevice.getDrawHelper(); }
    /// The draws since the last call, one line each.
    std::string drawn(float textureWidth = 1.0f, float textureHeight = 1.0f)
    {
        // Texture width and height scale the source rectangles of bitmap draws. Passing the
        // bitmap's size in pixels, as the bitmap tests do, makes those rectangles print in pixels.
        std::string text = test::drawsText(mDevice, mSeen, textureWidth, textureHeight);
        // Moves the mark past everything just reported, so the next call starts with later draws.
        mSeen = mDevice.draws.size();
        return text;
    }

    // As a member, the device is constructed before the constructor body runs and destroyed after
    // the destructor body, so it outlives the objects that Sim::shutdown() removes.
    test::GFXRecordingDevice mDevice;
    std::size_t mSeen = 0;
};
} // namespace

TEST_F(GuiRenderTest, ChildrenAreClippedToTheirRectangleInsideTheUpdateArea)
{
    Con::evaluateText("new GuiControl(ckParent) { extent = \"100 100\";"
                      "  new GuiRenderProbeCtrl(ckChild) { position = \"10 10\"; extent = \"20 20\";"
                      "    new GuiRenderProbeCtrl(ckGrandChild) { position = \"5 5\"; extent = \"4 4\"; }; };"
                      "  new GuiRenderProbeCtrl(ckHidden) { visible = false; };"
                      "};");
    auto* child = dynamic_cast<GuiRenderProbeCtrl*>(control("ckChild"));
    auto* grandChild = dynamic_cast<GuiRenderProbeCtrl*>(control("ckGrandChild"));
    auto* hidden = dynamic_cast<GuiRenderProbeCtrl*>(control("ckHidden"));
    // The clip rectangle may be one pixel larger than the child each way: extent 20 gives 21. An
    // update area ending at 25 leaves 25 - 10 = 15. One ending at x = 10 does not reach the child,
    // which starts there, so it must not be rendered.
    const struct
    {
        RectI update;
        const char* expected;
    } cases[] = {
        {RectI(0, 0, 100, 100), "(10,10,20,20) in (10,10,21,21)"},
        {RectI(0, 0, 25, 25), "(10,10,20,20) in (10,10,15,15)"},
        {RectI(0, 0, 10, 100), nullptr},
    };
    for (const auto& c : cases)
    {
        child->mRenders.clear();
        control("ckParent")->onRender(Point2I(0, 0), c.update);
        if (!c.expected)
            EXPECT_TRUE(child->mRenders.empty());
        else
        {
            ASSERT_EQ(child->mRenders.size(), 1u);
            EXPECT_EQ(child->mRenders[0], c.expected);
        }
    }
    // The grandchild's list is not cleared between cases, so back() is from the 25 by 25 pass, the
    // last one to reach it. Its offset adds up along the chain: 10 + 5 = 15.
    EXPECT_EQ(grandChild->mRenders.back(), "(15,15,4,4) in (15,15,5,5)");
    EXPECT_TRUE(hidden->mRenders.empty());

    // The walk before rendering covers awake controls, hidden ones included.
    control("ckParent")->runBeforeRender();
    // Nothing is awake yet, so the walk must not reach the probes.
    EXPECT_EQ(child->mBeforeRenders, 0);
    control("ckParent")->awaken();
    // Ends with the control hidden again, so the count of 1 below shows that the walk does not
    // skip hidden controls.
    hidden->setVisible(true);
    hidden->setVisible(false);
    control("ckParent")->runBeforeRender();
    EXPECT_EQ(child->mBeforeRenders, 1);
    EXPECT_EQ(grandChild->mBeforeRenders, 1);
    EXPECT_EQ(hidden->mBeforeRenders, 1);
}

// GUI files are data: extreme positions and extents are kept within the
// coordinate range, so the clip rectangles and offsets of a frame, a
// relative resize and a deep chain's global position stay within 32 bits.
TEST_F(GuiRenderTest, ExtremePositionsAndExtentsFromAFileStayInRange)
{
    test::MountedFolder folder("extremeGui");
    // The profile is made opaque with a border first, so that the extreme rectangles really go
    // through the fill and outline code. The script is run from a file with exec, as a GUI file
    // would be.
    folder.write(
        "extreme.gui",
        "RdBorderProfile.opaque = true; RdBorderProfile.border = 1;\n"
        "new GuiControl(xgRoot) { profile = RdBorderProfile; extent = \"2147483647 2147483647\";\n"
        "  new GuiRenderProbeCtrl(xgFar) { profile = RdBorderProfile; position = \"2147483647 "
        "-2147483647\";\n"
        "    extent = \"2147483647 2147483647\"; horizSizing = \"relative\"; vertSizing = \"relative\";\n"
        "    new GuiRenderProbeCtrl(xgDeep) { position = \"2147483647 2147483647\";\n"
        "      extent = \"-2147483647 10\"; }; };\n"
        "  new GuiRenderProbeCtrl(xgNear) { profile = RdBorderProfile; position = \"-2147483647 "
        "-2147483647\";\n"
        "    extent = \"2147483647 2147483647\"; minExtent = \"2147483647 2147483647\"; };\n"
        "};\n");
    Con::evaluateText(("exec(\"" + folder.path("extreme.gui") + "\");").c_str());
    GuiControl* root = control("xgRoot");
    ASSERT_NE(root, nullptr);
    // The limit that positions and extents are clamped to, with its sign kept: 2147483647 becomes
    // m and -2147483647 becomes -m.
    const std::int32_t m = GuiControl::MaxCoordinate;
    EXPECT_EQ(root->getExtent(), Point2I(m, m));
    EXPECT_EQ(control("xgFar")->getPosition(), Point2I(m, -m));
    EXPECT_EQ(control("xgDeep")->getExtent(), Point2I(-m, 10));
    // Reads the position back as script sees it, so the stored field must hold the clamped value
    // as well.
    EXPECT_STREQ(control("xgNear")->getDataField(StringTable::get().insert("position"), nullptr),
                 (std::to_string(-m) + " " + std::to_string(-m)).c_str());

    // The second round starts from the sizes and positions the first round's resizes left behind,
    // so rounding or growth from repeated scaling is exercised too.
    for (int frame = 0; frame < 2; ++frame)
    {
        root->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));
        root->onRender(Point2I(-m, m), RectI(0, 0, 640, 480));
        // A resize scales the relative child by up to 2^24 times.
        root->resize(Point2I(0, 0), Point2I(1, 1));
        // Goes past the limit on purpose: resize() has to clamp like the script fields do, which
        // the position check after the loop confirms.
        root->resize(Point2I(2147483647, -2147483647), Point2I(2147483647, 2147483647));
    }
    EXPECT_EQ(root->getPosition(), Point2I(m, -m));
    // Every position on the chain is positive in x: the sum stops at the 32-bit limit.
    EXPECT_EQ(control("xgDeep")->toGlobalCoord(Point2I(2147483647, 0)).x, 2147483647);
    // The opposite conversion subtracts the same positive offsets, so it must stop at the lowest
    // 32-bit value. That value is written as a difference because 2147483648 does not fit in an
    // int.
    EXPECT_EQ(control("xgDeep")->toLocalCoord(Point2I(-2147483647 - 1, 0)).x, -2147483647 - 1);
    // Guards against the loop passing merely because everything was clipped away.
    EXPECT_FALSE(drawn().empty());
}

TEST_F(GuiRenderTest, TheDefaultLookIsFillBorderAndChildren)
{
    // The profile is changed after dlOpaque was created with it, so the control must read the
    // profile's fields when it renders.
    Con::evaluateText("new GuiControl(dlPlain) { extent = \"10 10\"; new GuiRenderProbeCtrl(dlChild); };"
                      "new GuiControl(dlOpaque) { profile = RdBorderProfile; extent = \"10 8\"; };"
                      "RdBorderProfile.opaque = true; RdBorderProfile.border = 1;");
    control("dlPlain")->onRender(Point2I(0, 0), RectI(0, 0, 100, 100));
    EXPECT_EQ(drawn(), "");
    EXPECT_EQ(dynamic_cast<GuiRenderProbeCtrl*>(control("dlChild"))->mRenders.size(), 1u);
    control("dlOpaque")->onRender(Point2I(3, 4), RectI(0, 0, 100, 100));
    // Corners are inclusive: 3 + 10 - 1 = 12 and 4 + 8 - 1 = 11. The outline has to come after the
    // fill, or the fill would cover it.
    EXPECT_EQ(drawn(), "fill 3,4-12,11 1,2,3\noutline 3,4-12,11 4,5,6\n");
}

TEST_F(GuiRenderTest, BorderTypesDrawTheirLinesInOrder)
{
    GuiControlProfile* p = profile("RdBorderProfile");
    // In inclusive corners this is 10,10 to 29,17, the outer edge in the expected lines below.
    const RectI bounds(10, 10, 20, 8);
    // The order of the lines is part of the expectation. In types 2 to 4 the lines stop short at
    // the corners, so no pixel is drawn twice. Type 5 fills the whole area with the border colour,
    // then an inner area inset by borderThickness: 10 + 2 = 12 and 29 - 2 = 27. The value 6
    // matches no border type and draws nothing.
    const struct
    {
        std::int32_t border;
        const char* expected;
    } cases[] = {
        {0, ""},
        {6, ""},
        {1, "outline 10,10-29,17 4,5,6\n"},
        {2, "line 11,11-11,15 10,11,12\nline 12,11-27,11 10,11,12\nline 29,10-29,17 10,11,12\n"
            "line 10,17-28,17 10,11,12\nline 10,10-28,10 7,8,9\nline 10,11-10,16 7,8,9\n"
            "line 11,16-28,16 7,8,9\nline 28,11-28,15 7,8,9\n"},
        {3, "line 10,17-29,17 10,11,12\nline 29,10-29,16 10,11,12\nline 11,16-28,16 1,2,3\n"
            "line 28,11-28,15 1,2,3\nline 10,10-10,16 7,8,9\nline 11,10-28,10 7,8,9\n"
            "line 11,11-11,15 13,14,15\nline 12,11-27,11 13,14,15\n"},
        {4, "line 10,10-10,16 10,11,12\nline 11,10-29,10 10,11,12\nline 10,17-29,17 13,14,15\n"
            "line 29,11-29,16 13,14,15\nline 11,16-28,16 4,5,6\nline 28,11-28,15 4,5,6\n"},
        {5, "fill 10,10-29,17 4,5,6\nfill 12,12-27,15 1,2,3\n"},
        // Without bitmap-array pieces the bitmap borders draw nothing.
        {-1, ""},
        {-2, ""},
        {-3, ""},
    };
    for (const auto& c : cases)
    {
        p->mBorder = c.border;
        // A colour that is not white, so that a reset by the call below can be told from no
        // change.
        draw().setModulationColor(ColorI(1, 2, 3, 4));
        drawProfileBorder(draw(), bounds, p);
        EXPECT_EQ(drawn(), c.expected) << "border " << c.border;
        // The bitmap borders reset the modulation even when they draw nothing.
        EXPECT_EQ(draw().getModulationColor() == ColorI(255, 255, 255, 255), c.border < 0) << c.border;
    }
}

TEST_F(GuiRenderTest, BoxesAndTheThreePieceBar)
{
    GuiControlProfile* p = profile("RdBorderProfile");
    drawSlightlyRaisedBox(draw(), RectI(0, 0, 10, 10), p);
    EXPECT_EQ(drawn(), "fill 0,0-9,9 1,2,3\nline 1,1-1,9 4,5,6\nline 1,1-9,1 4,5,6\n"
                       "line 2,9-9,9 4,5,6\nline 9,2-9,8 4,5,6\n");

    // Caps 5 and 7 pixels wide around a centre piece, from a bitmap made here.
    test::MountedFolder folder("guirender");
    // Row 0 and, below it, columns 5 and 8 keep the separator colour. That leaves pieces 5, 2 and
    // 7 pixels wide and 5 high, starting at x = 0, 6 and 9.
    GBitmap bitmap(16, 6, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(255, 0, 255, 255));
    const ColorI piece(1, 100, 1, 255);
    for (std::uint32_t y = 1; y < 6; ++y)
        for (std::uint32_t x = 0; x < 16; ++x)
        {
            if (x != 5 && x != 8)
            {
                ASSERT_TRUE(bitmap.setPixel(x, y, piece));
            }
        }
    MemStream stream(4096);
    ASSERT_TRUE(bitmap.writeBitmap("png", stream));
    // The length is passed explicitly because PNG data contains zero bytes, at which a plain C
    // string would end.
    folder.write("bar.png",
                 std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
    Con::evaluateText(
        "new GuiControlProfile(RdBarProfile) { bitmap = \"guirender:/bar.png\"; border = -3; };");
    GuiControlProfile* bar = profile("RdBarProfile");
    ASSERT_EQ(bar->constructBitmapArray(), 3);
    drawProfileBorder(draw(), RectI(20, 30, 100, 40), bar);
    // The right cap starts at 20 + 100 - 7 = 113, and the centre fills the 100 - 5 - 7 = 88 pixels
    // between the caps. The centre's source is taken one pixel in from both sides, so the piece at
    // x = 6, 2 wide, becomes x = 7, width 0. The bar is as high as its pieces, 5, not the 40 of
    // the bounds.
    EXPECT_EQ(drawn(16, 6), "bitmap (20,30,5,5) (0,1,5,5)\nbitmap (113,30,7,5) (9,1,7,5)\n"
                            "bitmap (25,30,88,5) (7,1,0,5)\n");
}

TEST(GuiControlText, JustifiedTextStartsWhereTheAlignmentSays)
{
    const struct
    {
        Point2I extent;
        std::int32_t textWidth, fontHeight, horizontal, vertical;
        Point2I expected;
    } cases[] = {
        {{100, 30}, 40, 16, GuiControlProfile::LeftJustify, GuiControlProfile::BottomJustify, {0, 13}},
        {{100, 30}, 40, 16, GuiControlProfile::LeftJustify, GuiControlProfile::TopJustify, {0, 0}},
        {{100, 30}, 40, 16, GuiControlProfile::LeftJustify, GuiControlProfile::LeftJustify, {0, 7}},
        {{100, 30}, 40, 16, GuiControlProfile::RightJustify, GuiControlProfile::LeftJustify, {60, 7}},
        {{100, 30}, 41, 16, GuiControlProfile::CenterJustify, GuiControlProfile::LeftJustify, {29, 7}},
        // Too wide: from the left edge; too tall: centred with a negative start.
        {{30, 10}, 40, 15, GuiControlProfile::RightJustify, GuiControlProfile::BottomJustify, {0, -2}},
    };
    for (const auto& c : cases)
    {
        const Point2I start =
            GuiControl::justifiedTextStart(c.extent, c.textWidth, c.fontHeight, c.horizontal, c.vertical);
        EXPECT_EQ(start, c.expected) << c.horizontal << "/" << c.vertical;
    }
}

TEST(GuiControlText, TruncationDropsWholeCharacters)
{
    // Every character is 10 pixels wide, whatever its number of bytes.
    const GuiControl::TextMeasure measure = [](const char* text, std::uint32_t bytes)
    {
        std::int32_t width = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a character counts
        // once, at its first byte.
        for (std::uint32_t i = 0; i < bytes; ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
                width += 10;
        return width;
    };
    // The dots take 30 of the width. With 55, the 25 left hold two characters, giving 50; with 45,
    // the 15 left hold one, giving 40. Text that fits exactly is kept whole, and where even the
    // dots do not fit the result is empty with width 0.
    const struct
    {
        const char* text;
        std::int32_t width;
        const char* expected;
        std::int32_t expectedWidth;
    } cases[] = {
        {"short", 50, "short", 50},
        {"longer text", 60, "lon...", 60},
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac\xe2\x82\xac", 55, "\xc3\xa9t...", 50},
        {"\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", 45, "\xe2\x82\xac...", 40},
        {"abc", 20, "", 0},
    };
    for (const auto& c : cases)
    {
        String text(c.text);
        // The string is shortened in place and the width of the result is returned, so both are
        // checked.
        EXPECT_EQ(GuiControl::truncateTextToWidth(text, c.width, measure), c.expectedWidth) << c.text;
        EXPECT_STREQ(text.c_str(), c.expected);
    }
}

TEST_F(GuiRenderTest, NineAndEightPieceFramesFromTheBitmapArray)
{
    // Three bands of three 3 x 3 pieces, parted by separator rows and columns.
    test::MountedFolder folder("guiframes");
    GBitmap bitmap(11, 12, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(255, 0, 255, 255));
    for (std::uint32_t y = 0; y < 12; ++y)
    {
        for (std::uint32_t x = 0; x < 11; ++x)
        {
            // Keeps rows 0, 4 and 8 and columns 3 and 7 as separators. The pieces start at x = 0,
            // 4, 8 and y = 1, 5, 9 and are numbered row by row from 0 to 8.
            if (y % 4 != 0 && x % 4 != 3)
            {
                ASSERT_TRUE(bitmap.setPixel(x, y, ColorI(9, 9, 9, 255)));
            }
        }
    }
    MemStream stream(4096);
    ASSERT_TRUE(bitmap.writeBitmap("png", stream));
    folder.write("frame.png",
                 std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
    Con::evaluateText("new GuiControlProfile(RdFrameProfile) { bitmap = \"guiframes:/frame.png\"; };");
    GuiControlProfile* frame = profile("RdFrameProfile");
    ASSERT_EQ(frame->constructBitmapArray(), 9);

    const RectI bounds(0, 0, 20, 10);
    drawSizableBitmapFrame(draw(), bounds, 1, frame);
    // Corners first, then edges, then the centre. Corners keep their size; the rest stretches over
    // 20 - 6 = 14 by 10 - 6 = 4 pixels. Along a stretched direction the source loses a pixel at
    // both ends, so the top piece at x = 4, width 3, is read from x = 5, width 1.
    EXPECT_EQ(drawn(11, 12), "bitmap (0,0,3,3) (0,1,3,3)\nbitmap (17,0,3,3) (8,1,3,3)\n"
                             "bitmap (0,7,3,3) (0,9,3,3)\nbitmap (17,7,3,3) (8,9,3,3)\n"
                             "bitmap (3,0,14,3) (5,1,1,3)\nbitmap (3,7,14,3) (5,9,1,3)\n"
                             "bitmap (0,3,3,4) (0,6,3,1)\nbitmap (17,3,3,4) (8,6,3,1)\n"
                             "bitmap (3,3,14,4) (5,6,1,1)\n");

    // Border -1 uses eight pieces in row order with no centre: 0 to 2 on top, 3 and 4 at the
    // sides, 5 to 7 below. The bottom left corner is therefore piece 5, at (8,5), and piece 8
    // stays unused.
    frame->mBorder = -1;
    drawProfileBorder(draw(), bounds, frame);
    EXPECT_EQ(drawn(11, 12),
              "bitmap (0,0,3,3) (0,1,3,3)\nbitmap (17,0,3,3) (8,1,3,3)\nbitmap (0,7,3,3) (8,5,3,3)\n"
              "bitmap (17,7,3,3) (4,9,3,3)\n"
              "bitmap (3,0,14,3) (5,1,1,3)\nbitmap (3,7,14,3) (1,9,1,3)\n"
              "bitmap (0,3,3,4) (0,6,3,1)\nbitmap (17,3,3,4) (4,6,3,1)\n");

    // The second set of nine pieces, and a start past the pieces, need more rectangles.
    drawSizableBitmapFrame(draw(), bounds, 2, frame);
    drawSizableBitmapFrameAt(draw(), bounds, 1, frame);
    EXPECT_EQ(drawn(), "");
}

TEST_F(GuiRenderTest, AControlWithoutAProfileIsNeitherDrawnNorHit)
{
    // Modal and opaque, so with its profile still in place the root would be both drawn and hit.
    Con::evaluateText("new GuiControlProfile(RdGoneProfile) { modal = true; opaque = true; };"
                      "new GuiControl(npRoot) { extent = \"50 50\"; profile = RdGoneProfile;"
                      "  new GuiRenderProbeCtrl(npChild) { extent = \"10 10\"; }; };");
    GuiControl* root = control("npRoot");
    // Without a default profile to fall back on, deleting the profile leaves none.
    profile("GuiDefaultProfile")->deleteObject();
    profile("RdGoneProfile")->deleteObject();
    ASSERT_EQ(root->getControlProfile(), nullptr);
    root->onRender(Point2I(0, 0), RectI(0, 0, 50, 50));
    EXPECT_EQ(drawn(), "");
    // The child is not reached either: rendering stops at the control that has no profile.
    EXPECT_TRUE(dynamic_cast<GuiRenderProbeCtrl*>(control("npChild"))->mRenders.empty());
    // The point lies within the root's 50 by 50 extent, so the missing profile is what prevents
    // the hit.
    EXPECT_EQ(root->findHitControl(Point2I(5, 5)), nullptr);
    Vector<GuiControl*> hits;
    EXPECT_FALSE(root->findHitControls(RectI(0, 0, 50, 50), hits));
    EXPECT_TRUE(hits.empty());
}
