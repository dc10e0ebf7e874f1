// New terrains from script: createNew (flat or noise, sizes, refusals) and
// import from height and opacity maps this test writes as PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "platform/posixVolume.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tempFolder.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace
{
/// A native volume whose files can be written but never opened for reading:
/// a terrain file is written and then cannot be loaded.
class WriteOnlyFileSystem : public Quenor::Posix::PosixFileSystem
{
public:
    using PosixFileSystem::PosixFileSystem;

    // The base class resolves the path first, so whatever it returns for a folder or an absent
    // path passes through; just regular files are swapped for the refusing kind.
    Quenor::FS::FileNodeRef resolve(const Quenor::Path& path) override
    {
        Quenor::FS::FileNodeRef node = PosixFileSystem::resolve(path);
        // A null node also fails this cast, so a path that resolves to nothing is handed back as
        // it came.
        if (!dynamic_cast<Quenor::Posix::PosixFile*>(node.getPointer()))
            return node;
        return new WriteOnlyFile(path, getNativeName(path));
    }

private:
    class WriteOnlyFile : public Quenor::Posix::PosixFile
    {
    public:
        using PosixFile::PosixFile;
        bool open(Quenor::FS::AccessMode mode) override
        {
            // Just the plain Read mode is refused. Every other mode goes on to the native file,
            // which is what lets the terrain be written before its load fails.
            return mode != Quenor::FS::AccessMode::Read && PosixFile::open(mode);
        }
    };
};

class TerrainCreateTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the script engine and the sim exist when the
    // script text is evaluated.
    TerrainCreateTest()
    {
        // The mission path steers where terrain files go: createNew derives
        // "art/terrains/create112.ter" from it, and import writes to its "levels" folder.
        Con::setVariableText("$Client::MissionFile", "levels/create112.mis");
        // New blocks are expected to land in this group, and the tests compare their group with
        // it.
        Con::evaluateText("new SimGroup(MissionGroup);");
    }
    // This body runs before the members are destroyed, so the group and the script variables are
    // still reachable here.
    ~TerrainCreateTest() override
    {
        // The group is looked up again by name; if a test has already removed it the cast gives
        // null and nothing is deleted.
        if (auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup")))
            group->deleteObject();
        Con::setVariableText("$Client::MissionFile", "");
        Con::setVariableText("$terrainCreate112", "");
    }

    /// The value of a call statement.
    static std::int32_t eval(const std::string& call)
    {
        // The call is pasted into an assignment, so it has to end with its own semicolon. The
        // result travels back through this global variable.
        Con::evaluateText(("$terrainCreate112 = " + call).c_str());
        // The fallback of -1 differs from the 0 that a refused call returns, so the two can't be
        // confused in a failed check.
        return Con::getVariableInt("$terrainCreate112", -1);
    }

    // Gives null both for an id that finds no object, such as the 0 of a refused call, and for an
    // object of another type. Callers therefore assert on it before use.
    static TerrainBlock* block(std::int32_t id)
    {
        return dynamic_cast<TerrainBlock*>(Sim::lookupObjectById(SimObjectId(id)));
    }

    /// A grey png of width x height with value(x, y); false when not written.
    template <class Value>
    bool writeGrey(const std::string& name, std::uint32_t width, std::uint32_t height, Value value)
    {
        // Three bytes per pixel, which is why the pointer below steps by 3 and all three channels
        // get the same value.
        GBitmap bitmap(width, height, false, GFXFormatR8G8B8);
        for (std::uint32_t y = 0; y < height; ++y)
        {
            // The address is asked for afresh on each row, so the loop doesn't depend on rows
            // lying back to back in memory.
            std::uint8_t* row = bitmap.getAddress(0, std::int32_t(y));
            for (std::uint32_t x = 0; x < width; ++x, row += 3)
                row[0] = row[1] = row[2] = value(x, y);
        }
        // The stream is destroyed on return, before a caller hands the finished file to import. A
        // file that can't be created gives null and the result false.
        std::unique_ptr<FileStream> stream(
            FileStream::createAndOpen(String(mFolder.path(name).c_str()), Quenor::FS::AccessMode::Write));
        return stream && bitmap.writeBitmap(String("png"), *stream);
    }
    bool writeFlat(const std::string& name, std::uint32_t width, std::uint32_t height,
                   std::uint8_t value = 100)
    {
        return writeGrey(name, width, height, [value](std::uint32_t, std::uint32_t) { return value; });
    }

    /// TerrainBlock::import with the records and names (tab separated).
    std::int32_t import(const std::string& name, const std::string& heightMap, const std::string& records,
                        const std::string& materials)
    {
        // The arguments become quoted script strings, so callers write separators as "\\t" and
        // "\\n": the script parser, not C++, turns them into tab and newline. Square size is fixed
        // at 2 and height scale at 1.
        return eval("TerrainBlock::import(\"" + name + "\", \"" + mFolder.path(heightMap) + "\", 2, 1, \"" +
                    records + "\", \"" + materials + "\");");
    }

    // Declared first, so it is built before the engine and the sim and destroyed after them; the
    // folder is there as long as any terrain object can be.
    test::MountedFolder mFolder{"terrcreate112"};
    test::ScriptEngine mEngine;
    test::SceneManagers mScenes;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(TerrainCreateTest, CreateNewMakesAFlatOrANoiseTerrain)
{
    Con::evaluateText("new TerrainMaterial() { internalName = \"flatMat112\"; };");
    const std::int32_t flat = eval("TerrainBlock::createNew(\"flat112\", 300, \"flatMat112\", \"0\");");
    TerrainBlock* made = block(flat);
    ASSERT_NE(made, nullptr);
    // 300 is raised to the next power of two, 512.
    EXPECT_EQ(made->getBlockSize(), 512u);
    EXPECT_EQ(made->getTerrainFileName(), String("art/terrains/create112.ter"));
    EXPECT_STREQ(made->getMaterialName(0), "flatMat112");
    EXPECT_EQ(std::string(made->getName().c_str()), "flat112");
    EXPECT_EQ(made->getGroup(), Sim::lookupObject("MissionGroup"));
    float low = 0.0f, high = 0.0f;
    made->getMinMaxHeight(low, high);
    // A flat terrain lies at 512 m, stored as 0x4000: 16384 / 32 steps per metre.
    EXPECT_FLOAT_EQ(low, 512.0f);
    EXPECT_FLOAT_EQ(high, 512.0f);

    // The noise flag arrives as text, and both spellings must switch noise on.
    for (const char* noise : {"true", "1"})
    {
        const std::int32_t id = eval(
            std::string("TerrainBlock::createNew(\"noise112\", 256, \"noiseMat112\", \"") + noise + "\");");
        TerrainBlock* hills = block(id);
        ASSERT_NE(hills, nullptr) << noise;
        // Each call of the mission writes its own file.
        EXPECT_NE(hills->getTerrainFileName(), made->getTerrainFileName());
        TerrainFile* file = hills->getFile();
        // Both start at the opposite end of the range, so the first sample replaces them.
        std::uint16_t lowest = 0xFFFF, highest = 0;
        for (std::uint32_t y = 0; y < 256; ++y)
            for (std::uint32_t x = 0; x < 256; ++x)
            {
                lowest = std::min(lowest, file->getHeight(x, y));
                highest = std::max(highest, file->getHeight(x, y));
            }
        // Noise is stretched to fill exactly 30 m to 330 m. At 32 steps per metre that is 960 to
        // 10560, so the extreme samples can be compared for equality.
        EXPECT_EQ(lowest, 30u * 32u) << noise;
        EXPECT_EQ(highest, 330u * 32u) << noise;
    }
}

TEST_F(TerrainCreateTest, CreateNewRefusesSizesOutsideItsRange)
{
    // One value at the lower limit's edge, one negative and one above 4096. The negative case also
    // shows that the message prints the number with its sign.
    for (const char* resolution : {"0", "-5", "5000"})
    {
        // A new capture for each size, so a message from the previous round can't satisfy this
        // one.
        test::LogCapture log;
        EXPECT_EQ(eval(std::string("TerrainBlock::createNew(\"bad112\", ") + resolution + ", \"m\", 0);"), 0)
            << resolution;
        EXPECT_TRUE(log.contains(std::string("TerrainBlock::createNew - the resolution ") + resolution +
                                 " is outside 1 to 4096."))
            << resolution;
    }
    // A one-sample terrain has no relief to scale: it lies at 30 m.
    TerrainBlock* tiny = block(eval("TerrainBlock::createNew(\"tiny112\", 1, \"m\", 1);"));
    ASSERT_NE(tiny, nullptr);
    EXPECT_FLOAT_EQ(tiny->getHeight(Point2I(0, 0)), 30.0f);
}

// The file is written but cannot be read back: the call fails with its
// error line, and neither the file nor a block is left behind.
TEST_F(TerrainCreateTest, CreateNewThatCannotLoadWhatItWroteLeavesNothing)
{
    const std::filesystem::path folder = test::freshFolder("terrnoread112");
    Quenor::FS::FileSystemRef volume = new WriteOnlyFileSystem(String(folder.string().c_str()));
    Quenor::FS::getMountSystem().mount(String("terrnoread112"), volume);
    // With the mission on the write-only volume, the new terrain's path lands there too:
    // "levels/noread112.mis" leads to "art/terrains/noread112.ter" on the same mount.
    Con::setVariableText("$Client::MissionFile", "terrnoread112:/levels/noread112.mis");
    auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup"));
    ASSERT_NE(group, nullptr);
    // Taken before the call, so a block that was added and left in the group would show as a
    // difference.
    const std::uint32_t before = group->size();

    test::LogCapture log;
    EXPECT_EQ(eval("TerrainBlock::createNew(\"noread112\", 64, \"m\", 0);"), 0);
    EXPECT_TRUE(
        log.contains("TerrainBlock::createNew - error creating 'terrnoread112:/art/terrains/noread112.ter'"));
    EXPECT_FALSE(std::filesystem::exists(folder / "art" / "terrains" / "noread112.ter"));
    EXPECT_EQ(group->size(), before);
    EXPECT_EQ(Sim::lookupObject("noread112"), nullptr);

    // The volume is unmounted before its folder is deleted, so the mount system never points at a
    // folder that is gone.
    Quenor::FS::getMountSystem().unmountFileSystem(volume);
    std::filesystem::remove_all(folder);
}

TEST_F(TerrainCreateTest, ImportRefusesBadHeightMaps)
{
    struct Case
    {
        std::uint32_t width, height;
        const char* message;
    };
    // The order of the checks shows here: 100 x 100 is below 128 yet gets the power-of-two
    // message, so shape is tested before range. 64 and 8192 are square powers of two and fail on
    // range alone.
    const Case cases[] = {
        {64, 64, "Height map must be between 128 and 4096 in size!"},
        {8192, 8192, "Height map must be between 128 and 4096 in size!"},
        {100, 100, "Height map must be square and power of two in size!"},
        {256, 128, "Height map must be square and power of two in size!"},
    };
    for (const Case& c : cases)
    {
        // The size is part of the name, so no case overwrites the file of another.
        const std::string name = "height" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        ASSERT_TRUE(writeFlat(name, c.width, c.height));
        test::LogCapture log;
        EXPECT_EQ(import("badImport112", name, "", ""), 0) << name;
        EXPECT_TRUE(log.contains(c.message)) << name;
    }
    test::LogCapture log;
    EXPECT_EQ(import("badImport112", "missing.png", "", ""), 0);
    EXPECT_TRUE(log.contains("Heightmap failed to load!"));
    // None of the refused imports above may have registered a block under the name.
    EXPECT_EQ(Sim::lookupObject("badImport112"), nullptr);
}

TEST_F(TerrainCreateTest, ImportChecksItsOpacityRecords)
{
    ASSERT_TRUE(writeFlat("height.png", 128, 128));
    ASSERT_TRUE(writeFlat("a.png", 128, 128, 50));
    ASSERT_TRUE(writeFlat("b.png", 128, 128, 50));
    ASSERT_TRUE(writeFlat("small.png", 64, 64, 50));
    const std::string a = mFolder.path("a.png"), b = mFolder.path("b.png");
    {
        test::LogCapture log;
        // Two records against three names. The maps themselves are valid, so the count is the one
        // thing to refuse.
        EXPECT_EQ(import("records112", "height.png", a + "\\tR\\n" + b + "\\tG", "m1\\tm2\\tm3"), 0);
        EXPECT_TRUE(log.contains("Number of Materials and Layer maps must be equal."));
    }
    {
        test::LogCapture log;
        // One record and one name agree here, which lets the import get as far as comparing 64 x
        // 64 with the 128 x 128 height map.
        EXPECT_EQ(import("records112", "height.png", mFolder.path("small.png") + "\\tR", "m1"), 0);
        EXPECT_TRUE(log.contains("The opacity map '" + mFolder.path("small.png") +
                                 "' doesn't match height map size!"));
    }
    EXPECT_EQ(Sim::lookupObject("records112"), nullptr);

    // Equal opacities: the later map wins.
    TerrainBlock* equal = block(import("equal112", "height.png", a + "\\tR\\n" + b + "\\tG", "m1\\tm2"));
    ASSERT_NE(equal, nullptr);
    // Both maps hold 50 everywhere, so any sample will do; layer 1 is the second record.
    EXPECT_EQ(equal->getFile()->getLayerIndex(10, 20), 1u);
    EXPECT_FLOAT_EQ(equal->getSquareSize(), 2.0f);

    // A record without a channel counts but adds no map; channel "X" reads
    // nothing: the first map wins everywhere.
    TerrainBlock* partial =
        block(import("partial112", "height.png", a + "\\tR\\n" + b + "\\n" + b + "\\tX", "m1\\tm2\\tm3"));
    ASSERT_NE(partial, nullptr);
    // With two readable maps of 50 the later one would win, as above. Layer 0 shows that the last
    // record gave no competing opacity.
    EXPECT_EQ(partial->getFile()->getLayerIndex(10, 20), 0u);
    // All three records keep their material, including the one that has no channel.
    EXPECT_EQ(partial->getMaterialCount(), 3u);
}

TEST_F(TerrainCreateTest, ImportIntoANewNameMakesAFileAndABlock)
{
    ASSERT_TRUE(
        writeGrey("height.png", 128, 128, [](std::uint32_t x, std::uint32_t) { return std::uint8_t(x); }));
    TerrainBlock* fresh = block(import("fresh112", "height.png", "", ""));
    ASSERT_NE(fresh, nullptr);
    // Import puts the file beside the mission and names it after the block, unlike createNew,
    // which uses "art/terrains" and the mission's name.
    EXPECT_EQ(fresh->getTerrainFileName(), String("levels/fresh112.ter"));
    EXPECT_TRUE(std::filesystem::exists(mFolder.native("levels/fresh112.ter")));
    EXPECT_EQ(fresh->getGroup(), Sim::lookupObject("MissionGroup"));
    EXPECT_EQ(fresh->getBlockSize(), 128u);
    // Just the order is compared: at a 1 m scale the whole brightness range covers 32 stored
    // steps.
    EXPECT_LT(fresh->getHeight(Point2I(2, 5)), fresh->getHeight(Point2I(100, 5)));

    // The same name again imports into that block.
    EXPECT_EQ(import("fresh112", "height.png", "", ""), std::int32_t(fresh->getId()));
}

// The largest sample is 500 * 127 + 3 * 127 = 63881, which still fits in 16 bits. PNG wants
// big-endian samples and a filter byte before each row, here 0 for unfiltered.
TEST_F(TerrainCreateTest, ASixteenBitHeightMapKeepsItsFullPrecision)
{
    // Python's own PNG writer: 128 x 128 grey samples of 16 bits, v = 500 x + 3 y.
    const std::string script =
        "import struct, sys, zlib\n"
        "def chunk(kind, data):\n"
        "    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))\n"
        "rows = b''.join(b'\\0' + b''.join(struct.pack('>H', 500 * x + 3 * y) for x in range(128))\n"
        "                for y in range(128))\n"
        "png = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 128, 128, 16, 0, 0, 0, 0))\n"
        "png += chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')\n"
        "open(sys.argv[1], 'wb').write(png)\n";
    test::writeFile(mFolder.native("wide.py"), script);
    // Needs python3 on the search path; a failing script ends the test here, before import could
    // report a less clear error. The quotes keep paths with spaces whole.
    ASSERT_EQ(std::system(("python3 '" + mFolder.native("wide.py").string() + "' '" +
                           mFolder.native("wide.png").string() + "'")
                              .c_str()),
              0);
    // A 2047 m scale stores 65504 at the brightest sample.
    ASSERT_GT(eval("TerrainBlock::import(\"wide112\", \"" + mFolder.path("wide.png") +
                   "\", 2, 2047, \"\", \"\");"),
              0);
    auto* wide = dynamic_cast<TerrainBlock*>(Sim::lookupObject("wide112"));
    ASSERT_NE(wide, nullptr);
    const TerrainFile* file = wide->getFile();
    ASSERT_NE(file, nullptr);
    // Sample (0, 1) is 3 and lies far below one step of an 8-bit channel, so it would vanish if
    // the map were narrowed on loading.
    for (const auto& [x, y] : {std::pair{0u, 0u}, {0u, 1u}, {1u, 0u}, {17u, 33u}, {127u, 127u}})
    {
        const double sample = 500.0 * x + 3.0 * y;
        // Scaling rounds up. For (17, 33) the sample is 8500 + 99 = 8599, and 8599 * 65504 / 65535
        // = 8594.93, stored as 8595.
        EXPECT_EQ(file->getHeight(x, y), std::uint16_t(std::ceil(sample * 65504.0 / 65535.0)))
            << x << " " << y;
    }
}
