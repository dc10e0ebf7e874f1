// Party members walking behind the controlled character: each follows the
// member ahead of it in party order (the first follows the leader), starting
// from its formation place, then trailing one unit behind, matching the
// pace of the one ahead and steering round impassable tiles. A follower
// walks freely rather than along a tile path; only its current and
// previous tile are kept. The command stays queued while the party
// follows: standing still behind the one ahead is not an end.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/unitCmd.h"
#include "krn_common/virtualShapes.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/units/animationSystem.h"
#include "qv/units/rtsUnit.h"

namespace
{
constexpr const char* kFollowCmds = "RTSUnit::handleMovementCmds";
/// The distance a follower keeps to the member ahead.
constexpr float kFollowGap = 1.0f;
/// Farther than this many arrival radii from its place a follower is set there.
constexpr float kFollowSnapRadii = 5.0f;
constexpr std::int32_t kFollowStopped = 3;
/// Parameters the command keeps between ticks.
constexpr std::int32_t kFollowStepKey = 8;
constexpr std::int32_t kFollowDetourXKey = 10;
constexpr std::int32_t kFollowDetourYKey = 11;
constexpr std::int32_t kFollowHeightKey = 12;
constexpr std::int32_t kFollowDetourKey = 25;
/// The detour search turns the ray by this step up to the limit, both ways.
constexpr std::int32_t kFollowDetourStepDeg = 2;
constexpr std::int32_t kFollowDetourLimitDeg = 90;
constexpr float kFollowDegToRad = 0.017453292f;
/// The longest movement blend, in seconds at animation speed 1.
constexpr float kFollowBlendSeconds = 0.5f;

/// Half away from zero, to four decimals.
float roundFollowDistance(float value)
{
    const float scaled = value * 10000.0f + std::copysign(0.5f, value);
    return std::trunc(scaled) / 10000.0f;
}

float followLength(float x, float y)
{
    return std::hypot(x, y);
}

/// (x, y) scaled to length; zero stays zero.
Point3F followScaled(float x, float y, float length)
{
    const float span = followLength(x, y);
    if (span <= 0.0f)
        return Point3F(0.0f, 0.0f, 0.0f);
    return Point3F(x * length / span, y * length / span, 0.0f);
}

/// Turned about the vertical axis; a positive angle raises the heading atan2(x, y).
Point3F followTurned(const Point3F& v, float degrees)
{
    const float a = degrees * kFollowDegToRad;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return Point3F(v.x * c + v.y * s, -v.x * s + v.y * c, v.z);
}

/// The angle between the headings of two horizontal directions, 0..180 degrees.
float followHeadingGap(const Point3F& a, const Point3F& b)
{
    float gap = std::fabs(std::atan2(a.x, a.y) - std::atan2(b.x, b.y)) / kFollowDegToRad;
    if (gap > 180.0f)
        gap = 360.0f - gap;
    return gap;
}

TilePos followTileOf(const Point3F& point, std::int32_t floor)
{
    if (!gGameMap)
        return {0, 0, floor};
    const TilePoint tile = gGameMap->worldToTile(point);
    return {tile.x, tile.y, floor};
}

/// The follow command anywhere in the queue, or null.
unitCmd* followCmdOf(CCharacterCommon& character)
{
    return character.findCmd(unitCmd::CodeShadowFollow, unitCmd::CategoryMovement, unitCmd::ReservedKey);
}

void dropFollowDetour(unitCmd& command)
{
    command.removeParam(kFollowDetourKey);
    command.removeParamF(kFollowDetourXKey);
    command.removeParamF(kFollowDetourYKey);
}
} // namespace

bool RTSUnit::followPartyCmd(Point3F& position, CCharacterCommon& character, unitCmd& command)
{
    const CGC* controller = CGC::get();
    if (!controller || !controller->mPartyFollowMode)
    {
        finishMovementCmd(character);
        return false;
    }
    const auto fail = [&](const char* reason)
    {
        CIO::warning("%s - CMD_MOVE_SHADOW_FOLLOW command failed, %s", kFollowCmds, reason);
        finishMovementCmd(character);
        return false;
    };
    CCharacterCommon* leader = controller->getControlledChar();
    if (!leader)
        return fail("no leader char to follow.");
    if (leader == &character)
    {
        finishMovementCmd(character);
        return false;
    }
    RTSUnit* leaderUnit = leader->getAnyUnit(false);
    if (!leaderUnit)
        return fail("no leader unit to follow.");

    auto* rulesLeader = dynamic_cast<CCharacter*>(leader);
    const std::vector<CCharacter*> members =
        rulesLeader ? rulesLeader->getOtherPartyMembers(rulesLeader) : std::vector<CCharacter*>();
    const auto at = std::find(members.begin(), members.end(), &character);
    if (at == members.end())
        return fail("no leading char to follow.");
    const std::int32_t index = std::int32_t(at - members.begin());
    CCharacterCommon* ahead = index == 0 ? leader : members[std::size_t(index - 1)];
    if (!ahead)
        return fail("no leading char to follow.");
    RTSUnit* aheadUnit = ahead->getAnyUnit(false);
    if (!aheadUnit)
        return fail("no leading unit to follow.");
    const Point3F aheadPos = aheadUnit->getPosition();
    const bool aheadStopped = ahead->getMovementState() == kFollowStopped;

    if (command.mClientExecCount == 1)
    {
        // The first tick places the follower and turns it at once.
        if (character.getPartyID() == -1 || character.getPartyID() != leader->getPartyID())
            return fail("incorrect party.");
        if (std::size_t(index) >= members.size())
            return fail("could not find char's party index.");
        const TilePos old = character.getGridPos();
        if (!command.hasParam(unitCmd::KeyShadowFollow))
        {
            command.removeParamF(kFollowHeightKey);
            const Point3F place = leaderUnit->getPartyFormationPos(&character, index + 1);
            if ((place - position).length() > kFollowSnapRadii * mArrivalRadius)
                position = place;
            const TilePos tile = followTileOf(position, leader->getFloor());
            character.setGridPosRaw(tile);
            character.setPrevGridPos(tile);
            // The tile is set raw, without the rest of a step: the building
            // the follower now stands in, or has left, still hears of it.
            character.updateBuildingState(old.floor != tile.floor);
        }
        if (gGameMap)
        {
            const CGameMap::Occupant there = gGameMap->getOccupant(old.x, old.y, old.floor);
            if (there.type == CGameMap::OccupantCharacter && there.id == character.getID())
                gGameMap->clearOccupant(old.x, old.y, old.floor);
        }
        Point3F face = aheadPos;
        if (aheadUnit != leaderUnit)
            if (const unitCmd* aheadFollow = followCmdOf(*ahead);
                aheadFollow && aheadFollow->mClientExecCount == 0)
                face = leaderUnit->getPartyFormationPos(ahead, index);
        rotateTowards(position, &character, face.x, face.y, false, true);
        return true;
    }

    // Carry out the step planned on the previous tick.
    if (command.hasParamF(kFollowStepKey) &&
        (!aheadStopped ||
         roundFollowDistance(followLength(aheadPos.x - position.x, aheadPos.y - position.y)) > kFollowGap))
    {
        const float step = command.getParamF(kFollowStepKey);
        if (step > 0.0f)
        {
            const Point3F dir = followScaled(mMoveTarget[0] - position.x, mMoveTarget[1] - position.y, step);
            position.x += dir.x;
            position.y += dir.y;
            setRenderPosition(position, Point3F(0.0f, 0.0f, mFacing), -1.0f);
        }
    }

    // Plan the next one: up to the one ahead while it walks, one unit short
    // of it while it stands.
    const float dx = aheadPos.x - position.x;
    const float dy = aheadPos.y - position.y;
    if (aheadStopped)
    {
        const float apart = followLength(dx, dy);
        if (roundFollowDistance(apart) <= kFollowGap)
            return standFollowing(position, character, command);
        const Point3F shortOf = followScaled(dx, dy, apart - kFollowGap);
        mMoveTarget[0] = position.x + shortOf.x;
        mMoveTarget[1] = position.y + shortOf.y;
    }
    else
    {
        mMoveTarget[0] = aheadPos.x;
        mMoveTarget[1] = aheadPos.y;
    }
    const float reach = followLength(mMoveTarget[0] - position.x, mMoveTarget[1] - position.y);
    steerRoundObstacles(position, character, leader->getID(), reach, command);

    rotateTowards(position, &character, mMoveTarget[0], mMoveTarget[1], true, true);
    if (leader->isRunning() != character.isRunning())
        character.setRunning(leader->isRunning());
    const CAnimationSystem* animations = CAnimationSystem::get();
    const float speed = animations ? animations->getAnimationSpeed() : 1.0f;
    // A speed of nothing blends as long as allowed rather than dividing by it.
    setMoveState(speed > 0.0f ? std::clamp(kFollowBlendSeconds / speed, 0.0f, kFollowBlendSeconds)
                              : kFollowBlendSeconds);

    // The pace of the one ahead: its own planned step, or its speed.
    // (A speed query moves a root-motion walker's reference: asked only when needed.)
    float paced = 0.0f;
    if (const unitCmd* aheadFollow = followCmdOf(*ahead))
        paced = aheadFollow->hasParamF(kFollowStepKey) ? aheadFollow->getParamF(kFollowStepKey) : 0.0f;
    else
        paced = aheadUnit->getMoveSpeed() * TickSeconds;
    if (reach == 0.0f)
        return standFollowing(position, character, command);
    const float step =
        !aheadStopped && paced > 0.0f ? paced * reach : std::min(reach, getMoveSpeed() * TickSeconds);
    command.setParamF(kFollowStepKey, step);
    const TilePos tile = followTileOf(position, ahead->getFloor());
    if (!(tile == character.getGridPos()))
    {
        const TilePos old = character.getGridPos();
        character.setPrevGridPos(old);
        character.setGridPosRaw(tile);
        // Without it a party that walked out of a building behind its
        // leader left the building showing the floor they stood on.
        character.updateBuildingState(old.floor != tile.floor);
    }
    return true;
}

void RTSUnit::steerRoundObstacles(const Point3F& position, const CCharacterCommon& character,
                                  std::int32_t leaderId, float reach, unitCmd& command)
{
    if (!gGameMap)
        return;
    const CGameMap& map = *gGameMap;
    const std::int32_t floor = character.getFloor();
    const TilePos centre = followTileOf(position, floor);
    const std::int32_t range = std::int32_t(std::ceil(reach));
    std::vector<TilePoint> obstacles;
    for (std::int32_t dx = -range; dx <= range; ++dx)
        for (std::int32_t dy = -range; dy <= range; ++dy)
        {
            const std::int32_t x = centre.x + dx;
            const std::int32_t y = centre.y + dy;
            if ((dx == 0 && dy == 0) || !map.isOnGrid(x, y, floor) || map.getPassability(x, y, floor))
                continue;
            const CGameMap::Occupant there = map.getOccupant(x, y, floor);
            if (there.type == CGameMap::OccupantCharacter && there.id == leaderId)
                continue;
            obstacles.push_back({x, y});
        }
    if (obstacles.empty())
    {
        // Nothing left to steer round: a detour is over. Kept, its offset
        // would be taken up again at the next wall met with a clear way
        // ahead and send the follower off along a detour long finished.
        dropFollowDetour(command);
        return;
    }
    VirtualShapesParams params;
    params.floor = floor;
    params.extendVertically = true;
    params.path = &obstacles;
    const VirtualShapes boxes(VirtualShapesType::TilePath, params);

    const Point3F target(mMoveTarget[0], mMoveTarget[1], position.z);
    VirtualShapes::Hit first;
    if (!boxes.castRayOnShapes(position, target, first))
    {
        if (!command.hasParam(kFollowDetourKey))
            return;
        // Passed once the segment from behind the unit is clear too.
        const float back = getObjBox().getExtents().y / 3.0f;
        const Point3F behind(position.x - std::sin(mFacing) * back, position.y - std::cos(mFacing) * back,
                             position.z);
        if (boxes.anyShapeHit(behind, target))
        {
            mMoveTarget[0] = position.x + command.getParamF(kFollowDetourXKey);
            mMoveTarget[1] = position.y + command.getParamF(kFollowDetourYKey);
        }
        else
            dropFollowDetour(command);
        return;
    }

    // Turn the ray either way until it passes the box it hit.
    const Point3F wanted(target.x - position.x, target.y - position.y, 0.0f);
    Point3F lastHit[2] = {first.point, first.point};
    for (std::int32_t angle = kFollowDetourStepDeg; angle <= kFollowDetourLimitDeg;
         angle += kFollowDetourStepDeg)
        for (std::int32_t side = 0; side < 2; ++side)
        {
            const float degrees = side == 0 ? float(angle) : -float(angle);
            const Point3F turned = followTurned(wanted, degrees);
            const Point3F end = position + turned;
            VirtualShapes::Hit hit;
            if (boxes.castRayOnShapes(position, end, hit) && hit.shape.index == first.shape.index)
            {
                lastHit[side] = hit.point;
                continue;
            }
            // A free direction: aim past the edge of the box by half the
            // unit's width, as far as the target was.
            const Point3F& h = lastHit[side];
            const Point3F w =
                followScaled(turned.x, turned.y, followLength(h.x - position.x, h.y - position.y));
            const Point3F q(position.x + w.x, position.y + w.y, 0.0f);
            const Point3F past = followScaled(q.x - h.x, q.y - h.y, getObjBox().getExtents().x / 2.0f);
            const Point3F p(h.x + past.x, h.y + past.y, 0.0f);
            Point3F u = followScaled(p.x - position.x, p.y - position.y, followLength(wanted.x, wanted.y));
            const Point3F into = -first.normal;
            const float freeGap = followHeadingGap(into, turned);
            const float aimGap = followHeadingGap(into, u);
            if (aimGap > 90.0f && aimGap > freeGap)
            {
                const float back = aimGap - std::max(freeGap, 90.0f);
                u = followTurned(u, side == 0 ? -back : back);
            }
            mMoveTarget[0] = position.x + u.x;
            mMoveTarget[1] = position.y + u.y;
            command.setParam(kFollowDetourKey, 1);
            command.setParamF(kFollowDetourXKey, u.x);
            command.setParamF(kFollowDetourYKey, u.y);
            return;
        }
}

bool RTSUnit::standFollowing(Point3F& position, CCharacterCommon& character, unitCmd& command)
{
    mMoveTarget[0] = position.x;
    mMoveTarget[1] = position.y;
    command.removeParamF(kFollowStepKey);
    dropFollowDetour(command);
    if (mCurrentAnimType != 0)
        setAmbientState(false);
    // The step carried out this tick stands: going back to where the tick
    // began would undo the last step before every arrival.
    setPosition(position, Point3F(0.0f, 0.0f, mFacing));
    clearMoveFlags(character);
    return true;
}
