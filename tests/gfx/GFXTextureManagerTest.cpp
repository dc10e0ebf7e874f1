/*
 * Drives the texture manager through a null device, so creation, caching, pooling, reduction and
 * reloading run without a graphics card. A test makes textures from sizes, bitmaps or files, holds
 * them in handles, and then checks object identity, size and the manager's lists. Setting a handle
 * to null starts the release path, and a fake clock decides when a purge forgets the texture. File
 * tests share a fixture that mounts a temporary folder and writes real images into it. The clock,
 * the reduction preference and the event list are global to the program, so a test that changes
 * one sets it up first and puts the clock or preference back at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/fileSystemChangeNotifier.h"
#include "core/mountSystem.h"
#include "core/resource.h"
#include "core/stream/memStream.h"
#include "core/util/path.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/bitmap/ddsFile.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/blockPatternBitmap.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// The time in seconds that the manager sees while fakeSeconds is installed. Tests that use it
// assign a start value first, because an earlier test may have left another one here.
std::uint32_t gFakeSeconds = 100;
std::uint32_t fakeSeconds()
{
    return gFakeSeconds;
}

// The texture preferences bound for the test, restored afterwards.
class TexturePreferences
{
public:
    // Binds the preferences to console variables, so a script engine has to exist before this
    // object. Declared after the engine, it is also destroyed before it, and the reset in the
    // destructor still finds a console to write to.
    TexturePreferences() { GFXTextureManager::initConsole(); }
    // The reduction level is the one preference these tests change. Left at 1, it would halve the
    // textures of later tests that expect full sizes.
    ~TexturePreferences() { Con::setVariable("$pref::Video::textureReductionLevel", "0"); }
    TexturePreferences(const TexturePreferences&) = delete;
    TexturePreferences& operator=(const TexturePreferences&) = delete;
};

// The signal calls a plain function with no object to write to, so the codes are collected in a
// global. Clear it before subscribing.
std::vector<GFXTextureManager::GFXTexCallbackCode> gTextureEvents;
void recordTextureEvent(GFXTextureManager::GFXTexCallbackCode code)
{
    gTextureEvents.push_back(code);
}
} // namespace

TEST(GFXTextureManager, NullTextureHoldsAThreeBytePixelBitmap)
{
    GFXNullDevice device;
    GFXTexHandle handle;
    // Four bytes per pixel are requested, but the null device gives a three-byte bitmap and
    // reports that format. The pooling test further down depends on this substitution.
    ASSERT_TRUE(handle.allocate(256, 128, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile, "null texture"));
    ASSERT_NE(handle->getBitmap(), nullptr);
    EXPECT_EQ(handle->getBitmap()->getWidth(), 256u);
    EXPECT_EQ(handle->getBitmap()->getHeight(), 128u);
    EXPECT_EQ(handle->getBitmap()->getBytesPerPixel(), 3u);
    EXPECT_EQ(handle->getFormat(), GFXFormatR8G8B8);
    EXPECT_EQ(handle->mBitmapSize, Point3I(256, 128, 0));
}

TEST(GFXTextureManager, CommonTexturesComeWithInitialisationAndGoWithTheDevice)
{
    // Made with new because destroyDevice, called below, is what ends its life. A device on the
    // stack would be destroyed a second time when the test returns.
    GFXDevice* device = new GFXNullDevice();
    device->completeInitialization();
    // The handles are held by reference, so the loop checks the shared static handles themselves
    // and not copies that would keep the textures referenced.
    const struct
    {
        GFXTexHandle& handle;
        GFXTexProfile* profile;
    } cases[] = {{GFXTexHandle::ONE, &GFXDefaultStaticDiffuseProfile},
                 {GFXTexHandle::ZERO, &GFXDefaultStaticDiffuseProfile},
                 {GFXTexHandle::ZUP, &GFXDefaultStaticNormalMapProfile}};
    for (const auto& c : cases)
    {
        ASSERT_FALSE(c.handle.isNull());
        EXPECT_EQ(c.handle->getProfile(), c.profile);
        EXPECT_EQ(c.handle->mBitmapSize, Point3I(2, 2, 0));
    }
    // ONE and ZERO have the same profile and size, so the checks above could not tell them apart
    // if both pointed at one texture.
    EXPECT_NE(GFXTexHandle::ONE.getPointer(), GFXTexHandle::ZERO.getPointer());
    // The three handles are static and outlive the device. They must be emptied with it, or they
    // would point at textures whose device is gone.
    EXPECT_TRUE(GFXDevice::destroyDevice());
    EXPECT_TRUE(GFXTexHandle::ONE.isNull());
    EXPECT_TRUE(GFXTexHandle::ZERO.isNull());
    EXPECT_TRUE(GFXTexHandle::ZUP.isNull());
}

TEST(GFXTextureManager, FlushKeepsEveryTextureAndSendsReleaseThenResurrect)
{
    test::ScriptEngine engine;
    GFXNullDevice device;
    GFXTexHandle first;
    GFXTexHandle second;
    ASSERT_TRUE(first.allocate(8, 8, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile, "a"));
    ASSERT_TRUE(second.allocate(4, 4, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile, "b"));
    // The raw pointer is kept to show after the flush that the handle still refers to the same
    // object and not to a replacement.
    GFXTextureObject* firstObject = first.getPointer();

    gTextureEvents.clear();
    GFXTextureManager::getEventSignal().subscribe(&recordTextureEvent);
    Con::evaluateText("flushTextureCache();");
    // Unsubscribed before the checks, so that flushes in later tests do not add to the list.
    GFXTextureManager::getEventSignal().removeDelegate(&recordTextureEvent);

    EXPECT_EQ(gTextureEvents, (std::vector<GFXTextureManager::GFXTexCallbackCode>{
                                  GFXTextureManager::GFXZombify, GFXTextureManager::GFXResurrect}));
    EXPECT_EQ(first.getPointer(), firstObject);
    EXPECT_FALSE(first->isDead());
    // The list stands in creation order, first and then second, and the flush must leave that
    // order as it was.
    EXPECT_EQ(device.getTextureManager()->getListHead(), firstObject);
    EXPECT_EQ(firstObject->mNext, second.getPointer());
    EXPECT_EQ(device.getTextureManager()->getState(), GFXTextureManager::Living);
}

TEST(GFXTextureManager, ReleasedNamedTextureWaitsForThePurge)
{
    GFXNullDevice device;
    GFXTextureManager* manager = device.getTextureManager();
    // The clock is a static setting shared by all managers, which is why the last line of the test
    // puts the default back with nullptr.
    GFXTextureManager::setSecondsClock(&fakeSeconds);
    gFakeSeconds = 100;

    const String name("GFXTextureManagerTest/released");
    // With true as the last argument the manager takes over the bitmap, so nothing here deletes
    // it. The large-image test passes false because it keeps its own.
    GFXTexHandle handle(manager->createFromBitmap(new GBitmap(8, 8, false, GFXFormatR8G8B8A8), name,
                                                  &GFXDefaultStaticDiffuseProfile, true));
    ASSERT_FALSE(handle.isNull());
    GFXTextureObject* object = handle.getPointer();
    // The lookup ignores case: the name was given in mixed case and is found with the case
    // changed.
    EXPECT_EQ(manager->findCached(String("gfxtexturemanagertest/RELEASED")), object);

    // Asked again inside the window: the same object, off the release list.
    handle = nullptr;
    // Dropping the last handle does not delete the texture. It goes on the release list, stamped
    // with the current time, 100.
    EXPECT_EQ(manager->getReleaseListSize(), 1u);
    gFakeSeconds = 102;
    // A new bitmap under a known name does not make a new texture. The released object is handed
    // back, which cancels its release.
    handle = manager->createFromBitmap(new GBitmap(8, 8, false, GFXFormatR8G8B8A8), name,
                                       &GFXDefaultStaticDiffuseProfile, true);
    EXPECT_EQ(handle.getPointer(), object);
    // The list size is read after this purge, so the test does not fix whether the new request or
    // the purge takes the entry off.
    manager->purgeReleasedTextures(5);
    EXPECT_EQ(manager->getReleaseListSize(), 0u);

    // Released at 102: still there at 106, gone at 107.
    handle = nullptr;
    gFakeSeconds = 106;
    // Released at 102 with a delay of 5: at 106 four seconds have passed, one short of the delay,
    // so the texture stays.
    manager->purgeReleasedTextures(5);
    EXPECT_EQ(manager->findCached(name), object);
    gFakeSeconds = 107;
    // At 107 exactly five seconds have passed, and reaching the delay is enough. The texture
    // leaves both the name cache and the manager's list.
    manager->purgeReleasedTextures(5);
    EXPECT_EQ(manager->findCached(name), nullptr);
    EXPECT_EQ(manager->getListHead(), nullptr);
    GFXTextureManager::setSecondsClock(nullptr);
}

TEST(GFXTextureManager, ReductionLevelShrinksPowerOfTwoBitmapsOnly)
{
    test::ScriptEngine engine;
    TexturePreferences preferences;
    GFXNullDevice device;
    GFXTextureManager* manager = device.getTextureManager();

    // Level 1 shifts each side right by one, so 512 becomes 256. The persistent profile may not be
    // downscaled and keeps 512, 300 x 200 stays because its sides are not powers of two, and a
    // negative level counts as no reduction.
    const struct
    {
        const char* level;
        std::uint32_t width, height;
        GFXTexProfile* profile;
        Point3I expected;
    } cases[] = {
        {"1", 512, 512, &GFXDefaultStaticDiffuseProfile, {256, 256, 0}},
        {"1", 512, 512, &GFXDefaultPersistentProfile, {512, 512, 0}},
        {"1", 300, 200, &GFXDefaultStaticDiffuseProfile, {300, 200, 0}},
        {"0", 512, 512, &GFXDefaultStaticDiffuseProfile, {512, 512, 0}},
        // A preference far past any size is clamped: the bitmap ends 1 x 1.
        {"40", 64, 16, &GFXDefaultStaticDiffuseProfile, {1, 1, 0}},
        {"-3", 64, 16, &GFXDefaultStaticDiffuseProfile, {64, 16, 0}},
    };
    for (const auto& c : cases)
    {
        // The preference is read when a texture is created, so it has to be set before the call
        // below.
        Con::setVariable("$pref::Video::textureReductionLevel", c.level);
        GFXTexHandle handle(manager->createFromBitmap(
            new GBitmap(c.width, c.height, false, GFXFormatR8G8B8A8), String(), c.profile, true));
        ASSERT_FALSE(handle.isNull()) << c.level;
        EXPECT_EQ(handle->mBitmapSize, c.expected) << c.level << " " << c.width;
        EXPECT_EQ(handle->getWidth(), c.expected.x);
    }
    EXPECT_EQ(GFXTextureManager::getReductionPower(&GFXDefaultPersistentProfile), 0u);

    // Sized textures shrink too, never below one texel a side.
    const struct
    {
        const char* level;
        std::uint32_t width, height;
        Point3I expected;
    } sized[] = {{"1", 256, 64, {128, 32, 0}}, {"7", 256, 64, {2, 1, 0}}, {"40", 256, 64, {1, 1, 0}}};
    for (const auto& c : sized)
    {
        Con::setVariable("$pref::Video::textureReductionLevel", c.level);
        GFXTexHandle handle(manager->createSized(c.width, c.height, GFXFormatR8G8B8A8,
                                                 &GFXDefaultStaticDiffuseProfile, 1, 0));
        ASSERT_FALSE(handle.isNull()) << c.level;
        EXPECT_EQ(handle->mBitmapSize, c.expected) << c.level;
    }
}

TEST(GFXTextureManager, PreferencesStartWithTheirDefaults)
{
    test::ScriptEngine engine;
    TexturePreferences preferences;
    // This holds in any test order because TexturePreferences writes the same "0" back when
    // another test ends.
    EXPECT_STREQ(Con::getVariableText("$pref::Video::textureReductionLevel"), "0");
    EXPECT_STREQ(Con::getVariableText("$pref::Video::missingTexturePath"), "core/art/missingTexture");
    EXPECT_STREQ(Con::getVariableText("$pref::Video::unavailableTexturePath"), "core/art/unavailable");
    EXPECT_STREQ(Con::getVariableText("$pref::Video::warningTexturePath"), "core/art/warnmat");
}

TEST(GFXTextureManager, EmptyBitmapIsRefusedWithOneError)
{
    GFXNullDevice device;
    test::LogCapture log;
    GFXTexHandle handle;
    // A default-made bitmap has no size. The manager owns it here too, even though creation fails.
    EXPECT_FALSE(handle.setFromBitmap(new GBitmap(), &GFXDefaultStaticDiffuseProfile, true, "empty"));
    EXPECT_TRUE(handle.isNull());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "GFXTextureManager - failed to create texture (1) for 'unknown'"));
    // The failed attempt must not leave a half-made texture on the list.
    EXPECT_EQ(device.getTextureManager()->getListHead(), nullptr);
}

TEST(GFXTextureManager, PooledTargetIsReusedUntilThePoolIsCleaned)
{
    test::ScriptEngine engine;
    // Static because a profile stays registered until the program ends, so the object must live as
    // long and be made once even if the test is repeated.
    static GFXTexProfile pooledProfile("GFXTextureManagerTestPooledProfile", GFXTexProfile::DiffuseMap,
                                       GFXTexProfile::KeepSize | GFXTexProfile::NoMips |
                                           GFXTexProfile::RenderTarget | GFXTexProfile::Pooled);
    // Null textures are always three-byte ones, so the pool matches only
    // requests of that format.
    GFXNullDevice device;
    GFXTextureManager* manager = device.getTextureManager();
    GFXTexHandle first;
    ASSERT_TRUE(first.allocate(256, 256, GFXFormatR8G8B8, &pooledProfile, "pooled"));
    GFXTextureObject* object = first.getPointer();
    GFXTexHandle busy;
    // The first texture is still held by its handle, so the pool may not give it out and has to
    // make a second one.
    ASSERT_TRUE(busy.allocate(256, 256, GFXFormatR8G8B8, &pooledProfile, "pooled while held"));
    EXPECT_NE(busy.getPointer(), object);
    EXPECT_EQ(manager->getPoolSize(), 2u);

    // With its handle gone the texture is referenced by the pool alone, which makes it free for
    // the next request of the same size, format and profile.
    first = nullptr;
    GFXTexHandle again;
    ASSERT_TRUE(again.allocate(256, 256, GFXFormatR8G8B8, &pooledProfile, "pooled again"));
    EXPECT_EQ(again.getPointer(), object);
    GFXTexHandle otherSize;
    // One differing side is enough to miss the pool, so this request adds a third entry.
    ASSERT_TRUE(otherSize.allocate(128, 256, GFXFormatR8G8B8, &pooledProfile, "other size"));
    EXPECT_NE(otherSize.getPointer(), object);

    again = nullptr;
    otherSize = nullptr;
    // Read after the handles are dropped, when the pool still keeps all three textures alive. The
    // cleanup then removes the two free ones, so the count falls by 2.
    const std::uint32_t live = pooledProfile.mLiveTextures;
    Con::evaluateText("cleanupTexturePool();");
    // The one left is the texture held by busy: cleaning the pool does not take a target that is
    // in use.
    EXPECT_EQ(manager->getPoolSize(), 1u);
    EXPECT_EQ(pooledProfile.mLiveTextures, live - 2);
}

namespace
{
// An image file of the given size and format written into the folder.
void writeImage(const test::MountedFolder& folder, const std::string& name, std::uint32_t width,
                std::uint32_t height, const char* extension)
{
    // An ASSERT in this helper leaves the helper alone, not the calling test. If writing fails,
    // the test goes on and fails again at its own load.
    GBitmap bitmap(width, height, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(10, 20, 30, 255));
    MemStream stream(4096);
    if (std::string(extension) == "dds")
    {
        // fromBitmap returns an object that the caller has to delete, as done below once it is
        // written.
        DDSFile* dds = DDSFile::fromBitmap(&bitmap);
        ASSERT_NE(dds, nullptr);
        ASSERT_TRUE(dds->write(stream));
        delete dds;
    }
    else
        ASSERT_TRUE(bitmap.writeBitmap(extension, stream));
    // The length is passed explicitly because image data contains zero bytes, which would cut the
    // text short if it were read as a C string.
    folder.write(name,
                 std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
}

// Gives each test a new console, mounted folder and null device, so no cached texture or file
// carries over from one test to the next.
class TextureFiles : public ::testing::Test
{
protected:
    // Returns the manager's raw pointer, or null on failure. Tests that go on using the texture
    // put it in a GFXTexHandle at once, so that it is referenced.
    GFXTextureObject* load(const char* path, GFXTexProfile* profile = &GFXDefaultStaticDiffuseProfile)
    {
        return mDevice.getTextureManager()->createFromFile(Quenor::Path(path), profile);
    }

    // The order of these members matters. They are destroyed in reverse, so the device and its
    // textures go while the mounted folder and the console still exist.
    test::ScriptEngine mEngine;
    test::MountedFolder mFolder{"texfiles"};
    GFXNullDevice mDevice;
};
} // namespace

TEST_F(TextureFiles, OneTextureForANameWhateverTheProfileCaseOrExtension)
{
    std::filesystem::create_directories(mFolder.native("art"));
    writeImage(mFolder, "art/rock.png", 16, 16, "png");
    GFXTexHandle first(load("texfiles:/art/rock"));
    ASSERT_FALSE(first.isNull());
    // The profile is not part of the cache key. The second caller gets the existing texture, with
    // the profile of the first one still on it.
    EXPECT_EQ(load("texfiles:/art/rock", &GFXDefaultPersistentProfile), first.getPointer());
    EXPECT_EQ(load("texfiles:/ART/Rock.png"), first.getPointer());
    EXPECT_EQ(first->getProfile(), &GFXDefaultStaticDiffuseProfile);
    // The stored path is that of the file found on disk, extension included, not the shorter one
    // that was asked for.
    EXPECT_STREQ(first->mPath.c_str(), "texfiles:/art/rock.png");
}

TEST_F(TextureFiles, DDSWinsAndOtherExtensionsFindTheBitmap)
{
    std::filesystem::create_directories(mFolder.native("art"));
    writeImage(mFolder, "art/rock.png", 16, 16, "png");
    // The two rock files differ in size, so 8 x 8 below proves that the DDS was read and not just
    // named.
    writeImage(mFolder, "art/rock.dds", 8, 8, "dds");
    writeImage(mFolder, "art/stone.png", 4, 4, "png");

    GFXTexHandle rock(load("texfiles:/art/rock"));
    ASSERT_FALSE(rock.isNull());
    EXPECT_STREQ(rock->mPath.c_str(), "texfiles:/art/rock.dds");
    EXPECT_EQ(rock->mBitmapSize, Point3I(8, 8, 0));

    // No stone.jpg exists. The extension in a request is a hint, and the loader goes on to the
    // others it knows.
    GFXTexHandle stone(load("texfiles:/art/stone.jpg"));
    ASSERT_FALSE(stone.isNull());
    EXPECT_STREQ(stone->mPath.c_str(), "texfiles:/art/stone.png");
}

TEST_F(TextureFiles, ReloadRebuildsTheTextureInPlace)
{
    writeImage(mFolder, "wall.png", 4, 4, "png");
    GFXTexHandle wall(load("texfiles:/wall"));
    ASSERT_FALSE(wall.isNull());
    // Materials and other holders keep pointers to a texture, so a reload has to change the object
    // they hold. Same pointer, new size is the rule checked here.
    GFXTextureObject* object = wall.getPointer();
    writeImage(mFolder, "wall.png", 8, 4, "png");
    Con::evaluateText("reloadTextures();");
    EXPECT_EQ(wall.getPointer(), object);
    EXPECT_EQ(wall->mBitmapSize, Point3I(8, 4, 0));
    EXPECT_EQ(wall->getWidth(), 8);
}

TEST_F(TextureFiles, CorruptOrMissingFilesGiveNoTexture)
{
    mFolder.write("broken.png", "not a png at all");
    test::LogCapture log;
    EXPECT_EQ(load("texfiles:/broken"), nullptr);
    // Counted before the missing file is requested, so the single error belongs to the broken one.
    const auto errors =
        std::count_if(log.lines().begin(), log.lines().end(),
                      [](const test::LoggedLine& line) { return line.level == ConsoleLogEntry::Error; });
    EXPECT_EQ(errors, 1) << (log.lines().empty() ? "" : log.lines().front().text);
    EXPECT_EQ(load("texfiles:/missing"), nullptr);
    // Neither failure may leave an entry behind, or a later request could find an unusable
    // texture.
    EXPECT_EQ(mDevice.getTextureManager()->getListHead(), nullptr);
}

namespace
{
// Moves a file's modification time well past its last one, so the change
// notifier sees the rewrite whatever the clock's resolution.
void touchForward(const std::filesystem::path& file, int seconds)
{
    // Added to the time the file has now, so call it after the rewrite. Writing the file
    // afterwards would set the time again.
    std::filesystem::last_write_time(file,
                                     std::filesystem::last_write_time(file) + std::chrono::seconds(seconds));
}
} // namespace

TEST_F(TextureFiles, RewritingTheFileRebuildsTheTextureInPlace)
{
    writeImage(mFolder, "door.png", 4, 4, "png");
    GFXTexHandle door(load("texfiles:/door"));
    ASSERT_FALSE(door.isNull());
    GFXTextureObject* object = door.getPointer();
    Quenor::FS::FileSystemRef fs =
        Quenor::FS::getMountSystem().getFileSystemFor(Quenor::Path("texfiles:/door.png"));
    ASSERT_FALSE(fs.isNull());
    ASSERT_NE(fs->getChangeNotifier(), nullptr);
    fs->getChangeNotifier()->startNotification();

    writeImage(mFolder, "door.png", 16, 8, "png");
    // The rewrite may fall within the same clock tick as the first write, so the time is pushed on
    // by 5 seconds.
    touchForward(mFolder.native("door.png"), 5);
    test::LogCapture log;
    // The notice is sent by hand, which spares the test a wait for polling. It names the
    // directory, and the notifier works out which of its files changed.
    fs->getChangeNotifier()->internalNotifyDirChanged(
        Quenor::FS::FileSystemChangeNotifier::getDirectoryKey(Quenor::Path("texfiles:/door.png")));
    fs->getChangeNotifier()->stopNotification();

    // A normal reload is announced at the Error level, so this line is expected and not a sign of
    // failure.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "[GFXTextureManager::_onFileChanged] : File changed [texfiles:/door.png]"));
    EXPECT_EQ(door.getPointer(), object);
    EXPECT_EQ(door->mBitmapSize, Point3I(16, 8, 0));
}

TEST_F(TextureFiles, HandlesLoadFilesAndRefreshTheirTexture)
{
    writeImage(mFolder, "sign.png", 8, 4, "png");
    GFXTexHandle sign(String("texfiles:/sign"), &GFXDefaultStaticDiffuseProfile, "sign");
    ASSERT_FALSE(sign.isNull());
    EXPECT_EQ(sign->mBitmapSize, Point3I(8, 4, 0));
    GFXTexHandle again;
    EXPECT_TRUE(again.setFromFile("texfiles:/SIGN.png", &GFXDefaultStaticDiffuseProfile, "again"));
    EXPECT_EQ(again.getPointer(), sign.getPointer());
    sign.refresh();

    // The handle held the sign texture until now. A failed load empties it rather than leaving the
    // old texture in place.
    EXPECT_FALSE(again.setFromFile("texfiles:/nothing", &GFXDefaultStaticDiffuseProfile, "missing"));
    EXPECT_TRUE(again.isNull());
    EXPECT_FALSE(again.setFromFile("", &GFXDefaultStaticDiffuseProfile, "empty"));
}

TEST_F(TextureFiles, DumpWritesTheKeptBitmap)
{
    GBitmap* source = new GBitmap(4, 2, false, GFXFormatR8G8B8A8);
    source->fill(ColorI(40, 50, 60, 255));
    // The persistent profile stores its bitmap, and that copy is what dumpToDisk writes.
    GFXTexHandle kept(source, &GFXDefaultPersistentProfile, "kept");
    ASSERT_FALSE(kept.isNull());
    ASSERT_TRUE(kept->dumpToDisk("png", "texfiles:/dump.png"));
    Resource<GBitmap> written = GBitmap::load(Quenor::Path("texfiles:/dump.png"));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written->getWidth(), 4u);
    ColorI pixel;
    // The last pixel of the 4 x 2 image. PNG is lossless, so the colour must come back exactly.
    ASSERT_TRUE(written->getPixel(3, 1, pixel));
    EXPECT_EQ(pixel, ColorI(40, 50, 60, 255));

    test::LogCapture log;
    EXPECT_FALSE(kept->dumpToDisk("xyz", "texfiles:/dump.xyz"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "[GBitmap::writeBitmap] unable to find registration for extension [xyz]"));
    // A null texture has no pixels to read back.
    GFXTexHandle target(8, 8, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile, "target");
    ASSERT_FALSE(target.isNull());
    // The null device gives even a render target a bitmap, so it is removed by hand to reach the
    // case without pixels. The pointer is cleared so that the texture does not free it again.
    delete target->mBitmap;
    target->mBitmap = nullptr;
    EXPECT_FALSE(target->dumpToDisk("png", "texfiles:/target.png"));
}

TEST_F(TextureFiles, ReleasedFileTextureComesBackUntilPurgedThenLoadsAnew)
{
    GFXTextureManager* manager = mDevice.getTextureManager();
    GFXTextureManager::setSecondsClock(&fakeSeconds);
    gFakeSeconds = 200;
    writeImage(mFolder, "crate.png", 4, 4, "png");
    GFXTexHandle crate(load("texfiles:/crate"));
    ASSERT_FALSE(crate.isNull());
    GFXTextureObject* object = crate.getPointer();

    crate = nullptr;
    gFakeSeconds = 203;
    // Released at 200, so three of the five seconds have passed and the texture survives this
    // purge.
    manager->purgeReleasedTextures(5);
    // Rewritten meanwhile: a request inside the window does not read it.
    writeImage(mFolder, "crate.png", 8, 8, "png");
    crate = load("texfiles:/crate");
    EXPECT_EQ(crate.getPointer(), object);
    EXPECT_EQ(crate->mBitmapSize, Point3I(4, 4, 0));

    crate = nullptr;
    gFakeSeconds = 208;
    // The second release, at 203, starts a new wait: 208 - 203 = 5, so now it goes. The next load
    // reads the file again and finds 8 x 8.
    manager->purgeReleasedTextures(5);
    EXPECT_EQ(manager->getListHead(), nullptr);
    crate = load("texfiles:/crate");
    ASSERT_FALSE(crate.isNull());
    EXPECT_EQ(crate->mBitmapSize, Point3I(8, 8, 0));
    GFXTextureManager::setSecondsClock(nullptr);
}

TEST_F(TextureFiles, ReductionLevelShrinksLoadedPowerOfTwoImages)
{
    TexturePreferences preferences;
    writeImage(mFolder, "big.png", 512, 512, "png");
    writeImage(mFolder, "odd.png", 300, 200, "png");
    Con::setVariable("$pref::Video::textureReductionLevel", "1");
    // The image big.png is loaded twice with different profiles, to show that the profile decides
    // whether the same file is reduced.
    const struct
    {
        const char* path;
        GFXTexProfile* profile;
        Point3I expected;
    } cases[] = {
        {"texfiles:/big", &GFXDefaultStaticDiffuseProfile, {256, 256, 0}},
        {"texfiles:/big", &GFXDefaultPersistentProfile, {512, 512, 0}},
        {"texfiles:/odd", &GFXDefaultStaticDiffuseProfile, {300, 200, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        GFXTexHandle texture(load(c.path, c.profile));
        ASSERT_FALSE(texture.isNull());
        EXPECT_EQ(texture->mBitmapSize, c.expected);
        EXPECT_EQ(texture->getWidth(), c.expected.x);
        // Forgotten at once, so the next case loads the file again.
        texture = nullptr;
        // The cache ignores the profile, so without this purge the second case would get the 256 x
        // 256 texture of the first. A delay of 0 drops it at once, whatever the clock says.
        mDevice.getTextureManager()->purgeReleasedTextures(0);
    }
}

TEST(GFXTextureManager, ReductionOfAnImageTooLargeForAMipChain)
{
    // 8192 x 8192 is past the largest mip chain a bitmap holds: the reduced
    // texture is still made from it, and the caller's bitmap stays as it was.
    test::ScriptEngine engine;
    TexturePreferences preferences;
    // KeepBitmap makes the reduced pixels readable through getBitmap, and NoMips keeps mip levels
    // out of the result.
    static GFXTexProfile keptProfile("GFXTextureManagerTestReducedKept", GFXTexProfile::DiffuseMap,
                                     GFXTexProfile::Static | GFXTexProfile::NoMips |
                                         GFXTexProfile::KeepBitmap);
    GFXNullDevice device;
    const std::unique_ptr<GBitmap> large = test::makeBlockPatternBitmap(8192);
    GBitmap& source = *large;
    const std::uint64_t before = test::bitmapSampleHash(source);
    // The address of the pixels is noted as well as their hash, since a rebuilt bitmap could hold
    // equal pixels in new memory.
    const std::uint8_t* bits = source.getBits(0);

    Con::setVariable("$pref::Video::textureReductionLevel", "1");
    // The last argument is false because the unique_ptr owns the bitmap. With true it would be
    // deleted twice.
    GFXTexHandle handle(device.getTextureManager()->createFromBitmap(&source, String(), &keptProfile, false));
    ASSERT_FALSE(handle.isNull());
    EXPECT_EQ(handle->mBitmapSize, Point3I(4096, 4096, 0));
    const GBitmap* kept = handle->getBitmap();
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->getWidth(), 4096u);
    // Samples include the first pixel, its neighbour and the last column and row, 4095, where a
    // wrong offset or row length would show.
    for (const Point2I at :
         {Point2I(0, 0), Point2I(1, 0), Point2I(4095, 17), Point2I(1234, 4095), Point2I(77, 2048)})
    {
        ColorI pixel;
        ASSERT_TRUE(kept->getPixel(std::uint32_t(at.x), std::uint32_t(at.y), pixel));
        EXPECT_EQ(pixel, test::blockPatternColour(std::uint32_t(at.x), std::uint32_t(at.y)))
            << at.x << ", " << at.y;
    }

    EXPECT_EQ(source.getWidth(), 8192u);
    // Still one level: the reduction must not build a mip chain inside the caller's bitmap.
    EXPECT_EQ(source.getNumMipLevels(), 1u);
    EXPECT_EQ(source.getBits(0), bits);
    EXPECT_EQ(test::bitmapSampleHash(source), before);
}
