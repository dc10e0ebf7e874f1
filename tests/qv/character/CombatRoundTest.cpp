// One blow as a new user would strike it: characters and items from their
// database files, the chance formulas from their script file, then a hit
// that kills, with the script watching.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "combatDoubles.h"
#include "combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/memStream.h"
#include "support/characterDatabaseFile.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"

namespace combat_round_test
{
using namespace test;

class CombatRound : public CombatGame
{
protected:
    // characterDbPaths() returns a reference to a list shared by the whole program, so the paths
    // saved before the test body ran are put back for later tests.
    ~CombatRound() override { CCharacterCommon::characterDbPaths() = mSavedPaths; }

    std::vector<String> mSavedPaths = CCharacterCommon::characterDbPaths();
    ControllerDouble mController;
};

// The steps depend on each other: the files are written and loaded, the script is executed, and
// only then can the chance be asked for. The blow at the end goes through onHit() and onDeath() as
// two separate calls.
TEST_F(CombatRound, AChanceAndALethalBlowBetweenLoadedCharacters)
{
    MountedFolder folder("combat_round");
    {
        InvItemInfo sword = makeItemInfo(CombatSword, ItemType::Weapon);
        sword.weaponClass = 1;
        sword.range = 1;
        sword.damageMin2 = 4;
        sword.damageMax2 = 8;
        sword.allowedAttacks = 1;
        folder.write("items.dat", itemsFile({sword, makeItemInfo(CombatArmour, ItemType::Armour)}));
        CCharacter ana;
        ana.setName("Ana");
        ana.getEquipment()[6] = CInvItem(CombatSword, 1);
        CCharacter bor;
        bor.setName("Bor");
        bor.getEquipment()[3] = CInvItem(CombatArmour, 1);
        // The characters are stored under database ids 10 and 11, while the game ids are given
        // later by add().
        folder.write("chars.dat", test::characterDatabaseBytes({{10, &ana}, {11, &bor}}));
        std::ifstream formulas(std::string(dataFolder()) + "/combat/chanceFormulas.cs");
        std::stringstream text;
        text << formulas.rdbuf();
        // The added functions echo their calls, which puts the order of script events into the
        // log. Their lines all begin with "on", and the filter at the end relies on that.
        folder.write("formulas.cs",
                     text.str() + "\nfunction onCharacterHit(%victim, %attacker, %vp, %ap, %vpc, %apc)"
                                  " { echo(\"onCharacterHit\" SPC %victim SPC %attacker); }\n"
                                  "function char11::onHit(%damage, %critical, %turns, %dead)"
                                  " { echo(\"onHit\" SPC %damage SPC %dead); }\n"
                                  "function char11::onDeath() { echo(\"onDeath\"); }\n");
    }
    ItemDatabaseQel::get()->loadFromFile("items.dat");
    CCharacterCommon::characterDbPaths() = {String("chars.dat")};
    CGC::get()->mAttacks = {AttackData()};
    CGC::get()->mAttacks[0].damageType = 2;

    // The attacker's game id 1 differs from its database id 10, so "onCharacterHit 11 1" proves
    // that the game id is reported.
    CCharacter& attacker = add(1);
    CCharacter& victim = add(11);
    ASSERT_TRUE(attacker.loadBaseFromDB(10));
    ASSERT_TRUE(victim.loadBaseFromDB(11));
    EXPECT_STREQ(attacker.getName(), "Ana");
    attacker.setGridPosRaw({4, 4, 0});
    // The victim stands one tile away, which matches the sword's range of 1.
    victim.setGridPosRaw({4, 5, 0});
    Con::evaluateText("exec(\"formulas.cs\");");

    // Both outputs start with values the call has to replace; a chance left at -1 would fail the
    // check.
    std::int32_t chance = -1;
    bool dodge = true;
    CCharacter::getChanceToHit(&attacker, &victim, 0, chance, dodge);
    EXPECT_GT(chance, 0);
    EXPECT_STREQ(Con::getVariableText("$thc_attacker::weapSkill"), "");

    std::int32_t low = 0;
    std::int32_t high = 0;
    attacker.getDamageOutput(0, low, high);
    EXPECT_GE(high, low);
    HitData hit;
    hit.attacker = &attacker;
    hit.weapon = attacker.getEquipment()[6];
    hit.weaponClass = 1;
    hit.attackIndex = 0;
    // Current hit points plus the highest damage make the blow lethal whatever the loaded
    // statistics are.
    hit.damage = victim.getHP() + high;
    // Drops the lines from loading and from the chance formula, so that only the blow's own events
    // are compared.
    mLog.clear();
    victim.onHit(hit, true);
    ASSERT_TRUE(victim.isDead());
    // onHit() leaves the victim dead, but the script's onDeath comes from this call; the expected
    // log therefore ends with it.
    victim.onDeath(hit, true, String());

    std::vector<std::string> script;
    for (const auto& line : mLog.lines())
        if (line.text.rfind("on", 0) == 0)
            script.push_back(line.text);
    EXPECT_EQ(script, (std::vector<std::string>{"onCharacterHit 11 1",
                                                callLine("onHit %d 1", hit.damage), "onDeath"}));
    // The controller double records attacker before victim, and the death must be the last thing
    // it was told.
    EXPECT_EQ(mController.mCalls.back(), "death 1>11");
}
} // namespace combat_round_test
