// GuiOffscreenCanvas: a canvas that draws its GUI into a texture published
// under a global name (a named texture target), for materials, effects and
// the stereo GUI overlay of the 3D views to sample.
//
// Contract: main thread only. It has no window; the window canvas renders
// the registered offscreen canvases at the start of its own frame. A static
// canvas renders only after markDirty (or a texture event); a dynamic one
// every frame. On a device without texture targets (the null device) it
// creates and renders nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/refBase.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxTarget.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureObject.h"
#include "gui/core/guiCanvas.h"
#include "materials/namedTexTarget.h"

/// Console type of an offscreen canvas reference (name, found when read).
extern std::int32_t TypeGuiOffscreenCanvasRef;

class GuiOffscreenCanvas : public GuiCanvas
{
    using Parent = GuiCanvas;

public:
    static ConcreteClassRep<GuiOffscreenCanvas> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    GuiOffscreenCanvas();
    ~GuiOffscreenCanvas() override;

    /// Registers as a plain control (no window, device or mode), publishes
    /// the target name and makes the target.
    bool onAdd() override;
    void onRemove() override;

    /// Makes the target and its texture again at targetSize; a refused size
    /// or format leaves none (error line).
    void _setupTargets();
    void markDirty() { mTargetDirty = true; }
    bool isDirty() const { return mTargetDirty; }
    WeakRefPtr<NamedTexTarget> getTarget() { return &mNamedTarget; }
    GFXTextureObject* getTargetTexture() const { return mTargetTexture.getPointer(); }
    GFXTextureTarget* getTextureTarget() const { return mTarget.getPointer(); }

    /// Draws the tree into the texture when dirty; bufferSwap is unused.
    void renderFrame(bool preRenderOnly, bool bufferSwap) override;

    void setCursorPos(const Point2I& point) override;
    Point2I getCursorPos() const override;
    /// The texture's size, so children fit the texture.
    Point2I getWindowClientExtent() const override;

    void onTextureEvent(GFXTextureManager::GFXTexCallbackCode code);

    /// The registered offscreen canvases in registration order.
    static const std::vector<GuiCanvas*>& getOffscreenCanvases() { return offscreenCanvases(); }

private:
    /// Whether targetSize and targetFormat can make a colour target here.
    bool targetParamsUsable();
    void releaseTextures();

    StrongRef<GFXTextureTarget> mTarget;
    NamedTexTarget mNamedTarget;
    GFXTexHandle mTargetTexture;
    GFXFormat mTargetFormat = GFXFormatR8G8B8A8;
    Point2I mTargetSize{256, 256};
    String mTargetName = "offscreenCanvas";
    bool mTargetDirty = true;
    bool mDynamicTarget = false;
    bool mListening = false;
    // The last size and format refused, so a frame does not retry them.
    Point2I mRefusedSize{-1, -1};
    GFXFormat mRefusedFormat = GFXFormat_COUNT;
};
