// SceneObject: an object placed in the scene. So far: its render switch, its
// placement (transform, scale, object and world boxes), its type mask, the
// container that holds it, and the hooks through which collision code asks
// for its geometry.
#pragma once

#include <cstdint>

#include "console/simObject.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"

class AbstractPolyList;
class Convex;
class SceneContainer;

class SceneObject : public SimObject
{
public:
    SceneObject();
    /// Leaves its container.
    ~SceneObject() override;

    /// Turns the object's rendering on or off.
    void setRenderEnabled(bool enabled) { mRenderEnabled = enabled; }
    bool isRenderEnabled() const { return mRenderEnabled; }

    // ---- Placement -------------------------------------------------------
    /// Object to world.
    virtual const MatrixF& getTransform() const { return mObjToWorld; }
    /// Sets object to world and recomputes the world box.
    virtual void setTransform(const MatrixF& transform);
    const Point3F& getScale() const { return mObjScale; }
    /// Sets the scale and recomputes the world box.
    virtual void setScale(const Point3F& scale);
    const Box3F& getObjBox() const { return mObjBox; }
    /// Sets the object box and recomputes the world box.
    void setObjBox(const Box3F& box);
    /// The object box scaled and transformed to an axis-aligned world box.
    const Box3F& getWorldBox() const { return mWorldBox; }

    std::uint32_t getTypeMask() const { return mTypeMask; }
    void setTypeMask(std::uint32_t mask) { mTypeMask = mask; }

    /// The container that holds the object, or null.
    SceneContainer* getContainer() const { return mContainer; }

    // ---- Collision -------------------------------------------------------
    /// Collision queries skip the object while the counter is not 0; every
    /// disable needs one enable.
    virtual void disableCollision() { ++mCollisionCount; }
    virtual void enableCollision()
    {
        if (mCollisionCount)
            --mCollisionCount;
    }
    std::uint32_t getCollisionCount() const { return mCollisionCount; }
    bool isCollisionEnabled() const { return mCollisionCount == 0; }

    /// Adds convexes for the object's geometry inside box (world space) to
    /// convex's working list; the default adds nothing.
    virtual void collectConvexes(const Box3F& box, Convex* convex) {}
    /// Sets the list's transform and current object and adds the object's
    /// polygons near box (world space); true when it added anything. The
    /// default adds nothing.
    virtual bool addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box)
    {
        return false;
    }

private:
    friend class SceneContainer;

    void resetWorldBox();

    bool mRenderEnabled = true;
    std::uint32_t mTypeMask = 0;
    std::uint32_t mCollisionCount = 0;
    MatrixF mObjToWorld;
    Point3F mObjScale{1.0f, 1.0f, 1.0f};
    Box3F mObjBox;
    Box3F mWorldBox;
    SceneContainer* mContainer = nullptr;
};
