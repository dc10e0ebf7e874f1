// The alchemy screen's controller: two ingredient slots and a result slot
// filled from the party inventory, matched against the recipes the game's
// scripts register. A member of the game's systems (qv/gameSystems.h),
// reached through get(). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "qv/items/invItem.h"
#include "qv/publishedManager.h"

class CCharacterCommon;

class CAlchemyManager : public PublishedManager<CAlchemyManager>
{
public:
    static constexpr std::uint32_t EmptyItemId = CInvItem::EmptyId;
    static constexpr std::int32_t SlotCount = 3;
    static constexpr std::int32_t ResultSlot = 2;
    static constexpr std::int32_t AlchemySkill = 12;

    struct AlchemyRecipe
    {
        std::int32_t ingredient1 = 0;
        /// EmptyItemId for a recipe of one ingredient.
        std::int32_t ingredient2 = 0;
        std::int32_t result = 0;
        /// 0 for none, else the number of the "%sMod%d" technique.
        std::int32_t modifier = 0;
    };

    void ToggleAlchemyScreen();
    void updateItems();
    void updateGeneralInfo();
    /// Kind 0 and 1 the ingredients, 2 the result, 3 the hovered item; a
    /// null or empty item hides the hint.
    void updateItemInfo(std::int32_t kind, const CInvItem* item);
    void setItem(std::int32_t slot, const CInvItem& item);
    /// Makes the result when it may be made and the character still holds
    /// every ingredient unit; nothing is taken otherwise.
    void create();
    void takeResult();
    void refreshSlotBitmap(std::int32_t slot);
    /// An ingredient2 of 0 is stored as the empty id.
    void addRecipe(AlchemyRecipe recipe);
    /// The alchemy skill a result needs to be made: level 1 of its base
    /// technique, raised by its modifier technique's level 1.
    std::int32_t getNeededSkill() const;

    std::int32_t resultCreated = 0;
    std::vector<AlchemyRecipe> recipes;
    bool canCreate = true;
    std::int32_t alchemySkill = 0;
    CInvItem slots[SlotCount];

private:
    /// The first recipe of slot 0 and slot 1 in that order; null for none.
    const AlchemyRecipe* findRecipe() const;
    void setCreateActive(bool active);
};
