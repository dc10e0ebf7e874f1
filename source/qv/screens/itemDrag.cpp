// Picking an item up with the mouse and dropping it onto the inventory
// screen's list or an equipment slot: the drag cursor, the drop layer that
// catches the release, and the move applied to the working character.
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiCursor.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItemInfo.h"
#include "qv/screens/alchemyScreen.h"
#include "qv/screens/craftScreen.h"
#include "qv/screens/invManager.h"
#include "qv/screens/itemWorkshop.h"
#include "qv/screens/windowTable.h"
#include "qv/units/audioSystem.h"

namespace
{
constexpr std::int32_t kDragInventoryWindow = WindowTable::InventoryScreen;
constexpr const char* kMissingIconPath = "art/gui/panels/exclamation_red";
// The alchemy slots as a drag names them: -1 - code is the manager's slot.
constexpr std::int32_t kAlchemyFirstIngredient = -1;
constexpr std::int32_t kAlchemySecondIngredient = -2;
constexpr std::int32_t kAlchemyResult = -3;

// The screen a drag happens on; the inventory wins over the workshops when
// more than one is open.
enum class DragScreen
{
    None,
    Inventory,
    Craft,
    Alchemy,
};

DragScreen openDragScreen(const CWindowManager& windows)
{
    if (CInvManager::get() && windows.getWindowState(kDragInventoryWindow))
        return DragScreen::Inventory;
    if (CCraftManager::get() && windows.getWindowState(WindowTable::CraftScreen))
        return DragScreen::Craft;
    if (CAlchemyManager::get() && windows.getWindowState(WindowTable::AlchemyScreen))
        return DragScreen::Alchemy;
    return DragScreen::None;
}

// The drop layer lies over the screen while a drag lasts so that a release
// anywhere on it reaches a drop handler.
void raiseDropLayer(DragScreen screen, bool onTop)
{
    const char* name = screen == DragScreen::Craft     ? "CRS_drop_layer"
                       : screen == DragScreen::Alchemy ? "AS_drop_layer"
                                                       : "IS_drop_layer";
    GuiControl* layer = nullptr;
    if (!Sim::findObject(name, layer))
        return;
    GuiControl* parent = layer->getParent();
    if (!parent)
        return;
    (void)parent->reorder(layer, onTop ? nullptr : parent->first());
}

void playInterfaceSound(std::int32_t key)
{
    if (CAudioSystem* audio = CAudioSystem::get())
        (void)audio->playAudio(AudioRequest(AudioRequest::KindInterface, key), nullptr, 0.0f);
}

// The screen's picture is laid out for 1600 x 1200; a smaller screen shows
// the dragged icon smaller by the same factor.
float inventoryScreenScale()
{
    GuiControl* screen = nullptr;
    if (!Sim::findObject("InventoryScreen", screen))
        return 1.0f;
    const Point2I extent = screen->getExtent();
    return std::min(float(extent.x) / 1600.0f, float(extent.y) / 1200.0f);
}

bool isAppliedToOtherItems(const CInvItem& item)
{
    return item.isApplicable();
}

// The item at a list index of the controlled character's inventory, the list
// the workshop screens show; null outside it.
const CInvItem* controlledInventoryItem(std::int32_t index)
{
    CGC* controller = CGC::get();
    const CCharacterCommon* character = controller ? controller->getControlledChar() : nullptr;
    if (!character)
        return nullptr;
    const ItemList& list = workshop::inventoryInUse(*character);
    return index >= 0 && std::size_t(index) < list.size() ? &list[std::size_t(index)] : nullptr;
}

// What a workshop screen gives to a pick: a list entry, the crafting slot's
// forged item, or an alchemy slot (the result only once it is made).
CInvItem workshopPick(DragScreen screen, bool fromList, std::int32_t index)
{
    if (fromList)
    {
        const CInvItem* item = controlledInventoryItem(index);
        return item ? *item : CInvItem();
    }
    if (screen == DragScreen::Craft)
    {
        const CCraftManager& craft = *CCraftManager::get();
        return craft.itemForged == 1 ? craft.craftedItem : CInvItem();
    }
    const CAlchemyManager& alchemy = *CAlchemyManager::get();
    if (index == kAlchemyFirstIngredient || index == kAlchemySecondIngredient)
        return alchemy.slots[-1 - index];
    if (index == kAlchemyResult && alchemy.resultCreated == 1)
        return alchemy.slots[CAlchemyManager::ResultSlot];
    return CInvItem();
}

// A drop on the alchemy screen: the list takes back what came from a slot,
// an ingredient slot takes one piece of an alchemical ingredient from the
// list, or swaps with the other ingredient slot.
void dropOnAlchemy(const CInvItem& piece, bool fromList, std::int32_t source, bool toList,
                   std::int32_t target)
{
    CAlchemyManager& alchemy = *CAlchemyManager::get();
    if (toList)
    {
        if (fromList)
            return;
        if (source == kAlchemyFirstIngredient || source == kAlchemySecondIngredient)
            alchemy.setItem(-1 - source, CInvItem());
        else if (source == kAlchemyResult && alchemy.resultCreated == 1)
            alchemy.takeResult();
        return;
    }
    if ((target != kAlchemyFirstIngredient && target != kAlchemySecondIngredient) ||
        piece.getType() != ItemType::Ingredient)
        return;
    if (fromList)
        alchemy.setItem(-1 - target, piece);
    else if ((source == kAlchemyFirstIngredient || source == kAlchemySecondIngredient) && source != target)
    {
        const CInvItem displaced = alchemy.slots[-1 - target];
        alchemy.setItem(-1 - target, piece);
        alchemy.setItem(-1 - source, displaced);
    }
}

// Without a canvas (a headless run) a drag simply shows no cursor.
void showCanvasCursor(GuiCursor* cursor)
{
    GuiCanvas* canvas = nullptr;
    if (Sim::findObject("Canvas", canvas))
        canvas->setCursor(cursor);
}
} // namespace

std::int32_t CWindowManager::dropSoundKey(const CInvItem& item)
{
    switch (item.getType())
    {
    case ItemType::Weapon:
        return item.getWeaponClass() == 5 ? 4 : 3;
    case ItemType::Armour:
        return item.getMaterialType() == 1 ? 3 : 2;
    case ItemType::Alchemy:
        return 5;
    case 7:
        return 2;
    case ItemType::Helmet:
        return item.getMaterialType() == 1 ? 3 : 6;
    case ItemType::Shield:
        return 4;
    default:
        return 6;
    }
}

GuiCursor* CWindowManager::dragCursor() const
{
    return dynamic_cast<GuiCursor*>(mDragCursor.getPointer());
}

void CWindowManager::PickItem(bool fromList, std::int32_t index)
{
    mPickedItem = CInvItem();
    const DragScreen screen = openDragScreen(*this);
    if (screen == DragScreen::None)
        return;
    if (screen != DragScreen::Inventory)
        mPickedItem = workshopPick(screen, fromList, index);
    else if (CInvManager* inventory = CInvManager::get(); fromList)
    {
        const ItemList& list = inventory->getWorkingInventory();
        if (index < 0 || std::size_t(index) >= list.size())
            return;
        mPickedItem = list[std::size_t(index)];
    }
    else
    {
        CCharacter* character = inventory->getWorkingCharacter();
        if (!character)
        {
            CIO::warning("%s - can't find inventory current character.", "CWindowManager::PickItem");
            return;
        }
        if (index < 0 || std::size_t(index) >= character->getEquipment().size())
            return;
        const CInvItem& equipped = character->getEquipment()[std::size_t(index)];
        // Fixed equipment (a cursed helmet, a quest tool) stays where it is.
        if (equipped.isLocked())
            return;
        mPickedItem = equipped;
    }
    if (mPickedItem.isEmpty())
    {
        mPickedItem = CInvItem();
        return;
    }

    if (GuiCursor* cursor = dragCursor())
    {
        cursor->setBitmap(mPickedItem.getImagePath(true).c_str());
        if (!cursor->checkTextureHandle() || !cursor->getTexture())
            cursor->setBitmap(kMissingIconPath);
        const float scale = inventoryScreenScale();
        const Point2I texture = cursor->getTextureSize();
        const Point2I size(std::int32_t(float(texture.x) * scale), std::int32_t(float(texture.y) * scale));
        cursor->setRenderSize(size);
        cursor->setDataField(StringTable::get().insert("hotSpot"), nullptr,
                             String::format("%d %d", size.x / 2, size.y / 2).c_str());
        showCanvasCursor(cursor);
    }
    mPickFromList = fromList;
    mPickIndex = index;
    raiseDropLayer(screen, true);
    playInterfaceSound(0);
}

void CWindowManager::DropItem(bool toList, std::int32_t index)
{
    if (mPickedItem.isEmpty())
        return;
    if (CGC* controller = CGC::get())
    {
        // The controller remembers its cursor; the drag replaced it behind
        // its back, so it has to be put on the canvas again.
        showCanvasCursor(dynamic_cast<GuiCursor*>(controller->mCursors[0].getPointer()));
        controller->mCurrentCursor = 0;
    }
    if (GuiCursor* cursor = dragCursor())
        cursor->clearRenderSize();

    CInvManager* inventory = CInvManager::get();
    const DragScreen screen = openDragScreen(*this);
    const bool inventoryOpen = screen == DragScreen::Inventory;
    CCharacter* character = inventoryOpen ? inventory->getWorkingCharacter() : nullptr;
    const bool inCombat = CGC::get() && CGC::get()->mInCombat;
    CInvItem moved = mPickedItem;
    bool apply = inventoryOpen && character;
    if (apply && !toList)
    {
        if (index < 0 || index > 9)
        {
            CIO::warning("%s", "CWinManager::DropItem() - wrong equipment slot index.");
            return;
        }
        if (index == 3 && inCombat)
            apply = false;
    }
    const bool appliable = isAppliedToOtherItems(moved);
    bool reload = false;
    if (apply && !appliable && !toList)
    {
        const CInvItem& target = character->getEquipment()[std::size_t(index)];
        reload = moved.isAmmo() && (index == 6 || index == 7) && target.isWeapon() && target.isWeaponRanged();
    }
    if (appliable || (!toList && !reload))
        moved.count = 1;

    if (apply && character->invCheckItemCompatibility(toList, index, mPickFromList, mPickIndex, moved))
    {
        ItemList& list = inventory->getWorkingInventory();
        ItemList& equipment = character->getEquipment();
        if (appliable)
        {
            CInvItem* target = nullptr;
            if (toList)
                target = index >= 0 && std::size_t(index) < list.size() ? &list[std::size_t(index)] : nullptr;
            else
                target = &equipment[std::size_t(index)];
            const bool usable = target && target->isValid() && (target->isWeapon() || target->isAmmo()) &&
                                moved.canBeUsedOn(*target);
            if (usable)
                (void)character->useItem(mPickFromList ? mPickIndex : ~mPickIndex, target);
        }
        else if (reload)
        {
            const std::int32_t loaded = character->reloadWeapon(moved, index, mPickFromList);
            if (!mPickFromList && loaded > 0)
            {
                CInvItem& source = equipment[std::size_t(mPickIndex)];
                source.count -= loaded;
                if (source.count <= 0)
                    source = CInvItem();
            }
        }
        else if (toList)
            // The slot the item leaves is the one to clear: the list index
            // says nothing about where it lands.
            character->placeItemInSlot(true, mPickIndex, mPickFromList, mPickIndex, moved);
        else
            character->placeItemInSlot(false, index, mPickFromList, mPickIndex, moved);

        for (const std::int32_t slot : {toList ? -1 : index, mPickFromList ? -1 : mPickIndex})
            if (CCharacter::isWeaponSlot(slot))
                character->setAllowedUsageModeForSlot(slot);
        const std::int32_t active = character->getActiveWeaponSlot();
        if (active < 0 || std::size_t(active) >= equipment.size() || equipment[std::size_t(active)].isEmpty())
            for (const std::int32_t slot : CCharacter::getWeaponSlots())
                if (equipment[std::size_t(slot)].isSet())
                {
                    character->setActiveWeaponSlot(slot);
                    break;
                }
        character->recalcStats();
        inventory->InvScreenRefreshStats();
        inventory->InvScreenRefreshItems(false, true, currentItemFilter());
        inventory->restartCharAnimation();
    }
    else if (screen == DragScreen::Craft)
    {
        // Only the forged item leaves its slot, and only for the list.
        if (toList && !mPickFromList)
            CCraftManager::get()->takeForgedItem();
    }
    else if (screen == DragScreen::Alchemy)
        dropOnAlchemy(moved, mPickFromList, mPickIndex, toList, index);

    raiseDropLayer(screen, false);
    playInterfaceSound(dropSoundKey(mPickedItem));
    mPickedItem = CInvItem();
}

void CWindowManager::DropItemBack()
{
    if (!isItemPicked())
        return;
    // The screens' drop on the source place keeps the inventory's queue
    // and drag source right; on a workshop screen it only ends the drag.
    (void)Con::evaluateFormatted("apmsDropInvItem(%d, %d);", mPickFromList ? 1 : 0, mPickIndex);
    if (isItemPicked())
        DropItem(mPickFromList, mPickIndex);
}

ConsoleFunction(apmsDropInvItemBack, void, 1, 1,
                "() Ends the drag of an item, putting the item back where it was picked up.")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->DropItemBack();
}
