// Documents made to hurt the importer: each is refused with a line naming
// its file, caches nothing, and costs bounded time and memory, measured with
// the process's own counters (processor time and peak resident size).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "console/simTestSupport.h"
#include "materials/materialManager.h"
#include "module/moduleTestSupport.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "ts/collada/colladaShapeLoader.h"
#include "ts/tsShape.h"

namespace fs = std::filesystem;

namespace
{
/// A value of /proc/self/status in KiB ("VmHWM", "VmRSS"); -1 when absent.
long statusKiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0)
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    return -1;
}

/// Processor time this process has used, user and system, in seconds.
double processSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Cost
{
    double seconds = 0.0;
    long peakKiBAboveBase = 0;
    bool measured = false;
};

/// What run costs: the processor time it took and how far the peak
/// resident size rose above the size before it (the peak is reset first).
Cost costOf(const std::function<void()>& run)
{
    Cost cost;
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        cost.measured = bool(clear);
    }
    const long base = statusKiB("VmRSS");
    const double start = processSeconds();
    run();
    cost.seconds = processSeconds() - start;
    cost.peakKiBAboveBase = statusKiB("VmHWM") - base;
    cost.measured = cost.measured && base >= 0;
    return cost;
}

/// A hostile document the COLLADA fuzz targets start from.
fs::path hostileSeed(const std::string& name)
{
    return fs::path(test::gameFolder()).parent_path() / "fuzz" / "corpus" / "ColladaHostile" / name;
}
} // namespace

class ColladaHostileDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override { ColladaUtils::importOptions().reset(); }
    void TearDown() override { fs::remove_all(mRoot); }

    std::string full(const std::string& name) const { return "c:" + (mRoot / name).string(); }

    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    MaterialManager mManager;
    fs::path mRoot = test::freshFolder("collada_hostile");
};

TEST_F(ColladaHostileDocumentTest, EachIsRefusedWithItsFileNamedInBoundedTimeAndMemory)
{
    test::writeFile(mRoot / "outside.dae", test::fileBytes(hostileSeed("self.dae")));
    struct Case
    {
        const char* name;
        /// The refusal after "Could not parse <file>: ", or the whole line
        /// when the document itself loads and only a part of it is refused.
        const char* refusal;
        bool shape;
        ConsoleLogEntry::Level level = ConsoleLogEntry::Error;
    };
    const Case cases[] = {
        // Entities of entities: 10^9 copies of a word.
        {"laughs.dae", "a document type declaration is not accepted (line 2)", false},
        // An entity naming a local file.
        {"entity.dae", "a document type declaration is not accepted (line 2)", false},
        // A megabyte of '<' followed by spaces.
        {"openings.dae", "a '<' begins no tag (line 2)", false},
        // 821 bytes claiming 10^9 vertices and triangles.
        {"billion.dae", "a count claims more items than the whole document could hold (line 2)", false},
        // A node instancing itself through the document's own file.
        {"self.dae",
         "Skipping instance_node with url=self.dae#part: it instances its own ancestor or nests too deep",
         true, ConsoleLogEntry::Warning},
        {"outside.dae", "Error: Failed to load external reference: ../outside.dae", true},
    };
    for (const Case& c : cases)
    {
        const std::string name = std::string("models/") + c.name;
        const std::string text = test::fileBytes(hostileSeed(c.name));
        ASSERT_FALSE(text.empty()) << hostileSeed(c.name);
        test::writeFile(mRoot / name, text);
        test::LogCapture log;
        TSShape* shape = nullptr;
        const Cost cost = costOf([&] { shape = importColladaShape(Quenor::Path(full(name).c_str())); });
        EXPECT_EQ(shape != nullptr, c.shape) << c.name;
        delete shape;
        const std::string line =
            c.shape ? std::string(c.refusal) : "Error: Could not parse " + full(name) + ": " + c.refusal;
        EXPECT_TRUE(log.contains(c.level, line)) << c.name << ": " << line;
        if (!c.shape)
            EXPECT_FALSE(fs::exists(mRoot / "models" / (fs::path(c.name).stem().string() + ".cached.dts")))
                << c.name;
        ASSERT_TRUE(cost.measured);
        EXPECT_LT(cost.seconds, 1.0) << c.name;
        EXPECT_LT(cost.peakKiBAboveBase, 64 * 1024) << c.name;
    }
}
