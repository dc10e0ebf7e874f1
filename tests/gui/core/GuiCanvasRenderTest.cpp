/*
 * Runs whole canvas frames on a recording device and checks what happens and in which order. The
 * device, its fences, the window target, the canvas and the probe controls all add short text
 * entries to one shared log, which frame() returns and empties, so a test can compare a frame as
 * text. The fixture makes the device before the canvas, then registers the canvas and gives it a
 * window. Time moves only when a test changes mNow, which makes the repaint and tooltip limits
 * exact to the millisecond. Further tests cover lighting, screenshots, the place of drawing in the
 * main loop and the removal of a canvas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "core/process.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxFence.h"
#include "gfx/gfxFrameRead.h"
#include "gfx/gfxInit.h"
#include "gfx/gfxTarget.h"
#include "gfx/screenShot.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiCursor.h"
#include "gui/core/guiTestFont.h"
#include "lighting/lightManager.h"
#include "platform/input/event.h"
#include "platform/posixVolume.h"
#include "scene/sceneManager.h"
#include "support/gfxDrawText.h"
#include "support/gfxRecordingDevice.h"
#include "support/headlessAdapters.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tempFolder.h"
#include "support/testLightManager.h"
#include "windowmanager/platformWindow.h"

namespace
{
// Everything that happens in a frame, in order, one entry each.
std::vector<std::string>* sFrameLog = nullptr;

// Entries are dropped while no fixture has set the log, so these classes can be used outside a
// test's life.
void frameNote(const std::string& entry)
{
    if (sFrameLog)
        sFrameLog->push_back(entry);
}

// Writes position and then size, not two corners: "94,94,36,36" is 36 wide and ends at 130.
std::string frameRect(const RectI& r)
{
    return std::to_string(r.point.x) + "," + std::to_string(r.point.y) + "," + std::to_string(r.extent.x) +
           "," + std::to_string(r.extent.y);
}

class FrameFence : public GFXFence
{
public:
    FrameFence(GFXDevice* device, std::uint32_t index) : GFXFence(device), mIndex(index) {}
    void placeFence() override { frameNote("issue " + std::to_string(mIndex)); }
    // Stays pending even after a wait, so the status gives a caller no ground to skip
    // waitForFence().
    FenceStatus getFenceStatus() const override { return Pending; }
    void waitForFence() override { frameNote("block " + std::to_string(mIndex)); }
    void releaseForReset() override {}
    void resurrect() override {}
    String describeResource() override { return String(); }

private:
    std::uint32_t mIndex;
};

// Wraps the recording device: the base class still keeps its own record, and the log adds the
// order in relation to the window, canvas and controls.
class FrameDevice : public test::GFXRecordingDevice
{
public:
    // Numbers run from 0 for the life of the device, so an index tells which fence of a set is
    // meant.
    GFXFence* createFence() override { return new FrameFence(this, mFences++); }
    void clear(std::uint32_t flags, ColorI color, float z, std::uint32_t stencil) override
    {
        GFXRecordingDevice::clear(flags, color, z, stencil);
        frameNote("clear " + std::to_string(flags) + " " + std::to_string(color.red) + "," +
                  std::to_string(color.green) + "," + std::to_string(color.blue));
    }
    void setClipRect(const RectI& rect) override
    {
        GFXRecordingDevice::setClipRect(rect);
        frameNote("clip " + frameRect(rect));
    }
    void setStateBlock(GFXStateBlock* block) override
    {
        GFXRecordingDevice::setStateBlock(block);
        // Only the one watched block is noted, which keeps the expected texts free of other state
        // changes. While no block is watched, nothing is noted.
        if (block && block == mWatchedBlock)
            frameNote("state");
    }
    void drawPrimitive(GFXPrimType type, std::uint32_t startVertex, std::uint32_t primitiveCount) override
    {
        // The base call must come first, because it adds the draw that draws.back() then
        // describes. The other way round, the log would show the draw before it, or read an empty
        // list.
        GFXRecordingDevice::drawPrimitive(type, startVertex, primitiveCount);
        frameNote(test::describeDraw(draws.back()));
    }

    GFXStateBlock* mWatchedBlock = nullptr;

protected:
    bool beginSceneInternal() override
    {
        // Noted ahead of the base call, so whatever that call logs comes after "begin".
        frameNote("begin");
        return GFXRecordingDevice::beginSceneInternal();
    }
    void endSceneInternal() override
    {
        frameNote("end");
        GFXRecordingDevice::endSceneInternal();
    }

private:
    std::uint32_t mFences = 0;
};

class FrameTarget : public GFXWindowTarget
{
public:
    Point2I getSize() override { return Point2I(1024, 768); }
    bool present() override
    {
        // The hold is looked up at the moment of presenting, so the entry tells whether this very
        // frame is being kept for reading.
        frameNote(GFXFrameRead::held() ? "present kept" : "present");
        return true;
    }
    void releaseForReset() override {}
    void resurrect() override {}
    String describeResource() override { return String(); }
};

// Sits at the screen's origin, so screen and client points are equal and the tests can use one set
// of coordinates.
class FrameWindow : public PlatformWindow
{
public:
    void* getNativeHandle(std::int32_t) const override { return nullptr; }
    GFXDevice* getDevice() override { return GFXDevice::get(); }
    GFXWindowTarget* getTarget() override { return mTarget; }
    // The mode is only stored, so a test reads in mMode what the canvas asked for.
    void setVideoMode(const GFXVideoMode& mode) override { mMode = mode; }
    void setVideoModeFramed(const GFXVideoMode& mode, bool) override { mMode = mode; }
    const GFXVideoMode& currentVideoMode() const override { return mMode; }
    bool isFullscreen() const override { return false; }
    void takeFocus() override {}
    bool setTitle(const char*) override { return true; }
    const char* getTitle() const override { return ""; }
    void minimize() override {}
    void maximize() override {}
    // Hiding changes nothing but the answer of isShowing(), which is how the canvas can learn of
    // it.
    void hide() override { mShowing = false; }
    void show() override { mShowing = true; }
    void restore() override {}
    void resizeClientArea(const Point2I&) override {}
    Point2I getClientSize() const override { return Point2I(1024, 768); }
    void setWindowRect(const RectI&) override {}
    RectI getWindowRect() const override { return RectI(0, 0, 1024, 768); }
    void moveTo(const Point2I&) override {}
    Point2I getWindowPosition() const override { return Point2I(0, 0); }
    void centerOnMonitor() override {}
    bool setClientSizeCentered(const Point2I&) override { return true; }
    Point2I clientToScreen(const Point2I& point) const override { return point; }
    Point2I screenToClient(const Point2I& point) const override { return point; }
    bool isShowing() const override { return mShowing; }
    bool hasFocus() const override { return true; }
    bool isMinimized() const override { return false; }
    bool isMaximized() const override { return false; }
    void lockMouse(bool) override {}

    // The window holds the reference that keeps the target alive; getTarget() hands out a plain
    // pointer to it.
    StrongRef<FrameTarget> mTarget{new FrameTarget};
    GFXVideoMode mMode;
    bool mShowing = true;
};

// A canvas on a clock the test steps, noting the regions it is asked to redraw.
class FrameCanvas : public GuiCanvas
{
public:
    void addUpdateRegion(const Point2I& position, const Point2I& extent) override
    {
        frameNote("region " + frameRect(RectI(position, extent)));
        GuiCanvas::addUpdateRegion(position, extent);
    }
    // Starts above zero, so a stored render time can be told from a zeroed one.
    std::uint32_t mNow = 5000;

protected:
    std::uint32_t realMilliseconds() const override { return mNow; }
};

// Notes where it is drawn and how often it is prepared.
class GuiFrameProbeCtrl : public GuiControl
{
public:
    static ConcreteClassRep<GuiFrameProbeCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { GuiControl::registerFields(); }
    void onRender(const Point2I& offset, const RectI& updateRect) override
    {
        // Noted before the base call, so a control's entry stands ahead of those of its children.
        frameNote(std::string("render ") + getName().c_str() + " at " + std::to_string(offset.x) + "," +
                  std::to_string(offset.y) + " in " + frameRect(updateRect));
        GuiControl::onRender(offset, updateRect);
    }
    // Counts how often the canvas prepares the control, which shows a prepared frame even when
    // nothing is drawn.
    void beforeRender() override { ++mPrepared; }
    int mPrepared = 0;
};

// Logs the event as its enum number, so the expected texts depend on the order of that enum.
bool noteDeviceEvent(GFXDevice::GFXDeviceEventType type)
{
    frameNote("event " + std::to_string(static_cast<int>(type)));
    return true;
}
} // namespace

// Built before the fixture runs, so that scripts can create the probe by its class name.
ConcreteClassRep<GuiFrameProbeCtrl> GuiFrameProbeCtrl::sClassRep("GuiFrameProbeCtrl", "TypeGuiFrameProbeCtrl",
                                                                 &GuiControl::sClassRep);

namespace
{
class GuiCanvasRenderTest : public ::testing::Test
{
protected:
    // Constructed first: a canvas finds only the null adapter and opens no window.
    test::HeadlessAdapters mAdapters;

    GuiCanvasRenderTest()
    {
        Con::initScriptEngine();
        Sim::init();
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        // The font code reads the preference again here; setting the variable alone is not relied
        // on. The destructor repeats the pair to put things back.
        GFont::refreshPreferences();
        sFrameLog = &mLog;
        // The canvas draws on this device; destroyDevice deletes it.
        mDevice = new FrameDevice;
        // The signal is static and outlives the fixture, so the destructor must remove an equal
        // delegate.
        GFXDevice::getDeviceEventSignal().subscribe(
            GFXDevice::DeviceEventSignal::DelegateSig(&noteDeviceEvent));

        // The cursor's picture is made here so that no file from outside is needed. It must be in
        // the mounted folder before the script below names it.
        GBitmap image(32, 32, false, GFXFormatR8G8B8A8);
        image.fill(ColorI(9, 9, 9, 255));
        // The raw pixels take 32 x 32 x 4 = 4096 bytes, so even poorly compressed the picture fits
        // in the buffer.
        MemStream stream(8192);
        EXPECT_TRUE(image.writeBitmap("png", stream));
        // The length is passed because PNG data contains zero bytes, at which a plain C string
        // would end.
        mFolder.write("cursor.png",
                      std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
        // Borders are off so that controls add no lines of their own to the log. The hot spot
        // means the cursor is drawn 4 pixels left of and above the pointer.
        Con::evaluateText(
            "new SimGroup(GuiGroup);"
            "new GuiControlProfile(GuiDefaultProfile) { border = 0; modal = true; };"
            "new GuiControlProfile(GuiTooltipProfile) { fontType = \"GuiTest\"; fontSize = 16; border = 0; "
            "fillColor = \"10 20 30\"; borderColor = \"40 50 60\"; fontColor = \"70 80 90\"; };"
            "new GuiCursor(DefaultCursor) { bitmapName = \"canvasframe:/cursor.png\"; hotSpot = \"4 4\"; };");
        // Made in C++ because FrameCanvas has no class rep of its own for a script to create it
        // by. Registering it under the name "Canvas" is what lets the scripts reach it.
        mCanvas = new FrameCanvas;
        EXPECT_TRUE(mCanvas->addToSim("Canvas"));
        mWindow = new FrameWindow;
        mCanvas->adoptPlatformWindow(mWindow);
        // Can only be set once the canvas exists, since the block is the canvas's own.
        mDevice->mWatchedBlock = mCanvas->getDefaultStateBlock();
    }
    // The sim goes first, so the canvas is removed while its device still exists. Removal can
    // still add entries, so the log pointer is cleared only after the device is gone, and before
    // mLog itself is destroyed.
    ~GuiCanvasRenderTest() override
    {
        Sim::shutdown();
        GFXDevice::getDeviceEventSignal().removeDelegate(
            GFXDevice::DeviceEventSignal::DelegateSig(&noteDeviceEvent));
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        sFrameLog = nullptr;
        Con::setVariable("$pref::GUI::disableFontCache", "");
        GFont::refreshPreferences();
        Con::shutdownScriptEngine();
    }

    /// The log since the last call, one entry a line.
    std::string frame()
    {
        std::string text;
        for (const std::string& entry : mLog)
            text += entry + "\n";
        // Emptying the log here means a second call right after the first returns an empty string.
        mLog.clear();
        return text;
    }

    // Sends x and then y as two events, so for a moment the canvas has the new x with the old y.
    // Whatever this logs stays in mLog until it is cleared.
    void moveMouseTo(float x, float y)
    {
        for (const auto& [axis, value] : {std::pair{SI_XAXIS, x}, std::pair{SI_YAXIS, y}})
        {
            InputEventInfo event;
            event.deviceType = MouseDeviceType;
            event.objType = SI_AXIS;
            event.objInst = axis;
            event.action = SI_MAKE;
            event.fValue = value;
            (void)mCanvas->processInputEvent(event);
        }
    }

    // Null when no object has the name or it is of another class.
    static GuiFrameProbeCtrl* probe(const char* name)
    {
        return dynamic_cast<GuiFrameProbeCtrl*>(Sim::lookupObject(name));
    }

    std::vector<std::string> mLog;
    // The font and the mounted folder are members, so they are ready before the constructor's body
    // runs the script that uses them.
    test::GuiTestFontScope mFonts;
    test::MountedFolder mFolder{"canvasframe"};
    FrameDevice* mDevice = nullptr;
    FrameCanvas* mCanvas = nullptr;
    FrameWindow* mWindow = nullptr;
};
} // namespace

TEST_F(GuiCanvasRenderTest, AFrameRunsInOrderFromSceneToPresent)
{
    // The sizes given here do not last: the log has both controls drawn at 0, 0 over the full 1024
    // x 768, so it also shows that they were fitted to the window.
    Con::evaluateText("new GuiFrameProbeCtrl(frContent) { extent = \"50 50\"; };"
                      "new GuiFrameProbeCtrl(frDialog) { position = \"20 30\"; extent = \"10 10\"; };"
                      "Canvas.setContent(frContent); Canvas.pushDialog(frDialog);");
    // Loads the cursor's texture now, so its size is known and loading is not part of the measured
    // frame.
    ASSERT_TRUE(mCanvas->getCursor()->checkTextureHandle());
    // The first frame fits the tree to the window.
    mCanvas->renderFrame(false);
    // The cursor is drawn at 100 - 4 = 96. Its redraw region reaches 2 pixels further on each
    // side, so it starts at 94 and is 32 + 4 = 36 wide. For the old place at 0 the same sum gives
    // -6.
    moveMouseTo(100, 100);
    mCanvas->setNumFences(3);
    // Drops what the first frame and the mouse motion logged, leaving only the frame under test.
    mLog.clear();
    mCanvas->renderFrame(false);
    // The cursor's old place (at 0, 0) and new one are redrawn (32 x 32, hot spot 4, 4);
    // each child is drawn under the update area and the canvas's state, and
    // restores the clip its children changed.
    EXPECT_EQ(frame(),
              "region -6,-6,36,36\nregion 94,94,36,36\n"
              "event 3\nbegin\n"
              "clear 7 255,0,255\n"
              "clip 0,0,1024,768\nstate\nrender frContent at 0,0 in 0,0,1024,768\nclip 0,0,1024,768\n"
              "clip 0,0,1024,768\nstate\nrender frDialog at 0,0 in 0,0,1024,768\nclip 0,0,1024,768\n"
              "clip 0,0,1024,768\n"
              "bitmap (96,96,32,32) (0,0,1,1)\n"
              "issue 0\nblock 1\n"
              "event 4\nend\nevent 5\npresent\n");
    EXPECT_EQ(mCanvas->getExtent(), Point2I(1024, 768));
    // Two, because each of the two renderFrame() calls prepares the control once.
    EXPECT_EQ(probe("frContent")->mPrepared, 2);
    EXPECT_EQ(mCanvas->getLastRenderTime(), 5000u);

    // The fences go round: each frame blocks on the one issued three frames before.
    std::string fences;
    // The first measured frame was "issue 0 block 1". The indexes then advance together, with the
    // blocked one a step ahead: 1 and 2, 2 and 0, 0 and 1.
    for (int i = 0; i < 3; ++i)
    {
        mCanvas->renderFrame(false);
        for (const std::string& entry : mLog)
            if (entry.rfind("issue", 0) == 0 || entry.rfind("block", 0) == 0)
                fences += entry + " ";
        mLog.clear();
    }
    EXPECT_EQ(fences, "issue 1 block 2 issue 2 block 0 issue 0 block 1 ");
}

TEST_F(GuiCanvasRenderTest, PreparingOnlyAndEmptyCanvases)
{
    // Without children the window is cleared to black after the clear colour.
    mCanvas->setNumFences(0);
    mCanvas->renderFrame(false);
    const std::string empty = frame();
    EXPECT_NE(empty.find("clear 7 255,0,255\nclear 1 0,0,0\n"), std::string::npos) << empty;

    Con::evaluateText("new GuiFrameProbeCtrl(prContent); Canvas.setContent(prContent);");
    mLog.clear();
    // With true the controls are prepared and nothing else happens: the count rises to 1, but the
    // log stays empty, without even a begin.
    mCanvas->renderFrame(true);
    EXPECT_EQ(probe("prContent")->mPrepared, 1);
    EXPECT_EQ(frame(), "");

    // A hidden window or a device that may not render skips the frame.
    mWindow->hide();
    // Both ways into a frame are tried while the window is hidden.
    mCanvas->renderFrame(false);
    mCanvas->paint();
    mWindow->show();
    // The window is shown again by now, so the device alone must stop this frame.
    mDevice->setAllowRender(false);
    mCanvas->renderFrame(false);
    mDevice->setAllowRender(true);
    // Still 1: the skipped frames did not prepare the control either.
    EXPECT_EQ(probe("prContent")->mPrepared, 1);
    EXPECT_EQ(frame(), "");

    // The level's clear colour is used from the next frame on.
    GuiCanvas::setCanvasClearColor(ColorI(1, 2, 3, 255));
    mCanvas->paint();
    EXPECT_NE(frame().find("clear 7 1,2,3\n"), std::string::npos);
    // The colour is static and would carry over to other tests, which expect 255,0,255.
    GuiCanvas::setCanvasClearColor(ColorI(255, 0, 255, 255));
}

TEST_F(GuiCanvasRenderTest, RepaintWaitsForItsTime)
{
    Con::evaluateText("new GuiFrameProbeCtrl(rpContent); Canvas.setContent(rpContent);");
    // A wait of 0 is already over, so this renders and sets the time that the later waits count
    // from.
    mCanvas->repaint(0);
    EXPECT_EQ(mCanvas->getLastRenderTime(), 5000u);
    mCanvas->mNow = 5050;
    // Only 50 of the 100 milliseconds have passed, so nothing is rendered and the time stays.
    mCanvas->repaint(100);
    EXPECT_EQ(mCanvas->getLastRenderTime(), 5000u);
    mCanvas->mNow = 5100;
    // Exactly 100 have passed: a wait that has just run out counts as over.
    mCanvas->repaint(100);
    EXPECT_EQ(mCanvas->getLastRenderTime(), 5100u);
    mCanvas->mNow = 5101;
    // One millisecond after the last frame, so only the negative wait can explain this render.
    mCanvas->repaint(-5);
    EXPECT_EQ(mCanvas->getLastRenderTime(), 5101u);

    // The script method takes the same wait; a negative one renders at once.
    mCanvas->mNow = 5150;
    // 5150 - 5101 = 49, which is short of the wait.
    Con::evaluateText("Canvas.repaint(100);");
    EXPECT_EQ(mCanvas->getLastRenderTime(), 5101u);
    Con::evaluateText("Canvas.repaint(-5);");
    EXPECT_EQ(mCanvas->getLastRenderTime(), 5150u);
    Con::evaluateText("Canvas.repaint();");
    EXPECT_EQ(mCanvas->getLastRenderTime(), 5150u);
}

TEST_F(GuiCanvasRenderTest, TheTooltipShowsAfterTheHoverTime)
{
    Con::evaluateText("new GuiFrameProbeCtrl(ttContent) { extent = \"1024 768\"; };"
                      "new GuiFrameProbeCtrl(ttTipped) { position = \"10 10\"; extent = \"300 300\"; "
                      "tooltip = \"hello\"; hovertime = 1000; };"
                      "ttContent.add(ttTipped); Canvas.setContent(ttContent);");
    // Fits the content to the window before the motion, so the pointer finds the control it
    // should.
    mCanvas->renderFrame(false);
    moveMouseTo(100, 100);
    ASSERT_EQ(mCanvas->getMouseControl(), Sim::lookupObject("ttTipped"));
    // Renders a frame and looks for a fill that starts 20 pixels below the pointer at 100, 100.
    // The text stops at the dash, because the far corner depends on the size of the tip's text.
    const auto tooltipDrawn = [&]
    {
        mLog.clear();
        mCanvas->renderFrame(false);
        return frame().find("fill 100,120-") != std::string::npos;
    };
    EXPECT_FALSE(tooltipDrawn());
    // One millisecond short of the hover time. The next step reaches 1000 exactly, which is
    // enough.
    mCanvas->mNow += 999;
    EXPECT_FALSE(tooltipDrawn());
    mCanvas->mNow += 1;
    EXPECT_TRUE(tooltipDrawn());
    EXPECT_TRUE(mCanvas->isTooltipShown());

    // Moving on within the hover time shows the next tooltip at once.
    Con::evaluateText("new GuiFrameProbeCtrl(ttNext) { position = \"400 10\"; extent = \"100 100\"; "
                      "tooltip = \"next\"; hovertime = 1000; }; ttContent.add(ttNext);");
    // Inside ttNext, which covers x from 400 to 499 and y from 10 to 109.
    moveMouseTo(450, 50);
    // This looks for the first tip at its old place, so it shows that moving on takes that tip
    // away.
    EXPECT_FALSE(tooltipDrawn());
    EXPECT_FALSE(mCanvas->isTooltipShown());
    // Ten milliseconds are far below the new control's hover time of 1000, so the tip cannot owe
    // its showing to a full wait.
    mCanvas->mNow += 10;
    mLog.clear();
    mCanvas->renderFrame(false);
    EXPECT_NE(frame().find("fill 450,70-"), std::string::npos);
}

TEST_F(GuiCanvasRenderTest, TheWindowsAntialiasingFollowsTheLighting)
{
    test::LogCapture log;
    SceneManager scene(false);
    test::TestLightManager advanced("Advanced Lighting", "ADVLM");
    test::TestLightManager basic("Basic Lighting", "BLM");
    // The last number is the antialiasing level, 2, as the basic lighting part below shows.
    Con::setVariable("$pref::Video::mode", "1280 720 false 32 60 2");

    // Advanced lighting turns antialiasing off, in the preference's mode.
    advanced.activate(&scene);
    // A level that is neither 0 nor the preference's 2, so the result must have been set by the
    // frame.
    mWindow->mMode.antialiasLevel = 4;
    mCanvas->renderFrame(false);
    EXPECT_EQ(mWindow->mMode.resolution, Point2I(1280, 720));
    EXPECT_EQ(mWindow->mMode.antialiasLevel, 0u);
    EXPECT_TRUE(log.contains("AntiAliasing has been disabled; it is not compatible with AdvancedLighting."));
    advanced.deactivate();

    // Basic lighting takes the preference's level when it differs.
    basic.activate(&scene);
    // Puts the mode back to its defaults, so both the size and the level have to come from the
    // preference again.
    mWindow->mMode = GFXVideoMode();
    mCanvas->renderFrame(false);
    EXPECT_EQ(mWindow->mMode.resolution, Point2I(1280, 720));
    EXPECT_EQ(mWindow->mMode.antialiasLevel, 2u);
    EXPECT_TRUE(log.contains("AntiAliasing has been enabled while running BasicLighting."));
    // The log is searched whole, so the first message must go before a second frame can be shown
    // to add none. By now the level matches the preference and there is nothing to change.
    log.clear();
    mCanvas->renderFrame(false);
    EXPECT_FALSE(log.contains("AntiAliasing has been enabled while running BasicLighting."));
    // Deactivated while the scene still exists, since both are locals of this test.
    basic.deactivate();
}

namespace
{
/// A screenshot whose back buffer is a grey window-sized picture.
class CanvasShot : public ScreenShot
{
protected:
    // Gives a new picture at each call, in the same 1024 x 768 as the window's target, so no real
    // back buffer is read.
    GBitmap* _captureBackBuffer() override
    {
        auto* bitmap = new GBitmap(1024, 768, false, GFXFormatR8G8B8);
        bitmap->fill(ColorI(90, 90, 90, 255));
        return bitmap;
    }
};
} // namespace

// A screenshot asked for is taken at the next paint, from a frame of its
// own, before the regular frame; a tiled one draws the GUI through its tile.
TEST_F(GuiCanvasRenderTest, APendingScreenshotIsTakenAtTheNextPaint)
{
    const std::filesystem::path folder = test::freshFolder("canvas_shot");
    // Mounting the drives may change the current directory, so it is kept here and put back at the
    // end.
    const Quenor::Path savedCwd = Quenor::FS::getMountSystem().getCwd();
    Platform::mountDrives();
    // The screenshot names below are relative, and this is the folder they end up in.
    Con::setUserDataPathForTesting(folder.string().c_str());
    auto* shot = new CanvasShot;
    ScreenShot::install(shot);

    shot->setPending("shots/canvas", "PNG", 1, 0.0f);
    mCanvas->setNumFences(0);
    mLog.clear();
    // Goes through the window's display handler, as a real paint does, and not straight to
    // renderFrame().
    mCanvas->onWindowDisplay(0);
    // The request is used up by one paint, so the next paint renders only its regular frame.
    EXPECT_FALSE(shot->isPending());
    EXPECT_TRUE(std::filesystem::exists(folder / "shots/canvas.png"));
    // The screenshot's frame is presented to be read after it, the regular one not.
    std::vector<std::string> presents;
    for (const std::string& entry : mLog)
        if (entry.rfind("present", 0) == 0)
            presents.push_back(entry);
    EXPECT_EQ(presents, (std::vector<std::string>{"present kept", "present"}));

    // Without a request a paint renders the one frame and leaves the view alone.
    mLog.clear();
    mCanvas->onWindowDisplay(0);
    // The identity matrix: an earlier screenshot leaves no tile scaling behind.
    EXPECT_EQ(mDevice->getViewMatrix(), MatrixF(true));

    // The tile matrix for the first of two tiles without overlap: the GUI
    // is drawn twice as large with the lower-left quarter's origin shifted up.
    shot->setPending("shots/tiled", "PNG", 2, 0.0f);
    // Renders directly and then reads the view matrix this frame left on the device.
    mCanvas->renderFrame(false);
    const MatrixF view = mDevice->getViewMatrix();
    EXPECT_FLOAT_EQ(view(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(view(1, 1), 2.0f);
    EXPECT_FLOAT_EQ(view(2, 2), 0.0f);
    EXPECT_FLOAT_EQ(view(0, 3), 0.5f);
    // This is -768 + 0.5. With the scale of 2, row 384 maps to 2 x 384 - 767.5 = 0.5, the same
    // half pixel that column 0 gets, so the lower half of the GUI fills the window.
    EXPECT_FLOAT_EQ(view(1, 3), -767.5f);

    // The screenshot object is taken out before the path and mounts it writes through are undone.
    // The folder is deleted last, when no mount or current directory needs it.
    ScreenShot::uninstall(shot);
    Con::setUserDataPathForTesting(nullptr);
    Quenor::FS::getMountSystem().unmountRoot(String("C"));
    Quenor::FS::getMountSystem().setCwd(savedCwd);
    std::filesystem::remove_all(folder);
}

namespace
{
void noteTimeAdvance()
{
    frameNote("time advance");
}

void noteLateProcess()
{
    frameNote("late process");
}
} // namespace

TEST_F(GuiCanvasRenderTest, EachFrameDrawsAfterItsPassAdvancesTime)
{
    Con::evaluateText("new GuiFrameProbeCtrl(tpContent); Canvas.setContent(tpContent);");
    // The time manager ticks at 0.75; the canvas paints between it and later hooks.
    Process::notifyProcess(Process::ProcessSignal::DelegateSig(&noteTimeAdvance), 0.75f);
    // Lower numbers run earlier, so the two notes stand on either side of the canvas's own hook.
    Process::notifyProcess(Process::ProcessSignal::DelegateSig(&noteLateProcess), 0.85f);
    mLog.clear();
    // One notification is one pass of the main loop; the canvas draws from it without being called
    // here.
    Process::processSignal().notify();
    // The hooks are removed before the checks, since a failed ASSERT leaves the test at once and
    // would leave them for later tests.
    Process::processSignal().removeDelegate(Process::ProcessSignal::DelegateSig(&noteTimeAdvance));
    Process::processSignal().removeDelegate(Process::ProcessSignal::DelegateSig(&noteLateProcess));
    // A copy, because frame() in the failure message empties mLog.
    const std::vector<std::string> log = mLog;
    // Gives the index of an entry's first occurrence, or the size of the log when it is absent.
    const auto at = [&](const std::string& entry)
    { return std::find(log.begin(), log.end(), entry) - log.begin(); };
    // An absent "begin" would give the size of the log, so its presence is settled before the
    // order is compared.
    ASSERT_LT(at("begin"), static_cast<std::ptrdiff_t>(log.size())) << frame();
    EXPECT_LT(at("time advance"), at("begin"));
    EXPECT_LT(at("begin"), at("late process"));
}

namespace
{
// Runs one pass of the main loop from inside a script callback.
void canvasRenderTestRunFrame(SimObject*, std::int32_t, ScriptValueRef*)
{
    // Noted before the pass, so anything the pass draws would follow it in the log.
    frameNote("destroy menu");
    Process::processSignal().notify();
}
} // namespace

TEST_F(GuiCanvasRenderTest, ACanvasBeingRemovedIsNoLongerDrawnWhenItsMenusGo)
{
    // The command must exist before the script function that calls it can run.
    Con::addCommand(nullptr, "canvasRenderTestRunFrame", canvasRenderTestRunFrame, "()", 1, 1);
    Con::evaluateText("new GuiFrameProbeCtrl(dmContent); Canvas.setContent(dmContent);"
                      "function Canvas::onDestroyMenu(%this) { canvasRenderTestRunFrame(); }");
    // An ordinary pass first, to show that the canvas does draw from the loop. Without this the
    // empty frame at the end would prove nothing.
    Process::processSignal().notify();
    ASSERT_NE(std::find(mLog.begin(), mLog.end(), "begin"), mLog.end()) << frame();
    mLog.clear();
    // Deleting calls onDestroyMenu, which runs a pass of the loop while the canvas is still on its
    // way out.
    mCanvas->deleteObject();
    // The object is gone, so the fixture must not keep its address; the destructor makes no use of
    // this member.
    mCanvas = nullptr;
    // The menus' callback ran, and the frame it ran drew nothing of the canvas.
    EXPECT_EQ(frame(), "destroy menu\n");
}
