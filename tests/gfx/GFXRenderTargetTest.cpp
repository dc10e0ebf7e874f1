/*
 * Covers how a device switches render targets, clips its viewport and counts the work of a frame.
 * Setting a target leaves the switch pending until applyPendingState runs it through
 * _updateRenderTargets, which TargetDevice overrides so that the switch really reaches the
 * targets. The targets append their activations to a log owned by the test, and the order of its
 * entries is what gets compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "gfx/Null/gfxNullDevice.h"
#include "support/logCapture.h"

namespace
{
// Keeps a reference to the log and the bare name pointer, so both must outlive the target. The
// tests declare the log first for that reason.
class SizedTarget : public GFXTarget
{
public:
    SizedTarget(const char* name, std::int32_t w, std::int32_t h, std::vector<std::string>& log)
        : mName(name), mSize(w, h), mLog(log)
    {
    }
    Point2I getSize() override { return mSize; }
    void activate() override { mLog.push_back(std::string("activate ") + mName); }
    void deactivate() override { mLog.push_back(std::string("deactivate ") + mName); }
    void releaseForReset() override {}
    void resurrect() override {}

private:
    const char* mName;
    Point2I mSize;
    std::vector<std::string>& mLog;
};

// Applies target changes as an API device does.
class TargetDevice : public GFXNullDevice
{
protected:
    void _updateRenderTargets() override
    {
        // The flag is cleared at the end of the switch, so applying state again without a new
        // target neither activates anything nor raises the count.
        if (mRTDirty)
        {
            // The old target must be let go before the new one is activated. It is null on the
            // first switch, which is why the log begins with an activation.
            if (mRTDeactivate)
                mRTDeactivate->deactivate();
            mRTDeactivate = nullptr;
            ++mStats.renderTargetChanges;
            mCurrentRT->activate();
            mRTDirty = false;
        }
        // Cleared outside the target branch, because a viewport can change while the target stays
        // the same.
        mViewportDirty = false;
    }
};
} // namespace

TEST(GFXRenderTarget, ViewportIsClippedToTheTarget)
{
    struct Case
    {
        RectI rect;
        RectI stored;
    };
    // Clipping is against 640 by 480. From -10 an extent of 50 ends at 40, so 40 is left; from 600
    // an extent of 100 is cut to 40. A negative extent becomes 0, and an origin beyond the far
    // edge stays where it is with an extent of 0. In the last case x plus width does not fit in 32
    // signed bits, so the far edge must not be found by a plain addition.
    const Case cases[] = {
        {RectI(-10, -10, 50, 50), RectI(0, 0, 40, 40)},
        {RectI(600, 400, 100, 100), RectI(600, 400, 40, 80)},
        {RectI(10, 20, -5, -7), RectI(10, 20, 0, 0)},
        {RectI(700, 500, 10, 10), RectI(700, 500, 0, 0)},
        {RectI(0x7FFFFFF0, 0, 0x7FFFFFF0, 10), RectI(0x7FFFFFF0, 0, 0, 10)},
    };
    std::vector<std::string> log;
    StrongRef<GFXTarget> target(new SizedTarget("a", 640, 480, log));
    for (const Case& c : cases)
    {
        // A new device for each case keeps the viewport of the previous one from passing as the
        // result.
        TargetDevice device;
        device.setActiveRenderTarget(target.getPointer());
        device.setViewport(c.rect);
        EXPECT_EQ(device.getViewport(), c.stored) << c.rect.point.x << "," << c.rect.point.y;
    }
}

TEST(GFXRenderTarget, ViewportWithoutTargetWarnsAndUsesItsOwnExtent)
{
    TargetDevice device;
    test::LogCapture capture;
    device.setViewport(RectI(-5, 5, 20, 20));
    EXPECT_TRUE(capture.contains("GFXDevice::setViewport - invalid render target."));
    // Without a target the rectangle's own 20 by 20 stands in for the target size. In x, -5 to 15
    // becomes 0 to 15; in y, 5 to 25 is cut at 20, leaving 15.
    EXPECT_EQ(device.getViewport(), RectI(0, 5, 15, 15));
}

TEST(GFXRenderTarget, ApplicationRightAfterASwitchReachesTheNewTarget)
{
    std::vector<std::string> log;
    StrongRef<GFXTarget> a(new SizedTarget("a", 64, 48, log));
    StrongRef<GFXTarget> b(new SizedTarget("b", 32, 16, log));
    TargetDevice device;
    device.setActiveRenderTarget(a.getPointer());
    device.applyPendingState(false);
    device.setActiveRenderTarget(b.getPointer());
    device.applyPendingState(false);
    EXPECT_EQ(log, (std::vector<std::string>{"activate a", "deactivate a", "activate b"}));
    EXPECT_EQ(device.getDeviceStatistics().renderTargetChanges, 2u);
    // Switching targets also resets the viewport to the full size of the new one.
    EXPECT_EQ(device.getViewport(), RectI(0, 0, 32, 16));
}

TEST(GFXRenderTarget, StackRestoresTheTarget)
{
    std::vector<std::string> log;
    StrongRef<GFXTarget> a(new SizedTarget("a", 64, 48, log));
    StrongRef<GFXTarget> b(new SizedTarget("b", 32, 16, log));
    TargetDevice device;
    test::LogCapture capture;
    device.popActiveRenderTarget();
    EXPECT_TRUE(capture.contains("GFXDevice::popActiveRenderTarget() - stack is empty!"));

    device.setActiveRenderTarget(a.getPointer());
    device.pushActiveRenderTarget();
    device.setActiveRenderTarget(b.getPointer());
    // This small viewport goes with the switch to b. Popping sets a again and so gives its full 64
    // by 48.
    device.setViewport(RectI(1, 1, 2, 2));
    device.popActiveRenderTarget();
    EXPECT_EQ(device.getActiveRenderTarget(), a.getPointer());
    EXPECT_EQ(device.getViewport(), RectI(0, 0, 64, 48));

    capture.clear();
    // Null is refused with a message and the current target stays in place.
    device.setActiveRenderTarget(nullptr);
    EXPECT_TRUE(capture.contains("GFXDevice::setActiveRenderTarget - new render target is null!"));
    EXPECT_EQ(device.getActiveRenderTarget(), a.getPointer());
}

TEST(GFXRenderTarget, FramePublishesStatistics)
{
    std::vector<std::string> log;
    StrongRef<GFXTarget> a(new SizedTarget("a", 64, 48, log));
    StrongRef<GFXTarget> b(new SizedTarget("b", 64, 48, log));
    TargetDevice device;
    device.setActiveRenderTarget(a.getPointer());
    // This first switch is applied before beginScene, which restarts the counts, so the frame
    // reports one target change and not two.
    device.applyPendingState(false);
    EXPECT_TRUE(device.beginScene());
    EXPECT_TRUE(device.canCurrentlyRender());
    // The counts are written by hand, since this device adds nothing to them when it draws.
    device.getDeviceStatistics().polyCount = 30;
    device.getDeviceStatistics().drawCalls = 3;
    device.setActiveRenderTarget(b.getPointer());
    device.applyPendingState(false);
    device.endScene();
    EXPECT_FALSE(device.canCurrentlyRender());
    // By the end of endScene the counts can be read by scripts, each under the statistics prefix
    // followed by its field name.
    EXPECT_EQ(Con::getVariableInt("$GFXDeviceStatistics::polyCount"), 30);
    EXPECT_EQ(Con::getVariableInt("$GFXDeviceStatistics::drawCalls"), 3);
    EXPECT_EQ(Con::getVariableInt("$GFXDeviceStatistics::renderTargetChanges"), 1);

    GFXDeviceStatistics bare;
    bare.setPrefix("");
    EXPECT_STREQ(bare.drawCallsVar.c_str(), "drawCalls");
}
