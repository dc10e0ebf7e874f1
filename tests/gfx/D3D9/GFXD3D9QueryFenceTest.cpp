/*
 * Takes event fences and occlusion queries through their states by scripting what the API's
 * GetData answers. Scripted results are used up one per call in the order given; after that
 * GetData succeeds, and queryData supplies the pixel count. The two classes treat a lost device
 * differently, and both give up their API query around a reset.
 */
#include <gtest/gtest.h>

#include "gfx/D3D9/gfxD3D9QueryFence.h"
#include "support/recordedD3D9Device.h"

TEST(GFXD3D9QueryFence, FenceGoesFromNotPlacedThroughPendingToPassed)
{
    test::RecordedD3D9Device device;
    GFXD3D9QueryFence fence(&device);
    EXPECT_EQ(fence.getFenceStatus(), GFXFence::NotPlaced);
    fence.placeFence();
    // The query is created when the fence is first placed; the constructor does not need it.
    EXPECT_EQ(device.api.argsOf("CreateQuery"),
              (std::vector<std::vector<std::uint32_t>>{{D3DQUERYTYPE_EVENT, 1}}));
    ASSERT_EQ(device.api.countCalls("Issue"), 1u);
    EXPECT_EQ(device.api.argsOf("Issue")[0][2], D3DISSUE_END);

    device.api.scriptResult("GetData", S_FALSE);
    EXPECT_EQ(fence.getFenceStatus(), GFXFence::Pending);
    device.api.scriptResult("GetData", D3DERR_DEVICELOST);
    // A lost device reads as pending here, not as an error. With the script used up, the next call
    // succeeds and the fence has passed.
    EXPECT_EQ(fence.getFenceStatus(), GFXFence::Pending);
    EXPECT_EQ(fence.getFenceStatus(), GFXFence::Passed);

    // Waiting flushes until the card answers; a lost device drops the query.
    device.api.clearCalls();
    device.api.scriptResult("GetData", S_FALSE);
    device.api.scriptResult("GetData", S_FALSE);
    device.api.scriptResult("GetData", D3DERR_DEVICELOST);
    fence.waitForFence();
    // Two unfinished answers and the lost device make three polls. Without the way out on a lost
    // device, this wait would go on asking.
    EXPECT_EQ(device.api.countCalls("GetData"), 3u);
    EXPECT_EQ(device.api.argsOf("GetData")[0][2], D3DGETDATA_FLUSH);
    EXPECT_EQ(fence.getFenceStatus(), GFXFence::NotPlaced);

    // Around a reset the query goes and comes back.
    fence.placeFence();
    fence.releaseForReset();
    EXPECT_EQ(fence.getFenceStatus(), GFXFence::NotPlaced);
    fence.resurrect();
    // The recreated query has not been issued, and GetData succeeds on it at once, so a fence from
    // before the reset reads as passed.
    EXPECT_EQ(fence.getFenceStatus(), GFXFence::Passed);
}

TEST(GFXD3D9QueryFence, FenceWithoutEventQueriesStaysNotPlaced)
{
    test::RecordedD3D9Device device;
    device.api.eventQueries = false;
    GFXD3D9QueryFence fence(&device);
    fence.placeFence();
    EXPECT_EQ(device.api.countCalls("Issue"), 0u);
    EXPECT_EQ(fence.getFenceStatus(), GFXFence::NotPlaced);
    // There is no query to poll, so the wait must return at once; a mistake here would hang the
    // test.
    fence.waitForFence();
}

TEST(GFXD3D9OcclusionQuery, StatusFromThePixelCount)
{
    test::RecordedD3D9Device device;
    GFXD3D9OcclusionQuery query(&device);
    std::uint32_t pixels = 99;
    EXPECT_EQ(query.getStatus(false, &pixels), GFXOcclusionQuery::Unset);

    ASSERT_TRUE(query.begin());
    query.end();
    // The first column identifies the query and is taken from the recording itself: begin and end
    // must both go to the same one.
    EXPECT_EQ(device.api.argsOf("Issue"),
              (std::vector<std::vector<std::uint32_t>>{
                  {device.api.argsOf("Issue")[0][0], D3DQUERYTYPE_OCCLUSION, D3DISSUE_BEGIN},
                  {device.api.argsOf("Issue")[0][0], D3DQUERYTYPE_OCCLUSION, D3DISSUE_END}}));

    device.api.queryData = 0;
    EXPECT_EQ(query.getStatus(false, &pixels), GFXOcclusionQuery::Occluded);
    EXPECT_EQ(pixels, 0u);
    device.api.scriptResult("GetData", S_FALSE);
    EXPECT_EQ(query.getStatus(false, &pixels), GFXOcclusionQuery::Waiting);
    device.api.scriptResult("GetData", D3DERR_DEVICELOST);
    // Unlike the fence, an occlusion query reports a lost device as an error.
    EXPECT_EQ(query.getStatus(false, &pixels), GFXOcclusionQuery::Error);

    // A reset drops the query until the next begin.
    query.releaseForReset();
    EXPECT_EQ(query.getStatus(false, &pixels), GFXOcclusionQuery::Unset);
}

TEST(GFXD3D9OcclusionQuery, VisibleResultsAndTheDisabledSwitch)
{
    test::RecordedD3D9Device device;
    device.api.queryData = 12;
    GFXD3D9OcclusionQuery query(&device);
    query.begin();
    query.end();
    std::uint32_t pixels = 0;
    EXPECT_EQ(query.getStatus(false, &pixels), GFXOcclusionQuery::NotOccluded);
    EXPECT_EQ(pixels, 12u);

    // The switch is static and affects every query in the process, so it is cleared before the
    // test ends. The checks until then are EXPECTs, which carry on after a failure; an ASSERT
    // would return with the switch still on.
    GFXDevice::smDisableOcclusionQuery = true;
    GFXD3D9OcclusionQuery disabled(&device);
    device.api.clearCalls();
    EXPECT_TRUE(disabled.begin());
    disabled.end();
    pixels = 77;
    // A disabled query reports its object as visible and leaves the count alone, so the 77
    // survives and a caller must not read it as a result.
    EXPECT_EQ(disabled.getStatus(true, &pixels), GFXOcclusionQuery::NotOccluded);
    GFXDevice::smDisableOcclusionQuery = false;
    EXPECT_EQ(pixels, 77u);
    EXPECT_TRUE(device.api.calls().empty());
}

TEST(GFXD3D9OcclusionQuery, WaitingLateInTheFrameRestartsTheQuery)
{
    test::RecordedD3D9Device device;
    device.api.queryData = 5;
    GFXD3D9OcclusionQuery query(&device);
    query.begin();
    query.end();

    // Early in the frame the wait goes on until the card answers.
    device.api.scriptResult("GetData", S_FALSE);
    device.api.scriptResult("GetData", S_FALSE);
    std::uint32_t pixels = 0;
    // The two unfinished answers are waited out, and the third call delivers the 5 pixels.
    EXPECT_EQ(query.getStatus(true, &pixels), GFXOcclusionQuery::NotOccluded);
    EXPECT_EQ(pixels, 5u);

    // Late: restarted, visible, out untouched.
    device.frameMs = 5;
    device.api.clearCalls();
    device.api.scriptResult("GetData", S_FALSE);
    pixels = 0;
    EXPECT_EQ(query.getStatus(true, &pixels), GFXOcclusionQuery::NotOccluded);
    EXPECT_EQ(pixels, 0u);
    // The restart issues one begin and one end. Visible is the answer that cannot make an object
    // vanish by mistake.
    EXPECT_EQ(device.api.countCalls("Issue"), 2u);
    // The next status reads the restarted query.
    EXPECT_EQ(query.getStatus(false, &pixels), GFXOcclusionQuery::NotOccluded);
    EXPECT_EQ(pixels, 5u);
}
