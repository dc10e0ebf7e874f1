#include <gtest/gtest.h>

#include "characterFixture.h"
#include "console/consoleEval.h"
#include "console/consoleVariables.h"
#include "support/logCapture.h"

namespace
{
using CharacterCreature = test::CharacterGame;

std::vector<std::int32_t> allowedEffects(const CCharacter& character)
{
    std::vector<std::int32_t> allowed;
    for (std::int32_t effect = 4; effect <= 30; ++effect)
        if (effect != 28 && character.creatureIsAttackEffectApplicable(effect))
            allowed.push_back(effect);
    return allowed;
}

TEST_F(CharacterCreature, AttackEffectsByCreatureType)
{
    CCharacter character;
    character.setCreatureType(6);
    EXPECT_EQ(allowedEffects(character), (std::vector<std::int32_t>{5, 10, 17, 18, 19, 20, 24, 25, 26, 29, 30}));
    character.setCreatureType(5);
    EXPECT_EQ(allowedEffects(character),
              (std::vector<std::int32_t>{4, 5, 10, 17, 18, 19, 20, 22, 24, 25, 26, 29, 30}));
    character.setCreatureType(1);
    EXPECT_EQ(allowedEffects(character), (std::vector<std::int32_t>{5, 10, 17, 18, 19, 20, 24, 25, 30}));
    character.setCreatureType(0);
    EXPECT_TRUE(character.creatureIsAttackEffectApplicable(99));
    character.setCreatureType(9);
    test::LogCapture log;
    EXPECT_FALSE(character.creatureIsAttackEffectApplicable(28));
    EXPECT_TRUE(log.contains("Warning: CCharacter::creatureIsAttackEffectApplicable - unknown attack effect type 28."));
    character.setCreatureType(10);
    EXPECT_FALSE(character.creatureIsBolasApplicable());
    EXPECT_TRUE(character.creatureIsPoisonApplicable());
    EXPECT_TRUE(character.creatureIsRunningFromFire());
    EXPECT_FALSE(character.creatureIsWalkingOnly());
    EXPECT_TRUE(log.contains("Warning: CCharacter::creatureIsWalkingOnly - unknown creature type 10."));
}

TEST_F(CharacterCreature, CreatureTestsByType)
{
    CCharacter& pc = add(1, true, 3);
    CCharacter& specter = add(2, false, 3);
    specter.setCreatureType(4);
    EXPECT_FALSE(specter.creatureIsWalkingOnly()) << "a specter in the party may run";
    specter.setPartyID(8);
    EXPECT_TRUE(specter.creatureIsWalkingOnly());
    EXPECT_FALSE(pc.creatureIsWalkingOnly());
    const std::int32_t pushable[] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 1};
    const std::int32_t poisonable[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    for (std::int32_t type = 0; type <= 9; ++type)
    {
        specter.setCreatureType(type);
        EXPECT_EQ(specter.creatureIsPushApplicable(), pushable[type] == 1) << type;
        EXPECT_EQ(specter.creatureIsPoisonApplicable(), poisonable[type] == 1) << type;
        EXPECT_EQ(specter.creatureIsRunningFromFire(), type != 5 && type != 6) << type;
        EXPECT_EQ(specter.creatureIsBolasApplicable(), type == 0) << type;
    }
}

TEST_F(CharacterCreature, MovementAndViewValues)
{
    CCharacter character;
    EXPECT_EQ(character.getMoveCostFactor(), 1);
    character.getCombatState().immobilizedTurns = 2;
    EXPECT_EQ(character.getMoveCostFactor(), 1000);
    character.getCombatState().crippledTurns = 1;
    EXPECT_EQ(character.getMoveCostFactor(), 2) << "crippling is tested first";

    const std::pair<std::int32_t, float> angles[] = {{1, 75.0f}, {10, 120.0f}, {12, 120.0f}, {6, 100.0f}};
    for (const auto& [perception, angle] : angles)
    {
        character.getStatEntry(3)->base = perception;
        character.recalcStats();
        EXPECT_EQ(character.getViewAngle(), angle) << perception;
    }
}

TEST_F(CharacterCreature, SightDistanceIsEvaluatedOncePerPerception)
{
    Con::evaluateText("$sightCalls = 0;"
                      "function getSightDist(%perception, %key) { $sightCalls++; return %perception * 2 @ \"\"; }");
    CConverter::get()->addCreatureType(0, "Human", "humanoid");
    CCharacter character;
    character.getStatEntry(3)->base = 4;
    character.recalcStats();
    EXPECT_EQ(character.getSightDistGrid(), 8);
    EXPECT_EQ(character.getSightDistGrid(), 8);
    EXPECT_EQ(Con::getVariableInt("$sightCalls"), 1);
    character.getStatEntry(3)->base = 6;
    character.recalcStats();
    EXPECT_EQ(character.getSightDistGrid(), 12);
    EXPECT_EQ(Con::getVariableInt("$sightCalls"), 2);

    character.setCreatureType(7);
    character.getStatEntry(3)->base = 7;
    character.recalcStats();
    test::LogCapture log;
    EXPECT_EQ(character.getSightDistGrid(), 12) << "the old value stays";
    EXPECT_TRUE(log.contains("Warning: CCharacter::getSightDistGrid - failed to find a creature type 7."));
}

TEST_F(CharacterCreature, CombatTargets)
{
    CCharacter character;
    character.getCombatTargets() = {{4, 0}, {6, 0}, {4, 0}};
    character.removeCombatTarget(4);
    EXPECT_EQ(character.getCombatTargetIds(), (std::vector<std::int32_t>{6, 4}));
    character.removeCombatTarget(9);
    EXPECT_EQ(character.getCombatTargetIds().size(), 2u);
}
} // namespace
