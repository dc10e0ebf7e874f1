/*
 * Checks what an item reports about itself and what can be done with it, from damage and armour to
 * icons, ammunition and decomposition. An item holds an id, a count and numbered properties, while
 * its base values come from the record with that id in the item database. Most tests therefore
 * load a few records through ItemWorld, build items with testItem and work out the expected
 * numbers from both. Where upgrades count, FixedProgression supplies small tables in which the
 * property value picks the row. Script functions, attack data and log warnings join in where a
 * method depends on them.
 */
#include "qv/items/invItem.h"

#include <gtest/gtest.h>

#include "../../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/memStream.h"
#include "itemFixtures.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
/// The game singleton with the given records loaded into its database.
class ItemWorld
{
public:
    explicit ItemWorld(const std::vector<InvItemInfo>& records)
    {
        // The bytes are kept in a named local so that the buffer given to the stream lasts through
        // the load.
        const std::string bytes = test::itemsFile(records);
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
    }

private:
    // The capture is declared first so that it is already listening when the systems start and
    // still there when they stop.
    test::LogCapture mQuiet;
    CGameSystems mSystems;
};

// The flags replace whatever makeItemInfo put there; they are not added to it.
InvItemInfo weaponInfo(std::int32_t id, std::int16_t weaponClass, std::uint32_t flags = 0)
{
    InvItemInfo info = test::makeItemInfo(id, ItemType::Weapon);
    info.weaponClass = weaponClass;
    info.flags = flags;
    return info;
}

// The count is 1 and properties not named keep the value the constructor gave them. An index
// listed twice takes its last value, and indexes must lie below CInvItem::PropertyCount.
CInvItem testItem(std::uint32_t id, std::vector<std::pair<std::uint32_t, std::int32_t>> properties = {})
{
    CInvItem made(id, 1);
    for (const auto& [index, value] : properties)
        made.properties[index] = value;
    return made;
}
} // namespace

TEST(InvItem, EmptyIdsAndEqualityIgnoreTheCount)
{
    const CInvItem empty;
    EXPECT_TRUE(empty.isEmpty());
    // The id alone decides: with id 0 the item is not set, although its count is 3.
    EXPECT_FALSE(CInvItem(0, 3).isSet());
    EXPECT_TRUE(CInvItem(5, 1).isSet());
    CInvItem a(5, 1);
    // Counts 1 and 9 still compare equal, but a single differing property makes the items unequal.
    CInvItem b(5, 9);
    EXPECT_EQ(a, b);
    b.properties[31] = 1;
    EXPECT_NE(a, b);
    // An array of zeros matches an item whose properties were never set. getProps then overwrites
    // the array with those of the other item, including the 1 at index 31.
    std::int32_t props[CInvItem::PropertyCount] = {};
    EXPECT_TRUE(a.hasProperties(props));
    b.getProps(props);
    EXPECT_EQ(props[31], 1);
}

TEST(InvItem, AnIdWithoutARecordGivesNeutralValues)
{
    // The systems are created without loading records, so id 777 cannot be found. The getters then
    // answer with zero, false or an empty string, and callers need no check of their own.
    test::LogCapture log;
    CGameSystems systems;
    const CInvItem missing(777, 1);
    EXPECT_FALSE(missing.isValid());
    EXPECT_EQ(missing.getType(), 0);
    EXPECT_EQ(missing.getSpeed(), 0);
    EXPECT_FALSE(missing.isTwoHanded());
    EXPECT_STREQ(missing.getMeshName().c_str(), "");
    EXPECT_STREQ(missing.getImagePath(true).c_str(), "");
    EXPECT_EQ(missing.getDamageReduction(true), 0);
    EXPECT_EQ(missing.getWeight(true), 0.0f);
    // And without any game at all.
    EXPECT_EQ(CInvItem(777, 1).getHardness(), 0);
}

TEST(InvItem, LiquidFireDamageAddsTheMetalworkAndBothAlchemyRanges)
{
    InvItemInfo fire = weaponInfo(100, 6, ItemFlag::LiquidFire);
    fire.damageMin2 = 3;
    fire.damageMax2 = 6;
    fire.damageMin1 = 1;
    fire.damageMax1 = 2;
    ItemWorld world({fire});
    test::FixedProgression tables;
    // Rows are counted from 0, so PropMetal 1 picks {1, 1}, alchemy level 1 picks {2, 4}, and
    // modifier 1 at level 2 picks {1, 3} from the table whose name ends in Mod1.
    tables.mUpgrades["Metalwork"] = {{0, 0}, {1, 1}};
    tables.mAlchemy["LiquidFire"] = {{0, 0}, {2, 4}};
    tables.mAlchemy["LiquidFireMod1"] = {{0, 0}, {0, 0}, {1, 3}};
    const CInvItem gun = testItem(100, {{CInvItem::PropMetal, 1},
                                        {CInvItem::PropAlchemyLevel, 1},
                                        {CInvItem::PropAlchemyModifier, 1},
                                        {CInvItem::PropAlchemyModifierLevel, 2}});
    // The least damage is 3 + 1 + 2 + 1 = 7 and the most is 6 + 1 + 4 + 3 = 14. The other damage
    // pair gets the metalwork only: 1 + 1 = 2 and 2 + 1 = 3.
    EXPECT_EQ(gun.getDamageMin(), 7);
    EXPECT_EQ(gun.getDamageMax(), 14);
    EXPECT_EQ(gun.getDamageMin1(), 2);
    EXPECT_EQ(gun.getDamageMax1(), 3);
    // Starting from -1 shows that the zeros below were written by the call. The gun has modifier
    // 1, so asking about 2 finds no effect.
    std::int32_t min = -1;
    std::int32_t max = -1;
    gun.getAlchemyEffectRange(2, min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 0);
}

TEST(InvItem, ShieldReductionSubtractsTheDamageTakenButNeverGoesBelowZero)
{
    InvItemInfo shield = test::makeItemInfo(200, ItemType::Shield);
    shield.damageReduction = 4;
    ItemWorld world({shield});
    test::FixedProgression tables;
    tables.mUpgrades["Masterwork Shield"] = {{0, 0}, {2, 2}};
    const CInvItem held = testItem(200, {{CInvItem::PropMasterwork, 1}, {CInvItem::PropDamageTaken, 7}});
    // The masterwork row adds 2 to the base 4, which gives 6. With the argument true the 7 points
    // of damage taken are subtracted, and the -1 that results is raised to 0.
    EXPECT_EQ(held.getDamageReduction(true), 0);
    EXPECT_EQ(held.getDamageReduction(false), 6);
}

TEST(InvItem, ArmourValuesFollowTheirUpgrades)
{
    InvItemInfo armour = test::makeItemInfo(300, ItemType::Armour);
    armour.damageReduction = 5;
    armour.armourHardness = 1;
    armour.armourPenalty = 3;
    armour.armourPenalty2 = 1;
    armour.vsCritical = 2;
    armour.armourApModifier = -2;
    // The item's metal belongs to its main material; with 1400 at 80 percent, PropMetal 1 is
    // reported as material type 1.
    test::setMaterials(armour, {{1400, 80}, {1401, 20}});
    ItemWorld world({armour});
    test::FixedProgression tables;
    // Here row 0 is not neutral: a metal value of 0 would already give {1, 3}. PropMetal 1 picks
    // {2, 5}, and hardness uses the 5.
    tables.mUpgrades["Metalwork"] = {{1, 3}, {2, 5}};
    tables.mUpgrades["Hardened Armor"] = {{0, 0}, {4, 4}};
    tables.mUpgrades["Masterwork Armor"] = {{0, 0}, {2, 2}};
    tables.mUpgrades["Reinforced Armor"] = {{0, 0}, {0, 0}, {3, 3}};
    tables.mUpgrades["Lightened Armor"] = {{0, 0}, {1, 1}};
    const CInvItem worn = testItem(300, {{CInvItem::PropMetal, 1},
                                         {CInvItem::PropMasterwork, 1},
                                         {CInvItem::PropHardened, 1},
                                         {CInvItem::PropThirdUpgrade, 1},
                                         {CInvItem::PropReinforced, 2}});
    EXPECT_EQ(worn.getMaterialType(), 1);
    // Base 5 plus 2 from the masterwork row. Hardness is 4 from hardening, 1 from the record and 5
    // from the metal; the value against criticals is 2 plus 3 from the reinforced row.
    EXPECT_EQ(worn.getDamageReduction(false), 7);
    EXPECT_TRUE(worn.isProtecting());
    EXPECT_EQ(worn.getHardness(), 4 + 1 + 5);
    EXPECT_EQ(worn.getVsCritical(), 5);
    // Upgrades bring these costs towards zero: the action point modifier goes from -2 to -1, and
    // the penalties from 3 to 1 and from 1 to 0.
    EXPECT_EQ(worn.getArmourApModifier(), -1);
    EXPECT_EQ(worn.getArmourPenalty(), 1);
    EXPECT_EQ(worn.getArmourPenalty2(), 0);
    EXPECT_TRUE(worn.hasUpgrades());

    CInvItem wornOut = worn;
    // Damage of 7 uses up the reduction of 7 exactly, and that already counts as no longer
    // protecting. Hardness then loses the 4 from hardening but keeps record and metal, and the
    // penalty is back at the record's 3.
    wornOut.properties[CInvItem::PropDamageTaken] = 7;
    EXPECT_FALSE(wornOut.isProtecting());
    EXPECT_EQ(wornOut.getHardness(), 1 + 5);
    EXPECT_EQ(wornOut.getArmourPenalty(), 3);
}

TEST(InvItem, AttackCostsRangesAndActions)
{
    InvItemInfo dagger = weaponInfo(400, 0);
    dagger.weaponSpeed = 1;
    dagger.range = 1;
    InvItemInfo bow = weaponInfo(401, 5, ItemFlag::TwoHanded);
    bow.weaponSpeed = 1;
    bow.reloadApCost = 3;
    bow.range = 12;
    ItemWorld world({dagger, bow, test::makeItemInfo(402, ItemType::Armour), test::makeItemInfo(403, 20),
                     test::makeItemInfo(404, 9)});
    // Attack 0 has a cost of its own and attack 1 changes the weapon's cost and range. Index -1
    // below means no particular attack.
    AttackData fixed;
    fixed.fixedApCost = 5;
    AttackData modified;
    modified.apModifier = 2;
    modified.forcedRange = 3;
    CGC::get()->mAttacks = {fixed, modified};

    const CInvItem knife = testItem(400);
    // The dagger's speed is 1, yet it costs 2, while the modifier of 2 gives 1 + 2 = 3 and not 4.
    // So 2 acts as a lower limit and not as a surcharge. The bow with the same speed costs 1.
    EXPECT_EQ(knife.getAttackApCost(-1, true), 2);
    EXPECT_EQ(knife.getAttackApCost(0, true), 5);
    EXPECT_EQ(knife.getAttackApCost(1, true), 3);
    // With the second argument false the fixed cost of 5 is ignored and the weapon's own cost
    // returns.
    EXPECT_EQ(knife.getAttackApCost(0, false), 2);
    EXPECT_EQ(testItem(401).getAttackApCost(-1, true), 1);
    EXPECT_EQ(knife.getAttackRange(-1), 1);
    // A forced range replaces the weapon's range of 1; attack 0 sets none and leaves it.
    EXPECT_EQ(knife.getAttackRange(1), 3);
    EXPECT_EQ(knife.getAttackRange(0), 1);

    test::LogCapture log;
    // Only attacks 0 and 1 exist. The cost falls back to that of the plain weapon, and both the
    // controller and the item log a warning.
    EXPECT_EQ(knife.getAttackApCost(9, true), 2);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Warning: CGC::getAttackData - Incorrect attack index"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Warning: CInvItem::getAttackApCost - attack data not found"));

    struct Case
    {
        std::uint32_t id;
        std::int32_t action;
        std::int32_t cost;
    };
    // Action 1 costs 1 for the dagger, 2 for the two-handed bow and for armour, 0 for type 20 and
    // 1 for type 9. Action 4 on the bow costs its reloadApCost of 3.
    const Case cases[] = {{400, 1, 1}, {401, 1, 2}, {401, 4, 3}, {402, 1, 2}, {403, 1, 0}, {404, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(testItem(c.id).getActionApCost(c.action), c.cost) << c.id << " " << c.action;
}

TEST(InvItem, AllowedAttacksRunOverTheAttackCount)
{
    InvItemInfo sword = weaponInfo(500, 1);
    // One bit stands for one attack: 0x9 has bits 0 and 3 set, so attacks 0 and 3 are allowed, and
    // 0x8 allows attack 3 alone.
    sword.allowedAttacks = 0x9;
    InvItemInfo widest = weaponInfo(501, 1);
    widest.allowedAttacks = 0x8;
    ItemWorld world({sword, widest, test::makeItemInfo(502, ItemType::Armour)});
    // The highest bit used in the loaded records is 3, which makes four attacks. The lists below
    // run up to this count, so the test stops if it is wrong.
    ASSERT_EQ(ItemDatabaseQel::get()->getAttackCount(), 4);
    EXPECT_EQ(testItem(500).getAllowedAttacks(), (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(testItem(500).getFirstAllowedAttack(), 0);
    EXPECT_EQ(testItem(501).getFirstAllowedAttack(), 3);
    test::LogCapture log;
    EXPECT_FALSE(testItem(502).allowsAttack(0));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Warning: CInvItem::allowsAttack - unsupported item type."));
    // Armour allows no attack, and -1 says so; callers must not use the result as an index
    // unchecked.
    EXPECT_EQ(testItem(502).getFirstAllowedAttack(), -1);
}

TEST(InvItem, KindTestsWarnOnItemsThatAreNotWeapons)
{
    ItemWorld world({weaponInfo(600, 2), weaponInfo(601, 5), weaponInfo(602, 6), weaponInfo(603, 7),
                     test::makeItemInfo(604, ItemType::Shield), test::makeItemInfo(605, ItemType::Helmet)});
    EXPECT_TRUE(testItem(600).isWeaponMelee());
    EXPECT_TRUE(testItem(601).isWeaponRanged());
    EXPECT_TRUE(testItem(603).isWeaponThrowing());
    EXPECT_FALSE(testItem(602).isWeaponMelee());
    test::LogCapture log;
    // A shield is not a melee or ranged weapon, but asking about it is normal and logs nothing.
    // The empty log has to be checked before the helmet is asked, because the helmet does cause
    // warnings.
    EXPECT_FALSE(testItem(604).isWeaponMelee());
    EXPECT_FALSE(testItem(604).isWeaponRanged());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(testItem(605).isWeaponMelee());
    EXPECT_FALSE(testItem(605).isWeaponThrowing());
    EXPECT_FALSE(testItem(605).isWeaponRanged());
    EXPECT_TRUE(log.contains(
        "Warning: CInvItem::isWeaponMelee() - trying to call this function from non-weapon item."));
    EXPECT_TRUE(log.contains(
        "Warning: CInvItem::isWeaponThrowing - trying to call this function from non-weapon item."));
    EXPECT_TRUE(log.contains(
        "Warning: CInvItem::isWeaponRanged() - trying to call this function from non-weapon item."));
}

TEST(InvItem, AreaTilesAreParsedOnceAndTurnedByQuarterTurns)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    ItemWorld world({weaponInfo(700, 1)});
    // The script counts its own calls, which is how the test sees that the tiles are kept. The
    // three tiles have two, three and one coordinates, and the missing ones are read as 0.
    Con::evaluateText(
        "$tilesCalls = 0; function coneTiles(%size) { $tilesCalls++; return \"0,1;1,1,0;-1\"; }");
    AttackData cone;
    cone.tilesFunction = "coneTiles";
    AttackData missing;
    missing.tilesFunction = "noSuchTiles";
    AttackData unnamed;
    AttackData pasted;
    // This name has script text in front of a real function's name. It is looked up as a whole and
    // matches nothing, so nothing in it is run.
    pasted.tilesFunction = "quit();coneTiles";
    CGC::get()->mAttacks = {cone, missing, unnamed, pasted};

    const std::vector<TileOffset> plain = {{0, 1, 0}, {1, 1, 0}, {-1, 0, 0}};
    // A quarter turn takes (x, y) to (y, -x): (0, 1) becomes (1, 0), (1, 1) becomes (1, -1) and
    // (-1, 0) becomes (0, 1).
    const std::vector<TileOffset> turned = {{1, 0, 0}, {1, -1, 0}, {0, 1, 0}};
    EXPECT_EQ(testItem(700).getAreaAttackTiles(0), plain);
    EXPECT_EQ(testItem(700).getAreaAttackTilesDir(0, 2), turned);
    // Two direction steps make one quarter turn. Direction 1 is rounded down to no turn, 2 gives
    // one, and 4 gives two, which negates both coordinates.
    EXPECT_EQ(testItem(700).getAreaAttackTilesDir(0, 1), plain);
    EXPECT_EQ(testItem(700).getAreaAttackTilesDir(0, 4),
              (std::vector<TileOffset>{{0, -1, 0}, {-1, -1, 0}, {1, 0, 0}}));
    EXPECT_EQ(Con::getVariableInt("$tilesCalls"), 1);

    test::LogCapture log;
    EXPECT_TRUE(testItem(700).getAreaAttackTiles(1).empty());
    EXPECT_TRUE(testItem(700).getAreaAttackTiles(2).empty());
    EXPECT_TRUE(testItem(700).getAreaAttackTiles(3).empty());
    // Attacks are numbered 0 to 3 here, so 4 has no data. That is a different warning from a
    // missing function or an unset name.
    EXPECT_TRUE(testItem(700).getAreaAttackTiles(4).empty());
    EXPECT_TRUE(log.contains("Warning: CInvItem::getAreaAttackTiles - tilesFunc not found."));
    EXPECT_TRUE(log.contains("Warning: CInvItem::getAreaAttackTiles - getTilesFunc not set."));
    EXPECT_TRUE(log.contains("Warning: CInvItem::getAreaAttackTiles - attack data not found"));
    // Still 1: neither the turned lists nor the failed lookups called the script again.
    EXPECT_EQ(Con::getVariableInt("$tilesCalls"), 1);
    // A negative direction is warned about but still answered, here with the same tiles as
    // direction 2.
    EXPECT_EQ(testItem(700).getAreaAttackTilesDir(0, -2), turned);
    EXPECT_TRUE(log.contains("Warning: CInvItem::getAreaAttackTilesDir - strange rotations count!"));
}

TEST(InvItem, LoadedAmmunitionRoundTripsThroughTheWeapon)
{
    InvItemInfo crossbow = weaponInfo(800, 6);
    crossbow.magazineCapacity = 1;
    crossbow.shieldPenetration = 2;
    InvItemInfo bolt = test::makeItemInfo(801, ItemType::Ammo);
    bolt.shieldPenetration = 3;
    ItemWorld world({crossbow, bolt});

    // The bolt's coating is described by strength and duration, with no charges and no sharpened
    // mark set; those two are worked out on the way through the weapon.
    CInvItem ammo = testItem(801, {{CInvItem::PropMetal, 2},
                                   {CInvItem::PropCoating, 4},
                                   {CInvItem::PropCoatingDuration, 2},
                                   {CInvItem::PropSharpenBonus, 1}});
    ammo.count = 1;
    CInvItem loaded = testItem(800);
    EXPECT_FALSE(loaded.hasLoadedAmmo());
    EXPECT_EQ(loaded.getShieldPenetration(), 2);
    loaded.setLoadedAmmo(ammo);
    EXPECT_TRUE(loaded.hasLoadedAmmo());
    // The loaded bolt adds its 3 to the crossbow's 2.
    EXPECT_EQ(loaded.getShieldPenetration(), 5);
    const CInvItem back = loaded.getLoadedAmmo();
    EXPECT_EQ(back.id, 801u);
    EXPECT_EQ(back.count, 1);
    EXPECT_EQ(back.properties[CInvItem::PropMetal], 2);
    // The single bolt comes back with one coating charge, and its sharpen bonus is turned into the
    // sharpened mark.
    EXPECT_EQ(back.properties[CInvItem::PropCoatingCharges], 1);
    EXPECT_EQ(back.properties[CInvItem::PropSharpened], 1);
    EXPECT_TRUE(loaded.hasCharges());
    // Clearing removes the coating's charges along with the bolt, so the crossbow itself does not
    // stay coated.
    loaded.clearLoadedAmmo();
    EXPECT_FALSE(loaded.hasLoadedAmmo());
    EXPECT_FALSE(loaded.hasCharges());
}

TEST(InvItem, FiltersGroupTheItemTypes)
{
    ItemWorld world({weaponInfo(900, 1), test::makeItemInfo(901, ItemType::Helmet),
                     test::makeItemInfo(902, ItemType::Shield), weaponInfo(903, 6, ItemFlag::Acid),
                     test::makeItemInfo(904, 30), test::makeItemInfo(905, ItemType::Rations)});
    // Filter 2 takes helmets and shields but no swords, filter 1 takes the sword, and filter 4
    // takes the weapon with the acid flag. Filter 0 lets through even the unknown type 30.
    EXPECT_TRUE(CInvManager::typeMatchesFilter(testItem(901), 2));
    EXPECT_TRUE(CInvManager::typeMatchesFilter(testItem(902), 2));
    EXPECT_FALSE(CInvManager::typeMatchesFilter(testItem(900), 2));
    EXPECT_TRUE(CInvManager::typeMatchesFilter(testItem(900), 1));
    EXPECT_TRUE(CInvManager::typeMatchesFilter(testItem(903), 4));
    EXPECT_FALSE(CInvManager::typeMatchesFilter(testItem(900), 4));
    EXPECT_TRUE(CInvManager::typeMatchesFilter(testItem(904), 0));
    test::LogCapture log;
    EXPECT_FALSE(CInvManager::typeMatchesFilter(testItem(904), 1));
    EXPECT_TRUE(log.contains("Warning: CInvManager::typeMatchesFilter() - unknown item type: 30"));
    // The healing screen's rations are known: no page lists them, and no
    // list built over a party's packs complains of them.
    log.clear();
    for (const std::int32_t filter : {1, 2, 3, 4, 5})
        EXPECT_FALSE(CInvManager::typeMatchesFilter(testItem(905), filter)) << filter;
    EXPECT_TRUE(CInvManager::typeMatchesFilter(testItem(905), 0));
    EXPECT_TRUE(log.lines().empty());
}

TEST(InvItem, DecompositionSplitsTheWeightByShares)
{
    InvItemInfo sword = weaponInfo(1000, 1);
    sword.weight = 2.0f;
    sword.decomposable = 1;
    // The third entry, with id -1, is an unused slot and must not produce a piece.
    test::setMaterials(sword, {{1400, 75}, {1401, 25}, {-1, 0}});
    ItemWorld world({sword});
    CInvItem blade = testItem(1000, {{CInvItem::PropMetal, 3}});
    blade.count = 2;
    EXPECT_TRUE(blade.isDecomposable());
    EXPECT_FLOAT_EQ(blade.getDecomposeAmount(0, 10.0f), 1.4f);
    const std::vector<CInvItem> pieces = blade.getDecomposeMaterials(10.0f);
    // Two pieces are read below, so a wrong number ends the test here.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].id, 1400u);
    // The amount of 1.4 per blade, times two blades, times ten gives 28. For the second material,
    // 25 percent of 2.0 is 0.5, and the same steps give 10.
    EXPECT_EQ(pieces[0].count, 28);
    EXPECT_EQ(pieces[0].properties[CInvItem::PropMetal], 3);
    EXPECT_EQ(pieces[1].id, 1401u);
    EXPECT_EQ(pieces[1].count, 10);
    // Only the main material keeps the blade's metal; the second piece has none.
    EXPECT_EQ(pieces[1].properties[CInvItem::PropMetal], 0);
}

TEST(InvItem, IconPathsPickTheFirstFolderHoldingTheFile)
{
    test::MountedFolder folder("itemicons");
    // The sword's file exists for iron only, and the shield's for colours 3 and 5 only, so the
    // gaps can be tested as well.
    folder.write("a/sword_iron.png", "x");
    folder.write("b/shield_3.png", "x");
    folder.write("b/shield_5.png", "x");
    InvItemInfo sword = weaponInfo(1100, 1);
    std::strcpy(sword.iconName, "sword.png");
    test::setMaterials(sword, {{1400, 100}});
    InvItemInfo shield = test::makeItemInfo(1101, ItemType::Shield, "shield.png");
    shield.colourVariants = 1;
    ItemWorld world({sword, shield});
    // Five colours are offered although two have files, so the search has to pass over 1 and 2.
    for (std::int32_t option = 1; option <= 5; ++option)
        CConverter::get()->addAppearanceOption(0, String::format("%d", option).c_str(), false);
    ItemDatabaseQel::get()->addIconFolder(folder.path("a").c_str());
    ItemDatabaseQel::get()->addIconFolder(folder.path("b").c_str());

    const CInvItem iron = testItem(1100, {{CInvItem::PropMetal, 1}});
    EXPECT_EQ(std::string(iron.getImagePath(true).c_str()), folder.path("a/sword_iron.png"));
    // With false the path comes back without its extension.
    EXPECT_EQ(std::string(iron.getImagePath(false).c_str()), folder.path("a/sword_iron"));
    // No folder holds a steel icon. The path is then formed with the last folder added, so a path
    // returned here does not prove that the file exists.
    EXPECT_EQ(std::string(testItem(1100, {{CInvItem::PropMetal, 2}}).getImagePath(true).c_str()),
              folder.path("b/sword_steel.png"));
    CInvItem painted = testItem(1101);
    painted.useAnyExistingColor();
    // Colour 3 is the first of the offered ones whose icon file is found; 5 would exist too but
    // comes later.
    EXPECT_EQ(painted.properties[CInvItem::PropColour], 3);
}

TEST(InvItem, HitTypesBySoundKind)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    ItemWorld world({weaponInfo(1200, 1), weaponInfo(1201, 5), weaponInfo(1202, 3),
                     test::makeItemInfo(1203, ItemType::Shield), test::makeItemInfo(1204, ItemType::Helmet)});
    struct Case
    {
        std::uint32_t id;
        std::int32_t hitType;
    };
    // Weapon classes 1, 5 and 3 give hit types 1, 3 and 2, and a shield shares type 2 with class
    // 3.
    for (const Case& c : {Case{1200, 1}, Case{1201, 3}, Case{1202, 2}, Case{1203, 2}})
        EXPECT_EQ(testItem(c.id).getHitType(), c.hitType) << c.id;
    // The script can name one weapon by id whose hit type is 0 in spite of its class. The variable
    // is removed afterwards so that item 1200 is ordinary again.
    Con::setVariableText("$elder_god_mind_weap_ID", "1200");
    EXPECT_EQ(testItem(1200).getHitType(), 0);
    Con::removeVariable("$elder_god_mind_weap_ID");
    test::LogCapture log;
    // Here 0 is the answer for something that cannot hit, and only the warning tells it from the
    // case above.
    EXPECT_EQ(testItem(1204).getHitType(), 0);
    EXPECT_TRUE(log.contains("Warning: CInvItem::getHitType() - the item is not a weapon!"));
}

TEST(InvItem, ArmourDamageLightensTheArmourByTheScriptCoefficient)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    InvItemInfo armour = test::makeItemInfo(1300, ItemType::Armour);
    armour.weight = 10.0f;
    armour.damageReduction = 4;
    ItemWorld world({armour});
    // With 2 of 4 points left the coefficient is (4 - 2) / 4 / 2 = 0.25, so the weight of 10 drops
    // by a quarter to 7.5. Undamaged armour gives 0 and keeps its full weight.
    Con::evaluateText("function getArmourReductionCoef(%now, %full) { return (%full - %now) / %full / 2; }");
    CInvItem worn = testItem(1300, {{CInvItem::PropDamageTaken, 2}});
    EXPECT_FLOAT_EQ(worn.getWeight(false), 10.0f);
    EXPECT_FLOAT_EQ(worn.getWeight(true), 7.5f);
    worn.properties[CInvItem::PropDamageTaken] = 0;
    EXPECT_FLOAT_EQ(worn.getWeight(true), 10.0f);
}

TEST(InvItem, PoisonsAndToolsApplyToCoatableTargets)
{
    InvItemInfo poison = test::makeItemInfo(1500, ItemType::Alchemy);
    poison.alchemyKind = 3;
    InvItemInfo whetstone = test::makeItemInfo(1501, ItemType::Tool);
    InvItemInfo sword = weaponInfo(1502, 1);
    test::setMaterials(sword, {{1400, 100}});
    // The club differs from the sword in class and has no materials set; the whetstone refuses it
    // below.
    InvItemInfo club = weaponInfo(1503, 3);
    InvItemInfo acid = weaponInfo(1504, 1, ItemFlag::Acid);
    InvItemInfo potion = test::makeItemInfo(1505, ItemType::Alchemy);
    potion.alchemyKind = 0;
    ItemWorld world({poison, whetstone, sword, club, acid, potion});
    test::FixedProgression tables;
    // Level 0 picks the row of zeros, so a poison without a level has no effect to apply and is
    // refused.
    tables.mAlchemy["Poison"] = {{0, 0}, {3, 5}};
    tables.mAlchemy["Healing"] = {{0, 0}, {12, 20}};

    const CInvItem coating = testItem(1500, {{CInvItem::PropAlchemyLevel, 1}});
    const CInvItem weak = testItem(1500);
    EXPECT_TRUE(coating.isApplicable());
    EXPECT_TRUE(testItem(1501).isApplicable());
    // A poison with modifier 1 cannot be applied at all, whatever the target.
    EXPECT_FALSE(testItem(1500, {{CInvItem::PropAlchemyModifier, 1}}).isApplicable());
    EXPECT_TRUE(coating.canBeUsedOn(testItem(1502)));
    EXPECT_FALSE(weak.canBeUsedOn(testItem(1502)));
    // A weapon with the acid flag takes no coating, although its class is the sword's.
    EXPECT_FALSE(coating.canBeUsedOn(testItem(1504)));
    // The target already has 20 charges. An old coating of 3 equals the lower number of the new
    // poison's row and blocks it, while one of 2 is weaker and may be replaced.
    EXPECT_FALSE(coating.canBeUsedOn(
        testItem(1502, {{CInvItem::PropCoatingCharges, 20}, {CInvItem::PropCoating, 3}})));
    EXPECT_TRUE(coating.canBeUsedOn(
        testItem(1502, {{CInvItem::PropCoatingCharges, 20}, {CInvItem::PropCoating, 2}})));
    EXPECT_TRUE(testItem(1501).canBeUsedOn(testItem(1502)));
    EXPECT_FALSE(testItem(1501).canBeUsedOn(testItem(1503)));
    // A target without a record is refused.
    EXPECT_FALSE(coating.canBeUsedOn(testItem(4242)));

    // Healing uses the lower number of the row {12, 20}. Modifier 2 gives 1000 even at level 0,
    // while modifier 1 leaves level 0 at nothing.
    EXPECT_EQ(testItem(1505, {{CInvItem::PropAlchemyLevel, 1}}).getHealingAmount(), 12);
    EXPECT_EQ(testItem(1505, {{CInvItem::PropAlchemyModifier, 2}}).getHealingAmount(), 1000);
    EXPECT_EQ(testItem(1505, {{CInvItem::PropAlchemyModifier, 1}}).getHealingAmount(), 0);
}
