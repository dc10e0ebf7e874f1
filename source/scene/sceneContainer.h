// SceneContainer: the set of scene objects that spatial queries search.
//
// Contract: main thread only. The container does not own its objects; an
// object leaves its container when it is destroyed.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"
#include "math/mBox.h"

class SceneObject;

class SceneContainer
{
public:
    using FindCallback = void (*)(SceneObject* object, void* key);

    SceneContainer() = default;
    /// Objects still inside are let go.
    ~SceneContainer();
    SceneContainer(const SceneContainer&) = delete;
    SceneContainer& operator=(const SceneContainer&) = delete;

    /// False when the object is null or already in a container.
    bool addObject(SceneObject* object);
    /// False when the object is not in this container.
    bool removeObject(SceneObject* object);
    std::uint32_t getObjectCount() const { return mObjects.size(); }

    /// Calls callback(object, key) for every object whose type mask shares a
    /// bit with mask and whose world box overlaps box (touching counts).
    /// Objects with collision suspended are skipped.
    void forEachInBox(const Box3F& box, std::uint32_t mask, FindCallback callback, void* key);

    /// Whether two boxes overlap; boxes that only touch do.
    static bool boxesOverlap(const Box3F& a, const Box3F& b);

private:
    Vector<SceneObject*> mObjects;
};
