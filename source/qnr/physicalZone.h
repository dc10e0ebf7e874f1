// PhysicalZone: a region of the level that changes the gravity of the
// objects in it and pushes them. It does nothing by itself: moving objects
// read it when they look for the water and zones around them.
#pragma once

#include "math/mPoint3.h"
#include "scene/sceneObject.h"

class PhysicalZone : public SceneObject
{
    using Parent = SceneObject;

public:
    PhysicalZone() { setTypeMask(getTypeMask() | PhysicalZoneObjectType); }

    float getGravityMod() const { return mGravityMod; }
    const Point3F& getAppliedForce() const { return mAppliedForce; }
    /// Factor on the velocity of a body that moves into the zone.
    float getVelocityMod() const { return mVelocityMod; }
    bool isActive() const { return mActive; }
    void activate() { mActive = true; }
    void deactivate() { mActive = false; }

protected:
    float mVelocityMod = 1.0f;
    float mGravityMod = 1.0f;
    Point3F mAppliedForce{0.0f, 0.0f, 0.0f};
    bool mActive = true;
};
