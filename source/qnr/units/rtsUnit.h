// RTSUnit: a character's body on the map, one in the server simulation and
// its ghost in the client simulation. Only what the character rules read and
// set is here so far; the movement and animation code owns the rest.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/sceneObject.h"

class RTSUnit : public SceneObject
{
public:
    /// Yaw in radians from +y towards +x, in [0, 2 pi).
    float mFacing = 0.0f;
    /// Asks the unit to redo the character's visibility work on its next update.
    bool mRefreshPending = false;
    /// Sends the unit's position to the client with its next update.
    bool mPositionDirty = false;
    /// World points of the formation places around the unit for its party,
    /// place 1 first; the movement code keeps them.
    std::vector<Point3F> mFormationPoints;

    /// False when the unit has no such formation place.
    bool getPartyFormationPos(std::int32_t place, Point3F& out) const
    {
        if (place < 1 || std::size_t(place) > mFormationPoints.size())
            return false;
        out = mFormationPoints[std::size_t(place) - 1];
        return true;
    }

    /// Stands the unit at the world point of a character's tile centre.
    void setPosFromCharGridPos(float worldX, float worldY)
    {
        MatrixF transform = getTransform();
        const Point3F at = transform.getPosition();
        transform.setPosition(Point3F(worldX, worldY, at.z));
        setTransform(transform);
    }
};
