// The inventory screen's right-click menu: the entries an item offers and
// the commands behind them, each changing the working copies and queueing
// the matching action for the real character.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>

#include "console/compiler/scriptText.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gfx/gFont.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/fbHLMLTextCtrl.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gameLanguage.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/gamecontrol/scriptInterface.h"
#include "qv/items/invItemInfo.h"
#include "qv/screens/hudControls.h"
#include "qv/screens/invManager.h"

namespace
{
constexpr const char* kContextMenuOrigin = "CInvManager::StartContextMenu";
// Upper number of the RM_item and RM_item_ap controls that openCentredMenu resets before it shows
// the menu. The fill loop there doesn't use it; it stops at the first RM_item name it can't find.
constexpr std::int32_t kContextMenuControls = 10;

String upperText(const String& text)
{
    std::string upper = text.c_str();
    // Works byte by byte in place. The cast matters because toupper is undefined for negative
    // values, which a plain char can hold for bytes above 127.
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return String(upper.c_str());
}

// Replaces each occurrence of the tag in place. The tag must not be empty, since an empty one
// matches at every position and the loop would not end.
void replaceAll(std::string& text, const char* tag, const std::string& value)
{
    const std::string key = tag;
    // The search resumes behind the inserted value, so a value that contains the tag itself is not
    // expanded again. With "A <ammo>" and the value "BOLT", the match is at 2 and the next search
    // starts at 6.
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

// Item types that get an equip entry in the inventory and a remove entry when worn.
// contextMenuEntries tests this first, so a type listed here skips the ammunition and use
// branches.
bool equipsByMenu(std::int32_t type)
{
    switch (type)
    {
    case 1:
    case 3:
    case 6:
    case 7:
    case 8:
    case 9:
    case 13:
        return true;
    default:
        return false;
    }
}

// A hand holding a ranged weapon with nothing loaded takes the ammunition.
bool handTakesAmmo(const CInvItem& weapon)
{
    if (!weapon.isValid() || !weapon.isWeapon() || !weapon.isWeaponRanged())
        return false;
    // Either sign of an empty weapon is enough: no ammunition id, or a count of zero or less even
    // though an id is still stored.
    return weapon.properties[CInvItem::PropAmmoId] == 0 || weapon.properties[CInvItem::PropAmmoCount] <= 0;
}

// Items used on a weapon: whetstones, and coatings whose modifier, apart
// from its second bit, is clear.
bool usedOnWeapons(const CInvItem& item)
{
    const std::int32_t type = item.getType();
    // Masking out the value 2 lets modifiers 0 and 2 pass, while 1 and 3 leave a bit set and fail.
    return type == ItemType::Tool || (type == ItemType::Alchemy && item.getAlchemyKind() == 3 &&
                                      (item.properties[CInvItem::PropAlchemyModifier] & ~2) == 0);
}

// True in running combat but not while the combatants are still being placed. Armour can therefore
// be changed or dropped from the menu during placement, and also when there is no controller.
bool contextInCombat()
{
    const CGC* controller = CGC::get();
    return controller && controller->mInCombat && !controller->mCombatPlacement;
}

void closeContextMenu()
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->closeRightclickMenu();
}

void refreshHudPanel()
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->updateInterface(true, true);
}
} // namespace

// Takes a plain index into the working inventory or the equipment, not an extended one. The result
// points into that list, so it must not be kept across a change to the list. Null means no working
// character or an index out of range; an item that is returned may still be empty or invalid,
// which callers check themselves.
const CInvItem* CInvManager::contextItem(bool fromInventory, std::int32_t index) const
{
    if (!mWorkingChar)
        return nullptr;
    const ItemList& list = fromInventory ? mWorkingInventory : mWorkingChar->getEquipment();
    if (index < 0 || std::size_t(index) >= list.size())
        return nullptr;
    return &list[std::size_t(index)];
}

// Builds the menu as pairs of text and script command, changing no item. The commands carry the
// index as it is now, so the menu is valid as long as the working lists keep their order. An empty
// result means there is nothing to show.
std::vector<CInvManager::ContextEntry> CInvManager::contextMenuEntries(bool fromInventory, std::int32_t index)
{
    std::vector<ContextEntry> entries;
    const CInvItem* found = contextItem(fromInventory, index);
    if (!found || found->isEmpty())
        return entries;
    const CInvItem item = *found;
    // Dereferencing is allowed here because contextItem returns null without a working character,
    // and that case has already left the method.
    CCharacter& character = *mWorkingChar;
    const ItemList& equipment = character.getEquipment();
    const auto add = [&entries](const char* textName, String command) {
        entries.push_back({hud::scriptGlobal(textName), std::move(command)});
    };
    const std::int32_t from = fromInventory ? 1 : 0;
    const std::int32_t type = item.getType();

    if (equipsByMenu(type))
    {
        // Inventory items offer equipping and worn ones removal. A locked worn item gets neither
        // entry, and the drop entry further down leaves it out as well.
        if (fromInventory)
            add("$inv_usage_string_equip", String::format("apmsInvContextEquip(%d);", index));
        else if (!item.isLocked())
            add("$inv_usage_string_remove", String::format("apmsInvContextRemove(%d);", index));
    }
    else if (type == ItemType::Ammo && fromInventory)
    {
        // Equipment slots 6 and 7 are the two hands. If both can take ammunition, the player gets
        // one entry for each; if one can, a single entry names that slot. With ammunition at index
        // 12 and just slot 7 empty, the command is "apmsInvContextReload(12, 7);".
        const bool left = handTakesAmmo(equipment[6]);
        const bool right = handTakesAmmo(equipment[7]);
        if (left && right)
        {
            add("$inv_usage_string_reload_left", String::format("apmsInvContextReload(%d, %d);", index, 6));
            add("$inv_usage_string_reload_right", String::format("apmsInvContextReload(%d, %d);", index, 7));
        }
        else if (left || right)
            add("$inv_usage_string_reload",
                String::format("apmsInvContextReload(%d, %d);", index, left ? 6 : 7));
    }
    else if (type == 4 || type == ItemType::Alchemy || type == ItemType::Tool)
    {
        if (usedOnWeapons(item))
        {
            // One entry for each equipped weapon the item fits, so with no fitting weapon there is
            // no use entry at all.
            for (const std::int32_t slot : CCharacter::getWeaponSlots())
            {
                const CInvItem& weapon = equipment[std::size_t(slot)];
                if (!weapon.isValid() || !weapon.isWeapon() || !item.canBeUsedOn(weapon))
                    continue;
                const String text =
                    String::format("%s %s", hud::scriptGlobal("inv_usage_string_use_on").c_str(),
                                   upperText(weapon.getName()).c_str());
                // The 0 says that the target is equipped, and the slot is passed plain. An item at
                // inventory index 5 used on slot 6 gives "apmsInvContextUse(1, 5, 0, 6);", and
                // contextUse turns that 6 into the extended index -7.
                entries.push_back(
                    {text, String::format("apmsInvContextUse(%d, %d, 0, %d);", from, index, slot)});
            }
        }
        else if (type != ItemType::Alchemy || character.canUseItem(item))
            add("inv_usage_string_use", String::format("apmsInvContextUse(%d, %d);", from, index));
    }

    const std::int32_t capacity = item.getMagazineCapacity();
    // Weapons of class 6 list the inventory's ammunition on their own menu, unlike other ranged
    // weapons, which are reloaded from the ammunition's menu. A weapon filled to its capacity
    // lists none.
    if (type == ItemType::Weapon && item.getWeaponClass() == 6 && capacity > 0 &&
        item.properties[CInvItem::PropAmmoCount] != capacity)
    {
        // Keeps the inventory index with the sort keys. Sorting moves the options out of inventory
        // order, and both the text and the command still need the item's real position.
        struct XbowAmmoOption
        {
            std::int32_t index, kind, metal;
            bool poisoned, sharpened;
        };
        std::vector<XbowAmmoOption> options;
        for (std::size_t i = 0; i < mWorkingInventory.size(); ++i)
        {
            const CInvItem& ammo = mWorkingInventory[i];
            if (!ammo.isValid())
            {
                CIO::warning("%s - invalid inv item %d.", kContextMenuOrigin, std::int32_t(ammo.id));
                continue;
            }
            if (ammo.getType() != ItemType::Ammo)
                continue;
            options.push_back({std::int32_t(i), ammo.getAmmoKind(), ammo.properties[CInvItem::PropMetal],
                               ammo.properties[CInvItem::PropCoatingCharges] > 0,
                               ammo.properties[CInvItem::PropSharpened] > 0});
        }
        // Orders by kind, then by metal, and the stable sort leaves equal entries in inventory
        // order. Kind and metal pairs (2,1), (1,3), (1,1) come out as (1,1), (1,3), (2,1).
        std::stable_sort(options.begin(), options.end(),
                         [](const XbowAmmoOption& a, const XbowAmmoOption& b)
                         { return std::tie(a.kind, a.metal) < std::tie(b.kind, b.metal); });
        // Read once: the texts stay as the first menu found them.
        if (!mXbowTextsRead)
        {
            mXbowTextsRead = true;
            mXbowFormat = hud::scriptGlobal("$inv_usage_reload_xbow_format");
            mPoisonedWord = hud::scriptGlobal("ammo_poisoned");
            mSharpenedWord = hud::scriptGlobal("ammo_sharpened");
        }
        const std::string format = mXbowFormat.c_str();
        const std::string poisonedWord = mPoisonedWord.c_str();
        const std::string sharpenedWord = mSharpenedWord.c_str();
        for (const XbowAmmoOption& option : options)
        {
            const CInvItem& ammo = mWorkingInventory[std::size_t(option.index)];
            // Each option starts from a fresh copy of the format, as the replacements below use up
            // its tags.
            std::string text = format;
            replaceAll(text, "<ammo>", upperText(ammo.getAmmoDescription(true)).c_str());
            replaceAll(text, "<metal>", upperText(hud::languageEntry("Metal Names", option.metal)).c_str());
            replaceAll(text, "<amount>", std::to_string(ammo.count));
            // An uncoated stack replaces the tag with nothing, so the raw tag doesn't show. For a
            // coating value of 5 the result is the word and the number in brackets, as in "(WORD
            // 5)".
            replaceAll(text, "<poisoned>",
                       option.poisoned ? "(" + poisonedWord + " " +
                                             std::to_string(ammo.properties[CInvItem::PropCoating]) + ")"
                                       : std::string());
            replaceAll(text, "<sharpened>",
                       option.sharpened
                           ? "(" + sharpenedWord + " " +
                                 std::to_string(ammo.properties[CInvItem::PropSharpenBonus]) + ")"
                           : std::string());
            // Shows the room left in the magazine, not its full size: a capacity of 6 with 2
            // loaded gives 4.
            replaceAll(text, "<capacity>",
                       std::to_string(capacity - item.properties[CInvItem::PropAmmoCount]));
            // The argument order differs from the other commands here: the crossbow's index comes
            // before the flag for where it lies. apmsInvContextReloadXbow reads them in this
            // order, so both must change together.
            entries.push_back({String(text.c_str()), String::format("apmsInvContextReloadXbow(%d, %d, %d);",
                                                                    index, from, option.index)});
        }
    }

    // Asked of whatever item was clicked, without a type test. An item without valid loaded
    // ammunition, or with a count of zero, simply gets no entry.
    const CInvItem loaded = item.getLoadedAmmo();
    if (loaded.isValid() && loaded.count > 0)
        add("$inv_usage_string_unload", String::format("apmsInvContextUnload(%d, %d);", from, index));
    if (!item.cannotBeDropped() && !item.isLocked())
        add("$inv_usage_string_drop", String::format("apmsInvContextAskForDrop(%d, %d);", from, index));
    // The info can be null, so both uses below test it first. They treat a missing controller
    // differently: the schematic entry needs one to know what is already learned, while the
    // interact entry is left out just when a controller reports combat, placement included.
    const InvItemInfo* info = item.getInfo(false);
    const CGC* controller = CGC::get();
    if (info && info->isSchematic != 0 && controller && !controller->hasKnownSchematic(std::int32_t(item.id)))
        add("$inv_usage_string_add_schematic", String::format("apmsInvAddSchematic(%d, %d);", from, index));
    // The script is item data: it goes into the command as one quoted
    // argument, run only when the player picks the entry.
    if (info && info->secondText[0] != 0 && !(controller && controller->mInCombat))
        add("$inv_usage_string_interact",
            String::format("apmsInvScreen_Interact(%s, %d, %d);",
                           Con::quoteScriptString(info->secondText).c_str(), from, index));
    return entries;
}

// Opens the menu at the cursor, or does nothing if the item offers no entries or there is no
// window manager. Problems found while laying out the menu are reported as warnings.
void CInvManager::StartContextMenu(bool fromInventory, std::int32_t index)
{
    const std::vector<ContextEntry> entries = contextMenuEntries(fromInventory, index);
    if (CWindowManager* windows = CWindowManager::get(); windows && !entries.empty())
        windows->openCentredMenu(entries, kContextMenuOrigin, false);
}

// Fills the prepared controls RM_item1, RM_item2 and so on from top to bottom, sizes the
// background around them, centres it on the mouse and opens the menu. The origin names the caller
// in messages, and asErrors picks whether they are errors or warnings. If a needed object is
// missing, it returns without opening.
void CWindowManager::openCentredMenu(const std::vector<LootMenuEntry>& entries, const char* origin,
                                     bool asErrors)
{
    void (*report)(const char*, ...) = asErrors ? &CIO::error : &CIO::warning;
    // The first item control's profile supplies the font that measures all entries, so the other
    // item controls are expected to use the same one.
    const std::string profileName = Con::evaluateText("return RM_item1.profile;").getText();
    GuiControlProfile* profile = nullptr;
    if (profileName.empty() || !Sim::findObject(profileName.c_str(), profile))
    {
        report("%s - couldn't find control profile for the list item.", origin);
        return;
    }
    // The profile may not have loaded its font yet, and without a font no text can be measured.
    // The null test below catches a load that failed.
    if (profile->mFont.isNull())
        (void)profile->loadFont();
    GFont* font = profile->mFont.getPointer();
    if (!font)
    {
        report("%s - couldn't find font profile for the list item, profile name is %s", origin,
               profileName.c_str());
        return;
    }
    // The first control's position is the origin of the list: x is shared by all rows and y moves
    // down as rows are placed.
    const std::int32_t x = std::atoi(Con::evaluateText("return RM_item1.position.x;").getText());
    std::int32_t y = std::atoi(Con::evaluateText("return RM_item1.position.y;").getText());
    std::int32_t widest = 0;
    std::int32_t number = 0;
    for (const LootMenuEntry& entry : entries)
    {
        fbHLMLTextCtrl* control = nullptr;
        // A menu with fewer controls than entries leaves the rest out.
        if (!Sim::findObject(String::format("RM_item%d", number + 1).c_str(), control))
            break;
        // Counts the controls filled so far. The names start at 1, hence the lookup with number +
        // 1 before this step.
        ++number;
        // Adds five percent to the measured width as a reserve: a text of 200 pixels gets a
        // control 210 wide.
        const std::int32_t width =
            std::int32_t(std::lround(double(font->measureText(entry.text.c_str())) * 1.05));
        control->setText(entry.text.c_str());
        control->resize(Point2I(x, y), Point2I(width, std::int32_t(font->getHeight())));
        hud::setField(*control, "command", entry.command.c_str());
        control->setVisible(true);
        // Advances by the height the control really has after setText and resize, not by the font
        // height passed in, so rows don't overlap if the two differ.
        y += control->getExtent().y;
        widest = std::max(widest, width);
    }
    if (number == 0)
        return;
    // y now lies just below the last row, which is where the lower edge piece goes. Its height is
    // read next and added to the background.
    Con::evaluateFormatted("RM_corner_lwr.position = \"%d %d\";", 0, y);
    const std::int32_t corner = std::atoi(Con::evaluateText("return RM_corner_lwr.extent.y;").getText());
    GuiControl* background = nullptr;
    if (!Sim::findObject("RM_bg", background))
    {
        report("%s - couldn't find a bg object", origin);
        return;
    }
    // Leaves the width of one W on each side and room for the lower edge. With a widest row of
    // 210, a W advance of 12, y at 90 and an edge of 10, the background becomes 234 by 100.
    const Point2I extent(widest + 2 * std::int32_t(font->getCharInfo(u'W').advance), y + corner);
    background->setExtent(extent);
    GuiCanvas* canvas = nullptr;
    const Point2I mouse = Sim::findObject("Canvas", canvas) ? canvas->getRealCursorPos() : Point2I(0, 0);
    // Half the extent is taken off so that the middle lies under the cursor. With the mouse at
    // 500, 300 and an extent of 234 by 100, the corner goes to 383, 250.
    background->setPosition(Point2I(mouse.x - extent.x / 2, mouse.y - extent.y / 2));
    // Clears marks and highlights that an earlier menu may have left. It covers the whole range of
    // controls, not just those filled this time.
    for (std::int32_t k = 1; k <= kContextMenuControls; ++k)
    {
        Con::evaluateFormatted("RM_item_ap%d.visible = 0;", k);
        fbHLMLTextCtrl* control = nullptr;
        if (Sim::findObject(String::format("RM_item%d", k).c_str(), control))
            control->setHighlighted(false);
    }
    openRightclickMenu();
}

// ---- Dropping items out of the game ------------------------------------------------

bool CInvManager::InvScreenDropItem(std::int32_t extIndex, std::int32_t count, bool refresh,
                                    bool onShownCharacter)
{
    // Either character may be null; dropItemFrom treats that like a missing item, warns and
    // returns false.
    return dropItemFrom(onShownCharacter ? getInvScreenActiveChar() : mWorkingChar.get(), extIndex, count,
                        refresh);
}

// Takes an extended index: zero and above is an inventory position, below zero is the complement
// of an equipment slot, so slot 0 is -1 and slot 3 is -4. Returns false with nothing changed if
// the item is missing or can't be dropped.
bool CInvManager::dropItemFrom(CCharacter* character, std::int32_t extIndex, std::int32_t count, bool refresh)
{
    CInvItem* item = character ? character->extIndexToItem(extIndex) : nullptr;
    if (!item || !item->isValid())
    {
        CIO::warning("%s - can't find item.", "CInvManager::InvScreenDropItem");
        return false;
    }
    if (item->cannotBeDropped())
        return false;
    // Asking for more than the stack holds drops the whole stack: 5 out of 3 becomes 3.
    const std::int32_t dropped = std::min(count, item->count);
    if (extIndex < 0)
    {
        // A worn stack shrinks in place, and its slot is cleared when nothing is left.
        // Complementing the index again gives the slot, so -4 becomes 3. The stats are refreshed
        // after that, so they reflect the reduced equipment.
        item->count -= dropped;
        if (item->count < 1)
            character->clearSlot(~extIndex);
        character->refreshStats();
        refreshHudPanel();
        if (refresh)
            restartCharAnimation();
    }
    else
    {
        // The copy carries the amount to take away, so a drop of 2 from a stack of 10 asks for the
        // removal of 2. It also keeps the argument independent of the list entry that the removal
        // changes.
        CInvItem removed = *item;
        removed.count = dropped;
        character->removeInvItem(removed);
    }
    if (refresh)
    {
        InvScreenRefreshStats();
        InvScreenRefreshItems(false, true, CWindowManager::currentItemFilter());
    }
    return true;
}

// Drops from the working character and queues the same drop for the real one. Takes an extended
// index, like dropItemFrom.
void CInvManager::InvScreenDropItemAction(std::int32_t extIndex, std::int32_t count)
{
    if (!mWorkingChar)
        return;
    InvAction action;
    action.type = INV_ACTION_DROP;
    action.source = extIndex;
    const CInvItem* item = mWorkingChar->extIndexToItem(extIndex);
    if (item && item->isValid())
    {
        // The queued copy holds the amount to drop instead of the stack's size: dropping 3 out of
        // 10 records a count of 3.
        action.item = *item;
        action.item.count = count;
    }
    else
        CIO::warning("%s - can't find item.", "CInvManager::InvScreenDropItemAction");
    // The snapshot is taken before the drop so that it shows the state the action starts from. The
    // action itself is queued after the drop has succeeded, so a refused drop leaves no entry in
    // the queue.
    fillSnapshot(action.snapshot, *mWorkingChar);
    if (InvScreenDropItem(extIndex, count, false, false))
        addAction(action);
}

// ---- The menu's commands -------------------------------------------------------------

namespace
{
// Returns the manager just when it also has a working character. The commands below rely on this
// and dereference getWorkingCharacter() without another test.
CInvManager* contextManager()
{
    CInvManager* inventory = CInvManager::get();
    return inventory && inventory->getWorkingCharacter() ? inventory : nullptr;
}

void rebuildItemList(CInvManager& inventory)
{
    inventory.InvScreenRefreshItems(false, true, CWindowManager::currentItemFilter());
}

// The working item at an extended index, valid or null.
CInvItem* contextTarget(CInvManager& inventory, std::int32_t extIndex)
{
    // Expects a manager obtained through contextManager, because the working character is not
    // tested here.
    CInvItem* item = inventory.getWorkingCharacter()->extIndexToItem(extIndex);
    return item && item->isValid() ? item : nullptr;
}

// Equips by performing the steps of a drag: pick up from the inventory, then drop on the item's
// default slot. Whatever the outcome, the menu is closed.
void contextEquip(std::int32_t index)
{
    CInvManager* inventory = contextManager();
    CWindowManager* windows = CWindowManager::get();
    const CInvItem* item = inventory ? inventory->contextItem(true, index) : nullptr;
    // Armour can't be put on in running combat. In that case nothing is picked up or queued.
    if (item && windows && item->isValid() && !(contextInCombat() && item->getType() == ItemType::Armour))
    {
        CCharacter& working = *inventory->getWorkingCharacter();
        const std::int32_t slot = working.getDefaultSlot(*item);
        // A negative slot means the item has no place to go. The range test must come before
        // PickItem, or the item would be picked up with no slot to drop it on.
        if (slot >= 0 && slot < GameScript::EquipSlotCount)
        {
            windows->PickItem(true, index);
            InvAction action;
            action.type = INV_ACTION_EQUIP;
            action.item = *item;
            action.source = index;
            // The slot is stored as an extended index, so slot 6 is recorded as -7 and can't be
            // confused with inventory position 6.
            action.target = ~slot;
            // The snapshot and the queueing lie between the pick and the drop, so the action is
            // recorded before the item lands in its slot.
            inventory->fillSnapshot(action.snapshot, working);
            inventory->addAction(action);
            windows->DropItem(false, slot);
        }
    }
    closeContextMenu();
}

// The reverse of contextEquip: it picks the item up from its slot and drops it into the inventory,
// with the source recorded as an extended index.
void contextRemove(std::int32_t slot)
{
    CInvManager* inventory = contextManager();
    CWindowManager* windows = CWindowManager::get();
    const CInvItem* item = inventory ? inventory->contextItem(false, slot) : nullptr;
    // In running combat slot 3 can't be emptied. The test goes by slot here, where equipping and
    // dropping test the item's type.
    if (item && windows && item->isValid() && !(contextInCombat() && slot == 3))
    {
        windows->PickItem(false, slot);
        InvAction action;
        action.type = INV_ACTION_REMOVE;
        action.item = *item;
        action.source = ~slot;
        inventory->fillSnapshot(action.snapshot, *inventory->getWorkingCharacter());
        inventory->addAction(action);
        windows->DropItem(true, 0);
    }
    closeContextMenu();
}

void contextUse(std::int32_t argc, ScriptValueRef* argv)
{
    CInvManager* inventory = contextManager();
    if (!inventory)
        return closeContextMenu();
    const bool fromInventory = GameScript::boolArg(argc, argv, 1, false);
    const std::int32_t index = GameScript::intArg(argc, argv, 2, 0);
    // Builds the extended index: an inventory index stays as it is, and slot 6 becomes -7.
    const std::int32_t source = fromInventory ? index : ~index;
    CInvItem* item = contextTarget(*inventory, source);
    if (!item)
    {
        CIO::warning("%s - can't find item.", "capmsInvContextUse");
        return;
    }
    CInvItem* target = nullptr;
    std::int32_t targetIndex = InvAction::None;
    // argc counts the function's name, so 3 means no target was given and 5 means both target
    // arguments are there.
    if (argc >= 5)
    {
        const std::int32_t at = GameScript::intArg(argc, argv, 4, 0);
        targetIndex = GameScript::boolArg(argc, argv, 3, false) ? at : ~at;
        target = contextTarget(*inventory, targetIndex);
        // A target that can't be found is dropped from the action as well, so the action and the
        // useItem call below agree that there is none.
        if (!target)
            targetIndex = InvAction::None;
    }
    CCharacter& working = *inventory->getWorkingCharacter();
    InvAction action;
    action.type = INV_ACTION_USE;
    action.item = *item;
    action.source = source;
    action.target = targetIndex;
    inventory->fillSnapshot(action.snapshot, working);
    // Read before the item is used, because using it may take it out of the list and leave the
    // pointer without a valid item.
    const bool drinkable = item->getType() == ItemType::Alchemy;
    // Here a nonzero result counts as success. The action was filled in beforehand from the unused
    // item, but it is queued after success, so a failed use changes nothing in the queue.
    if (working.useItem(source, target) != 0)
    {
        inventory->addAction(action);
        // Alchemy can affect more than the item list, so the panel, the status icons of each
        // player party member and the shown stats are updated too.
        if (drinkable)
        {
            refreshHudPanel();
            if (CWindowManager* windows = CWindowManager::get())
                if (CGC* controller = CGC::get())
                    for (CCharacterCommon* member : controller->mCharacters)
                        if (member && member->isInPcParty())
                            windows->combatQueueUpdateStatusIcons(*member);
            inventory->InvScreenRefreshStats();
        }
        closeContextMenu();
        rebuildItemList(*inventory);
        return;
    }
    closeContextMenu();
}

void contextUnload(bool fromInventory, std::int32_t index)
{
    CInvManager* inventory = contextManager();
    const std::int32_t source = fromInventory ? index : ~index;
    CInvItem* weapon = inventory ? contextTarget(*inventory, source) : nullptr;
    if (!weapon)
    {
        CIO::warning("%s - can't find item.", "capmsInvContextUnload");
        return;
    }
    InvAction action;
    action.type = INV_ACTION_UNLOAD;
    action.item = *weapon;
    action.source = source;
    // Snapshot and item copy are taken while the weapon is still loaded. Unloading first would
    // record an action on an empty weapon.
    inventory->fillSnapshot(action.snapshot, *inventory->getWorkingCharacter());
    inventory->addAction(action);
    inventory->getWorkingCharacter()->unloadWeapon(source);
    rebuildItemList(*inventory);
    refreshHudPanel();
    closeContextMenu();
}

void contextReload(std::int32_t ammoIndex, std::int32_t slot)
{
    CInvManager* inventory = contextManager();
    const CInvItem* ammo = inventory ? inventory->contextItem(true, ammoIndex) : nullptr;
    // The slot is checked through contextItem as well, which makes the unchecked equipment access
    // below valid.
    if (!ammo || !ammo->isValid() || !inventory->contextItem(false, slot))
        return closeContextMenu();
    CCharacter& working = *inventory->getWorkingCharacter();
    InvAction action;
    action.type = INV_ACTION_RELOAD;
    action.item = working.getEquipment()[std::size_t(slot)];
    action.source = ammoIndex;
    // The plain slot is stored here, not its complement as in contextEquip. Code that reads a
    // reload action has to go by the crossbow flag: without it the target is a slot, with it an
    // extended index.
    action.target = slot;
    inventory->fillSnapshot(action.snapshot, working);
    inventory->addAction(action);
    // The ammunition pointer refers to the working inventory, which reloading may change. A
    // separate copy keeps the argument intact during the call.
    const CInvItem copy = *ammo;
    (void)working.reloadWeapon(copy, slot, true);
    rebuildItemList(*inventory);
    refreshHudPanel();
    closeContextMenu();
}

// Reloads a crossbow either in the inventory or in a slot, which is why its position is recorded
// as an extended index. The reload call itself takes the plain index and the flag.
void contextReloadXbow(std::int32_t index, bool inInventory, std::int32_t ammoIndex)
{
    CInvManager* inventory = contextManager();
    const std::int32_t extIndex = inInventory ? index : ~index;
    CInvItem* crossbow = inventory ? contextTarget(*inventory, extIndex) : nullptr;
    if (!crossbow || !inventory->contextItem(true, ammoIndex))
    {
        CIO::warning("%s - can't find item.", "capmsInvContextReloadXbow");
        return;
    }
    CCharacter& working = *inventory->getWorkingCharacter();
    InvAction action;
    action.type = INV_ACTION_RELOAD;
    // Tells this action apart from the one contextReload queues under the same type.
    action.crossbow = true;
    action.item = *crossbow;
    action.source = ammoIndex;
    action.target = extIndex;
    inventory->fillSnapshot(action.snapshot, working);
    inventory->addAction(action);
    (void)working.reloadWeaponXbow(index, inInventory, ammoIndex);
    rebuildItemList(*inventory);
    refreshHudPanel();
    closeContextMenu();
}

void contextDrop(bool fromInventory, std::int32_t index)
{
    CInvManager* inventory = contextManager();
    CWindowManager* windows = CWindowManager::get();
    const std::int32_t source = fromInventory ? index : ~index;
    CInvItem* item = inventory ? contextTarget(*inventory, source) : nullptr;
    if (!item || !windows)
    {
        CIO::warning("%s - item is not found.", "capmsInvContextDrop");
        return closeContextMenu();
    }
    // Armour stays where it is in running combat; the menu still closes below.
    if (!(contextInCombat() && item->getType() == ItemType::Armour))
    {
        // A single item is dropped at once. For a stack, the popup offers 1 up to the full count,
        // and its confirm command carries the extended index: a stack in slot 2 gives
        // "apmsInvContextConfirmDrop(-3);".
        if (item->count <= 1)
            inventory->InvScreenDropItemAction(source, 1);
        else
            windows->ItemSplitPopupOpen({1, item->count}, 1, item->getType() != ItemType::Ingredient,
                                        item->getWeight(true),
                                        String::format("apmsInvContextConfirmDrop(%d);", source), 1);
    }
    closeContextMenu();
    refreshHudPanel();
}

// Second half of dropping a stack, run from the count popup. The index was fixed when the popup
// opened, so it refers to the item order of that moment.
void contextConfirmDrop(std::int32_t extIndex)
{
    CInvManager* inventory = contextManager();
    CWindowManager* windows = CWindowManager::get();
    if (!inventory || !windows)
        return;
    // The slider has to be read before the popup closes. Its value is a fraction and is rounded to
    // the nearest whole amount, so 2.6 drops 3.
    const double value = std::atof(Con::evaluateText("return CP_slider.getValue();").getText());
    inventory->InvScreenDropItemAction(extIndex, std::int32_t(std::lround(value)));
    windows->ManagedScreenClose(WindowTable::CountPopup, false);
}

void contextAddSchematic(bool fromInventory, std::int32_t index)
{
    CInvManager* inventory = contextManager();
    CInvItem* item = inventory ? contextTarget(*inventory, fromInventory ? index : ~index) : nullptr;
    CGC* controller = CGC::get();
    if (!item || !controller)
    {
        CIO::warning("%s - can't find item.", "capmsInvAddSchematic");
        return;
    }
    // The knowledge goes straight to the controller, with no queued action and no working copy in
    // between. The item itself is not removed here.
    controller->addKnownSchematic(std::int32_t(item->id));
    rebuildItemList(*inventory);
    closeContextMenu();
}

void contextInteract(const char* script)
{
    // The menu closes before the script runs, so the script can open windows of its own without
    // this menu in the way.
    closeContextMenu();
    (void)Con::evaluateText(script);
    refreshHudPanel();
    // Managers are looked up after the script, since it may have closed the screen or ended the
    // working copy. The list is rebuilt just when the inventory screen is still open.
    CWindowManager* windows = CWindowManager::get();
    if (CInvManager* inventory = contextManager();
        inventory && windows && windows->getWindowState(WindowTable::InventoryScreen))
        rebuildItemList(*inventory);
}
} // namespace

// The two numbers are the least and greatest argc, which include the function's name, so 3 and 3
// means exactly two arguments. The same holds for the functions below.
ConsoleFunction(apmsStartInvContextMenu, void, 3, 3, "(fromInventory, index) Opens the item's menu.")
{
    if (CInvManager* inventory = contextManager())
        inventory->StartContextMenu(GameScript::boolArg(argc, argv, 1, false),
                                    GameScript::intArg(argc, argv, 2, 0));
}

ConsoleFunction(apmsInvContextEquip, void, 2, 2, "(index) Equips the inventory entry.")
{
    contextEquip(GameScript::intArg(argc, argv, 1, 0));
}

// Takes the plain slot number; contextRemove builds the complement for the queued action.
ConsoleFunction(apmsInvContextRemove, void, 2, 2, "(slot) Takes the slot's item off.")
{
    contextRemove(GameScript::intArg(argc, argv, 1, 0));
}

ConsoleFunction(apmsInvContextUse, void, 3, 5, "(fromInventory, index[, targetFromInventory, targetIndex])")
{
    contextUse(argc, argv);
}

ConsoleFunction(apmsInvContextUnload, void, 3, 3, "(fromInventory, index) Empties the weapon.")
{
    contextUnload(GameScript::boolArg(argc, argv, 1, false), GameScript::intArg(argc, argv, 2, 0));
}

ConsoleFunction(apmsInvContextReload, void, 3, 3, "(ammoIndex, slot) Loads the slot's weapon.")
{
    contextReload(GameScript::intArg(argc, argv, 1, 0), GameScript::intArg(argc, argv, 2, 0));
}

ConsoleFunction(apmsInvContextReloadXbow, void, 4, 4, "(crossbowIndex, inInventory, ammoIndex)")
{
    contextReloadXbow(GameScript::intArg(argc, argv, 1, 0), GameScript::boolArg(argc, argv, 2, false),
                      GameScript::intArg(argc, argv, 3, 0));
}

ConsoleFunction(apmsInvContextDrop, void, 3, 3, "(fromInventory, index) Drops the item or asks how many.")
{
    contextDrop(GameScript::boolArg(argc, argv, 1, false), GameScript::intArg(argc, argv, 2, 0));
}

// Unlike the menu's own commands, this one takes an extended index, with negative values for
// equipment slots, and needs no separate flag.
ConsoleFunction(apmsInvContextConfirmDrop, void, 2, 2, "(extIndex) Drops the amount the popup chose.")
{
    contextConfirmDrop(GameScript::intArg(argc, argv, 1, 0));
}

ConsoleFunction(apmsInvAddSchematic, void, 3, 3, "(fromInventory, index) Learns the schematic.")
{
    contextAddSchematic(GameScript::boolArg(argc, argv, 1, false), GameScript::intArg(argc, argv, 2, 0));
}

ConsoleFunction(apmsInvScreen_Interact, void, 4, 4, "(script, fromInventory, index) Runs the item's script.")
{
    contextInteract(GameScript::textArg(argc, argv, 1));
}

ConsoleFunction(apmsInvContextMenuClose, void, 1, 1, "Closes the item's menu.")
{
    closeContextMenu();
}
