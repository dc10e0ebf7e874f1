/*
 * Drives the image-based controls (bitmap, bitmap button, border, pane, panel and icon button)
 * without a window and checks what they draw. A test writes small PNG files into a mounted folder,
 * creates controls by script and adds them to the canvas, which wakes them and lets them load
 * their textures. The recording device keeps the draw calls, and render turns those of one control
 * into text lines to compare. Modifier keys, preferences and the script engine are global state,
 * so the fixture sets them up and puts them back around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxInit.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/buttons/guiBitmapButtonCtrl.h"
#include "gui/buttons/guiIconButtonCtrl.h"
#include "gui/controls/guiBitmapBorderCtrl.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "gui/controls/guiPaneControl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiTestFont.h"
#include "shim/sdlHeaders.h"
#include "support/gfxDrawText.h"
#include "support/gfxRecordingDevice.h"
#include "support/headlessAdapters.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
class GuiImageControlsTest : public ::testing::Test
{
protected:
    // Members are built before the constructor body runs and destroyed after the destructor body.
    // The adapters, test font and folder therefore exist during the whole start and shutdown of
    // the engine.
    test::HeadlessAdapters mAdapters;

    GuiImageControlsTest()
    {
        Con::initScriptEngine();
        Sim::init();
        // The preference must be set before refreshPreferences, which makes GFont take it up.
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        // Held by a raw pointer and torn down through GFXDevice::destroyDevice in the destructor.
        mDevice = new test::GFXRecordingDevice;
        // PlainProfile has no border but a distinct border colour, so an outline printed as 7,7,7
        // can be traced to it.
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { fontType = \"GuiTest\"; fontSize = 16; };"
            "new GuiControlProfile(GuiTooltipProfile);"
            "new GuiControlProfile(PlainProfile) { fontType = \"GuiTest\"; fontSize = 16;"
            "  border = 0; borderColor = \"7 7 7\"; };");
        mCanvas = new GuiCanvas;
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(mCanvas->addToSim("Canvas"));
    }
    ~GuiImageControlsTest() override
    {
        // SDL's modifier state is process-wide, so keys a test left held are released here.
        SDL_SetModState(KMOD_NONE);
        // Simulation objects go first, while the device their textures came from still exists. The
        // script engine goes last because the preferences are reset through it.
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::setVariable("$pref::GUI::disableFontCache", "");
        Con::setVariable("$pref::Video::unavailableTexturePath", "");
        GFont::refreshPreferences();
        Con::shutdownScriptEngine();
    }

    void writeBytes(const char* file, const std::string& bytes) { mFolder.write(file, bytes); }

    // A w x h PNG of one colour.
    void writeImage(const char* file, std::uint32_t w, std::uint32_t h, ColorI color = ColorI(9, 9, 9, 255))
    {
        // A failed ASSERT in this helper ends only the helper. The calling test goes on and then
        // fails on the missing image.
        GBitmap bitmap(w, h, false, GFXFormatR8G8B8A8);
        bitmap.fill(color);
        MemStream stream(1 << 16);
        ASSERT_TRUE(bitmap.writeBitmap("png", stream));
        // The length is passed explicitly because PNG data contains zero bytes.
        writeBytes(file,
                   std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
    }

    // Rows of w x h pieces, each row under a separator row and each piece
    // followed by a separator column; rows[i] pieces in row i.
    void writePieces(const char* file, std::initializer_list<std::uint32_t> rows, std::uint32_t w,
                     std::uint32_t h)
    {
        // The longest row sets the sheet's width, and shorter rows keep separator colour at their
        // right end.
        std::uint32_t widest = 0;
        for (std::uint32_t n : rows)
            widest = std::max(widest, n);
        // Rows {3, 2, 3} of 4 x 3 pieces give a sheet 3 * 5 = 15 wide and 3 * 4 = 12 high.
        GBitmap bitmap(widest * (w + 1), static_cast<std::uint32_t>(rows.size()) * (h + 1), false,
                       GFXFormatR8G8B8A8);
        // The whole sheet starts in the separator colour, and only the pieces are painted over it.
        bitmap.fill(ColorI(255, 0, 255, 255));
        std::uint32_t row = 0;
        for (std::uint32_t n : rows)
        {
            // The extra 1 in y skips the separator row above. With 4 x 3 pieces, piece 1 of row 1
            // starts at x = 1 * 5 = 5 and y = 1 * 4 + 1 = 5.
            for (std::uint32_t piece = 0; piece < n; ++piece)
                for (std::uint32_t y = 0; y < h; ++y)
                    for (std::uint32_t x = 0; x < w; ++x)
                        ASSERT_TRUE(bitmap.setPixel(piece * (w + 1) + x, row * (h + 1) + 1 + y,
                                                    ColorI(9, 9, 9, 255)));
            ++row;
        }
        MemStream stream(1 << 16);
        ASSERT_TRUE(bitmap.writeBitmap("png", stream));
        writeBytes(file,
                   std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
    }

    // The destination rectangles of the bitmap draws, one a line.
    static std::string destinations(const std::string& draws)
    {
        // The opening bracket is 7 characters into the match, and the length reaches through the
        // first closing one. "bitmap (10,20,4,3) (0,0,4,3)" thus yields "(10,20,4,3)" and drops
        // the source rectangle.
        std::string out;
        for (std::size_t at = draws.find("bitmap ("); at != std::string::npos;
             at = draws.find("bitmap (", at + 1))
            out += draws.substr(at + 7, draws.find(')', at) - at - 6) + "\n";
        return out;
    }

    // Creates a control by script, finds it by name and puts it on the canvas, which wakes it. The
    // result is null if the name is unknown or the type is wrong, so callers assert on it before
    // use.
    template <class T>
    T* awake(const std::string& script, const char* name)
    {
        Con::evaluateText(script.c_str());
        auto* control = dynamic_cast<T*>(Sim::lookupObject(name));
        EXPECT_NE(control, nullptr) << name;
        if (control)
            mCanvas->addObject(control);
        return control;
    }

    // Calls onRender directly, so only this control and what it renders itself appear in the text.
    // The tw and th values are the image size used to print source rectangles in pixels: 8 and 8
    // give (0,0,8,8) for a whole 8 x 8 image.
    std::string render(GuiControl* control, Point2I offset = Point2I(0, 0), float tw = 1.0f, float th = 1.0f)
    {
        // Draws accumulate in the device, so the text covers only those recorded from this index
        // on.
        const std::size_t first = mDevice->draws.size();
        control->onRender(offset, RectI(0, 0, 1024, 768));
        return test::drawsText(*mDevice, first, tw, th);
    }

    // The search resumes one character after each hit, so overlapping matches would count too.
    static std::size_t count(const std::string& text, const std::string& what)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    // The file a texture came from, without the folder.
    static std::string fileOf(GFXTextureObject* texture)
    {
        if (!texture)
            return "(none)";
        const std::string path = texture->mPath.c_str();
        // Splitting at the colon as well strips a mount prefix that has no slash after it.
        const std::size_t slash = path.find_last_of("/:");
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    static GuiInputEvent at(std::int32_t x, std::int32_t y)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        event.mouseClickCount = 1;
        return event;
    }

    test::GuiTestFontScope mFonts;
    test::MountedFolder mFolder{"guiimages"};
    test::GFXRecordingDevice* mDevice = nullptr;
    GuiCanvas* mCanvas = nullptr;
};
} // namespace

// ---- Bitmap control ---------------------------------------------------------------------

TEST_F(GuiImageControlsTest, BitmapStartPointWrapsIntoAByte)
{
    writeImage("wide.png", 64, 32);
    auto* bare = awake<GuiBitmapCtrl>("new GuiBitmapCtrl(bareBmp) { profile = PlainProfile; };", "bareBmp");
    // This image is 64 x 32, so half of it, 32 and 16, is added to the values set. The bare
    // control has no image and adds nothing.
    auto* wide = awake<GuiBitmapCtrl>(
        "new GuiBitmapCtrl(wideBmp) { profile = PlainProfile; bitmap = \"guiimages:/wide.png\"; };",
        "wideBmp");
    ASSERT_TRUE(bare && wide);
    ASSERT_NE(wide->getBitmapTexture(), nullptr);
    struct Case
    {
        GuiBitmapCtrl* control;
        std::int32_t x, y;
        Point2I expected;
    };
    // Only the low byte of each sum is kept: -1 becomes 255 and 300 becomes 300 - 256 = 44. For
    // the wide image INT_MAX ends in 255, so x is 255 + 32 - 256 = 31 and y is 255 + 16 - 256 =
    // 15.
    const Case cases[] = {
        {bare, -1, 0, Point2I(255, 0)},
        {bare, 300, 256, Point2I(44, 0)},
        {bare, INT_MIN, INT_MAX, Point2I(0, 255)},
        {wide, 0, 0, Point2I(32, 16)},
        {wide, INT_MAX, INT_MAX, Point2I(31, 15)},
    };
    for (const Case& c : cases)
    {
        c.control->setValue(c.x, c.y);
        EXPECT_EQ(c.control->getStartPoint(), c.expected) << c.x << "," << c.y;
    }
    // The script method takes the same path.
    Con::evaluateText("bareBmp.setValue(-1, 512);");
    // 512 is twice 256, so y wraps to 0.
    EXPECT_EQ(bare->getStartPoint(), Point2I(255, 0));
}

TEST_F(GuiImageControlsTest, BitmapWrapTilesFromTheStartPoint)
{
    writeImage("tile.png", 32, 32);
    auto* tiled = awake<GuiBitmapCtrl>("new GuiBitmapCtrl(tileBmp) { profile = PlainProfile; wrap = true;"
                                       "  bitmap = \"guiimages:/tile.png\"; };",
                                       "tileBmp");
    ASSERT_TRUE(tiled && tiled->getBitmapTexture());
    struct Case
    {
        std::int32_t width;
        std::size_t tiles;
    };
    // Width 0 makes one row; an exact multiple k draws k + 1, else the whole
    // number of images plus two.
    for (const Case c : {Case{64, 3}, Case{70, 4}, Case{0, 1}, Case{31, 2}})
    {
        // Without a zero minimum extent the control could not shrink to the widths and the zero
        // height used here.
        tiled->setMinExtent(Point2I(0, 0));
        (void)tiled->resize(Point2I(0, 0), Point2I(c.width, 0));
        // Confirms that the size was taken exactly, since the tile count depends on it. For width
        // 70 two whole images fit, and 2 + 2 = 4 are drawn; for 31 none fits, which gives 0 + 2 =
        // 2.
        ASSERT_EQ(tiled->getExtent(), Point2I(c.width, 0));
        EXPECT_EQ(count(render(tiled), "bitmap"), c.tiles) << c.width;
    }
    // Start 40 on a 32-pixel image: shifted by 40 mod 32 = 8.
    (void)tiled->resize(Point2I(0, 0), Point2I(32, 32));
    // Half the image, 16, is added to each value: 24 + 16 = 40 and -16 + 16 = 0.
    tiled->setValue(40 - 16, -16);
    EXPECT_EQ(tiled->getStartPoint(), Point2I(40, 0));
    // The first tile starts at 100 - 8 = 92, left of the control, so that the shifted pattern
    // still covers its left edge.
    const std::string text = render(tiled, Point2I(100, 100), 32, 32);
    EXPECT_EQ(text.substr(0, text.find('\n')), "bitmap (92,100,32,32) (0,0,32,32)") << text;
}

TEST_F(GuiImageControlsTest, BitmapWithoutImageShowsOnlyItsOutline)
{
    writeImage("one.png", 8, 8);
    auto* bitmap = awake<GuiBitmapCtrl>("new GuiBitmapCtrl(oneBmp) { profile = PlainProfile; extent = \"20 "
                                        "10\"; bitmap = \"guiimages:/one.png\"; };",
                                        "oneBmp");
    ASSERT_TRUE(bitmap && bitmap->getBitmapTexture());
    // The 8 x 8 image is stretched over the full 20 x 10 extent.
    EXPECT_EQ(render(bitmap, Point2I(0, 0), 8, 8), "bitmap (0,0,20,10) (0,0,8,8)\n");
    bitmap->setBitmap("");
    EXPECT_EQ(bitmap->getBitmapTexture(), nullptr);
    // Outline corners are inclusive, so a 20 x 10 control ends at 19,9. The outline appears even
    // though the profile has border = 0.
    EXPECT_EQ(render(bitmap), "outline 0,0-19,9 7,7,7\n");
}

TEST_F(GuiImageControlsTest, BitmapLoadsOnlyWhileAwakeAndKeepsAHandedTexture)
{
    writeImage("one.png", 8, 8);
    // Created without the awake helper, so the control stays asleep until it joins the canvas.
    Con::evaluateText("new GuiBitmapCtrl(sleepy) { profile = PlainProfile; };");
    auto* bitmap = dynamic_cast<GuiBitmapCtrl*>(Sim::lookupObject("sleepy"));
    ASSERT_NE(bitmap, nullptr);
    bitmap->setBitmap("guiimages:/one.png", true);
    // Asleep, the control only remembers the name. Joining the canvas loads the texture, and
    // leaving it lets the texture go.
    EXPECT_EQ(bitmap->getBitmapTexture(), nullptr);
    mCanvas->addObject(bitmap);
    ASSERT_NE(bitmap->getBitmapTexture(), nullptr);
    mCanvas->removeObject(bitmap);
    EXPECT_EQ(bitmap->getBitmapTexture(), nullptr);

    GFXTexHandle handed;
    ASSERT_TRUE(handed.setFromFile("guiimages:/one.png", &GFXDefaultPersistentProfile, "test"));
    // A handed texture has no file to be reloaded from, so the control must hold on to it while
    // asleep. Its bitmap field then reads "texhandle" instead of a path.
    bitmap->setBitmapHandle(handed);
    EXPECT_STREQ(Con::evaluateText("return sleepy.bitmap;").getText(), "texhandle");
    mCanvas->addObject(bitmap);
    EXPECT_EQ(bitmap->getBitmapTexture(), handed.getPointer());
    // Assigning the marker back, here in different case, must not be taken for a file name. The
    // sleep and wake that follow would otherwise lose the texture.
    Con::evaluateText("sleepy.bitmap = \"TexHandle\";");
    mCanvas->removeObject(bitmap);
    mCanvas->addObject(bitmap);
    EXPECT_EQ(bitmap->getBitmapTexture(), handed.getPointer());
}

TEST_F(GuiImageControlsTest, BadImagesAndNamesLeaveTheBitmapEmpty)
{
    writeBytes("empty.png", "");
    // The explicit lengths 10 and 11 keep the embedded zero bytes. Built from the literal alone,
    // the strings would end at the first zero.
    writeBytes("short.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    writeBytes("jpeg.png", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11));
    auto* bitmap = awake<GuiBitmapCtrl>("new GuiBitmapCtrl(badBmp) { profile = PlainProfile; };", "badBmp");
    ASSERT_NE(bitmap, nullptr);
    for (const char* name :
         {"guiimages:/empty.png", "guiimages:/short.png", "guiimages:/jpeg.png", "guiimages:/missing.png"})
    {
        // The control is awake, so each name is tried at once, and a failed load leaves exactly
        // the outline of a control without an image.
        bitmap->setBitmap(name);
        EXPECT_EQ(bitmap->getBitmapTexture(), nullptr) << name;
        EXPECT_EQ(count(render(bitmap), "outline"), 1u) << name;
    }
    // Capturing starts after the loop, so messages about the unusable images are not in this log.
    test::LogCapture log;
    const std::string longName(1100, 'a');
    Con::evaluateText(("badBmp.setBitmap(\"" + longName + "\");").c_str());
    EXPECT_TRUE(log.contains("Buffer overflow attempting to expand filename: " + longName));
    // The overlong name is refused before it is stored, so the last name from the loop is still in
    // place.
    EXPECT_EQ(bitmap->getBitmapName(), "guiimages:/missing.png");
}

// ---- Bitmap button ---------------------------------------------------------------------

TEST_F(GuiImageControlsTest, BitmapButtonPicksTheImageOfItsStateAndModifier)
{
    // The first button has images for the normal and hover states only. The file b.png carries no
    // state suffix and serves a button in all its states.
    writeImage("s_n.png", 8, 8);
    writeImage("s_h.png", 8, 8);
    writeImage("b.png", 8, 8);
    writeImage("b_ctrl.png", 8, 8);
    auto* states = awake<GuiBitmapButtonCtrl>(
        "new GuiBitmapButtonCtrl(sBtn) { profile = PlainProfile; bitmap = \"guiimages:/s\"; };", "sBtn");
    auto* single = awake<GuiBitmapButtonCtrl>(
        "new GuiBitmapButtonCtrl(bBtn) { profile = PlainProfile; bitmap = \"guiimages:/b\"; };", "bBtn");
    auto* mods =
        awake<GuiBitmapButtonCtrl>("new GuiBitmapButtonCtrl(mBtn) { profile = PlainProfile;"
                                   "  useStates = false; useModifiers = true; bitmap = \"guiimages:/b\"; };",
                                   "mBtn");
    ASSERT_TRUE(states && single && mods);

    struct Case
    {
        const char* what;
        bool active, hover, pressed;
        const char* states;
        const char* single;
    };
    // A pressed button without an image of its own falls back to the hover image, and an inactive
    // one falls back to the normal image.
    const Case cases[] = {
        {"normal", true, false, false, "s_n.png", "b.png"},
        {"hover", true, true, false, "s_h.png", "b.png"},
        {"pressed", true, true, true, "s_h.png", "b.png"},
        {"inactive", false, false, false, "s_n.png", "b.png"},
    };
    for (const Case& c : cases)
    {
        for (GuiBitmapButtonCtrl* button : {states, single})
        {
            // Buttons are reused across the cases, so the activity and mouse state left by the
            // previous case are cleared first.
            button->setActive(true);
            button->resetState();
            if (c.hover)
                button->onMouseEnter(at(2, 2));
            if (c.pressed)
                button->onMouseDown(at(2, 2));
            button->setActive(c.active);
        }
        // One file name per button is expected: the suffixed file for the first and the plain
        // b.png for the second, whatever the state.
        EXPECT_EQ(fileOf(states->currentTexture()), c.states) << c.what;
        EXPECT_EQ(fileOf(single->currentTexture()), c.single) << c.what;
        // The chosen image is what is drawn, stretched over the button.
        EXPECT_EQ(render(states, Point2I(0, 0), 8, 8), "bitmap (0,0,140,30) (0,0,8,8)\n") << c.what;
    }

    // Ctrl (also with Shift) picks the "_ctrl" set; Alt has none and falls back.
    constexpr std::uint32_t kCtrl = KMOD_LCTRL, kShift = KMOD_LSHIFT, kAlt = KMOD_LALT;
    const std::pair<std::uint32_t, const char*> keys[] = {{0, "b.png"},
                                                          {kCtrl, "b_ctrl.png"},
                                                          {kAlt, "b.png"},
                                                          {kCtrl | kShift, "b_ctrl.png"},
                                                          {kShift, "b.png"}};
    // No event is sent between the keys: currentTexture reads the modifier state anew at each
    // call.
    for (const auto& [bits, file] : keys)
    {
        SDL_SetModState(static_cast<SDL_Keymod>(bits));
        EXPECT_EQ(fileOf(mods->currentTexture()), file) << int(bits);
    }
}

TEST_F(GuiImageControlsTest, BitmapButtonModifierClickFollowsTheClick)
{
    writeImage("b.png", 8, 8);
    // The functions are bound to the button's name and append to one string, which therefore
    // records the order of the calls.
    Con::evaluateText("$order = \"\";"
                      "function mBtn::onClick(%this) { $order = $order @ \"click \"; }"
                      "function mBtn::onAltClick(%this) { $order = $order @ \"alt \"; }"
                      "function mBtn::onCtrlClick(%this) { $order = $order @ \"ctrl \"; }"
                      "function mBtn::onDefaultClick(%this) { $order = $order @ \"default \"; }");
    auto* mods = awake<GuiBitmapButtonCtrl>(
        "new GuiBitmapButtonCtrl(mBtn) { profile = PlainProfile; useModifiers = true;"
        "  bitmap = \"guiimages:/b\"; command = \"$order = $order @ \\\"command \\\";\"; };",
        "mBtn");
    auto* plain = awake<GuiBitmapButtonCtrl>(
        "new GuiBitmapButtonCtrl(pBtn) { profile = PlainProfile; bitmap = \"guiimages:/b\";"
        "  command = \"$order = $order @ \\\"plain \\\";\"; };",
        "pBtn");
    ASSERT_TRUE(mods && plain);
    // The right-hand Alt key counts like the left-hand one. The modifier callback comes after both
    // onClick and the command.
    SDL_SetModState(KMOD_RALT);
    mods->onAction();
    EXPECT_STREQ(Con::getVariableText("$order"), "click command alt ");
    Con::setVariable("$order", "");
    // With Ctrl and Shift together only the Ctrl callback runs, matching the choice of image for
    // these keys.
    SDL_SetModState(static_cast<SDL_Keymod>(KMOD_RCTRL | KMOD_RSHIFT));
    mods->onAction();
    EXPECT_STREQ(Con::getVariableText("$order"), "click command ctrl ");
    Con::setVariable("$order", "");
    // Ctrl and Shift are still held, but without useModifiers the button runs only its command.
    plain->onAction();
    EXPECT_STREQ(Con::getVariableText("$order"), "plain ");
    // Inactive: no click, so no modifier callback either.
    Con::setVariable("$order", "");
    mods->setActive(false);
    mods->onAction();
    EXPECT_STREQ(Con::getVariableText("$order"), "");
}

TEST_F(GuiImageControlsTest, BitmapButtonLoadsAwakeFallsBackAndFits)
{
    writeImage("b.png", 64, 32);
    writeImage("b_h.png", 8, 8);
    // This button starts off the canvas, so the first part can show what happens while it sleeps.
    Con::evaluateText("new GuiBitmapButtonCtrl(fitBtn) { profile = PlainProfile; };");
    auto* button = dynamic_cast<GuiBitmapButtonCtrl*>(Sim::lookupObject("fitBtn"));
    ASSERT_NE(button, nullptr);
    {
        test::LogCapture log;
        button->setBitmap("guiimages:/missing");
        EXPECT_EQ(button->currentTexture(), nullptr);
        // Nothing is loaded while asleep, so the missing file causes no message yet.
        EXPECT_TRUE(log.lines().empty());
    }
    {
        // Neither the image nor the stand-in: one warning each, then the
        // text-button look.
        test::LogCapture log;
        mCanvas->addObject(button);
        std::size_t warnings = 0;
        // Adds 1 for each line that begins with the warning text. The total of 2 shows that each
        // path is reported once and not again for each state.
        for (const auto& line : log.lines())
            warnings += line.text.find("GuiBitmapButtonCtrl::setBitmap - Unable to load texture:") == 0;
        EXPECT_TRUE(
            log.contains("GuiBitmapButtonCtrl::setBitmap - Unable to load texture: guiimages:/missing"));
        EXPECT_TRUE(
            log.contains("GuiBitmapButtonCtrl::setBitmap - Unable to load texture: core/art/unavailable"));
        EXPECT_EQ(warnings, 2u);
        EXPECT_EQ(button->currentTexture(), nullptr);
        EXPECT_EQ(render(button).find("bitmap"), std::string::npos);
    }

    // Turning autoFitExtents on resizes the button at once, so the 64 x 32 image has to be set
    // first.
    Con::evaluateText("fitBtn.setBitmap(\"guiimages:/b\"); fitBtn.autoFitExtents = true;");
    EXPECT_EQ(button->getExtent(), Point2I(64, 32));
    button->setBitmap("");
    EXPECT_EQ(button->currentTexture(), nullptr);

    // An editor's "_h" file name becomes the base name.
    Con::evaluateText("fitBtn.autoFitExtents = false;");
    button->setBitmap("guiimages:/b_h.png");
    // Both the extension and the state suffix are cut, so "b_h.png" becomes "b", from which all
    // the state images can be found.
    button->inspectPostApply();
    EXPECT_EQ(std::string(button->getBitmap().c_str()), "guiimages:/b");

    // Script highlight: Force wins over a cleared Highlight.
    button->setBitmap("guiimages:/b");
    // The two highlight switches are kept apart. Clearing the plain one leaves the forced one in
    // effect, and the button returns to normal only when that is cleared too.
    Con::evaluateText("fitBtn.ForceHighlight(true); fitBtn.Highlight(false);");
    EXPECT_EQ(button->currentState(), GuiBitmapButtonCtrl::StateHighlighted);
    Con::evaluateText("fitBtn.ForceHighlight(false);");
    EXPECT_EQ(button->currentState(), GuiBitmapButtonCtrl::StateNormal);
}

TEST_F(GuiImageControlsTest, BitmapButtonCopiedTexturesSurviveSleep)
{
    writeImage("b.png", 8, 8);
    auto* source = awake<GuiBitmapButtonCtrl>(
        "new GuiBitmapButtonCtrl(srcBtn) { profile = PlainProfile; bitmap = \"guiimages:/b\"; };", "srcBtn");
    auto* copy =
        awake<GuiBitmapButtonCtrl>("new GuiBitmapButtonCtrl(cpBtn) { profile = PlainProfile; };", "cpBtn");
    ASSERT_TRUE(source && copy);
    // The copy takes over the source's textures and shows "texhandle" as its bitmap, as it has no
    // file name of its own.
    copy->copyBitmapHandles(source);
    GFXTextureObject* shared = source->currentTexture();
    ASSERT_NE(shared, nullptr);
    EXPECT_STREQ(Con::evaluateText("return cpBtn.bitmap;").getText(), "texhandle");
    // Both buttons sleep before the copy wakes again. The source drops its texture, but the copy's
    // handle keeps it alive, so the pointer taken earlier is still the same object.
    mCanvas->removeObject(copy);
    mCanvas->removeObject(source);
    mCanvas->addObject(copy);
    EXPECT_EQ(copy->currentTexture(), shared);
    EXPECT_EQ(source->currentTexture(), nullptr);
    mCanvas->addObject(source);
}

TEST_F(GuiImageControlsTest, BitmapButtonTextHonoursPaddingAndJustify)
{
    writeImage("b.png", 8, 8);
    // Inherits the font and colours, so the justification is the only difference between the
    // profiles.
    Con::evaluateText("new GuiControlProfile(RightProfile : PlainProfile) { justify = \"right\"; };");
    auto* left =
        awake<GuiBitmapButtonTextCtrl>("new GuiBitmapButtonTextCtrl(ltBtn) { profile = PlainProfile;"
                                       "  textPadding = 5; text = \"ab\"; bitmap = \"guiimages:/b\"; };",
                                       "ltBtn");
    auto* right =
        awake<GuiBitmapButtonTextCtrl>("new GuiBitmapButtonTextCtrl(rtBtn) { profile = RightProfile;"
                                       "  textPadding = 5; text = \"ab\"; bitmap = \"guiimages:/b\"; };",
                                       "rtBtn");
    // With no padding this button is the reference position, so the expectations need no knowledge
    // of the text's width.
    auto* zero =
        awake<GuiBitmapButtonTextCtrl>("new GuiBitmapButtonTextCtrl(r0Btn) { profile = RightProfile;"
                                       "  textPadding = 0; text = \"ab\"; bitmap = \"guiimages:/b\"; };",
                                       "r0Btn");
    ASSERT_TRUE(left && right && zero);
    // Reads the x of the drawn label from a line such as "text 2 at 5,7". The 2 is the length of
    // "ab", the number starts 10 characters into the match, and stoi stops at the comma. Without
    // such a line the result is -1000.
    const auto textX = [&](GuiControl* control)
    {
        const std::string text = render(control);
        const std::size_t at = text.find("text 2 at ");
        return at == std::string::npos ? -1000 : std::stoi(text.substr(at + 10));
    };
    // Padding pushes right-justified text left by 5 and left-justified text right by 5.
    EXPECT_EQ(textX(right), textX(zero) - 5);
    EXPECT_EQ(textX(left), 5);
    right->onMouseEnter(at(2, 2));
    right->onMouseDown(at(2, 2));
    // Pressing moves the label one pixel to the right, so -5 becomes -4.
    EXPECT_EQ(textX(right), textX(zero) - 4);
}

// ---- Bitmap border ---------------------------------------------------------------------

TEST_F(GuiImageControlsTest, BitmapBorderPlacesItsEightPieces)
{
    // Three rows of 3, 2 and 3 pieces make up the eight that a border needs, and the second sheet
    // has too few.
    writePieces("border.png", {3, 2, 3}, 4, 3);
    writePieces("three.png", {3}, 4, 3);
    Con::evaluateText(
        "new GuiControlProfile(BorderProfile) { bitmap = \"guiimages:/border.png\"; hasBitmapArray = 1;"
        "  opaque = 1; fillColor = \"5 6 7\"; };"
        "new GuiControlProfile(ClearBorderProfile : BorderProfile) { opaque = 0; };"
        "new GuiControlProfile(ThreeProfile) { bitmap = \"guiimages:/three.png\"; hasBitmapArray = 1; };");
    auto* border = awake<GuiBitmapBorderCtrl>("new GuiBitmapBorderCtrl(frame) { profile = BorderProfile; "
                                              "position = \"0 0\"; extent = \"20 15\"; };",
                                              "frame");
    ASSERT_NE(border, nullptr);
    ASSERT_TRUE(border->hasPieces());
    // The control covers 10,20 with a size of 20 x 15, so the right column starts at 10 + 20 - 4 =
    // 26 and the bottom row at 20 + 15 - 3 = 32. Between the corners remain 20 - 8 = 12 pixels
    // across and 15 - 6 = 9 down.
    const std::string draws = render(border, Point2I(10, 20));
    // The fill covers only the inside of the frame, with inclusive corners: 14 + 12 - 1 = 25 and
    // 23 + 9 - 1 = 31.
    EXPECT_EQ(draws.substr(0, draws.find('\n')), "fill 14,23-25,31 5,6,7") << draws;
    EXPECT_EQ(destinations(draws), "(10,20,4,3)\n(26,20,4,3)\n(14,20,12,3)\n(10,23,4,9)\n(26,23,4,9)\n"
                                   "(10,32,4,3)\n(26,32,4,3)\n(14,32,12,3)\n");

    Con::evaluateText("frame.profile = ClearBorderProfile;");
    // Leaving and rejoining the canvas makes the border wake with the new profile.
    mCanvas->removeObject(border);
    mCanvas->addObject(border);
    EXPECT_EQ(render(border).find("fill"), std::string::npos);

    // Too few pieces: reported at each wake, and only the children drawn.
    mCanvas->removeObject(border);
    test::LogCapture log;
    Con::evaluateText("frame.profile = ThreeProfile;");
    mCanvas->addObject(border);
    // The border went to sleep before the capture began, so the two additions to the canvas are
    // exactly two wakes and must give two errors.
    mCanvas->removeObject(border);
    mCanvas->addObject(border);
    std::size_t errors = 0;
    for (const auto& line : log.lines())
        errors +=
            line.text == "GuiBitmapBorderCtrl: Could not construct bitmap array for profile 'ThreeProfile'";
    EXPECT_EQ(errors, 2u);
    EXPECT_FALSE(border->hasPieces());
    // The border has no children, so nothing at all is drawn.
    EXPECT_EQ(render(border), "");
}

// ---- Pane and panel --------------------------------------------------------------------

TEST_F(GuiImageControlsTest, PaneFoldsToItsHeaderOnHeaderClicks)
{
    // The child is declared inside the pane's script block, so it belongs to the pane from the
    // start.
    auto* pane = awake<GuiPaneControl>(
        "new GuiPaneControl(pane) { profile = PlainProfile; position = \"0 0\";"
        "  extent = \"200 150\"; new GuiControl(paneChild) { profile = PlainProfile; }; };",
        "pane");
    ASSERT_NE(pane, nullptr);
    auto* child = dynamic_cast<GuiControl*>(Sim::lookupObject("paneChild"));
    ASSERT_NE(child, nullptr);
    // This profile has no icons, and the thumb measures 20 x 20. That height is also the height of
    // the folded pane and the place where the child begins.
    EXPECT_EQ(pane->getThumbSize(), Point2I(20, 20));
    Con::evaluateText("pane.setCollapsed(true);");
    // Folding keeps the width, cuts the height to the header and hides the children. Unfolding
    // brings back the height of 150.
    EXPECT_EQ(pane->getExtent(), Point2I(200, 20));
    EXPECT_FALSE(child->isVisible());
    Con::evaluateText("pane.setCollapsed(false);");
    EXPECT_EQ(pane->getExtent(), Point2I(200, 150));
    EXPECT_TRUE(child->isVisible());
    // The child fills the pane below the header.
    (void)pane->resize(Point2I(0, 0), Point2I(200, 149));
    // The child starts under the 20-pixel header and takes the rest: 149 - 20 = 129.
    EXPECT_EQ(child->getPosition(), Point2I(0, 20));
    EXPECT_EQ(child->getExtent(), Point2I(200, 129));

    // Press and release in the header fold; a release below it does not.
    pane->onMouseDown(at(5, 5));
    // The press takes the mouse lock, so the release reaches the pane wherever it happens. Folding
    // waits for that release.
    EXPECT_TRUE(pane->isMouseLocked());
    pane->onMouseUp(at(5, 5));
    EXPECT_FALSE(pane->isMouseLocked());
    EXPECT_TRUE(pane->isCollapsed());
    Con::evaluateText("pane.setCollapsed(false);");
    // Unfolding returns to the size of the last resize, 149, and not to the 150 the pane was
    // created with.
    EXPECT_EQ(pane->getExtent(), Point2I(200, 149));
    pane->onMouseDown(at(5, 5));
    // A y of 60 is below the 20-pixel header, so this release cancels the click.
    pane->onMouseUp(at(5, 60));
    EXPECT_FALSE(pane->isCollapsed());

    // A pane that stops taking clicks while pressed still lets the mouse go.
    for (const char* change : {"pane.setActive(false);", "pane.collapsable = false;"})
    {
        // Both switches are turned back on first, because the previous round left one of them off.
        Con::evaluateText("pane.setActive(true); pane.collapsable = true;");
        pane->onMouseDown(at(5, 5));
        ASSERT_TRUE(pane->isMouseLocked()) << change;
        // The change falls between press and release. The release must still free the lock and
        // clear the pressed state, or the mouse would stay captured, but it must not fold the
        // pane.
        Con::evaluateText(change);
        pane->onMouseUp(at(5, 5));
        EXPECT_FALSE(pane->isMouseLocked()) << change;
        EXPECT_FALSE(pane->isPressed()) << change;
        EXPECT_FALSE(pane->isCollapsed()) << change;
    }
}

TEST_F(GuiImageControlsTest, PaneHeaderFollowsItsFontAndIcons)
{
    // Two 16 x 16 icons give a sheet of 2 * 17 = 34 by 17 pixels.
    writePieces("icons.png", {2}, 16, 16);
    Con::evaluateText("new GuiControlProfile(BigPaneProfile) { fontType = \"GuiTest\"; fontSize = 24;"
                      "  bitmap = \"guiimages:/icons.png\"; hasBitmapArray = 1; };");
    auto* pane =
        awake<GuiPaneControl>("new GuiPaneControl(bigPane) { profile = BigPaneProfile; };", "bigPane");
    ASSERT_NE(pane, nullptr);
    auto* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("BigPaneProfile"));
    ASSERT_TRUE(profile && profile->mFont);
    // The expected thumb height rests on this font height, so a mismatch is caught here first.
    ASSERT_EQ(profile->mFont->getHeight(), 24u);
    // The width comes from the 16-pixel icon and the height from the taller font.
    EXPECT_EQ(pane->getThumbSize(), Point2I(16, 24));

    Con::evaluateText("new GuiControlProfile(FontlessProfile) { fontType = \"MissingFace\"; };");
    test::LogCapture log;
    Con::evaluateText("new GuiPaneControl(fontless) { profile = FontlessProfile; };");
    auto* fontless = dynamic_cast<GuiPaneControl*>(Sim::lookupObject("fontless"));
    ASSERT_NE(fontless, nullptr);
    // Waking fails without a font, so the pane is on the canvas but stays asleep, and the reason
    // is logged.
    mCanvas->addObject(fontless);
    EXPECT_FALSE(fontless->isAwake());
    EXPECT_TRUE(log.contains("GuiPaneControl::onWake - profile has no valid font"));
}

TEST_F(GuiImageControlsTest, PanelPaintsItsGradientUnlessOpaque)
{
    Con::evaluateText("new GuiControlProfile(PanelProfile) { border = 0; fillColor = \"40 50 60\";"
                      "  fillColorHL = \"10 20 30\"; };"
                      "new GuiControlProfile(OpaquePanelProfile : PanelProfile) { opaque = 1; };");
    auto* panel = awake<GuiPanel>(
        "new GuiPanel(panel) { profile = PanelProfile; position = \"0 0\"; extent = \"50 40\"; };", "panel");
    ASSERT_NE(panel, nullptr);
    // The gradient's vertices are examined directly, so the index of the first new draw is noted
    // before rendering.
    const std::size_t first = mDevice->draws.size();
    (void)render(panel, Point2I(10, 10));
    ASSERT_GT(mDevice->draws.size(), first);
    const std::vector<test::DrawPoint> strip = test::drawPoints(mDevice->draws[first]);
    ASSERT_GE(strip.size(), 4u);
    // The first two points of the strip are the top edge in fillColorHL, and the last two are the
    // bottom edge in fillColor.
    const std::string expected[4] = {"10,20,30", "10,20,30", "40,50,60", "40,50,60"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(test::drawColor(strip[i]), expected[i]) << i;
    EXPECT_EQ(test::drawPair(strip[0].x, strip[0].y), "10,10");
    // The strip ends at 10 + 50 and 10 + 40, one pixel beyond the inclusive 59,49 of the solid
    // fill below.
    EXPECT_EQ(test::drawPair(strip[3].x, strip[3].y), "60,50");

    Con::evaluateText("panel.profile = OpaquePanelProfile;");
    EXPECT_EQ(render(panel, Point2I(10, 10)), "fill 10,10-59,49 40,50,60\n");

    panel->beforeRender();
    // beforeRender clears the request for a parent layout, which gives the loop a known start.
    EXPECT_EQ(panel->getUpdateLayout() & GuiContainer::updateParent, 0u);
    for (bool visible : {false, true})
    {
        // Cleared again in each round, so hiding and showing must each raise the flag by
        // themselves.
        panel->beforeRender();
        panel->setVisible(visible);
        EXPECT_NE(panel->getUpdateLayout() & GuiContainer::updateParent, 0u) << visible;
    }
}

// ---- Icon button -----------------------------------------------------------------------

TEST_F(GuiImageControlsTest, IconButtonPlacesItsIconAndLabel)
{
    writeImage("icon.png", 16, 16);
    auto* right = awake<GuiIconButtonCtrl>(
        "new GuiIconButtonCtrl(iconR) { profile = PlainProfile; iconBitmap = \"guiimages:/icon.png\";"
        "  textLocation = \"Right\"; text = \"ab\"; };",
        "iconR");
    auto* shortened = awake<GuiIconButtonCtrl>(
        "new GuiIconButtonCtrl(iconS) { profile = PlainProfile; extent = \"60 30\"; textLocation = \"Left\";"
        "  text = \"abcdefghijklmnopqrst\"; };",
        "iconS");
    // The script sets active to false, yet the icon button reports itself as active afterwards.
    auto* inactive = awake<GuiIconButtonCtrl>(
        "new GuiIconButtonCtrl(iconI) { profile = PlainProfile; active = false; };", "iconI");
    ASSERT_TRUE(right && shortened && inactive);
    EXPECT_TRUE(inactive->isActive());
    ASSERT_NE(right->getIconTexture(), nullptr);

    // Icon at x + 4, text at x + 4 + 4 + 16.
    std::string draws = render(right, Point2I(10, 0), 16, 16);
    // The 16-pixel icon is centred in the 30-pixel height: (30 - 16) / 2 = 7. The label, in a font
    // of size 16, gets the same y.
    EXPECT_NE(draws.find("bitmap (14,7,16,16) (0,0,16,16)"), std::string::npos) << draws;
    EXPECT_NE(draws.find("text 2 at 34,7"), std::string::npos) << draws;

    // 20 glyphs do not fit 60 - 4 - 4 pixels: the drawn text is the
    // shortened one with its "...", the field keeps the whole text.
    String expected = "abcdefghijklmnopqrst";
    auto* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("PlainProfile"));
    // The expected label comes from the same shortening function and font, so no glyph widths are
    // written into the test.
    ASSERT_TRUE(profile && profile->mFont);
    (void)GuiControl::truncateTextToWidth(expected, 52, *profile->mFont);
    // Makes sure the text really was shortened, since otherwise the comparison below would prove
    // nothing.
    ASSERT_TRUE(expected.length() > 3 && std::string(expected.c_str()).ends_with("..."));
    draws = render(shortened);
    EXPECT_NE(draws.find("text " + std::to_string(expected.length()) + " at 4,7"), std::string::npos)
        << draws;
    // Shortening works on a copy for drawing, and the stored text is left alone.
    EXPECT_STREQ(shortened->getText(), "abcdefghijklmnopqrst");
}

TEST_F(GuiImageControlsTest, IconButtonAutoSizeFitsIconAndText)
{
    writeImage("icon.png", 16, 16);
    auto* button = awake<GuiIconButtonCtrl>(
        "new GuiIconButtonCtrl(iconA) { profile = PlainProfile; iconBitmap = \"guiimages:/icon.png\";"
        "  textLocation = \"Right\"; text = \"a a a a a\"; minExtent = \"8 2\"; };",
        "iconA");
    ASSERT_NE(button, nullptr);
    auto* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("PlainProfile"));
    // The sizes below depend on this text width, so it is fixed first.
    ASSERT_EQ(profile->mFont->measureTextTight("a a a a a"), 50u);
    EXPECT_EQ(button->getExtent(), Point2I(140, 30));
    Con::evaluateText("iconA.autoSize = true;");
    // The icon's 16 and the text's 50 pixels plus 16 for margins make 82, and the icon's height of
    // 16 plus 8 makes 24. The small minExtent in the script allows this size.
    EXPECT_EQ(button->getExtent(), Point2I(82, 24));
    // The minimum extent wins where larger.
    Con::evaluateText("iconA.minExtent = \"100 30\"; iconA.autoSize = true;");
    // Assigning autoSize again repeats the fit. The result of 82 x 24 is below the new minimum in
    // both directions, so 100 x 30 is used.
    EXPECT_EQ(button->getExtent(), Point2I(100, 30));
}

TEST_F(GuiImageControlsTest, IconButtonRefusesAPathPastItsBuffer)
{
    auto* button =
        awake<GuiIconButtonCtrl>("new GuiIconButtonCtrl(iconL) { profile = PlainProfile; };", "iconL");
    ASSERT_NE(button, nullptr);
    test::LogCapture log;
    // A name of 600 characters is already too long for the icon button. It has to be reported and
    // must leave the button without an icon.
    const std::string longName(600, 'a');
    Con::evaluateText(("iconL.setBitmap(\"" + longName + "\");").c_str());
    EXPECT_FALSE(log.lines().empty());
    EXPECT_EQ(button->getIconTexture(), nullptr);
}

TEST_F(GuiImageControlsTest, BitmapButtonWithBadImagesDrawsAsATextButton)
{
    // The files have the .png extension, while the button is given base names and looks for the
    // extension itself.
    writeBytes("empty.png", "");
    writeBytes("short.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    writeBytes("jpeg.png", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11));
    auto* button =
        awake<GuiBitmapButtonCtrl>("new GuiBitmapButtonCtrl(badBtn) { profile = PlainProfile; };", "badBtn");
    ASSERT_NE(button, nullptr);
    for (const char* name : {"guiimages:/empty", "guiimages:/short", "guiimages:/jpeg"})
    {
        // A new capture for each name, so that a message from an earlier round cannot satisfy the
        // check.
        test::LogCapture log;
        button->setBitmap(name);
        EXPECT_EQ(button->currentTexture(), nullptr) << name;
        EXPECT_TRUE(
            log.contains(std::string("GuiBitmapButtonCtrl::setBitmap - Unable to load texture: ") + name));
        // The button still renders, but none of its draws is a bitmap.
        EXPECT_EQ(render(button).find("bitmap"), std::string::npos) << name;
    }
}

TEST_F(GuiImageControlsTest, BitmapButtonDropsModifierImagesOfAFailedName)
{
    writeImage("b.png", 8, 8);
    writeImage("b_ctrl.png", 8, 8);
    auto* button = awake<GuiBitmapButtonCtrl>("new GuiBitmapButtonCtrl(dropBtn) { profile = PlainProfile;"
                                              "  useModifiers = true; bitmap = \"guiimages:/b\"; };",
                                              "dropBtn");
    ASSERT_NE(button, nullptr);
    // Ctrl stays held for the rest of the test, so the second check looks at the modifier images
    // as well.
    SDL_SetModState(KMOD_LCTRL);
    EXPECT_EQ(fileOf(button->currentTexture()), "b_ctrl.png");
    button->setBitmap("guiimages:/missing");
    // If the old Ctrl image were kept when the new name fails to load, it would still be returned
    // here.
    EXPECT_EQ(button->currentTexture(), nullptr);
}

TEST_F(GuiImageControlsTest, IconButtonBackgroundFollowsItsState)
{
    // Each colour has its own grey value, so the printed number tells which profile field was
    // used.
    Con::evaluateText("new GuiControlProfile(IconBackProfile : PlainProfile) { fillColor = \"1 1 1\";"
                      "  fillColorNA = \"3 3 3\"; borderColor = \"4 4 4\"; borderColorNA = \"6 6 6\"; };");
    auto* button = awake<GuiIconButtonCtrl>(
        "new GuiIconButtonCtrl(iconBg) { profile = IconBackProfile;"
        "  extent = \"20 10\"; textLocation = \"None\"; buttonType = \"ToggleButton\"; };",
        "iconBg");
    ASSERT_NE(button, nullptr);
    // Returns the first n lines of the drawing without the final line break. Each search after the
    // first starts one past the break just found. With fewer than n lines the search runs out and
    // the whole text is returned.
    const auto firstLines = [&](std::size_t n)
    {
        const std::string draws = render(button);
        std::size_t end = 0;
        for (std::size_t i = 0; i < n && end != std::string::npos; ++i)
            end = draws.find('\n', end + (i ? 1 : 0));
        return draws.substr(0, end);
    };
    // Idle: the inactive colours fill and outline it.
    EXPECT_EQ(firstLines(2), "fill 0,0-19,9 3,3,3\noutline 0,0-19,9 6,6,6");
    // Hovered: the fill colour and its four border lines.
    button->onMouseEnter(at(2, 2));
    // Hovering replaces the single outline by four separate lines, which is what tells the two
    // looks apart.
    const std::string hovered = render(button);
    EXPECT_EQ(hovered.substr(0, hovered.find('\n')), "fill 0,0-19,9 1,1,1") << hovered;
    EXPECT_EQ(count(hovered, "line "), 4u) << hovered;
    // On, even while inactive: the lowered box.
    button->resetState();
    // The state is set after resetState has removed the hover, so the box drawn next is due to the
    // button being on.
    button->setStateOn(true);
    button->setActive(false);
    // Being on takes precedence over being inactive: the fill is 1,1,1 and not the 3,3,3 of
    // fillColorNA.
    const std::string on = render(button);
    EXPECT_EQ(on.substr(0, on.find('\n')), "fill 0,0-19,9 1,1,1") << on;
    EXPECT_EQ(count(on, "line "), 4u) << on;
}

TEST_F(GuiImageControlsTest, BitmapButtonCentersItsImageUnscaled)
{
    writeImage("big.png", 64, 32);
    // The image is larger than the button in both directions, so centring gives negative offsets.
    // Drawn at 100,100 it starts at 100 - 22 = 78 and 100 - 11 = 89 and keeps its full 64 x 32
    // size.
    auto* button = awake<GuiBitmapButtonCtrl>(
        "new GuiBitmapButtonCtrl(ctrBtn) { profile = PlainProfile;"
        "  extent = \"20 10\"; bitmapMode = \"Centered\"; bitmap = \"guiimages:/big\"; };",
        "ctrBtn");
    ASSERT_NE(button, nullptr);
    // 20 / 2 - 64 / 2 = -22 and 10 / 2 - 32 / 2 = -11: past the control's edges.
    EXPECT_EQ(render(button, Point2I(100, 100), 64, 32), "bitmap (78,89,64,32) (0,0,64,32)\n");
}
