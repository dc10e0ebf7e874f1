// The move steps of the game's process lists.
#include <gtest/gtest.h>

#include "console/simTestSupport.h"
#include "qnr/camera/cameraFXMgr.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/moveList.h"

namespace
{
/// Lives for a fixed time and counts its frames.
class CountedEffect : public CameraFX
{
public:
    // The counter belongs to the test and must outlive the effect, which writes through the
    // pointer on each frame.
    explicit CountedEffect(std::int32_t* frames) : mFrames(frames) { mDuration = 1.0f; }
    void update(float dt) override
    {
        // The base update must still run, since this class keeps no time of its own.
        CameraFX::update(dt);
        ++*mFrames;
    }

private:
    std::int32_t* mFrames;
};

class StdProcessLists : public ::testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::GamePair mPair;
};
} // namespace

TEST_F(StdProcessLists, CameraEffectsAdvanceOncePerFrameAndRetire)
{
    std::int32_t frames = 0;
    CameraEffectsManager::get().addEffect(new CountedEffect(&frames));
    // 20 ms is less than a 32 ms tick, so no tick is due and the result is false, yet the effect
    // still gets its frame. No connection is needed for that.
    EXPECT_FALSE(mPair.mClientList.advanceTime(20));
    EXPECT_EQ(frames, 1);
    mPair.mClientList.advanceTime(500);
    EXPECT_EQ(CameraEffectsManager::get().getEffectCount(), 1u);
    // The total is now 20 + 500 + 600 = 1120 ms, past the one-second duration. The effect is
    // updated a third time and then removed.
    mPair.mClientList.advanceTime(600); // past its second: its last frame
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(CameraEffectsManager::get().getEffectCount(), 0u);
}

TEST_F(StdProcessLists, ABackloggedClientDropsTheFrame)
{
    ASSERT_TRUE(mPair.connect());
    MoveList* moves = mPair.client->getMoveList();
    for (std::uint32_t i = 0; i < MoveList::MaxMoveCount; ++i)
        moves->pushMove(Move());
    // Clearing marks the moves as applied but leaves them queued, which makes the client
    // backlogged.
    moves->clearMoves(MoveList::MaxMoveCount);
    ASSERT_TRUE(moves->isBacklogged());
    const std::uint32_t before = mPair.mClientList.getLastTime();
    EXPECT_FALSE(mPair.mClientList.advanceTime(64));
    // The 64 ms are dropped, not saved up: the clock stands still and neither of the two due ticks
    // adds a move.
    EXPECT_EQ(mPair.mClientList.getLastTime(), before);
    EXPECT_EQ(moves->getQueue().size(), MoveList::MaxMoveCount);
}

TEST_F(StdProcessLists, ServerTicksControlObjectsOnlyWithMoves)
{
    ASSERT_TRUE(mPair.connect());
    auto* controlled = new test::TestControlObject();
    auto* free = new test::TestControlObject();
    ASSERT_TRUE(controlled->addToSim());
    ASSERT_TRUE(free->addToSim());
    mPair.server->setControlObject(controlled);
    mPair.mServerList.advanceTime(32);
    // The controlled object waits for its client's moves, while the free one is ticked with the
    // clock.
    EXPECT_EQ(controlled->ticks, 0);
    EXPECT_EQ(free->ticks, 1);

    // Two moves arrive: both are applied in the next tick, within the credit.
    Move move;
    move.x = 1.0f;
    move.quantize();
    auto* list = static_cast<StdMoveList*>(mPair.server->getMoveList());
    list->pushMove(move);
    list->pushMove(move);
    mPair.mServerList.advanceTime(32);
    // Both moves run within a single 32 ms server tick, each adding 1.0 to x.
    EXPECT_EQ(controlled->ticks, 2);
    EXPECT_EQ(controlled->getPosition().x, 2.0f);
    EXPECT_EQ(list->getMoveCredit(), 29); // 28 after the moves, one back for the tick
    // Deleted while the pair and the kernel still exist.
    controlled->deleteObject();
    free->deleteObject();
}
