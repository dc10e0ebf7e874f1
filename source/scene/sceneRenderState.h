// SceneRenderState: one render of a scene - which scene, which pass, from
// which camera, into which render pass, with which ambient colour and
// switches. Renderers build one on the stack for one render; objects get it
// in prepareRender and the render bins read it.
//
// Contract: main thread only; lives for one render call. The render pass may
// be null when the scene has no "DiffuseRenderPassManager": such a state
// renders nothing.
#pragma once

#include <cstdint>

#include "core/util/delegate.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mPoint2.h"
#include "scene/sceneCullingContext.h"

class BaseMatInstance;
class RenderPassManager;
class SceneManager;
class SceneObject;

enum ScenePassType : std::int32_t
{
    SPT_Diffuse = 0,
    SPT_Reflect = 1,
    SPT_Shadow = 2,
};

enum SceneRenderStyle : std::int32_t
{
    SRS_Standard = 0,
    SRS_SideBySide = 1,
};

class SceneRenderState
{
public:
    using MatDelegate = Delegate<BaseMatInstance*(BaseMatInstance*)>;

    /// Without a render pass the scene's diffuse pass is used.
    SceneRenderState(SceneManager* sceneManager, std::int32_t passType, const SceneCameraView& view,
                     RenderPassManager* renderPass = nullptr, bool usePostEffects = true);
    SceneRenderState(const SceneRenderState&) = delete;
    SceneRenderState& operator=(const SceneRenderState&) = delete;

    SceneManager* getSceneManager() const { return mSceneManager; }
    std::int32_t getScenePassType() const { return mPassType; }
    bool isDiffusePass() const { return mPassType == SPT_Diffuse; }
    bool isReflectPass() const { return mPassType == SPT_Reflect; }
    bool isShadowPass() const { return mPassType == SPT_Shadow; }
    std::int32_t getSceneRenderStyle() const { return mRenderStyle; }
    void setSceneRenderStyle(std::int32_t style) { mRenderStyle = style; }
    std::int32_t getSceneRenderField() const { return mRenderField; }
    void setSceneRenderField(std::int32_t field) { mRenderField = field; }

    RenderPassManager* getRenderPass() const { return mRenderPass; }
    SceneCullingContext& getCullingContext() { return mCullingContext; }
    const SceneCameraView& getCameraState() const { return mCullingContext.getCameraState(); }
    const ViewFrustum& getCameraFrustum() const { return mCullingContext.getCameraFrustum(); }
    ViewFrustum& getCullingFrustum() { return mCullingContext.getCullingFrustum(); }

    MatDelegate& getMaterialDelegate() { return mMaterialDelegate; }
    const MatrixF& getCameraTransform() const { return mCameraTransform; }
    /// Reflections cull from the mirrored camera but light from the real one.
    void setCameraTransform(const MatrixF& transform) { mCameraTransform = transform; }
    const Point2F& getWorldToScreenScale() const { return mWorldToScreenScale; }
    /// Passes that draw for another view (shadow maps) take its scale.
    void setWorldToScreenScale(const Point2F& scale) { mWorldToScreenScale = scale; }
    const Box3F& getRenderArea() const { return mRenderArea; }
    void setRenderArea(const Box3F& area) { mRenderArea = area; }
    const Point3F& getVectorEye() const { return mViewVector; }
    const ColorF& getAmbientLightColor() const { return mAmbientLightColor; }
    void setAmbientLightColor(const ColorF& colour) { mAmbientLightColor = colour; }

    bool usePostEffects() const { return mUsePostEffects; }
    void setUsePostEffects(bool use) { mUsePostEffects = use; }
    bool disableAdvancedLightingBins() const { return mDisableAdvancedLightingBins; }
    void setDisableAdvancedLightingBins(bool disable) { mDisableAdvancedLightingBins = disable; }
    bool renderLightmappedMeshes() const { return mRenderLightmappedMeshes; }
    void renderLightmappedMeshes(bool render) { mRenderLightmappedMeshes = render; }
    bool renderNonLightmappedMeshes() const { return mRenderNonLightmappedMeshes; }
    // The shadow-map code only ever switches these back on.
    void renderNonLightmappedMeshes(bool) { mRenderNonLightmappedMeshes = true; }

    /// The render pass's matrices; identity when the state has no pass.
    const MatrixF& getWorldToCameraMatrix() const;
    const MatrixF& getProjectionMatrix() const;

    /// Every object submits its render instances, then the pass renders.
    void renderObjects(SceneObject** objects, std::uint32_t count);

private:
    SceneManager* mSceneManager;
    std::int32_t mPassType;
    std::int32_t mRenderStyle = SRS_Standard;
    std::int32_t mRenderField = 0;
    RenderPassManager* mRenderPass;
    SceneCullingContext mCullingContext;
    MatDelegate mMaterialDelegate;
    MatrixF mCameraTransform;
    Point2F mWorldToScreenScale;
    Box3F mRenderArea;
    Point3F mViewVector;
    ColorF mAmbientLightColor;
    bool mUsePostEffects;
    bool mDisableAdvancedLightingBins = false;
    bool mRenderLightmappedMeshes = true;
    bool mRenderNonLightmappedMeshes = true;
};
