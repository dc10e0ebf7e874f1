// Lines from a character's unit: sight and fire to other characters, map
// objects and tiles, cast through the scene with other characters' bodies
// out of the way.
#include <algorithm>
#include <vector>

#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/sightGeometry.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/units/rtsUnit.h"

namespace
{
using sight::tileCentre;
using sight::yawOf;

Point3F positionOf(const RTSUnit& unit)
{
    return unit.getTransform().getPosition();
}

/// The point one unit of length past target on the line from start, so
/// the ray reaches through the node it aims at.
Point3F pastTarget(const Point3F& start, const Point3F& target)
{
    Point3F direction = target - start;
    const float length = direction.length();
    // When both points coincide there is no direction to extend, and dividing by the length would
    // fail. Otherwise a start at x 0 and a target at x 4 give an end at x 5.
    if (length <= 0.0f)
        return target;
    return target + direction * (1.0f / length);
}

/// Takes the client units of the game's characters out of ray casts for
/// its lifetime, so bodies do not hide each other; living ones stay in
/// when they are to block. The line's own two units are put back in for
/// the cast. Every counter it touched is returned to what it was, so a unit
/// someone else suspended stays suspended afterwards.
class CharacterCollisionOff
{
public:
    // Works in two passes: first it suspends the bodies that must not block, then it makes sure
    // the source and target can be hit. Either of those two may be null. What was changed goes
    // into the two lists, which the destructor uses to undo it.
    CharacterCollisionOff(bool livingBlock, SceneObject* source, SceneObject* target)
    {
        if (CGC* controller = CGC::get())
        {
            for (CCharacterCommon* character : controller->mCharacters)
            {
                if (!character || character->getLiveness() < CCharacterCommon::Present)
                    continue;
                // With livingBlock set, living characters stay solid and just the others are taken
                // out, as a line of fire needs; without it, the living are taken out as well.
                if (livingBlock && character->isAlive())
                    continue;
                RTSUnit* unit = character->getClientUnit(false);
                // A unit whose collision is already off is left alone, so its counter stays as
                // somebody else set it. The source and target are handled by the second pass.
                if (!unit || !unit->isCollisionEnabled() || unit == source || unit == target)
                    continue;
                // One entry per unit keeps suspend and resume calls in balance, even if two
                // characters share a unit.
                if (std::find(mSuspended.begin(), mSuspended.end(), unit) != mSuspended.end())
                    continue;
                unit->suspendCollision();
                mSuspended.push_back(unit);
            }
        }
        for (SceneObject* unit : {source, target})
        {
            // The search in mResumed covers a source and target that are the same object, which
            // must be resumed once.
            if (unit && !unit->isCollisionEnabled() &&
                std::find(mResumed.begin(), mResumed.end(), unit) == mResumed.end())
            {
                unit->resumeCollision();
                mResumed.push_back(unit);
            }
        }
    }
    // Makes the opposite call for each recorded unit. The lists share no unit, because the first
    // pass skips the source and target, so the order of the two loops does not matter.
    ~CharacterCollisionOff()
    {
        for (RTSUnit* unit : mSuspended)
            unit->resumeCollision();
        for (SceneObject* unit : mResumed)
            unit->suspendCollision();
    }
    // A copy would run the destructor a second time and upset the counters.
    CharacterCollisionOff(const CharacterCollisionOff&) = delete;
    CharacterCollisionOff& operator=(const CharacterCollisionOff&) = delete;

private:
    std::vector<RTSUnit*> mSuspended;
    std::vector<SceneObject*> mResumed;
};

std::int32_t node(const RTSUnit& unit, RTSUnitData::SightNode which)
{
    // Gives -1 both for a unit without a data block and for a node the data block marks as absent.
    const RTSUnitData* data = unit.getDataBlock();
    return data ? data->losNodeIndex[which] : -1;
}

/// The groin node, else the torso node.
std::int32_t lowTargetNode(const RTSUnit& unit)
{
    const std::int32_t groin = node(unit, RTSUnitData::GroinNode);
    return groin != -1 ? groin : node(unit, RTSUnitData::TorsoNode);
}
} // namespace

// Picks both units from the same side, since one ray is cast on one side. If either character
// lacks a client unit, both server units are taken: a client unit here and none at the target
// still gives the server pair. On false the pair may be partly filled and must not be used.
bool CCharacterCommon::chooseUnits(const CCharacterCommon& target, const char* query, UnitPair& units) const
{
    units = UnitPair{};
    if (mClientUnit && target.mClientUnit)
    {
        units.source = mClientUnit;
        units.target = target.mClientUnit;
    }
    else
    {
        units.serverSide = true;
        units.source = getServerUnit(true);
        units.target = target.getServerUnit(true);
        if (!mClientUnit && !units.target)
            CIO::error("%s - couldn't find target unit.", query);
    }
    if (!units.source || !units.target)
    {
        CIO::error("%s - couldn't find one of the units.", query);
        return false;
    }
    return true;
}

bool CCharacterCommon::charOnLine(const CCharacterCommon* target, const rayOrigin& origin,
                                  std::int32_t sourceNode, std::int32_t targetNode, bool livingBlock) const
{
    // A character is not on its own line, and asking is no error, so this returns without a
    // warning.
    if (target == this)
        return false;
    if (!target)
    {
        CIO::warning("%s - target character is NULL.", "CCharacterCommon::charOnLine");
        return false;
    }
    UnitPair units;
    if (!chooseUnits(*target, "CCharacterCommon::charOnLine", units))
        return false;

    Point3F start =
        origin.useUnitPosition ? positionOf(*units.source) : Point3F(origin.x, origin.y, origin.z);
    // The node's offset is turned by the target's own facing, so the aim point follows the body as
    // it stands.
    const Point3F aim =
        positionOf(*units.target) + units.target->getRuleNodeOffset(targetNode, units.target->mFacing);
    // Without the unit's own facing, the source is treated as if it had turned toward the aim
    // point. The yaw must be known before the node offset is added to start, because the offset is
    // turned by it.
    const float yaw = origin.useUnitFacing ? units.source->mFacing : yawOf(aim.x - start.x, aim.y - start.y);
    start += units.source->getRuleNodeOffset(sourceNode, yaw);
    const Point3F end = pastTarget(start, aim);

    // The guard must exist before the cast and last through it. The return expression is evaluated
    // first and the collisions are restored afterwards.
    CharacterCollisionOff collisionOff(livingBlock, units.source, units.target);
    RayHitInfo hit;
    // A hit alone is not enough: the object hit must be the target's unit. An obstacle in front of
    // it gives false, and so does a ray that meets nothing.
    return castRayExcludingObjects(start, end, {units.serverSide, units.source, SightRayMask}, hit) &&
           hit.object == units.target;
}

bool CCharacterCommon::charOnLOS(const CCharacterCommon* target, const rayOrigin& origin) const
{
    const char* query = "CCharacterCommon::charOnLOS";
    const RTSUnit* mine = mClientUnit ? mClientUnit : mServerUnit;
    if (!mine)
    {
        CIO::warning("%s - can't get a unit for myself!", query);
        return false;
    }
    // A null target ends up in the same warning as a target without a unit, so target can be used
    // freely below.
    const RTSUnit* theirs =
        target ? (target->mClientUnit ? target->mClientUnit : target->mServerUnit) : nullptr;
    if (!theirs)
    {
        CIO::warning("%s - can't get a unit for a target!", query);
        return false;
    }
    if (!mine->getDataBlock() || !theirs->getDataBlock())
    {
        CIO::warning("%s - can't get a datablock!", query);
        return false;
    }
    const std::int32_t eye = node(*mine, RTSUnitData::EyeNode);
    // Seeing either the low node or the head is enough, so a target behind a low wall still counts
    // when its head is visible. The head is tried only if the first line fails. Bodies of other
    // characters do not block here.
    return charOnLine(target, origin, eye, lowTargetNode(*theirs), false) ||
           charOnLine(target, origin, eye, node(*theirs, RTSUnitData::HeadNode), false);
}

// Asks whether a ray to a given point meets the target. It tries the eye first and then the torso,
// both turned by the source's actual facing. The ray stops at the point itself, without the extra
// unit that pastTarget adds, so the point has to lie on or behind the target's surface.
bool CCharacterCommon::charOnLOSToPoint(const CCharacterCommon* target, const Point3F& point) const
{
    if (!target || target == this)
        return false;
    UnitPair units;
    if (!chooseUnits(*target, "CCharacterCommon::charOnLOS", units))
        return false;
    // One guard serves both casts, so the scene stays the same between them.
    CharacterCollisionOff collisionOff(false, units.source, units.target);
    for (RTSUnitData::SightNode from : {RTSUnitData::EyeNode, RTSUnitData::TorsoNode})
    {
        const Point3F start =
            positionOf(*units.source) +
            units.source->getRuleNodeOffset(node(*units.source, from), units.source->mFacing);
        RayHitInfo hit;
        if (castRayExcludingObjects(start, point, {units.serverSide, units.source, SightRayMask}, hit) &&
            hit.object == units.target)
            return true;
    }
    return false;
}

// Weapon and attackIndex are both input and output: a null weapon is replaced by the active one,
// and an index of -1 by the first allowed attack. After true, weapon is not null, which the
// callers rely on when they dereference it.
bool CCharacterCommon::resolveWeapon(const char* query, const CInvItem*& weapon, std::int32_t& attackIndex,
                                     WeaponAim& aim) const
{
    if (!weapon)
        weapon = getActiveWeapon(true);
    if (!weapon || !getWeaponAim(*weapon, aim))
    {
        CIO::warning("%s - couldn't find a weapon!", query);
        return false;
    }
    if (attackIndex == -1)
        attackIndex = aim.firstAllowedAttack;
    return true;
}

// Builds the name of the node the shot leaves from. With the model keyword "rifle" and the
// attack's animation entry "single", the name is "aim_rifle_anim_single". If the shape has no such
// node, the torso node passed in is returned.
std::int32_t CCharacterCommon::findAimNode(const char* query, const CInvItem& weapon,
                                           std::int32_t attackIndex, const WeaponAim& aim,
                                           std::int32_t torsoNode) const
{
    String animation;
    const CGC* controller = CGC::get();
    // Without a controller or attack data the animation stays empty. That is reported, but the
    // lookup goes on with the shortened name and can still end at the torso node.
    const AttackData* attack = controller ? controller->getAttackData(attackIndex) : nullptr;
    bool found = false;
    if (attack)
    {
        const auto entry = attack->animations.find(aim.animationKeyword);
        if (entry != attack->animations.end())
        {
            animation = String::format("anim_%s", entry->second.c_str());
            found = true;
        }
    }
    if (!found)
        CIO::warning("%s - incorrect attack sequence (attack %s, weapon animation keyword %s).", query,
                     getAttackName(weapon, attackIndex).c_str(), aim.animationKeyword.c_str());
    const String nodeName = String::format("aim_%s_%s", aim.modelKeyword.c_str(), animation.c_str());
    const std::int32_t aimNode = mClientUnit ? mClientUnit->findNode(nodeName.c_str()) : -1;
    return aimNode != -1 ? aimNode : torsoNode;
}

bool CCharacterCommon::charOnLOF(const CCharacterCommon* target, const rayOrigin& origin,
                                 const CInvItem* weapon, std::int32_t attackIndex) const
{
    const char* query = "CCharacterCommon::charOnLOF";
    // Both client units are required, so chooseUnits will settle on the client pair when
    // charOnLine runs.
    if (!mClientUnit)
    {
        CIO::warning("%s - can't get client unit!", query);
        return false;
    }
    if (!target || !target->mClientUnit)
    {
        CIO::warning("%s - can't get a unit for a target!", query);
        return false;
    }
    if (!mClientUnit->getDataBlock() || !target->mClientUnit->getDataBlock())
    {
        CIO::warning("%s - can't get a datablock!", query);
        return false;
    }
    WeaponAim aim;
    if (!resolveWeapon(query, weapon, attackIndex, aim))
        return false;
    // Melee attacks are measured from the torso; other weapons replace it with their aim node.
    std::int32_t aimNode = node(*mClientUnit, RTSUnitData::TorsoNode);
    if (!aim.melee)
        aimNode = findAimNode(query, *weapon, attackIndex, aim, aimNode);

    // A copy is changed so that charOnLine turns the source toward the target, whatever way it
    // faces now. The caller's choice of position is kept.
    rayOrigin along = origin;
    along.useUnitFacing = false;
    const std::int32_t targetNode = lowTargetNode(*target->mClientUnit);
    // Both lines must succeed. The eye line ignores other bodies, while the weapon line lets
    // living characters block, so somebody standing between the two spoils the shot but not the
    // view.
    return charOnLine(target, along, node(*mClientUnit, RTSUnitData::EyeNode), targetNode, false) &&
           charOnLine(target, along, aimNode, targetNode, true);
}

namespace
{
/// The object itself when it lives on the side asked for, else its
/// counterpart there (null when it has none or that is no game object).
GameBase* counterpartOn(const GameBase& object, bool serverSide)
{
    auto* self = const_cast<GameBase*>(&object);
    // The dynamic_cast yields null both for a missing counterpart and for one of another class, so
    // callers need a single null test.
    if (serverSide)
        return object.isServerObject() ? self : dynamic_cast<GameBase*>(object.getServerObject());
    return object.isClientObject() ? self : dynamic_cast<GameBase*>(object.getClientObject());
}
} // namespace

bool CCharacterCommon::objOnLine(const GameBase* object, const rayOrigin& origin,
                                 std::int32_t sourceNode) const
{
    const char* query = "CCharacterCommon::objOnLine";
    bool serverSide = !mClientUnit;
    RTSUnit* unit = mClientUnit ? mClientUnit : getServerUnit(true);
    if (!object)
    {
        CIO::warning("%s - target object is NULL.", query);
        return false;
    }
    GameBase* target = counterpartOn(*object, serverSide);
    if (!target)
    {
        // A target without a client counterpart moves the whole query to the server, the unit
        // included, because both ends must be on the side where the ray is cast.
        if (!serverSide)
        {
            serverSide = true;
            unit = getServerUnit(true);
            target = counterpartOn(*object, true);
        }
        else
            CIO::error("%s - couldn't find target object.", query);
    }
    if (!unit || !target)
    {
        CIO::error("%s - couldn't find one of the objects.", query);
        return false;
    }

    Point3F start = origin.useUnitPosition ? positionOf(*unit) : Point3F(origin.x, origin.y, origin.z);
    const Point3F centre = target->getWorldBox().getCenter();
    // One yaw, taken toward the centre of the target's box, serves all the points tested below, so
    // the start does not shift between casts.
    const float yaw = origin.useUnitFacing ? unit->mFacing : yawOf(centre.x - start.x, centre.y - start.y);
    start += unit->getRuleNodeOffset(sourceNode, yaw);

    std::vector<Point3F> points;
    // The target counts as reached once one of its collision points is hit, so a partly covered
    // object still passes. An object that gives no points yields false.
    target->getCollisionPoints(points);
    // Living characters block this line. The source is passed as null because the unit's own body
    // is kept out through the exclusion below.
    CharacterCollisionOff collisionOff(true, nullptr, target);
    // The target's own type bits are added to the mask; otherwise an object of a type outside
    // SightRayMask could not be hit, however clear the line.
    const RayExclusion exclusion{serverSide, unit, SightRayMask | target->getTypeMask()};
    for (const Point3F& point : points)
    {
        RayHitInfo hit;
        if (castRayExcludingObjects(start, pastTarget(start, point), exclusion, hit) && hit.object == target)
            return true;
    }
    return false;
}

bool CCharacterCommon::objOnLOS(const GameBase* object, const rayOrigin& origin) const
{
    const RTSUnit* unit = mClientUnit ? mClientUnit : getServerUnit(true);
    if (!unit)
    {
        CIO::warning("%s - can't get client unit!", "CCharacterCommon::objOnLOS");
        return false;
    }
    // A null object is passed on as it is, and objOnLine reports it.
    return objOnLine(object, origin, node(*unit, RTSUnitData::EyeNode));
}

// Here success means that the ray hits nothing, the reverse of the character and object queries,
// which need a hit on their target. Object types in leaveOut are removed from the mask and cannot
// block.
bool CCharacterCommon::tileOnLine(const TilePos& tile, const rayOrigin& origin, std::int32_t sourceNode,
                                  std::uint32_t leaveOut) const
{
    RTSUnit* unit = mClientUnit ? mClientUnit : mServerUnit;
    if (!unit)
    {
        CIO::error("%s - couldn't find one of the objects.", "CCharacterCommon::tileOnLine");
        return false;
    }
    Point3F start = origin.useUnitPosition ? positionOf(*unit) : Point3F(origin.x, origin.y, origin.z);
    Point3F end = tileCentre(tile);
    const float yaw = origin.useUnitFacing ? unit->mFacing : yawOf(end.x - start.x, end.y - start.y);
    start += unit->getRuleNodeOffset(sourceNode, yaw);
    // The ray ends slightly above the tile's centre. Since any hit counts as a block, an end lying
    // right on a surface could make a free tile look covered.
    end.z += 0.1f;

    CharacterCollisionOff collisionOff(true, nullptr, nullptr);
    RayHitInfo hit;
    return !castRayExcludingObjects(start, end, {!mClientUnit, unit, SightRayMask & ~leaveOut}, hit);
}

bool CCharacterCommon::tileOnLOS(const TilePos& tile, const rayOrigin& origin, std::uint32_t leaveOut) const
{
    const RTSUnit* unit = mClientUnit ? mClientUnit : getServerUnit(true);
    if (!unit)
    {
        CIO::warning("%s - can't get client unit!", "CCharacterCommon::tileOnLOS");
        return false;
    }
    if (!unit->getDataBlock())
    {
        CIO::warning("%s - can't get datablock!", "CCharacterCommon::tileOnLOS");
        return false;
    }
    return tileOnLine(tile, origin, node(*unit, RTSUnitData::EyeNode), leaveOut);
}

bool CCharacterCommon::tileOnLOF(const TilePos& tile, const rayOrigin& origin, const CInvItem* weapon,
                                 std::int32_t attackIndex) const
{
    const char* query = "CCharacterCommon::tileOnLOF";
    if (!mClientUnit)
    {
        CIO::warning("%s - can't get client unit!", query);
        return false;
    }
    if (!mClientUnit->getDataBlock())
    {
        CIO::warning("%s - can't get datablock!", query);
        return false;
    }
    WeaponAim aim;
    if (!resolveWeapon(query, weapon, attackIndex, aim))
        return false;
    std::uint32_t leaveOut = 0;
    std::int32_t aimNode = node(*mClientUnit, RTSUnitData::TorsoNode);
    if (aim.melee)
    {
        const CGC* controller = CGC::get();
        const AttackData* attack = controller ? controller->getAttackData(attackIndex) : nullptr;
        // For these two attack types characters are left out of the mask, so bodies on the way to
        // the tile do not block the attack. Other melee attacks and ranged weapons keep them as
        // obstacles.
        if (attack && (attack->attackType == AttackData::CharCentricFixed ||
                       attack->attackType == AttackData::CharCentricDir))
            leaveOut = PlayerObjectType;
    }
    else
        aimNode = findAimNode(query, *weapon, attackIndex, aim, aimNode);

    // As in charOnLOF, the unit is treated as turned toward its goal, here the tile.
    rayOrigin along = origin;
    along.useUnitFacing = false;
    // Both lines have to be free, and the same leaveOut applies to each.
    return tileOnLine(tile, along, node(*mClientUnit, RTSUnitData::HeadNode), leaveOut) &&
           tileOnLine(tile, along, aimNode, leaveOut);
}
