// The files the graphics code writes for a user (screenshots, font strips,
// texture dumps, resource descriptions) replace an old file whole or leave it
// byte for byte when the disk is full.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/runtime/consolePaths.h"
#include "core/mountSystem.h"
#include "core/resource.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/fontTestSupport.h"
#include "gfx/gFont.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/screenShot.h"
#include "platform/posixVolume.h"
#include "support/fullDisk.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"

namespace
{
namespace fs = std::filesystem;

/// A screenshot of a flat grey back buffer, or of noise, which no PNG
/// makes small: a rewrite in place then needs more room than it frees.
class GreyShot : public ScreenShot
{
public:
    explicit GreyShot(bool noisy) : mNoisy(noisy) {}

protected:
    GBitmap* _captureBackBuffer() override
    {
        auto* bitmap = new GBitmap(64, 48, false, GFXFormatR8G8B8);
        bitmap->fill(ColorI(90, 90, 90, 255));
        std::uint32_t seed = 12345;
        for (std::uint32_t i = 0; mNoisy && i < 64u * 48u * 3u; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            bitmap->getBits()[i] = std::uint8_t(seed >> 24);
        }
        return bitmap;
    }

private:
    bool mNoisy;
};

/// A texture whose kept bitmap is grey, or noise when larger.
class KeptTexture : public GFXTextureObject
{
public:
    KeptTexture(GFXDevice* device, bool larger) : GFXTextureObject(device)
    {
        mBitmap = new GBitmap(larger ? 96 : 8, larger ? 96 : 8, false, GFXFormatR8G8B8);
        mBitmap->fill(ColorI(40, 80, 120, 255));
        std::uint32_t seed = 777;
        for (std::uint32_t i = 0; larger && i < 96u * 96u * 3u; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            mBitmap->getBits()[i] = std::uint8_t(seed >> 24);
        }
        mTextureSize = Point3I(std::int32_t(mBitmap->getWidth()), std::int32_t(mBitmap->getHeight()), 1);
    }
    LockedRect* lock(std::uint32_t, const RectI*) override { return nullptr; }
    void unlock(std::uint32_t) override {}
    bool copyToBitmap(GBitmap*) override { return false; }
    void releaseForReset() override {}
    void resurrect() override {}
};

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Writer
{
    const char* name;
    /// The file written, in the disk's folder.
    const char* file;
    /// Writes it into the disk, the user data folder and "fwdisk:"; larger
    /// writes more than the first, smaller, file holds.
    std::function<void(bool larger)> write;
};
} // namespace

TEST(FileWritersFullDisk, AFailedWriteLeavesTheOldFileWhole)
{
    test::FullDisk disk("fwfull", "size=128k");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    test::FixedTestFontScope fontScope;
    test::GFXRecordingDevice device;
    const Quenor::FS::FileSystemRef volume = Platform::createNativeFS(String(disk.folder().c_str()));
    ASSERT_TRUE(Quenor::FS::getMountSystem().mount(String("fwdisk"), volume));
    // Screenshots go to the user data folder by its native path.
    Con::setUserDataPathForTesting((disk.folder().string() + "/").c_str());

    const Writer writers[] = {
        {"a single screenshot, named by its native path", "single.png",
         [](bool larger)
         {
             GreyShot shot(larger);
             shot.setPending("single", "PNG", 1, 0.0f);
             shot.capture(Point2I(64, 48), [] {});
         }},
        {"a tiled screenshot", "tiled.png",
         [](bool larger)
         {
             GreyShot shot(larger);
             shot.setPending("tiled", "PNG", 2, 0.0f);
             shot.capture(Point2I(64, 48), [] {});
         }},
        {"a font's strip", "strip.png",
         [](bool larger)
         {
             Resource<GFont> font = GFont::create("Test Face", larger ? 64 : 12, "fwdisk:");
             ASSERT_FALSE(font.isNull());
             for (const char16_t code : std::u16string_view(larger ? u"ABCDEFGHIJKLMNOPQRSTUVWXYZ" : u"S"))
                 (void)font->getCharInfo(code);
             font->exportStrip("fwdisk:/strip.png", 2, 0, false);
         }},
        {"a texture's dump", "texture.png",
         [&device](bool larger)
         {
             GFXTexHandle texture(new KeptTexture(&device, larger));
             EXPECT_EQ(texture->dumpToDisk(String("png"), String("fwdisk:/texture.png")), !larger);
         }},
        {"a description of the device's cubemaps", "resources.txt",
         [&device](bool larger)
         {
             std::vector<StrongRef<GFXCubemap>> held;
             for (int i = 0; i < (larger ? 400 : 2); ++i)
             {
                 held.emplace_back(new GFXNullCubemap());
                 held.back()->linkToDevice(&device);
             }
             device.describeResources("GFXCubemap", "fwdisk:/resources.txt", false);
         }},
    };
    // Each writer writes well first: the old file is the writer's own.
    std::string old[std::size(writers)];
    for (std::size_t i = 0; i < std::size(writers); ++i)
    {
        test::LogCapture log;
        writers[i].write(false);
        old[i] = readAll(disk.folder() / writers[i].file);
        EXPECT_GT(old[i].size(), 8u) << writers[i].name;
    }
    ASSERT_TRUE(disk.fill());
    for (std::size_t i = 0; i < std::size(writers); ++i)
    {
        test::LogCapture log;
        writers[i].write(true);
        EXPECT_TRUE(readAll(disk.folder() / writers[i].file) == old[i])
            << writers[i].name << " changed the old file";
        bool told = false;
        for (const test::LoggedLine& line : log.lines())
            told = told || (line.level == ConsoleLogEntry::Error &&
                            line.text.find(writers[i].file) != std::string::npos);
        EXPECT_TRUE(told) << writers[i].name << " said nothing of its failure";
    }
    for (const auto& entry : fs::directory_iterator(disk.folder()))
        EXPECT_NE(entry.path().extension(), ".saving") << entry.path();
    Con::setUserDataPathForTesting(nullptr);
    Quenor::FS::getMountSystem().unmountFileSystem(volume);
}
