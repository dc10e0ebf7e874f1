// GFXHeldBatches: which batch held triangles join, so that drawing the
// batches in order gives every pixel its draws in the order they were asked.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "gfx/gfxHeldBatches.h"

namespace
{
/// The two triangles of the rectangle x0,y0 - x1,y1.
std::vector<ImmediatePrimVertex> heldRect(float x0, float y0, float x1, float y1)
{
    std::vector<ImmediatePrimVertex> out(6);
    // Both triangles share the diagonal from x1,y0 to x0,y1 and wind the same way, so together
    // they cover the rectangle without a gap.
    const float xy[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x0, y1}, {x1, y0}, {x1, y1}};
    for (int i = 0; i < 6; ++i)
    {
        out[std::size_t(i)].x = xy[i][0];
        out[std::size_t(i)].y = xy[i][1];
    }
    return out;
}

struct HeldDraw
{
    /// Two kinds, told apart by their shading.
    bool textured;
    // Corners in pixels of the target; they may lie outside it.
    float x0, y0, x1, y1;
    /// The batch it must land in.
    std::size_t batch;
};

struct HeldCase
{
    const char* name;
    std::vector<HeldDraw> draws;
    std::size_t batches;
};
} // namespace

TEST(GFXHeldBatches, DrawsJoinTheLatestBatchOfTheirKindOnlyPastWhatTheyDoNotTouch)
{
    const Point2I target(200, 100);
    // In "over what lies between", the rectangle from 25,5 to 35,15 overlaps the textured one in
    // batch 1. Joining batch 0 would draw it underneath, so it opens batch 2. The textured draw at
    // 100,0 touches nothing in batch 2 and goes back to batch 1. In the last case the final draw
    // touches nothing at all, yet joins batch 2 and not batch 0, because only the latest batch of
    // its kind is considered.
    const std::vector<HeldCase> cases = {
        {"one kind joins", {{false, 0, 0, 10, 10, 0}, {false, 50, 50, 60, 60, 0}}, 1},
        {"apart from what lies between",
         {{false, 0, 0, 10, 10, 0}, {true, 20, 0, 30, 10, 1}, {false, 40, 0, 50, 10, 0}},
         2},
        {"over what lies between",
         {{false, 0, 0, 10, 10, 0},
          {true, 20, 0, 30, 10, 1},
          {false, 25, 5, 35, 15, 2},
          {true, 100, 0, 110, 10, 1}},
         3},
        {"a shared edge is no overlap",
         {{false, 0, 0, 10, 10, 0}, {true, 10, 0, 20, 10, 1}, {false, 20, 0, 30, 10, 0}},
         2},
        {"across tiles of the grid",
         {{false, 0, 0, 10, 10, 0}, {true, 30, 30, 90, 90, 1}, {false, 60, 60, 62, 62, 2}},
         3},
        {"beyond the target's edges",
         {{false, -50, -50, 5, 5, 0}, {true, 190, 90, 400, 400, 1}, {false, 195, 95, 300, 300, 2}},
         3},
        {"after a later batch of its kind",
         {{false, 0, 0, 10, 10, 0},
          {true, 5, 5, 15, 15, 1},
          {false, 8, 8, 9, 9, 2},
          {true, 100, 50, 120, 60, 1},
          {false, 150, 50, 160, 60, 2}},
         3},
    };
    // One object serves all cases, so anything clear() left behind could send a draw of the next
    // case to the wrong batch. The second round makes the first case follow the last one too.
    GFXHeldBatches held;
    for (int round = 0; round < 2; ++round)
        for (const HeldCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            held.clear();
            ASSERT_TRUE(held.empty());
            for (std::size_t i = 0; i < c.draws.size(); ++i)
            {
                const HeldDraw& d = c.draws[i];
                const auto quad = heldRect(d.x0, d.y0, d.x1, d.y1);
                // The room of 600 vertices is far above the 30 that the longest case holds, so
                // only kind and overlap decide here.
                const GFXHeldBatches::Batch& batch =
                    held.hold(d.textured ? GFXDevice::GSModColorTexture : GFXDevice::GSColor, nullptr,
                              nullptr, quad.data(), 6, 600, target);
                // Compares addresses, and does so at once, before another hold() can add a batch.
                EXPECT_EQ(&batch, &held[d.batch]) << "draw " << i;
            }
            EXPECT_EQ(held.size(), c.batches);
        }
}

TEST(GFXHeldBatches, ABatchFullToItsRoomOpensAnother)
{
    GFXHeldBatches held;
    const auto quad = heldRect(0, 0, 4, 4);
    for (int i = 0; i < 3; ++i)
        held.hold(GFXDevice::GSColor, nullptr, nullptr, quad.data(), 6, 12, Point2I(64, 64));
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].vertices.size(), 12u);
    EXPECT_EQ(held[1].vertices.size(), 6u);
}

TEST(GFXHeldBatches, MeetsAnswersForHeldPixelsAndUnplacedCorners)
{
    GFXHeldBatches held;
    EXPECT_FALSE(held.meets(0, 0, 10, 10));
    const auto quad = heldRect(20, 20, 40, 40);
    held.hold(GFXDevice::GSColor, nullptr, nullptr, quad.data(), 6, 600, Point2I(100, 100));
    EXPECT_TRUE(held.meets(30, 30, 35, 35));
    // The corners may be given in either order.
    EXPECT_TRUE(held.meets(35, 35, 30, 30));
    // Shares only the edge x = 40 with the held rectangle, and the next one only the corner 20,20;
    // neither counts as meeting.
    EXPECT_FALSE(held.meets(40, 20, 60, 40));
    EXPECT_FALSE(held.meets(0, 0, 20, 20));
    // An area with a NaN corner cannot be placed, so the answer is the cautious one.
    EXPECT_TRUE(held.meets(0, 0, std::numeric_limits<float>::quiet_NaN(), 5));
    // Triangles that cannot be placed stand for the whole target.
    auto lost = heldRect(0, 0, 1, 1);
    // One infinite coordinate among the six vertices is enough to make the draw unplaceable.
    lost[0].x = std::numeric_limits<float>::infinity();
    held.hold(GFXDevice::GSModColorTexture, nullptr, nullptr, lost.data(), 6, 600, Point2I(100, 100));
    // This area is far from both 0 to 1 and 20 to 40, so only the whole-target rule can make it
    // meet.
    EXPECT_TRUE(held.meets(90, 90, 95, 95));
    // Has to drop the claim on the whole target as well as the rectangles.
    held.clear();
    EXPECT_FALSE(held.meets(30, 30, 35, 35));
}
