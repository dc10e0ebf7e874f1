// Where a unit stands and faces: turning towards a point, the movement
// speed, root-motion placement, the height over the tile map, standing on
// the character's tile and the formation places behind a party's leader.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/partySystem.h"
#include "qv/pathfinder2.h"
#include "qv/units/animationSystem.h"
#include "qv/units/rtsUnit.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kAngleEpsilon = 1e-6f;
/// Formation slots behind the leader, the leader's own place first.
constexpr std::int32_t kFormationSlots = 4;
/// Tiles gathered around a slot when it is taken.
constexpr std::size_t kFormationCandidates = 6;
/// The step limit of the path test from a candidate tile.
constexpr std::int32_t kFormationPathLimit = 50;
/// How far, in tiles each way from the leader, a formation place is looked
/// for among the tiles a follower can walk to from the leader.
constexpr std::int32_t kFormationReach = 12;

struct PlacementTile
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};

PlacementTile placementTileOf(const CGameMap& map, const Point3F& point)
{
    const TilePoint tile = map.worldToTile(point);
    return {tile.x, tile.y};
}

Point3F placementTileCentre(const CGameMap& map, std::int32_t x, std::int32_t y, std::int32_t floor)
{
    return Point3F(float(x - map.getWidth() / 2) + 0.5f, float(y - map.getHeight() / 2) + 0.5f,
                   map.getFloorHeightAt(x, y, floor));
}

/// Where a follower goes when no formation place is free: the raw slot may
/// be a wall or the leader's own tile, so it stays where it stands (a tile
/// it may hold), else takes the nearest free tile connected to it. The slot
/// only when the follower stands nowhere on the map.
Point3F followerStandingPlace(CGameMap& map, const CCharacterCommon& follower, const Point3F& slot)
{
    const TilePos& at = follower.getGridPos();
    if (!map.isOnGrid(at.x, at.y, at.floor))
        return slot;
    const CGameMap::Occupant there = map.getOccupant(at.x, at.y, at.floor);
    const bool itsOwn = there.type == CGameMap::OccupantCharacter && there.id == follower.getID();
    if (map.getPassability(at.x, at.y, at.floor) ||
        (itsOwn && map.isTilePassable(TilePoint{at.x, at.y}, at.floor)))
    {
        const RTSUnit* body = follower.getAnyUnit(false);
        return body ? body->getPosition() : placementTileCentre(map, at.x, at.y, at.floor);
    }
    const std::vector<TilePoint> free = map.findConnectedFreeTiles(at, 1);
    if (!free.empty())
        return placementTileCentre(map, free.front().x, free.front().y, at.floor);
    return placementTileCentre(map, at.x, at.y, at.floor);
}

/// The tiles a follower can walk to from the leader's tile on its floor,
/// within kFormationReach tiles of it: a slot behind the leader may lie past
/// a wall, and a tile beside that slot in the next room, which the follower
/// could never leave. Walls, blocking prefabs, closed doors and blocked
/// tiles bound the walk; characters are walked round, so they do not. A
/// leader off the map bounds nothing.
class FormationReach
{
public:
    FormationReach(const CGameMap& map, const TilePos& leader)
        : mFloor(leader.floor), mX0(leader.x - kFormationReach), mY0(leader.y - kFormationReach),
          mOpen(!map.isOnGrid(leader.x, leader.y, leader.floor))
    {
        if (mOpen)
            return;
        mSeen.assign(std::size_t(kSide) * std::size_t(kSide), 0);
        std::vector<PlacementTile> queue{{leader.x, leader.y}};
        mark(leader.x, leader.y);
        static constexpr std::int32_t kSteps[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
        for (std::size_t next = 0; next < queue.size(); ++next)
            for (const auto& step : kSteps)
            {
                const std::int32_t x = queue[next].x + step[0];
                const std::int32_t y = queue[next].y + step[1];
                if (!inBox(x, y) || has(x, y) || !walkable(map, x, y))
                    continue;
                mark(x, y);
                queue.push_back({x, y});
            }
    }

    bool has(std::int32_t x, std::int32_t y) const
    {
        return mOpen || (inBox(x, y) && mSeen[index(x, y)] != 0);
    }

private:
    static constexpr std::int32_t kSide = 2 * kFormationReach + 1;

    bool walkable(const CGameMap& map, std::int32_t x, std::int32_t y) const
    {
        if (!map.isOnGrid(x, y, mFloor) || !map.isTilePassable(TilePoint{x, y}, mFloor) ||
            map.getPrefabCount({x, y, mFloor}) > 0)
            return false;
        const CGameMap::Occupant there = map.getOccupant(x, y, mFloor);
        return there.id == CGameMap::FreeId || there.type == CGameMap::OccupantCharacter;
    }
    bool inBox(std::int32_t x, std::int32_t y) const
    {
        return x >= mX0 && x < mX0 + kSide && y >= mY0 && y < mY0 + kSide;
    }
    std::size_t index(std::int32_t x, std::int32_t y) const
    {
        return std::size_t(x - mX0) * std::size_t(kSide) + std::size_t(y - mY0);
    }
    void mark(std::int32_t x, std::int32_t y) { mSeen[index(x, y)] = 1; }

    std::int32_t mFloor;
    std::int32_t mX0;
    std::int32_t mY0;
    bool mOpen;
    std::vector<std::uint8_t> mSeen;
};

float horizontalDistance(const Point3F& a, const Point3F& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

/// The floor whose surface lies at or below z at the point's tile.
std::int32_t floorByHeight(const CGameMap& map, const Point3F& point)
{
    const PlacementTile tile = placementTileOf(map, point);
    std::int32_t floor = 0;
    for (std::int32_t f = 1; f < map.getFloorCount(); ++f)
    {
        if (point.z < map.getFloorHeightAt(tile.x, tile.y, f))
            break;
        floor = f;
    }
    return floor;
}

const unitCmd* firstCmd(const CCharacterCommon& character)
{
    return character.getCmdCount() > 0 ? &character.getCmd(0) : nullptr;
}

bool isCmd(const unitCmd* command, std::int32_t code)
{
    return command && command->getCode() == code && command->getCategory() == unitCmd::CategoryMovement;
}
} // namespace

// ---- Facing ---------------------------------------------------------------------------

bool RTSUnit::rotateTowards(const Point3F& position, CCharacterCommon* character, float targetX,
                            float targetY, bool smooth, bool checkFlags)
{
    float dx = targetX - position.x;
    float dy = targetY - position.y;
    if (checkFlags && character)
    {
        const unitCmd* head = firstCmd(*character);
        if (character->isMovingBackwards())
        {
            dx = -dx;
            dy = -dy;
        }
        else if (character->isBeingPushed() && isCmd(head, unitCmd::CodeMove))
        {
            // Pushed units look back towards where the push came from.
            dx = head->getParamF(10) - targetX;
            dy = head->getParamF(11) - targetY;
        }
    }
    float heading = std::atan2(dx, dy);
    if (heading < 0.0f)
        heading += kTwoPi;
    if (!smooth)
    {
        mFacing = heading;
        return true;
    }
    const float apart = std::fabs(mFacing - heading);
    const float diff = std::min(apart, kTwoPi - apart);
    if ((diff > -kAngleEpsilon && diff < kAngleEpsilon) || (dx == 0.0f && dy == 0.0f))
    {
        mFacing = heading;
        return true;
    }
    // The positive sense is the short way when turning by diff lands on the heading.
    float reached = mFacing + diff;
    while (reached >= kTwoPi - kAngleEpsilon)
        reached -= kTwoPi;
    if (std::fabs(reached) < kAngleEpsilon)
        reached = 0.0f;
    const float d = reached - heading;
    const float sense = d > -kAngleEpsilon && d < kAngleEpsilon ? 1.0f : -1.0f;
    mFacing += sense * std::min(diff, mRotationStep);
    while (mFacing < 0.0f)
        mFacing += kTwoPi;
    while (mFacing > kTwoPi)
        mFacing -= kTwoPi;
    return false;
}

// ---- Speed and root motion ------------------------------------------------------------

Point3F RTSUnit::primaryGroundTranslation() const
{
    if (!mPrimaryThread)
        return Point3F(0.0f, 0.0f, 0.0f);
    const float position =
        mPrimaryThread->isInTransition() ? mPrimaryThread->mTransition.pos : mPrimaryThread->getPos();
    return mPrimaryThread->getGroundTranslation(position);
}

float RTSUnit::getMoveSpeed()
{
    const CCharacterCommon* character = getCharacter();
    if (!character)
    {
        CIO::warning("%s - can't get a character.", "RTSUnit::getMoveSpeed");
        return 0.0f;
    }
    if (!mGroundTransform || !mPrimaryThread)
    {
        float base = 1.0f;
        const RTSUnitData* data = mDataBlock;
        switch (character->getMovementState())
        {
        case 0:
            base = data ? (character->isBeingPushed() ? data->pushedSpeed : data->walkSpeed) : 0.0f;
            break;
        case 1:
            base = data ? data->runSpeed : 0.0f;
            break;
        case 2:
            base = data ? data->flySpeed : 0.0f;
            break;
        case 3:
            base = 0.0f;
            break;
        default:
            CIO::error("RTSUnit::handleMovement() - couldn't determine movement speed, unknown move state.");
            break;
        }
        const CAnimationSystem* animations = CAnimationSystem::get();
        return base * (animations ? animations->getAnimationSpeed() : 1.0f);
    }
    if (mPrimaryThread->isInTransition())
        return 0.0f;
    const Point3F travelled = primaryGroundTranslation() + mPrimaryThread->getGroundTranslation(1.0f) *
                                                               float(mPrimaryThread->getLoopTotal());
    const float speed = (travelled - mLastGroundTranslation).length();
    mLastGroundTranslation = travelled;
    return speed;
}

Point3F RTSUnit::getPosFromGroundTransfrom(const Point3F& target) const
{
    if (!mGroundTransform)
    {
        CIO::warning("%s - there is no ground transform here.", "RTSUnit::getPosFromGroundTransfrom");
        return getPosition();
    }
    const float length = primaryGroundTranslation().length();
    Point3F direction(target.x - mMoveStart.x, target.y - mMoveStart.y, 0.0f);
    const float span = direction.length();
    if (span > 0.0f)
        direction *= length / span;
    return Point3F(mMoveStart.x + direction.x, mMoveStart.y + direction.y, mMoveStart.z);
}

// ---- Height ---------------------------------------------------------------------------

void RTSUnit::updateZPos(Point3F* position)
{
    const CCharacterCommon* character = getCharacter();
    if (!character)
    {
        CIO::warning("%s - character wasn't found!", "RTSUnit::updateZPos");
        return;
    }
    updateZPos(*character, position);
}

void RTSUnit::updateZPos(const CCharacterCommon& character, Point3F* position)
{
    const CGameMap* map = gGameMap;
    if (!map)
        return;
    const std::int32_t floor = character.getFloor();
    const unitCmd* head = firstCmd(character);
    if (isCmd(head, unitCmd::CodeShadowFollow) && position)
    {
        // A follower plans its height for the next tick from the tiles
        // around it.
        Point3F& p = *position;
        if (head->hasParamF(12))
            p.z = head->getParamF(12);
        const PlacementTile t = placementTileOf(*map, p);
        if (!map->isOnGrid(t.x, t.y, floor))
            return;
        // The centre of the cell p stands in: rounded down, so that the
        // half of the map at negative coordinates finds its own cell too
        // (cutting towards zero would take the neighbour's centre there).
        const float cx = std::floor(p.x) + 0.5f;
        const float cy = std::floor(p.y) + 0.5f;
        std::vector<PlacementTile> vertices{t};
        if (cx > p.x)
            vertices.push_back({t.x - 1, t.y});
        else if (cx < p.x)
            vertices.push_back({t.x + 1, t.y});
        if (cy > p.y)
            vertices.push_back({t.x, t.y - 1});
        else if (cy < p.y)
            vertices.push_back({t.x, t.y + 1});
        vertices.erase(std::remove_if(vertices.begin(), vertices.end(),
                                      [&](const PlacementTile& v)
                                      { return !map->isOnGrid(v.x, v.y, floor); }),
                       vertices.end());
        float height = p.z;
        if (vertices.size() == 1)
            height = map->getFloorHeightAt(t.x, t.y, floor);
        else if (vertices.size() == 2)
        {
            const PlacementTile& neighbour = vertices[1];
            // The neighbour comes first when the unit faces towards it.
            const float toX = cx - p.x;
            const float toY = cy - p.y;
            const float faceX = std::sin(mFacing);
            const float faceY = std::cos(mFacing);
            const bool facingNeighbour = faceX * toX + faceY * toY >= 0.0f;
            const PlacementTile& first = facingNeighbour ? neighbour : vertices[0];
            const PlacementTile& second = facingNeighbour ? vertices[0] : neighbour;
            const Point3F a = placementTileCentre(*map, first.x, first.y, floor);
            const Point3F b = placementTileCentre(*map, second.x, second.y, floor);
            const float n = horizontalDistance(p, a);
            const float m = horizontalDistance(p, b);
            if (n + m == 0.0f || std::fabs(b.z - a.z) < 1e-5f)
                return;
            height = a.z + (b.z - a.z) * std::clamp(n / (n + m), 0.0f, 1.0f);
        }
        else if (vertices.size() == 3)
        {
            const Point3F a = placementTileCentre(*map, vertices[0].x, vertices[0].y, floor);
            const Point3F b = placementTileCentre(*map, vertices[1].x, vertices[1].y, floor);
            const Point3F c = placementTileCentre(*map, vertices[2].x, vertices[2].y, floor);
            const Point3F normal = mCross(b - a, c - a);
            // A vertical plane has no height under a vertical line.
            if (std::fabs(normal.z) >= 1e-6f)
                height = a.z - (normal.x * (p.x - a.x) + normal.y * (p.y - a.y)) / normal.z;
        }
        else
        {
            CIO::warning("%s - incorrect interpolation vertices count.", "RTSUnit::updateZPos");
            return;
        }
        const_cast<unitCmd*>(head)->setParamF(12, height);
        return;
    }

    const TilePos& tile = character.getGridPos();
    const float e = map->getFloorHeightAt(tile.x, tile.y, tile.floor);
    float height = e;
    // The ramp leads to the next tile of the walk, not to the next turn of
    // the smoothed path, which may lie many tiles (and heights) away.
    static const std::vector<TilePoint> kNoPath;
    const auto* walker = dynamic_cast<const CCharacter*>(&character);
    const std::vector<TilePoint>& path = walker ? const_cast<CCharacter*>(walker)->getMovePath() : kNoPath;
    const bool interpolate =
        !path.empty() ||
        (head && (head->getCategory() != unitCmd::CategoryMovement || head->getCode() == unitCmd::CodeMove));
    if (interpolate)
    {
        const Point3F q = position ? *position : getPosition();
        const Point3F centre = placementTileCentre(*map, tile.x, tile.y, tile.floor);
        bool done = false;
        if (!path.empty())
        {
            const Point3F next = placementTileCentre(*map, path.front().x, path.front().y, tile.floor);
            const float v = horizontalDistance(q, next);
            const float w = horizontalDistance(centre, next);
            if (v <= w)
            {
                height = w == 0.0f ? next.z : e + (next.z - e) * (1.0f - v / w);
                done = true;
            }
        }
        if (!done)
        {
            const TilePos& previous = character.getPrevGridPos();
            if (map->isOnGrid(previous.x, previous.y, tile.floor))
            {
                const Point3F back = placementTileCentre(*map, previous.x, previous.y, tile.floor);
                const float g = horizontalDistance(centre, back);
                const float l = horizontalDistance(centre, q);
                height = back.z + (e - back.z) * (g == 0.0f ? 1.0f : 1.0f - l / g);
            }
        }
    }
    if (position)
        position->z = height;
    else
    {
        Point3F at = getPosition();
        at.z = height;
        setPosition(at, Point3F(0.0f, 0.0f, mFacing));
    }
}

void RTSUnit::setPosFromCharGridPos()
{
    const CCharacterCommon* character = getCharacter();
    if (!character)
    {
        CIO::warning("%s - character wasn't found!", "RTSUnit::setPosFromCharGridPos");
        return;
    }
    setPosFromCharGridPos(*character);
}

void RTSUnit::setPosFromCharGridPos(const CCharacterCommon& character)
{
    const TilePos& tile = character.getGridPos();
    Point3F at = character.getTileCentre();
    if (gGameMap)
        at.z = gGameMap->getFloorHeightAt(tile.x, tile.y, tile.floor);
    updateZPos(character, &at);
    setPosition(at, Point3F(0.0f, 0.0f, mFacing));
    if (isServerObject())
    {
        queryTriggerVolumes();
        markDirtyBits(PositionBit);
    }
}

// ---- Formation places -----------------------------------------------------------------

Point3F RTSUnit::getPartyFormationPos(CCharacterCommon* character, std::int32_t index)
{
    const Point3F own = getPosition();
    if (!character || std::uint32_t(index) >= std::uint32_t(kFormationSlots) || !gGameMap)
    {
        CIO::warning("%s - incorrect formation data!", "RTSUnit::getPartyFormationPos");
        return own;
    }
    CGameMap& map = *gGameMap;
    const CCharacterCommon* leader = getCharacter();
    const std::int32_t floor = leader ? leader->getFloor() : floorByHeight(map, getWorldBox().getCenter());
    std::vector<CCharacterCommon*> members;
    if (const CPartySystem* parties = CPartySystem::get())
        members = parties->getPartyMembers((leader ? leader : character)->getPartyID(),
                                           CCharacterCommon::Alive, false);

    Point3F slots[kFormationSlots];
    PlacementTile tiles[kFormationSlots];
    for (std::int32_t n = 0; n < kFormationSlots; ++n)
    {
        const float c = std::cos(mFacing);
        const float s = std::sin(mFacing);
        const float back = -float(n);
        slots[n] = own + Point3F(back * s, back * c, 0.0f);
        tiles[n] = placementTileOf(map, slots[n]);
    }
    // Behind a leader by the map's edge the slots run off the map: such a
    // slot is no place to stand, and asking the map about it is an error.
    const auto onMap = [&](const PlacementTile& tile) {
        return map.isTileInside(TilePos{tile.x, tile.y, floor});
    };
    // Only a place the follower can walk to from the leader will do.
    const FormationReach reach(map, leader ? TilePos{leader->getGridPos().x, leader->getGridPos().y, floor}
                                           : TilePos{-1, -1, floor});
    const PlacementTile& wanted = tiles[index];
    if (onMap(wanted) && reach.has(wanted.x, wanted.y))
    {
        const CGameMap::Occupant there = map.getOccupant(wanted.x, wanted.y, floor);
        if (map.getPassability(wanted.x, wanted.y, floor) ||
            (there.type == CGameMap::OccupantCharacter && there.id == character->getID()))
            return slots[index];
    }

    // Reserve the slots while their neighbourhoods are searched, and give
    // every tile its occupant back on the way out.
    std::vector<std::pair<PlacementTile, CGameMap::Occupant>> reserved;
    for (const PlacementTile& tile : tiles)
        if (onMap(tile) && map.getPassability(tile.x, tile.y, floor))
        {
            reserved.push_back({tile, map.getOccupant(tile.x, tile.y, floor)});
            map.setOccupant(tile.x, tile.y, floor, {CGameMap::OccupantNone, -2});
        }
    const PlacementTile reference = index > 0 ? tiles[index] : tiles[0];
    bool found = false;
    PlacementTile answer;
    for (std::int32_t s = kFormationSlots - 1; s >= 0 && !found; --s)
    {
        if (!onMap(tiles[s]))
            continue;
        std::vector<std::pair<std::int32_t, std::int32_t>> candidates;
        for (const TilePoint& tile :
             map.findConnectedFreeTiles({tiles[s].x, tiles[s].y, floor}, std::uint32_t(kFormationCandidates)))
            candidates.emplace_back(tile.x, tile.y);
        candidates.erase(
            std::remove_if(candidates.begin(), candidates.end(),
                           [&](const std::pair<std::int32_t, std::int32_t>& tile)
                           {
                               if (!reach.has(tile.first, tile.second))
                                   return true;
                               for (const CCharacterCommon* member : members)
                                   if (member != leader && member->getGridPos().x == tile.first &&
                                       member->getGridPos().y == tile.second && member->getAnyUnit(false))
                                       return true;
                               return false;
                           }),
            candidates.end());
        if (candidates.empty())
            continue;
        if (index == 0)
        {
            answer = {candidates.front().first, candidates.front().second};
            found = true;
            break;
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&](const auto& a, const auto& b)
                         {
                             return std::abs(a.first - reference.x) + std::abs(a.second - reference.y) <
                                    std::abs(b.first - reference.x) + std::abs(b.second - reference.y);
                         });
        CPathfinder2* paths = CPathfinder2::get();
        const CGC* controller = CGC::get();
        for (const auto& tile : candidates)
        {
            PathSearchRequest request(controller && controller->mInCombat);
            const std::int32_t result =
                paths ? paths->FindPathToClosestFreeTile({tile.first, tile.second, floor},
                                                         {reference.x, reference.y, floor},
                                                         kFormationPathLimit, request)
                      : 0;
            if (result == 1 || result == 3)
            {
                answer = {tile.first, tile.second};
                found = true;
                break;
            }
        }
    }
    for (auto it = reserved.rbegin(); it != reserved.rend(); ++it)
        map.setOccupant(it->first.x, it->first.y, floor, it->second);

    if (!found)
    {
        CIO::warning("%s - couldn't find unoccupied connected tile for character.",
                     "RTSUnit::getPartyFormationPos");
        return followerStandingPlace(map, *character, slots[index]);
    }
    return placementTileCentre(map, answer.x, answer.y, floor);
}
