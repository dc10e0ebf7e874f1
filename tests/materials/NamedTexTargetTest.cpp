#include <gtest/gtest.h>

#include "materials/namedTexTarget.h"
#include "support/gfxRecordingDevice.h"

TEST(NamedTexTargetTest, ANameBelongsToTheFirstTargetUntilItLetsGo)
{
    auto first = std::make_unique<NamedTexTarget>();
    NamedTexTarget second;
    EXPECT_TRUE(first->registerName("offscreenCanvas"));
    EXPECT_TRUE(first->registerName("offscreenCanvas"));
    EXPECT_FALSE(second.registerName("offscreenCanvas"));
    EXPECT_FALSE(second.isRegistered());
    EXPECT_FALSE(second.registerName(""));
    EXPECT_EQ(NamedTexTarget::find("offscreenCanvas"), first.get());

    WeakRefPtr<NamedTexTarget> weak(first.get());
    first.reset();
    EXPECT_EQ(weak.getPointer(), nullptr);
    EXPECT_EQ(NamedTexTarget::find("offscreenCanvas"), nullptr);
    EXPECT_TRUE(second.registerName("offscreenCanvas"));
    // Taking another name frees the former one.
    EXPECT_TRUE(second.registerName("other"));
    EXPECT_EQ(NamedTexTarget::find("offscreenCanvas"), nullptr);
    EXPECT_EQ(NamedTexTarget::find("other"), &second);
}

TEST(NamedTexTargetTest, SlotsViewportAndDelegate)
{
    test::GFXRecordingDevice device;
    StrongRef<GFXTextureObject> texture(new test::RecordingTexture());
    StrongRef<GFXTextureObject> other(new test::RecordingTexture());
    NamedTexTarget target;
    target.setTexture(0, texture);
    target.setTexture(4, texture);
    target.setViewport(RectI(0, 0, 256, 256));
    EXPECT_EQ(target.getTexture(), texture.getPointer());
    EXPECT_EQ(target.getTexture(4), nullptr);
    EXPECT_EQ(target.getViewport(), RectI(0, 0, 256, 256));
    target.setTexDelegate([&](std::uint32_t) { return other.getPointer(); });
    EXPECT_EQ(target.getTexture(), other.getPointer());
    target.setTexDelegate(nullptr);
    target.releaseTextures();
    EXPECT_EQ(target.getTexture(), nullptr);
}
