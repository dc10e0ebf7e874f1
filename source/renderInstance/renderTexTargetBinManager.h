// RenderTexTargetBinManager: a render bin that draws into textures of its
// own instead of the back buffer. It keeps a short chain of texture targets
// with one colour texture each, sized to the window (scaled) or fixed, and
// publishes the texture of the entry finished last through its named target.
// It draws nothing itself: a derived bin brackets its drawing with
// _beginRender, drawing only when that gives true, and _endRender.
//
// Contract: main thread only. Targets and textures are made lazily, on the
// first _beginRender after the chain was (re)built; device start of frame
// advances the chain, a texture release frees it and a restore leaves it
// empty again. Outside the OpenGL adapter a target only grows.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/gfxDevice.h"
#include "gfx/gfxTarget.h"
#include "gfx/gfxTextureManager.h"
#include "materials/namedTexTarget.h"
#include "renderInstance/renderBinManager.h"

class RenderTexTargetBinManager : public RenderBinManager
{
    using Parent = RenderBinManager;

public:
    static ConcreteClassRep<RenderTexTargetBinManager> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// How the target size follows the window.
    enum TargetSizeType : std::int32_t
    {
        WindowSize = 0,
        WindowSizeScaled = 1,
        FixedSize = 2,
    };

    /// Instance type "Mesh", orders 1 and 1, R8G8B8A8, 256 x 256, one entry.
    RenderTexTargetBinManager();
    RenderTexTargetBinManager(const RenderInstType& type, float renderOrder, float processAddOrder,
                              GFXFormat format, const Point2I& size, std::uint32_t chainLength);
    ~RenderTexTargetBinManager() override;

    /// Builds the empty chain; always succeeds.
    bool onAdd() override;

    // ---- Virtual operations, in slot order -------------------------------
    /// A smaller request is granted at once outside OpenGL; else the size
    /// and viewport change and the textures are remade. False when a
    /// texture could not be made.
    virtual bool setTargetSize(const Point2I& size);
    /// The colour texture of the entry (negative: the current one), or null;
    /// no reference is taken.
    virtual GFXTextureObject* getTargetTexture(std::uint32_t slot, std::int32_t chainIndex = -1);
    virtual bool updateTargets() { return _updateTargets(); }
    /// The current format gives true at once; else the conditioner follows
    /// and the textures are remade.
    virtual bool setTargetFormat(GFXFormat format);
    virtual GFXFormat getTargetFormat() const { return mTargetFormat; }
    /// A different length rebuilds the chain empty.
    virtual void setTargetChainLength(std::uint32_t length);
    virtual std::uint32_t getTargetChainLength() const { return mTargetChainLength; }
    /// Start of frame advances the chain; always true.
    virtual bool _onDeviceEvent(GFXDevice::GFXDeviceEventType event);
    virtual StrongRef<GFXTextureTarget> _getChainTarget(std::uint32_t chainIndex);
    /// Sizes the target and makes the current entry the device's target.
    /// False (the device untouched) without a complete current entry; the
    /// caller then neither draws nor calls _endRender.
    virtual bool _beginRender(SceneRenderState* state, bool preserve = false);
    /// Resolves the entry, restores the device's target and publishes the
    /// entry's textures.
    virtual void _endRender();
    /// Makes the missing targets and every texture whose size or format is
    /// not the wanted one; false when one could not be made.
    virtual bool _updateTargets();
    /// An empty chain of the configured length at size (0, 0).
    virtual bool _setupTargets();
    virtual void _destroyTargets();

    NamedTexTarget& getNamedTarget() { return mNamedTarget; }
    const Point2I& getTargetSize() const { return mTargetSize; }
    void setTargetSizeType(TargetSizeType type) { mTargetSizeType = type; }
    TargetSizeType getTargetSizeType() const { return mTargetSizeType; }
    void setTargetScale(float x, float y)
    {
        mTargetScale[0] = x;
        mTargetScale[1] = y;
    }
    std::uint32_t getChainIndex() const { return mTargetChainIdx; }

protected:
    void _onTextureEvent(GFXTextureManager::GFXTexCallbackCode code);

    NamedTexTarget mNamedTarget;
    GFXFormat mTargetFormat;
    Point2I mTargetSize;
    float mTargetScale[2] = {1.0f, 1.0f};
    TargetSizeType mTargetSizeType = FixedSize;
    std::uint32_t mTargetChainLength;
    std::uint32_t mTargetChainIdx = 0;
    std::uint32_t mNumRenderTargets = 1;
    std::unique_ptr<StrongRef<GFXTextureTarget>[]> mTargetChain;
    std::unique_ptr<std::unique_ptr<GFXTexHandle[]>[]> mTargetChainTextures;
};

const EngineTypeInfo& engineEnumType(RenderTexTargetBinManager::TargetSizeType);
