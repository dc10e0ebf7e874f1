// A fight on a combat area: the player's party is set on the area's tiles
// and the locked characters on theirs, and the placement phase that lets
// the player rearrange the party before the first blow.
#include "qv/gamecontrol/gameController.h"

#include <cstdlib>
#include <limits>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "gui/core/guiControl.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qnr/shapes/staticShape.h"
#include "qv/combat/combatSettings.h"
#include "qv/partySystem.h"

// Puts a fight onto a named combat area and links the controller to its turn order. startCombat
// stores the area's name and calls placeInCombatArea, which turns placement mode on, moves living
// party members standing outside the area onto its tiles, then teleports the locked characters.
// Placement lasts until endCombat is called, which then ends only that phase. The flag defined
// here is raised by endCombat so that handing control back does not make setControlledChar swap
// two members' tiles.
bool CGC::smSuppressPartySwap = false;

namespace
{
/// A tile the area names may lie off the map (the area was drawn for
/// another size): such a tile is passed over rather than stood on.
bool areaTileOnMap(const TilePos& tile, const char* what)
{
    if (gGameMap && gGameMap->isTileInside(tile))
        return true;
    CIO::warning("%s - the %s %d %d %d lies off the map and is skipped.", "CGC::startCombat", what, tile.x,
                 tile.y, tile.floor);
    return false;
}
} // namespace

CombatSettings* CGC::findCombatSettings() const
{
    // An empty name means a fight without an area. The object is looked up anew on each call, so
    // callers must test for null.
    if (mCombatSettingsName.isEmpty())
        return nullptr;
    return dynamic_cast<CombatSettings*>(Sim::lookupObject(mCombatSettingsName.c_str()));
}

void CGC::setPlacementMode(bool on)
{
    mCombatPlacement = on;
    // The marker is hidden on entering and on leaving placement alike; only the text follows the
    // flag.
    if (auto* marker = dynamic_cast<SceneObject*>(Sim::lookupObject("CombatPosMarker")))
        marker->setRenderEnabled(false);
    if (auto* text = dynamic_cast<GuiControl*>(Sim::lookupObject("PG_PlacementText")))
        text->setVisible(on);
}

StaticShape* CGC::createPlacementMarker(bool create)
{
    if (create)
        Con::evaluateText("if (!isObject(CombatPosMarker)) { new StaticShape(CombatPosMarker)"
                          "{dataBlock=\"MarkerCombatPlacement\";}; MissionGroup.add(CombatPosMarker); }");
    return dynamic_cast<StaticShape*>(Sim::lookupObject("CombatPosMarker"));
}

void CGC::placeInCombatArea(CombatSettings& area)
{
    CIO::test("Combat settigs object found.");
    area.setCombatActive(true);
    setPlacementMode(true);
    const CCharacterCommon* pc = GetPC(false);
    CPartySystem* parties = CPartySystem::get();
    std::vector<CCharacterCommon*> members;
    // Without a party or party system, a living player character is placed alone. With no player
    // character the list stays empty, yet the tile locks below still apply.
    if (pc && parties && pc->getPartyID() != -1)
        members = parties->getPartyMembers(pc->getPartyID(), CCharacterCommon::Alive, false);
    else if (pc && pc->isAlive())
        members.push_back(const_cast<CCharacterCommon*>(pc));
    for (CCharacterCommon* member : members)
    {
        const TilePos at = member->getGridPos();
        CIO::test("%s is at %d %d", member->getName(), at.x, at.y);
        // The floor counts: the same x and y on another floor is outside the area.
        if (area.hasTile(Point3I(at.x, at.y, at.floor)))
            continue;
        CIO::test("%s is outside of CS tiles", member->getName());
        const Point3I* best = nullptr;
        std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
        for (const Point3I& tile : area.getTiles())
        {
            // The map test must come first, since it also fails when there is no map and so guards
            // the passability call.
            if (!areaTileOnMap({tile.x, tile.y, tile.z}, "area tile") ||
                !gGameMap->getPassability(tile.x, tile.y, tile.z))
                continue;
            // Steps along x plus steps along y, floor ignored: from 10,4 to 13,2 is 3 + 2 = 5.
            // Widening before subtracting avoids 32-bit overflow.
            const std::int64_t distance =
                std::llabs(std::int64_t(tile.x) - at.x) + std::llabs(std::int64_t(tile.y) - at.y);
            // On a tie the earlier tile wins: with distances 5, 3, 3 the second is taken.
            if (distance < bestDistance)
            {
                best = &tile;
                bestDistance = distance;
            }
        }
        if (!best)
        {
            CIO::test("%s has NOT found a CS tile to move to", member->getName());
            continue;
        }
        CIO::test("%s has found a CS tile to move to: %d %d", member->getName(), best->x, best->y);
        member->TeleportTo({best->x, best->y, best->z});
    }
    // Locks name an exact tile, so neither distance nor passability is weighed.
    for (const CombatTileLock& lock : area.getTileLocks())
    {
        CCharacterCommon* locked = getCharacter(lock.charId, CCharacterCommon::Alive);
        const TilePos tile{lock.tile.x, lock.tile.y, lock.tile.z};
        if (locked && areaTileOnMap(tile, "lock tile"))
            locked->TeleportTo(tile);
    }
}

std::int32_t CGC::getCombatActiveCharOrdered() const
{
    const std::int32_t id = mCombatTurn.getOrderedActiveId();
    if (id == -1)
        CIO::warning("%s - active char index is out of range (%d)", "CGC::getCombatActiveCharOrdered",
                     mCombatTurn.mActiveIndex);
    return id;
}

bool CGC::isInterruptActing() const
{
    // Turn number 0 never counts as an interrupt. Later, ordered id 7 with current id 12 gives
    // true, and 7 with 7 gives false.
    return mCombatTurn.mTurnNumber != 0 && mCombatTurn.mCurrentCharId != getCombatActiveCharOrdered();
}

void CGC::restartCombatTurn()
{
    mCombatTurn.endTurn();
    mCombatTurn.start();
}

void CGC::addToCombat(CCharacter& character)
{
    mCombatTurn.addCharacter(character, true);
}

void CGC::removeFromCombat(CCharacter& character)
{
    CombatTurn::removeCharacter(character);
}
