// The shape level-of-detail preferences, as a player would read them from a
// script run by the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

// Runs a script that echoes five shape preferences before anything sets them, then assigns one and
// echoes it again.
TEST(VorlithShapePreferences, ScriptReadsTheFiveDefaults)
{
    const std::filesystem::path folder = test::freshFolder("vorlith_shape_prefs");
    test::writeFile(folder / "prefs.cs",
                    "echo(\"prefs \" @ $pref::TS::detailAdjust SPC $pref::TS::skipLoadDLs SPC "
                    "$pref::TS::skipRenderDLs SPC $pref::TS::smallestVisiblePixelSize SPC "
                    "$pref::TS::maxInstancingVerts);\n"
                    "$pref::TS::skipRenderDLs = 2;\n"
                    "echo(\"skip \" @ $pref::TS::skipRenderDLs);\n");
    const test::ProgramRun run = test::runProgram(folder, "prefs.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    // In echo order: detailAdjust 1, skipLoadDLs 0, skipRenderDLs 0, smallestVisiblePixelSize -1,
    // maxInstancingVerts 200. Changing the order in the script means changing it here too.
    EXPECT_TRUE(test::hasLine(run.output, "prefs 1 0 0 -1 200")) << run.output;
    // The assigned 2 replaces the default 0, so the preference can be written from script as well
    // as read.
    EXPECT_TRUE(test::hasLine(run.output, "skip 2")) << run.output;
    std::filesystem::remove_all(folder);
}
