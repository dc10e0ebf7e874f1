/*
 * Checks the life of an offscreen canvas: making its texture and target, publishing them under a
 * name, redrawing only when dirty, and rebuilding after size changes or texture events. The
 * fixture's device hands out test targets that record what the canvas does to them, and it records
 * clears and draws. Canvases are created from script, then driven through renderFrame(). Most
 * checks count clears, because a canvas without children fills itself with opaque blue, so one
 * blue clear stands for one real frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gfxTextureObject.h"
#include "gui/3d/guiTSControl.h"
#include "gui/core/guiOffscreenCanvas.h"
#include "support/exportedFunction.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"

namespace
{
// A texture target that takes the size of the texture attached to it.
class OffscreenTestTarget : public GFXTextureTarget
{
public:
    Point2I getSize() override { return mSize; }
    void activate() override { ++activations; }
    // Other slots are ignored, so a depth attachment would not change the size. Attaching null
    // sets the size back to 0 x 0.
    void attachTexture(RenderSlot slot, GFXTextureObject* texture, std::uint32_t) override
    {
        if (slot != Color0)
            return;
        attached = texture;
        mSize = texture ? Point2I(texture->getWidth(), texture->getHeight()) : Point2I(0, 0);
    }
    // Compares itself with the device's active target at this moment, because afterwards the
    // canvas has already restored the previous one.
    void resolve() override
    {
        ++resolves;
        // Resolved while it is still the target drawn into.
        resolvedWhileActive = GFXDevice::get()->getActiveRenderTarget() == this;
    }
    // Nothing here belongs to a real device, so there is nothing to release or restore.
    void releaseForReset() override {}
    void resurrect() override {}
    String describeResource() override { return String("offscreen test target"); }

    Point2I mSize{0, 0};
    // Not owned and only compared with the canvas's texture.
    GFXTextureObject* attached = nullptr;
    int activations = 0;
    int resolves = 0;
    bool resolvedWhileActive = false;
};

// A recording device that hands out test targets, or none at all.
class OffscreenTestDevice : public test::GFXRecordingDevice
{
public:
    // The caller takes over the new target. A refused request returns null and is not counted in
    // targetsMade.
    GFXTextureTarget* allocTextureTarget() override
    {
        if (!withTargets)
            return nullptr;
        ++targetsMade;
        return new OffscreenTestTarget();
    }
    // Set to false before creating a canvas to act as a device without texture targets.
    bool withTargets = true;
    int targetsMade = 0;
};

class OffscreenCountingCtrl : public GuiControl
{
public:
    // Replaces the normal drawing, so the control counts its calls and draws neither itself nor
    // children.
    void onRender(const Point2I&, const RectI&) override { ++renders; }
    int renders = 0;
};

class GuiOffscreenCanvasTest : public ::testing::Test
{
protected:
    // The device is a member and so exists before this body runs. Both profiles are created before
    // any canvas, as in the other fixtures.
    GuiOffscreenCanvasTest()
    {
        Con::initScriptEngine();
        Sim::init();
        (void)Con::evaluateText("new GuiControlProfile(GuiDefaultProfile);"
                                "new GuiControlProfile(GuiTooltipProfile);");
    }
    // Canvases that a test left behind go here, before the device member they draw on is
    // destroyed.
    ~GuiOffscreenCanvasTest() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    // Null when the name is unknown or belongs to another kind of object, so tests check it before
    // use.
    static GuiOffscreenCanvas* offscreen(const char* name)
    {
        return dynamic_cast<GuiOffscreenCanvas*>(Sim::lookupObject(name));
    }
    // The unchecked cast holds because this fixture's device makes no other kind of target. Null
    // stays null.
    static OffscreenTestTarget* targetOf(GuiOffscreenCanvas* canvas)
    {
        return static_cast<OffscreenTestTarget*>(canvas->getTextureTarget());
    }
    // Counts clears whose flags are exactly 1 and whose colour matches; a clear that carries
    // further flags is left out.
    std::size_t clearsWith(const ColorI& color) const
    {
        std::size_t count = 0;
        for (const auto& clear : device.clears)
            if (clear.flags == 1 && clear.color == color)
                ++count;
        return count;
    }

    OffscreenTestDevice device;
};
} // namespace

TEST_F(GuiOffscreenCanvasTest, AnEmptyCanvasRendersBlueOnceUntilMarkedDirty)
{
    (void)Con::evaluateText("new GuiOffscreenCanvas(ocBlue);");
    GuiOffscreenCanvas* canvas = offscreen("ocBlue");
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->getTargetTexture(), nullptr);
    EXPECT_EQ(canvas->getTargetTexture()->getWidth(), 256);
    EXPECT_EQ(canvas->getTargetTexture()->getHeight(), 256);
    // The headless texture manager may store another format; the request is this one.
    (void)Con::evaluateText("$ocFormat = ocBlue.targetFormat;");
    EXPECT_STREQ(Con::getVariableText("$ocFormat"), "GFXFormatR8G8B8A8");
    // The script sets no target name, so this is the default one.
    NamedTexTarget* named = NamedTexTarget::lookup("offscreenCanvas");
    ASSERT_EQ(named, canvas->getTarget().getPointer());
    EXPECT_EQ(named->getTexture(0), canvas->getTargetTexture());
    EXPECT_EQ(targetOf(canvas)->attached, canvas->getTargetTexture());
    // The static list holds every live offscreen canvas; the end of the test shows that deletion
    // takes it out again.
    EXPECT_NE(std::find(GuiOffscreenCanvas::getOffscreenCanvases().begin(),
                        GuiOffscreenCanvas::getOffscreenCanvases().end(), canvas),
              GuiOffscreenCanvas::getOffscreenCanvases().end());

    canvas->renderFrame(false, false);
    // One frame clears twice, first to transparent black and then to the blue that marks a canvas
    // without children.
    EXPECT_EQ(clearsWith(ColorI(0, 0, 0, 0)), 1u);
    EXPECT_EQ(clearsWith(ColorI(0, 0, 255, 255)), 1u);
    EXPECT_EQ(targetOf(canvas)->activations, 1);
    EXPECT_EQ(targetOf(canvas)->resolves, 1);
    // Resolving has to come before the old target is restored.
    EXPECT_TRUE(targetOf(canvas)->resolvedWhileActive);
    EXPECT_FALSE(canvas->isDirty());
    // The device draws into its own target again afterwards.
    EXPECT_EQ(device.getActiveRenderTarget(), device.screen.getPointer());

    canvas->renderFrame(false, false);
    // The canvas is clean, so the second call draws nothing and the count stays at 1.
    EXPECT_EQ(clearsWith(ColorI(0, 0, 255, 255)), 1u);
    (void)Con::evaluateText("ocBlue.markDirty();");
    canvas->renderFrame(false, false);
    EXPECT_EQ(clearsWith(ColorI(0, 0, 255, 255)), 2u);

    // Pre-render only fits and prepares, but draws nothing.
    canvas->markDirty();
    canvas->renderFrame(true, false);
    EXPECT_EQ(clearsWith(ColorI(0, 0, 255, 255)), 2u);
    // Still dirty, so the real render that follows a pre-render is not lost.
    EXPECT_TRUE(canvas->isDirty());

    canvas->deleteObject();
    // Deleting the canvas withdraws its published name too, so a lookup cannot return a target
    // that is gone.
    EXPECT_EQ(NamedTexTarget::lookup("offscreenCanvas"), nullptr);
    EXPECT_TRUE(GuiOffscreenCanvas::getOffscreenCanvases().empty());
}

TEST_F(GuiOffscreenCanvasTest, ADynamicTargetRendersEveryFrame)
{
    (void)Con::evaluateText(
        "new GuiOffscreenCanvas(ocDynamic) { dynamicTarget = true; targetName = \"ocDyn\"; };");
    GuiOffscreenCanvas* canvas = offscreen("ocDynamic");
    ASSERT_NE(canvas, nullptr);
    for (int i = 0; i < 3; ++i)
        canvas->renderFrame(false, false);
    // Three frames give three fills without any markDirty call, because a dynamic canvas stays
    // dirty after rendering.
    EXPECT_EQ(clearsWith(ColorI(0, 0, 255, 255)), 3u);
    EXPECT_TRUE(canvas->isDirty());
}

TEST_F(GuiOffscreenCanvasTest, ANewSizeMakesANewTexture)
{
    (void)Con::evaluateText("new GuiOffscreenCanvas(ocSized) { targetName = \"ocSizedTarget\"; };");
    GuiOffscreenCanvas* canvas = offscreen("ocSized");
    ASSERT_NE(canvas, nullptr);
    // Held, so that the new texture cannot take the freed one's address.
    const GFXTexHandle first(canvas->getTargetTexture());
    (void)Con::evaluateText("ocSized.targetSize = \"128 64\"; ocSized.resetTarget();");
    ASSERT_NE(canvas->getTargetTexture(), nullptr);
    // The script's resetTarget rebuilds at once, before any frame is rendered.
    EXPECT_NE(canvas->getTargetTexture(), first.getPointer());
    EXPECT_EQ(canvas->getTargetTexture()->getWidth(), 128);
    EXPECT_EQ(canvas->getTargetTexture()->getHeight(), 64);
    // The canvas has no window, so its client extent follows the texture size.
    EXPECT_EQ(canvas->getWindowClientExtent(), Point2I(128, 64));

    // Without resetTarget the next render makes it and sets the viewport.
    (void)Con::evaluateText("ocSized.targetSize = \"32 16\";");
    canvas->renderFrame(false, false);
    // Only the field was changed, so the canvas has to notice the difference by itself when it
    // renders.
    EXPECT_EQ(canvas->getTargetTexture()->getWidth(), 32);
    EXPECT_EQ(canvas->getTarget()->getViewport(), RectI(0, 0, 32, 16));
    EXPECT_EQ(canvas->getExtent(), Point2I(32, 16));
}

TEST_F(GuiOffscreenCanvasTest, HiddenChildrenAreDrawnToo)
{
    (void)Con::evaluateText("new GuiOffscreenCanvas(ocChildren) { targetName = \"ocChildrenTarget\"; };");
    GuiOffscreenCanvas* canvas = offscreen("ocChildren");
    ASSERT_NE(canvas, nullptr);
    auto* shown = new OffscreenCountingCtrl();
    auto* hidden = new OffscreenCountingCtrl();
    ASSERT_TRUE(shown->addToSim());
    ASSERT_TRUE(hidden->addToSim());
    canvas->addObject(shown);
    canvas->addObject(hidden);
    hidden->setVisible(false);
    canvas->renderFrame(false, false);
    EXPECT_EQ(shown->renders, 1);
    // Unlike controls on a window canvas, a child hidden with setVisible(false) is still rendered
    // here.
    EXPECT_EQ(hidden->renders, 1);
    // With children present the blue fill is left out.
    EXPECT_EQ(clearsWith(ColorI(0, 0, 255, 255)), 0u);
    // Children are fitted to the texture.
    EXPECT_EQ(shown->getExtent(), Point2I(256, 256));
}

TEST_F(GuiOffscreenCanvasTest, TheFirstCanvasKeepsASharedName)
{
    (void)Con::evaluateText("new GuiOffscreenCanvas(ocFirst) { targetName = \"ocShared\"; };"
                            "new GuiOffscreenCanvas(ocSecond) { targetName = \"ocShared\"; };");
    ASSERT_NE(offscreen("ocFirst"), nullptr);
    ASSERT_NE(offscreen("ocSecond"), nullptr);
    // A name that is already taken is not handed over: the second canvas is created, but its
    // target stays unregistered.
    EXPECT_EQ(NamedTexTarget::lookup("ocShared"), offscreen("ocFirst")->getTarget().getPointer());
    EXPECT_FALSE(offscreen("ocSecond")->getTarget()->isRegistered());
}

TEST_F(GuiOffscreenCanvasTest, TextureEventsReleaseAndRebuild)
{
    (void)Con::evaluateText("new GuiOffscreenCanvas(ocEvents) { targetName = \"ocEventsTarget\"; };");
    GuiOffscreenCanvas* canvas = offscreen("ocEvents");
    ASSERT_NE(canvas, nullptr);
    canvas->renderFrame(false, false);
    // Sent by hand to act as a device losing its textures. The canvas lets go of its own handle
    // and of the published one, and becomes dirty because its contents are gone.
    GFXTextureManager::getEventSignal().notify(GFXTextureManager::GFXZombify);
    EXPECT_EQ(canvas->getTargetTexture(), nullptr);
    EXPECT_EQ(canvas->getTarget()->getTexture(0), nullptr);
    EXPECT_TRUE(canvas->isDirty());
    GFXTextureManager::getEventSignal().notify(GFXTextureManager::GFXResurrect);
    ASSERT_NE(canvas->getTargetTexture(), nullptr);
    // The published name has to follow the new texture, or its users would keep seeing none.
    EXPECT_EQ(canvas->getTarget()->getTexture(0), canvas->getTargetTexture());
    // One target serves the canvas's whole life.
    EXPECT_EQ(device.targetsMade, 1);
}

TEST_F(GuiOffscreenCanvasTest, UnusableTargetsAreRefusedAndNothingIsMade)
{
    // Null in logged means that no particular message is checked, as for the depth format, which
    // cannot serve as a colour target.
    const struct
    {
        const char* fields;
        const char* logged;
    } cases[] = {
        {"targetSize = \"0 0\";",
         "GuiOffscreenCanvas::_setupTargets - target size 0 x 0 is not between 1 and 16384"},
        {"targetSize = \"100000 100000\";",
         "GuiOffscreenCanvas::_setupTargets - target size 100000 x 100000 is not between 1 and 16384"},
        {"targetFormat = \"GFXFormatD24S8\";", nullptr},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        test::LogCapture log;
        // Each case gets its own name, ocBad0 to ocBad2, used for both object and target, because
        // the earlier canvases still exist and would keep a shared one.
        const std::string name = "ocBad" + std::to_string(index++);
        (void)Con::evaluateFormatted("new GuiOffscreenCanvas(%s) { targetName = \"%s\"; %s };", name.c_str(),
                                     name.c_str(), c.fields);
        GuiOffscreenCanvas* canvas = offscreen(name.c_str());
        ASSERT_NE(canvas, nullptr) << c.fields;
        EXPECT_EQ(canvas->getTargetTexture(), nullptr) << c.fields;
        if (c.logged)
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.logged)) << c.fields;
        }
        // Taken after creation, so only the two renders are judged. The second one shows that a
        // failed setup does not start drawing on a later frame.
        const std::size_t clears = device.clears.size();
        canvas->renderFrame(false, false);
        canvas->renderFrame(false, false);
        EXPECT_EQ(device.clears.size(), clears) << c.fields;
    }
    // Covers all three cases: the size or format is refused before a target is even requested.
    EXPECT_EQ(device.targetsMade, 0);

    // An empty name publishes nothing and is no failure.
    (void)Con::evaluateText("new GuiOffscreenCanvas(ocNameless) { targetName = \"\"; };");
    ASSERT_NE(offscreen("ocNameless"), nullptr);
    // The canvas exists as usual and is merely not found by name.
    EXPECT_FALSE(offscreen("ocNameless")->getTarget()->isRegistered());
}

TEST_F(GuiOffscreenCanvasTest, WithoutTextureTargetsNothingIsAttachedOrRendered)
{
    device.withTargets = false;
    (void)Con::evaluateText("new GuiOffscreenCanvas(ocNoTargets) { targetName = \"ocNoTargetsName\"; };");
    GuiOffscreenCanvas* canvas = offscreen("ocNoTargets");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->getTextureTarget(), nullptr);
    // Without a target the canvas keeps no texture either, and rendering returns without a clear.
    EXPECT_EQ(canvas->getTargetTexture(), nullptr);
    canvas->renderFrame(false, false);
    EXPECT_TRUE(device.clears.empty());
}

TEST_F(GuiOffscreenCanvasTest, TheCursorPointIsTheCanvasOwn)
{
    (void)Con::evaluateText("new GuiOffscreenCanvas(ocCursor) { targetName = \"ocCursorTarget\"; };"
                            "ocCursor.setCursorPos(\"12 34\");");
    GuiOffscreenCanvas* canvas = offscreen("ocCursor");
    ASSERT_NE(canvas, nullptr);
    // The point is stored in the canvas, as there is no platform window whose cursor could be
    // moved.
    EXPECT_EQ(canvas->getCursorPos(), Point2I(12, 34));
    (void)Con::evaluateText("$ocPos = ocCursor.getCursorPos();");
    EXPECT_STREQ(Con::getVariableText("$ocPos"), "12 34");
    EXPECT_EQ(canvas->getPlatformWindow(), nullptr);
}

TEST_F(GuiOffscreenCanvasTest, ExportsRefuseBeforeTheEngineRuns)
{
    using Create = GuiOffscreenCanvas* (*)();
    using Method = void (*)(GuiOffscreenCanvas*);
    // Looked up by exported name and called through plain function pointers, the way a caller
    // outside the program would reach them.
    const auto create = test::exportedFunction<Create>("fnGuiOffscreenCanvas_create");
    const auto markDirty = test::exportedFunction<Method>("fnGuiOffscreenCanvas_markDirty");
    const auto resetTarget = test::exportedFunction<Method>("fnGuiOffscreenCanvas_resetTarget");
    ASSERT_TRUE(create && markDirty && resetTarget);
    EXPECT_NE(test::exportedFunction<void (*)()>("fnGuiOffscreenCanvas_staticGetType"), nullptr);
    // Creating works while the engine is still marked as not initialized; the method below is
    // refused.
    GuiOffscreenCanvas* canvas = create();
    ASSERT_NE(canvas, nullptr);
    canvas->renderFrame(false, false);
    // Has to be clean first, or the refused call could not be told from one that worked.
    ASSERT_FALSE(canvas->isDirty());
    {
        test::LogCapture log;
        markDirty(canvas);
        EXPECT_FALSE(canvas->isDirty());
        EXPECT_TRUE(
            log.contains("EngineAPI: Engine not initialized when calling GuiOffscreenCanvas::markDirty"));
    }
    // Switched on for this single call and off again, because the flag is global and would affect
    // later tests.
    EngineAPI::setEngineInitialized(true);
    markDirty(canvas);
    EngineAPI::setEngineInitialized(false);
    EXPECT_TRUE(canvas->isDirty());
    canvas->deleteObject();
}

namespace
{
// A stereo view from the origin, for the overlay.
class OffscreenStereoView : public GuiTSCtrl
{
public:
    // Returning true tells the view that it has a camera, so rendering goes on. The identity
    // matrix and fixed distances are enough, as only the overlay is checked.
    bool queryCamera(ViewCameraQuery& query) override
    {
        query.cameraMatrix = MatrixF(true);
        query.nearDist = 0.1f;
        query.farDist = 100.0f;
        query.fov = 1.5f;
        query.ortho = false;
        return true;
    }
};
} // namespace

TEST_F(GuiOffscreenCanvasTest, AStereoViewOverlaysTheCanvasTextureForEachEye)
{
    (void)Con::evaluateText("new GuiOffscreenCanvas(ocStereo) { targetName = \"ocStereoTarget\"; };"
                            "new GuiControl(ocNotACanvas);");
    // Created in C++ because the class is not known to scripts; the name given below lets script
    // calls reach it.
    auto* view = new OffscreenStereoView();
    ASSERT_TRUE(view->addToSim());
    view->assignName("ocStereoView");
    (void)view->resize(Point2I(0, 0), Point2I(100, 50));
    view->setRenderStyle(GuiTSCtrl::RenderStyleStereoSideBySide);

    (void)Con::evaluateText("ocStereoView.setStereoGui(ocStereo);");
    // The view refers to the canvas's named target and not to the canvas itself.
    ASSERT_EQ(view->getStereoGuiTarget(), offscreen("ocStereo")->getTarget().getPointer());
    view->onRender(Point2I(0, 0), RectI(0, 0, 100, 50));
    std::size_t strips = 0;
    // A strip of two triangles is one rectangle, so side by side rendering should give one for
    // each eye, two in all.
    for (const auto& draw : device.draws)
        if (draw.type == GFXTriangleStrip && draw.primitiveCount == 2)
            ++strips;
    EXPECT_EQ(strips, 2u);

    (void)Con::evaluateText("ocStereoView.setStereoGui(ocNotACanvas);");
    // An object that is not an offscreen canvas clears the earlier choice and does not leave it in
    // place.
    EXPECT_EQ(view->getStereoGuiTarget(), nullptr);
    (void)Con::evaluateText("ocStereoView.setStereoGui(ocStereo);");
    offscreen("ocStereo")->deleteObject();
    // Deleting the canvas must also clear the view's reference, or the next render would use a
    // target that is gone.
    EXPECT_EQ(view->getStereoGuiTarget(), nullptr);
    // A view whose canvas is gone draws no overlay.
    device.draws.clear();
    // The recorded draws were emptied just before, so strips from the first render cannot be
    // mistaken for new ones.
    view->onRender(Point2I(0, 0), RectI(0, 0, 100, 50));
    for (const auto& draw : device.draws)
        EXPECT_NE(draw.type, GFXTriangleStrip);
    view->deleteObject();
}
