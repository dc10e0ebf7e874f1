/*
 * Checks how Processor counts logical processors, cores and packages, and what init then logs and
 * stores in Processor::info. The counting and init tests build a temporary folder shaped like the
 * kernel's cpu tree, write just the files a case needs, and hand the paths over in
 * ProcessorSources, so the results do not depend on the machine. Processor::info is shared by the
 * whole program and keeps what the last init or setVendor call left in it. The init tests
 * therefore call init before they read it, and the vendor test puts the old value back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/platformCPU.h"
#include "support/logCapture.h"

namespace
{
namespace fs = std::filesystem;

// A fake kernel view: a cpu folder with topology files and a cpuinfo file.
class FakeSystem
{
public:
    FakeSystem()
    {
        // The process id keeps test programs running at the same time apart, and the counter keeps
        // fixtures within one process apart.
        mRoot = fs::path(testing::TempDir()) /
                ("cpu_fixture_" + std::to_string(getpid()) + "_" + std::to_string(sCounter++));
        // Process ids are reused, so a run that died before its destructor could have left a
        // folder of this name with stale processors in it.
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "cpu");
        sources.cpuFolder = (mRoot / "cpu").string();
        sources.cpuInfoFile = (mRoot / "cpuinfo").string();
    }
    ~FakeSystem() { fs::remove_all(mRoot); }

    void addProcessor(int cpu, int package, int core)
    {
        // The folders must exist first, because an ofstream does not create missing parents and
        // would silently write nothing.
        const fs::path topology = mRoot / "cpu" / ("cpu" + std::to_string(cpu)) / "topology";
        fs::create_directories(topology);
        write(topology / "physical_package_id", std::to_string(package) + "\n");
        write(topology / "core_id", std::to_string(core) + "\n");
    }
    // Optional: a test that never calls this has no online file, and then every added processor is
    // counted.
    void setOnline(const std::string& list) { write(mRoot / "cpu" / "online", list + "\n"); }
    void setCpuInfo(const std::string& text) { write(mRoot / "cpuinfo", text); }

    ProcessorSources sources;

private:
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // code under test reads it.
    static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    fs::path mRoot;
    static inline int sCounter = 0;
};

// Four cores in one package, two logical processors each.
void addFourCoresEightThreads(FakeSystem& system)
{
    // Processors 0 and 4 share core 0, 1 and 5 share core 1, and so on, so siblings are not
    // neighbours in number.
    for (int cpu = 0; cpu < 8; ++cpu)
        system.addProcessor(cpu, 0, cpu % 4);
}
} // namespace

TEST(Processor, CountsCoresLogicalProcessorsAndPackages)
{
    struct Case
    {
        const char* name;
        int cpus;
        int packages;
        int threadsPerCore;
        // The expected return value: 3 for a single core with one thread, 1 for a single core with
        // several, 4 for several cores with one thread each, 5 for several cores with several
        // threads.
        int code;
    };
    const Case cases[] = {
        {"one core, one thread", 1, 1, 1, 3},
        {"one core, two threads", 2, 1, 2, 1},
        {"four cores", 4, 1, 1, 4},
        {"four cores, eight threads", 8, 1, 2, 5},
        {"two packages of two cores", 4, 2, 1, 4},
    };
    for (const Case& c : cases)
    {
        FakeSystem system;
        // With 8 processors, 1 package and 2 threads per core this is 8 / 1 / 2 = 4, so processors
        // 0 to 7 get cores 0 1 2 3 0 1 2 3. With 4 processors in 2 packages it is 2, giving
        // packages 0 0 1 1 and cores 0 1 0 1. Core ids repeat there, so the expected 4 cores come
        // out only if a core is identified by package and id together.
        const int coresPerPackage = c.cpus / c.packages / c.threadsPerCore;
        for (int cpu = 0; cpu < c.cpus; ++cpu)
            system.addProcessor(cpu, cpu / (c.cpus / c.packages),
                                (cpu % (c.cpus / c.packages)) % coresPerPackage);
        // Starting at 99, which no row expects, shows that each output was really written.
        std::uint32_t logical = 99, cores = 99, packages = 99;
        EXPECT_EQ(Processor::countProcessors(logical, cores, packages, system.sources), c.code) << c.name;
        EXPECT_EQ(logical, std::uint32_t(c.cpus)) << c.name;
        EXPECT_EQ(cores, std::uint32_t(c.cpus / c.threadsPerCore)) << c.name;
        EXPECT_EQ(packages, std::uint32_t(c.packages)) << c.name;
    }
}

TEST(Processor, OnlineListLimitsTheProcessorsCounted)
{
    FakeSystem system;
    addFourCoresEightThreads(system);
    // Leaves processors 0, 1 and 4 on cores 0, 1 and 0: three logical processors on two cores,
    // which still counts as multi-core with hyper-threading.
    system.setOnline("0-1,4");
    std::uint32_t logical = 0, cores = 0, packages = 0;
    EXPECT_EQ(Processor::countProcessors(logical, cores, packages, system.sources), 5);
    EXPECT_EQ(logical, 3u);
    EXPECT_EQ(cores, 2u);
}

TEST(Processor, FailedQueryCountsNothing)
{
    FakeSystem system;
    system.addProcessor(0, 0, 0);
    system.setOnline("0-4000000000"); // not a list the kernel writes
    // Nonzero starting values prove that a failed query clears the outputs instead of leaving them
    // alone.
    std::uint32_t logical = 7, cores = 7, packages = 7;
    EXPECT_EQ(Processor::countProcessors(logical, cores, packages, system.sources), 0);
    EXPECT_EQ(logical + cores + packages, 0u);

    ProcessorSources missing;
    missing.cpuFolder = "/nonexistent/cpu";
    EXPECT_EQ(Processor::countProcessors(logical, cores, packages, missing), 0);
}

TEST(Processor, InitReportsHyperThreadedMultiCore)
{
    FakeSystem system;
    addFourCoresEightThreads(system);
    system.setCpuInfo("processor\t: 0\nvendor_id\t: GenuineIntel\ncpu MHz\t\t: 3400.012\n");
    // The capture has to exist before init runs, since the lines are logged during that call.
    test::LogCapture log;
    Processor::init(system.sources);

    const std::vector<std::string> expected = {
        "Processor Init:",
        "   Unknown x86 Compatible, ~3.40 Ghz",
        "   HT detected",
        "   MP detected [4 cores, 8 logical, 1 physical]",
        " ",
    };
    // Stops the test on a wrong line count, because the loop below indexes the captured lines by
    // the expected size.
    ASSERT_EQ(log.lines().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(log.lines()[i].text, expected[i]);
    EXPECT_EQ(Processor::info.type, 0);
    // The fraction of 3400.012 is dropped here, while the log shows the same speed as 3.40 Ghz.
    EXPECT_EQ(Processor::info.mhz, 3400u);
    EXPECT_EQ(Processor::info.properties, PropC | PropMP | 0x1000u);
    EXPECT_TRUE(Processor::info.isHyperThreaded);
    EXPECT_TRUE(Processor::info.isMultiCore);
}

TEST(Processor, InitSingleCoreStillReportsMP)
{
    FakeSystem system;
    system.addProcessor(0, 0, 0);
    system.setCpuInfo("cpu MHz : 800.4\n");
    test::LogCapture log;
    Processor::init(system.sources);
    // 800.4 is shown in whole Mhz, unlike the 3400.012 of the previous test, which is shown in
    // Ghz.
    EXPECT_TRUE(log.contains("   Unknown x86 Compatible, ~800 Mhz"));
    EXPECT_TRUE(log.contains("   MP detected [1 cores, 1 logical, 1 physical]"));
    EXPECT_FALSE(log.contains("   HT detected"));
    // The MP line is logged even for one core, so isMultiCore is the value that tells the two
    // apart.
    EXPECT_FALSE(Processor::info.isMultiCore);
}

TEST(Processor, InitWithoutSpeedOrTopologyAssumes200Mhz)
{
    FakeSystem system;
    test::LogCapture log;
    // The cpu folder is empty and no cpuinfo file was written, so both the count and the speed
    // lookup come back with nothing.
    Processor::init(system.sources);
    const std::vector<std::string> expected = {"Processor Init:", "   Unknown x86 Compatible, (Unknown) Mhz",
                                               " "};
    ASSERT_EQ(log.lines().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(log.lines()[i].text, expected[i]);
    // The log says the speed is unknown, yet the stored value is 200, so readers of info.mhz never
    // see zero in this case.
    EXPECT_EQ(Processor::info.mhz, 200u);
    EXPECT_EQ(Processor::info.properties & PropMP, 0u);
}

TEST(Processor, SetVendorAppliesKnownVendorsIgnoringCase)
{
    // setVendor changes the shared info in place, so it is copied here and restored at the end for
    // whichever test runs next.
    const ProcessorInfo saved = Processor::info;
    struct Case
    {
        const char* vendor;
        int type;
        std::string name;
    };
    // The order of the rows matters: the last two expect the values set by the third.
    const Case cases[] = {
        {"GenuineIntel", 1, "Intel (unknown)"},
        {"authenticamd", 21, "AMD (unknown)"},
        {"CYRIXINSTEAD", 26, "Cyrix (unknown)"},
        {"SomethingElse", 26, "Cyrix (unknown)"}, // unknown: left as the previous row set them
        {"", 26, "Cyrix (unknown)"},
    };
    for (const Case& c : cases)
    {
        Processor::info.setVendor(c.vendor);
        EXPECT_EQ(Processor::info.type, c.type) << c.vendor;
        EXPECT_EQ(std::string(Processor::info.name), c.name) << c.vendor;
    }
    Processor::info = saved;
}
