// The post-effect visualiser on a headless canvas: windows per texture slot,
// reopening, captions of effects that did not draw, weak slots and the
// console functions' reports.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "gui/controls/guiWindowCtrl.h"
#include "gui/core/guiCanvas.h"
#include "postFx/postEffect.h"
#include "postFx/postEffectManager.h"
#include "postFx/postEffectVis.h"
#include "support/gfxRecordingDevice.h"
#include "support/headlessAdapters.h"
#include "support/logCapture.h"

namespace
{
// Runs the visualiser against a real console, sim and canvas, with a recording device in place of
// a graphics card. The constructor leaves one effect, pvFx, on an awake page, and the tests then
// drive the visualiser mostly through its console functions. Results are read back from its
// entries, where window and bitmap share an index: 0 is the target and n + 1 is texture slot n.
// Draws and frame starts are simulated by calling the render hook and raising the device event by
// hand.
class PostEffectVisTest : public ::testing::Test
{
protected:
    // Constructed first: a canvas finds only the null adapter and opens no window.
    test::HeadlessAdapters mAdapters;

    PostEffectVisTest()
    {
        // The script engine and the sim come first and the canvas last, because the text evaluated
        // at the end creates named sim objects and a canvas that needs the device.
        Con::initScriptEngine();
        Sim::init();
        mDevice = new test::GFXRecordingDevice;
        PostEffectManager::create();
        PostEffectVis::create();
        // Texture slot 1 is left out on purpose, so pvFx has a gap between its two inputs for the
        // window tests.
        Con::evaluateText("new SimGroup(GuiGroup);"
                          "new GuiControlProfile(GuiDefaultProfile);"
                          "new GuiControlProfile(GuiTooltipProfile);"
                          "new GuiControlProfile(GuiModelessDialogProfile);"
                          "new GuiCanvas(Canvas);"
                          "new GuiControl(pvPage) { extent = \"640 480\"; };"
                          "Canvas.setContent(pvPage);"
                          "new PostEffect(pvFx) { texture[0] = \"$inTex\"; texture[2] = \"$backBuffer\"; "
                          "target = \"$outTex\"; };");
    }
    ~PostEffectVisTest() override
    {
        // The visualiser goes while the sim objects it points to still exist. The effect manager
        // is destroyed only after the sim has shut down, so this is not simply the constructor's
        // order reversed.
        PostEffectVis::destroy();
        Sim::shutdown();
        PostEffectManager::destroy();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::shutdownScriptEngine();
    }

    static PostEffectVis& vis() { return *PostEffectVis::get(); }
    static PostEffect* effect() { return dynamic_cast<PostEffect*>(Sim::lookupObject("pvFx")); }
    // Reads the first entry only, so an effect must be open. An empty slot gives a placeholder
    // text, which makes a missing window fail a comparison instead of dereferencing null.
    static std::string caption(std::uint32_t index)
    {
        GuiWindowCtrl* window = vis().getEntries()[0].window[index];
        return window ? window->getText().c_str() : "(no window)";
    }

    test::GFXRecordingDevice* mDevice = nullptr;
};
} // namespace

TEST_F(PostEffectVisTest, OpenMakesWindowsForTheTargetAndNamedInputsOnly)
{
    Con::evaluateText("PfxVis::open(pvFx);");
    ASSERT_EQ(vis().getEntries().size(), 1u);
    const PostEffectVis::Entry& entry = vis().getEntries()[0];
    // Slots 0 and 2 of pvFx are named, so indices 1 and 3 are set beside the target at 0, while 2
    // and 4 stay null.
    const bool expected[PostEffectVis::WindowCount] = {true, true, false, true, false};
    for (std::uint32_t i = 0; i < PostEffectVis::WindowCount; ++i)
    {
        EXPECT_EQ(entry.window[i].getPointer() != nullptr, expected[i]) << i;
        EXPECT_EQ(entry.bitmap[i].getPointer() != nullptr, expected[i]) << i;
    }
    GuiControl* content = vis().getContentControl();
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->isAwake());
    // Only the three windows count here; the three bitmaps are not direct children of the content
    // control.
    EXPECT_EQ(content->size(), 3u);
    const std::string id = std::to_string(effect()->getId());
    // Nothing has been drawn yet, hence the suffix. The caption counts texture slots, so window 3
    // reads input2.
    EXPECT_EQ(caption(0), "pvFx[" + id + "] target [NOT ENABLED]");
    EXPECT_EQ(caption(3), "pvFx[" + id + "] input2 - $backBuffer [NOT ENABLED]");

    // Reopening replaces the windows.
    GuiWindowCtrl* first = entry.window[0];
    // A weak pointer tells that the old window was really deleted; comparing addresses could
    // mislead if the new window reused the memory.
    SimObjectPtr<GuiWindowCtrl> old(first);
    Con::evaluateText("PfxVis::open(pvFx, false);");
    EXPECT_TRUE(old.isNull());
    ASSERT_EQ(vis().getEntries().size(), 1u);
    EXPECT_EQ(content->size(), 3u);

    test::LogCapture log;
    // pvPage exists but is a plain GuiControl, so it is its type and not a failed lookup that gets
    // it refused.
    Con::evaluateText("PfxVis::open(pvPage);");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "PfxVis::add, argument pvPage was not a PostEffect"));
    Con::evaluateText("PfxVis::open(pvFx, 1);");
    EXPECT_EQ(vis().getEntries().size(), 1u);
}

TEST_F(PostEffectVisTest, CaptionsFollowDrawsAndFrames)
{
    Con::evaluateText("PfxVis::open(pvFx);");
    const std::string id = std::to_string(effect()->getId());
    // Stands in for a real draw: it marks the effect as rendered in this frame.
    PostEffectVis::onEffectRendered(effect());
    EXPECT_EQ(caption(1), "pvFx[" + id + "] input0 - $inTex");
    // Without an output of its own the target shows the back buffer's copy.
    EXPECT_NE(caption(0).find("pvFx[" + id + "] target"), std::string::npos);
    EXPECT_EQ(caption(0).find("NOT ENABLED"), std::string::npos);

    (void)GFXDevice::raiseDeviceEvent(GFXDevice::deStartOfFrame);
    // A new frame takes the mark back and drops the texture, so an effect that stops drawing does
    // not go on showing an old picture.
    EXPECT_EQ(caption(1), "pvFx[" + id + "] input0 - $inTex [NOT ENABLED]");
    EXPECT_EQ(vis().getEntries()[0].bitmap[1]->getBitmapTexture(), nullptr);
}

TEST_F(PostEffectVisTest, SlotsEmptyWhenTheirObjectsGo)
{
    Con::evaluateText("PfxVis::open(pvFx);");
    // Kept as a raw pointer because closing empties the slot, and the window is still read
    // afterwards: it must be hidden but not yet deleted.
    GuiWindowCtrl* window = vis().getEntries()[0].window[1];
    ASSERT_NE(window, nullptr);
    Con::evaluateText(("PfxVis::onWindowClosed(" + std::to_string(window->getId()) + ");").c_str());
    EXPECT_EQ(vis().getEntries()[0].window[1].getPointer(), nullptr);
    EXPECT_FALSE(window->isVisible());

    // This deletion bypasses the close function, so the slot can only become null through its weak
    // pointer.
    vis().getEntries()[0].window[3]->deleteObject();
    EXPECT_EQ(vis().getEntries()[0].window[3].getPointer(), nullptr);
    effect()->deleteObject();
    // The entry itself remains with a null effect. The frame start raised next has to cope with
    // that and with the emptied window slots.
    EXPECT_EQ(vis().getEntries()[0].effect.getPointer(), nullptr);
    (void)GFXDevice::raiseDeviceEvent(GFXDevice::deStartOfFrame);

    test::LogCapture log;
    Con::evaluateText("PfxVis::onWindowClosed(pvPage);");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "PfxVis::onWindowClosed, argument pvPage was not a GuiWindowCtrl"));
}

TEST_F(PostEffectVisTest, TheClearArgumentDecidesWhetherOtherEffectsKeepTheirWindows)
{
    Con::evaluateText("new PostEffect(pvOther) { texture[0] = \"$inTex\"; target = \"$outTex\"; };");
    Con::evaluateText("PfxVis::open(pvFx);");
    // Pairs the argument as written in script with the entries expected afterwards: 2 if pvFx is
    // kept, 1 if it is cleared. Any nonzero number counts as true, and so does the word in
    // capitals.
    const struct
    {
        const char* clear;
        std::size_t entries;
    } cases[] = {{"false", 2}, {"0", 2}, {"\"TRUE\"", 1}, {"1", 1}, {"7", 1}, {"true", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clear);
        // Puts pvFx back after a case that cleared it; where it is still open, its windows are
        // replaced and no second entry appears.
        Con::evaluateText("PfxVis::open(pvFx, false);");
        Con::evaluateText((std::string("PfxVis::open(pvOther, ") + c.clear + ");").c_str());
        ASSERT_EQ(vis().getEntries().size(), c.entries);
        EXPECT_EQ(vis().getEntries()[vis().getEntries().size() - 1].effect.getPointer(),
                  Sim::lookupObject("pvOther"));
        // Every window left in the content control belongs to an entry.
        std::size_t windows = 0;
        for (const PostEffectVis::Entry& entry : vis().getEntries())
        {
            for (std::uint32_t i = 0; i < PostEffectVis::WindowCount; ++i)
            {
                windows += entry.window[i].getPointer() != nullptr ? 1 : 0;
            }
        }
        // With both effects open this is 3 + 2 = 5 windows, since pvOther has a target and one
        // input; after a clear it is 2. A larger size would mean windows left behind by a replaced
        // entry.
        EXPECT_EQ(vis().getContentControl()->size(), windows);
    }

    // Hiding keeps the windows; showing brings the same ones back.
    Con::evaluateText("PfxVis::hide();");
    EXPECT_FALSE(vis().getContentControl()->isAwake());
    // The last case cleared pvFx, so the one entry is pvOther's.
    EXPECT_EQ(vis().getEntries().size(), 1u);
    Con::evaluateText("PfxVis::show();");
    EXPECT_TRUE(vis().getContentControl()->isAwake());
    Con::evaluateText("PfxVis::clear();");
    EXPECT_TRUE(vis().getEntries().empty());
    EXPECT_EQ(vis().getContentControl()->size(), 0u);
}
