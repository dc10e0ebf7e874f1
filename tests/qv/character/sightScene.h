// A scene of boxes for the character tests that cast sight lines: a ray hits
// the object whose world box it enters first, and bodies carry their sight
// nodes at fixed heights above their position.
#pragma once

#include <memory>
#include <vector>

#include "krn_common/characterCommon.h"
#include "krn_common/gameMap.h"
#include "qv/units/rtsUnit.h"

namespace test
{
class BoxSightScene : public SceneRayCaster
{
public:
    bool castRay(const Point3F& start, const Point3F& end, std::uint32_t typeMask, RayHitInfo& hit) override
    {
        bool any = false;
        for (SceneObject* object : mObjects)
        {
            float t = 0.0f;
            Point3F normal;
            if (!object->isCollisionEnabled() || !(object->getTypeMask() & typeMask) ||
                !object->getWorldBox().collideLine(start, end, &t, &normal))
                continue;
            if (!any || t < hit.t)
            {
                hit.object = object;
                hit.t = t;
                any = true;
            }
        }
        return any;
    }

    std::vector<SceneObject*> mObjects;
};

/// Eye 1.7, head 1.8 and torso 1.2 above the unit's position.
class SightBody : public RTSUnit
{
public:
    SightBody()
    {
        mData.losNodeIndex[RTSUnitData::EyeNode] = 0;
        mData.losNodeIndex[RTSUnitData::HeadNode] = 1;
        mData.losNodeIndex[RTSUnitData::TorsoNode] = 2;
        mDataBlock = &mData;
        setObjBox(Box3F(-0.4f, -0.4f, 0.0f, 0.4f, 0.4f, 2.0f));
        setTypeMask(CCharacterCommon::PlayerObjectType);
    }
    Point3F getNodeOffset(std::int32_t node, float) const override
    {
        return Point3F(0.0f, 0.0f, node == 0 ? 1.7f : node == 1 ? 1.8f : 1.2f);
    }

    /// Stands the body at the centre of a tile of a 64 x 64 map.
    void standOn(const TilePos& tile)
    {
        MatrixF transform(true);
        transform.setPosition(Point3F(float(tile.x - 32) + 0.5f, float(tile.y - 32) + 0.5f, 0.0f));
        setTransform(transform);
    }

    RTSUnitData mData;
};

/// Stands the character and its body (server and client unit both) on the
/// tile, the body seen by the scene's rays.
inline void embody(CCharacterCommon& character, SightBody& body, const TilePos& tile, BoxSightScene& scene)
{
    const std::int32_t id = character.getID();
    character.setPos(tile, false);
    body.standOn(tile);
    // Without an id for a moment, so that no script object is made for it.
    character.setID(CCharacterCommon::NoProxyId);
    character.setServerUnit(&body);
    character.setID(id);
    character.setClientUnit(&body);
    scene.mObjects.push_back(&body);
}

/// A new body in the scene standing on the character's tile, the
/// character's server and client unit at once; the bodies own it.
inline SightBody& embodyOnTile(CCharacterCommon& character, const TilePos& tile,
                               std::vector<std::unique_ptr<SightBody>>& bodies, BoxSightScene& scene)
{
    bodies.push_back(std::make_unique<SightBody>());
    embody(character, *bodies.back(), tile, scene);
    return *bodies.back();
}
} // namespace test
