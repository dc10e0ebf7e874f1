#include <gtest/gtest.h>

#include <cstdlib>

#include "qv/gameSystems.h"

TEST(GameSystems, MembersArePublishedWhileTheSingletonLives)
{
    EXPECT_EQ(gGameSystems, nullptr);
    {
        CGameSystems systems;
        EXPECT_EQ(gGameSystems, &systems);
        EXPECT_NE(gGameMap, nullptr);
        EXPECT_NE(gRealTimeEventsQuery, nullptr);
        EXPECT_NE(CWindowManager::get(), nullptr);
        EXPECT_NE(CInvManager::get(), nullptr);
        EXPECT_NE(CDialogueManager::get(), nullptr);
        EXPECT_NE(CCraftManager::get(), nullptr);
        EXPECT_NE(ProgressionTables::get(), nullptr);
        EXPECT_NE(CPathfinder2::get(), nullptr);
        EXPECT_NE(CPartySystem::get(), nullptr);
        EXPECT_NE(GameLanguage::get(), nullptr);
        EXPECT_NE(CConverter::get(), nullptr);
        EXPECT_NE(CGC::get(), nullptr);
        EXPECT_NE(CFactionSystem::get(), nullptr);
        ASSERT_NE(RayCastState::get(), nullptr);
        EXPECT_TRUE(RayCastState::get()->mHitAllUnits);
        EXPECT_FALSE(RayCastState::get()->mExcludingCast);
        EXPECT_NE(CAudioSystem::get(), nullptr);
        EXPECT_NE(CRandomSystem::get(), nullptr);
        EXPECT_NE(CAnimationSystem::get(), nullptr);
        ASSERT_NE(CAlchemyManager::get(), nullptr);
        EXPECT_EQ(CAlchemyManager::get()->slots[2].id, 10500u);
        EXPECT_EQ(gRealTimeEventsQuery->getPendingCount(), 0u);
    }
    EXPECT_EQ(gGameSystems, nullptr);
    EXPECT_EQ(gGameMap, nullptr);
    EXPECT_EQ(gRealTimeEventsQuery, nullptr);
    EXPECT_EQ(CWindowManager::get(), nullptr);
    EXPECT_EQ(CAlchemyManager::get(), nullptr);
    EXPECT_EQ(CRandomSystem::get(), nullptr);
}

TEST(GameSystems, TheRandomSeedComesFromTheCalendarTime)
{
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    CRandomSystem random;
    const auto after = static_cast<std::uint32_t>(std::time(nullptr));
    EXPECT_GE(random.getSeed(), before);
    EXPECT_LE(random.getSeed(), after);
    // The dice are dealt from that seed: a service built in the same second
    // deals them again.
    const std::int32_t first = CRandomSystem::draw();
    CRandomSystem again;
    if (again.getSeed() == random.getSeed())
    {
        EXPECT_EQ(CRandomSystem::draw(), first);
    }
}
