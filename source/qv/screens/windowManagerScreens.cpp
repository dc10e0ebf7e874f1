// The managed screens: opening and closing them on the canvas, closing
// them all, the in-game main menu and when a screen may open.
#include <algorithm>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/core/guiCanvas.h"
#include "krn_common/gameIO.h"
#include "qv/gamecontrol/dialogueManager.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/screens/alchemyScreen.h"
#include "qv/screens/craftScreen.h"
#include "qv/screens/invManager.h"

namespace
{
// Game-wide: the labels outlive any one manager, and scripts may set them
// before the game starts. Until the language file names them, the
// hand-slot menu still says what the entries do.
String gUsageStringReload("RELOAD");
String gUsageStringDrink("DRINK");

/// The play view when one lives, without the complaint getPlayGui makes
/// when the name is taken by something else.
GuiRTSTSCtrl* livePlayView()
{
    return dynamic_cast<GuiRTSTSCtrl*>(Sim::lookupObject("PlayGui"));
}

GuiControl* findScreen(const char* name)
{
    return dynamic_cast<GuiControl*>(Sim::lookupObject(name));
}
} // namespace

CWindowManager::CWindowManager()
{
    if (Con::isScriptEngineStarted())
    {
        Con::addVariable("usage_string_reload", TypeRealString, &gUsageStringReload);
        Con::addVariable("usage_string_drink", TypeRealString, &gUsageStringDrink);
    }
}

void CWindowManager::resetGameCursor()
{
    if (CGC* controller = CGC::get(); controller && controller->mCurrentCursor != 0)
        controller->setCursor(0);
}

bool CWindowManager::ManagedScreenOpen(std::int32_t id, bool coversWorld)
{
    const char* name = WindowTable::getWindowName(id);
    if (!name)
    {
        CIO::warning("%s - unknown screen.", "CWindowManager::ManagedScreenOpen");
        return false;
    }
    if (coversWorld)
        if (GuiRTSTSCtrl* view = livePlayView())
            view->mRenderWorld = false;
    GuiControl* screen = findScreen(name);
    if (screen)
    {
        if (GuiCanvas* canvas = getCanvas())
            canvas->pushDialogControl(screen, 0, false);
    }
    else
        CIO::warning("%s - GUI screen not found: %s", "CWindowManager::ManagedScreenOpen", name);
    // Marked open even without its screen, so that the matching close and
    // the availability rules still see it.
    mWindowOpen[id] = true;
    resetGameCursor();
    return screen != nullptr;
}

void CWindowManager::ManagedScreenClose(std::int32_t id, bool coversWorld)
{
    const char* name = WindowTable::getWindowName(id);
    if (!name)
    {
        CIO::warning("%s", "CWindowManager::setWindowState() - wrong ID.");
        return;
    }
    GuiRTSTSCtrl* view = livePlayView();
    if (coversWorld && view)
        view->mRenderWorld = true;
    if (GuiControl* screen = findScreen(name))
    {
        if (GuiCanvas* canvas = getCanvas())
            canvas->popDialogControl(screen);
    }
    else
        CIO::warning("%s - GUI screen not found: %s", "CWindowManager::ManagedScreenClose", name);
    mWindowOpen[id] = false;
    if (view)
        view->requestCursorRefresh();
}

void CWindowManager::closeScreen(std::int32_t id)
{
    switch (id)
    {
    case WindowTable::GameMenu:
        closeGameContextMenu();
        // A context menu without its own closing still leaves no mark.
        if (getWindowState(id))
            ManagedScreenClose(id, false);
        break;
    case WindowTable::InventoryScreen:
        // The inventory's own close commits or drops its journal and tears
        // down the working copies; a bare close would leave them behind.
        if (CInvManager* inventory = CInvManager::get();
            inventory && getWindowState(id) && inventory->getWorkingCharacter())
            inventory->ToggleInventory();
        else
            ManagedScreenClose(id, true);
        break;
    case WindowTable::CraftScreen:
        // Its own close hands a forged item to the inventory first.
        if (CCraftManager* craft = CCraftManager::get(); craft && getWindowState(id))
            craft->ToggleCraftScreen(CCraftManager::AnyMetal);
        else
            ManagedScreenClose(id, true);
        break;
    case WindowTable::DecomposeDlg:
        // Its own close clears the selection marks from the party's items.
        DecomposeScreenClose();
        if (getWindowState(id))
            ManagedScreenClose(id, false);
        break;
    case WindowTable::AlchemyScreen:
        // Its own close hands a made item to the inventory first.
        if (CAlchemyManager* alchemy = CAlchemyManager::get(); alchemy && getWindowState(id))
            alchemy->ToggleAlchemyScreen();
        else
            ManagedScreenClose(id, true);
        break;
    case WindowTable::VirtualItemListDesigner:
        // A toggle: only an open editor is closed by it.
        if (getWindowState(id))
            ToggleVirtualItemListScreen(false);
        break;
    case WindowTable::HealingScreen:
        ManagedScreenClose(id, true);
        updateInterface(false, false);
        break;
    // The sheet and the replacement screen are canvas contents, not dialogs:
    // their own closes bring the play view back and drop the shown members.
    case WindowTable::CharScreen:
        // A toggle: only an open sheet is closed by it.
        if (getWindowState(id))
            ToggleCharScreen();
        break;
    case WindowTable::ReplacePartyMemberScreen:
        ReplacePartyMemberScreenClose();
        break;
    // The loot and save/load toggles and the repair close undo what their
    // openings made: a bare pop would leave the body's equipment copies in
    // its inventory, the save list's controls and the repair icons behind,
    // and the world view off.
    case WindowTable::RightclickMenu:
        closeRightclickMenu();
        break;
    case WindowTable::LootScreen:
        if (getWindowState(id))
            closeLootScreen();
        break;
    case WindowTable::SaveLoadScreen:
        // A toggle: only an open screen is closed by it.
        if (getWindowState(id))
            ToggleSaveLoadScreen();
        break;
    case WindowTable::RepairDlg:
        RepairScreenClose();
        break;
    case WindowTable::DialogueScreen:
        // Ending the conversation closes its screen and tells the scripts.
        if (CDialogueManager* dialogue = CDialogueManager::get())
            dialogue->FinishDialogue(false);
        else
            ManagedScreenClose(id, true);
        break;
    default:
        ManagedScreenClose(id, false);
        break;
    }
}

void CWindowManager::closeAllScreens()
{
    // The main menu (0), character creation (3) and the options (13) are
    // closed only by their own screens.
    static constexpr std::int32_t kOrder[] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 17, 16};
    for (std::int32_t id : kOrder)
        if (getWindowState(id))
            closeScreen(id);
}

bool CWindowManager::isAnyWindowOpen() const
{
    return std::any_of(std::begin(mWindowOpen), std::end(mWindowOpen), [](bool open) { return open; });
}

bool CWindowManager::isAnyWindowOpenExcept(std::vector<std::int32_t> ids) const
{
    for (std::int32_t id = 0; id < WindowTable::WindowCount; ++id)
        if (mWindowOpen[id] && std::find(ids.begin(), ids.end(), id) == ids.end())
            return true;
    return false;
}

bool CWindowManager::isBlackScreenAwake() const
{
    return Con::evaluateText("return BlackOut.isAwake() || BlackSplash.isAwake();").getBool();
}

bool CWindowManager::isWindowAvailable(std::int32_t id)
{
    switch (id)
    {
    case 0:
        return !isInDialogue() && !isBlackScreenAwake();
    case 1:
    case 2:
    case 4:
    case 5:
    case 9:
        return !isInDialogue();
    case 3:
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
    case 16:
        return true;
    case 13:
        return !isAnyWindowOpen() || mWindowOpen[WindowTable::MainMenuGui] ||
               mWindowOpen[WindowTable::GameMenu] || mWindowOpen[WindowTable::RightclickMenu];
    default:
        CIO::warning("%s - unknown window %d", "CWindowManager::isWindowAvailable", id);
        return false;
    }
}

void CWindowManager::ToggleMainMenu()
{
    GuiCanvas* canvas = getCanvas();
    if (!canvas)
        return;
    if (mWindowOpen[WindowTable::MainMenuGui])
    {
        if (!mSavedContentName.isEmpty())
            if (GuiControl* content = findScreen(mSavedContentName.c_str()))
                canvas->setContent(content);
        Con::evaluateText("moveMap.push();");
        Con::setVariableFloat("timeScale", 1.0f);
        mWindowOpen[WindowTable::MainMenuGui] = false;
        CIO::test("Main menu toggled off.");
        return;
    }
    if (isInDialogue() || isBlackScreenAwake())
        return;
    const GuiControl* current = canvas->getContent();
    mSavedContentName = current && current->getName() ? String(current->getName()) : String();
    GuiControl* menu = findScreen("MainMenuGui");
    if (!menu)
    {
        CIO::warning("%s - couldn't find main menu GUI.", "CWindowManager::ToggleMainMenu");
        return;
    }
    canvas->setContent(menu);
    mWindowOpen[WindowTable::MainMenuGui] = true;
    resetGameCursor();
    if (Con::getVariableBool("$Qel::GameRunning"))
        Con::setVariableFloat("timeScale", 0.0f);
    Con::evaluateText("moveMap.pop();");
    CIO::test("Main menu toggled on.");
}

GuiCanvas* CWindowManager::getCanvas()
{
    if (SimObject* cached = mCanvas.getPointer())
        return static_cast<GuiCanvas*>(cached);
    auto* canvas = dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas"));
    if (!canvas)
        CIO::error("%s - Canvas not found.", "CWindowManager::getCanvas");
    mCanvas = canvas;
    return canvas;
}

ConsoleFunction(apmsToggleMainMenu, void, 1, 1, "() Opens or closes the in-game main menu.")
{
    const CGC* controller = CGC::get();
    CWindowManager* windows = CWindowManager::get();
    // Input state 2: the game holds the player's input.
    if (windows && !(controller && controller->mInputState == 2))
        windows->ToggleMainMenu();
}
