// The alchemy screen: the recipe match, the skill check against the alchemy
// progression, and handing the made item to the inventory.
#include "qv/screens/alchemyScreen.h"

#include <algorithm>
#include <string>

#include "console/compiler/scriptText.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "krn_common/gameIO.h"
#include "krn_common/itemList.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/progressionTables.h"
#include "qv/screens/invManager.h"
#include "qv/screens/itemWorkshop.h"
#include "qv/screens/windowManager.h"

namespace
{
constexpr std::int32_t kAlchemyWindow = 9;
// These three arrays are indexed by slot number: 0 and 1 are the ingredients, 2 is ResultSlot.
// Their entries must keep the same order as CAlchemyManager::slots.
constexpr const char* kSlotControls[CAlchemyManager::SlotCount] = {"AS_ingr1", "AS_ingr2", "AS_result"};
constexpr const char* kHintBoxes[CAlchemyManager::SlotCount] = {"AS_hintbox_ingr1", "AS_hintbox_ingr2",
                                                                "AS_hintbox_res"};
constexpr const char* kHintTexts[CAlchemyManager::SlotCount] = {"AS_hint_ingr1", "AS_hint_ingr2", "AS_hint_res"};

const CAlchemyProgressionList* alchemyTable()
{
    const ProgressionTables* tables = ProgressionTables::get();
    return tables ? &tables->mAlchemy : nullptr;
}

// Gives -1 when no tables are published. The value 0 is the one setItem reads as too little skill.
std::int32_t techniqueLevel(const String& technique, std::int32_t skill)
{
    const CAlchemyProgressionList* table = alchemyTable();
    return table ? table->getAlchemyLevelIndex(technique.c_str(), skill) : -1;
}

// The skill that the technique's first level above the lowest needs; 0 when
// the technique has no such level.
std::int32_t firstStepSkill(const String& technique, bool& found)
{
    // Reset on entry, so a caller may pass the same flag to several lookups, as getNeededSkill
    // does, and read the outcome of the latest.
    found = false;
    const CAlchemyProgressionList* table = alchemyTable();
    const CAlchemyProgressionList::Technique* entry = table ? table->findAlchemy(technique.c_str()) : nullptr;
    if (!entry || entry->levels.size() < 2)
        return 0;
    found = true;
    // Entry 0 is the lowest level, so entry 1 is the first real step. Its field named level is
    // used here as an amount of skill.
    return entry->levels[1].level;
}

String modifierTechnique(const String& base, std::int32_t modifier)
{
    // Modifiers have their own entries in the alchemy table under a derived name: base "Fire" with
    // modifier 2 looks up "FireMod2". The table's names must follow this pattern exactly.
    return String::format("%sMod%d", base.c_str(), modifier);
}

// The text becomes part of a script statement that is then evaluated, so it has to be quoted
// first. An item name containing a quote mark would otherwise end the string early and break the
// statement.
void setText(const char* control, const String& text)
{
    (void)Con::evaluateFormatted("%s.setText(%s);", control, Con::quoteScriptString(text.c_str()).c_str());
}
} // namespace

void CAlchemyManager::setCreateActive(bool active)
{
    (void)Con::evaluateFormatted("AS_btn_create.active = %d;", active ? 1 : 0);
}

// The order of the ingredients counts: ingredient1 is compared with slot 0 and ingredient2 with
// slot 1, so a swapped pair needs a recipe of its own. With several matches the one added first
// wins.
const CAlchemyManager::AlchemyRecipe* CAlchemyManager::findRecipe() const
{
    if (slots[0].isEmpty())
        return nullptr;
    for (const AlchemyRecipe& recipe : recipes)
        if (std::uint32_t(recipe.ingredient1) == slots[0].id && std::uint32_t(recipe.ingredient2) == slots[1].id)
            return &recipe;
    return nullptr;
}

void CAlchemyManager::addRecipe(AlchemyRecipe recipe)
{
    // Scripts write 0 for "no second ingredient". It is stored as the empty item's id, so that
    // findRecipe's plain id comparison also matches a second slot left empty.
    if (recipe.ingredient2 == 0)
        recipe.ingredient2 = std::int32_t(EmptyItemId);
    recipes.push_back(recipe);
}

void CAlchemyManager::ToggleAlchemyScreen()
{
    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return;
    if (windows->getWindowState(kAlchemyWindow))
    {
        // The item on the cursor is dropped before the window closes and before the current
        // inventory is cleared.
        if (windows->isItemPicked())
            windows->DropItem(windows->mPickFromList, 0);
        // A finished item may still be standing in the result slot. It has to be handed over now,
        // because the next opening resets the slots and resultCreated. It also comes before
        // mCurrentInventory is cleared, since takeResult refreshes the list from it.
        if (resultCreated == 1)
            takeResult();
        windows->ManagedScreenClose(kAlchemyWindow, true);
        CWindowManager::deleteNumberedControls("AS_item_", nullptr);
        windows->mCurrentInventory = nullptr;
        (void)Con::evaluateText("moveMap.push();");
        return;
    }
    // Dialogue blocks opening only; the branch above can still close the screen.
    if (windows->isInDialogue())
        return;
    windows->closeAllScreens();
    (void)windows->ManagedScreenOpen(kAlchemyWindow, true);
    for (const char* statement : {"moveMap.pop();", "AS_btn_create.active = false;", "AS_ingr1.bitmap = \"\";",
                                  "AS_ingr2.bitmap = \"\";", "AS_result.bitmap = \"\";"})
        (void)Con::evaluateText(statement);

    CGC* controller = CGC::get();
    CCharacterCommon* controlled = controller ? controller->getControlledChar() : nullptr;
    const CPartySystem* parties = CPartySystem::get();
    // The best skill in the controlled character's party counts, not that character's own, and 0
    // is used when there is no character or party system. It is read at opening, so a skill gained
    // while the screen is up shows at the next opening.
    alchemySkill = controlled && parties ? parties->getPartyMaxSkillLevel(controlled->getPartyID(), AlchemySkill) : 0;
    windows->mCurrentInventory = controlled ? &workshop::inventoryInUse(*controlled) : nullptr;

    resultCreated = 0;
    // Set before the slots are redrawn, because refreshSlotBitmap puts a warning on the result
    // slot whenever canCreate is false.
    canCreate = true;
    updateGeneralInfo();
    updateItems();
    for (std::int32_t slot = 0; slot < SlotCount; ++slot)
    {
        slots[slot] = CInvItem();
        refreshSlotBitmap(slot);
    }
    // Kinds 0 to 2 are the slot hints and 3 is the hover hint; a null item hides each box.
    for (std::int32_t kind = 0; kind <= 3; ++kind)
        updateItemInfo(kind, nullptr);
}

void CAlchemyManager::updateItems()
{
    // The list is rebuilt from nothing each time. The old icons go even when the code below
    // returns early, so none is left pointing at an inventory that has changed.
    CWindowManager::deleteNumberedControls("AS_item_", nullptr);
    CWindowManager* windows = CWindowManager::get();
    const ItemList* inventory = windows ? windows->mCurrentInventory : nullptr;
    if (!inventory)
        return;
    GuiControlProfile* profile = workshop::findProfile("return $AS_items_profile;");
    if (!profile)
    {
        CIO::warning("%s - couldn't find control profile for alchemy screen.", "CAlchemyManager::updateItems");
        return;
    }
    GuiControl* holder = nullptr;
    if (!Sim::findObject("AS_scroll_sizeholder", holder))
        return;
    const workshop::ColumnLayout layout(holder->getExtent().x);
    std::int32_t shown = 0;
    for (std::size_t i = 0; i < inventory->size(); ++i)
    {
        const CInvItem& item = (*inventory)[i];
        // Filter 4 is the alchemy filter: potions, alchemical ingredients and
        // the throwing flasks.
        if (!item.isValid() || !CInvManager::typeMatchesFilter(item, 4))
            continue;
        // The icon's actions carry the position in the whole inventory, while its name and place
        // use the count of icons shown. With alchemy items at positions 2 and 5, AS_item_0 carries
        // 2 and AS_item_1 carries 5. The positions shift when items come or go, so the list needs
        // rebuilding after such a change.
        const std::int32_t index = std::int32_t(i);
        fbItemBitmapCtrl* icon = workshop::makeListIcon(
            *profile, *holder, String::format("AS_item_%d", shown), layout, shown);
        if (!icon)
            continue;
        icon->setBitmap(item.getImagePath(false).c_str());
        icon->mShowWarning = icon->getBitmapTexture() == nullptr;
        workshop::setField(*icon, "dragOn", "0");
        workshop::setField(*icon, "clickAction", String::format("apmsDragInvItem(1, %d);", index));
        workshop::setField(*icon, "mouseUpAction", String::format("apmsDropInvItem(1, %d);", index));
        workshop::setField(*icon, "overAction", String::format("apmsAlchemyRefreshItemHint(%d);", index));
        workshop::setField(*icon, "outAction", "apmsAlchemyRefreshItemHint(10500);");
        // A single piece shows no number. The formatted string is a temporary that lives until the
        // end of this statement, long enough for the call.
        icon->setSlotText(fbItemBitmapCtrl::BottomRight,
                          item.count == 1 ? "" : String::format("%d", item.count).c_str());
        // Counted only once the icon exists, so a failed icon leaves no gap in the names or the
        // layout.
        ++shown;
    }
    workshop::fitColumn(*holder, "AS_inv_scroll", layout, shown, true);
}

void CAlchemyManager::updateGeneralInfo()
{
    CGC* controller = CGC::get();
    // dynamic_cast of a null pointer gives null, so the one test below covers a missing
    // controller, a missing player character and one of another class.
    auto* pc = dynamic_cast<CCharacter*>(controller ? controller->GetPC(false) : nullptr);
    if (!pc)
    {
        CIO::warning("%s - PC not found!", "CAlchemyManager::updateGeneralInfo");
        return;
    }
    if (Sim::lookupObject("AS_weight"))
        setText("AS_weight", String::format("%3.1f/%3.1f", double(pc->getWeight()), double(pc->getMaxWeight())));
    if (Sim::lookupObject("AS_skill"))
        setText("AS_skill", String::format("%d", alchemySkill));
}

// The amount shown in the low-skill hint: the larger of what the base technique and the modifier
// need for their first real step. With 20 for the base and 35 for the modifier it gives 35. The
// modifier comes from the result slot, so setItem must have filled that slot first.
std::int32_t CAlchemyManager::getNeededSkill() const
{
    const CInvItem& base = slots[0];
    const String technique = base.getAlchemyText();
    bool found = false;
    std::int32_t needed = firstStepSkill(technique, found);
    const std::int32_t modifier = slots[ResultSlot].properties[6];
    if (modifier != 0)
    {
        // If the modifier's technique has no second level, found is false and the base's amount
        // stands.
        const std::int32_t modifierSkill = firstStepSkill(modifierTechnique(technique, modifier), found);
        if (found && modifierSkill > needed)
            needed = modifierSkill;
    }
    return needed;
}

// Shows or hides one hint box. Kinds 0 to 2 follow the slots, 3 is the box for the item under the
// cursor; a null or unset item hides the box. Nothing is changed when the box or its text control
// does not exist.
void CAlchemyManager::updateItemInfo(std::int32_t kind, const CInvItem* item)
{
    const bool shown = item && item->isSet();
    if (kind >= 0 && kind < SlotCount)
    {
        GuiControl* box = nullptr;
        if (!Sim::findObject(kHintBoxes[kind], box) || !Sim::lookupObject(kHintTexts[kind]))
            return;
        box->setVisible(shown);
        if (!shown)
            return;
        // A result that the party lacks the skill for shows how much skill is needed instead of
        // the item's description.
        if (kind == ResultSlot && !canCreate)
        {
            std::string text = Con::evaluateText("return $AS_low_skill_text;").getText();
            if (text.empty())
                text = "[low skill]";
            const std::string amount = std::to_string(getNeededSkill());
            // The search resumes behind the inserted number, so replaced text is not scanned
            // again. The 8 is the length of "<amount>": with 35 needed, "Needs <amount>" becomes
            // "Needs 35".
            for (std::size_t at = text.find("<amount>"); at != std::string::npos;
                 at = text.find("<amount>", at + amount.size()))
                text.replace(at, 8, amount);
            setText(kHintTexts[kind], String(text.c_str()));
        }
        else
            setText(kHintTexts[kind],
                    String::format("%s: %s", item->getName().c_str(), item->getDescriptionText().c_str()));
        return;
    }
    if (kind == 3)
    {
        GuiControl* box = nullptr;
        if (!Sim::findObject("AS_hintbox_hover", box) || !Sim::lookupObject("AS_hint_hover") ||
            !Sim::lookupObject("AS_hint_hover_desc"))
            return;
        box->setVisible(shown);
        if (shown)
        {
            setText("AS_hint_hover", item->getDescription(false, true));
            setText("AS_hint_hover_desc", item->getDescriptionText());
        }
        else
            setText("AS_hint_hover_desc", String());
        return;
    }
    CIO::warning("%s - unknown alchemy slot to hint.", "CAlchemyManager::updateItemInfo");
}

void CAlchemyManager::refreshSlotBitmap(std::int32_t slot)
{
    if (slot < 0 || slot >= SlotCount)
        return;
    fbItemBitmapCtrl* control = nullptr;
    if (!Sim::findObject(kSlotControls[slot], control))
        return;
    control->mShowWarning = false;
    const CInvItem& item = slots[slot];
    control->setBitmap(item.isSet() ? item.getImagePath(true).c_str() : "");
    if (slot == ResultSlot)
    {
        control->mShowWarning = !canCreate;
        // Half transparent while the slot only previews the recipe, opaque once the item has been
        // made.
        workshop::setField(*control, "bitmapAlpha", resultCreated == 1 ? "255" : "128");
    }
}

// Puts a piece in a slot and works the result out again from both ingredients. The item must not
// be a reference to one of the manager's own slots, because takeResult can clear them before the
// item is copied.
void CAlchemyManager::setItem(std::int32_t slot, const CInvItem& item)
{
    CGC* controller = CGC::get();
    if (!controller || !controller->getControlledChar() || slot < 0 || slot >= SlotCount)
        return;
    // A finished item is collected before the ingredients change. takeResult calls back into
    // setItem, but it has set resultCreated to 0 by then, so this does not recurse again.
    if (resultCreated == 1)
        takeResult();
    slots[slot] = item;
    refreshSlotBitmap(slot);
    updateItemInfo(slot, &slots[slot]);

    CInvItem& result = slots[ResultSlot];
    // Starts from an empty result on each change, so no item from the previous ingredients
    // survives when nothing matches.
    result = CInvItem();
    if (slots[0].isSet())
    {
        if (const AlchemyRecipe* recipe = findRecipe())
        {
            result = CInvItem(std::uint32_t(recipe->result), 1);
            const String technique = slots[0].getAlchemyText();
            // On a result, property 5 holds the level reached in the base technique, 6 the
            // modifier and 7 the level reached in the modifier's technique.
            result.properties[5] = techniqueLevel(technique, alchemySkill);
            result.properties[6] = recipe->modifier;
            result.properties[7] = recipe->modifier == 0
                                       ? 0
                                       : techniqueLevel(modifierTechnique(technique, recipe->modifier), alchemySkill);
        }
    }
    // Level 0 means too little skill. With levels 2 and 0, a result with a modifier is refused,
    // while one without a modifier needs only the 2.
    if (result.isSet())
        canCreate = !(result.properties[5] == 0 || (result.properties[6] != 0 && result.properties[7] == 0));
    const bool active = result.isSet() && canCreate;
    refreshSlotBitmap(ResultSlot);
    updateItemInfo(ResultSlot, &result);
    setCreateActive(active);
}

// Uses up the ingredients and leaves the made item in the result slot, where takeResult collects
// it. The holdings are checked for both slots before anything is removed, so a refused create
// costs nothing.
void CAlchemyManager::create()
{
    CGC* controller = CGC::get();
    CCharacterCommon* character = controller ? controller->getControlledChar() : nullptr;
    // The console entry reaches here past the inactive button: the skill
    // check and the ingredient check guard it the same way.
    if (!character || slots[ResultSlot].isEmpty() || !canCreate)
        return;
    // A create that emptied an ingredient slot leaves its result shown; what
    // is left in the slots must still be that recipe.
    const AlchemyRecipe* recipe = findRecipe();
    if (!recipe || std::uint32_t(recipe->result) != slots[ResultSlot].id)
        return;
    for (std::int32_t slot = 0; slot < ResultSlot; ++slot)
    {
        if (slots[slot].isEmpty())
            continue;
        // Both slots may name one stack; together they must be held.
        std::int64_t needed = 0;
        // If both slots hold one piece of the same item, needed is 2 and a held stack of 1 is
        // refused. Checking each slot alone would let that through.
        for (const CInvItem& other : {slots[0], slots[1]})
            if (other.isSet() && other.sameItem(slots[slot]))
                needed += std::max(other.count, 0);
        if (workshop::heldUnits(workshop::inventoryInUse(*character), slots[slot]) < needed)
            return;
    }

    bool removed = false;
    bool emptied = false;
    for (std::int32_t slot = 0; slot < ResultSlot; ++slot)
    {
        if (slots[slot].isEmpty())
            continue;
        character->removeInvItem(slots[slot]);
        removed = true;
        // The slot stays filled while the character still holds more of the same item, so the
        // button can be pressed again. When the last one is gone the slot is emptied.
        if (!character->hasItemExact(slots[slot]))
        {
            slots[slot] = CInvItem();
            refreshSlotBitmap(slot);
            updateItemInfo(slot, nullptr);
            emptied = true;
        }
    }
    // A second create first moves the item made earlier into the inventory, since the slot shows
    // one item at a time. Three creates in a row put two items in the inventory; the third waits
    // in the slot for takeResult.
    if (resultCreated == 1)
    {
        character->addInvItem(slots[ResultSlot]);
        updateItems();
    }
    else if (removed)
        updateItems();
    resultCreated = 1;
    refreshSlotBitmap(ResultSlot);
    // With an ingredient used up the recipe no longer stands, though the finished item remains on
    // show.
    if (emptied)
        setCreateActive(false);
}

void CAlchemyManager::takeResult()
{
    CGC* controller = CGC::get();
    // Before Create slot 2 only shows what the recipe would make.
    CCharacterCommon* character = controller ? controller->getControlledChar() : nullptr;
    if (character && resultCreated == 1 && slots[ResultSlot].isSet())
        character->addInvItem(slots[ResultSlot]);
    // Must be cleared before the setItem calls: while it is 1, setItem calls takeResult, and the
    // two would call each other without end.
    resultCreated = 0;
    setItem(0, CInvItem());
    setItem(1, CInvItem());
    updateGeneralInfo();
    updateItems();
}

ConsoleFunction(apmsToggleAlchemyScreen, void, 1, 1, "()")
{
    CGC* controller = CGC::get();
    if (controller && controller->mInputState == CGC::InputBlocked)
        return;
    if (CAlchemyManager* manager = CAlchemyManager::get())
        manager->ToggleAlchemyScreen();
}

ConsoleFunction(alchemyCreateClick, void, 1, 1, "()")
{
    if (CAlchemyManager* manager = CAlchemyManager::get())
        manager->create();
}

ConsoleFunction(apmsAlchemyRefreshItemHint, void, 2, 2, "(index)")
{
    CAlchemyManager* manager = CAlchemyManager::get();
    if (!manager)
        return;
    // Codes -1, -2 and -3 name slots 0, 1 and 2; zero and up is a position in the current
    // inventory. For -3 the sum -1 - index gives 2, the result slot. Other negative codes leave
    // the item null, which hides the hint.
    const std::int32_t index = std::int32_t(argv[1].getInt());
    const CInvItem* item = nullptr;
    if (index >= -3 && index <= -1)
        item = &manager->slots[-1 - index];
    else if (index >= 0)
        item = workshop::currentInventoryItem(index);
    manager->updateItemInfo(3, item);
}

ConsoleFunction(AS_setItem, void, 2, 2, "(slotCode)")
{
    CAlchemyManager* manager = CAlchemyManager::get();
    CWindowManager* windows = CWindowManager::get();
    if (!manager || !windows)
        return;
    const std::int32_t index = std::int32_t(argv[1].getInt());
    if (index < -3 || index > -1)
    {
        CIO::warning("%s - wrong index.", "cAS_setItem");
        return;
    }
    // A slot takes one piece of what the player picked, whatever its stack.
    CInvItem piece = windows->mPickedItem;
    // With nothing picked the empty item goes through unchanged, and setting it clears the slot.
    if (piece.isSet())
        piece.count = 1;
    // Code -3 reaches the result slot, where setItem overwrites the piece with the recomputed
    // result. What such a click achieves is collecting a finished item.
    manager->setItem(-1 - index, piece);
}

ConsoleFunction(addAlchemyRecipe, void, 5, 5, "(ingredient1, ingredient2, result, modifier)")
{
    // The arguments follow the field order of AlchemyRecipe. A modifier of 0 means the result has
    // none.
    if (CAlchemyManager* manager = CAlchemyManager::get())
        manager->addRecipe({std::int32_t(argv[1].getInt()), std::int32_t(argv[2].getInt()), std::int32_t(argv[3].getInt()),
                             std::int32_t(argv[4].getInt())});
}
