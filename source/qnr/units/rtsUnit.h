// RTSUnit: a character's body on the map, one in the server simulation and
// its ghost in the client simulation. Only what the character rules read and
// set is here so far; the movement and animation code owns the rest.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/units/rtsUnitData.h"
#include "scene/sceneObject.h"

class CInvItem;

class RTSUnit : public GameBase
{
public:
    /// The unit's datablock, or null before one is assigned.
    RTSUnitData* mDataBlock = nullptr;
    RTSUnitData* getDataBlock() const { return mDataBlock; }

    /// The offset of a shape node from the unit's position when the unit
    /// faces yaw; no offset for node -1 or without a shape.
    virtual Point3F getNodeOffset(std::int32_t node, float yaw) const { return Point3F(0.0f, 0.0f, 0.0f); }
    /// The index of the named node of the unit's shape, -1 when it has none.
    virtual std::int32_t findNode(const char* name) const { return -1; }

    /// Yaw in radians from +y towards +x, in [0, 2 pi).
    float mFacing = 0.0f;
    /// Asks the unit to redo the character's visibility work on its next update.
    bool mRefreshPending = false;
    /// Sends the unit's position to the client with its next update.
    bool mPositionDirty = false;
    /// The id of the character the unit is the body of; -1 for none.
    std::int32_t mCharId = -1;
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

    /// Whether the player is shown the unit; the visibility rules of the
    /// character decide it.
    bool isVisibleToPlayer() const { return mVisibleToPlayer; }
    void setVisibleToPlayer(bool visible, bool /*hasClientUnit*/) { mVisibleToPlayer = visible; }
    bool mVisibleToPlayer = true;
    /// Hidden by a script, whatever the characters see.
    bool mHiddenByScript = false;
    /// A running fade: toward shown when mFadingIn, else toward hidden;
    /// mFadeValue runs from 0 to 1 along it.
    bool mFading = false;
    bool mFadingIn = false;
    float mFadeValue = 0.0f;
    /// Sends the fade state to the client with the next update.
    bool mFadeDirty = false;
    // ---- What hits and deaths ask of the body. The animation and mesh
    // work lives with the unit's shape; a unit without one has nothing to show.
    /// Refuses further animation requests; not usable on the server side.
    virtual void denyAnimations();
    virtual void hideWeaponMeshes(const CInvItem& /*weapon*/) {}
    virtual void hideShieldMeshes(const CInvItem& /*shield*/) {}
    virtual void showWeaponMeshes(const CInvItem& /*weapon*/) {}
    virtual void hideCarriedObject() {}
    virtual void clearWaypoints() {}
    /// 0 none, 1 active, 2 ally, 3 enemy, 4 neutral.
    virtual void setCombatMarker(std::int32_t kind) { mCombatMarker = kind; }
    virtual void createBloodSplatter() {}
    virtual void updateModel() {}
    /// Shows or hides the shape's mesh of that name; false when it has none.
    virtual bool setMeshHidden(const char* /*name*/, bool /*hidden*/) { return false; }

    std::int32_t mCombatMarker = 0;
    bool mAnimationsDenied = false;
    /// The burning visual: its start in milliseconds and its state.
    std::uint32_t mBurnStartMs = 0;
    bool mBurnActive = false;
    bool mBurnFinished = false;
    /// Set together when acid damaged the armour.
    std::uint32_t mArmourDamagedTick = 0;
    bool mArmourDamaged = false;
    bool mArmourDamageShown = false;

    /// Stands the unit at the world point of a character's tile centre.
    void setPosFromCharGridPos(float worldX, float worldY)
    {
        MatrixF transform = getTransform();
        const Point3F at = transform.getPosition();
        transform.setPosition(Point3F(worldX, worldY, at.z));
        setTransform(transform);
    }
};
