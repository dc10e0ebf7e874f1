/*
 * Plays random sequences of crafting, decomposing and alchemy actions against one player's
 * inventory and checks after each action that the player's total worth has not grown. The fixture
 * makes the loss zero and weighs a finished item as the ingredients it takes, so an honest action
 * leaves both totals level or lowers them. A forged or brewed item still waiting in its manager is
 * weighed too, as it has left the ingredients but not yet reached the inventory. Three flags
 * gathered over all seeds prove that forging, brewing and decomposing really happened, since a run
 * of refused actions would pass the worth checks.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/runtime/consoleEval.h"
#include "core/stream/memStream.h"
#include "workshopFixture.h"

namespace workshop_property_test
{
using namespace test;

constexpr std::uint32_t kMetal = 1400;
constexpr std::uint32_t kLeather = 1401;
constexpr std::uint32_t kSword = 330; // 3.0 lb of metal and 2.0 lb of leather

// Without loss, a sword is worth its 30 metal and 20 leather units and a
// potion its two ingredients: no sequence of screen actions may make the
// party richer in either measure.
class WorkshopProperty : public WorkshopGame
{
protected:
    WorkshopProperty()
    {
        std::vector<InvItemInfo> records;
        addSwordRecords(records, kSword);
        loadRecords(records);
        (void)Con::evaluateText("function getMaterialLossCoef(%level) { return 0; }"
                                "function getMatNonMetalCraftLevel(%id) { return 0; }"
                                "new ScriptObject(CP_slider);"
                                "function CP_slider::getValue(%this) { return $WorkshopPropertyCount; }"
                                "addAlchemyRecipe(300, 301, 302, 0);");
        CAlchemyProgressionList& alchemy = ProgressionTables::get()->mAlchemy;
        alchemy.addNewAlchemy("Healing");
        alchemy.addNewAlchemyLevel("Healing", {0, 0, 0, 1.0f});
        alchemy.addNewAlchemyLevel("Healing", {1, 1, 1, 1.0f});
        mPc.getSkillEntry(CAlchemyManager::AlchemySkill)->level = 1;
    }
    // Runs after a failed ASSERT as well, which leaves the test in the middle of a sequence with
    // screens still open; they are closed here so that the next test does not inherit them.
    ~WorkshopProperty() override
    {
        for (std::int32_t window : {4, 9, 17})
            if (CWindowManager::get()->getWindowState(window))
                CWindowManager::get()->closeScreen(window);
        CWindowManager::get()->DecomposeScreenClose();
    }

    // Counts bag and equipment together, so moving an item between the two does not change the
    // total.
    std::int64_t units(std::uint32_t id) const
    {
        std::int64_t total = 0;
        for (const ItemList* list : {&mPc.getInventory(), &mPc.getEquipment()})
            for (const CInvItem& item : list->mItems)
                if (item.id == id)
                    total += item.count;
        return total;
    }
    // The weight 50 is the sword's 30 metal plus 20 leather units. With 100 metal, 40 leather, two
    // swords held and one forged but not taken, the worth is 140 + 50 * 3 = 290.
    std::int64_t materialWorth() const
    {
        const CCraftManager& craft = *CCraftManager::get();
        // craftedItem counts only while itemForged is 1; at other times its content is ignored.
        const std::int64_t pending = craft.itemForged == 1 ? craft.craftedItem.count : 0;
        return units(kMetal) + units(kLeather) + 50 * (units(kSword) + pending);
    }
    // Works like materialWorth with a weight of 2 for a potion: 3 herbs, 2 roots and a potion
    // waiting in slot 2 give 5 + 2 = 7.
    std::int64_t herbWorth() const
    {
        const CAlchemyManager& alchemy = *CAlchemyManager::get();
        const std::int64_t pending = alchemy.resultCreated == 1 ? alchemy.slots[2].count : 0;
        return units(WorkshopHerb) + units(WorkshopRoot) + 2 * (units(WorkshopPotion) + pending);
    }
    // Returns a pointer to the entry inside the inventory, not a copy, so use it before the
    // inventory changes.
    CInvItem* randomItem(std::mt19937& random)
    {
        ItemList& inventory = mPc.getInventory();
        // Without this check size() - 1 would wrap round to a huge upper bound on an empty
        // inventory.
        if (inventory.size() == 0)
            return nullptr;
        return &inventory[std::uniform_int_distribution<std::size_t>(0, inventory.size() - 1)(random)];
    }
};

TEST_F(WorkshopProperty, NoSequenceOfActionsAddsItemsOrMaterials)
{
    // Each path runs at least once over the seeds.
    bool forged = false, decomposed = false, created = false;
    // The seed fixes the sequence of draws, so a failure can be replayed from the seed and step in
    // its message.
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
    {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto pick = [&random](std::int32_t low, std::int32_t high)
        { return std::uniform_int_distribution<std::int32_t>(low, high)(random); };
        mPc.getInventory() = ItemList();
        mPc.getEquipment()[6] = CInvItem(kSword, 1);
        // A count of 0 is among the draws, so some runs may start without metal.
        CInvItem metal(kMetal, pick(0, 120));
        metal.properties[0] = pick(0, 1);
        mPc.getInventory().add(metal);
        mPc.getInventory().add(CInvItem(kLeather, pick(0, 80)));
        mPc.getInventory().add(CInvItem(kSword, pick(1, 3)));
        mPc.getInventory().add(CInvItem(WorkshopHerb, pick(1, 4)));
        mPc.getInventory().add(CInvItem(WorkshopRoot, pick(1, 4)));
        // The first totals are taken after the inventory is stocked, otherwise the stock itself
        // would look like a gain.
        std::int64_t materials = materialWorth();
        std::int64_t herbs = herbWorth();
        CWindowManager& windows = *CWindowManager::get();
        CCraftManager& craft = *CCraftManager::get();
        CAlchemyManager& alchemy = *CAlchemyManager::get();
        for (std::int32_t step = 0; step < 60; ++step)
        {
            // Noted before the action so that a fall in held swords can be recognised below as a
            // decomposing.
            const std::int64_t swords = units(kSword);
            switch (pick(0, 9))
            {
            case 0:
                if (!windows.getWindowState(17))
                    windows.DecomposeScreenOpen();
                // The amount goes up to one more than the stack holds: for 3 swords the draw is 0
                // to 4, so nothing and too many are both asked for.
                if (CInvItem* item = randomItem(random); item && item->isDecomposable())
                    (void)windows.DecomposeScreenSelectItem(0, pick(0, item->count + 1), item);
                // Half the time the equipped sword is offered as well, with an amount of 0 to 2.
                if (pick(0, 1) == 0)
                    (void)windows.DecomposeScreenSelectItem(0, pick(0, 2), &mPc.getEquipment()[6]);
                break;
            case 1:
                windows.DecomposeScreenDoDecompose();
                break;
            case 2:
                if (!windows.getWindowState(4))
                    craft.ToggleCraftScreen(6);
                craft.selectSchematics(std::int32_t(kSword));
                craft.selectMaterial(1, pick(0, 1), 0);
                craft.selectMaterial(2, 0, 1);
                break;
            case 3:
                craft.forge();
                break;
            // The count the stubbed slider reports runs from -1 to 5, so negative and zero counts
            // are tried too.
            case 4:
                (void)Con::evaluateText(("$WorkshopPropertyCount = " + std::to_string(pick(-1, 5)) + ";").c_str());
                (void)Con::evaluateText("CRS_forgeMultiple_countPopupClosed();");
                break;
            case 5:
                if (!windows.getWindowState(9))
                    alchemy.ToggleAlchemyScreen();
                // Each slot draws its ingredient on its own, so about half the pairs are the same
                // ingredient twice.
                for (std::int32_t slot : {0, 1})
                    alchemy.setItem(slot, CInvItem(pick(0, 1) == 0 ? WorkshopHerb : WorkshopRoot, 1));
                break;
            case 6:
                (void)Con::evaluateText("alchemyCreateClick();");
                break;
            case 7:
                alchemy.takeResult();
                break;
            // Draws 8 and 9 both land here, so about one action in five closes the screens,
            // possibly with work unfinished.
            default:
                windows.closeAllScreens();
                windows.DecomposeScreenClose();
                break;
            }
            forged = forged || craft.itemForged == 1;
            created = created || alchemy.resultCreated == 1;
            decomposed = decomposed || units(kSword) < swords;
            const std::int64_t nowMaterials = materialWorth();
            const std::int64_t nowHerbs = herbWorth();
            // The limit is the total after the previous step, not the one at the start: going 290,
            // 240, 260 fails although 260 is below 290.
            ASSERT_LE(nowMaterials, materials) << "step " << step;
            ASSERT_LE(nowHerbs, herbs) << "step " << step;
            materials = nowMaterials;
            herbs = nowHerbs;
        }
        windows.closeAllScreens();
        windows.DecomposeScreenClose();
    }
    EXPECT_TRUE(forged);
    EXPECT_TRUE(created);
    EXPECT_TRUE(decomposed);
}
} // namespace workshop_property_test
