// What the projectile tests fly through: a client ghost made in place, as
// the connection would make it, and a wall across the x axis at x = 0.
#pragma once

#include "collision/rayHitInfo.h"
#include "qv/units/projectileData.h"
#include "scene/sceneObject.h"

namespace test
{
class GhostShot : public Projectile
{
public:
    void makeGhost() { mNetFlags |= ClientGhost; }
};

/// Flight casts that cross x = 0 hit it, facing the side they came from.
class ShotWall : public SceneObject
{
public:
    ShotWall()
    {
        setTypeMask(StaticShapeObjectType);
        setObjBox(Box3F(Point3F(-0.1f, -50.0f, -50.0f), Point3F(0.1f, 50.0f, 50.0f)));
        updateWorldBox();
    }
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override
    {
        if ((start.x < 0.0f) == (end.x < 0.0f) || start.x == end.x)
            return false;
        info->t = start.x / (start.x - end.x);
        info->normal = Point3F(start.x < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f);
        info->object = this;
        return true;
    }
};
} // namespace test
