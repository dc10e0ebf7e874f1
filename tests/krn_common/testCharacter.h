// A character with the simplest answers to the pure operations, recording
// the commands that leave its queue, for the character base's tests.
#pragma once

#include <utility>
#include <vector>

#include "krn_common/characterCommon.h"
#include "krn_common/gameMap.h"
#include "qv/gameSystems.h"

namespace test
{
class TestCharacter : public CCharacterCommon
{
public:
    bool saveToStream(Stream&) override { return true; }
    bool loadFromStream(Stream&, std::uint32_t) override { return true; }
    bool isAlive() const override { return mHitPoints > 0; }
    bool isDeadState() const override { return isDead(); }
    std::int32_t getMoveCostFactor() const override { return mMoveCostFactor; }
    void updateBuildingState(bool) override {}
    void updateVisibility() override { ++mVisibilityUpdates; }
    void refreshFollowCmds() override {}
    std::int32_t getSightDistGrid() const override { return 10; }
    float getViewAngle() const override { return 120.0f; }
    void onRemoveCmd(const unitCmd& command, std::int32_t formerIndex) override
    {
        mRemoved.emplace_back(command.getCode(), formerIndex);
    }

    std::int32_t mMoveCostFactor = 1;
    std::int32_t mVisibilityUpdates = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> mRemoved;
};

/// A 64 x 64 grid of two floors published as the game's map for one test.
class TestMap
{
public:
    TestMap()
    {
        mMap.setGridSize(64, 64, 2);
        gGameMap = &mMap;
    }
    ~TestMap() { gGameMap = nullptr; }
    TestMap(const TestMap&) = delete;
    TestMap& operator=(const TestMap&) = delete;

    CGameMap mMap;
};
} // namespace test
