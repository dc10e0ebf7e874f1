// Shape imposters as a player's program meets them: on a virtual X display
// with a canvas on the Direct3D 9 adapter, a shape asset whose cached
// imposter sheets are newer than the shape keeps them, and
// tsUpdateImposterImages(true) captures them again while
// tsUpdateImposterImages(false) leaves them alone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "console/simTestSupport.h"
#include "core/stream/fileStream.h"
#include "gfx/bitmap/ddsFile.h"
#include "gfx/bitmap/gBitmap.h"
#include "module/moduleTestSupport.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace fs = std::filesystem;

namespace
{

// Writes a plain one-colour sheet in the given compressed format, to stand as a cached imposter.
// The function returns void because gtest's ASSERT macros need that. A failed one leaves only this
// function, and the calling test goes on.
void writeImposterSheet(const fs::path& path, GFXFormat format)
{
    test::NativeDrive drive;
    GBitmap sheet(64, 64, true, GFXFormatR8G8B8A8);
    sheet.fill(ColorI(30, 160, 60, 255));
    std::unique_ptr<DDSFile> dds(DDSFile::fromBitmap(&sheet));
    ASSERT_TRUE(dds && dds->compressToDXT(format));
    // The stream is destroyed when the function returns, so a caller that sets the file's time
    // afterwards has the last word on it.
    std::unique_ptr<FileStream> stream(
        FileStream::createAndOpen(String(("c:" + path.string()).c_str()), Quenor::FS::AccessMode::Write));
    ASSERT_TRUE(stream && dds->write(*stream));
}

// The scripts for both cases are identical but for the argument of tsUpdateImposterImages, so a
// difference in the sheets comes from that flag.
std::string imposterScript(bool forceUpdate)
{
    // The asset file is written by the script itself, since makeFullPath gives the shape's full
    // path only inside the running program. It has to exist before scanModules and loadGroup, and
    // the asset must be held while the update runs. The release, the unload and the delayed quit
    // come after it.
    return std::string("$pref::Video::displayDevice = \"D3D9\";\n"
                       "$platform::timeManagerProcessInterval = 16;\n"
                       "new GuiControlProfile(GuiDefaultProfile);\n"
                       "new GuiControlProfile(GuiTooltipProfile);\n"
                       "new GuiCanvas(Canvas);\n"
                       "%f = new FileObject();\n"
                       "%f.openForWrite(\"./mods/Art/shapes/crate.asset.vrix\");\n"
                       "%f.writeLine(\"<ShapeAsset AssetName=\\\"Crate\\\" fileName=\\\"\" @ "
                       "makeFullPath(\"mods/Art/shapes/crate.dts\") @ \"\\\" />\");\n"
                       "%f.close();\n"
                       "%f.delete();\n"
                       "echo(\"scanned \" @ ModuleDatabase.scanModules(\"mods\"));\n"
                       "echo(\"group \" @ ModuleDatabase.loadGroup(\"World\"));\n"
                       "%crate = AssetDatabase.acquireAsset(\"Art:Crate\");\n"
                       "echo(\"crate \" @ isObject(%crate));\n"
                       "tsUpdateImposterImages(") +
           (forceUpdate ? "true" : "false") +
           ");\n"
           "echo(\"updated\");\n"
           "AssetDatabase.releaseAsset(\"Art:Crate\");\n"
           "ModuleDatabase.unloadGroup(\"World\");\n"
           "schedule(200, 0, quit);\n";
}
} // namespace

// File times are the evidence here: the sheets start with a known old time, and after each run the
// test looks at whether that time has moved. The program runs as a separate process on the virtual
// display, while this process only prepares the files and reads the results.
TEST(VorlithImposters, ForcingCapturesTheSheetsAgainAndNotForcingKeepsThem)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";
    test::ScriptEngine engine;
    const fs::path folder = test::freshFolder("vorlith_imposters");
    const fs::path scripts = folder / "scripts";
    const fs::path shapes = scripts / "mods/Art/shapes";
    fs::create_directories(shapes);
    // The module's id is the first half of "Art:Crate", and its group is the one the script loads.
    // The declared path and extension match shapes/crate.asset.vrix, which the script writes.
    test::writeFile(scripts / "mods/Art/module.vrix",
                    "<ModuleDefinition ModuleId=\"Art\" VersionId=\"1\" Group=\"World\">\n"
                    "  <DeclaredAssets Path=\"shapes\" Extension=\"asset.vrix\" />\n"
                    "</ModuleDefinition>\n");
    ASSERT_TRUE(test::writeSmallBillboardShapeFile((shapes / "crate.dts").string()));
    // The shader includes a game ships, which the imposter material includes.
    fs::copy(fs::path(test::dataFolder()) / "shadergen/shaders", folder / "shaders",
             fs::copy_options::recursive);
    // The sheets lie beside the shape and take its full file name, .dts included, with a suffix
    // for each kind.
    const fs::path colors = shapes / "crate.dts.imposter.dds";
    const fs::path normals = shapes / "crate.dts.imposter_normals.dds";
    writeImposterSheet(colors, GFXFormatDXT3);
    writeImposterSheet(normals, GFXFormatDXT5);
    // The shape two hours old, its sheets one hour: the cache is current.
    const auto now = fs::file_time_type::clock::now();
    // An hour's distance also makes a new capture easy to tell: its time is that of the run, far
    // from this value however coarse the file system's clock is.
    const auto cached = now - std::chrono::hours(1);
    // The times are set only after all three files are written, as a later write would bring them
    // back to the present and upset their order.
    fs::last_write_time(shapes / "crate.dts", now - std::chrono::hours(2));
    fs::last_write_time(colors, cached);
    fs::last_write_time(normals, cached);

    // The unforced run has to come first. The forced one rewrites the sheets, and their times
    // would then no longer equal the cached value that the unforced case expects.
    for (const bool force : {false, true})
    {
        SCOPED_TRACE(force ? "forced" : "not forced");
        test::writeFile(scripts / "run.cs", imposterScript(force));
        // The user folder is placed inside the scratch folder, so what the program saves there is
        // removed with the rest.
        const std::string arguments = "scripts/run.cs '-USER_PATH=" + (folder / "user").string() + "/'";
        const test::ProgramRun run = test::runOnVirtualDisplay(folder, arguments);
        // Whether the display worked is known only from the run's result, so this second way to
        // skip comes after it.
        if (const std::string why = test::virtualDisplaySkipReason(run); !why.empty())
            GTEST_SKIP() << why;
        EXPECT_EQ(run.status, 0) << run.output;
        for (const char* line : {"scanned 1", "group 1", "crate 1", "updated"})
            EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
        // The script prints "updated" whether or not the capture worked, so a failure has to be
        // looked for by its own message.
        EXPECT_EQ(run.output.find("Failed to create imposters"), std::string::npos) << run.output;
        if (force)
        {
            EXPECT_GT(fs::last_write_time(colors), cached);
            EXPECT_GT(fs::last_write_time(normals), cached);
        }
        else
        {
            // Loading the asset and the unforced update captured nothing.
            EXPECT_EQ(fs::last_write_time(colors), cached);
            // Both sheets are compared, so a capture that rewrote only the normals would be
            // noticed too.
            EXPECT_EQ(fs::last_write_time(normals), cached);
        }
        EXPECT_TRUE(fs::is_regular_file(colors));
        // Neither run may leave a temporary file next to the shape, whether or not it captured
        // anything.
        for (const auto& entry : fs::directory_iterator(shapes))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
    // With an error code passed in, remove_all reports a failed clean-up there and does not throw,
    // so it cannot fail the test.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
