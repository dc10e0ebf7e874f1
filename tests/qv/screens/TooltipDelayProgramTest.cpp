// The item tooltip's delays come from the game's scripts once per run, so
// their bad values are tried in a run of the program of their own: an unset
// plain delay and a context delay that is no number both count as no delay.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace tooltip_delay_program_test
{
namespace fs = std::filesystem;

const char* const kScript = R"(
new GuiControlProfile(GuiDefaultProfile);
new GuiControlProfile(GuiTooltipProfile);
new GuiCanvas(Canvas);
new GuiControl(PG_ItemTooltip)
{
   extent = "100 40"; visible = false;
   new GuiMLTextCtrl(PG_ItemTooltipText) { extent = "100 20"; };
};
$playgui_item_tooltip_format = "<effect>";
$attack_tooltip_effect[1] = "Cut";
$playGui_tooltip_context_delay = "abc";
function request(%what, %context, %next)
{
   apmsShowItemTooltip(1, %context);
   schedule(40, 0, seen, %what, %next);
}
function seen(%what, %next)
{
   echo(%what @ " shown " @ PG_ItemTooltip.isVisible() @ " " @ PG_ItemTooltipText.getText());
   apmsHideItemTooltip();
   if (%next $= "")
      return quit();
   schedule(40, 0, request, %next, true, "");
}
schedule(50, 0, request, "plain", false, "context");
schedule(20000, 0, quit);
)";

TEST(TooltipDelayProgram, UnsetAndNonNumericDelaysShowTheTooltipAtOnce)
{
    const fs::path folder = test::freshFolder("vorlith_tooltip_delay");
    test::writeFile(folder / "delay.cs", kScript);
    const test::ProgramRun run = test::runProgram(folder, "delay.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line : {"plain shown 1 Cut", "context shown 1 Cut"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    fs::remove_all(folder);
}
} // namespace tooltip_delay_program_test
