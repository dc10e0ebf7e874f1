// The shader cache as a player meets it: the game program on a virtual X
// display opens a canvas on the Direct3D 9 adapter with "$shaderGen::cachePath"
// naming a folder it cannot write, and says it keeps its shaders in memory.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace
{
namespace fs = std::filesystem;
} // namespace

TEST(ShaderGenProgram, AReadOnlyCacheFolderFallsBackToMemory)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";

    const test::TempFolder folder("vorlith_shader_cache");
    const fs::path cache = folder / "cache";
    fs::create_directories(cache);
    // Read-only for everyone, root too: a read-only mount.
    if (::mount("tmpfs", cache.c_str(), "tmpfs", MS_RDONLY, "size=16k") != 0)
        GTEST_SKIP() << "mounting a read-only folder needs root";
    struct Unmount
    {
        const fs::path& path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{cache};

    test::writeFile(folder / "cache.cs", "$pref::Video::displayDevice = \"D3D9\";\n"
                                         "$shaderGen::cachePath = \"" +
                                             cache.string() +
                                             "\";\n"
                                             "new GuiControlProfile(GuiDefaultProfile);\n"
                                             "new GuiControlProfile(GuiTooltipProfile);\n"
                                             "new GuiCanvas(Canvas);\n"
                                             "echo(\"canvas extent \" @ Canvas.getExtent());\n"
                                             "schedule(500, 0, quit);\n");
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "cache.cs '-USER_PATH=" + (folder / "user").string() + "/'");
    if (const std::string why = test::virtualDisplaySkipReason(run); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(test::hasLine(run.output, "GuiCanvas::onAdd - selecting best adapter...")) << run.output;

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output,
                              "ShaderGen::initShaderGen() - the path from preferences is: " + cache.string()))
        << run.output;
    EXPECT_TRUE(test::hasLine(
        run.output, "ShaderGen: Write permission unavailable, switching to virtualized memory storage"))
        << run.output;
    EXPECT_TRUE(fs::is_empty(cache));
}
