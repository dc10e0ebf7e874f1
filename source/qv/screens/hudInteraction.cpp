// The play view's click on a unit, door, container or other map object, the
// same interaction asked by script, and the closed door a walk meets.
#include "qv/screens/hudInteraction.h"

#include <cfloat>
#include <utility>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/sim.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/krnRegistry.h"
#include "krn_common/mapDoor.h"
#include "krn_common/mapTeleporter.h"
#include "krn_common/virtualObjectCollision.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/pathfinder2.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"
#include "sim/netObject.h"

namespace
{
/// The objects the characters' interaction knows; a volume only while it
/// is interactive.
bool acceptsInteraction(SimObject* object)
{
    if (dynamic_cast<RTSUnit*>(object) || dynamic_cast<MapDoor*>(object) ||
        dynamic_cast<MapTeleporter*>(object))
        return true;
    const auto* volume = dynamic_cast<VirtualObjectCollision*>(object);
    return volume && volume->isInteractive();
}
} // namespace

void CWindowManager::interactWithUnit(SimObject* object, const Point3F& point)
{
    mContextTarget = object ? object->getId() : 0;
    CGC* controller = CGC::get();
    auto* character = controller ? dynamic_cast<CCharacter*>(controller->getControlledChar()) : nullptr;
    if (!character || !acceptsInteraction(object))
        return;
    // Out of reach the character walks there, in combat too (the walk pays
    // its action points); one that cannot get there says so.
    if (character->isReachingToInteract(object, point))
        character->doInteract(object);
    else
        character->moveToInteract(object);
}

namespace
{
/// Every registered closed door of the server.
std::vector<MapDoor*> closedDoors()
{
    std::vector<MapDoor*> doors;
    for (MapDoor* door : KrnRegistry::getTypedVec<MapDoor>())
        if (door->isProperlyAdded() && !door->isClientObject() && !door->isOpen())
            doors.push_back(door);
    return doors;
}
} // namespace

bool hudInteraction::closedDoorOnPath(const std::vector<TilePoint>& path, std::int32_t floor)
{
    for (const MapDoor* door : closedDoors())
        for (const TilePos& tile : door->getClosedTiles())
            for (const TilePoint& step : path)
                if (tile.floor == floor && tile.x == step.x && tile.y == step.y)
                    return true;
    return false;
}

bool hudInteraction::closedDoorBarsWay(const CCharacterCommon& walker, const TilePos& goal)
{
    CPathfinder2* finder = CPathfinder2::get();
    if (!finder || !gGameMap)
        return false;
    const TilePos& at = walker.getGridPos();
    const TilePoint from{at.x, at.y};
    const TilePoint to{goal.x, goal.y};
    const CGC* controller = CGC::get();
    const bool combat = controller && controller->mInCombat;
    {
        PathSearchRequest plain(combat);
        if (finder->search(from, to, at.floor, plain) == CPathfinder2::Found)
            return false;
    }
    // Every closed door's tiles freed for one search, and given back after.
    std::vector<std::pair<TilePos, CGameMap::Occupant>> freed;
    for (MapDoor* door : closedDoors())
    {
        for (const TilePos& tile : door->getClosedTiles())
        {
            const CGameMap::Occupant held = gGameMap->getOccupant(tile.x, tile.y, tile.floor);
            if (held.type != CGameMap::OccupantDoor)
                continue;
            freed.emplace_back(tile, held);
            gGameMap->setOccupant(tile.x, tile.y, tile.floor, CGameMap::Occupant{});
        }
    }
    PathSearchRequest opened(combat);
    const bool through = !freed.empty() && finder->search(from, to, at.floor, opened) == CPathfinder2::Found;
    for (auto it = freed.rbegin(); it != freed.rend(); ++it)
        gGameMap->setOccupant(it->first.x, it->first.y, it->first.floor, it->second);
    return through;
}

// The player's interaction with an object, as a click on it in the play
// view makes it: the controlled character walks there when out of reach,
// then a door opens (with the key the character carries, or a picked lock),
// a chest opens its loot screen, a character talks or barks; in a fight a
// foe within the weapon's reach is attacked. False for an object the
// interaction does not know, a foe out of reach, or with no character in
// control.
ConsoleFunction(apmsInteract, bool, 2, 2, "(object) The controlled character interacts with the object.")
{
    SimObject* object = Sim::lookupObject(argv[1].getText());
    CWindowManager* windows = CWindowManager::get();
    CGC* controller = CGC::get();
    if (!object || !windows || !controller || !controller->getControlledChar() || !acceptsInteraction(object))
    {
        CIO::warning("%s - nothing to interact with in '%s'.", "apmsInteract", argv[1].getText());
        return false;
    }
    auto* character = dynamic_cast<CCharacter*>(controller->getControlledChar());
    auto* unit = dynamic_cast<RTSUnit*>(object);
    auto* target = unit ? dynamic_cast<CCharacter*>(unit->getCharacter()) : nullptr;
    if (controller->mInCombat && character && target)
    {
        // In a fight a character is met with the weapon, as a click in the
        // play view's attack mode meets it: only a foe within reach.
        const bool otherParty = !character->hasParty() || target->getPartyID() != character->getPartyID();
        if (target->isInPcParty() || !target->isAlive() || !otherParty || target->isInvincible() ||
            target->isNeverHostile() ||
            !character->reachesWithWeaponDistCol(target, character->getGridPos(), -1))
            return false;
        character->setAttackTarget(target, TilePos{-1, -1, -1});
        return true;
    }
    windows->interactWithUnit(object, Point3F(FLT_MIN, FLT_MIN, FLT_MIN));
    return true;
}

ConsoleFunction(apmsInteractWith, void, 2, 2,
                "(objectId) The controlled character uses the unit, door or map object, walking there first.")
{
    CWindowManager* windows = CWindowManager::get();
    SimObject* object = Sim::lookupObject(argv[1].getText());
    // The play view's click names what the player sees, the client copy; a
    // script may name the server copy, whose client copy is meant.
    if (auto* shared = dynamic_cast<NetObject*>(object); shared && shared->isServerObject())
        if (NetObject* seen = shared->getClientObject())
            object = seen;
    if (windows && object)
        windows->interactWithUnit(object, GuiRTSTSCtrl::noPoint());
}
