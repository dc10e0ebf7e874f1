// Hidden meshes by index, name and prefix, their console lists, and the
// model dump.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/simTestSupport.h"
#include "qnr/shapes/shapeBase.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// The sample shape with meshes named Roof1, Roof2, RoofTop and Sorted.
std::string roofShapeBytes()
{
    // Mesh order matters to the tests below: Roof1 is mesh 0, Roof2 mesh 1, RoofTop mesh 2, and
    // Sorted, which keeps the sample's own name, mesh 3.
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    shape->names[2] = "Roof1";
    shape->names[3] = "Roof2";
    shape->names[4] = "RoofTop";
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

// A file that cannot be opened gives an empty string rather than an error, so a caller has to rule
// that out itself.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ShapeMeshes : public ::testing::Test
{
protected:
    // The file must exist before preload reads it, and the datablock is preloaded before the shape
    // takes it. The count of 4 guards hidden(), which asks for exactly four meshes.
    void SetUp() override
    {
        mFolder.write("roof.dts", roofShapeBytes());
        mData = new ShapeBaseData();
        mData->shapeName = StringTable::get().insert(mFolder.path("roof.dts").c_str());
        ASSERT_TRUE(mData->addToSim(96));
        String error;
        ASSERT_TRUE(mData->preload(true, error)) << error.c_str();
        mShape = new ShapeBase();
        ASSERT_TRUE(mShape->setDataBlock(mData));
        ASSERT_TRUE(mShape->addToSim());
        ASSERT_EQ(mShape->getMeshHiddenCount(), 4u);
    }
    // The shape goes first because it was built on the datablock. Both go while the kernel is
    // alive, since gtest runs TearDown before it destroys the fixture's members.
    void TearDown() override
    {
        mShape->deleteObject();
        mData->deleteObject();
    }
    std::vector<bool> hidden() const
    {
        std::vector<bool> bits;
        for (std::int32_t i = 0; i < 4; ++i)
            bits.push_back(mShape->isMeshHidden(i));
        return bits;
    }

    // Members are destroyed in reverse order: the folder first, then the kernel, and the script
    // engine last.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"sbmeshes"};
    ShapeBaseData* mData = nullptr;
    ShapeBase* mShape = nullptr;
};
} // namespace

TEST_F(ShapeMeshes, NamesFindMeshesInAnyCaseAndPrefixesOnlyInTheirOwn)
{
    mShape->setMeshHidden("roof2", true);
    EXPECT_EQ(hidden(), (std::vector<bool>{false, true, false, false}));
    EXPECT_TRUE(mShape->isMeshHidden("ROOF2"));
    // The flag has to reach the shape instance's mesh object too, not just the bit that
    // isMeshHidden reads.
    EXPECT_TRUE(mShape->getShapeInstance()->getMeshObjects()[1].forceHidden);
    mShape->setMeshHidden("Roof", true); // a prefix is no name
    mShape->setMeshHidden("nosuch", true);
    // Valid indices run from 0 to 3, so 4 is one past the end and -1 one before the start. Neither
    // call may change a bit.
    mShape->setMeshHiddenByIndex(4, true);
    mShape->setMeshHiddenByIndex(-1, true);
    EXPECT_EQ(hidden(), (std::vector<bool>{false, true, false, false}));
    EXPECT_FALSE(mShape->isMeshHidden("nosuch"));

    // With all four hidden, a wrong match would turn a bit false. "roof" differs in case, "Roof1x"
    // is longer than the name it begins with, and an empty or null prefix matches nothing rather
    // than everything.
    mShape->setAllMeshesHidden(true);
    mShape->showMeshesWithPrefix("roof");
    mShape->showMeshesWithPrefix("Roof1x");
    mShape->showMeshesWithPrefix("");
    mShape->showMeshesWithPrefix(nullptr);
    EXPECT_EQ(hidden(), (std::vector<bool>{true, true, true, true}));
    // Earlier calls may have set the bit already; after clearing, only the next show call can
    // account for it.
    mShape->clearDirtyBits(0xFFFFFFFFu);
    mShape->showMeshesWithPrefix("Roof");
    EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false, true}));
    EXPECT_NE(mShape->getDirtyMask() & ShapeBase::MeshHiddenBit, 0u);
    mShape->hideMeshesWithPrefix("RoofT");
    EXPECT_EQ(hidden(), (std::vector<bool>{false, false, true, true}));
}

TEST_F(ShapeMeshes, TheListsPrintHiddenOrShownMeshes)
{
    test::LogCapture capture;
    mShape->listMeshes(true);
    EXPECT_TRUE(capture.lines().empty());
    mShape->setAllMeshesHidden(true);
    mShape->setMeshHidden("RoofTop", false);
    mShape->listMeshes(false);
    ASSERT_EQ(capture.lines().size(), 1u);
    // The number printed is 4, although hidden() has this mesh at index 2.
    EXPECT_TRUE(capture.contains(ConsoleLogEntry::Warning, "RoofTop (4)"));
    mShape->listMeshes(true);
    // The capture keeps the line from the first list, so 1 + 3 hidden meshes (Roof1, Roof2,
    // Sorted) makes 4.
    EXPECT_EQ(capture.lines().size(), 4u);
}

TEST_F(ShapeMeshes, TheModelDumpReplacesAnOlderOne)
{
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // the dump starts. Any of it surviving would break the comparison below.
    std::ofstream(mFolder.native("Model.dump"), std::ios::binary) << std::string(20000, 'x');
    mShape->dumpModel();
    const std::string dump = fileText(mFolder.native("Model.dump"));
    const std::string expected =
        fileText(std::filesystem::path(test::dataFolder()) / "qnr" / "shapeModel.dump");
    // Without this, two unreadable files would both read as empty and compare equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(dump, expected);
    // Written under a name of its own beside the dump, none left behind.
    auto leftovers = [&]
    {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder.native("")))
            if (entry.path().filename() != "Model.dump" && entry.path().string().find("Model.dump") !=
                                                                std::string::npos)
                left.push_back(entry.path().filename().string());
        return left;
    };
    EXPECT_TRUE(leftovers().empty());

    // A dump that cannot be put in place is reported, with why, and the
    // old dump stays as it was: a link leading out of the folder, or a
    // folder at the name.
    std::filesystem::remove(mFolder.native("Model.dump"));
    std::filesystem::create_directory(mFolder.native("Model.dump"));
    {
        test::LogCapture capture;
        mShape->dumpModel();
        EXPECT_TRUE(capture.contains(ConsoleLogEntry::Error, "Error opening dump file"));
        EXPECT_TRUE(capture.contains(ConsoleLogEntry::Error,
                                     "SafeFileWrite - could not write '" + mFolder.native("Model.dump").string() +
                                         "' (a folder holds its name); it is left as it was"));
    }
    EXPECT_TRUE(leftovers().empty());
    // This remove throws on a folder that is not empty, so it also shows that nothing was put
    // inside.
    std::filesystem::remove(mFolder.native("Model.dump"));
    const test::TempFolder outside("shape_dump_outside");
    test::writeFile(outside.path() / "kept.txt", "kept");
    std::filesystem::create_symlink(outside.path() / "kept.txt", mFolder.native("Model.dump"));
    {
        test::LogCapture capture;
        mShape->dumpModel();
        EXPECT_TRUE(capture.contains(ConsoleLogEntry::Error, "Error opening dump file"));
    }
    // Writing through the link would have changed this file outside the mounted folder.
    EXPECT_EQ(fileText(outside.path() / "kept.txt"), "kept");
    EXPECT_TRUE(leftovers().empty());
}
