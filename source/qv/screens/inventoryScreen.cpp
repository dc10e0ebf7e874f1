// Opening and closing the inventory screen, the party buttons and the view of
// the shown member's body.
#include <string>

#include "console/compiler/scriptText.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "krn_common/gameIO.h"
#include "math/mSphere.h"
#include "qnr/gui/guiObjectView.h"
#include "qv/character/character.h"
#include "qv/gameLanguage.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/hudControls.h"
#include "qv/screens/invManager.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Runs the inventory screen on a working copy of one party member. ToggleInventory collects the
// party, makes the copy, opens the window, stops the time scale and draws everything;
// closeInventory carries out the queued journal on the real character and undoes that setup. In
// between, the refresh methods redraw icons, hints and buttons from mWorkingChar,
// mWorkingInventory and mJournal, so the copy must exist before any of them is called. Switching
// to another member rolls the queue back first and then copies the new one.
constexpr std::int32_t kInventoryWindow = 1;

void setTimeScale(bool running)
{
    (void)Con::evaluateText(running ? "$timeScale = 1;" : "$timeScale = 0;");
}

// The animation comes back at the speed it had (-1 keeps the stored one).
void restartUnitAnimation(RTSUnit& unit)
{
    unit.updateModel();
    (void)unit.restartAnimation(-1.0f);
}
} // namespace

// Opens the screen, or closes it when it is already open. The order matters: the party list is
// needed for the working copy, and the working copy for each refresh at the end. Every failure
// returns before the window opens and time stops.
void CInvManager::ToggleInventory()
{
    CWindowManager* windows = CWindowManager::get();
    CGC* controller = CGC::get();
    if (!windows || !controller)
        return;
    if (windows->getWindowState(kInventoryWindow))
    {
        closeInventory();
        return;
    }
    // Tested only after the closing branch, so a dialogue blocks opening the screen but not
    // closing it.
    if (windows->isInDialogue())
        return;
    // From here on the other screens are closed and the old journal is gone, even if a later check
    // stops the inventory from opening.
    windows->closeAllScreens();
    clearJournal();

    CCharacter* pc = findPlayerCharacter();
    if (!pc)
    {
        CIO::warning("%s - can't find PC.", "CInvManager::ToggleInventory");
        return;
    }
    // Only living members that really are CCharacter objects are listed; the cast drops the
    // others.
    mParty.clear();
    if (const CPartySystem* parties = CPartySystem::get())
        for (CCharacterCommon* member :
             parties->getPartyMembers(pc->getPartyID(), CCharacterCommon::Alive, false))
            if (auto* character = dynamic_cast<CCharacter*>(member))
                mParty.push_back(character);
    // Keeps the list from being empty, so the player character can be shown when the party system
    // is absent or returns nobody.
    if (mParty.empty())
        mParty.push_back(pc);

    CCharacterCommon* controlled = controller->getControlledChar();
    if (!controlled)
    {
        CIO::error("%s - CC not found.", "CInvManager::ToggleInventory");
        return;
    }
    // The screen starts on the controlled character. The index stays -1 when that character is not
    // in the list, and it is beginWorkingCopy that decides whether the screen can open.
    std::int32_t index = -1;
    for (std::size_t i = 0; i < mParty.size(); ++i)
        if (mParty[i] == controlled)
            index = std::int32_t(i);
    if (!beginWorkingCopy(mParty, index))
    {
        CIO::warning("%s - can't find inv screen active character.", "CInvManager::ToggleInventory");
        return;
    }

    (void)windows->ManagedScreenOpen(kInventoryWindow, true);
    setTimeScale(false);
    windows->filterClick(0, true);

    // Despite its name this is the combat flag. It shows and enables the action points, the action
    // list and the Apply and Reset buttons; in combat the first statement sent is
    // "IS_charAP.visible = 1;".
    const std::int32_t journalShown = inCombat() ? 1 : 0;
    for (const char* field : {"IS_charAP.visible", "IS_inv_actions.visible", "IS_button_Apply.visible",
                              "IS_button_Reset.visible", "IS_button_Apply.active", "IS_button_Reset.active"})
        (void)Con::evaluateFormatted("%s = %d;", field, journalShown);
    (void)Con::evaluateFormatted("InvScreenRefreshCharViewCamera(%f);", double(updateCharView()));
    // These read the working copy made above. The journal refresh returns at once outside combat,
    // where its controls are hidden.
    InvScreenRefreshStats();
    InvScreenRefreshItems(true, true, CWindowManager::currentItemFilter());
    InvScreenRefreshJournal();
    refreshCharButtons();
}

// Ends a pending drag, applies the queued actions, closes the window and hands control to the
// member shown. The journal has to run before the action points are refilled and before the
// working copy is ended.
void CInvManager::closeInventory()
{
    CWindowManager* windows = CWindowManager::get();
    CGC* controller = CGC::get();
    // A drag still under way ends here: picking changed nothing, and the
    // drop onto the list touches only the working copies, so the item stays
    // where it came from.
    if (windows->isItemPicked())
        windows->DropItem(true, 0);
    mDragSource = NoDragSource;
    // Fetched before the teardown, because the character is still needed for the journal, the
    // action points and the change of control.
    CCharacter* shown = getInvScreenActiveChar();
    // In combat the queue runs only if the member can pay for all of it: with 4 points and a cost
    // of 6 nothing is applied, not even the first action. Outside combat the cost is not checked.
    if (shown && !mJournal.empty() && (!inCombat() || shown->getAP() >= getJournalCost()))
        executeJournal(*shown);

    windows->filterClick(0, false);
    setTimeScale(true);
    windows->ManagedScreenClose(kInventoryWindow, true);
    CWindowManager::deleteNumberedControls("IS_item_", nullptr);

    if (shown && controller)
    {
        // The placement phase counts as combat: the points are kept there.
        if (!controller->mInCombat)
            shown->setAP(shown->getMaxAP());
        // The member last shown becomes the controlled one, in combat too; the comparison avoids a
        // needless switch.
        if (controller->mControlledCharId != shown->getID())
            controller->setControlledChar(shown->getID());
    }
    windows->updateInterface(false, false);
    // Units are refreshed after the journal so that their models can pick up the equipment it
    // changed. A member without a client unit is skipped.
    for (CCharacter* member : mParty)
        if (RTSUnit* unit = member ? member->getClientUnit(false) : nullptr)
            restartUnitAnimation(*unit);
    endWorkingCopy();
}

namespace
{
// The profile's name lives in a script global and is looked up on each call. Null means that the
// global is empty or names no such profile, and the callers then give up.
GuiControlProfile* itemsProfile()
{
    const String name(Con::evaluateText("return $IS_items_profile;").getText());
    GuiControlProfile* profile = nullptr;
    if (name.isEmpty() || !Sim::findObject(name.c_str(), profile))
        return nullptr;
    return profile;
}

// The icon and its warning when the picture did not load.
void showItemPicture(fbItemBitmapCtrl& icon, const CInvItem& item, bool keepExtension)
{
    icon.setBitmap(item.getImagePath(keepExtension).c_str());
    // Can only be judged after setBitmap, since the texture is what that call tried to load.
    icon.mShowWarning = icon.getBitmapTexture() == nullptr;
    icon.fillBadges(item, false);
}
} // namespace

// Draws the item list and the ten equipment slots. The list is recreated only when rebuild is
// true; the slots are redrawn on each call that gets past the checks, so a caller can refresh the
// equipment without touching the list or its scroll position.
void CInvManager::InvScreenRefreshItems(bool scrollToTop, bool rebuild, std::int32_t filter)
{
    if (!mWorkingChar)
    {
        CIO::warning("%s - unable to find PC.", "CInvManager::InvScreenRefreshItems");
        return;
    }
    GuiControlProfile* profile = itemsProfile();
    if (!profile)
    {
        CIO::warning("%s - couldn't find control profile for inventory list.",
                     "CInvManager::InvScreenRefreshItems");
        return;
    }
    if (rebuild)
    {
        // The old icons go first, because the new ones reuse the names from IS_item_0 upwards.
        CWindowManager::deleteNumberedControls("IS_item_", nullptr);
        GuiControl* holder = nullptr;
        if (Sim::findObject("IS_scroll_sizeholder", holder))
        {
            const std::int32_t width = holder->getExtent().x;
            // Sizes follow the holder's width and are cut to whole pixels. A width of 250 gives a
            // margin of 7, icons 236 wide and 101 high, and rows starting at 7, 108 and 209.
            const std::int32_t margin = std::int32_t(float(width) * 0.03f);
            const std::int32_t iconWidth = width - 2 * margin;
            const std::int32_t iconHeight = std::int32_t(float(iconWidth) * 0.43f);
            std::int32_t y = margin;
            std::int32_t shown = 0;
            for (std::size_t i = 0; i < mWorkingInventory.size(); ++i)
            {
                const CInvItem& item = mWorkingInventory[i];
                if (!item.isValid())
                {
                    CIO::warning("%s - invalid inv item %d.", "CInvManager::InvScreenRefreshItems",
                                 std::int32_t(item.id));
                    continue;
                }
                if (!typeMatchesFilter(item, filter))
                    continue;
                auto* icon = new fbItemBitmapCtrl;
                icon->assignProfile(profile);
                // The actions carry the position in the full working inventory, not the visible
                // row. If a filter hides the first four items, the icon IS_item_0 still sends
                // index 4.
                const std::int32_t index = std::int32_t(i);
                icon->setDataField(StringTable::get().insert("clickAction"), nullptr,
                                   String::format("apmsDragInvItem(1, %d);", index).c_str());
                icon->setDataField(StringTable::get().insert("mouseUpAction"), nullptr,
                                   String::format("apmsDropInvItem(1, %d);", index).c_str());
                icon->setDataField(StringTable::get().insert("rightClickAction"), nullptr,
                                   String::format("apmsStartInvContextMenu(1, %d);", index).c_str());
                // The hint code is the index plus one, which keeps positive codes for the list and
                // leaves the negative ones to the equipment slots; index 4 sends 5.
                icon->setDataField(StringTable::get().insert("overAction"), nullptr,
                                   String::format("apmsInvRefreshItemHint(%d);", index + 1).c_str());
                // 10500 is the code refreshItemHintByCode treats as no item, so leaving the icon
                // clears the hint.
                icon->setDataField(StringTable::get().insert("outAction"), nullptr,
                                   "apmsInvRefreshItemHint(10500);");
                const std::string name = "IS_item_" + std::to_string(shown);
                // An icon that could not be registered belongs to nobody yet and is deleted here.
                // The row counter does not advance, so the next item takes its name and its place.
                if (!icon->addToSim(name.c_str()))
                {
                    delete icon;
                    continue;
                }
                (void)Con::evaluateFormatted("%d.invIndex = %d;", std::int32_t(icon->getId()), index);
                holder->addObject(icon);
                icon->resize(Point2I(margin, y), Point2I(iconWidth, iconHeight));
                y += iconHeight;
                showItemPicture(*icon, item, false);
                // A single item shows no number, and items of type 10 show none whatever their
                // count.
                const bool countShown = item.count != 1 && item.getType() != 10;
                icon->setSlotText(fbItemBitmapCtrl::BottomRight,
                                  countShown ? std::to_string(item.count).c_str() : "");
                ++shown;
            }
            // The holder grows to fit the rows plus a margin above and below: three icons of 101
            // with a margin of 7 need 317 pixels. An empty list still keeps the two margins.
            holder->resize(holder->getPosition(), Point2I(width, shown * iconHeight + 2 * margin));
            GuiScrollCtrl* scroll = nullptr;
            if (Sim::findObject("IS_inv_scroll", scroll))
            {
                // Has to follow the holder's resize, so that the scroll range matches the new
                // content before the position is set.
                scroll->computeSizes();
                if (scrollToTop)
                    scroll->setScrollPosition(0, 0);
            }
        }
    }
    for (std::int32_t slot = 0; slot < 10; ++slot)
    {
        fbItemBitmapCtrl* icon = nullptr;
        const std::string name = "IS_equipped_" + std::to_string(slot);
        if (!Sim::findObject(name.c_str(), icon))
            continue;
        // The number in the control's name is also the equipment index, so IS_equipped_6 shows
        // slot 6.
        const CInvItem& item = mWorkingChar->getEquipment()[std::size_t(slot)];
        if (item.isSet())
            showItemPicture(*icon, item, true);
        else
        {
            // An empty slot loses the previous item's badges, warning and corner text; its bitmap
            // is not replaced but set to disabled below.
            icon->clearBadges();
            icon->mShowWarning = false;
            icon->setSlotText(fbItemBitmapCtrl::BottomLeft, "");
        }
        icon->setBitmapDisabled(item.isEmpty());
    }
}

// Rebuilds the list of queued actions and the cost line. It only works in combat; outside it the
// method returns before touching any control.
void CInvManager::InvScreenRefreshJournal()
{
    if (!mWorkingChar)
    {
        CIO::warning("%s - unable to find PC.", "CInvManager::InvScreenRefreshJournal");
        return;
    }
    if (!inCombat())
        return;
    CWindowManager::deleteNumberedControls("IS_journal_action_", nullptr);
    GuiControlProfile* profile = itemsProfile();
    if (!profile)
    {
        CIO::warning("%s - couldn't find control profile for inventory list.",
                     "CInvManager::InvScreenRefreshJournal");
        return;
    }
    GuiControl* holder = nullptr;
    if (Sim::findObject("IS_actions_sizeholder", holder))
    {
        // Same proportions as the item list. The width is read before the holder is resized
        // further down, so this pass lays out its icons by the old width.
        const std::int32_t width = holder->getExtent().x;
        const std::int32_t margin = std::int32_t(float(width) * 0.03f);
        const std::int32_t iconWidth = width - 2 * margin;
        const std::int32_t iconHeight = std::int32_t(float(iconWidth) * 0.43f);
        const GameLanguage* language = GameLanguage::get();
        std::int32_t shown = 0;
        for (std::size_t i = 0; i < mJournal.size(); ++i)
        {
            // The journal index and the visible row can differ, because empty actions and icons
            // that fail to register are skipped. The right click sends the journal index, while
            // the name and the position use the row.
            const InvAction& action = mJournal[i];
            if (action.item.isEmpty())
            {
                CIO::warning("%s - item is NULL", "CInvManager::InvScreenRefreshJournal");
                continue;
            }
            auto* icon = new fbItemBitmapCtrl;
            icon->assignProfile(profile);
            icon->setDataField(StringTable::get().insert("rightClickAction"), nullptr,
                               String::format("apmsRemoveInvAction(%d);", std::int32_t(i)).c_str());
            const std::string name = "IS_journal_action_" + std::to_string(shown);
            if (!icon->addToSim(name.c_str()))
            {
                delete icon;
                continue;
            }
            holder->addObject(icon);
            icon->resize(Point2I(margin, margin + shown * iconHeight), Point2I(iconWidth, iconHeight));
            icon->setBitmap(action.item.getImagePath(false).c_str());
            icon->mShowWarning = icon->getBitmapTexture() == nullptr;
            // Without the language object the icon gets an empty label instead of the action's
            // name.
            const String typeName =
                language ? language->getCollectionString("InvActionJournal", action.type) : String();
            icon->setSlotText(fbItemBitmapCtrl::BottomLeft, typeName.c_str());
            icon->setSlotText(fbItemBitmapCtrl::BottomRight,
                              String::format("%d AP", getActionCost(i)).c_str());
            ++shown;
        }
        GuiScrollCtrl* scroll = nullptr;
        const bool hasScroll = Sim::findObject("IS_inv_actions", scroll);
        // The holder takes the width of the scroll control when there is one, and otherwise keeps
        // its own.
        const std::int32_t contentWidth = hasScroll ? scroll->getExtent().x : width;
        holder->resize(holder->getPosition(), Point2I(contentWidth, shown * iconHeight + 2 * margin));
        if (hasScroll)
            scroll->computeSizes();
    }
    (void)Con::evaluateFormatted("IS_charAP.setText(\"%d/%d\");", getJournalCost(), mWorkingChar->getAP());
}

// Shows an item's texts, or hides the hover box and empties the fixed hint when there is no item.
// All three controls must exist, otherwise nothing is changed.
void CInvManager::refreshItemHint(const CInvItem* item)
{
    GuiControl* box = nullptr;
    GuiControl* hover = nullptr;
    GuiControl* hint = nullptr;
    if (!Sim::findObject("IS_hintbox_hover", box) || !Sim::findObject("IS_hint_hover", hover) ||
        !Sim::findObject("IS_hint", hint))
        return;
    // Descriptions can be long: they go to the controls as arguments, not
    // inside a statement text of limited length.
    if (item && item->isSet())
    {
        box->setVisible(true);
        hud::setControlText(*hover, item->getDescription(false, true).c_str());
        hud::setControlText(*hint, item->getDescriptionText().c_str());
    }
    else
    {
        box->setVisible(false);
        hud::setControlText(*hint, "");
    }
}

// Turns a script code into an item. Codes from 1 up are list entries, -1 to -10 are equipment
// slots 0 to 9, and 10500, 0 or a code out of range means no item. Code 5 is list index 4; code -7
// is slot 6.
void CInvManager::refreshItemHintByCode(std::int32_t code)
{
    const CInvItem* item = nullptr;
    if (mWorkingChar && code != 10500)
    {
        // The sign is tested before the cast to an unsigned size, where a negative code would turn
        // into a huge index.
        if (code >= 1 && std::size_t(code - 1) < mWorkingInventory.size())
            item = &mWorkingInventory[std::size_t(code - 1)];
        else if (code <= -1 && code >= -10)
            item = &mWorkingChar->getEquipment()[std::size_t(-code - 1)];
    }
    refreshItemHint(item);
}

// Updates the four member buttons. Buttons beyond the party's size are hidden, and names are
// quoted as script strings so that a quote mark in one cannot break the statement.
void CInvManager::refreshCharButtons()
{
    const bool combat = inCombat();
    for (std::int32_t i = 0; i < 4; ++i)
    {
        const bool exists = std::size_t(i) < mParty.size() && mParty[std::size_t(i)];
        bool selected = false;
        bool active = true;
        if (exists)
        {
            const CCharacter& member = *mParty[std::size_t(i)];
            (void)Con::evaluateFormatted("IS_CharBtn%d.setText(%s);", i,
                                         Con::quoteScriptString(member.getName()).c_str());
            // Compared by ID because the working character is a copy, so its address differs from
            // that of the party member.
            selected = mWorkingChar && member.getID() == mWorkingChar->getID();
            // In combat no member's button can be pressed, so these buttons cannot switch the
            // character there; otherwise all but the shown one can.
            active = !combat && !selected;
        }
        (void)Con::evaluateFormatted("IS_CharBtn%d.visible = %d;", i, exists ? 1 : 0);
        (void)Con::evaluateFormatted("IS_CharBtn%d.setActive(%d);", i, active ? 1 : 0);
        (void)Con::evaluateFormatted("IS_CharBtn%d.setBitmap(\"%s\");", i,
                                     selected ? "art/gui/panels/selection" : "art/gui/panels/invisible");
    }
}

// Gives the preview control the shape of the unit in the world and returns its bounding sphere
// radius, which the callers hand to the script that sets the camera. The result is 0 if the unit,
// its shape or the view is missing.
float CInvManager::updateCharView()
{
    RTSUnit* unit = mWorkingChar ? mWorkingChar->getClientUnit(false) : nullptr;
    auto* view = dynamic_cast<GuiObjectView*>(Sim::lookupObject("invCharView"));
    if (!unit || !view || !unit->getShapeInstance())
        return 0.0f;
    view->setObjectModel(unit->getShapeInstance());
    return unit->getObjBox().getBoundingSphere().radius;
}

void CInvManager::restartCharAnimation()
{
    RTSUnit* unit = mWorkingChar ? mWorkingChar->getClientUnit(false) : nullptr;
    if (!unit)
        return;
    // The flag is set only while the restart below runs, so it must be cleared on every path out
    // of here.
    mCharViewFlag = true;
    restartUnitAnimation(*unit);
    // The view draws the new equipment's skins at its next frame, not when
    // their counters would have come round again.
    if (TSShapeInstance* shape = unit->getShapeInstance())
        shape->markSkinsDirty();
    mCharViewFlag = false;
}

// Shows another member. The index is checked first, so a bad one leaves the queue and the current
// copy alone.
void CInvManager::showPartyMember(std::int32_t index)
{
    if (index < 0 || std::size_t(index) >= mParty.size() || !mParty[std::size_t(index)])
        return;
    // Rolls the working copies back to the state before the first action.
    removeAction(0);
    // Copying comes after the rollback, so the previous member's queued actions are not carried
    // over to the new copy. Everything below redraws from this copy.
    copyWorkingCharacter(*mParty[std::size_t(index)]);
    mActiveIndex = index;
    InvScreenRefreshStats();
    InvScreenRefreshJournal();
    refreshCharButtons();
    // Without a rebuild the list icons stay and only the equipment slots are redrawn for the new
    // member.
    InvScreenRefreshItems(false, false, CWindowManager::currentItemFilter());
    (void)Con::evaluateFormatted("InvScreenRefreshCharViewCamera(%f);", double(updateCharView()));
}

ConsoleFunction(apmsToggleInventory, void, 1, 1, "")
{
    if (CInvManager* manager = CInvManager::get())
        manager->ToggleInventory();
}

// The index counts from 0 in the party list built when the screen opened; showPartyMember ignores
// one that is out of range.
ConsoleFunction(apmsInvScreenShowPartyMember, void, 2, 2, "(partyIndex)")
{
    if (CInvManager* manager = CInvManager::get())
        manager->showPartyMember(static_cast<std::int32_t>(argv[1].getInt()));
}

// Returns the radius to the script, so the camera can be set from there as well; without a manager
// it is 0.
ConsoleFunction(updateInvCharView, float, 1, 1, "")
{
    CInvManager* manager = CInvManager::get();
    return manager ? manager->updateCharView() : 0.0f;
}

ConsoleFunction(freeInvCharView, void, 1, 1, "") {}

// Rebuilds the list under the current filter and leaves the scroll position where the player had
// it.
ConsoleFunction(apmsInvScreenRefresh, void, 1, 1, "")
{
    if (CInvManager* manager = CInvManager::get())
        manager->InvScreenRefreshItems(false, true, CWindowManager::currentItemFilter());
}

ConsoleFunction(apmsSetInvFilter, void, 2, 2, "(filter)")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->filterClick(static_cast<std::int32_t>(argv[1].getInt()), true);
}

// Receives the codes that the icons' over and out actions send.
ConsoleFunction(apmsInvRefreshItemHint, void, 2, 2, "(itemCode)")
{
    if (CInvManager* manager = CInvManager::get())
        manager->refreshItemHintByCode(static_cast<std::int32_t>(argv[1].getInt()));
}
