// ImposterCapture: renders one detail level of a shape from chosen view
// directions into square images - a colour image with alpha and a normal map
// per view - from which the shape runtime builds its billboard textures.
// Alpha is not rendered: each view is rendered over black and over white and
// alpha comes from the difference. Meshes draw with generated variants of
// their own materials, which ImposterCaptureMaterialHook keeps on each
// material instance.
//
// Contract: main thread only, with a graphics device that makes texture
// targets and the client scene. begin, capture per view, end; begin refuses
// (false, error line) what it cannot set up and leaves nothing behind.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/gfxTarget.h"
#include "gfx/gfxTextureObject.h"
#include "materials/baseMatInstance.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"

class GBitmap;
class RenderMeshMgr;
class RenderPassManager;
class SceneRenderState;
class TSShapeInstance;

/// The two generated variants of one material instance, created on first
/// use; a custom material gets none.
class ImposterCaptureMaterialHook : public MatInstanceHook
{
public:
    static const MatInstanceHookKind Type;

    ~ImposterCaptureMaterialHook() override;
    const MatInstanceHookKind& getHookType() const override { return Type; }

    /// The hook of the instance, made (with its variants) when it has none.
    static ImposterCaptureMaterialHook* getOrCreate(BaseMatInstance* inst);

    BaseMatInstance* getDiffuseMat() const { return mDiffuseMatInst.get(); }
    BaseMatInstance* getNormalMat() const { return mNormalMatInst.get(); }

private:
    void init(BaseMatInstance* inst);

    std::unique_ptr<BaseMatInstance> mDiffuseMatInst;
    std::unique_ptr<BaseMatInstance> mNormalMatInst;
};

class ImposterCapture
{
public:
    /// The largest image side begin accepts.
    static constexpr std::int32_t MaxDim = 4096;

    ImposterCapture();
    ~ImposterCapture();
    ImposterCapture(const ImposterCapture&) = delete;
    ImposterCapture& operator=(const ImposterCapture&) = delete;

    bool begin(TSShapeInstance* shapeInstance, std::int32_t detailLevel, std::int32_t dim, float radius,
               const Point3F& center);
    /// Renders the view of rotation; the caller owns the two new bitmaps
    /// (dim x dim, RGBA). False (both empty) outside begin and end.
    bool capture(const MatrixF& rotation, std::unique_ptr<GBitmap>& imageBitmap,
                 std::unique_ptr<GBitmap>& normalBitmap);
    /// Releases everything begin made; nothing after a refused begin.
    void end();

    bool isCapturing() const { return mShapeInstance != nullptr; }
    /// The view of the last capture: the camera 10 radii below the centred
    /// shape, looking up the z axis with its up along y.
    const MatrixF& getWorldToCamera() const { return mWorldToCamera; }

private:
    void renderToTexture(GFXTexHandle& texture, GBitmap* bitmap, const ColorI& color);

    std::int32_t mDetailLevel = 0;
    std::int32_t mDim = 0;
    float mRadius = 0.0f;
    Point3F mCenter{0.0f, 0.0f, 0.0f};

    std::unique_ptr<GBitmap> mBlackBmp;
    std::unique_ptr<GBitmap> mWhiteBmp;
    GFXTexHandle mBlackTex;
    GFXTexHandle mWhiteTex;
    GFXTexHandle mNormalTex;
    GFXTexHandle mDepthBuffer;

    std::unique_ptr<SceneRenderState> mState;
    TSShapeInstance* mShapeInstance = nullptr;
    std::unique_ptr<RenderPassManager> mRenderPass;
    /// Owned by the render pass.
    RenderMeshMgr* mMeshRenderBin = nullptr;
    StrongRef<GFXTextureTarget> mRenderTarget;
    bool mTargetPushed = false;
    /// The camera of the view being captured; the pass's matrix set reads it.
    MatrixF mWorldToCamera{true};
};
