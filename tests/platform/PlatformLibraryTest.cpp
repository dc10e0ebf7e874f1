/*
 * Tests starting programs from the engine, loading libraries and binding their functions, and
 * reading the ids of the display adapter. The program tests need a running console and simulation,
 * because the end of a program reaches the script function onExecuteDone as an event. The library
 * tests use the system's maths library and small ones compiled on the spot, and are skipped where
 * no compiler is found. The adapter test reads a made-up system tree in a temporary folder, so its
 * result does not depend on the machine.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "platform/platformDisplayDevice.h"
#include "platform/platformLibrary.h"
#include "platform/platformPaths.h"
#include "support/tempFolder.h"

namespace
{
// Brings up the console before the simulation and takes them down in the opposite order. Tests
// define onExecuteDone before they start a program, then wait for the variable it sets.
class ScriptWorld : public testing::Test
{
protected:
    void SetUp() override
    {
        Con::initConsole();
        Sim::init();
    }
    void TearDown() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
        Con::shutdown();
    }
    // Runs due events until the variable is set or two seconds pass.
    std::string waitForVariable(const char* name)
    {
        // Each of the 200 rounds sleeps 20 ms after an empty read, so a variable that is never set
        // costs about four seconds and yields an empty string.
        for (int i = 0; i < 200; ++i)
        {
            // Simulation time moves only through this call, so without it no queued event would
            // run and the script function would not be reached.
            Sim::advanceTime(1);
            const std::string value = Con::getVariableText(name);
            if (!value.empty())
                return value;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::string();
    }
};
} // namespace

TEST_F(ScriptWorld, ShellExecuteReportsTheEnd)
{
    // SPC joins with a space, so an end reported as 1 leaves "done 1" in the variable.
    Con::evaluateText("function onExecuteDone(%ended) { $executeDone = \"done\" SPC %ended; }");
    EXPECT_TRUE(Platform::shellExecute("/bin/true", "; rm -rf x", ""));
    EXPECT_EQ(waitForVariable("$executeDone"), "done 1");
    // A program that cannot be started, or an empty name, is reported by the return value straight
    // away.
    EXPECT_FALSE(Platform::shellExecute("/nonexistent/program", "", ""));
    EXPECT_FALSE(Platform::shellExecute("", "", ""));
}

TEST_F(ScriptWorld, ShellExecuteTakesArgumentsAsWordsInTheDirectory)
{
    const std::filesystem::path folder = test::freshFolder("shell_execute");
    Con::evaluateText("function onExecuteDone(%ended) { $wordsDone = %ended; }");
    // The arguments are words, not shell text: touch makes the files ";" and "made".
    ASSERT_TRUE(Platform::shellExecute("/usr/bin/touch", "; made", folder.string().c_str()));
    EXPECT_EQ(waitForVariable("$wordsDone"), "1");
    // The files appear in the given folder, which shows that the directory argument became the
    // program's working directory.
    EXPECT_TRUE(std::filesystem::exists(folder / ";"));
    EXPECT_TRUE(std::filesystem::exists(folder / "made"));
    std::filesystem::remove_all(folder);
}

TEST_F(ScriptWorld, ShellExecuteCompletesTheNameAsEnginePathsAre)
{
    const std::filesystem::path folder = test::freshFolder("shell_execute_name");
    std::filesystem::create_directories(folder / "bin");
    std::filesystem::create_directories(folder / "work");
    // The script creates its marker by a relative name, so the place where it turns up tells the
    // working directory it ran in.
    test::writeFile(folder / "bin" / "mark", "#!/bin/sh\ntouch marked\n");
    std::filesystem::permissions(folder / "bin" / "mark", std::filesystem::perms::owner_all);
    // Kept as an own copy, since the current directory belongs to the whole process and has to be
    // put back.
    const std::string before = Platform::getCurrentDirectory().c_str();
    ASSERT_TRUE(Platform::setCurrentDirectory((folder / "work").c_str()));
    Con::evaluateText("function onExecuteDone(%ended) { $nameDone = %ended; }");
    // A name on the engine's drive is a system path once completed.
    const std::string onDrive = "c:" + (folder / "bin" / "mark").string();
    // The result is held back until the directory is restored, because a failing ASSERT leaves the
    // test at once.
    const bool started = Platform::shellExecute(onDrive.c_str(), "", (folder / "work").c_str());
    (void)Platform::setCurrentDirectory(before.c_str());
    ASSERT_TRUE(started);
    EXPECT_EQ(waitForVariable("$nameDone"), "1");
    EXPECT_TRUE(std::filesystem::exists(folder / "work" / "marked"));
    std::filesystem::remove_all(folder);
}

TEST(PlatformLibrary, LoadsAndBinds)
{
    // A missing library gives a null reference, not a failure that stops the program.
    EXPECT_TRUE(Platform::loadLibrary("/nonexistent/lib.so").isNull());
    StrongRef<DLibrary> library = Platform::loadLibrary("libm.so.6");
    ASSERT_FALSE(library.isNull());
    EXPECT_NE(library->bind("cos"), nullptr);
    EXPECT_EQ(library->bind("noSuchFunction"), nullptr);
}

// A system library is loaded once for every caller and any thread, and a
// missing one or a missing function binds to null.
TEST(PlatformLibrary, SystemLibrariesLoadOnceAndBindTheirFunctions)
{
    DLibrary* first = Platform::systemLibrary("libm.so.6");
    ASSERT_NE(first, nullptr);
    DLibrary* fromThread = nullptr;
    // The join comes before the comparison, so the pointer written by the thread can be read
    // without a race.
    std::thread([&] { fromThread = Platform::systemLibrary("libm.so.6"); }).join();
    EXPECT_EQ(fromThread, first);
    using Cosine = double (*)(double);
    // The template argument is the function pointer type; it must match the real signature, as
    // bind itself knows only the name.
    const Cosine cosine = Platform::bindFunction<Cosine>(first, "cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(Platform::bindFunction<Cosine>(first, "noSuchFunction"), nullptr);
    EXPECT_EQ(Platform::systemLibrary("libNoSuchLibrary.so.9"), nullptr);
    // Asking again for a missing library must give null again.
    EXPECT_EQ(Platform::systemLibrary("libNoSuchLibrary.so.9"), nullptr);
    // A null library is accepted and binds to null, so a caller can chain both calls and test only
    // the function pointer.
    EXPECT_EQ(Platform::bindFunction<Cosine>(nullptr, "cos"), nullptr);
    EXPECT_EQ(Platform::systemLibrary(nullptr), nullptr);
}

// Shared symbols are seen by every library loaded later; a library loaded
// without sharing keeps them to itself.
TEST(PlatformLibrary, SystemLibrariesShareTheirSymbolsWhenAsked)
{
    const std::filesystem::path folder = test::freshFolder("sharedSymbols");
    // Compiles a library with one function that returns 7 and gives back its path, or an empty
    // string if the compiler failed. The function names differ so that each can be looked up
    // without doubt.
    const auto build = [&folder](const char* name, const char* function)
    {
        test::writeFile(folder / (std::string(name) + ".c"),
                        std::string("int ") + function + "(void) { return 7; }\n");
        const std::string library = (folder / (std::string("lib") + name + ".so")).string();
        const std::string command = "cc -shared -fPIC -o '" + library + "' '" +
                                    (folder / (std::string(name) + ".c")).string() + "' 2>/dev/null";
        return std::system(command.c_str()) == 0 ? library : std::string();
    };
    const std::string shared = build("quenorShared", "quenorSharedProbe");
    const std::string kept = build("quenorKept", "quenorKeptProbe");
    if (shared.empty() || kept.empty())
        GTEST_SKIP() << "no C compiler";
    // The second argument asks for sharing; the call below leaves it out and so shows the default.
    ASSERT_NE(Platform::systemLibrary(shared.c_str(), true), nullptr);
    ASSERT_NE(Platform::systemLibrary(kept.c_str()), nullptr);
    // RTLD_DEFAULT searches the global symbols of the process, which include those of a library
    // only if it was loaded for sharing.
    EXPECT_NE(dlsym(RTLD_DEFAULT, "quenorSharedProbe"), nullptr);
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "quenorKeptProbe"), nullptr);
    // The unshared function can still be reached through its own library.
    EXPECT_NE(Platform::bindFunction<int (*)()>(Platform::systemLibrary(kept.c_str()), "quenorKeptProbe"),
              nullptr);
    std::filesystem::remove_all(folder);
}

TEST(PlatformLibrary, RefusedByDllOpen)
{
    // A library of our own whose "dllopen" answers false.
    const std::filesystem::path folder = test::freshFolder("dllopen");
    // The function returns 0, which the loader must take as a refusal.
    test::writeFile(folder / "refuse.c", "int dllopen(void) { return 0; }\n");
    const std::string library = (folder / "librefuse.so").string();
    const std::string command =
        "cc -shared -fPIC -o '" + library + "' '" + (folder / "refuse.c").string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "no C compiler";
    // The file is a valid library, so the null reference here comes from the answer of dllopen and
    // not from a failed load.
    EXPECT_TRUE(Platform::loadLibrary(library.c_str()).isNull());
    std::filesystem::remove_all(folder);
}

TEST(PlatformDisplayDevice, ReadsTheBootAdapter)
{
    const std::filesystem::path root = test::freshFolder("fake_sys");
    // With no card in the tree yet, the vendor falls back to four zeros.
    EXPECT_EQ(Platform::readDisplayDeviceIds(root.string().c_str()).vendor, "VEN_0000");
    const std::filesystem::path drm = root / "class" / "drm";
    test::writeFile(drm / "card0" / "device" / "vendor", "0x8086\n");
    test::writeFile(drm / "card0" / "device" / "device", "0x3e92\n");
    test::writeFile(drm / "card1" / "device" / "vendor", "0x10de\n");
    test::writeFile(drm / "card1" / "device" / "device", "0x13c2\n");
    // Connectors sit beside the cards and share their prefix, but this one has no ids of its own,
    // so it must not be picked as the last card.
    test::writeFile(drm / "card1-HDMI-A-1" / "status", "connected\n");
    // No boot flag: the last card.
    Platform::DisplayDeviceIds ids = Platform::readDisplayDeviceIds(root.string().c_str());
    // The text 0x10de becomes four upper-case digits behind the prefix: VEN_10DE.
    EXPECT_EQ(ids.vendor, "VEN_10DE");
    EXPECT_EQ(ids.device, "DEV_13C2");
    // With boot flags present, the card marked 1 wins over the later one.
    test::writeFile(drm / "card0" / "device" / "boot_vga", "1\n");
    test::writeFile(drm / "card1" / "device" / "boot_vga", "0\n");
    ids = Platform::readDisplayDeviceIds(root.string().c_str());
    EXPECT_EQ(ids.vendor, "VEN_8086");
    EXPECT_EQ(ids.device, "DEV_3E92");
    // Text that is no number counts as id zero.
    test::writeFile(drm / "card0" / "device" / "device", "garbage-text\n");
    EXPECT_EQ(Platform::readDisplayDeviceIds(root.string().c_str()).device, "DEV_0000");
    std::filesystem::remove_all(root);
}
