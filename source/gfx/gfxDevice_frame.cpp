// The device services that frame the drawing: the render-target stack and
// viewport, the begin and end of a frame with its events, and the frame
// statistics published to scripts.
#include <algorithm>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleVariables.h"
#include "gfx/gfxDevice.h"

// Batches, counts and events are tied together here by call order. Beginning a scene flushes
// leftover draws and zeroes the counters; ending it flushes again and then copies the counters to
// console variables whose names were built earlier from a prefix. Changing the render target or
// the viewport mostly records new values and raises dirty flags. The target stack saves and
// restores targets through the same switching method, which in turn resets the viewport to the new
// target's size.
void GFXDeviceStatistics::setPrefix(const String& prefix)
{
    // Plain assignment drops any earlier name, so a second call replaces the prefix. No separator
    // is added: "a::" gives "a::polyCount", while "a" gives "apolyCount".
    polyCountVar = prefix;
    polyCountVar += "polyCount";
    drawCallsVar = prefix;
    drawCallsVar += "drawCalls";
    renderTargetChangesVar = prefix;
    renderTargetChangesVar += "renderTargetChanges";
}

void GFXDeviceStatistics::clear()
{
    polyCount = 0;
    drawCalls = 0;
    renderTargetChanges = 0;
}

void GFXDeviceStatistics::publish() const
{
    // The counters are left as they are, so they keep their values until beginScene clears them.
    Con::setVariableInt(polyCountVar.c_str(), static_cast<std::int32_t>(polyCount));
    Con::setVariableInt(drawCallsVar.c_str(), static_cast<std::int32_t>(drawCalls));
    Con::setVariableInt(renderTargetChangesVar.c_str(), static_cast<std::int32_t>(renderTargetChanges));
}

void GFXDevice::setActiveRenderTarget(GFXTarget* target, bool updateViewport)
{
    if (!target)
    {
        Con::printLine("GFXDevice::setActiveRenderTarget - new render target is null!");
        return;
    }
    // Selecting the current target again is a no-op, so the viewport stays unchanged even when
    // updateViewport is true.
    if (target == mCurrentRT.getPointer())
        return;
    // Batched draws belong to the outgoing target, so they go out before mCurrentRT changes.
    flushDrawBatch();
    mClipRectSpace = false;
    // Only the first switch since mRTDirty was last clear records the outgoing target. Going from
    // A to B to C while the flag stays set leaves A in mRTDeactivate, and B is never recorded.
    if (!mRTDirty)
    {
        if (mRTDeactivate)
            mRTDeactivate->deactivate();
        mRTDeactivate = mCurrentRT;
    }
    mRTDirty = true;
    mCurrentRT = target;
    // A draw straight after the switch must reach the new target, so the
    // next application may not skip the target update.
    mStateDirty = true;
    // This must follow the assignment of mCurrentRT, because setViewport clips against that
    // target's size.
    if (updateViewport)
        setViewport(RectI(Point2I(0, 0), target->getSize()));
}

void GFXDevice::pushActiveRenderTarget()
{
    if (mCurrentRT)
        mRTStack.push_back(mCurrentRT);
}

void GFXDevice::popActiveRenderTarget()
{
    if (mRTStack.empty())
    {
        Con::warnLine("GFXDevice::popActiveRenderTarget() - stack is empty!");
        return;
    }
    // The local strong reference keeps the target alive for the whole call, independently of the
    // stack entry.
    const StrongRef<GFXTarget> top = mRTStack.back();
    setActiveRenderTarget(top.getPointer(), true);
    mRTStack.pop_back();
}

void GFXDevice::setViewport(const RectI& rect)
{
    Point2I bounds = rect.extent;
    if (mCurrentRT)
        bounds = mCurrentRT->getSize();
    else
        Con::warnLine("GFXDevice::setViewport - invalid render target.");

    RectI clipped;
    // On a 64 by 60 target, point (-10, 20) with extent (100, 50) becomes point (0, 20) with
    // extent (64, 40).
    clipped.point.x = std::max(rect.point.x, 0);
    clipped.point.y = std::max(rect.point.y, 0);
    // Sizes are computed in 64 bits and never go negative: a rectangle
    // outside the target becomes empty rather than wrapping around.
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{rect.point.x} + rect.extent.x, bounds.x);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{rect.point.y} + rect.extent.y, bounds.y);
    clipped.extent.x = static_cast<std::int32_t>(std::max<std::int64_t>(right - clipped.point.x, 0));
    clipped.extent.y = static_cast<std::int32_t>(std::max<std::int64_t>(bottom - clipped.point.y, 0));

    if (clipped == mViewport)
        return;
    mClipRectSpace = false;
    mViewport = clipped;
    mViewportDirty = true;
    mStateDirty = true;
}

bool GFXDevice::beginScene()
{
    flushDrawBatch();
    // Clearing after the flush keeps leftover draws out of the new frame's counts.
    mStats.clear();
    raiseDeviceEvent(deStartOfFrame);
    if (mFrameTime)
        mFrameTime->reset();
    return beginSceneInternal();
}

void GFXDevice::endScene()
{
    flushDrawBatch();
    raiseDeviceEvent(deEndOfFrame);
    endSceneInternal();
    // Publishing comes last, so anything counted by the final flush, the event handlers or
    // endSceneInternal is included.
    mStats.publish();
}

bool GFXDevice::beginStereoSide()
{
    return raiseDeviceEvent(deLeftStereoFrameRendered);
}

bool GFXDevice::endStereoSide()
{
    return raiseDeviceEvent(deRightStereoFrameRendered);
}

void GFXDevice::initConsole()
{
    Con::addVariable("$gfx::wireframe", TypeBool, &smWireframe,
                     "Used to toggle wireframe rendering at runtime.\n@ingroup GFX");
    Con::addVariable(
        "$gfx::disassembleAllShaders", TypeBool, &smDisassembleAllShaders,
        "On supported devices this will dump shader disassembly to the procedural shader folder.\n"
        "@ingroup GFX");
    Con::addVariable(
        "$gfx::disableOcclusionQuery", TypeBool, &smDisableOcclusionQuery,
        "Debug helper that disables all hardware occlusion queries causing them to return only the "
        "visibile state.\n@ingroup GFX");
    Con::addVariable(
        "$pref::Video::disableVerticalSync", TypeBool, &smDisableVSync,
        "Disables vertical sync on the active device.\n@note The video mode must be reset for the "
        "change to take affect.\n@ingroup GFX");
    Con::addVariable(
        "$pref::Video::forcedPixVersion", TypeF32, &smForcedPixVersion,
        "Will force the shader model if the value is positive and less than the shader model "
        "supported by the active device. Use 0 for fixed function.\n@note The graphics device must "
        "be reset for the change to take affect.\n@ingroup GFX");
}
