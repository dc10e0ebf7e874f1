/*
 * Exercises the general fence that a device hands out through createFence(), and texture creation
 * on the null device. The recording device lists its draws, which shows that placing a fence
 * issues one draw into a target of its own and leaves the caller's device state as it was. The
 * fence also has to survive the texture manager's release and recreation events, and the loss of
 * its device.
 */
#include <gtest/gtest.h>

#include "gfx/gfxFence.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureProfile.h"
#include "support/gfxRecordingDevice.h"

TEST(GFXGeneralFence, UnplacedFenceIsNotQueryableAndWaitsAtOnce)
{
    test::GFXRecordingDevice device;
    std::unique_ptr<GFXFence> fence(device.createFence());
    ASSERT_NE(fence, nullptr);
    EXPECT_EQ(fence->getFenceStatus(), GFXFence::NotQueryable);
    fence->waitForFence();
    EXPECT_TRUE(device.draws.empty());
}

TEST(GFXGeneralFence, PlacingDrawsIntoItsTargetAndRestoresTheDevice)
{
    test::GFXRecordingDevice device;
    MatrixF moved(true);
    // A world matrix and viewport unlike the defaults, so anything the fence's own draw leaves
    // changed shows in the comparisons below.
    moved.setColumn(3, Point3F(4.0f, 5.0f, 6.0f));
    device.setWorldMatrix(moved);
    device.setViewport(RectI(10, 20, 300, 200));
    std::unique_ptr<GFXGeneralFence> fence(static_cast<GFXGeneralFence*>(device.createFence()));
    fence->placeFence();
    EXPECT_TRUE(fence->isInitialized());
    // Its texture is a 2 x 2 render target of the default target profile.
    GFXTextureObject* texture = device.getTextureManager()->getListHead();
    while (texture && texture->getProfile() != &GFXDefaultRenderTargetProfile)
        texture = texture->mNext;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->mBitmapSize, Point3I(2, 2, 0));
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].primitiveCount, 1u);
    EXPECT_NE(device.draws[0].target, device.screen.getPointer());
    EXPECT_EQ(device.getActiveRenderTarget(), device.screen.getPointer());
    EXPECT_EQ(device.getViewport(), RectI(10, 20, 300, 200));
    EXPECT_EQ(device.getWorldMatrix(), moved);
    // Depth 0 shows that no world matrix is left pushed after placing.
    EXPECT_EQ(device.getWorldStackDepth(), 0);
    fence->waitForFence();

    // A simulated reset: textures released, then recreated.
    device.getTextureManager()->getEventSignal().notify(GFXTextureManager::GFXZombify);
    // Waiting between release and recreation has to return although the textures are gone.
    fence->waitForFence();
    device.getTextureManager()->getEventSignal().notify(GFXTextureManager::GFXResurrect);
    fence->placeFence();
    fence->waitForFence();
    // One draw for each of the two placements; the waits and the events add none.
    EXPECT_EQ(device.draws.size(), 2u);
}

TEST(GFXGeneralFence, WithoutATextureTargetItStaysUninitialised)
{
    GFXNullDevice device;
    std::unique_ptr<GFXGeneralFence> fence(static_cast<GFXGeneralFence*>(device.createFence()));
    fence->placeFence();
    EXPECT_FALSE(fence->isInitialized());
    fence->waitForFence();
}

TEST(GFXGeneralFence, OutlivingItsDeviceIsSafe)
{
    std::unique_ptr<GFXFence> fence;
    {
        test::GFXRecordingDevice device;
        fence.reset(device.createFence());
        // Placed first, so the fence has already been used for drawing when its device goes out of
        // scope.
        fence->placeFence();
    }
    // The link to the owner is cleared, not left dangling, and the fence is then deleted without a
    // device.
    EXPECT_EQ(fence->getOwningDevice(), nullptr);
}

TEST(GFXNullTextureManager, MakesTexturesOfTheRequestedSize)
{
    GFXNullDevice device;
    GFXTexHandle texture =
        device.getTextureManager()->createSized(256, 128, GFXFormatR8G8B8A8, nullptr, 1, 0);
    ASSERT_FALSE(texture.isNull());
    EXPECT_EQ(texture->mTextureSize.x, 256);
    EXPECT_EQ(texture->mTextureSize.y, 128);
    // The format differs from the GFXFormatR8G8B8A8 requested, so callers cannot count on getting
    // back what they asked for.
    EXPECT_EQ(texture->mFormat, GFXFormatR8G8B8);
    EXPECT_EQ(device.getResourceListHead(), texture.getPointer());
    // Code that writes through lock() has to allow for null on this device.
    EXPECT_EQ(texture->lock(0), nullptr);
}
