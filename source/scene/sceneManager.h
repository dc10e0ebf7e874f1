// SceneManager: one scene, the set of scene objects of one side of the
// simulation. The "Scene" module makes the client and the server manager;
// each registers its side's objects into that side's container.
//
// Contract: main thread only. An object is in at most one scene.
#pragma once

#include <cstdint>
#include <memory>

#include "core/util/tSignal.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint2.h"
#include "scene/colorFade.h"
#include "scene/sceneContainer.h"

class LightManager;
class NetConnection;
class RenderPassManager;
class SceneObject;
class SceneRenderState;
class SceneZoneSpace;
class SceneZoneSpaceManager;
struct ScopeQuery;

/// The scene fog, in the level information object's order.
struct FogData
{
    float density = 0.0f;
    float densityOffset = 0.0f;
    float atmosphereHeight = 0.0f;
    ColorF color{0.5f, 0.5f, 0.5f, 1.0f};
};

/// Underwater fog; written by water objects, read by post-effects.
struct WaterFogData
{
    float density = 0.0f;
    float densityOffset = 0.0f;
    float wetDepth = 0.0f;
    float wetDarkening = 0.0f;
    ColorI color{0, 0, 0, 0};
    Plane3F plane;
    float depthGradMax = 0.0f;
    bool enabled = true;
    float factor = 1.0f;
    float distance = 1e10f;
};

class SceneManager
{
public:
    /// The client scene also makes its zone-space manager and registers its
    /// root zone.
    explicit SceneManager(bool isClient);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    bool isClientScene() const { return mIsClient; }
    /// The container of this side.
    SceneContainer* getContainer() const { return mIsClient ? &gClientContainer : &gServerContainer; }

    /// Links the object into this side's container; returns its
    /// onAddedToScene result.
    bool registerSceneObject(SceneObject* object);
    void unregisterSceneObject(SceneObject* object);
    /// The object's box changed: re-binned now, re-zoned at the next update.
    void notifyObjectChanged(SceneObject* object);
    /// The zone registry; null on the server.
    SceneZoneSpaceManager* getZoneManager() const { return mZoneManager.get(); }

    // "$Scene::" settings of culling and debug drawing.
    static bool smLockCull;
    static bool smDisableTerrainOcclusion;
    static bool smDisableZoneCulling;
    static bool smRenderBoundingBoxes;
    static std::int32_t smMaxOccludersPerZone;
    static float smOccluderMinWidthPercentage;
    static float smOccluderMinHeightPercentage;
    /// Binds the settings to their script globals at their start values.
    static void initPersistFields();
    static void consoleShutdown();

    /// Types a scene render draws: environment, terrain, water, light,
    /// static and dynamic shapes and game objects.
    static constexpr std::uint32_t kRenderObjectMask = 0x74E;
    using RenderSignal = Signal<void(SceneManager*, const SceneRenderState*)>;
    static RenderSignal& getPreRenderSignal();
    static RenderSignal& getPostRenderSignal();

    /// The "DiffuseRenderPassManager" object, looked up until found; null
    /// (after the fatal message) while scripts have not made it.
    RenderPassManager* getDiffuseRenderPass();
    /// One whole render: lights, ambient, signals, zones, culling, objects.
    void drawScene(SceneRenderState* state);
    /// The object part of a render for the types in mask; zoneSpace null
    /// starts from the camera's zone.
    void renderSceneObjects(SceneRenderState* state, std::uint32_t mask, SceneZoneSpace* zoneSpace = nullptr,
                            std::uint32_t zoneId = 0);
    void renderSceneObjectsAsCurrent(SceneRenderState* state, std::uint32_t mask,
                                     SceneZoneSpace* zoneSpace = nullptr, std::uint32_t zoneId = 0);
    /// Renders the client scene for the device's current camera.
    static void renderClientSceneFromDevice();
    /// Marks in scope for the connection every ghostable object in view range.
    void scopeScene(ScopeQuery* query, NetConnection* connection);

    /// False when the manager refuses this scene.
    bool setLightManager(LightManager* manager);
    LightManager* getLightManager() const { return mLightManager; }
    static bool setClientLightManagerByName(const char* name);
    static void setClientDisplayTargetResolution(const Point2I& resolution);

    SceneRenderState* getSceneRenderState() const { return mCurrentRenderState; }
    ColorFade& getAmbientFade() { return mAmbient; }
    FogData& getFogData() { return mFogData; }
    WaterFogData& getWaterFogData() { return mWaterFogData; }
    const MatrixF& getNonClipProjection() const { return mNonClipProjection; }
    void setNonClipProjection(const MatrixF& projection) { mNonClipProjection = projection; }
    bool usePostEffectFog() const { return mPostEffectFog; }
    void setPostEffectFog(bool enable) { mPostEffectFog = enable; }
    const Point2I& getDisplayTargetResolution() const { return mDisplayTargetResolution; }
    void setDisplayTargetResolution(const Point2I& resolution) { mDisplayTargetResolution = resolution; }

    float getVisibleDistance() const { return mVisibleDistance; }
    void setVisibleDistance(float distance) { mVisibleDistance = distance; }
    float getVisibleGhostDistance() const { return mVisibleGhostDistance; }
    void setVisibleGhostDistance(float distance) { mVisibleGhostDistance = distance; }
    float getNearClip() const { return mNearClip; }
    void setNearClip(float nearClip) { mNearClip = nearClip; }

private:
    void renderBoundingBoxes(SceneObject* const* objects, std::uint32_t count);
    /// Side-by-side stereo: the object part once per eye, from the eye's
    /// view into the eye's target and viewport.
    void renderStereoEyes(SceneRenderState* state, SceneZoneSpace* zoneSpace, std::uint32_t zoneId);
    /// What the connection to the server steers, or null.
    static SceneObject* getControlObject();

    bool mIsClient;
    std::unique_ptr<SceneZoneSpaceManager> mZoneManager;
    MatrixF mNonClipProjection{true};
    bool mPostEffectFog = true;
    Point2I mDisplayTargetResolution{0, 0};
    SceneRenderState* mCurrentRenderState = nullptr;
    float mVisibleDistance = 500.0f;
    float mVisibleGhostDistance = 0.0f;
    float mNearClip = 0.1f;
    FogData mFogData;
    WaterFogData mWaterFogData;
    LightManager* mLightManager = nullptr;
    ColorFade mAmbient;
    RenderPassManager* mDefaultRenderPass = nullptr;
    // Reused by every render so that rendering allocates only to grow it.
    Vector<SceneObject*> mBatchObjects;
};

/// Made and deleted by the "Scene" module; null outside it.
extern SceneManager* gClientSceneGraph;
extern SceneManager* gServerSceneGraph;
