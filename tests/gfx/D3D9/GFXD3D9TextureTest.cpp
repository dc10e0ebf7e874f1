/*
 * Runs the Direct3D 9 texture manager against a recorded device, so that tests can check both the
 * calls made and the bytes that reach a surface. Textures are created through TextureFixture or
 * directly through its manager, and the tests then cast the Direct3D pointer to the recording's
 * own type to look at its rows. Failures are scripted on the recorded device before the call that
 * is to meet them. Images handed over to the manager are copied first, so that there is something
 * left to compare with.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/bitmap/ddsFile.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureProfile.h"
#include "support/logCapture.h"
#include "support/recordedD3D9Device.h"

namespace
{
/// A recorded device with the Direct3D 9 texture manager; surface rows get
/// padding so that copies which ignore the pitch show.
struct TextureFixture
{
    // The padding is set before any texture exists, so every surface made later has it. Clearing
    // the calls comes last: it drops whatever setting up the manager recorded, and the tests count
    // from zero.
    TextureFixture()
    {
        device.api.pitchPadding = 12;
        device.adoptTextureManager(new GFXD3D9TextureManager(&device, &device.api));
        device.api.clearCalls();
    }

    // The fixture's handle keeps the texture alive, so the returned pointer is good only until the
    // next make() or the end of the fixture. A refused creation gives null.
    GFXD3D9TextureObject* make(std::uint32_t width, std::uint32_t height, GFXFormat format,
                               GFXTexProfile* profile)
    {
        // Mip count 0: the whole chain, or automatic levels where allowed.
        handle = device.getTextureManager()->createSized(width, height, format, profile, 0, 0);
        return dynamic_cast<GFXD3D9TextureObject*>(handle.getPointer());
    }

    test::RecordedD3D9Device device;
    // Declared after the device and therefore destroyed before it, so the texture is released
    // while its manager still exists.
    GFXTexHandle handle;
};
} // namespace

TEST(GFXD3D9Texture, CreationPicksUsagePoolAndMips)
{
    struct Case
    {
        GFXTexProfile* profile;
        DWORD usage;
        D3DPOOL pool;
        // Whether the texture reports that it outlives a device reset; of the three pools here
        // only the managed one is expected to.
        bool survives;
    };
    const Case cases[] = {
        {&GFXDefaultStaticDiffuseProfile, D3DUSAGE_AUTOGENMIPMAP, D3DPOOL_MANAGED, true},
        {&GFXDefaultRenderTargetProfile, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, false},
        {&GFXSystemMemProfile, 0, D3DPOOL_SYSTEMMEM, false},
    };
    for (const Case& test : cases)
    {
        TextureFixture fixture;
        GFXD3D9TextureObject* texture = fixture.make(256, 256, GFXFormatR8G8B8A8, test.profile);
        ASSERT_NE(texture, nullptr) << test.profile->getName().c_str();
        const auto created = fixture.device.api.argsOf("CreateTexture");
        ASSERT_EQ(created.size(), 1u);
        // Arguments count from zero in the order of CreateTexture: 3 is the usage and 5 the pool.
        // The mask leaves other usage bits out of the comparison.
        EXPECT_EQ(created[0][3] & (D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_RENDERTARGET), test.usage)
            << test.profile->getName().c_str();
        EXPECT_EQ(created[0][5], test.pool) << test.profile->getName().c_str();
        EXPECT_EQ(texture->survivesReset(), test.survives);
        EXPECT_EQ(texture->getWidth(), 256);
        EXPECT_EQ(texture->getFormat(), GFXFormatR8G8B8A8);
    }

    TextureFixture depth;
    ASSERT_NE(depth.make(64, 32, GFXFormatD24S8, &GFXDefaultZTargetProfile), nullptr);
    const auto surfaces = depth.device.api.argsOf("CreateDepthStencilSurface");
    ASSERT_EQ(surfaces.size(), 1u);
    // Argument 5 of CreateDepthStencilSurface is the discard flag.
    EXPECT_EQ(surfaces[0][5], 0u); // the default depth profile keeps its contents
}

TEST(GFXD3D9Texture, SizesTheCardCannotTakeAreRefused)
{
    for (std::uint32_t size : {0u, 4097u, 100000u})
    {
        TextureFixture fixture;
        test::LogCapture log;
        EXPECT_EQ(fixture.make(size, size, GFXFormatR8G8B8A8, &GFXDefaultStaticDiffuseProfile), nullptr)
            << size;
        // The refusal has to come before the device is asked, not from a failed call.
        EXPECT_EQ(fixture.device.api.countCalls("CreateTexture"), 0u);
    }
}

TEST(GFXD3D9Texture, BitmapsGoInAndComeBackAtTheLockedPitch)
{
    struct Case
    {
        GFXFormat format;
        std::uint32_t bytes;
    };
    for (const Case& test : {Case{GFXFormatR8G8B8A8, 4}, Case{GFXFormatR8G8B8, 3}})
    {
        TextureFixture fixture;
        auto* bitmap = new GBitmap(4, 2, false, test.format);
        // Bytes run from 1 to 32, or to 24 for three-byte texels: no two are equal and none is
        // zero, so a swapped or unwritten byte shows.
        for (std::uint32_t i = 0; i < 4 * 2 * test.bytes; ++i)
            bitmap->getBits(0)[i] = static_cast<std::uint8_t>(i + 1);
        // Copied before the upload, because the true below hands the bitmap itself to the manager;
        // the test neither reads nor deletes it afterwards.
        GBitmap original(*bitmap);
        GFXTexHandle handle(fixture.device.getTextureManager()->createFromBitmap(
            bitmap, "", &GFXDefaultPersistentProfile, true));
        auto* texture = dynamic_cast<GFXD3D9TextureObject*>(handle.getPointer());
        ASSERT_NE(texture, nullptr);
        auto* level = static_cast<D3D9Recording::Texture*>(texture->get2DTex())->level(0);
        // 28 bytes for four-byte texels and 24 for three-byte ones, against 16 and 12 bytes of
        // pixels. A copy that ignored the pitch would write the start of row 1 into the padding of
        // row 0.
        ASSERT_EQ(level->pitch(), 4 * test.bytes + 12);
        // Row 1 starts one pitch in, in the device's blue-green-red order.
        const std::uint8_t* row1 = original.getBits(0) + 4 * test.bytes;
        // With four-byte texels, row 1 of the source begins 17, 18, 19, 20, so the surface must
        // hold 19 first and 17 third.
        EXPECT_EQ(level->row(1)[0], row1[2]);
        EXPECT_EQ(level->row(1)[2], row1[0]);

        // Back out into a 4-byte bitmap: a 3-byte texture gives alpha 255.
        GBitmap readBack(4, 2, false, GFXFormatR8G8B8A8);
        ASSERT_TRUE(texture->copyToBitmap(&readBack));
        for (std::uint32_t pixel = 0; pixel < 8; ++pixel)
        {
            const std::uint8_t* in = original.getBits(0) + pixel * test.bytes;
            const std::uint8_t* out = readBack.getBits(0) + pixel * 4;
            // Both sides are in red-green-blue order here, so reading back must undo the swap made
            // on the way in.
            EXPECT_EQ(std::memcmp(in, out, 3), 0) << pixel;
            EXPECT_EQ(out[3], test.bytes == 4 ? in[3] : 255) << pixel;
        }
        GBitmap wrongFormat(4, 2, false, GFXFormatA8);
        EXPECT_FALSE(texture->copyToBitmap(&wrongFormat));
    }
}

TEST(GFXD3D9Texture, ALockedRectangleStartsAtItsTopLeftTexel)
{
    TextureFixture fixture;
    GFXD3D9TextureObject* texture = fixture.make(8, 4, GFXFormatR8G8B8A8, &GFXDefaultPersistentProfile);
    ASSERT_NE(texture, nullptr);
    auto* level = static_cast<D3D9Recording::Texture*>(texture->get2DTex())->level(0);
    level->row(2)[3 * 4] = 0x7E;
    // Column 3, row 2, two texels wide and one high.
    const RectI rect(3, 2, 2, 1);
    GFXTextureObject::LockedRect* locked = texture->lock(0, &rect);
    ASSERT_NE(locked, nullptr);
    // The pitch is 8 * 4 + 12 = 44, which puts the texel 2 * 44 + 12 = 100 bytes into the level.
    EXPECT_EQ(locked->bits, level->row(2) + 3 * 4);
    EXPECT_EQ(locked->bits[0], 0x7E);
    // The pitch stays that of the whole level, however narrow the rectangle, because it is the
    // step from one row to the next.
    EXPECT_EQ(locked->pitch, std::int32_t(level->pitch()));
    texture->unlock();
    // Without one the whole level.
    locked = texture->lock(0);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->bits, level->row(0));
    texture->unlock();
}

TEST(GFXD3D9Texture, RenderTargetsLockThroughOneSystemMemoryCopy)
{
    TextureFixture fixture;
    GFXD3D9TextureObject* target = fixture.make(8, 4, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile);
    ASSERT_NE(target, nullptr);
    auto* level = static_cast<D3D9Recording::Texture*>(target->get2DTex())->level(0);
    level->row(3)[0] = 0x5A;

    GFXTextureObject::LockedRect* locked = target->lock();
    ASSERT_NE(locked, nullptr);
    // Stepped by the pitch the lock reports, since the bits belong to the system memory copy and
    // not to the target's own surface.
    EXPECT_EQ(locked->bits[3 * locked->pitch], 0x5A);
    target->unlock();
    ASSERT_NE(target->lock(), nullptr);
    target->unlock();
    // Each lock reads the target back again, so it sees what was drawn since the last one, while
    // the copy made by the first lock is used again.
    EXPECT_EQ(fixture.device.api.countCalls("GetRenderTargetData"), 2u);
    EXPECT_EQ(fixture.device.api.countCalls("CreateTexture"), 2u); // the target and one copy

    // A failed read-back gives nothing.
    fixture.device.api.scriptResult("GetRenderTargetData", D3DERR_DEVICELOST);
    EXPECT_EQ(target->lock(), nullptr);
    // A failed lock must not leave the texture marked as locked, as the caller got nothing to
    // unlock.
    EXPECT_FALSE(target->isLocked());
}

namespace
{
/// A DXT1 image of the given top size and levels (or cube faces, null where
/// missing) whose byte i of each level is (surface * 64 + level * 16 + i).
DDSFile* dxt1Image(std::uint32_t size, std::uint32_t levels, const std::vector<bool>& surfaces)
{
    auto* dds = new DDSFile();
    dds->mFormat = GFXFormatDXT1;
    // The flags follow from the arguments: mips are claimed only for more than one level, a cube
    // map only for more than one surface.
    dds->mFlags = DDSFile::Compressed | (levels > 1 ? DDSFile::HasMips : 0u) |
                  (surfaces.size() > 1 ? DDSFile::CubeMap : 0u);
    dds->mWidth = dds->mHeight = size;
    dds->mMipMapCount = levels;
    dds->mCacheName = "dxt1Image";
    for (std::uint32_t s = 0; s < surfaces.size(); ++s)
    {
        if (!surfaces[s])
        {
            // A missing face still takes its place in the list, so the index of every later face
            // stays right.
            dds->mSurfaces.push_back(nullptr);
            continue;
        }
        auto* surface = new DDSFile::SurfaceData();
        for (std::uint32_t level = 0; level < levels; ++level)
        {
            // Worked out from the format and size, which must be set by now. For a top size of 8
            // the levels take 32, 8, 8 and 8 bytes, since DXT1 stores 8 bytes per block and a
            // level smaller than a block still fills one.
            const std::uint32_t bytes = dds->getSurfaceSize(level);
            auto* mip = new std::uint8_t[bytes];
            for (std::uint32_t i = 0; i < bytes; ++i)
                mip[i] = static_cast<std::uint8_t>(s * 64 + level * 16 + i);
            surface->mMips.push_back(mip);
        }
        dds->mSurfaces.push_back(surface);
    }
    return dds;
}

/// Each row of 4 × 4 blocks of the level as the image holds it, at the
/// surface's own pitch.
void expectBlockRows(D3D9Recording::Surface* target, const DDSFile& dds, std::uint32_t surface,
                     std::uint32_t level)
{
    // The pitch is the length of a row of blocks, not of texels: level 0 of an 8 × 8 image has 16
    // bytes a row and 32 in all, which makes two rows.
    const std::uint32_t pitch = dds.getPitch(level);
    const std::uint32_t rows = dds.getSurfaceSize(level) / pitch;
    for (std::uint32_t row = 0; row < rows; ++row)
        EXPECT_EQ(std::memcmp(target->row(row), dds.mSurfaces[surface]->mMips[level] + row * pitch, pitch), 0)
            << "surface " << surface << " level " << level << " row " << row;
}
} // namespace

TEST(GFXD3D9Texture, DDSLevelsGoInAsRowsOfBlocksAtTheLockedPitch)
{
    TextureFixture fixture;
    // Four levels are the whole chain of sides 8, 4, 2 and 1, so the last two are smaller than a
    // block.
    DDSFile* dds = dxt1Image(8, 4, {true});
    const std::unique_ptr<DDSFile> expected(new DDSFile(*dds));
    GFXTexHandle handle(
        fixture.device.getTextureManager()->createFromDDS(dds, &GFXDefaultPersistentProfile, true));
    auto* texture = dynamic_cast<GFXD3D9TextureObject*>(handle.getPointer());
    ASSERT_NE(texture, nullptr);
    auto* d3d = static_cast<D3D9Recording::Texture*>(texture->get2DTex());
    ASSERT_EQ(d3d->GetLevelCount(), 4u);
    for (std::uint32_t level = 0; level < 4; ++level)
        expectBlockRows(d3d->level(level), *expected, 0, level);
}

TEST(GFXD3D9Texture, ADDSLevelThatDoesNotFitIsSkippedAndTheOthersLoad)
{
    TextureFixture fixture;
    DDSFile* dds = dxt1Image(8, 4, {true});
    dds->mSourcePath = Quenor::Path("art/broken.dds");
    // Copied while the image is still whole, before level 1 is taken out.
    const std::unique_ptr<DDSFile> expected(new DDSFile(*dds));
    // Level 1 carries no rows: it cannot be copied.
    delete[] dds->mSurfaces[0]->mMips[1];
    // Set to null so that the load finds the level missing instead of following a freed pointer.
    dds->mSurfaces[0]->mMips[1] = nullptr;
    test::LogCapture log;
    GFXTexHandle handle(
        fixture.device.getTextureManager()->createFromDDS(dds, &GFXDefaultPersistentProfile, true));
    auto* texture = dynamic_cast<GFXD3D9TextureObject*>(handle.getPointer());
    ASSERT_NE(texture, nullptr) << "the load goes on past the level";
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "GFXD3D9TextureManager::_loadTexture() - row by row copy corrupts the memory, "
                             "skipping for art/broken.dds"));
    auto* d3d = static_cast<D3D9Recording::Texture*>(texture->get2DTex());
    // Level 1 is left out, as nothing was copied into it.
    for (std::uint32_t level : {0u, 2u, 3u})
        expectBlockRows(d3d->level(level), *expected, 0, level);
}

TEST(GFXD3D9Texture, AVolumeTakesItsTexelsSliceBySlice)
{
    TextureFixture fixture;
    std::vector<std::uint8_t> texels(4 * 4 * 2 * 4);
    // The values wrap past 255, but a step of 3 does not repeat within 256 bytes, so all 128
    // differ and a misplaced row or slice cannot match by chance.
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<std::uint8_t>(i * 3 + 1);
    GFXTexHandle volume(fixture.device.getTextureManager()->createVolume(
        4, 4, 2, texels.data(), GFXFormatR8G8B8A8, &GFXDefaultStaticDiffuseProfile));
    auto* texture = dynamic_cast<GFXD3D9TextureObject*>(volume.getPointer());
    ASSERT_NE(texture, nullptr);
    IDirect3DVolumeTexture9* d3d = texture->getVolumeTex();
    ASSERT_NE(d3d, nullptr);
    D3DLOCKED_BOX box{};
    ASSERT_TRUE(SUCCEEDED(d3d->LockBox(0, &box, nullptr, 0)));
    // The source is packed at 16 bytes a row and 4 rows a slice, so slice 1, row 2 starts at byte
    // 96. In the locked box the same row is found by the box's own two pitches.
    for (std::uint32_t slice = 0; slice < 2; ++slice)
        for (std::uint32_t row = 0; row < 4; ++row)
            EXPECT_EQ(std::memcmp(static_cast<const std::uint8_t*>(box.pBits) + slice * box.SlicePitch +
                                      row * box.RowPitch,
                                  texels.data() + (slice * 4 + row) * 16, 16),
                      0)
                << slice << " " << row;
    d3d->UnlockBox(0);

    // A texture without depth takes no volume texels.
    GFXD3D9TextureObject* flat = fixture.make(4, 4, GFXFormatR8G8B8A8, &GFXDefaultStaticDiffuseProfile);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->getVolumeTex(), nullptr);
}

TEST(GFXD3D9Texture, ARefusedPowerOfTwoTextureIsMadeAgainThroughD3DX)
{
    struct Case
    {
        std::uint32_t width, height;
        bool deviceRefuses;
        // CreateTexture calls the device should see, a refused one included: 256 × 256 refused
        // once gives 2.
        std::size_t creations;
    };
    // The device is asked once for a power-of-two size; D3DX, which asks the
    // device in its turn, makes the other sizes and what the device refused.
    const Case cases[] = {{256, 256, false, 1}, {256, 256, true, 2}, {300, 200, false, 1}};
    for (const Case& test : cases)
    {
        TextureFixture fixture;
        // The scripted failure meets the first creation only; the second attempt goes through.
        if (test.deviceRefuses)
            fixture.device.api.scriptResult("CreateTexture", E_OUTOFMEMORY);
        GFXD3D9TextureObject* texture =
            fixture.make(test.width, test.height, GFXFormatR8G8B8A8, &GFXDefaultStaticDiffuseProfile);
        ASSERT_NE(texture, nullptr) << test.width << " " << test.deviceRefuses;
        EXPECT_NE(texture->get2DTex(), nullptr);
        EXPECT_EQ(fixture.device.api.countCalls("CreateTexture"), test.creations) << test.width;
        // A width of 300 must stay 300 and not be rounded up to a power of two.
        EXPECT_EQ(texture->getWidth(), static_cast<std::int32_t>(test.width));
    }
}
