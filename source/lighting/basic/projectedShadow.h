// ProjectedShadow: the shadow of one object under basic lighting. The object
// is drawn, seen from the lights that shine on it, into a small texture that
// a decal lays onto the ground below it, clipped to the geometry within the
// shadow's length. The decal is clipped again only when the light direction,
// the object's position or its scale changed. Meshes draw into the texture
// with their spot shadow materials; near the camera the texture is then
// softened by the "BL_ShadowFilterPostFx" effect.
//
// Contract: main thread only. The shadow does not own its parent; the
// plug-in that owns the shadow goes with the parent. The decal instance
// belongs to the decal manager and is removed with the shadow.
#pragma once

#include <cstdint>
#include <memory>

#include "core/util/refBase.h"
#include "gfx/gfxTarget.h"
#include "gfx/gfxTextureObject.h"
#include "lighting/common/shadowBase.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"

class BaseMatInstance;
class DecalData;
class RenderPassManager;
class ShapeBase;
class ShapeBaseData;
class SceneObject;
struct DecalInstance;

class ProjectedShadow : public ShadowBase
{
public:
    explicit ProjectedShadow(SceneObject* parent);
    ~ProjectedShadow() override;
    ProjectedShadow(const ProjectedShadow&) = delete;
    ProjectedShadow& operator=(const ProjectedShadow&) = delete;

    bool isDrawable(const SceneRenderState* state) override;
    void updatePlacement(const SceneRenderState* state) override;
    void drawTexture(float cameraDistance, const ShapeRenderState& shapeState) override;
    std::uint32_t lastDrawTime() const override { return mLastRenderTime; }
    float priority() const override { return mScore; }

    /// The side of the shadow texture: the datablock's "shadowSize", without
    /// one 256 times "$pref::Shadows::textureScalar", raised to a power of
    /// two and kept within 32 and the largest texture the device takes.
    static std::uint32_t textureSizeFor(const ShapeBaseData* data);

    // For the shadow's owner and its tests.
    float getRadius() const { return mRadius; }
    float getShadowLength() const { return mShadowLength; }
    const MatrixF& getWorldToLight() const { return mWorldToLight; }
    const Point3F& getLastLightDir() const { return mLastLightDir; }
    DecalInstance* getDecal() const { return mDecal; }
    DecalData* getDecalData() const { return mDecalData.get(); }
    bool getUpdateTexture() const { return mUpdateTexture; }
    const GFXTexHandle& getShadowTexture() const { return mShadowTexture; }
    GFXTextureTarget* getRenderTarget() const { return mRenderTarget.getPointer(); }
    /// The fade of the lights found by the last decal update.
    float getLastFade() const { return mLastFade; }

    /// The light-space depth factor: the light sits radius times this behind
    /// the object.
    static constexpr float smDepthAdjust = 10.0f;

private:
    /// Places the decal and clips it when something changed; false when
    /// nothing is to be drawn.
    bool updateDecal(const SceneRenderState* state);
    void releaseTexture() { mShadowTexture = nullptr; }
    /// Draws the parent into the shadow texture; false when a target
    /// could not be made.
    bool renderToTexture(RenderPassManager* pass, SceneRenderState* sceneState, const ShapeBaseData* data);
    /// Meshes draw into the shadow with the spot kind's shadow material.
    BaseMatInstance* shadowMaterialFor(BaseMatInstance* source);

    float mRadius = 0.0f;
    MatrixF mWorldToLight{true};
    std::uint32_t mLastRenderTime = 0;
    float mShadowLength = 10.0f;
    float mScore = 0.0f;
    bool mUpdateTexture = false;
    Point3F mLastObjectScale;
    Point3F mLastObjectPosition;
    Point3F mLastLightDir{0.0f, 0.0f, 0.0f};
    std::unique_ptr<DecalData> mDecalData;
    DecalInstance* mDecal = nullptr;
    SceneObject* mParent;
    ShapeBase* mShape;
    GFXTexHandle mShadowTexture;
    StrongRef<GFXTextureTarget> mRenderTarget;
    float mLastFade = 0.0f;
};
