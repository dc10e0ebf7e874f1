// RTSUnit: a character's body on the map, one in the server simulation and
// its ghost in the client simulation. Only what the character rules read and
// set is here so far; the movement and animation code owns the rest.
#pragma once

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
    /// The id of the character the unit is the body of; -1 for none.
    std::int32_t mCharId = -1;

    /// Stands the unit at the world point of a character's tile centre.
    void setPosFromCharGridPos(float worldX, float worldY)
    {
        MatrixF transform = getTransform();
        const Point3F at = transform.getPosition();
        transform.setPosition(Point3F(worldX, worldY, at.z));
        setTransform(transform);
    }
};
