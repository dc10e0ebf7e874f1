// The play screen's pop-up menus: the list menu built from entries (hand
// slot actions, metals to reload, rotation, bodies to loot) and closing the
// play view's context menu.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "console/compiler/scriptText.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "core/strings/stringTable.h"
#include "gfx/gFont.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/fbHLMLTextCtrl.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "krn_common/fbTextCtrl.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gameLanguage.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/gamecontrol/scriptInterface.h"
#include "qv/screens/hudControls.h"
#include "qv/screens/hudMenus.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Highest control number that the hiding, resizing and closing loops visit. The loop that fills
// the menu does not use it and stops at the first number with no control.
constexpr std::int32_t kMenuControls = 22;
constexpr const char* kMenuOrigin = "CWindowManager::_startPlayguiMenu";

// The statement needs its own "return" to hand a value back. Text that does not start with a
// number, the empty text included, counts as 0.
std::int32_t evaluateInt(const char* statement)
{
    return std::atoi(Con::evaluateText(statement).getText());
}

// Adds a tenth to a measured text width and rounds to the nearest pixel: 57 becomes 62.7, then 63.
std::int32_t roundedScaled(std::uint32_t width)
{
    return std::int32_t(std::lround(1.1 * double(width)));
}

// Numbers are not padded, so "RM_item" and 3 give "RM_item3".
std::string numbered(const char* stem, std::int32_t number)
{
    return stem + std::to_string(number);
}

// Looked up on each call, so it follows the current language. Without a language it is empty and
// costs show as bare numbers.
String apSuffix()
{
    return hud::languageEntry("Main Panel", 1);
}

String costText(std::int32_t cost)
{
    return String((std::to_string(cost) + apSuffix().c_str()).c_str());
}

/// The numbered control of the menu; a missing one means the menu has no
/// more room (reported).
template <class T>
T* menuControl(const char* stem, std::int32_t number)
{
    const std::string name = numbered(stem, number);
    T* control = nullptr;
    if (!Sim::findObject(name.c_str(), control))
        CIO::warning("%s - playgui menu control not found %s. Probably reached menu items limit.", kMenuOrigin,
                     name.c_str());
    return control;
}

// Falls back to the top left corner when there is no canvas.
Point2I canvasCursor(CWindowManager& windows)
{
    GuiCanvas* canvas = windows.getCanvas();
    return canvas ? canvas->getRealCursorPos() : Point2I(0, 0);
}

} // namespace

// Takes the position as the point the menu rises from and changes it in place to the background's
// final top left corner, so callers pass a copy they can spare. Rows are filled and measured
// first, then the frame is sized from them, and only then is the menu opened. A missing profile,
// font, first row or background returns before the opening.
void CWindowManager::_startPlayguiMenu(const std::vector<PlayguiMenuItem>& items, Point2I& position)
{
    // The first row's profile supplies the font that measures every row.
    const std::string profileName = Con::evaluateText("return RM_item1.profile;").getText();
    GuiControlProfile* profile = nullptr;
    if (profileName.empty() || !Sim::findObject(profileName.c_str(), profile))
    {
        CIO::warning("%s - couldn't find control profile for the list item.", kMenuOrigin);
        return;
    }
    // The menu's controls sleep until it opens, so their profile may not
    // have loaded its font yet.
    if (profile->mFont.isNull())
        (void)profile->loadFont();
    // Fetched after the load above, so a font loaded just now is seen.
    GFont* font = profile->mFont.getPointer();
    if (!font)
    {
        CIO::warning("%s - couldn't find font profile for the list item, profile name is %s", kMenuOrigin,
                     profileName.c_str());
        return;
    }
    const std::int32_t rowHeight = std::int32_t(font->getHeight());
    const std::int32_t blank = font->getCharInfo(u' ').advance;
    // The first row keeps this position when it is resized below, so repeated openings start at
    // the same place.
    Point2I row(evaluateInt("return RM_item1.position.x;"), evaluateInt("return RM_item1.position.y;"));

    std::int32_t shown = 0;
    std::int32_t menuWidth = 0;
    for (const PlayguiMenuItem& item : items)
    {
        // Controls are numbered from 1, while shown counts the rows completed so far.
        const std::int32_t number = shown + 1;
        auto* entry = menuControl<fbHLMLTextCtrl>("RM_item", number);
        if (!entry)
            break;
        const std::int32_t entryWidth = roundedScaled(font->measureText(item.text.c_str()));
        entry->resize(row, Point2I(entryWidth, rowHeight));
        entry->setText(item.text.c_str());
        hud::setField(*entry, "command", item.command.c_str());
        hud::setField(*entry, "overActionOn", item.overActionOn ? "true" : "false");
        hud::setField(*entry, "overActionCmd", item.overActionCmd.c_str());
        hud::setField(*entry, "outActionCmd", item.outActionCmd.c_str());
        hud::setField(*entry, "mouseMoveAction", item.mouseMoveAction.c_str());
        entry->setVisible(true);

        // The cost control carries the same number as its entry and lies over the same row.
        auto* cost = menuControl<fbTextCtrl>("RM_item_ap", number);
        if (!cost)
            break;
        cost->setText(item.apText.c_str());
        cost->setVisible(!item.apText.isEmpty());
        cost->setPosition(row);
        // The same command as on the entry, so a click on the cost makes the same choice.
        hud::setField(*cost, "command", item.command.c_str());
        entry->linkTextCtrl(cost);
        // The widest row sets the menu's width. An entry measured at 100 and a cost at 20, with a
        // blank of 4, need 110 + 4 + 22 = 136. A row without a cost still counts the blank.
        menuWidth =
            std::max(menuWidth, entryWidth + blank + roundedScaled(font->measureText(item.apText.c_str())));
        // After the last row this is the y just below it, where the lower corner goes.
        row.y += rowHeight;
        ++shown;
    }
    if (shown == 0)
        return;
    // Hides what a longer menu may have left: with 3 entries, rows 4 to 22 disappear along with
    // their costs.
    for (std::int32_t number = shown + 1; number <= kMenuControls; ++number)
        Con::evaluateFormatted("RM_item%d.visible = 0; RM_item_ap%d.visible = 0;", number, number);

    // The corner closes the frame under the last row, and its height completes the menu's. With
    // the first row at y 10, three rows of 16 and a corner of 12, the corner sits at 58 and the
    // menu is 70 high.
    Con::evaluateFormatted("RM_corner_lwr.position = \"%d %d\";", 0, row.y);
    const std::int32_t menuHeight = row.y + evaluateInt("return RM_corner_lwr.extent.y;");

    GuiControl* background = nullptr;
    if (!Sim::findObject("RM_bg", background))
    {
        CIO::warning("%s - couldn't find a bg object", kMenuOrigin);
        return;
    }
    // The width of a "W" serves as the margin on each side of the rows.
    const std::int32_t letterW = font->getCharInfo(u'W').advance;
    background->setExtent(Point2I(menuWidth + 2 * letterW, menuHeight));
    // The menu grows upwards: a point at y 500 with a height of 70 puts the top at 430.
    position.y -= menuHeight;
    GuiCanvas* canvas = getCanvas();
    // A menu that would cross the canvas's right edge is moved to the left of the point. At x 950,
    // with a width of 164 on a canvas of 1024, it starts at 786. The background must already have
    // its new extent here.
    if (canvas && position.x + background->getExtent().x > canvas->getExtent().x)
        position.x -= background->getExtent().x;
    background->setPosition(position);

    // A second pass, because the common width is known only once all rows are measured. It makes
    // each row as wide as the widest one and clears any highlight kept from an earlier opening.
    for (std::int32_t number = 1; number <= kMenuControls; ++number)
    {
        GuiControl* control = nullptr;
        if (Sim::findObject(numbered("RM_item", number).c_str(), control))
        {
            control->setExtent(Point2I(menuWidth, rowHeight));
            if (auto* entry = dynamic_cast<fbHLMLTextCtrl*>(control))
                entry->setHighlighted(false);
        }
        if (Sim::findObject(numbered("RM_item_ap", number).c_str(), control))
            control->setExtent(Point2I(menuWidth, rowHeight));
    }
    openRightclickMenu();
}

// The window state is set even when the canvas or the menu is not found, and closeRightclickMenu
// resets it in the same way.
void CWindowManager::openRightclickMenu()
{
    GuiControl* menu = nullptr;
    if (GuiCanvas* canvas = getCanvas(); canvas && Sim::findObject("RightclickMenu", menu))
        canvas->pushDialogControl(menu, 0, false);
    setWindowState(WindowTable::RightclickMenu, true);
    resetGameCursor();
}

void CWindowManager::closeRightclickMenu()
{
    GuiControl* menu = nullptr;
    if (GuiCanvas* canvas = getCanvas(); canvas && Sim::findObject("RightclickMenu", menu))
        canvas->popDialogControl(menu);
    for (std::int32_t number = 1; number <= kMenuControls; ++number)
        Con::evaluateFormatted("RM_item%d.visible = 0;", number);
    setWindowState(WindowTable::RightclickMenu, false);

    // The entry under the pointer went without its leave, so the tooltip
    // it asked for (drawn inside the menu, or still waiting out its delay)
    // would stay over the play view: it goes back to the view, hidden,
    // however the menu closed (a choice, a click beside it, Escape).
    GuiControl* tooltip = nullptr;
    GuiControl* pan = nullptr;
    // Only a tooltip that sits inside the menu is moved. One that was never added to it keeps its
    // parent and is just hidden below.
    if (menu && Sim::findObject("PG_ItemTooltip", tooltip) && tooltip->getParent() == menu &&
        Sim::findObject("pg_pan", pan))
        pan->addObject(tooltip);
    // Both are reset, so that a request still waiting does not bring the tooltip up after the menu
    // has gone.
    mItemTooltipShown = false;
    mTooltipRequestTime = 0;
    // The test above may have stopped before looking the tooltip up, so it is looked up here if
    // still unset.
    if (tooltip || Sim::findObject("PG_ItemTooltip", tooltip))
        tooltip->setVisible(false);
}

// Besides removing the dialog, this pushes moveMap again and hides the optional entries, so the
// next opening starts with none of them showing.
void CWindowManager::closeGameContextMenu()
{
    GuiControl* menu = nullptr;
    if (GuiCanvas* canvas = getCanvas(); canvas && Sim::findObject("GameMenu", menu))
        canvas->popDialogControl(menu);
    setWindowState(WindowTable::GameMenu, false);
    Con::evaluateText("moveMap.push();");
    Con::evaluateText("GM_analyze_AI.visible = false;");
    Con::evaluateText("GM_set_PC.visible = false;");
    Con::evaluateText("GM_talk.visible = false;");
    Con::evaluateText("GM_openclose.visible = false;");
    Con::evaluateText("GM_loot.visible = false;");
}

// Builds the entries in a fixed order: attack modes, then reloads, then drinking. The list is
// empty without a controller, for a slot outside 0 to 9 or for an empty slot. Costs are filled in
// only during combat; an empty cost text makes _startPlayguiMenu hide the cost control.
std::vector<CWindowManager::PlayguiMenuItem> hud::handslotMenuEntries(CCharacter& character, std::int32_t slot)
{
    using PlayguiMenuItem = CWindowManager::PlayguiMenuItem;
    std::vector<PlayguiMenuItem> items;
    CGC* controller = CGC::get();
    if (!controller || slot < 0 || slot > 9)
        return items;
    const CInvItem& item = character.getEquipment()[std::size_t(slot)];
    if (item.isEmpty())
        return items;
    const bool inCombat = controller->mInCombat;

    if (item.isWeapon() || item.isShield())
    {
        // Asked of the character, not of this item: a shield in another slot also rules out the
        // attacks tested below.
        const bool holdsShield = character.getShield() != nullptr;
        const std::int32_t modes = std::int32_t(controller->mAttacks.size());
        for (std::int32_t mode = 0; mode < modes; ++mode)
        {
            // The mode is an index into the controller's attacks. The same number is tested
            // against the item and the disabled list and then written into the commands: slot 7
            // with mode 2 gives "setSlotUsageMode(7, 2);".
            if (!item.allowsAttack(mode) ||
                std::count(controller->mDisabledAttackModes.begin(), controller->mDisabledAttackModes.end(), mode) != 0)
                continue;
            const AttackData* attack = controller->getAttackData(mode);
            if (attack && (attack->tags & 0x10000u) != 0 && holdsShield)
                continue;
            PlayguiMenuItem entry;
            entry.text = item.getAttackString(mode);
            entry.command = String::format("setSlotUsageMode(%d, %d);", slot, mode);
            entry.overActionOn = true;
            entry.overActionCmd = String::format("apmsShowItemTooltip(%d, true);", mode);
            entry.outActionCmd = String("apmsHideItemTooltip();");
            entry.mouseMoveAction = String("apmsRenderItemTooltip();");
            if (inCombat)
                entry.apText = costText(item.getAttackApCost(mode, true));
            items.push_back(entry);
        }
    }

    if (item.getMagazineCapacity() > 0)
    {
        // One reload entry for each ammunition kind, however many stacks there are. Stacks of
        // kinds 1, 1 and 0 give two entries, 1 then 0, each described by the first stack of its
        // kind.
        bool kindListed[3] = {};
        const ItemList& inventory = *character.getInventoryInUse();
        for (std::size_t index = 0; index < inventory.size(); ++index)
        {
            const CInvItem& ammo = inventory[index];
            // Items that are not ammunition become -1, so the range test below rejects them and
            // also keeps the index into kindListed within 0 to 2.
            const std::int32_t kind = ammo.isAmmo() ? ammo.getAmmoKind() : -1;
            if (kind < 0 || kind > 2 || kindListed[kind])
                continue;
            kindListed[kind] = true;
            PlayguiMenuItem entry;
            entry.text = String::format("%s %s", hud::scriptGlobal("usage_string_reload").c_str(),
                                        ammo.getAmmoDescription(true).c_str());
            // The -1 stands where StartHandslotMetalMenu passes an inventory index: no particular
            // stack is named here.
            entry.command = String::format("apmsHandslotReloadWeapon(%d, -1, %d);", kind, slot);
            if (inCombat)
                entry.apText = costText(item.getReloadApCost());
            items.push_back(entry);
        }
    }

    if (item.getType() == 5)
    {
        PlayguiMenuItem entry;
        entry.text = hud::scriptGlobal("usage_string_drink");
        entry.command = String::format("apmsDrinkPotion(%d);", slot);
        if (inCombat)
            entry.apText = costText(item.getActionApCost(3));
        items.push_back(entry);
    }
    return items;
}

// Slots 0 to 5 pass the range check but have no image control, so a menu opens only for 6 to 9.
void CWindowManager::StartHandslotMenu(std::int32_t slot)
{
    if (slot < 0 || slot > 9)
    {
        CIO::warning("%s - invalid slot.", "CWindowManager::StartHandslotMenu");
        return;
    }
    CGC* controller = CGC::get();
    auto* character = controller ? dynamic_cast<CCharacter*>(controller->getControlledChar()) : nullptr;
    if (!character || character->getEquipment()[std::size_t(slot)].isEmpty())
        return;
    std::vector<PlayguiMenuItem> items = hud::handslotMenuEntries(*character, slot);

    // Indexed by slot minus 6: slot 6 is left_hand_image and slot 9 is slot2_image.
    static constexpr const char* kSlotControls[] = {"left_hand_image", "right_hand_image", "slot1_image",
                                                    "slot2_image"};
    fbItemBitmapCtrl* control = nullptr;
    // The slot test has to come first, as a lower slot would index before the start of the array.
    if (slot < 6 || !Sim::findObject(kSlotControls[slot - 6], control))
        return;
    // The menu rises from where the right button was pressed on the image, not from where the
    // cursor is now.
    Point2I position = control->mRightPressPoint;
    _startPlayguiMenu(items, position);
}

// Unlike the reload entries of handslotMenuEntries, this lists every stack of the kind separately,
// since stacks may differ in metal, coating and sharpening.
void CWindowManager::StartHandslotMetalMenu(std::int32_t ammoKind, std::int32_t slot)
{
    if (slot < 0 || slot > 9)
    {
        CIO::warning("%s - invalid slot.", "CWindowManager::StartHandslotMetalMenu");
        return;
    }
    CGC* controller = CGC::get();
    auto* character = controller ? dynamic_cast<CCharacter*>(controller->getControlledChar()) : nullptr;
    if (!character)
    {
        CIO::warning("%s - myPC is not found.", "CWindowManager::StartHandslotMetalMenu");
        return;
    }
    GameLanguage* language = GameLanguage::get();
    std::vector<PlayguiMenuItem> items;
    const ItemList& inventory = *character->getInventoryInUse();
    for (std::size_t index = 0; index < inventory.size(); ++index)
    {
        const CInvItem& ammo = inventory[index];
        if (!ammo.isAmmo() || ammo.getAmmoKind() != ammoKind)
            continue;
        std::string text =
            language ? language->getCollectionString(String("Metal Names"), ammo.properties[CInvItem::PropMetal]).c_str()
                     : "";
        // The cast matters: toupper is undefined for a negative char. The suffixes are added
        // afterwards and keep their own case.
        for (char& letter : text)
            letter = char(std::toupper(static_cast<unsigned char>(letter)));
        // The charges decide whether the suffix appears, while the number shown is the coating
        // property. Sharpening below works the same way with its bonus.
        if (ammo.properties[CInvItem::PropCoatingCharges] > 0)
            text += String::format(" (%s %d)", hud::scriptGlobal("ammo_poisoned").c_str(),
                              ammo.properties[CInvItem::PropCoating])
                        .c_str();
        if (ammo.properties[CInvItem::PropSharpened] > 0)
            text += String::format(" (%s %d)", hud::scriptGlobal("ammo_sharpened").c_str(),
                              ammo.properties[CInvItem::PropSharpenBonus])
                        .c_str();
        PlayguiMenuItem entry;
        entry.text = String(text.c_str());
        // Carries the stack's index in the inventory, not its row in the menu: stacks at 2 and 5
        // fill rows 1 and 2, but their commands pass 2 and 5.
        entry.command = String::format("apmsHandslotReloadWeapon(%d, %d, %d);", ammoKind, std::int32_t(index), slot);
        items.push_back(entry);
    }
    Point2I position = canvasCursor(*this);
    _startPlayguiMenu(items, position);
}

void CWindowManager::startCombatRotateMenu(float x, float y)
{
    PlayguiMenuItem entry;
    entry.text = hud::scriptGlobal("combat_rotate_menu");
    entry.command = String::format("apmsCombatRotate(%f, %f);", double(x), double(y));
    // The cost is a fixed 1 and is shown without asking whether combat is on.
    entry.apText = costText(1);
    Point2I position = canvasCursor(*this);
    _startPlayguiMenu({entry}, position);
}

// Objects that are not units with a CCharacter are skipped, and no menu opens if none remain. The
// position comes by value because _startPlayguiMenu changes it.
void CWindowManager::startLootChoiceMenu(const std::vector<SimObject*>& objects, Point2I position)
{
    std::vector<PlayguiMenuItem> items;
    for (SimObject* object : objects)
    {
        auto* unit = dynamic_cast<RTSUnit*>(object);
        auto* character = unit ? dynamic_cast<CCharacter*>(unit->getCharacter()) : nullptr;
        if (!character)
            continue;
        PlayguiMenuItem entry;
        entry.text = String::format("%s (%.1f lbs)", character->getName(), double(character->getWeight()));
        // The command names the unit's id, although the name and weight come from its character.
        entry.command = String::format("apmsLoot(%u);", unit->getId());
        items.push_back(entry);
    }
    _startPlayguiMenu(items, position);
}

ConsoleFunction(apmsHandslotRightClick, void, 2, 2, "(slot) Opens the hand slot's menu.")
{
    // A missing argument falls back to 0, which the range test below rejects.
    const std::int32_t slot = GameScript::intArg(argc, argv, 1, 0);
    CGC* controller = CGC::get();
    CWindowManager* windows = CWindowManager::get();
    if (!controller || !windows || controller->mInputState != CGC::InputFree || slot < 6 || slot > 9)
        return;
    auto* character = dynamic_cast<CCharacter*>(controller->getControlledChar());
    if (!character || character->getEquipment()[std::size_t(slot)].isEmpty())
        return;
    // The menu opens first and the tooltip is then moved into it; closeRightclickMenu later gives
    // it back to pg_pan.
    windows->StartHandslotMenu(slot);
    windows->updateInterface(true, true);
    // The tooltip of the menu's attack entries has to draw above the menu.
    Con::evaluateText("rightclickmenu.add(PG_ItemTooltip);");
}
