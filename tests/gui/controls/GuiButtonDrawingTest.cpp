/*
 * Renders buttons on a graphics device that records its draws and compares the records as lines of
 * text. The fixture starts the engine with a test font, and writePieces() makes the images that
 * the profiles name. A test wakes a control with awake(), changes its state through the mouse
 * handlers or setters, calls render() and reads the new draws with drawn(). The colours in a
 * profile differ from state to state, so the text shows which state was drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxInit.h"
#include "gui/buttons/guiButtonCtrl.h"
#include "gui/buttons/guiCheckBoxCtrl.h"
#include "gui/buttons/guiSmallButtons.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiTestFont.h"
#include "support/gfxDrawText.h"
#include "support/gfxRecordingDevice.h"
#include "support/headlessAdapters.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
class GuiButtonDrawingTest : public ::testing::Test
{
protected:
    test::HeadlessAdapters mAdapters;

    GuiButtonDrawingTest()
    {
        Con::initScriptEngine();
        Sim::init();
        // refreshPreferences() has to follow the assignment to pick it up. The destructor does the
        // same pair with an empty value, before the script engine that holds the variable is shut
        // down.
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        mDevice = new test::GFXRecordingDevice;
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile) { fontType = \"GuiTest\"; fontSize = 16; };"
                          "new GuiControlProfile(GuiTooltipProfile);");
        mCanvas = new GuiCanvas;
        // A fatal ASSERT returns from its function and cannot be used in a constructor, so this is
        // an EXPECT.
        EXPECT_TRUE(mCanvas->addToSim("Canvas"));
    }
    ~GuiButtonDrawingTest() override
    {
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::setVariable("$pref::GUI::disableFontCache", "");
        GFont::refreshPreferences();
        Con::shutdownScriptEngine();
    }

    // An image of `count` pieces of w x h, `perBand` to a band, each band
    // under a separator row and each piece followed by a separator column.
    void writePieces(const char* file, std::uint32_t count, std::uint32_t perBand, std::uint32_t w,
                     std::uint32_t h)
    {
        // Rounds up, so a last band that is not full still gets its rows: 35 pieces at 9 to a band
        // give 43 / 9 = 4 bands, as 36 pieces do.
        const std::uint32_t bands = (count + perBand - 1) / perBand;
        GBitmap bitmap(perBand * (w + 1), bands * (h + 1), false, GFXFormatR8G8B8A8);
        bitmap.fill(ColorI(255, 0, 255, 255));
        for (std::uint32_t piece = 0; piece < count; ++piece)
        {
            // For 3 x 3 pieces at 9 to a band, piece 10 is the second of the second band: left is
            // 1 * 4 = 4 and top is 1 * 4 + 1 = 5.
            const std::uint32_t left = (piece % perBand) * (w + 1), top = (piece / perBand) * (h + 1) + 1;
            for (std::uint32_t y = 0; y < h; ++y)
                for (std::uint32_t x = 0; x < w; ++x)
                    ASSERT_TRUE(bitmap.setPixel(left + x, top + y, ColorI(9, 9, 9, 255)));
        }
        MemStream stream(1 << 16);
        ASSERT_TRUE(bitmap.writeBitmap("png", stream));
        // The length is passed along because PNG data holds zero bytes, at which a plain C string
        // would end.
        mFolder.write(file, std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
    }

    // Creates the control by script and adds it to the canvas, which wakes it. The result is null
    // if the name or type is wrong, and a control that refuses to wake is still returned, so
    // callers check for both where it matters.
    template <class T>
    T* awake(const char* script, const char* name)
    {
        Con::evaluateText(script);
        auto* control = dynamic_cast<T*>(Sim::lookupObject(name));
        EXPECT_NE(control, nullptr) << name;
        if (control)
            mCanvas->addObject(control);
        return control;
    }

    // Returns the draws since the last call or render() and moves the mark on, so a second call in
    // a row gives an empty text. The sizes scale texture coordinates to image pixels; callers that
    // expect no bitmap leave them at 1.
    std::string drawn(float textureWidth = 1.0f, float textureHeight = 1.0f)
    {
        std::string text = test::drawsText(*mDevice, mSeen, textureWidth, textureHeight);
        mSeen = mDevice->draws.size();
        return text;
    }
    void render(GuiControl* control, Point2I offset = Point2I(0, 0))
    {
        // Draws made before this point, for instance by a mouse handler, are left out of the next
        // drawn().
        mSeen = mDevice->draws.size();
        control->onRender(offset, RectI(0, 0, 1024, 768));
    }

    static GuiInputEvent at(std::int32_t x, std::int32_t y)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        event.mouseClickCount = 1;
        return event;
    }

    test::GuiTestFontScope mFonts;
    // The name is the prefix under which the profiles find the images, as in
    // "guibuttons:/nine.png".
    test::MountedFolder mFolder{"guibuttons"};
    test::GFXRecordingDevice* mDevice = nullptr;
    GuiCanvas* mCanvas = nullptr;
    std::size_t mSeen = 0;
};
} // namespace

TEST_F(GuiButtonDrawingTest, TextButtonsDrawTheNinePieceStateOrTheFrame)
{
    // Four bands of nine 3 x 3 pieces: state k starts at the top left of band k.
    writePieces("nine.png", 36, 9, 3, 3);
    // One piece short of four full bands of nine. That is enough for the button to give up the
    // bitmap and draw the frame.
    writePieces("short.png", 35, 9, 3, 3);
    Con::evaluateText("new GuiControlProfile(NineProfile) { bitmap = \"guibuttons:/nine.png\";"
                      "  fontType = \"GuiTest\"; fontSize = 16; fontColor = \"1 1 1\"; fontColorHL = \"2 2 2\";"
                      "  fontColorNA = \"3 3 3\"; };"
                      "new GuiControlProfile(FrameProfile) { bitmap = \"guibuttons:/short.png\"; border = 1;"
                      "  fontType = \"GuiTest\"; fontSize = 16; fillColor = \"10 10 10\"; borderColor = \"20 20 20\";"
                      "  fillColorHL = \"11 11 11\"; borderColorHL = \"21 21 21\"; borderThickness = 1; };");
    auto* nine = awake<GuiButtonCtrl>("new GuiButtonCtrl(nineBtn) { profile = NineProfile; text = \"ab\"; };",
                                      "nineBtn");
    auto* frame = awake<GuiButtonCtrl>("new GuiButtonCtrl(frameBtn) { profile = FrameProfile; text = \"ab\"; };",
                                       "frameBtn");
    ASSERT_TRUE(nine && frame);
    EXPECT_TRUE(nine->drawsFromBitmapArray());
    EXPECT_FALSE(frame->drawsFromBitmapArray());

    const auto firstLine = [](const std::string& text) { return text.substr(0, text.find('\n')); };
    // Drops the final line break and takes what follows the one before it. With a single line
    // rfind() gives npos, and npos + 1 wraps to 0, the whole line.
    const auto lastLine = [](const std::string& text)
    {
        const std::string body = text.substr(0, text.size() - 1);
        return body.substr(body.rfind('\n') + 1);
    };
    // Idle: state 1; hovered: 3; pressed: 2, text moved by (1, 1); inactive: 4.
    render(nine);
    std::string text = drawn(35, 16);
    // A band is 4 rows high with its separator, so state k starts at row (k - 1) * 4 + 1: 1, 5, 9
    // and 13. The label is at 7 because (30 - 16) / 2 = 7.
    EXPECT_EQ(firstLine(text), "bitmap (0,0,3,3) (0,1,3,3)");
    EXPECT_EQ(lastLine(text), "text 2 at 0,7 1,1,1");
    nine->onMouseEnter(at(5, 5));
    render(nine);
    text = drawn(35, 16);
    EXPECT_EQ(firstLine(text), "bitmap (0,0,3,3) (0,9,3,3)");
    EXPECT_EQ(lastLine(text), "text 2 at 0,7 2,2,2");
    // The pointer is still over the button: the pressed image wins over the hovered one, but the
    // font colour stays the hovered one.
    nine->onMouseDown(at(5, 5));
    render(nine);
    text = drawn(35, 16);
    EXPECT_EQ(firstLine(text), "bitmap (0,0,3,3) (0,5,3,3)");
    EXPECT_EQ(lastLine(text), "text 2 at 1,8 2,2,2");
    nine->onMouseUp(at(5, 5));
    nine->setActive(false);
    render(nine);
    text = drawn(35, 16);
    EXPECT_EQ(firstLine(text), "bitmap (0,0,3,3) (0,13,3,3)");
    EXPECT_EQ(lastLine(text), "text 2 at 0,7 3,3,3");

    // 35 pieces: the filled frame in the state's colours.
    render(frame, Point2I(10, 20));
    text = drawn();
    EXPECT_EQ(text.find("bitmap"), std::string::npos) << text;
    // At offset (10, 20) a button of 140 x 30 covers 10 to 149 and 20 to 49. The fill is one pixel
    // smaller on each side, so 11 to 148 and 21 to 48.
    EXPECT_NE(text.find("fill 11,21-148,48 10,10,10"), std::string::npos) << text;
    EXPECT_NE(text.find("20,20,20"), std::string::npos) << text;
    frame->onMouseEnter(at(5, 5));
    render(frame, Point2I(10, 20));
    text = drawn();
    EXPECT_NE(text.find("11,11,11"), std::string::npos) << text;
    EXPECT_NE(text.find("21,21,21"), std::string::npos) << text;
}

TEST_F(GuiButtonDrawingTest, CheckBoxesPlaceTheBoxAndTheLabelByPieceZero)
{
    writePieces("six.png", 6, 6, 16, 16);
    writePieces("four.png", 4, 4, 16, 16);
    writePieces("fifteen.png", 6, 6, 16, 15);
    writePieces("three.png", 3, 3, 16, 16);
    Con::evaluateText("new GuiControlProfile(SixProfile) { bitmap = \"guibuttons:/six.png\";"
                      "  fontType = \"GuiTest\"; fontSize = 16; fontColor = \"1 1 1\"; fontColorNA = \"3 3 3\"; };"
                      "new GuiControlProfile(SixRightProfile : SixProfile) { justify = \"right\"; };"
                      "new GuiControlProfile(FourProfile : SixProfile) { bitmap = \"guibuttons:/four.png\"; };"
                      "new GuiControlProfile(FifteenProfile : SixProfile) { bitmap = \"guibuttons:/fifteen.png\"; };"
                      "new GuiControlProfile(ThreeProfile : SixProfile) { bitmap = \"guibuttons:/three.png\"; };");
    struct Case
    {
        const char* profile;
        std::int32_t indent;
        bool active;
        bool on;
        bool pressed;
        // The target rectangle, then the source in the image; null means no box. The source column
        // gives the piece: 0 for off, 17 for on, 51 = 3 * 17 for pressed and 85 = 5 * 17 for
        // inactive and on. With four pieces the inactive box that is on uses piece 2, at 34.
        const char* box;
        // The label starts 2 pixels after the box: 0 + 16 + 2 = 18, or 22 with an indent of 4.
        // Without a box the indent is not used either.
        const char* label;
    };
    // Piece k of a band starts 17 k pixels in; the text rectangle is w - h wide.
    const Case cases[] = {
        {"SixProfile", 0, true, false, false, "bitmap (0,7,16,16) (0,1,16,16)", "text 6 at 18,7 1,1,1"},
        {"SixProfile", 4, true, true, false, "bitmap (4,7,16,16) (17,1,16,16)", "text 6 at 22,7 1,1,1"},
        {"SixRightProfile", 0, true, false, false, "bitmap (0,7,16,16) (0,1,16,16)", "text 6 at 87,7 1,1,1"},
        {"SixProfile", 0, true, true, true, "bitmap (0,7,16,16) (51,1,16,16)", "text 6 at 18,7 1,1,1"},
        {"SixProfile", 0, false, true, false, "bitmap (0,7,16,16) (85,1,16,16)", "text 6 at 18,7 3,3,3"},
        {"FourProfile", 0, false, true, false, "bitmap (0,7,16,16) (34,1,16,16)", "text 6 at 18,7 3,3,3"},
        {"FifteenProfile", 0, true, false, false, "bitmap (0,7,16,15) (0,1,16,15)", "text 6 at 18,7 1,1,1"},
        // Fewer than four pieces: no box, the label at the left edge.
        {"ThreeProfile", 4, true, true, false, nullptr, "text 6 at 0,7 1,1,1"},
    };
    for (const Case& c : cases)
    {
        auto* box = awake<GuiCheckBoxCtrl>(
            (std::string("new GuiCheckBoxCtrl(cbBox) { profile = ") + c.profile + "; };").c_str(), "cbBox");
        ASSERT_NE(box, nullptr);
        // A box may refuse to wake with its profile, and the texture read further down belongs to
        // that profile.
        ASSERT_TRUE(box->isAwake()) << c.profile;
        box->setIndent(c.indent);
        box->setStateOn(c.on);
        if (c.pressed)
            box->onMouseDown(at(5, 5));
        box->setActive(c.active);
        render(box);
        auto* profile = box->getControlProfile();
        const std::string text =
            drawn(static_cast<float>(profile->mTextureObject->getWidth()),
                  static_cast<float>(profile->mTextureObject->getHeight()));
        EXPECT_EQ(text, (c.box ? std::string(c.box) + "\n" : std::string()) + c.label + "\n")
            << c.profile << " " << c.indent;
        box->deleteObject();
    }
}

TEST_F(GuiButtonDrawingTest, ACheckBoxFollowsItsVariableAndRefusesAProfileWithoutBitmap)
{
    writePieces("six2.png", 6, 6, 16, 16);
    Con::evaluateText("new GuiControlProfile(VarProfile) { bitmap = \"guibuttons:/six2.png\"; };"
                      "new GuiControlProfile(BareProfile);");
    auto* box = awake<GuiCheckBoxCtrl>("new GuiCheckBoxCtrl(vbBox) { profile = VarProfile; variable = \"$vbVar\";"
                                       "  command = \"$vbRan = 1;\"; };",
                                       "vbBox");
    ASSERT_NE(box, nullptr);
    Con::setVariable("$vbVar", "1");
    // The variable changed after the box woke, so it is rendering that reads it. This must not
    // count as a click, hence the check that the command did not run.
    render(box);
    EXPECT_TRUE(box->getStateOn());
    EXPECT_STREQ(Con::getVariableText("$vbRan"), "");

    // Set up before the box is created, because the message comes while awake() adds it to the
    // canvas.
    test::LogCapture log;
    auto* bare = awake<GuiCheckBoxCtrl>("new GuiCheckBoxCtrl(bareBox) { profile = BareProfile; };", "bareBox");
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->isAwake());
    EXPECT_TRUE(log.contains("GuiCheckBoxCtrl::onWake - failed to create bitmap array from profile 'BareProfile'"));
}

TEST_F(GuiButtonDrawingTest, BorderButtonsOutlineByState)
{
    Con::evaluateText("new GuiControlProfile(BorderProfile) { border = 0; borderThickness = 2;"
                      "  borderColor = \"1 1 1\"; fontColorSEL = \"2 2 2\"; fontColorHL = \"3 3 3\"; };"
                      "new GuiControlProfile(ThinProfile : BorderProfile) { border = 1; borderThickness = 0; };"
                      "new GuiControlProfile(HugeProfile : BorderProfile) { borderThickness = 2000000000; };");
    auto* b = awake<GuiBorderButtonCtrl>("new GuiBorderButtonCtrl(bbBtn) { profile = BorderProfile;"
                                         "  extent = \"20 10\"; };",
                                         "bbBtn");
    ASSERT_NE(b, nullptr);
    render(b);
    EXPECT_EQ(drawn(), "");
    b->onMouseDown(at(5, 5));
    render(b);
    // A thickness of 2 gives two outlines, the second one pixel further in. They appear although
    // the profile has border = 0, since the pressed state asks for them.
    EXPECT_EQ(drawn(), "outline 0,0-19,9 2,2,2\noutline 1,1-18,8 2,2,2\n");
    b->onMouseUp(at(5, 5));
    b->onMouseEnter(at(5, 5));
    render(b);
    EXPECT_EQ(drawn(), "outline 0,0-19,9 3,3,3\noutline 1,1-18,8 3,3,3\n");
    // Inactive: only the profile's border, here none.
    b->setActive(false);
    render(b);
    EXPECT_EQ(drawn(), "");

    b->setActive(true);
    b->assignProfile(dynamic_cast<GuiControlProfile*>(Sim::lookupObject("ThinProfile")));
    render(b);
    EXPECT_EQ(drawn(), "");
    // A thickness from data beyond the button's size draws what fits, at once.
    b->assignProfile(dynamic_cast<GuiControlProfile*>(Sim::lookupObject("HugeProfile")));
    b->onMouseEnter(at(5, 5));
    render(b);
    const std::string text = drawn();
    // On a height of 10 the outline at inset n runs from row n to row 9 - n, so insets 0 to 4 fit
    // and give five lines. The loop must stop there and not count to the thickness.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;
}

TEST_F(GuiButtonDrawingTest, SwatchesFillTheirColourInsetUntilHovered)
{
    // The swatch takes this profile by its name without being told to, so it has to exist before
    // the swatch is created.
    Con::evaluateText("new GuiControlProfile(GuiInspectorSwatchButtonProfile) { borderColor = \"4 4 4\";"
                      "  borderColorHL = \"5 5 5\"; };");
    auto* swatch = awake<GuiSwatchButtonCtrl>("new GuiSwatchButtonCtrl(swDraw) { color = \"1 0 0 0.5\";"
                                              "  extent = \"20 10\"; altCommand = \"$swAlt++;\"; };",
                                              "swDraw");
    ASSERT_NE(swatch, nullptr);
    EXPECT_STREQ(swatch->getControlProfile()->getName().c_str(), "GuiInspectorSwatchButtonProfile");
    render(swatch);
    // An ASSERT, because the next line reads the second draw from the end, the fill. The text
    // shows three colour components, so the alpha is checked there: 0.5 becomes 128.
    ASSERT_EQ(drawn(), "fill 1,1-18,8 255,0,0\noutline 1,1-18,8 4,4,4\n");
    EXPECT_EQ(test::drawPoints(mDevice->draws[mDevice->draws.size() - 2])[0].color[3], 128);
    swatch->onMouseEnter(at(5, 5));
    render(swatch);
    EXPECT_EQ(drawn(), "fill 0,0-19,9 255,0,0\noutline 0,0-19,9 5,5,5\n");

    Con::evaluateText("swDraw.setColor(\"0 0 1 1\");");
    // One run, from setColor(). The color field given at creation did not run the alt command.
    EXPECT_EQ(Con::getVariableInt("$swAlt", 0), 1);
    render(swatch);
    EXPECT_EQ(drawn(), "fill 0,0-19,9 0,0,255\noutline 0,0-19,9 5,5,5\n");
}

TEST_F(GuiButtonDrawingTest, ToolboxButtonsShowTheirLabelOverTheLoweredImage)
{
    writePieces("lowered.png", 1, 1, 4, 4);
    Con::evaluateText("new GuiControlProfile(ToolProfile) { fontType = \"GuiTest\"; fontSize = 16;"
                      "  fontColor = \"6 6 6\"; };");
    auto* tool = awake<GuiToolboxButtonCtrl>("new GuiToolboxButtonCtrl(tbBtn) { profile = ToolProfile; text = \"t\";"
                                             "  loweredBitmap = \"guibuttons:/lowered.png\"; };",
                                             "tbBtn");
    ASSERT_NE(tool, nullptr);
    render(tool);
    EXPECT_EQ(drawn(), "text 1 at 0,16 6,6,6\n");
    tool->onMouseDown(at(5, 5));
    render(tool);
    // The image is recorded first, so the label lies on top, moved by (1, 1) while pressed. The 4
    // x 4 piece and its separators make a 5 x 5 image, stretched over the whole 48 x 48 button.
    EXPECT_EQ(drawn(5, 5), "bitmap (0,0,48,48) (0,0,5,5)\ntext 1 at 1,17 6,6,6\n");
}
