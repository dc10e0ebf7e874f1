// The save/load screen: the saves of the user data folder listed in one
// rollout per play-through, newest first, and the Save, Load and Delete
// buttons' script functions.
#include <algorithm>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/fileSystemFunctions.h"
#include "gui/containers/guiRolloutCtrl.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/controls/guiStackCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/fbSaveItemCtrl.h"
#include "krn_common/gameIO.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/screens/windowManager.h"

namespace
{
const char* const RefreshOrigin = "CWindowManager::SaveScreenRefreshItems";

// Null both when nothing has the name and when the object found isn't a control, so callers test
// one result for both cases.
GuiControl* findControl(const char* name)
{
    return dynamic_cast<GuiControl*>(Sim::lookupObject(name));
}

// Looks up in two steps: the script variable holds the profile's name, and that name is then
// looked up. An unset variable or a wrong name ends in null, which makeControl accepts.
GuiControlProfile* profileNamed(const char* variable)
{
    return dynamic_cast<GuiControlProfile*>(Sim::lookupObject(Con::getVariableText(variable)));
}

void setField(SimObject& object, const char* field, const String& value)
{
    object.setDataField(StringTable::get().insert(field), nullptr, value.c_str());
}

/// A control of the class registered under the name and added to the
/// parent; null when it cannot be made.
template <class T>
T* makeControl(const String& name, GuiControl& parent, GuiControlProfile* profile)
{
    auto* control = new T;
    if (profile)
        control->assignProfile(profile);
    // Until registration succeeds nothing else holds the control, so a failure deletes it here.
    // Once it is registered, deleteListControls finds it by its numbered name.
    if (!control->addToSim(name.c_str()))
    {
        delete control;
        return nullptr;
    }
    parent.addObject(control);
    return control;
}

void deleteListControls()
{
    CWindowManager::deleteNumberedControls("SL_item_", "SL_rollout_");
    CWindowManager::deleteNumberedControls("SL_stack_", nullptr);
}

void clearSelectedSave()
{
    if (fbSaveItemCtrl* selected = fbSaveItemCtrl::selectedItem())
        selected->setSelected(false);
}

// A failed iron man run counts as an ordinary game again: the name can be edited, and saving goes
// through the overwrite question.
bool ironmanInProgress()
{
    const CGC* controller = CGC::get();
    return controller && controller->mIronMan && !controller->mIronManFailed;
}

bool canSaveNow()
{
    const CGC* controller = CGC::get();
    // Saving needs a running game outside combat and, below, a living player character; a missing
    // controller or character counts as no.
    if (!controller || !Con::getVariableBool("Qel::GameRunning", false) || controller->mInCombat)
        return false;
    const CCharacterCommon* pc = controller->GetPC(false);
    return pc && pc->isAlive();
}

/// The texts arrive as call arguments: a quote in a translated text cannot
/// end the statement early.
void askYesNo(const char* titleVariable, const char* textVariable, const char* yesCommand)
{
    // Copies are kept because the call array holds bare pointers, which must stay valid until the
    // call returns.
    const String title = Con::getVariableText(titleVariable);
    const String text = Con::getVariableText(textVariable);
    // The function's name is the first entry and is counted, so the 5 passed below must match the
    // array's length.
    const char* call[] = {"MessageBoxYesNo", title.c_str(), text.c_str(), yesCommand, ""};
    (void)Con::executeFunctionTexts(5, call);
}

void closeMainMenuIfOpen(CWindowManager& windows)
{
    // ToggleMainMenu would open a closed menu, hence the test. Closing it also brings back the
    // earlier canvas content and sets timeScale to 1.
    if (windows.getWindowState(WindowTable::MainMenuGui))
        windows.ToggleMainMenu();
}
} // namespace

// Opens or closes by the recorded window state, so a caller that only wants to close must check
// that state first. The list controls live only while the screen is open: they are built on
// opening and deleted on closing.
void CWindowManager::ToggleSaveLoadScreen()
{
    if (getWindowState(WindowTable::SaveLoadScreen))
    {
        ManagedScreenClose(WindowTable::SaveLoadScreen, true);
        clearSelectedSave();
        deleteListControls();
        // A question the screen asked (delete, overwrite) goes with it
        // unanswered: its answer would act on a list no longer shown.
        if (Con::functionExists("messageBoxDismiss"))
            (void)Con::evaluateText("messageBoxDismiss();");
        return;
    }
    // This screen is not marked open yet, so closeAllScreens skips it and does not call back into
    // this toggle. Opening must come before the refresh, because SaveScreenShowChoice does nothing
    // while the screen is marked closed.
    closeAllScreens();
    (void)ManagedScreenOpen(WindowTable::SaveLoadScreen, true);
    SaveScreenRefreshItems();
    (void)Con::evaluateText("SL_save_name.setText(\"\");");
    const bool ironman = ironmanInProgress();
    if (ironman)
        (void)Con::evaluateText("SL_save_name.setText(\"Iron Man\");");
    (void)Con::evaluateFormatted("SL_save_name.setActive(%d);", ironman ? 0 : 1);
    (void)Con::evaluateFormatted("SL_button_save.setActive(%d);", canSaveNow() ? 1 : 0);
    (void)Con::evaluateText("SL_button_load.setActive(1);");
    // The refresh also ends with this call, but returns before it when the scroll or stack control
    // is missing; the Delete button and status line are set here in that case too.
    SaveScreenShowChoice();
}

void CWindowManager::SaveScreenShowChoice()
{
    if (!getWindowState(WindowTable::SaveLoadScreen))
        return;
    const bool chosen = fbSaveItemCtrl::selectedInfo() != nullptr;
    (void)Con::evaluateFormatted("SL_button_delete.setActive(%d);", chosen ? 1 : 0);
    // With a save chosen the status is blank. Otherwise SL_item_0 tells whether the list has
    // entries, which works because item numbering starts at 0 on each refresh.
    const char* line = chosen ? nullptr : findControl("SL_item_0") ? "$SL_msg_choose_save" : "$SL_msg_no_saves";
    if (auto* status = dynamic_cast<GuiMLTextCtrl*>(findControl("SL_status")))
        status->setText(line ? Con::getVariableText(line) : "");
}

// Rebuilds the whole list from the files, dropping the selection. Each play-through becomes a
// rollout holding a stack, which holds one item per save.
void CWindowManager::SaveScreenRefreshItems()
{
    // The old controls go first, since the new ones take the same names, again from number 0.
    deleteListControls();
    clearSelectedSave();
    CGC::SaveListing listing;
    CGC::getAllSavefileInfos(listing);
    // Points into listing, so listing must stay alive and unchanged until the controls are built.
    std::vector<const std::vector<SavefileInfo>*> groups;
    for (auto& [gameId, saves] : listing)
    {
        // Newest first, so front() is the group's latest save, used below for group order and
        // caption. Saves with times 5 and 9 become 9, 5, and that group then goes ahead of one
        // whose latest is 7.
        std::stable_sort(saves.begin(), saves.end(),
                         [](const SavefileInfo& a, const SavefileInfo& b) { return a.time > b.time; });
        // Empty groups are left out; the sort and the loop below call front() without checking.
        if (!saves.empty())
            groups.push_back(&saves);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto* a, const auto* b) { return a->front().time > b->front().time; });

    GuiControlProfile* itemsProfile = profileNamed("$SL_items_profile");
    if (!itemsProfile)
        CIO::warning("%s - couldn't find save items GUI profile.", RefreshOrigin);
    GuiControlProfile* rolloutsProfile = profileNamed("$SL_rollouts_profile");
    if (!rolloutsProfile)
        CIO::warning("%s - couldn't find save rollouts GUI profile.", RefreshOrigin);
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(findControl("SL_scroll"));
    GuiControl* stack = findControl("SL_stack");
    // The old list is already gone at this point, so a missing control leaves the screen without
    // entries.
    if (!scroll || !stack)
    {
        CIO::warning("%s - scroll or content control not found.", RefreshOrigin);
        return;
    }
    // About seven items fit in the visible height. A scroll height of 700 gives items of 100 and a
    // spacing of 10; three saves then need a rollout of 10 * 4 + 3 * 100 = 340.
    const std::int32_t itemHeight = scroll->getExtent().y / 7;
    const std::int32_t spacing = itemHeight / 10;
    const std::int32_t width = stack->getExtent().x;

    const CGC* controller = CGC::get();
    const bool running = Con::getVariableBool("Qel::GameRunning", false);
    std::int32_t itemNumber = 0;
    GuiRolloutCtrl* firstRollout = nullptr;
    bool expandedAny = false;
    for (std::size_t g = 0; g < groups.size(); ++g)
    {
        const std::vector<SavefileInfo>& saves = *groups[g];
        const SavefileInfo& newest = saves.front();
        const std::int32_t count = std::int32_t(saves.size());
        auto* rollout = makeControl<GuiRolloutCtrl>(String::format("SL_rollout_%d", std::int32_t(g)), *stack,
                                                    rolloutsProfile);
        if (!rollout)
            continue;
        setField(*rollout, "autoCollapseSiblings", String("1"));
        (void)rollout->resize(rollout->getPosition(),
                              Point2I(width, spacing * (count + 1) + count * itemHeight));
        String caption = newest.pcName;
        if (caption.isEmpty())
            caption = Con::getVariableText("$SL_unnamed_char");
        // Tested last so that it overrides the character's name: game id 0 gets the prerelease
        // caption even when a name is stored.
        if (newest.gameId == 0)
            caption = Con::getVariableText("$SL_prerelease_char");
        setField(*rollout, "caption", caption);

        auto* group =
            makeControl<GuiStackControl>(String::format("SL_stack_%d", std::int32_t(g)), *rollout, nullptr);
        if (group)
        {
            setField(*group, "padding", String::format("%d", spacing / 2));
            setField(*group, "margin", String::format("%d", spacing / 2));
            // The items keep the width they are given, narrower than the stack.
            setField(*group, "changeChildSizeToFit", String("0"));
            for (const SavefileInfo& save : saves)
            {
                // Numbers run on across the groups: with two saves in the first and three in the
                // second, the second holds SL_item_2 to SL_item_4.
                auto* item = makeControl<fbSaveItemCtrl>(String::format("SL_item_%d", itemNumber++), *group,
                                                         itemsProfile);
                if (!item)
                    continue;
                // An Old save is marked as a problem too, although SaveScreenAskLoad still lets
                // the player load it after a question.
                const bool problem = save.status == SavefileInfo::Unreadable ||
                                     save.status == SavefileInfo::Old ||
                                     save.status == SavefileInfo::ModulesDiffer;
                item->setInfo(save, problem, save.gameId == 0);
                (void)item->resize(item->getPosition(), Point2I(width - 2 * spacing, itemHeight));
            }
        }
        // In a running game the rollout of the current play-through is opened; otherwise the first
        // group, which has the newest save.
        const bool current =
            running ? controller && std::uint32_t(newest.gameId) == controller->mPlaythroughId : g == 0;
        if (current)
            rollout->instantExpand();
        else
            rollout->instantCollapse();
        expandedAny = expandedAny || current;
        if (!firstRollout)
            firstRollout = rollout;
    }
    scroll->computeSizes();
    scroll->setScrollPosition(0, 0);
    // Covers a running game that has no saves yet, or whose rollout could not be made: the first
    // rollout made is opened instead.
    if (!expandedAny && firstRollout)
        firstRollout->instantExpand();
    SaveScreenShowChoice();
}

void CWindowManager::SaveScreenAskSave()
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    // An iron man game is saved without a name or an overwrite question.
    if (ironmanInProgress())
    {
        controller->ironManSave();
        SaveScreenRefreshItems();
        closeMainMenuIfOpen(*this);
        ToggleSaveLoadScreen();
        return;
    }
    GuiControl* field = findControl("SL_save_name");
    const char* value = field ? field->getValue() : nullptr;
    const String title = value ? String(value) : String();
    const String fileName = controller->makeSaveFileName(title, false);
    // The yes answer arrives later as a script call without arguments, so the file name and title
    // wait in these variables for SaveScreenSaveGame.
    Con::setVariableText("$Qel::Savefile", fileName.c_str());
    Con::setVariableText("$Qel::Savename", title.c_str());
    // Only an existing file needs the question. An empty file name also goes straight on, and
    // SaveScreenSaveGame refuses it with a warning.
    if (fileName.isEmpty() || !Quenor::FS::isFile(Quenor::Path(CGC::userDataFile(fileName))))
    {
        SaveScreenSaveGame();
        return;
    }
    askYesNo("$SL_overwrite_title", "$SL_overwrite_msg", "apmsButtonSaveConfirmed();");
}

void CWindowManager::SaveScreenSaveGame()
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    const String fileName = Con::getVariableText("$Qel::Savefile");
    const String title = Con::getVariableText("$Qel::Savename");
    // Only a save that reached the disk is announced as one.
    const bool saved = !fileName.isEmpty() && controller->writeSaveGame(fileName, title, 1);
    if (!saved)
        CIO::warning("%s - the game was not saved.", "CWindowManager::SaveScreenSaveGame");
    SaveScreenRefreshItems();
    closeMainMenuIfOpen(*this);
    // The check keeps the toggle from opening a screen that is already closed. A failed save
    // closes the screen as well; only the message is left out.
    if (getWindowState(WindowTable::SaveLoadScreen))
        ToggleSaveLoadScreen();
    if (saved)
        addTextboxMessage(String(Con::getVariableText("$SL_msg_save")));
}

void CWindowManager::SaveScreenAskLoad()
{
    const SavefileInfo* selected = fbSaveItemCtrl::selectedInfo();
    const CGC* controller = CGC::get();
    if (!selected || !controller)
        return;
    // An iron man run in progress cannot go back to its own saves; the request is dropped
    // silently. Iron man saves of another play-through pass this test.
    if (ironmanInProgress() && selected->ironman &&
        std::uint32_t(selected->gameId) == controller->mPlaythroughId)
        return;
    switch (selected->status)
    {
    case SavefileInfo::Unreadable:
        (void)Con::evaluateText("MessageBoxOK($SL_unreadable_save_title, $SL_unreadable_save_msg);");
        break;
    // Nothing is loaded yet: a yes runs SL_confirmLoad, which calls SaveScreenLoadGame.
    case SavefileInfo::Old:
        (void)Con::evaluateText(
            "MessageBoxYesNo($SL_old_save_title, $SL_old_save_msg, \"SL_confirmLoad();\");");
        break;
    case SavefileInfo::ModulesDiffer:
        (void)Con::evaluateText(
            "MessageBoxOK($SL_mismatched_mods_save_title, $SL_mismatched_mods_save_msg);");
        break;
    default:
        SaveScreenLoadGame();
        break;
    }
}

void CWindowManager::SaveScreenLoadGame()
{
    closeMainMenuIfOpen(*this);
    const SavefileInfo* selected = fbSaveItemCtrl::selectedInfo();
    CGC* controller = CGC::get();
    if (!selected || !controller)
        return;
    // Copied before the toggle below, which clears the selection and deletes the list items;
    // selected must not be used after that.
    const String fileName = selected->fileName;
    const String mission = selected->missionFile;
    if (getWindowState(WindowTable::SaveLoadScreen))
        ToggleSaveLoadScreen();
    controller->loadGame(fileName, mission);
    // Loaded from the title screen: the game goes on on the play screen,
    // as one loaded from the in-game menu does.
    GuiCanvas* canvas = getCanvas();
    GuiRTSTSCtrl* view = getPlayGui();
    if (canvas && view && canvas->getContent() != view && Con::getVariableBool("$Qel::GameRunning", false))
        (void)Con::evaluateText("showPlayScreen();");
}

void CWindowManager::SaveScreenDeleteSave()
{
    // Read when the answer comes, not when the question was asked, so the save selected at that
    // moment is the one deleted.
    const SavefileInfo* selected = fbSaveItemCtrl::selectedInfo();
    if (!selected)
        return;
    // The file name is tested for being empty before removePath runs, so no deletion is tried for
    // a save without one.
    const String path = CGC::userDataFile(selected->fileName);
    // A deletion that failed leaves the list as it is shown.
    if (!selected->fileName.isEmpty() && Quenor::FS::removePath(Quenor::Path(path)))
        SaveScreenRefreshItems();
}

// ---- Script functions of the screen's buttons.

ConsoleFunction(apmsToggleSaveLoadScreen, void, 1, 1, "")
{
    // Input state 2 blocks closing as well as opening. Without a controller the toggle is allowed.
    const CGC* controller = CGC::get();
    CWindowManager* windows = CWindowManager::get();
    if (windows && !(controller && controller->mInputState == 2))
        windows->ToggleSaveLoadScreen();
}

ConsoleFunction(apmsButtonSave, void, 1, 1, "")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->SaveScreenAskSave();
}

// Run by name from the command text in SaveScreenAskSave, so a rename must change both.
ConsoleFunction(apmsButtonSaveConfirmed, void, 1, 1, "")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->SaveScreenSaveGame();
}

ConsoleFunction(apmsButtonLoad, void, 1, 1, "")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->SaveScreenAskLoad();
}

ConsoleFunction(SL_confirmLoad, void, 1, 1, "")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->SaveScreenLoadGame();
}

ConsoleFunction(apmsButtonDeleteSave, void, 1, 1, "")
{
    // With nothing chosen there is nothing to confirm, so no question appears.
    if (!fbSaveItemCtrl::selectedInfo())
        return;
    askYesNo("$SL_delete_title", "$SL_delete_msg", "apmsButtonDeleteSaveConfirmed();");
}

ConsoleFunction(apmsButtonDeleteSaveConfirmed, void, 1, 1, "")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->SaveScreenDeleteSave();
}
