// SceneManager: one scene, the set of scene objects of one side of the
// simulation. The "Scene" module makes the client and the server manager;
// each registers its side's objects into that side's container.
//
// Contract: main thread only. An object is in at most one scene.
#pragma once

#include "scene/sceneContainer.h"

class SceneObject;

class SceneManager
{
public:
    explicit SceneManager(bool isClient);
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    bool isClientScene() const { return mIsClient; }
    /// The container of this side.
    SceneContainer* getContainer() const { return mIsClient ? &gClientContainer : &gServerContainer; }

    /// Links the object into this side's container; returns its
    /// onAddedToScene result.
    bool registerSceneObject(SceneObject* object);
    void unregisterSceneObject(SceneObject* object);
    /// The object's box changed.
    void notifyObjectChanged(SceneObject* object);

    float getVisibleDistance() const { return mVisibleDistance; }
    void setVisibleDistance(float distance) { mVisibleDistance = distance; }
    float getVisibleGhostDistance() const { return mVisibleGhostDistance; }
    void setVisibleGhostDistance(float distance) { mVisibleGhostDistance = distance; }
    float getNearClip() const { return mNearClip; }
    void setNearClip(float nearClip) { mNearClip = nearClip; }

private:
    bool mIsClient;
    float mVisibleDistance = 500.0f;
    float mVisibleGhostDistance = 0.0f;
    float mNearClip = 0.1f;
};

/// Made and deleted by the "Scene" module; null outside it.
extern SceneManager* gClientSceneGraph;
extern SceneManager* gServerSceneGraph;
