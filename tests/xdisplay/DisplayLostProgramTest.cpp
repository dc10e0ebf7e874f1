// The game as shipped losing its X display in the middle of a fight (the
// server shut down, a remote session dropped): the X library ends the
// program by exit(), with the level, the fight and every manager still up.
// The game must end as that library says (status 1) and not crash on its
// way out: no crash report, nothing the sanitizers find.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace display_lost_program_test
{
namespace fs = std::filesystem;

// Once the crypt is on screen the bandits are made foes and a fight begins;
// a few seconds of it (the foes' tuning read, turns begun) and the script
// says so, for the drive script to take the display away.
constexpr const char* kPlay = R"(
function lostFight()
{
   showPlayScreen();
   makePartyPcHostile("Bandits");
   dlgStartCombat(102, false);
   echo("fight " @ isInCombat());
   schedule(4000, 0, echo, "fighting");
}
schedule(90000, 0, quit);
whenLevelShown(lostFight);
)";

// The display is an X server of the test's own, so that it can be shut
// down under the running game; it picks a free display number itself.
constexpr const char* kDrive = R"(
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display.txt >xvfb.txt 2>&1 & x=$!
for i in $(seq 100); do [ -s display.txt ] && break; kill -0 $x 2>/dev/null || break; sleep 0.1; done
if [ ! -s display.txt ]; then echo "no display"; cat xvfb.txt; exit 0; fi
export DISPLAY=:$(head -1 display.txt)
"$VORLITH" main.cs -level crypt -play lost.cs > out.txt 2>&1 & p=$!
for i in $(seq 900); do grep -qs '^fighting' out.txt && break; kill -0 $p 2>/dev/null || break; sleep 0.1; done
kill $x; wait $x
for i in $(seq 200); do kill -0 $p 2>/dev/null || break; sleep 0.1; done
kill -KILL $p 2>/dev/null; wait $p; echo status=$?
cat out.txt
)";

TEST(DisplayLostProgram, TheDisplayLostInAFightEndsTheGameWithoutACrash)
{
    if (test::runCommand("command -v Xvfb").status != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    const test::TempFolder folder(test::builtGameCopy("vorlith_display_lost"), test::TempFolder::KeptIfFailed);
    test::writeFile(folder / "lost.cs", test::levelShownScript() + kPlay);
    test::writeFile(folder / "drive.sh", kDrive);
    // The X libraries keep their allocations for the connection, which the
    // program never closes: it is gone.
    test::writeFile(folder / "leaks.supp", "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\n");
    const test::ProgramRun run =
        test::runCommand("cd '" + folder.string() + "' && env -u SDL_VIDEODRIVER HOME='" + folder.string() +
                         "' ALSOFT_DRIVERS=null VORLITH='" + test::vorlithPath() +
                         "' LSAN_OPTIONS=suppressions=leaks.supp timeout -k 10 150 sh drive.sh");
    const std::string& out = run.output;
    if (test::hasLine(out, "no display"))
        GTEST_SKIP() << "the virtual X display did not start:\n" << out;
    if (out.find(" (D3D9)\n") == std::string::npos)
        GTEST_SKIP() << "no OpenGL adapter for the Direct3D 9 device on the virtual display:\n" << out;
    ASSERT_TRUE(test::hasLine(out, "fight 1")) << out;
    ASSERT_TRUE(test::hasLine(out, "fighting")) << out;
    EXPECT_TRUE(test::hasLine(out, "status=1")) << out;
    EXPECT_EQ(out.find("AddressSanitizer"), std::string::npos) << out;
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
    const fs::path reports = folder / "My Games" / "Vorlith" / "crash_reports";
    EXPECT_TRUE(!fs::exists(reports) || fs::is_empty(reports)) << "a crash report was written\n" << out;
}
} // namespace display_lost_program_test
