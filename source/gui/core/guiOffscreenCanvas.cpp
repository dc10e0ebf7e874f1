// GuiOffscreenCanvas: its target, the frame drawn into it and its script face.
#include "gui/core/guiOffscreenCanvas.h"

#include <algorithm>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gfx/gfxCardProfiler.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxEnumTypes.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/core/guiCursor.h"
#include "math/mathTypes.h"
#include "platform/platformTime.h"

// Draws a canvas's children and cursor into a texture and offers that texture to samplers through
// mNamedTarget. onAdd lists the canvas, registers the name, builds the target and subscribes to
// texture events; onRemove unsubscribes, drops the texture and takes the canvas off the list.
// _setupTargets builds the texture and renderFrame fills it. mTargetDirty ties the two together: a
// rebuild, a lost texture or markDirty sets it, and a finished frame leaves it equal to
// mDynamicTarget.
ConcreteClassRep<GuiOffscreenCanvas> GuiOffscreenCanvas::sClassRep("GuiOffscreenCanvas",
                                                                   "TypeGuiOffscreenCanvas",
                                                                   &GuiCanvas::sClassRep, "Gui Core");

// Constant-initialised, so the -1 is in place before the constructor of the type object below is
// given this address.
std::int32_t TypeGuiOffscreenCanvasRef = -1;

namespace
{
SimObjectRefConsoleBaseType<GuiOffscreenCanvas> gTypeGuiOffscreenCanvasRef(&TypeGuiOffscreenCanvasRef,
                                                                           "TypeGuiOffscreenCanvasRef");

/// Without a card's answer, no texture side beyond this is asked for.
constexpr std::uint32_t kOffscreenFallbackMaxSide = 16384;

bool offscreenIsDepthFormat(GFXFormat format)
{
    switch (format)
    {
    case GFXFormatD16:
    case GFXFormatD32:
    case GFXFormatD24X8:
    case GFXFormatD24S8:
    case GFXFormatD24FS8:
        return true;
    default:
        return false;
    }
}
} // namespace

const EngineTypeInfo* GuiOffscreenCanvas::staticGetType()
{
    // Built on the first call; its arguments ask GuiCanvas for its type, so the parent's type info
    // exists before this one.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiOffscreenCanvas, _Private::_ConcreteClassBase<GuiOffscreenCanvas>>>
        sType("GuiOffscreenCanvas", &EngineExportScope::root(),
              "A canvas that renders its GUI into a named texture instead of a window.",
              GuiCanvas::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiOffscreenCanvas::getType() const
{
    return staticGetType();
}

// The fields are bound to the members by offset. renderFrame compares targetSize with the target
// on a dirty frame and rebuilds on a difference. A new targetFormat alone does not cause that
// rebuild; resetTarget does. targetName is read in onAdd, so a later change does not register
// another name.
void GuiOffscreenCanvas::registerFields()
{
    using C = GuiOffscreenCanvas;
    addTypedField("targetSize", TypePoint2I, fieldOffset(&C::mTargetSize), "");
    addTypedField("targetFormat", TypeGFXFormat, fieldOffset(&C::mTargetFormat), "");
    addTypedField("targetName", TypeRealString, fieldOffset(&C::mTargetName), "");
    addTypedField("dynamicTarget", TypeBool, fieldOffset(&C::mDynamicTarget), "");
    GuiCanvas::registerFields();
}

GuiOffscreenCanvas::GuiOffscreenCanvas() = default;

GuiOffscreenCanvas::~GuiOffscreenCanvas()
{
    // onRemove clears mListening, so the delegate is taken off here only if the canvas is
    // destroyed while still subscribed. It holds a raw this and must not outlive the object.
    if (mListening)
        GFXTextureManager::getEventSignal().removeDelegate(
            GFXTextureManager::EventSignal::DelegateSig::fromMethod<&GuiOffscreenCanvas::onTextureEvent>(
                this));
    // Erasing an entry that onRemove has already taken out does nothing.
    std::erase(offscreenCanvases(), this);
}

// ---- Life cycle ----------------------------------------------------------------------------

bool GuiOffscreenCanvas::onAdd()
{
    // A plain control's registration: no window, device or video mode.
    if (!GuiControl::onAdd())
        return false;
    setCursor(dynamic_cast<GuiCursor*>(Sim::lookupObject("DefaultCursor")));
    renderFront(true);
    offscreenCanvases().push_back(this);
    // A name another canvas holds stays with it; this one then publishes
    // nothing, which is not reported.
    (void)mNamedTarget.registerName(mTargetName);
    // Runs before the subscription, so the first build is finished before this canvas can receive
    // a texture event.
    _setupTargets();
    GFXTextureManager::getEventSignal().subscribe(
        GFXTextureManager::EventSignal::DelegateSig::fromMethod<&GuiOffscreenCanvas::onTextureEvent>(this),
        0.5f);
    mListening = true;
    return true;
}

void GuiOffscreenCanvas::onRemove()
{
    if (mListening)
    {
        GFXTextureManager::getEventSignal().removeDelegate(
            GFXTextureManager::EventSignal::DelegateSig::fromMethod<&GuiOffscreenCanvas::onTextureEvent>(
                this));
        mListening = false;
    }
    // Both references go, the published one and the canvas's own. The dirty flag and the null
    // mTarget then make a later onAdd start from a fresh target.
    releaseTextures();
    mTargetDirty = true;
    std::erase(offscreenCanvases(), this);
    mTarget = nullptr;
    Parent::onRemove();
}

void GuiOffscreenCanvas::releaseTextures()
{
    mNamedTarget.releaseTextures();
    mTargetTexture = nullptr;
}

// ---- Target ------------------------------------------------------------------------------------

bool GuiOffscreenCanvas::targetParamsUsable()
{
    // The card's answer can lower the limit but not raise it: a reported 8192 gives 8192, a
    // reported 32768 stays at 16384, and 0 or no profiler also leaves 16384.
    std::uint32_t maxSide = kOffscreenFallbackMaxSide;
    if (GFXDevice* device = GFXDevice::get())
        if (GFXCardProfiler* profiler = device->getCardProfiler())
            if (const std::uint32_t reported = profiler->queryProfile("maxTextureSize", 0); reported != 0)
                maxSide = std::min(reported, kOffscreenFallbackMaxSide);
    // The sign tests come before the casts, because a negative side cast to unsigned would turn
    // into a huge number and the error would rest on the limit alone. A side equal to maxSide is
    // accepted.
    if (mTargetSize.x <= 0 || mTargetSize.y <= 0 || static_cast<std::uint32_t>(mTargetSize.x) > maxSide ||
        static_cast<std::uint32_t>(mTargetSize.y) > maxSide)
    {
        Con::errorLine("GuiOffscreenCanvas::_setupTargets - target size %d x %d is not between 1 and %u",
                       mTargetSize.x, mTargetSize.y, maxSide);
        // Size and format are remembered as a pair. renderFrame skips the canvas while both still
        // match, and changing either one lets it try again.
        mRefusedSize = mTargetSize;
        mRefusedFormat = mTargetFormat;
        return false;
    }
    // The range test also catches values outside the enum, such as a negative number or
    // GFXFormat_COUNT itself.
    if (offscreenIsDepthFormat(mTargetFormat) || mTargetFormat < 0 || mTargetFormat >= GFXFormat_COUNT)
    {
        Con::errorLine("GuiOffscreenCanvas::_setupTargets - target format %d cannot hold colours",
                       static_cast<int>(mTargetFormat));
        mRefusedSize = mTargetSize;
        mRefusedFormat = mTargetFormat;
        return false;
    }
    return true;
}

// The old texture is released before anything is checked, so a failure at any later step leaves
// the canvas without a texture rather than with an outdated one. The mTarget object is kept and
// reused across rebuilds; only its attachment changes. Calling this directly, as resetTarget does,
// bypasses the refused-size check in renderFrame, so a bad size is reported again.
void GuiOffscreenCanvas::_setupTargets()
{
    releaseTextures();
    mTargetDirty = true;
    GFXDevice* device = GFXDevice::get();
    if (!device || !targetParamsUsable())
        return;
    if (!mTarget)
        mTarget = device->allocTextureTarget();
    // A device without texture targets (the null device) gets nothing to
    // attach and renders nothing.
    if (!mTarget)
        return;
    GFXTextureManager* manager = device->getTextureManager();
    if (!manager)
        return;
    mTargetTexture = manager->createSized(static_cast<std::uint32_t>(mTargetSize.x),
                                          static_cast<std::uint32_t>(mTargetSize.y), mTargetFormat,
                                          &GFXDefaultRenderTargetProfile, 1, 0);
    mTarget->attachTexture(GFXTextureTarget::Color0, mTargetTexture.getPointer(), 0);
    // Publishes the same texture that is attached for drawing, so whoever samples by name sees
    // what renderFrame resolves.
    mNamedTarget.setTexture(0, mTargetTexture.getPointer());
}

void GuiOffscreenCanvas::onTextureEvent(GFXTextureManager::GFXTexCallbackCode code)
{
    switch (code)
    {
    case GFXTextureManager::GFXZombify:
        // The texture references must go while the device drops its textures. mTarget stays, and
        // renderFrame draws nothing until the resurrect event has rebuilt the texture.
        releaseTextures();
        mTargetDirty = true;
        return;
    case GFXTextureManager::GFXResurrect:
        _setupTargets();
        return;
    default:
        return;
    }
}

// ---- Frame ----------------------------------------------------------------------------------------

void GuiOffscreenCanvas::renderFrame(bool preRenderOnly, bool /*bufferSwap*/)
{
    // None of the early returns below clears the flag, so a frame skipped for want of a device, or
    // run for pre-rendering only, is still drawn by a later call.
    if (!mTargetDirty)
        return;
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    // A refused size or format is said once, not every frame.
    if (mTargetSize == mRefusedSize && mTargetFormat == mRefusedFormat)
        return;
    // Catches a targetSize changed since the last build: with a 256 x 256 target and a field now
    // at 512 x 256, the texture is rebuilt before the children are fitted to it.
    if (!mTarget || mTarget->getSize() != mTargetSize)
    {
        _setupTargets();
        mNamedTarget.setViewport(RectI(Point2I(0, 0), mTargetSize));
    }
    // Checked apart, since after a zombify event the target still exists while its texture is
    // gone.
    if (!mTarget || !mTargetTexture)
        return;
    const Point2I size = mTarget->getSize();
    if (size.x == 0 || size.y == 0)
        return;

    // Children get their final size before the pre-render pass runs over them.
    fitChildrenToWindow();
    runBeforeRender();
    if (preRenderOnly)
        return;

    resetUpdateRegions();
    rememberCursorState();

    // Paired with the pop at the end. There is no return in between, and one added there would
    // leave the texture as the device's active target.
    device->pushActiveRenderTarget();
    device->setActiveRenderTarget(mTarget.getPointer(), true);
    device->setViewport(RectI(Point2I(0, 0), size));
    // Starts from fully transparent black, so parts no child covers stay see-through when the
    // texture is laid over something.
    device->clear(1, ColorI(0, 0, 0, 0), 1.0f, 0);

    resetUpdateRegions();
    device->setWorldMatrix(MatrixF(true));
    device->setViewMatrix(MatrixF(true));
    device->setProjectionMatrix(MatrixF(true));

    const RectI updateRect(Point2I(0, 0), mTargetSize);
    // Every child is drawn, hidden ones too: the texture shows the whole tree.
    for (std::uint32_t i = 0; i < this->size(); ++i)
    {
        auto* child = dynamic_cast<GuiControl*>(at(i));
        if (!child)
            continue;
        // Clip and state block are set again for each child, because the one before may have
        // changed them. The canvas starts at (0, 0), so a child's position serves directly as its
        // drawing offset.
        device->setClipRect(updateRect);
        if (GFXStateBlock* block = getDefaultStateBlock())
            device->setStateBlock(block);
        child->onRender(child->getPosition(), updateRect);
    }
    // An empty canvas shows opaque blue instead of transparency. The test counts entries, not
    // controls, so a canvas holding only other objects stays transparent.
    if (this->size() == 0)
        device->clear(1, ColorI(0, 0, 255, 255), 1.0f, 0);

    // The last child may have narrowed the clip. The cursor comes after the children so that it
    // lies on top, moved back by its hot spot: position (100, 50) with hot spot (4, 4) draws at
    // (96, 46).
    device->setClipRect(updateRect);
    GuiCursor* cursor = getCursor();
    if (isCursorOn() && cursor && isCursorShown())
        cursor->render(getCursorPos() - cursor->getHotSpot());

    // Keeps a tint left by a child or the cursor from colouring what the helper draws next.
    if (GFXDrawHelper* helper = device->getDrawHelper())
        helper->resetModulationColor();
    // The texture holds the frame only once the target is resolved into it.
    mTarget->resolve();
    device->popActiveRenderTarget();

    setLastRenderTime(Platform::getRealMilliseconds());
    // A dynamic canvas stays dirty and draws again next frame; a static one rests until something
    // marks it.
    mTargetDirty = mDynamicTarget;
}

// ---- Cursor and size ------------------------------------------------------------------------------

void GuiOffscreenCanvas::setCursorPos(const Point2I& point)
{
    // Only the canvas's own cursor point is set; there is no window whose pointer would have to
    // move.
    setCursorPoint(Point2F(static_cast<float>(point.x), static_cast<float>(point.y)));
}

Point2I GuiOffscreenCanvas::getCursorPos() const
{
    return getRealCursorPos();
}

Point2I GuiOffscreenCanvas::getWindowClientExtent() const
{
    // Answers the wanted size from the field, not the size of the built target; renderFrame brings
    // the two together before fitting the children.
    return mTargetSize;
}

// ---- Script face ----------------------------------------------------------------------------------

namespace
{
void offscreenExportResetTarget(GuiOffscreenCanvas* self)
{
    // Script may pass a null object, which is ignored.
    if (self)
        self->_setupTargets();
}

void offscreenExportMarkDirty(GuiOffscreenCanvas* self)
{
    if (self)
        self->markDirty();
}
} // namespace

ENGINE_EXPORT_CREATE(GuiOffscreenCanvas);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiOffscreenCanvas);
ENGINE_SCRIPT_METHOD0(GuiOffscreenCanvas, resetTarget, offscreenExportResetTarget,
                      "virtual void resetTarget()", "");
ENGINE_SCRIPT_METHOD0(GuiOffscreenCanvas, markDirty, offscreenExportMarkDirty, "virtual void markDirty()",
                      "");
