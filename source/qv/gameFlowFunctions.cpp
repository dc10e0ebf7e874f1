// The script functions that run a game: entering and leaving locations,
// starting play, quick saves, travel on the world map, moving characters and
// their items between districts, and asking about and changing characters.
// Each hands its work to the game controller, the world state, the
// characters and their units; without a game controller they do nothing.
//
// Names given by scripts (districts, containers, map locations, dialogues)
// are compared or stored, never pasted into script text.
#include <algorithm>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "krn_common/gameIO.h"
#include "krn_common/itemContainer.h"
#include "qv/character/character.h"
#include "qv/gameWorld.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// The first listed character with the id, whatever its liveness.
CCharacter* characterById(std::int32_t id)
{
    const CGC* controller = CGC::get();
    return controller ? dynamic_cast<CCharacter*>(controller->getCharacter(id, CCharacterCommon::Removed))
                      : nullptr;
}

/// Alive, or dead with a unit still on the map.
CCharacter* presentCharacterById(std::int32_t id)
{
    CCharacter* character = characterById(id);
    return character && !character->isRemoved() ? character : nullptr;
}

/// The listed character with the id, or null after the warning that names
/// the asking function.
CCharacter* listedOrWarn(std::int32_t id, const char* origin)
{
    CCharacter* character = characterById(id);
    if (!character)
        CIO::warning("%s - character %d not found.", origin, id);
    return character;
}

CCharacter* playerCharacter()
{
    const CGC* controller = CGC::get();
    if (!controller)
        return nullptr;
    for (CCharacterCommon* character : controller->mCharacters)
        if (character->isPC())
            return dynamic_cast<CCharacter*>(character);
    return nullptr;
}

std::int32_t intArg(ScriptValueRef* argv, std::int32_t argc, std::int32_t index, std::int32_t fallback)
{
    return index < argc ? static_cast<std::int32_t>(argv[index].getInt()) : fallback;
}

/// Adds the name unless an equal one is listed (add), else removes the first
/// equal entry; equal is byte for byte.
void changeMapLocationList(std::vector<String>& list, const String& name, bool add)
{
    const auto found = std::find(list.begin(), list.end(), name);
    if (add && found == list.end())
        list.push_back(name);
    else if (!add && found != list.end())
        list.erase(found);
}

/// A character's whole inventory and equipment as one list, equal items merged.
ItemList collectCarriedItems(const CCharacter& character)
{
    ItemList items;
    items.mItems = character.getInventory().mItems;
    for (const CInvItem& slot : character.getEquipment().mItems)
        if (!slot.isEmpty())
            (void)items.addInvItem(slot);
    return items;
}

/// Puts the items into the deposit of a district that is not loaded; false,
/// moving nothing, when no record and no Location knows the district.
bool depositInDistrict(CGC& controller, const String& district, const String& containerName,
                       const ItemList& items)
{
    constexpr const char* kOrigin = "cmoveItemsToContainer";
    DistrictState* state = controller.mWorldState.getDistrictState(district);
    if (!state)
    {
        // Without a world the district cannot be checked; its error has
        // been reported, and nothing is sent to a district nobody knows.
        if (!controller.mGameWorld)
            return false;
        if (!controller.mGameWorld->findLocation(district.c_str()))
        {
            CIO::warning("%s - no such district within the gameworld: %s", kOrigin, district.c_str());
            return false;
        }
        DistrictState added;
        added.name = district;
        controller.mWorldState.addDistrictState(added);
        state = controller.mWorldState.getDistrictState(district);
        if (!state)
            return false;
    }
    ContainerDeposit deposit;
    deposit.containerName = containerName;
    deposit.itemsToAdd = items;
    state->addDeposit(deposit);
    return true;
}

void emptyCharacter(CCharacter& character)
{
    character.getInventory().mItems.clear();
    for (CInvItem& slot : character.getEquipment().mItems)
        slot = CInvItem();
}
} // namespace

// ---- Game flow ------------------------------------------------------------------------

// connectQelGame() Leaves the current location and enters it again.
ConsoleFunction(connectQelGame, void, 1, 1, "")
{
    if (CGC* controller = CGC::get())
    {
        controller->endGame();
        controller->startGame();
    }
}

// startQelGameplay() Starts play in the entered location.
ConsoleFunction(startQelGameplay, void, 1, 1, "")
{
    if (CGC* controller = CGC::get())
        controller->startGameplay();
}

// disconnectQelGame() Leaves the location; the game's state is reset unless a mission switch is under way.
ConsoleFunction(disconnectQelGame, void, 1, 1, "")
{
    // Read first: leaving the location clears it.
    const bool missionSwitch = Con::getVariableBool("$Qel::MissionSwitch", false);
    CGC* controller = CGC::get();
    if (!controller)
        return;
    controller->endGame();
    if (!missionSwitch)
        controller->resetGame();
}

ConsoleFunction(isNewGame, bool, 1, 1, "")
{
    return Con::getVariableBool("$Qel::NewGame", true);
}

ConsoleFunction(isLoadedGame, bool, 1, 1, "")
{
    return Con::getVariableBool("$Qel::LoadedGame", false);
}

ConsoleFunction(isPcCreated, bool, 1, 1, "")
{
    return playerCharacter() != nullptr;
}

// getPcCharID() The player character's id; -1 when there is none.
ConsoleFunction(getPcCharID, std::int32_t, 1, 1, "")
{
    const CCharacter* pc = playerCharacter();
    return pc ? pc->getID() : -1;
}

// checkCharactersReady() Whether every present character's unit is ready to show.
ConsoleFunction(checkCharactersReady, bool, 1, 1, "")
{
    const CGC* controller = CGC::get();
    if (!controller)
    {
        CIO::test("%s", "CGC::checkCharactersReady");
        return true;
    }
    return controller->checkCharactersReady();
}

ConsoleFunction(isInCombat, bool, 1, 1, "")
{
    const CGC* controller = CGC::get();
    return controller && controller->mInCombat;
}

ConsoleFunction(isInDialogue, bool, 1, 1, "")
{
    const CWindowManager* windows = CWindowManager::get();
    return windows && windows->isInDialogue();
}

ConsoleFunction(apmsQuickSave, void, 1, 1, "")
{
    if (CGC* controller = CGC::get())
        controller->quickSave();
}

ConsoleFunction(apmsQuickLoad, void, 1, 1, "")
{
    if (CGC* controller = CGC::get())
        controller->quickLoad();
}

ConsoleFunction(SaveContainerItems, void, 1, 1, "")
{
    if (CGC* controller = CGC::get())
        controller->saveContainerItems();
}

// killGameVars() Replaces the game's script variables by an empty store holding only the stats.
ConsoleFunction(killGameVars, void, 1, 1, "")
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    controller->mScriptVars.destroy(ScriptVarsGame);
    controller->mScriptVars.create(ScriptVarsGame);
    if (const CCharacter* pc = playerCharacter())
        pc->exportToScriptObject();
    if (const auto* controlled = dynamic_cast<const CCharacter*>(controller->getControlledChar()))
        controlled->exportToScriptObjectC();
}

// setAchievement(name) Kept for the scripts; does nothing.
ConsoleFunction(setAchievement, void, 2, 2, "") {}

// ---- Locations and travel --------------------------------------------------------------

// moveCharToLocation(charID, fromDistrict, toDistrict[, markerName])
ConsoleFunction(moveCharToLocation, void, 4, 5, "")
{
    if (CGC* controller = CGC::get())
        controller->mWorldState.moveCharState(static_cast<std::int32_t>(argv[1].getInt()),
                                              String(argv[2].getText()), String(argv[3].getText()),
                                              String(argc > 4 ? argv[4].getText() : ""));
}

// rememberDistrictState() Records the current district, its living party left out.
ConsoleFunction(rememberDistrictState, void, 1, 1, "")
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    // The living party travels with the player.
    DistrictCaptureFlags flags;
    flags.includeLivingParty = false;
    (void)controller->mWorldState.rememberDistrictState(flags);
}

// revealMapLocation(name[, reveal])
ConsoleFunction(revealMapLocation, void, 2, 3, "")
{
    if (CGC* controller = CGC::get())
        changeMapLocationList(controller->mRevealedMapLocations, String(argv[1].getText()),
                              argc < 3 || argv[2].getBool());
}

// blockMapLocation(name[, block])
ConsoleFunction(blockMapLocation, void, 2, 3, "")
{
    if (CGC* controller = CGC::get())
        changeMapLocationList(controller->mBlockedMapLocations, String(argv[1].getText()),
                              argc < 3 || argv[2].getBool());
}

// setTravelingAllowed(allowed)
ConsoleFunction(setTravelingAllowed, void, 2, 2, "")
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    controller->setTravelingAllowed(argv[1].getBool());
}

// blockTraveling(block) Adds one block to travel, or takes one away.
ConsoleFunction(blockTraveling, void, 2, 2, "")
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    controller->blockTraveling(argv[1].getBool());
}

ConsoleFunction(getTravelingAllowed, bool, 1, 1, "")
{
    const CGC* controller = CGC::get();
    return controller && controller->canTravel();
}

// moveItemsToContainer(district, containerName[, charID])
ConsoleFunction(moveItemsToContainer, void, 3, 4, "")
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    const std::int32_t id = intArg(argv, argc, 3, 1);
    CCharacter* character = characterById(id);
    if (!character)
    {
        CIO::warning("%s - target character not found: %d", "cmoveItemsToContainer", id);
        return;
    }
    if (!controller->mGameWorld)
        CIO::error("%s", "GameWorld object doesn't exist!");
    const String district(argv[1].getText());
    const String containerName(argv[2].getText());
    const ItemList items = collectCarriedItems(*character);
    if (!district.equal(getCurrentDistrictName(), String::NoCase))
    {
        if (!depositInDistrict(*controller, district, containerName, items))
            return;
    }
    else
    {
        // A container of the loaded district holds its items in the list
        // the game controller keeps for it.
        auto* container = dynamic_cast<ItemContainer*>(Sim::lookupObject(containerName.c_str()));
        ItemList* held = container ? controller->getContainerItemlist(container) : nullptr;
        if (!held)
            return;
        held->addItems(items);
    }
    emptyCharacter(*character);
    if (RTSUnit* unit = character->getClientUnit(false))
    {
        unit->updateModel(false);
        (void)unit->restartAnimation(-1.0f);
    }
    if (CWindowManager* windows = CWindowManager::get())
        windows->updateInterface(true, true);
}

// ---- Characters --------------------------------------------------------------------------

// apmsSetPC(charID)
ConsoleFunction(apmsSetPC, void, 2, 2, "")
{
    if (CGC* controller = CGC::get())
        controller->setPC(static_cast<std::int32_t>(argv[1].getInt()));
}

// isAlive([charID])
ConsoleFunction(isAlive, bool, 1, 2, "")
{
    const CCharacter* character = listedOrWarn(intArg(argv, argc, 1, 1), "cisAlive");
    return character && character->isAlive();
}

// isDead([charID])
ConsoleFunction(isDead, bool, 1, 2, "")
{
    const CCharacter* character = listedOrWarn(intArg(argv, argc, 1, 1), "cisDead");
    return character && character->isDead();
}

// forceToCombat(charID) Brings a living character into the running combat.
ConsoleFunction(forceToCombat, void, 2, 2, "")
{
    const auto id = static_cast<std::int32_t>(argv[1].getInt());
    CCharacter* character = characterById(id);
    if (!character || !character->isAlive())
    {
        CIO::warning("%s - character %d is dead or not found.", "cforceToCombat", id);
        return;
    }
    if (CGC* controller = CGC::get(); controller->mInCombat)
        controller->mCombatTurn.addCharacter(*character, true);
}

// updateCharModel(charID) Rebuilds the character's model, body textures included.
ConsoleFunction(updateCharModel, void, 2, 2, "")
{
    const auto id = static_cast<std::int32_t>(argv[1].getInt());
    const CCharacter* character = presentCharacterById(id);
    if (!character)
    {
        CIO::warning("%s - char %d is not found.", "cupdateCharModel", id);
        return;
    }
    RTSUnit* unit = character->getClientUnit(false);
    if (!unit)
    {
        CIO::warning("%s - unit for char %d is not found.", "cupdateCharModel", id);
        return;
    }
    unit->updateModel(true);
}

// setCharacterRendered(charID, rendered)
ConsoleFunction(setCharacterRendered, void, 3, 3, "")
{
    const auto id = static_cast<std::int32_t>(argv[1].getInt());
    const CCharacter* character = presentCharacterById(id);
    if (!character)
    {
        CIO::warning("%s - character %d is not found.", "csetCharacterRendered", id);
        return;
    }
    if (RTSUnit* unit = character->getClientUnit(false))
        unit->setRenderEnabled(argv[2].getBool());
}

// assignDialogue(dialogueName, charID)
ConsoleFunction(assignDialogue, void, 3, 3, "")
{
    const auto id = static_cast<std::int32_t>(argv[2].getInt());
    CCharacter* character = presentCharacterById(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found.", "cassignDialogue", id);
        return;
    }
    character->setDialogueName(String(argv[1].getText()));
}
