// Golden scripts: every tests/scripts/<area>/<name>.cs runs from source and
// again through a ".dso" round trip; both must print exactly <name>.out.
// QUENOR_REGENERATE_GOLDEN=1 rewrites the outputs (read every diff by hand).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/sim.h"
#include "core/module.h"
#include "core/mountSystem.h"
#include "core/stream/memStream.h"
#include "platform/posixVolume.h"
#include "scene/sceneManager.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"
#include "support/tsFitShapes.h"
#include "support/tsShapeFixture.h"

namespace
{
namespace fs = std::filesystem;

void echoCallback(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    std::string line;
    for (std::int32_t i = 1; i < argc; ++i)
        line += argv[i].getText();
    Con::printLine("%s", line.c_str());
}

std::string readScriptFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string captured(const test::LogCapture& log)
{
    std::string out;
    for (const auto& line : log.lines())
        out += line.text + "\n";
    return out;
}

std::string runFromSource(const std::string& name, const std::string& text)
{
    test::LogCapture log;
    Con::evaluateText(text.c_str(), false, name.c_str());
    return captured(log);
}

std::string runThroughDso(const std::string& name, const std::string& text)
{
    // Compiler messages belong to the output as they do from source.
    test::LogCapture log;
    MemStream stream(4096);
    {
        CodeBlock compiler;
        if (!compiler.compileToStream(stream, StringTable::get().insert(name.c_str(), true), text.c_str()))
            return "<compile failed>\n";
    }
    std::vector<std::uint8_t> bytes(stream.getStreamSize());
    if (!stream.setPosition(0) || !stream.read(static_cast<std::uint32_t>(bytes.size()), bytes.data()))
        return "<read failed>\n";
    CodeBlock* block = new CodeBlock();
    if (!block->readCompiledFile(StringTable::get().insert(name.c_str(), true), bytes.data(),
                                 static_cast<std::uint32_t>(bytes.size())))
    {
        delete block;
        return "<load failed>\n";
    }
    block->execute(0, block->name, nullptr, 0, nullptr, false, InternedString(), -1);
    return captured(log);
}

/// The engine modules a script finds running, as in the program: the scenes
/// and the decal manager they hold.
void stopSceneModules()
{
    Module* decals = EngineModuleManager::findModule("DecalManager");
    Module* scene = EngineModuleManager::findModule("Scene");
    if (decals)
        decals->shutdown();
    // The objects leave the scenes before the scenes go.
    Sim::shutdown();
    if (scene && gServerSceneGraph)
        scene->shutdown();
}

void restart(const std::filesystem::path& goldenFolder)
{
    stopSceneModules();
    Con::shutdownScriptEngine();
    Con::initScriptEngine();
    Sim::init();
    if (Module* scene = EngineModuleManager::findModule("Scene"))
        scene->initialize();
    Con::addCommand(nullptr, "echo", echoCallback, "(...)", 1, 0);
    // Scripts reach the fixture files through "^testData/...".
    Con::addPathExpando("testData", test::dataFolder());
    // Engine code that lists folders natively (module and asset scans) reaches
    // the "golden:/" files through "^goldenNative/...".
    Con::addPathExpando("goldenNative", ("C:" + goldenFolder.generic_string()).c_str());
    // Scripts that read back what they wrote name it through "^goldenOut/...":
    // a script cannot make an expando of its own outside the editors.
    Con::addPathExpando("goldenOut", "golden:/");
    // Shape scripts load the shape fixture and write its script (and the
    // script's compiled form) beside it: each run starts from the shape alone.
    std::filesystem::remove_all(goldenFolder / "ts");
    std::filesystem::create_directories(goldenFolder / "ts");
    (void)test::writeSampleShapeFile((goldenFolder / "ts" / "box.dts").string());
    // Variables left by an earlier script must not leak into the next one.
    Con::evaluateText("$Con::redefineBehavior = \"\"; $Con::redefineBehaviorPostfix = \"\";");
    // Every script starts with a fresh decal manager, as the program has one.
    if (Module* decals = EngineModuleManager::findModule("DecalManager"))
        decals->initialize();
}

class GoldenScript : public ::testing::Test
{
protected:
    void SetUp() override { Con::initScriptEngine(); }
    void TearDown() override { Con::shutdownScriptEngine(); }

    // Scripts that write files write them under "golden:/".
    test::MountedFolder mFolder{"golden"};
    // Absolute native paths (the fixture files) go through the "C" drive.
    struct NativeDrive
    {
        NativeDrive() : mFs(Platform::createNativeFS(String("C:/")))
        {
            Quenor::FS::getMountSystem().mount(String("C"), mFs);
        }
        ~NativeDrive() { Quenor::FS::getMountSystem().unmountFileSystem(mFs); }
        Quenor::FS::FileSystemRef mFs;
    } mDrive;
};
} // namespace

TEST_F(GoldenScript, SourceAndCompiledFileMatchExpectedOutput)
{
    const fs::path root = fs::path(test::dataFolder()).parent_path() / "scripts";
    ASSERT_TRUE(fs::is_directory(root)) << root;
    const bool regenerate = std::getenv("QUENOR_REGENERATE_GOLDEN") != nullptr;
    std::vector<fs::path> scripts;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().extension() == ".cs")
            scripts.push_back(entry.path());
    ASSERT_FALSE(scripts.empty());
    std::sort(scripts.begin(), scripts.end());
    // Shape scripts fit collision meshes from the unit shapes the game ships.
    const test::UnitShapeFiles unitShapes(fs::path(mFolder.native("")) / "unitShapes");
    for (const fs::path& script : scripts)
    {
        const std::string name = fs::relative(script, root).generic_string();
        const std::string text = readScriptFile(script);
        fs::path expectedPath = script;
        expectedPath.replace_extension(".out");

        // Each run starts from fresh namespaces and a fresh object kernel.
        restart(mFolder.native(""));
        const std::string fromSource = runFromSource(name, text);
        restart(mFolder.native(""));
        const std::string fromDso = runThroughDso(name, text);
        stopSceneModules();

        if (regenerate)
        {
            std::ofstream(expectedPath, std::ios::binary) << fromSource;
            continue;
        }
        ASSERT_TRUE(fs::exists(expectedPath)) << expectedPath;
        const std::string expected = readScriptFile(expectedPath);
        EXPECT_EQ(fromSource, expected) << name << " from source";
        EXPECT_EQ(fromDso, expected) << name << " through .dso";
    }
}
