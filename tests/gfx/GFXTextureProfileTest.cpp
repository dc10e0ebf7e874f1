/*
 * Checks the packed profile words, the per-profile texture counts, the size estimates and the kill
 * step of texture objects. Most tests use a stand-alone texture whose size, format and mip count
 * are set directly, so the arithmetic is tested without a device, while the kill test needs a null
 * device and its manager. Profiles register themselves in a program-wide list, and their counters
 * are shared, so tests compare with values read beforehand or use a profile of their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"

namespace
{
// A texture of a given size and format, made without any device.
class SizedTexture : public GFXTextureObject
{
public:
    // Fills in the fields that the size estimate, counters and description read. The device is
    // null, so the overrides below do nothing and no test may expect pixels from them.
    SizedTexture(std::int32_t width, std::int32_t height, GFXFormat format, GFXTexProfile* profile,
                 std::uint32_t mipLevels = 1)
        : GFXTextureObject(nullptr, profile)
    {
        mTextureSize = Point3I(width, height, 0);
        mFormat = format;
        mMipLevels = mipLevels;
    }
    LockedRect* lock(std::uint32_t, const RectI*) override { return nullptr; }
    void unlock(std::uint32_t) override {}
    bool copyToBitmap(GBitmap*) override { return false; }
    void releaseForReset() override {}
    void resurrect() override {}
};
} // namespace

TEST(GFXTexProfile, BuiltInProfileWords)
{
    // The compression sits above bit 12 of the word: the DXT5nm word is the normal map word plus 5
    // x 8192, 129 + 40960 = 41089.
    const struct
    {
        const GFXTexProfile& profile;
        const char* name;
        std::uint32_t word;
    } cases[] = {
        {GFXDefaultRenderTargetProfile, "GFXDefaultRenderTargetProfile", 44},
        {GFXDefaultStaticDiffuseProfile, "GFXDefaultStaticDiffuseProfile", 128},
        {GFXDefaultStaticNormalMapProfile, "GFXDefaultStaticNormalMapProfile", 129},
        {GFXDefaultStaticDXT5nmProfile, "GFXDefaultStaticDXT5nmProfile", 41089},
        {GFXDefaultPersistentProfile, "GFXDefaultPersistentProfile", 644},
        {GFXSystemMemProfile, "GFXSystemMemProfile", 28},
        {GFXDefaultZTargetProfile, "GFXDefaultZTargetProfile", 5132},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.profile.getProfileWord(), c.word) << c.name;
        EXPECT_STREQ(c.profile.getName().c_str(), c.name);
        // Compares addresses: the lookup by name must return the built-in object itself, not an
        // equal one.
        EXPECT_EQ(GFXTexProfile::find(c.name), &c.profile);
    }
    EXPECT_EQ(GFXDefaultStaticDXT5nmProfile.getCompression(), 5u);
    EXPECT_TRUE(GFXDefaultStaticDXT5nmProfile.isNormalMap());
    EXPECT_TRUE(GFXDefaultZTargetProfile.isZTarget());
    EXPECT_FALSE(GFXDefaultZTargetProfile.canDiscard());
    EXPECT_FALSE(GFXDefaultPersistentProfile.canDownscale());
    EXPECT_TRUE(GFXDefaultPersistentProfile.doStoreBitmap());
}

TEST(GFXTexProfile, NewProfileJoinsTheListHeadAndCountsItsTextures)
{
    // A profile stays listed until the program ends, so it is made once and
    // the list is read right after its making, whichever run of the test it is.
    static const std::uint32_t before = GFXTexProfile::getProfileCount();
    static GFXTexProfile profile("GFXTexProfileTestStatsProfile", GFXTexProfile::NormalMap,
                                 GFXTexProfile::NoMips, GFXTexProfile::DXT3);
    static const GFXTexProfile* const headOnceMade = GFXTexProfile::getHead();
    static const std::uint32_t countOnceMade = GFXTexProfile::getProfileCount();
    // Type 1 for a normal map, 8 for NoMips and 3 x 8192 for DXT3: 1 + 8 + 24576 = 24585.
    EXPECT_EQ(profile.getProfileWord(), 24585u);
    EXPECT_EQ(headOnceMade, &profile);
    EXPECT_EQ(countOnceMade, before + 1);
    // The created count does not fall when textures go, so a repeated run starts above zero and
    // the test checks the difference.
    const std::uint32_t createdBefore = profile.mCreatedTextures;

    // Three one-byte textures without mips, 1,398,101 bytes in all.
    SizedTexture a(1000, 1000, GFXFormatA8, &profile);
    SizedTexture b(398, 1000, GFXFormatA8, &profile);
    SizedTexture c(101, 1, GFXFormatA8, &profile);
    // Counting is done by hand because building a SizedTexture does not count it. The sum is
    // 1,000,000 + 398,000 + 101, and divided by 1,048,576 it gives the 1.33 in the statistics
    // line.
    for (SizedTexture* texture : {&a, &b, &c})
        GFXTexProfile::countCreated(texture);
    EXPECT_EQ(profile.mLiveTextures, 3u);
    EXPECT_EQ(profile.mLiveBytes, 1398101u);
    EXPECT_EQ(profile.mLiveTexels, 1398101u);

    // Profiles other tests made later may stand before it.
    const std::string stats = "\n" + std::string(GFXTexProfile::getStatsText().c_str());
    EXPECT_NE(stats.find("\nGFXTexProfileTestStatsProfile 3 1.33\n"), std::string::npos) << stats;

    for (SizedTexture* texture : {&a, &b, &c})
        GFXTexProfile::countDeleted(texture);
    EXPECT_EQ(profile.mLiveTextures, 0u);
    EXPECT_EQ(profile.mLiveBytes, 0u);
    EXPECT_EQ(profile.mCreatedTextures, createdBefore + 3);
}

TEST(GFXTextureObject, EstimatedSizes)
{
    // Its mip count is 1, yet the profile allows mips, so the full chain is estimated: 87,381
    // texels from 256 x 256 down to 1 x 1, times 4 bytes, is 349,524.
    SizedTexture withMips(256, 256, GFXFormatR8G8B8A8, &GFXDefaultStaticDiffuseProfile);
    SizedTexture noMips(256, 256, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile);
    // DXT1 takes 8 bytes per 4 x 4 block, and a smaller level still fills one block. The nine
    // levels add up from 32,768 to three times 8, in all 43,704.
    SizedTexture dxt1(256, 256, GFXFormatDXT1, &GFXDefaultStaticDiffuseProfile, 9);
    // A null profile is accepted and counts as one with mips: 4 x 2, 2 x 1 and 1 x 1 texels.
    SizedTexture rgb(4, 2, GFXFormatR8G8B8, nullptr);
    EXPECT_EQ(withMips.estimateSize(), 349524u);
    EXPECT_EQ(noMips.estimateSize(), 262144u);
    EXPECT_EQ(dxt1.estimateSize(), 43704u);
    EXPECT_EQ(rgb.estimateSize(), (8u + 2u + 1u) * 3u);
}

TEST(GFXTextureObject, DescriptionPadsTheSizes)
{
    // Each number is padded to four places, which gives three spaces before 64 after the colon.
    SizedTexture texture(64, 32, GFXFormatR8G8B8A8, &GFXDefaultStaticDiffuseProfile);
    EXPECT_STREQ(texture.describeResource().c_str(),
                 " (width:   64, height:   32)  profile: GFXDefaultStaticDiffuseProfile   creation path: ");
}

TEST(GFXTextureObject, KillRunsOnce)
{
    GFXNullDevice device;
    GFXTexHandle handle;
    ASSERT_TRUE(handle.allocate(16, 16, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile, "kill"));
    GFXTextureManager* manager = device.getTextureManager();
    EXPECT_EQ(manager->getListHead(), handle.getPointer());
    const std::uint32_t live = GFXDefaultRenderTargetProfile.mLiveTextures;
    // Killing takes the texture off the manager's list and out of the live count, but the handle
    // keeps the object itself in memory, so the calls after it are valid.
    handle->kill();
    handle->kill();
    EXPECT_TRUE(handle->isDead());
    EXPECT_EQ(manager->getListHead(), nullptr);
    // Down by 1 and not 2: the second kill finds the texture dead and must not count it again.
    EXPECT_EQ(GFXDefaultRenderTargetProfile.mLiveTextures, live - 1);
}
