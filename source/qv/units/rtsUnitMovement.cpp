// The movement commands of a unit: walking the character's smooth path tile
// by tile (with the action points of each tile in combat and re-pathing
// round doors that closed), turning to a point and walking straight through
// waypoints. The ghost walks; its server object mirrors the position and
// checks the triggers.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/mapDoor.h"
#include "krn_common/mapTeleporter.h"
#include "krn_common/unitCmd.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/pathfinder.h"
#include "qv/pathfinder2.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"
#include "scene/sceneObject.h"

namespace
{
// Runs the command at the head of a character's queue. handleMovementCmds picks a handler by
// command code; the handler works on a local copy of the position and returns whether
// placeAfterMove should apply it to the unit and its server object. Three lists drive a walk: the
// smooth path holds the nodes aimed at, the move path the tiles still to be entered and charged,
// and the full map path the chunks that expandFullPath turns into commands one at a time. A
// command stays queued over many calls until it is popped, mostly by finishMovementCmd, which
// resets the movement flags as well.
constexpr const char* kMoveCmds = "RTSUnit::handleMovementCmds";
/// Closer than this the unit walks on without turning.
constexpr float kTurnDistance = 0.1f;
constexpr float kFullTurn = 6.2831855f;
/// Closest-position searches tried when the last tile of the path is taken.
constexpr std::int32_t kClosestPosAttempts = 3;
/// Farther than this (in tiles) the current target gives way to the threat.
constexpr std::int32_t kTargetTileReach = 4;
constexpr std::int32_t kMoveStateSpecial = 2;

bool movementGameRunning()
{
    const char* text = Con::getVariableText("$Qel::GameRunning");
    return text && EngineAPI::textToBool(text);
}

std::int32_t mapWidth()
{
    return gGameMap ? gGameMap->getWidth() : 0;
}

std::int32_t mapHeight()
{
    return gGameMap ? gGameMap->getHeight() : 0;
}

// The map's middle lies at world 0, so half the size is added. Negative values are shifted by one
// before truncation, because plain truncation would put -0.3 and 0.3 into the same tile. With size
// 100, 0.3 gives 50 + 0 = 50 and -0.3 gives 50 + trunc(-1.3) = 49.
std::int32_t worldToTileAxis(float value, std::int32_t size)
{
    const float whole = value < 0.0f ? std::trunc(value - 1.0f) : std::trunc(value);
    return size / 2 + static_cast<std::int32_t>(whole);
}

TilePoint worldToTile(const Point3F& point)
{
    return {worldToTileAxis(point.x, mapWidth()), worldToTileAxis(point.y, mapHeight())};
}

// Goes back from a tile to the world: with a width of 100, tile 50 gives 0.5 and tile 49 gives
// -0.5, the middles of the tiles on either side of world 0.
float tileCentreX(std::int32_t x)
{
    return float(x - mapWidth() / 2) + 0.5f;
}

float tileCentreY(std::int32_t y)
{
    return float(y - mapHeight() / 2) + 0.5f;
}

// Only 1 and 3 count as success, so the 0 that checkRemainingPath puts in for a missing finder is
// handled like a failed search.
bool foundPath(std::int32_t result)
{
    return result == 1 || result == 3;
}

bool isCombatTurnOf(const CCharacterCommon& character)
{
    const CGC* controller = CGC::get();
    return controller && controller->mCombatTurn.isTurnOf(character.getID());
}

bool gameInCombat()
{
    const CGC* controller = CGC::get();
    return controller && controller->mInCombat;
}

/// Charges the step from the previous tile to the path's first tile.
void chargeStep(CCharacter& character, const TilePoint& entered)
{
    // The cost depends on the parity of the direction between the previous tile and the entered
    // one: with a cost factor of 1, an even direction costs 2 points and an odd one 4. The
    // previous grid position must therefore still be the tile the step came from.
    const std::int32_t direction = CPathfinder::getRelativePath(entered, character.getPrevGridPos2D(), false);
    const std::int32_t cost = (direction % 2 == 0 ? 2 : 4) * character.getMoveCostFactor();
    // A step is charged in full or not at all, so the points are not driven below zero here. The
    // warning is limited to the character whose combat turn it is.
    if (character.getAP() < cost)
    {
        if (isCombatTurnOf(character))
            CIO::warning("%s - path costs more AP than available.", kMoveCmds);
        return;
    }
    character.spendAP(cost);
    if (character.isControlled())
        if (CWindowManager* windows = CWindowManager::get())
            windows->updateInterface(false, false);
}

/// Where the walk goes on after the path check of a newly entered tile.
enum class PathCheck
{
    Unchanged,
    NewPath,
    Stop,
};

/// Out of combat: a new search when a tile of the remaining path turned
/// impassable, or a closest free position when the last one did.
PathCheck checkRemainingPath(CCharacter& character)
{
    std::vector<TilePoint>& path = character.getMovePath();
    // An empty move path means that the tile just entered was the last one, so nothing is left
    // that could be blocked.
    if (gameInCombat() || path.empty() || !gGameMap)
        return PathCheck::Unchanged;
    CPathfinder2* finder = CPathfinder2::get();
    const std::int32_t floor = character.getFloor();
    // The goal is kept as a value of its own, since the searches below work on the same character
    // whose path it was taken from.
    const TilePos last{path.back().x, path.back().y, floor};
    if (gGameMap->getPassability(last.x, last.y, floor))
    {
        // The last tile has already passed the check above, so the loop stops one short of it. A
        // path of one tile skips the loop and stays unchanged.
        for (std::size_t i = 0; i + 1 < path.size(); ++i)
        {
            if (gGameMap->getPassability(path[i].x, path[i].y, floor))
                continue;
            // The goal can still be reached, so the search keeps it and only the way there
            // changes. Without a finder, or with an empty smooth path afterwards, the walk stops.
            const std::int32_t result =
                finder ? finder->FindPath(character, last, false, CPathfinder2::MoveOptions{}) : 0;
            return foundPath(result) && !character.getSmoothPath().empty() ? PathCheck::NewPath
                                                                           : PathCheck::Stop;
        }
        return PathCheck::Unchanged;
    }
    for (std::int32_t attempt = 0; finder && attempt < kClosestPosAttempts; ++attempt)
    {
        // The attempt number goes into the options, so the three searches run with first set to 0,
        // 1 and 2 and are not mere repeats. A search that succeeds but leaves no smooth path also
        // moves on to the next attempt.
        CPathfinder2::MoveOptions options;
        options.first = attempt;
        PathSearchRequest request(path, gameInCombat());
        if (!foundPath(finder->FindPathToClosestAttackPos(character, last, request, options)))
            continue;
        character.buildSmoothPath();
        if (!character.getSmoothPath().empty())
            return PathCheck::NewPath;
    }
    return PathCheck::Stop;
}
} // namespace

void RTSUnit::clearMoveFlags(CCharacterCommon& character)
{
    character.setMovingBackwards(false);
    character.setBeingPushed(false);
    character.setRunning(false);
    character.setMovementState(3);
}

// Needs a command in the queue, and removes it. A reference to that command must not be used
// afterwards, which is why the handlers read its parameters and counters before they call this.
void RTSUnit::finishMovementCmd(CCharacterCommon& character)
{
    mGroundTransform = false;
    clearMoveFlags(character);
    character.popFirstCmd();
}

void RTSUnit::handleMovementCmds(const Point3F& current, CCharacterCommon& character)
{
    if (character.getCmdCount() == 0)
        return;
    unitCmd& command = character.getCmd(0);
    if (isClientObject())
    {
        // Leaves before the counter goes up, so calls made while the game is not running do not
        // count as executions of the command.
        if (command.getCode() == unitCmd::CodeShadowFollow && !movementGameRunning())
            return;
        // The count is 1 during the first execution. moveAlongPath relies on this for its check at
        // the start, and rotateCmd uses the count as a limit on how long a turn may last.
        ++command.mClientExecCount;
    }
    else
    {
        ++command.mServerExecCount;
        // The server object never runs a handler and never pops the command here; it only copies
        // the ghost's placement. The copy comes before the trigger query so that the query sees
        // the new place.
        if (RTSUnit* ghost = getClientMe(false))
        {
            mirrorGhostPlacement(*ghost);
            queryTriggerVolumes();
        }
        return;
    }

    Point3F position = current;
    bool place = true;
    switch (command.getCode())
    {
    case unitCmd::CodeMove:
        place = moveAlongPath(position, character, command);
        break;
    case unitCmd::CodeRotate:
        place = rotateCmd(position, character, command);
        break;
    case unitCmd::CodeMoveNoMech:
        place = moveStraightCmd(position, character, command);
        break;
    // This command only queues others and moves nothing itself, so it returns without placing the
    // unit.
    case unitCmd::CodeMoveFullPath:
        expandFullPath(character);
        return;
    case unitCmd::CodeShadowFollow:
        place = followPartyCmd(position, character, command);
        break;
    default:
        CIO::error("%s - unknown movement command: %d", kMoveCmds, command.getCode());
        break;
    }
    if (place)
        placeAfterMove(position);
}

void RTSUnit::placeAfterMove(Point3F& position)
{
    // The height is updated before the position is set, so the unit, the server object that
    // mirrors it and the combat marker all get the same final point.
    updateZPos(&position);
    const Point3F rotation(0.0f, 0.0f, mFacing);
    setPosition(position, rotation);
    if (RTSUnit* server = getServerMe(false))
    {
        server->mirrorGhostPlacement(*this);
        server->queryTriggerVolumes();
    }
    else
        CIO::warning("%s - Client unit tries to check triggers. Triggers work server-side only!", kMoveCmds);
    moveCombatMarker(position);
}

// Returns true when the caller should place the unit at position, which may be unchanged, and
// false when it should leave the placement alone. The smooth path's first node is the target; the
// move path is kept in step with it as tiles are entered.
bool RTSUnit::moveAlongPath(Point3F& position, CCharacterCommon& character, unitCmd& command)
{
    std::vector<TilePoint>& smooth = character.getSmoothPath();
    if (smooth.empty())
    {
        CIO::warning("%s - nowhere to move!", kMoveCmds);
        finishMovementCmd(character);
        return false;
    }
    auto* rules = dynamic_cast<CCharacter*>(&character);
    const auto targetFirstNode = [&]()
    {
        mMoveTarget[0] = tileCentreX(smooth.front().x);
        mMoveTarget[1] = tileCentreY(smooth.front().y);
    };
    // The target is set again on each call because the smooth path may have changed since the last
    // one.
    targetFirstNode();
    const std::int32_t moveState = character.getMovementState();
    if (command.mClientExecCount == 1)
    {
        // Tile events are checked once before the first step, and again whenever the walk takes a
        // new node. If they end the walk, the command is popped before combatThinkEvents runs, so
        // that call no longer finds it at the head of the queue.
        if (rules && rules->checkTileEvents() && moveState != kMoveStateSpecial)
        {
            finishMovementCmd(character);
            rules->combatThinkEvents();
            return false;
        }
        setMoveState(0.0f);
    }
    float dx = mMoveTarget[0] - position.x;
    float dy = mMoveTarget[1] - position.y;
    // True only for a looping animation that carries the ground transform. Such a walk may arrive
    // at a node in mid-animation, while a ground transform that does not loop has to play to its
    // end first.
    const bool cyclic = mGroundTransform && isPrimarySequenceCyclic();
    if (moveState != kMoveStateSpecial && (cyclic || std::hypot(dx, dy) > kTurnDistance))
        rotateTowards(position, &character, mMoveTarget[0], mMoveTarget[1], true, true);

    // The blocks below run in this order and pass control downwards: Arrival becomes Step,
    // NextNode or Stop, and NextNode becomes Step or leaves the method. Moving a block would let a
    // state slip past its handler.
    enum class Next
    {
        Arrival,
        NextNode,
        Step,
        Stop,
    };
    Next next = Next::Arrival;
    const TilePoint entered = worldToTile(position);
    // The tile bookkeeping runs only when the position has crossed into another tile, so a tile is
    // not charged again while the unit walks within it.
    if (!(entered == character.getGridPos2D()))
    {
        const TilePos tile{entered.x, entered.y, character.getFloor()};
        if (moveState == kMoveStateSpecial || !rules)
            character.setPos(tile, false);
        else
        {
            std::vector<TilePoint>& path = rules->getMovePath();
            std::size_t found = path.size();
            // The search ends with the tile of the node being walked to.
            for (std::size_t i = 0; i < path.size(); ++i)
            {
                if (path[i] == entered)
                {
                    found = i;
                    break;
                }
                if (path[i] == smooth.front())
                    break;
            }
            // A tile that is not on this stretch of the path changes nothing: the grid position
            // stays as it was, and the comparison is made again on the next call.
            if (found < path.size())
            {
                character.setPos(tile, false);
                // Read once: a command without the key warns once and charges nothing.
                const bool charge = command.getParam(unitCmd::KeySettlingMove) == 1;
                // One call can cross more than one path tile, so all tiles up to and including the
                // found one are charged and removed. With found at 1 the loop runs twice and
                // erases the front both times.
                for (std::size_t k = 0; k <= found && !path.empty(); ++k)
                {
                    if (charge)
                        chargeStep(*rules, path.front());
                    // Just before the found tile is priced, the tile ahead of it becomes the
                    // previous one. With found at 1, the first pass stores path[0], so the second
                    // charges the step from path[0] to path[1].
                    if (k + 1 == found)
                        character.setPrevGridPos({path.front().x, path.front().y, character.getFloor()});
                    path.erase(path.begin());
                }
                switch (checkRemainingPath(*rules))
                {
                case PathCheck::Unchanged:
                    break;
                case PathCheck::NewPath:
                    // The smooth path has been rebuilt in place and its first node has not been
                    // walked to yet, so the walk goes on to NextNode without erasing anything.
                    next = Next::NextNode;
                    break;
                case PathCheck::Stop:
                    next = Next::Stop;
                    break;
                }
            }
        }
    }

    if (next == Next::Arrival)
    {
        next = Next::Step;
        if (std::hypot(dx, dy) <= mArrivalRadius && (!mGroundTransform || cyclic))
        {
            // In this state, reaching the node is not enough: the command also waits for a primary
            // animation that does not loop to reach its end.
            if (moveState == kMoveStateSpecial)
            {
                if (!isPrimaryAnimationAtEnd() && !isPrimarySequenceCyclic())
                    return true;
                finishMovementCmd(character);
                syncBoundsToTwin();
                return false;
            }
            if (smooth.size() <= 1)
                next = Next::Stop;
            else
            {
                if (character.mTraceCmds)
                    CIO::test("%s - ereasing smooth path[0].", kMoveCmds);
                smooth.erase(smooth.begin());
                next = Next::NextNode;
            }
        }
    }
    if (next == Next::NextNode)
    {
        if ((rules && rules->checkTileEvents()) || smooth.empty())
        {
            finishMovementCmd(character);
            if (rules)
                rules->combatThinkEvents();
            return true;
        }
        // The offsets still point at the old node, so both the target and the offsets are renewed
        // before the step is worked out.
        targetFirstNode();
        dx = mMoveTarget[0] - position.x;
        dy = mMoveTarget[1] - position.y;
        next = Next::Step;
    }
    if (next == Next::Stop)
        return stopAlongPath(character);

    // One step towards the move target.
    if (mGroundTransform)
    {
        // With a ground transform no step is added to the position here. The command waits for the
        // animation to end, then empties both paths and books the character on the target's tile.
        // A looping animation does not end the walk here.
        if (!isPrimaryAnimationAtEnd() || cyclic)
            return true;
        if (character.mTraceCmds)
            CIO::test("%s - clearing smooth path.", kMoveCmds);
        const Point3F target(mMoveTarget[0], mMoveTarget[1], 0.0f);
        const TilePoint landed = worldToTile(target);
        smooth.clear();
        if (rules)
            rules->getMovePath().clear();
        finishMovementCmd(character);
        character.setPos({landed.x, landed.y, character.getFloor()}, true);
        return false;
    }
    const float speed = getMoveSpeed() * TickSeconds;
    if (speed == 0.0f)
    {
        // The ground transform flag is already false at this point, so clearing the flags and
        // popping the command does the same as finishMovementCmd.
        clearMoveFlags(character);
        character.popFirstCmd();
        CIO::warning("%s - movement speed was zero, popping cmd.", kMoveCmds);
        return true;
    }
    const float length = std::hypot(dx, dy);
    // Shortens the step to the distance covered in one tick and keeps its direction: offsets of 3
    // and 4 with a speed of 1 have length 5 and become 0.6 and 0.8. A shorter remainder is taken
    // whole, so the unit does not overshoot the node.
    if (length > speed)
    {
        dx *= speed / length;
        dy *= speed / length;
    }
    if (dx == 0.0f && dy == 0.0f)
    {
        finishMovementCmd(character);
        CIO::warning("%s - movement delta was zero, popping cmd.", kMoveCmds);
        return true;
    }
    position.x += dx;
    position.y += dy;
    // Reaching the last node is noticed in the same call as the step, so the stop does not have to
    // wait for the next one. Earlier nodes are left to the arrival check of the next call.
    if (std::hypot(mMoveTarget[0] - position.x, mMoveTarget[1] - position.y) <= mArrivalRadius &&
        (!mGroundTransform || cyclic) && moveState != kMoveStateSpecial && smooth.size() <= 1)
        return stopAlongPath(character);
    return true;
}

bool RTSUnit::stopAlongPath(CCharacterCommon& character)
{
    if (character.mTraceCmds)
        CIO::test("%s - clearing smooth path.", kMoveCmds);
    character.getSmoothPath().clear();
    auto* rules = dynamic_cast<CCharacter*>(&character);
    if (rules)
    {
        rules->getMovePath().clear();
        if (rules->isInCombat())
        {
            CCharacter* target = rules->getCombatTarget();
            // A target up to 4 tiles away is kept. At 5 tiles the threat replaces it, but only if
            // there is one; otherwise the far target remains. The character turns only when the
            // chosen one is in its line of sight.
            if (!target)
                target = rules->combatGetThreat();
            else if (rules->getTileDistToChar(*target) > kTargetTileReach)
                if (CCharacter* threat = rules->combatGetThreat())
                    target = threat;
            if (target && rules->charOnLOSDefault(target))
                rules->rotateTo(tileCentreX(target->getGridPos().x), tileCentreY(target->getGridPos().y));
        }
    }
    finishMovementCmd(character);
    if (rules)
        rules->combatThinkEvents();
    return true;
}

bool RTSUnit::rotateCmd(const Point3F& position, CCharacterCommon& character, unitCmd& command)
{
    if (character.getCreatureType() == 6)
    {
        character.popFirstCmd();
        return false;
    }
    // A step of nothing (or less) could never arrive: such a unit turns at once.
    const bool stepwise = !command.hasParam(13) && mRotationStep > 0.0f;
    const bool done = rotateTowards(position, &character, command.getParamF(unitCmd::KeyRotateX),
                                    command.getParamF(unitCmd::KeyRotateY), stepwise, false);
    // Bounds the turn in case rotateTowards never reports it done. A step of 0.5 gives ceil(12.57)
    // = 13, so the command is dropped on the 14th execution at the latest. A turn made at once has
    // limit 0 and ends on its first execution.
    const auto limit = stepwise ? std::uint32_t(std::ceil(kFullTurn / mRotationStep)) : 0u;
    if (done || command.mClientExecCount > limit)
    {
        character.popFirstCmd();
        // What the party sees depends on where its members face: a finished
        // turn shows and hides the others as a finished step does. Only the
        // sight is redone; the followers keep their places.
        if (done)
            character.updateVisibility();
    }
    return true;
}

bool RTSUnit::moveStraightCmd(Point3F& position, CCharacterCommon& character, unitCmd& command)
{
    // Stored waypoints take precedence over the destination in the command's parameters 10 to 12,
    // which is read only when the list is empty.
    const bool viaWaypoint = !mWaypoints.empty();
    if (!viaWaypoint && !command.hasParamF(10))
    {
        CIO::warning("%s - CMD_MOVE_NOMECH command failed, no waypoint.", kMoveCmds);
        finishMovementCmd(character);
        return false;
    }
    const Point3F destination =
        viaWaypoint ? mWaypoints.front()
                    : Point3F(command.getParamF(10), command.getParamF(11), command.getParamF(12));
    if (command.hasParam(8) && command.getParam(8) == 1)
        character.setMovingBackwards(true);
    setMoveState(0.0f);
    float dx = destination.x - position.x;
    float dy = destination.y - position.y;
    const float length = std::hypot(dx, dy);
    if (length > kTurnDistance)
        rotateTowards(position, &character, destination.x, destination.y, true, true);
    if (length <= mArrivalRadius)
    {
        if (viaWaypoint)
        {
            // The command stays queued while waypoints remain, and the next call heads for the new
            // front one. After the last waypoint, or the command's own destination, the command is
            // finished.
            mWaypoints.erase(mWaypoints.begin());
            if (!mWaypoints.empty())
                return true;
        }
        finishMovementCmd(character);
        return false;
    }
    const float speed = getMoveSpeed() * TickSeconds;
    if (length > speed)
    {
        dx *= speed / length;
        dy *= speed / length;
    }
    position.x += dx;
    position.y += dy;
    // A speed of zero scales both offsets to zero, so this also ends a walk that could never get
    // anywhere.
    if (dx == 0.0f && dy == 0.0f)
    {
        finishMovementCmd(character);
        CIO::warning("%s - movement delta was zero, popping cmd.", kMoveCmds);
    }
    return true;
}

void RTSUnit::expandFullPath(CCharacterCommon& character)
{
    auto* rules = dynamic_cast<CCharacter*>(&character);
    if (!rules)
    {
        character.popFirstCmd();
        return;
    }
    FullMapPath& own = rules->getFullMapPath();
    // The chunks are read from a copy, because the steps below may empty the character's own path
    // while it is still in use. The copy also serves to restore it afterwards.
    const FullMapPath path = own;
    // Copied before the pop, since the same command goes back into the queue with the next chunk's
    // index.
    unitCmd next = character.getCmd(0);
    character.popFirstCmd();
    // Counted after the pop, so a larger count after MoveTo shows that it really queued a walk.
    const std::uint32_t queued = character.getCmdCount();
    if (path.empty())
    {
        own.clear();
        CIO::warning("%s - wrong FullMapPath.", kMoveCmds);
        return;
    }
    const std::int32_t chunkCount = std::int32_t(path.size());
    // Parameter 5 carries the chunk to process. A path of one chunk starts at 0 whatever the
    // parameter says.
    const std::int32_t index = next.hasParam(5) && chunkCount > 1 ? next.getParam(5) : 0;
    if (index < 0 || index >= chunkCount)
    {
        own.clear();
        CIO::warning("%s - wrong FullMapPath index.", kMoveCmds);
        return;
    }
    const FullMapPath::PathChunkRef& chunk = path.chunks[std::size_t(index)];
    bool goOn = true;
    bool inserted = false;
    switch (chunk.type)
    {
    case FullMapPath::Straight:
    {
        const bool known = chunk.index >= 0 && std::size_t(chunk.index) < path.straightChunks.size();
        if (!known || path.straightChunks[std::size_t(chunk.index)].tiles.empty())
        {
            CIO::warning("%s - CMD_MOVE_FULLPATH trying to process empty straight chunk.", kMoveCmds);
            break;
        }
        MoveOptions options;
        options.first = next.hasParam(9) ? next.getParam(9) : 1;
        options.last = next.hasParam(25) && next.getParam(25) != 0;
        const TilePoint end = path.straightChunks[std::size_t(chunk.index)].tiles.back();
        rules->MoveTo({end.x, end.y, character.getFloor()}, options);
        inserted = character.getCmdCount() > queued;
        break;
    }
    case FullMapPath::Door:
    {
        // An index outside the door list becomes id -1, so the bad reference goes through the same
        // lookup and is reported if no door is found.
        const std::int32_t id = chunk.index >= 0 && std::size_t(chunk.index) < path.doorChunks.size()
                                    ? path.doorChunks[std::size_t(chunk.index)]
                                    : -1;
        MapDoor* door = MapDoor::findByPersistentId(id);
        if (!door)
        {
            CIO::warning("%s - can't find a door %d.", kMoveCmds, id);
            goOn = false;
        }
        else if (door->tilesFree())
            door->use();
        break;
    }
    case FullMapPath::Teleport:
    {
        if (chunk.index < 0 || std::size_t(chunk.index) >= path.teleportChunks.size())
        {
            CIO::warning("%s - can't find a teleporter %d.", kMoveCmds, -1);
            goOn = false;
            break;
        }
        const FullMapPath::TeleportChunk& teleport = path.teleportChunks[std::size_t(chunk.index)];
        MapTeleporter* teleporter = nullptr;
        // The character must stand exactly on the teleport's entrance tile. This is tested before
        // the teleporter is looked up, and any failure ends the whole path.
        if (!(character.getGridPos() == teleport.entrance))
        {
            CIO::warning("%s - wrong source tile for teleporting.", kMoveCmds);
            goOn = false;
        }
        else if (!(teleporter = MapTeleporter::findByPersistentId(teleport.teleporterId)))
        {
            CIO::warning("%s - can't find a teleporter %d.", kMoveCmds, teleport.teleporterId);
            goOn = false;
        }
        else if (!teleporter->teleportCharacter(character, teleport.exit))
        {
            CIO::warning("%s - %d failed to use a teleporter.", kMoveCmds, character.getID());
            goOn = false;
        }
        break;
    }
    default:
        CIO::warning("%s - unknown path chunk type.", kMoveCmds);
        goOn = false;
        break;
    }
    // The rest of the path is still needed by the command queued below, so it is put back if
    // handling the chunk emptied it.
    if (own.empty())
        own = path;
    if (inserted)
        character.moveCmd(std::int32_t(character.getCmdCount()) - 1);
    // The walk made for this chunk has to run before the next chunk, hence position 1 behind it,
    // or 0 when none was queued. With three chunks, index 2 gives 3, which is not below 3, so the
    // path is cleared.
    if (index + 1 < chunkCount && goOn)
    {
        next.setParam(5, index + 1);
        character.insertCmd(inserted ? 1 : 0, next);
    }
    else
        own.clear();
}
