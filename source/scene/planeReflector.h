// PlaneReflector: renders the scene mirrored across a plane into a square
// texture that water samples. The camera is mirrored across the plane and
// the projection's near plane is bent onto the reflection plane, so that
// nothing below the water shows in its reflection.
//
// Contract: main thread only; the owner outlives the reflector, writes
// refPlane and keeps the description alive while it is registered.
#pragma once

#include <cstdint>

#include "gfx/gfxTarget.h"
#include "gfx/gfxTextureObject.h"
#include "math/mPlane.h"
#include "scene/reflector.h"

class PlaneReflector : public ReflectorBase
{
public:
    /// Also forgets the camera of the last update, so the first update
    /// scores very high.
    void registerReflector(SceneObject* object, ReflectorDesc* desc) override;
    /// The base score, raised while below 1000 by how far the camera turned
    /// and moved since the last update.
    float calcScore(const ReflectParams& params) override;
    void updateReflection(const ReflectParams& params) override;

    /// The camera mirrored across refPlane (world space).
    MatrixF getCameraReflection(const MatrixF& camera) const;
    /// Makes the device's view the mirrored camera and its projection the
    /// oblique one clipping at the reflection plane.
    void setupReflectionView(const MatrixF& camera);
    /// The device's current projection with its near plane replaced by
    /// refPlane, seen through the view matrix.
    MatrixF getFrustumClipProj(const MatrixF& view) const;

    GFXTextureObject* getReflectTex() const { return mReflectTex.getPointer(); }
    std::int32_t getLastTexSize() const { return mLastTexSize; }
    const Point3F& getLastPos() const { return mLastPos; }
    const Point3F& getLastDir() const { return mLastDir; }

    /// Written by the owner; in the object's space when objectSpace is set.
    Plane3F refPlane{0.0f, 0.0f, 1.0f, 0.0f};
    bool objectSpace = false;

private:
    /// Side-by-side stereo: the reflection once per eye, from each eye's
    /// mirrored camera, into that eye's viewport.
    void renderStereoEyes(const ReflectParams& params);

    std::int32_t mLastTexSize = 0;
    GFXFormat mLastFormat = GFXFormat_COUNT;
    Point3F mLastPos{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    Point3F mLastDir{1.0f, 1.0f, 1.0f};
    StrongRef<GFXTextureTarget> mRenderTarget;
    GFXTexHandle mReflectTex;
    GFXTexHandle mDepthBuff;
};
