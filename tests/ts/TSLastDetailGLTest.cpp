// Shape imposters captured on the Direct3D 9 device over OpenGL (Mesa's
// llvmpipe through SDL's offscreen driver): a shape with a billboard detail
// writes both sheets beside itself, they load back at the sheet size, a
// folder that cannot be written fails the update and a full disk leaves the
// sheets before it whole. Skipped where no OpenGL
// context can be made.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/resourceManager.h"
#include "core/stream/fileStream.h"
#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/bitmap/ddsFile.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureProfile.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "module/moduleTestSupport.h"
#include "scene/sceneTestSupport.h"
#include "support/fullDisk.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsLastDetail.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace fs = std::filesystem;

namespace
{

/// The format and top size of a DDS file, or GFXFormat_COUNT.
struct DdsHeader
{
    GFXFormat format = GFXFormat_COUNT;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

DdsHeader readHeader(const std::string& path)
{
    DdsHeader header;
    std::unique_ptr<FileStream> stream(
        FileStream::createAndOpen(String(path.c_str()), Quenor::FS::AccessMode::Read));
    DDSFile dds;
    if (stream && dds.readHeader(*stream))
        header = {dds.mFormat, dds.mWidth, dds.mHeight};
    return header;
}

class TSLastDetailGLTest : public test::D3D9OnGLTest
{
protected:
    void SetUp() override
    {
        test::D3D9OnGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mWorld = std::make_unique<World>();
    }
    void TearDown() override
    {
        mWorld.reset();
        test::D3D9OnGLTest::TearDown();
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }

    std::string engine(const std::string& name) const { return "c:" + (mFolder / name).string(); }

    struct World
    {
        test::NativeDrive drive;
        test::ScriptEngine engine;
        test::SimKernel kernel;
        MaterialManager manager;
        test::SceneManagers scenes;
    };
    std::unique_ptr<World> mWorld;
    fs::path mFolder = test::freshFolder("tslastdetail_gl");
};
} // namespace

TEST_F(TSLastDetailGLTest, AShapeWithABillboardCapturesBothSheetsBesideIt)
{
    ASSERT_TRUE(test::writeSmallBillboardShapeFile((mFolder / "crate.dts").string()));
    Con::setVariableText("$TSLastDetail::dumpImposters", "TRUE");
    {
        Resource<TSShape> resource = ResourceManager::get().load(engine("crate.dts").c_str());
        ASSERT_FALSE(resource.isNull());
        TSShapeInstance instance(resource, true);
        ASSERT_EQ(resource->billboardDetails.size(), 4u);
        TSLastDetail* imposter = resource->billboardDetails[3].get();
        ASSERT_NE(imposter, nullptr);
        ASSERT_NE(imposter->getMaterial(), nullptr);
        EXPECT_EQ(imposter->getMaterial()->mImposterUVs.size(), 4u);
    }
    Con::setVariableText("$TSLastDetail::dumpImposters", "");
    // The PNG copies were asked for.
    EXPECT_TRUE(fs::is_regular_file(mFolder / "crate.dts.imposter.png"));
    EXPECT_TRUE(fs::is_regular_file(mFolder / "crate.dts.imposter_normals.png"));
    const DdsHeader colors = readHeader(engine("crate.dts.imposter.dds"));
    EXPECT_EQ(colors.format, GFXFormatDXT3);
    EXPECT_EQ(colors.width, 64u);
    EXPECT_EQ(colors.height, 64u);
    const DdsHeader normals = readHeader(engine("crate.dts.imposter_normals.dds"));
    EXPECT_EQ(normals.format, GFXFormatDXT5);
    EXPECT_EQ(normals.width, 64u);
    EXPECT_EQ(fs::last_write_time(mFolder / "crate.dts.imposter.dds") >=
                  fs::last_write_time(mFolder / "crate.dts"),
              true);
    for (const auto& entry : fs::directory_iterator(mFolder))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    for (const char* sheet : {"crate.dts.imposter.dds", "crate.dts.imposter_normals.dds"})
    {
        GFXTexHandle texture;
        ASSERT_TRUE(texture.setFromFile(String(engine(sheet).c_str()), &GFXDefaultStaticDiffuseProfile,
                                        String("TSLastDetailGLTest")))
            << sheet;
        EXPECT_EQ(texture->getWidth(), 64);
        EXPECT_EQ(texture->getHeight(), 64);
    }

    // Deleting the cached sheets; a second time finds nothing, which is fine.
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    TSLastDetail imposter(shape.get(), String(engine("crate.dts").c_str()), 4, 0, 0.0f, false, 0, 32);
    imposter.deleteImageFiles();
    EXPECT_FALSE(fs::exists(mFolder / "crate.dts.imposter.dds"));
    EXPECT_FALSE(fs::exists(mFolder / "crate.dts.imposter_normals.dds"));
    imposter.deleteImageFiles();
}

TEST_F(TSLastDetailGLTest, AFolderThatCannotBeWrittenFailsTheUpdate)
{
    ASSERT_TRUE(test::writeSmallBillboardShapeFile((mFolder / "locked.dts").string()));
    // Read-only for everyone, root too: the folder bound over itself read-only.
    if (::mount(mFolder.c_str(), mFolder.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "binding a folder read-only needs root";
    struct Unmount
    {
        const fs::path& path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mFolder};
    ASSERT_EQ(::mount(nullptr, mFolder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);

    test::LogCapture log;
    Resource<TSShape> resource = ResourceManager::get().load(engine("locked.dts").c_str());
    ASSERT_FALSE(resource.isNull());
    TSShapeInstance instance(resource, true);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "TSLastDetail::update - Failed to create imposters for '" +
                                                 engine("locked.dts") + "'!"));
    ASSERT_EQ(resource->billboardDetails.size(), 4u);
    EXPECT_EQ(resource->billboardDetails[3]->getMaterial(), nullptr);
    EXPECT_FALSE(fs::exists(mFolder / "locked.dts.imposter.dds"));
}

// Sheets are replaced whole: on a full disk a new capture fails and leaves
// the sheet before it byte for byte, with no temporary file beside it; once
// there is room the new sheet is written and loads back.
TEST_F(TSLastDetailGLTest, ASheetThatCannotBeWrittenLeavesTheOldOneWhole)
{
    test::FullDisk disk("tslastdetail_full", "size=1m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const fs::path shapeFile = disk.folder() / "crate.dts";
    ASSERT_TRUE(test::writeSmallBillboardShapeFile(shapeFile.string()));
    const std::string enginePath = "c:" + shapeFile.string();
    Resource<TSShape> resource = ResourceManager::get().load(enginePath.c_str());
    ASSERT_FALSE(resource.isNull());
    TSShapeInstance instance(resource, true);
    ASSERT_EQ(resource->billboardDetails.size(), 4u);
    TSLastDetail* imposter = resource->billboardDetails[3].get();
    ASSERT_NE(imposter, nullptr);

    const fs::path sheet = disk.folder() / "crate.dts.imposter.dds";
    const auto read = [](const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string captured = read(sheet);
    ASSERT_GT(captured.size(), 128u);
    // The sheet before differs from what a capture writes.
    std::string old = captured;
    old.back() = char(~old.back());
    {
        std::ofstream out(sheet, std::ios::binary | std::ios::trunc);
        out << old;
    }

    ASSERT_TRUE(disk.fill());
    imposter->update(true);
    EXPECT_EQ(read(sheet), old);
    for (const auto& entry : fs::directory_iterator(disk.folder()))
        EXPECT_NE(entry.path().extension(), ".saving") << entry.path();

    disk.empty();
    imposter->update(true);
    EXPECT_EQ(read(sheet), captured);
    const DdsHeader colors = readHeader("c:" + sheet.string());
    EXPECT_EQ(colors.format, GFXFormatDXT3);
    EXPECT_EQ(colors.width, 64u);
    EXPECT_EQ(colors.height, 64u);
    ASSERT_NE(imposter->getMaterial(), nullptr);
    EXPECT_EQ(imposter->getMaterial()->mImposterUVs.size(), 4u);
}
