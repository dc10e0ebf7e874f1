// A killing blow over a local game connection pair: the steps only a
// client's copy can take (the blood decal, the waypoints) go to the ghost,
// and the server's copy is asked for none of them.
#include <gtest/gtest.h>

#include "combatDoubles.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/units/unitGame.h"
#include "support/logCapture.h"

namespace death_pair_test
{
/// The captured lines holding the piece, one per line.
std::string linesWith(const test::LogCapture& log, const std::string& piece)
{
    std::string found;
    for (const test::LoggedLine& line : log.lines())
        if (line.text.find(piece) != std::string::npos)
            found += line.text + "\n";
    return found;
}

class CharacterDeathPair : public test::UnitGame
{
protected:
    CharacterDeathPair() : UnitGame("deathpair", "DeathPairBody", test::unitShapeBytes("obj_", {})) {}
};

TEST_F(CharacterDeathPair, AKillingBlowAsksTheServerCopyForNoClientStep)
{
    ASSERT_NE(mData, nullptr);
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    CCharacter& killer = character(1, {4, 4, 0});
    CCharacter& victim = character(2, {4, 5, 0});
    RTSUnit* server = nullptr;
    RTSUnit* ghost = nullptr;
    mBodies.spawnOverPair(pair, victim, server, ghost);
    ASSERT_NE(ghost, nullptr);
    ASSERT_EQ(victim.getServerUnit(false), server);
    ASSERT_EQ(victim.getClientUnit(false), ghost);

    test::LogCapture log;
    {
        // Odd draws: the blow leaves blood.
        test::ScriptedRandom odd({1, 1, 1, 1, 1, 1, 1, 1});
        HitData hit;
        hit.attacker = &killer;
        hit.attackIndex = -1;
        hit.damage = victim.getHP();
        victim.onHit(hit, true);
        ASSERT_TRUE(victim.isDead());
        victim.onDeath(hit, true, String());
    }
    EXPECT_EQ(linesWith(log, "should not be used on server"), "");
    EXPECT_EQ(linesWith(log, "server object trying to create blood splatter"), "");
    EXPECT_NE(linesWith(log, "no blood splatter decal data assigned for this unit"), "")
        << "the ghost was asked for the splatter";
    CGC::get()->mCharacters.clear();
}
} // namespace death_pair_test
