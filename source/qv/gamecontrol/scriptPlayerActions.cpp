// The player's actions as the HUD's buttons and context menu call them:
// turning, taking control, talking, looting and the AI analyzer panel. The
// combat button and the walk to a point are in qv/combat/combatPlayerActions.cpp.
#include <cstdint>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/sim.h"
#include "gui/core/guiCanvas.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/combat/combatKitScript.h"
#include "qv/gamecontrol/dialogueManager.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/gamecontrol/scriptInterface.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace player_action_functions
{
using namespace GameScript;

// Carries script calls from buttons and the context menu to the game controller, the window
// manager and the dialogue manager. A command first finds its target, mostly through contextUnit,
// and then acts on it. Changes of control run through giveControlTo and item lists through
// lootFromList, while the analyzer commands share the mAiAnalyzed flag of the controller's
// characters. The window manager keeps plain pointers to what is looted, so those containers have
// to outlive the call that hands them over.
constexpr const char* AnalyzerName = "AI_Analyzer";

void closeContextMenu()
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->closeGameContextMenu();
}

// Entries of the controller's list that are no CCharacter fail the cast and are skipped. Without a
// controller nothing happens.
void clearAnalyzedEverywhere()
{
    if (const CGC* controller = CGC::get())
        for (CCharacterCommon* listed : controller->mCharacters)
            if (auto* character = dynamic_cast<CCharacter*>(listed))
                character->mAiAnalyzed = false;
}

GuiCanvas* gameCanvas()
{
    return dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas"));
}

/// The party member's id takes control and the HUD and input follow it.
void giveControlTo(std::int32_t id)
{
    // Both callers have checked that the controller exists; it is used here without a test.
    CGC* controller = CGC::get();
    // The id is set before the two refreshes, so that they already find the new character in
    // control.
    controller->setControlledChar(id);
    if (CWindowManager* windows = CWindowManager::get())
        windows->updateInterface(true, true);
    controller->updateInputState();
}

// Looks at the head of the command queue only. An empty queue answers false before getCmd(0) is
// reached, and a movement command with another code does not count.
bool firstCommandIsPlainMove(const CCharacter& character)
{
    if (character.getCmdCount() == 0)
        return false;
    const unitCmd& first = character.getCmd(0);
    return first.getCategory() == unitCmd::CategoryMovement && first.getCode() == unitCmd::CodeMove;
}

/// The loot screen shows the list as its one source.
void lootFromList(ItemList& list)
{
    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return;
    // Only the address is stored, so the list must stay alive while the loot screen uses it. The
    // callers pass a static copy and a member of the controller.
    windows->mLootList = &list;
    windows->ToggleLootScreen();
}

/// The copy of a named item list the loot screen works on, so looting it
/// leaves the game's list as it was.
ItemList& lootedItemlistCopy()
{
    // Static, because the window manager keeps its address after the command has returned. Each
    // apmsLootItemlist call reuses this one object.
    static ItemList sCopy;
    return sCopy;
}

ConsoleFunction(apsmRotateFromContext, void, 1, 1, "")
{
    // The cast gives null both for a missing target and for one that is no ShapeBase, so one test
    // covers both.
    const auto* target = dynamic_cast<ShapeBase*>(contextTarget());
    CCharacter* controlled = controlledChar();
    if (!target || !controlled)
        return;
    const Point3F position = target->getPosition();
    controlled->rotateTo(position.x, position.y, 2);
}

ConsoleFunction(apmsSetPcFromContextMenu, void, 1, 1, "")
{
    RTSUnit* unit = contextUnit();
    if (!unit)
    {
        closeContextMenu();
        return;
    }
    const CCharacter* character = unitChar(unit);
    if (!character || !CGC::get())
    {
        CIO::warning("%s - can't get a character.", "capmsSetPcFromContextMenu");
        return;
    }
    giveControlTo(character->getID());
    closeContextMenu();
}

// setPreferredControlledChar(index)
ConsoleFunction(setPreferredControlledChar, void, 2, 2, "")
{
    CGC* controller = CGC::get();
    const CPartySystem* parties = CPartySystem::get();
    if (!controller || !parties)
        return;
    // During combat the switch is allowed only while combatants are being placed.
    if (controller->mInCombat && !controller->mCombatPlacement)
        return;
    if (const CCharacter* controlled = controlledChar(); controlled && firstCommandIsPlainMove(*controlled))
    {
        combatKit::showMessage("msg_cant_switch_char_on_move");
        return;
    }
    const std::vector<std::int32_t> members = parties->getPartyMemberIDs(pcPartyId());
    // A default of -1 fails the range check below. With three members the valid indexes are 0 to
    // 2.
    const std::int32_t index = intArg(argc, argv, 1, -1);
    if (index < 0 || index >= static_cast<std::int32_t>(members.size()))
        return;
    const std::int32_t id = members[std::size_t(index)];
    // During placement control moves to the member, but the stored preference keeps its earlier
    // value.
    if (!controller->mCombatPlacement)
        controller->mPreferredControlledCharId = id;
    giveControlTo(id);
}

ConsoleFunction(apmsTalkToTarget, void, 1, 1, "")
{
    RTSUnit* unit = contextUnit();
    const CCharacter* character = unitChar(unit);
    // A unit without a character or with an empty dialogue name starts nothing; the menu is closed
    // in either case.
    if (character && !character->getDialogueName().isEmpty())
        if (CDialogueManager* dialogue = CDialogueManager::get())
            dialogue->StartDialogue(character->getDialogueName(), unit, String());
    closeContextMenu();
}

// apmsAnalyzeAI([characterId])
ConsoleFunction(apmsAnalyzeAI, void, 1, 2, "")
{
    CCharacter* chosen = argc > 1 ? aliveChar(intArg(argc, argv, 1, -1)) : unitChar(contextUnit());
    // Clearing comes before the null test, so a failed lookup leaves no listed character marked.
    // It also must precede the new mark, or it would wipe it.
    clearAnalyzedEverywhere();
    if (!chosen)
        return;
    chosen->mAiAnalyzed = true;
    GuiCanvas* canvas = gameCanvas();
    auto* panel = dynamic_cast<GuiControl*>(Sim::lookupObject(AnalyzerName));
    if (canvas && panel)
        canvas->pushDialogControl(panel, 0);
    closeContextMenu();
}

// debugCombatAI(flag)
ConsoleFunction(debugCombatAI, void, 2, 2, "")
{
    (void)boolArg(argc, argv, 1, false);
}

ConsoleFunction(apmsCloseAIAnalyzer, void, 1, 1, "")
{
    GuiCanvas* canvas = gameCanvas();
    auto* panel = dynamic_cast<GuiControl*>(Sim::lookupObject(AnalyzerName));
    if (canvas && panel)
        canvas->popDialogControl(panel);
    // Runs whether or not the panel was found, so the marks go even when there is nothing to pop.
    clearAnalyzedEverywhere();
}

// apmsLoot([unitId])
ConsoleFunction(apmsLoot, void, 1, 2, "")
{
    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return;
    // The given id replaces the context target before contextUnit is asked, and it stays there
    // after the call.
    if (argc > 1)
        windows->mContextTarget = static_cast<std::uint32_t>(intArg(argc, argv, 1, 0));
    RTSUnit* unit = contextUnit();
    if (!unit)
        return;
    windows->closeGameContextMenu();
    CCharacter* character = unitChar(unit);
    if (!character)
    {
        CIO::warning("%s - can't get a character.", "capmsLoot");
        return;
    }
    // These are the character's own containers, not copies as in apmsLootItemlist, so what is
    // taken is really gone from the character.
    windows->mLootSources[0] = &character->getInventory();
    windows->mLootSources[1] = &character->getEquipment();
    windows->mLootUnitId = unit->getId();
    windows->ToggleLootScreen();
}

// apmsLootItemlist(itemlistName)
ConsoleFunction(apmsLootItemlist, void, 2, 2, "")
{
    CGC* controller = CGC::get();
    const String name(textArg(argc, argv, 1));
    // A missing controller ends in the same warning as an unknown list name.
    const ItemList* list = controller ? controller->mItemlistDatabase.getList(name) : nullptr;
    if (!list)
    {
        CIO::warning("%s - itemlist %s wasn't loaded.", "capmsLootItemlist", name.c_str());
        return;
    }
    ItemList& copy = lootedItemlistCopy();
    // Assigned afresh on each call, so items taken from the copy earlier are back when the list is
    // opened again.
    copy = *list;
    lootFromList(copy);
}

ConsoleFunction(openGlobalStash, void, 1, 1, "")
{
    // The stash itself is handed over, so changes made on the loot screen last.
    if (CGC* controller = CGC::get())
        lootFromList(controller->mGlobalStash);
}

ConsoleFunction(apmsGetPcPosition, const char*, 1, 1, "")
{
    const CGC* controller = CGC::get();
    const CCharacterCommon* pc = controller ? controller->GetPC(true) : nullptr;
    if (!pc)
        return "";
    char text[15];
    std::snprintf(text, sizeof(text), "%d %d", pc->getGridPos().x, pc->getGridPos().y);
    // The buffer dies with this function, so the text goes into the engine's result storage before
    // a pointer to it is returned.
    return EngineAPI::storeScriptResult(String(text));
}
} // namespace player_action_functions
