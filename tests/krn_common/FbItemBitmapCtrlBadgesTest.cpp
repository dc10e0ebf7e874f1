// The item icon's badges filled from an inventory item: loaded ammunition,
// strikes, upgrade levels, schematics and the HUD's short form.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "qv/gameSystems.h"
#include "qv/items/itemFixtures.h"
#include "support/logCapture.h"

namespace fb_item_bitmap_ctrl_badges_test
{
// These three ids are the whole item database of the tests, so any other id is unknown.
constexpr std::uint32_t kCrossbow = 200;
constexpr std::int32_t kBolt = 300;
constexpr std::uint32_t kSchematic = 400;

// Loads a small item database from memory and gives each test one icon to fill. The tests compare
// the icon's badge rows as text, so nothing is drawn.
class FbItemBadges : public ::testing::Test
{
protected:
    FbItemBadges()
    {
        InvItemInfo schematic = test::makeItemInfo(std::int32_t(kSchematic));
        schematic.isSchematic = 1;
        const std::string bytes =
            test::itemsFile({test::makeItemInfo(std::int32_t(kCrossbow)), test::makeItemInfo(kBolt), schematic});
        // The stream is given the buffer of bytes, so that string has to outlive the load. The
        // cast only satisfies the pointer type, as the stream is opened for reading and not for
        // writing.
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
    }
    // The body of a destructor runs before the members are destroyed, so the icon goes while the
    // engine, the kernel and the game systems still exist.
    ~FbItemBadges() override { delete mIcon; }

    /// The rows as "U<index>:<text>" for the upper and "L..." for the lower.
    std::string badges(const CInvItem& item, bool skipExtras = false)
    {
        mIcon->fillBadges(item, skipExtras);
        // Each entry ends in a space, which is why the expected texts do too. A badge without text
        // reads "L9: ".
        std::string out;
        for (const ItemIconBadge& badge : mIcon->getUpperBadges())
            out += "U" + std::to_string(badge.index) + ":" + badge.text.c_str() + " ";
        for (const ItemIconBadge& badge : mIcon->getLowerBadges())
            out += "L" + std::to_string(badge.index) + ":" + badge.text.c_str() + " ";
        return out;
    }
    /// A crossbow with five bolts whose ammunition carries the given poison.
    static CInvItem crossbow(std::int32_t ammoId, std::int32_t poisonDamage, std::int32_t poisonDuration)
    {
        CInvItem item(kCrossbow, 1);
        item.properties[CInvItem::PropAmmoId] = ammoId;
        item.properties[CInvItem::PropAmmoCount] = 5;
        item.properties[CInvItem::PropAmmoCoating] = poisonDamage;
        item.properties[CInvItem::PropAmmoCoatingDuration] = poisonDuration;
        // The weapon's own strikes are 4, a number unlike the poison values, so a badge shows
        // which source it came from.
        item.properties[CInvItem::PropCoatingCharges] = 4;
        return item;
    }

    // Members are built in this order and destroyed in reverse, so the systems and the icon find
    // the engine and kernel ready.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    std::unique_ptr<CGameSystems> mSystems = std::make_unique<CGameSystems>();
    fbItemBitmapCtrl* mIcon = new fbItemBitmapCtrl;
};

TEST_F(FbItemBadges, LoadedAmmunitionDecidesThePoisonBadge)
{
    // Bolts with poison damage 3 and duration 2 give badge 0 the text 1 and hide the weapon's own
    // 4. Badge 8 is the count of five rounds.
    EXPECT_EQ(badges(crossbow(kBolt, 3, 2)), "U0:1 U8:5 ");
    EXPECT_EQ(badges(crossbow(kBolt, 3, 0)), "U8:5 ") << "no duration: no poison, whatever the own strikes";
    // Not loaded: the weapon's own strikes show.
    for (std::int32_t ammoId : {0, 10500, 999})
        EXPECT_EQ(badges(crossbow(ammoId, 3, 2)), "U0:4 U8:5 ") << ammoId;
    CInvItem empty = crossbow(kBolt, 3, 2);
    // The bolt id is still set, but with a count of 0 it no longer counts as loaded: the own
    // strikes return and badge 8 disappears.
    empty.properties[CInvItem::PropAmmoCount] = 0;
    EXPECT_EQ(badges(empty), "U0:4 ") << "no rounds left";
}

TEST_F(FbItemBadges, SharpeningComesFromTheAmmunitionOrTheWeapon)
{
    CInvItem loaded = crossbow(kBolt, 0, 0);
    loaded.properties[CInvItem::PropAmmoSharpenBonus] = 2;
    loaded.properties[CInvItem::PropSharpened] = 6;
    // Bolts without poison damage leave the weapon's 4 strikes visible. For sharpening the bolts
    // win: their bonus of 2 is shown as 1, and the weapon's own 6 is not used.
    EXPECT_EQ(badges(loaded), "U0:4 U7:1 U8:5 ");
    CInvItem blade(kCrossbow, 1);
    blade.properties[CInvItem::PropSharpened] = 6;
    EXPECT_EQ(badges(blade), "U7:6 ");
}

TEST_F(FbItemBadges, UpgradeLevelsAreNumberedAndTheShortFormSkipsThem)
{
    CInvItem item = crossbow(kBolt, 0, 0);
    // Each value equals the index of the badge it should fill, so a property wired to the wrong
    // badge shows as an unequal pair such as "U2:3".
    const std::pair<std::uint32_t, std::int32_t> levels[] = {
        {CInvItem::PropMasterwork, 1}, {CInvItem::PropHardened, 2},  {CInvItem::PropThirdUpgrade, 3},
        {CInvItem::PropReinforced, 4}, {CInvItem::PropDamageTaken, 5}, {CInvItem::PropEdge, 6},
        {CInvItem::PropSharpened, 7}};
    for (const auto& [property, value] : levels)
        item.properties[property] = value;
    EXPECT_EQ(badges(item), "U0:4 U1:1 U2:2 U3:3 U4:4 U5:5 U6:6 U7:7 U8:5 ");
    // Badges 1 to 6 are left out, and so is the round count at 8.
    EXPECT_EQ(badges(item, true), "U0:4 U7:7 ") << "only poison and sharpening";
    // Negative values add nothing; a second fill replaces the first.
    CInvItem worn(kCrossbow, 1);
    worn.properties[CInvItem::PropMasterwork] = -3;
    EXPECT_EQ(badges(worn), "");
}

TEST_F(FbItemBadges, AnUnlearnedSchematicShowsThePlainBadge)
{
    const CInvItem schematic(kSchematic, 1);
    EXPECT_EQ(badges(schematic), "L9: ");
    EXPECT_EQ(badges(schematic, true), "") << "the short form skips it";
    // The item stays the same. Learning its id is enough to remove the badge on the next fill.
    CGC::get()->addKnownSchematic(std::int32_t(kSchematic));
    EXPECT_EQ(badges(schematic), "");

    // Opened this late so that the fills above cannot supply the line expected for id 777.
    test::LogCapture log;
    EXPECT_EQ(badges(CInvItem(777, 1)), "");
    EXPECT_FALSE(log.lines().empty()) << "the unknown id is reported";
}
} // namespace fb_item_bitmap_ctrl_badges_test
