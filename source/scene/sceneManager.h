// SceneManager: one scene, the set of scene objects of one side of the
// simulation. The "Scene" module makes the client and the server manager;
// each registers its side's objects into that side's container.
//
// Contract: main thread only. An object is in at most one scene.
#pragma once

#include <cstdint>
#include <memory>

#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "scene/sceneContainer.h"

class SceneObject;
class SceneZoneSpaceManager;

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

    float getVisibleDistance() const { return mVisibleDistance; }
    void setVisibleDistance(float distance) { mVisibleDistance = distance; }
    float getVisibleGhostDistance() const { return mVisibleGhostDistance; }
    void setVisibleGhostDistance(float distance) { mVisibleGhostDistance = distance; }
    float getNearClip() const { return mNearClip; }
    void setNearClip(float nearClip) { mNearClip = nearClip; }
    /// The size of the target the 3D views render into this frame.
    const Point2I& getDisplayTargetResolution() const { return mDisplayTargetResolution; }
    void setDisplayTargetResolution(const Point2I& size) { mDisplayTargetResolution = size; }
    /// The projection of the current view without the clip-plane changes.
    const MatrixF& getNonClipProjection() const { return mNonClipProjection; }
    void setNonClipProjection(const MatrixF& projection) { mNonClipProjection = projection; }

private:
    bool mIsClient;
    std::unique_ptr<SceneZoneSpaceManager> mZoneManager;
    float mVisibleDistance = 500.0f;
    float mVisibleGhostDistance = 0.0f;
    float mNearClip = 0.1f;
    Point2I mDisplayTargetResolution{0, 0};
    MatrixF mNonClipProjection{true};
};

/// Made and deleted by the "Scene" module; null outside it.
extern SceneManager* gClientSceneGraph;
extern SceneManager* gServerSceneGraph;
