// The crafting screen's controller: a learned schematic, the materials the
// player picks for it (one button per material, one per metal), forging and
// handing the forged item to the inventory. A member of the game's systems
// (qv/gameSystems.h), reached through get(). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "qv/items/invItem.h"
#include "qv/publishedManager.h"

class CCharacter;

class CCraftManager : public PublishedManager<CCraftManager>
{
public:
    static constexpr std::int32_t CraftSkill = 11;
    static constexpr std::int32_t MaterialButtons = 8;
    static constexpr std::int32_t MetalCount = 6;
    /// The metal limit that lets every metal through.
    static constexpr std::int32_t AnyMetal = 6;

    struct MaterialChoice
    {
        /// The index in the material table; 1 is the metal.
        std::int32_t materialIndex = 0;
        /// The chosen metal for the metal, else 0.
        std::int32_t value = 0;
    };

    /// Opens with the metal limit when the screen is closed, else closes it.
    void ToggleCraftScreen(std::int32_t metalLimit);
    void updateItems(bool resetScroll);
    void updateGeneralInfo();
    /// Fills the schematic lists by kind from the learned schematics.
    void fillSchematics();
    /// Starts crafting the schematic, handing a forged item over first.
    void selectSchematics(std::int32_t itemId);
    void refreshItemImage();
    /// The techniques the party's crafting skill, the chosen metal and the
    /// schematic allow, with their levels; none without a schematic.
    void gatherTechniques();
    /// Refills the technique slots from the gathered techniques, keeping each
    /// slot's choice unless another slot holds it, and writes the chosen
    /// levels into the crafted item.
    void updateTechniques();
    /// Clears the slot's technique from every other slot that holds it.
    void onTechniqueSelected(std::int32_t slot);
    /// Opens the right-click menu of an inventory entry: only an unlearned
    /// schematic gets one, to learn it.
    void CraftScreenStartContextMenu(std::int32_t inventoryIndex);
    /// Crafted true the crafted item's hint, false the hover hint.
    void showCraftHint(bool crafted, const CInvItem* item);
    void showHoverHint(const CInvItem* item);

    /// Lays out the material buttons for the item; null only hides them.
    void updateMaterials(const CInvItem* item);
    void selectMaterial(std::int32_t materialIndex, std::int32_t metal, std::int32_t button);
    /// Forges one item at once, asks for a count when the materials allow
    /// more, and nothing when they allow none.
    void forge();
    /// Forges that many at once; a count below 1 or above what the held
    /// materials allow is refused.
    void forgeMultiple(std::int32_t count);
    void takeForgedItem();
    /// How many crafted items the held materials allow; 0 without any need.
    std::int32_t forgeableCount() const;
    /// The materials one crafted item takes, with the chosen metal.
    std::vector<CInvItem> neededMaterials() const;

    std::vector<std::int32_t> techniques;
    std::vector<std::int32_t> techniqueLevels;
    std::vector<MaterialChoice> selectedMaterials;
    std::int32_t maxMetal = AnyMetal;
    std::int32_t craftSkill = 0;
    CInvItem craftedItem;
    std::int32_t itemForged = 0;

private:
    /// Takes count sets of the needed materials when all are held; false
    /// (nothing taken) otherwise.
    bool takeMaterials(CCharacter& pc, std::int32_t count);
    void finishForging(std::int32_t count);

    /// Empties every technique slot's choice, reporting a missing slot
    /// under origin.
    void clearTechniqueChoices(const char* origin);

    bool mTechNoItemRead = false;
    String mTechNoItem;
    bool mMetalNoneRead = false;
    String mMetalNone;
    bool mMaterialTextsRead = false;
    String mMaterialNotEnough;
    String mMaterialLowSkill;
    String mMetalLevelLow;
};
