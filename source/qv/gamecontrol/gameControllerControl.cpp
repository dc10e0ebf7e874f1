// Which character the player acts through: switching it by id or along the
// party, with the party's formation and the camera following the switch,
// and the cursor shown on the canvas.
#include <algorithm>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiCursor.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/unitCmd.h"
#include "qv/camera/cameraKRN.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/partySystem.h"
#include "qv/units/rtsUnit.h"
#include "scene/simPath.h"

namespace
{
/// The remove-command hook reads this integer parameter: set, the follower
/// is not put back on its formation tile.
constexpr std::int32_t kKeepFollowerWhereItIs = 2;

/// Whether the tile lies on the map; a floor must exist to be written.
bool tileOnMap(const TilePos& tile)
{
    return gGameMap && gGameMap->isCreated() && tile.x >= 0 && tile.x < gGameMap->getWidth() && tile.y >= 0 &&
           tile.y < gGameMap->getHeight() && tile.floor >= 0 && tile.floor < gGameMap->getFloorCount();
}

void stopShadowFollowing(CCharacterCommon& member)
{
    std::int32_t index = -1;
    while (unitCmd* follow = member.findCmd(unitCmd::CodeShadowFollow, unitCmd::CategoryMovement,
                                            unitCmd::ReservedKey, &index))
    {
        follow->setParam(kKeepFollowerWhereItIs, 1);
        const std::uint32_t before = member.getCmdCount();
        member.removeCmdAt(index);
        if (member.getCmdCount() == before)
            break;
    }
}
/// The buildings the two stand in decide what is shown: a switch between
/// them, or to another floor, recomputes both, and the scripts hear when the
/// player went in or out.
void updateBuildingStates(CCharacterCommon* previous, CCharacterCommon& next, bool sameFloor)
{
    const GameBuilding* previousBuilding = previous ? previous->getMyBuilding(true) : nullptr;
    const GameBuilding* nextBuilding = next.getMyBuilding(true);
    if ((previousBuilding == nextBuilding && sameFloor) || (!previousBuilding && !nextBuilding))
        return;
    if (previous)
        previous->updateBuildingState(true);
    next.updateBuildingState(true);
    const bool changedSides = (previousBuilding != nullptr) != (nextBuilding != nullptr);
    if ((!previous || changedSides) && Con::functionExists("onPcInBuildingStateChanged"))
        (void)Con::evaluateFormatted("onPcInBuildingStateChanged(%d);", nextBuilding ? 1 : 0);
}
} // namespace

void CGC::setControlledChar(std::int32_t id)
{
    CCharacterCommon* previous = getCharacter(mControlledCharId, CCharacterCommon::Alive);
    mControlledCharId = id;
    CCharacterCommon* next = getCharacter(id, CCharacterCommon::Alive);
    if (!next)
        return;
    auto* nextCharacter = dynamic_cast<CCharacter*>(next);
    if (nextCharacter && mScriptVars.exists(ScriptVarsGame))
        nextCharacter->exportToScriptObjectC();
    const bool sameFloor = previous && previous->getFloor() == next->getFloor();
    updateBuildingStates(previous, *next, sameFloor);
    if (mPartyFollowMode)
    {
        CPartySystem* parties = CPartySystem::get();
        const CCharacterCommon* leader = previous ? previous : next;
        std::vector<CCharacterCommon*> members;
        if (parties && leader->getPartyID() != -1)
            members = parties->getPartyMembers(leader->getPartyID(), CCharacterCommon::Alive, false);
        if (previous && previous != next && !mInCombat && !smSuppressPartySwap &&
            tileOnMap(previous->getGridPos()) && tileOnMap(next->getGridPos()))
        {
            const TilePos previousTile = previous->getGridPos();
            const TilePos nextTile = next->getGridPos();
            // Off the map first, so that neither finds the other's tile taken.
            next->setGridPosRaw({-1, -1, nextTile.floor});
            next->setPos(previousTile, true);
            previous->setPos(nextTile, true);
            RTSUnit* from = previous->getClientUnit(false);
            if (from)
                for (RTSUnit* to : {next->getServerUnit(false), next->getClientUnit(false)})
                    if (to)
                    {
                        to->mFacing = from->mFacing;
                        to->setPosition(to->getPosition(), Point3F(0.0f, 0.0f, from->mFacing));
                    }
        }
        for (CCharacterCommon* member : members)
            stopShadowFollowing(*member);
    }
    if (!sameFloor && previous && gGameMap && gGameMap->isCreated())
        gGameMap->showFloorObjects(next->getFloor(), previous->getFloor());
    if (gGameMap && gGameMap->isCreated() && !gEditingMission)
        gGameMap->updateContainerProximityCollisions(next);
    if (CameraKRN* camera = CameraKRN::current())
    {
        if (camera->hasTrackChar())
            camera->trackChar(id);
        // In a fight the view glides to the member whose turn it is, the
        // eye following it, or stays where the player put it when the
        // options say so.
        if (!mControlByTurn || !mInCombat || mCombatPlacement)
            camera->lookAtChar(mControlledCharId, true);
        else if (Con::getVariableBool("$pref::Game::viewFollowsTurns", true))
            camera->glideToChar(mControlledCharId);
    }
    else
        CIO::error("%s", "OMG, can't find a camera!");
    if (mInCombat)
        (void)Con::evaluateText("updateButtons(true);");
}

void CGC::takeControlForTurn(std::int32_t id)
{
    mControlByTurn = true;
    setControlledChar(id);
    mControlByTurn = false;
}

void CGC::setNextControlledChar(bool reverse)
{
    if (mInCombat && !mCombatPlacement)
        return;
    const CCharacterCommon* pc = GetPC(false);
    if (!pc)
    {
        CIO::warning("%s - PC is not found", "CGC::setNextControlledChar");
        return;
    }
    const CPartySystem* parties = CPartySystem::get();
    if (pc->getPartyID() == -1 || !parties)
        return;
    std::vector<std::int32_t> ids = parties->getPartyMemberIDs(pc->getPartyID());
    if (ids.empty())
    {
        CIO::warning("%s - PC's party is empty.", "CGC::setNextControlledChar");
        return;
    }
    if (ids.size() == 1)
    {
        if (ids[0] != mControlledCharId)
            setControlledChar(ids[0]);
        return;
    }
    if (reverse)
        std::reverse(ids.begin(), ids.end());
    const auto current = std::find(ids.begin(), ids.end(), mControlledCharId);
    const bool found = current != ids.end();
    if (found)
        std::rotate(ids.begin(), current, ids.end());
    for (std::size_t i = found ? 1 : 0; i < ids.size(); ++i)
        if (getCharacter(ids[i], CCharacterCommon::Alive))
        {
            setControlledChar(ids[i]);
            return;
        }
}

void CGC::setCursor(std::int32_t index)
{
    // A slot that does not exist shows nothing and is not remembered.
    if (index < 0 || index >= CursorCount)
        return;
    if (index != mCurrentCursor)
        if (auto* canvas = dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas")))
            canvas->setCursor(dynamic_cast<GuiCursor*>(mCursors[index].getPointer()));
    mCurrentCursor = index;
}
