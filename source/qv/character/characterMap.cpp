// The character's part in keeping the map in step with where it is:
// building floors, unit visibility, the party's follow moves and where a
// follower stands when its follow move ends.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "krn_common/gameBuilding.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qv/character/character.h"
#include "qv/factionSystem.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/units/rtsUnit.h"

// ---- Building floors -------------------------------------------------------------

namespace
{
/// How a character stands toward the character the player controls.
enum class Standing
{
    Self,
    Ally,
    SeenHostile,
    UnseenHostile,
    Other,
};

Standing standingToViewer(const CCharacter& character, const CCharacter& viewer)
{
    if (&character == &viewer)
        return Standing::Self;
    if (viewer.getPartyID() != -1 && character.getPartyID() == viewer.getPartyID())
        return Standing::Ally;
    CPartySystem* parties = CPartySystem::get();
    // The viewer's standing toward the character: factions, personal
    // attitude and party enmity together, -2 being hostile.
    const bool hostile = (parties && parties->isEnemyToParty(character.getID(), viewer.getPartyID())) ||
                         viewer.getFactionRelationsWith(character) == -2;
    if (!hostile)
        return Standing::Other;
    const RTSUnit* unit = character.getServerUnit(true);
    return unit && unit->isVisibleToPlayer() ? Standing::SeenHostile : Standing::UnseenHostile;
}

bool showsItsFloor(Standing standing)
{
    return standing == Standing::Self || standing == Standing::Ally || standing == Standing::SeenHostile;
}

/// Picks the floor a building shows from the characters still in it other
/// than the one that moved: the viewer's own floor when the viewer is
/// inside, else the floors of allies (or, without allies, of seen hostile
/// characters), the viewer's floor first among them.
void chooseBuildingFloor(GameBuilding& building, const CCharacter& moved, const CCharacter& viewer)
{
    const CGC* controller = CGC::get();
    std::vector<std::int32_t> allyFloors;
    std::vector<std::int32_t> hostileFloors;
    for (CCharacter* other : gameCharacters(*controller))
    {
        if (other == &moved || !other->isAlive() || other->getMyBuilding(true) != &building)
            continue;
        if (other == &viewer)
        {
            if (viewer.getFloor() == -1)
                break;
            building.showFloor(viewer.getFloor());
            return;
        }
        const Standing standing = standingToViewer(*other, viewer);
        if (standing == Standing::Ally)
            allyFloors.push_back(other->getFloor());
        else if (standing == Standing::SeenHostile)
            hostileFloors.push_back(other->getFloor());
    }
    const std::vector<std::int32_t>& floors = allyFloors.empty() ? hostileFloors : allyFloors;
    std::int32_t floor = -1;
    if (!floors.empty())
        floor = std::find(floors.begin(), floors.end(), viewer.getFloor()) != floors.end() ? viewer.getFloor()
                                                                                           : floors.back();
    if (floor == -1)
        building.showAllFloors();
    else
        building.showFloor(floor);
}

/// Whether someone else in the building already holds the shown floor: the
/// viewer on another floor, or one of its allies or seen hostiles standing
/// on the viewer's floor while this character is on another.
bool floorHeldByOthers(const GameBuilding& building, const CCharacter& character, const CCharacter& viewer)
{
    const CGC* controller = CGC::get();
    for (CCharacter* other : gameCharacters(*controller))
    {
        if (other == &character || !other->isAlive() || other->getMyBuilding(true) != &building ||
            other->getFloor() == character.getFloor())
            continue;
        if (other == &viewer)
            return true;
        if (other->getFloor() == viewer.getFloor() && showsItsFloor(standingToViewer(*other, viewer)))
            return true;
    }
    return false;
}
} // namespace

void CCharacter::updateBuildingState(bool force)
{
    if (mTile.x == mLastBuildingCheck.x && mTile.y == mLastBuildingCheck.y && !force)
        return;
    mLastBuildingCheck = {mTile.x, mTile.y};

    GameBuilding* const previous = mBuilding;
    if (gGameMap)
    {
        // Raised above the floor the character stands on, so that the
        // building's collision of that floor holds the point.
        const float ground = gGameMap->isOnGrid(mTile.x, mTile.y, mTile.floor)
                                 ? gGameMap->getFloorHeight(mTile.x, mTile.y, mTile.floor)
                                 : gGameMap->getTileHeight();
        const Point3F centre(float(mTile.x - gGameMap->getWidth() / 2) + 0.5f,
                             float(mTile.y - gGameMap->getHeight() / 2) + 0.5f, ground + 0.5f);
        mBuilding = gGameMap->findBuildingAtPoint(centre);
    }
    else
        mBuilding = nullptr;
    if (mBuilding == previous && !force)
        return;
    if (isRemoved())
    {
        CIO::warning("%s - trying to process a deleted character (%d), what for?",
                     "CCharacter::updateBuildingState", mId);
        return;
    }
    const CGC* controller = CGC::get();
    // A body left lying on a floor is no reason to show it: the viewer and
    // the others count only while they live.
    const CCharacter* viewer = controller ? findCharacter(controller->mControlledCharId, Alive) : nullptr;
    if (!viewer)
        return;

    const Standing standing = standingToViewer(*this, *viewer);
    if (showsItsFloor(standing))
    {
        if (mBuilding && (standing == Standing::Self || !floorHeldByOthers(*mBuilding, *this, *viewer)))
            mBuilding->showFloor(mTile.floor);
        if (previous && previous != mBuilding)
            chooseBuildingFloor(*previous, *this, *viewer);
        if (standing == Standing::Self && (previous != nullptr) != (mBuilding != nullptr) &&
            Con::functionExists("onPcInBuildingStateChanged"))
            Con::evaluateFormatted("onPcInBuildingStateChanged(%d);", mBuilding ? 1 : 0);
    }
    else if (standing == Standing::UnseenHostile && mBuilding && mBuilding->isFloorDisplayActive())
        chooseBuildingFloor(*mBuilding, *this, *viewer);
}

// ---- Unit visibility -----------------------------------------------------------------

void CCharacter::updateUnitVisibility()
{
    RTSUnit* unit = getServerUnit(true);
    if (!unit)
        return;
    const CGC* controller = CGC::get();
    if (controller && controller->mRevealAll)
    {
        // A fade-out under way turns round.
        unit->setVisibleToPlayer(true, mClientUnit != nullptr);
        return;
    }
    const CCharacter* pc = findPlayerCharacter();
    if (!pc)
        return;

    bool visible = false;
    if (unit->mHiddenByScript)
        visible = false;
    else if (isInPcParty() || isInCombat())
        visible = true;
    else
    {
        std::vector<const CCharacter*> viewers;
        if (pc->getPartyID() == -1)
            viewers.push_back(pc->isAlive() ? pc : nullptr);
        else if (const CPartySystem* parties = CPartySystem::get())
            for (std::int32_t id : parties->getPartyMemberIDs(pc->getPartyID()))
                viewers.push_back(findCharacter(id, Alive));
        if (std::find(viewers.begin(), viewers.end(), nullptr) != viewers.end())
            return;
        // The party's sight is judged on this character's body, which has
        // not reached the player's side yet (a level being populated or
        // loaded): hidden until it arrives, when the unit looks again.
        if (!mClientUnit)
        {
            unit->setVisibleToPlayer(false, false);
            return;
        }
        CCharacterCommon::viewQuery query;
        query.checkDistance = true;
        query.checkViewCone = true;
        query.checkLOS = true;
        query.losOnlyInDistance = true;
        query.losOnlyInCone = true;
        for (const CCharacter* viewer : viewers)
        {
            const viewResult result = viewer->charInView(this, query);
            if (!result.inSightDistance || !result.inViewCone || !result.onLOS)
                continue;
            // From outside, or from another floor, the building must be
            // drawn at this character's floor to show it.
            const bool sameFloorInside =
                viewer->getMyBuilding(true) == mBuilding && viewer->getFloor() == mTile.floor;
            if (mBuilding && !sameFloorInside &&
                (!mBuilding->isFloorDisplayActive() || mBuilding->getShownFloor() != mTile.floor))
                continue;
            visible = true;
            break;
        }
    }
    // A fade running the other way turns round inside.
    unit->setVisibleToPlayer(visible, mClientUnit != nullptr);
}

void CCharacter::updateVisibility()
{
    updateUnitVisibility();
    const CGC* controller = CGC::get();
    if (!controller || !isControlled())
        return;
    // Removed characters have no unit left to show or hide.
    for (CCharacter* other : gameCharacters(*controller))
        if (other != this && !other->isRemoved() && !other->isInPcParty())
            other->updateUnitVisibility();
}

// ---- Follow moves --------------------------------------------------------------------

void CCharacter::refreshFollowCmds()
{
    const CGC* controller = CGC::get();
    if (!controller || !controller->mPartyFollowMode || controller->mInCombat || !isControlled())
        return;
    const std::int32_t dx = std::abs(mTile.x - mPrevTile.x);
    const std::int32_t dy = std::abs(mTile.y - mPrevTile.y);
    if (dx <= 1 && dy <= 1 && (dx != 0 || dy != 0) && mTile.floor == mPrevTile.floor)
        return;
    for (CCharacter* member : getOtherPartyMembers(this))
    {
        unitCmd* follow =
            member->findCmd(unitCmd::CodeShadowFollow, unitCmd::CategoryMovement, unitCmd::ReservedKey);
        // The unit plans a move afresh while it has spent no tick on it.
        // The client unit walks a follower and counts its ticks: with only
        // the server's count cleared, the party stayed on the floor the
        // leader left by the stairs. Its count restarts for a follower left
        // on another floor or more than two tiles off; one beside the
        // leader stays where the level or its walk put it.
        if (follow && !follow->hasParam(unitCmd::KeyShadowFollow))
        {
            follow->mServerExecCount = 0;
            const TilePos& at = member->getGridPos();
            if (at.floor != mTile.floor || std::abs(at.x - mTile.x) > 2 || std::abs(at.y - mTile.y) > 2)
                follow->mClientExecCount = 0;
        }
    }
}

void CCharacter::onRemoveCmd(const unitCmd& command, std::int32_t formerIndex)
{
    // Only a follow move that ran to its end (it left from the front of the
    // queue) places the follower at its formation place.
    if (formerIndex != 0 || command.getCode() != unitCmd::CodeShadowFollow || command.hasParam(2))
        return;
    const CGC* controller = CGC::get();
    const CCharacter* leader = controller ? findCharacter(controller->mControlledCharId, Removed) : nullptr;
    RTSUnit* unit = leader ? leader->getServerUnit(false) : nullptr;
    if (leader && !unit)
        unit = leader->getClientUnit(false);
    if (unit && gGameMap)
    {
        // Slot 0 is the leader's own place; the followers stand behind it.
        const Point3F point = unit->getPartyFormationPos(this, getFormationIndex() + 1);
        const TilePoint onMap = gGameMap->worldToTile(point);
        const TilePos tile{onMap.x, onMap.y, mTile.floor};
        // The formation may reach past the map's edge near a border.
        if (gGameMap->isOnGrid(tile.x, tile.y, tile.floor))
        {
            setPos(tile, true);
            return;
        }
    }
    CIO::warning("%s - couldn't find character's pos on CMD_MOVE_SHADOW_FOLLOW end.",
                 "CCharacter::onRemoveCmd");
}
