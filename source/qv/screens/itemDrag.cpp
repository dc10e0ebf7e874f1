// Picking an item up with the mouse and dropping it onto the inventory
// screen's list or an equipment slot: the drag cursor, the drop layer that
// catches the release, and the move applied to the working character.
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiCursor.h"
#include "krn_common/gameIO.h"
#include "qv/audioSystem.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/items/invItemInfo.h"
#include "qv/screens/invManager.h"

namespace
{
constexpr std::int32_t kDragInventoryWindow = 1;
constexpr const char* kMissingIconPath = "art/gui/panels/exclamation_red";

// The drop layer lies over the screen while a drag lasts so that a release
// anywhere on it reaches a drop handler.
void raiseDropLayer(bool onTop)
{
    GuiControl* layer = nullptr;
    if (!Sim::findObject("IS_drop_layer", layer))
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
    CInvManager* inventory = CInvManager::get();
    if (!inventory || !getWindowState(kDragInventoryWindow))
        return;
    CCharacter* character = inventory->getWorkingCharacter();
    if (fromList)
    {
        const ItemList& list = inventory->getWorkingInventory();
        if (index < 0 || std::size_t(index) >= list.size())
            return;
        mPickedItem = list[std::size_t(index)];
    }
    else
    {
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
    raiseDropLayer(true);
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
    const bool inventoryOpen = inventory && getWindowState(kDragInventoryWindow);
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

    raiseDropLayer(false);
    playInterfaceSound(dropSoundKey(mPickedItem));
    mPickedItem = CInvItem();
}
