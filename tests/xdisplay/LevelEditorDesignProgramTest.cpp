// A designer placing things in the showcase with the level editor, from the
// built game folder with the pointer and the keys alone: a crate dragged
// from the creator onto the ground, turned by the gizmo's ring (Rotate
// chosen from the Edit menu, opened by a press on its title while the File
// menu is open) and made taller by its box (Scale chosen by the key 3),
// saved with Ctrl+S; the creator's Scatter Sky entry selecting the level's
// own sky; the second sky a copy of the level carries found in the list of
// the level's objects, renamed and deleted there; the console opened by the
// key left of 1; a save that cannot be written said in a box. The saved file
// and the screenshots check each step. Levels that cannot load and an editor
// that cannot open say so on the screen too.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/bitmap/gBitmap.h"
#include "support/builtGame.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

#include "levelEditorProgram.h"

namespace level_editor_design
{
namespace fs = std::filesystem;

/// What the watchers share (levelEditorProgram.h), and a report of the
/// message box while it shows ("box <title> | <text>", "ok <x> <y>" of its
/// button).
std::string watchScript()
{
    return test::levelEditorWatchScript() + R"(
function dwWatchBox()
{
   if (MessageBoxOKDlg.isAwake())
   {
      %at = MBOK_ok.getGlobalPosition();
      leReport("box", "box " @ MBOK_title.getValue() @ " | " @ MBOK_text.getText());
      leReport("ok", "ok " @ (getWord(%at, 0) + 50) SPC (getWord(%at, 1) + 15));
   }
   else
      leReport("box", "");
   schedule(50, 0, dwWatchBox);
}
)";
}

/// The designer's run: once the view has drawn, the screen points of the
/// creator and of the ground where the crate goes; then the gizmo's handles
/// of the crate made, the rows of the list, the status lines, the saves and
/// the screenshots.
const std::string kDesignScript = watchScript() + R"(
function dwPoint(%name, %position)
{
   %p = EWorldEditor.project(%position);
   leReport(%name, %name @ " " @ mFloor(getWord(%p, 0)) SPC mFloor(getWord(%p, 1)));
}
function dwWait(%tries)
{
   if ((!isLevelEditorOpen() || getWord(EWorldEditor.getWorldToScreenScale(), 0) == 0) && %tries < 1200)
      return schedule(50, 0, dwWait, %tries + 1);
   schedule(500, 0, dwReady);
}
function dwReady()
{
   echo("creator " @ LevelEditorCreator.getGlobalPosition());
   // The ground where the crate goes, as the terrain's collision has it.
   $dwGround = getWords(containerRayCast("5 -8 100", "5 -8 -100", $TypeMasks::TerrainObjectType), 1, 3);
   echo("ground " @ $dwGround);
   dwPoint("drop", $dwGround);
   dwPoint("top", VectorAdd($dwGround, "0 0 1"));
   dwPoint("high", VectorAdd($dwGround, "0 0 1.6"));
   echo("ready");
   $dwLevelTime = fileModifiedTime("levels/showcase.mis");
   dwWatch();
   leWatchLists();
   dwWatchBox();
}
// The gizmo's handle length at a point: what spans its screen length there.
function dwHandleLength(%position)
{
   %camera = getWords(EditorCamera.getTransform(), 0, 2);
   return VectorDist(%position, %camera) * LevelEditorGizmos.screenLength /
          getWord(EWorldEditor.getWorldToScreenScale(), 1);
}
function dwWatch()
{
   %selected = EWorldEditor.getSelectionSize() == 1 ? EWorldEditor.getSelectedObject(0) : 0;
   if (!isObject($dwCrate) && isObject(%selected) && %selected.getClassName() $= "TSStatic" &&
       %selected.getName() $= "")
   {
      $dwCrate = %selected;
      echo("dropped at " @ %selected.position);
      schedule(800, 0, takeShot, "dropped", "dwShotDropped");
   }
   leReport("mode", "mode " @ LevelEditorGizmos.mode);
   if (isObject($dwCrate) && %selected == $dwCrate.getId())
   {
      %centre = EWorldEditor.getSelectionCentroid();
      %length = dwHandleLength(%centre);
      %r = %length * 0.5;
      // The turning ring's front, a quarter round from the camera's side,
      // and where its tangent leads; the height box at the top of the axis.
      dwPoint("ring", VectorAdd(%centre, %r * 0.707 SPC - %r * 0.707 SPC 0));
      dwPoint("ringto", VectorAdd(%centre, %r * 1.414 SPC 0 SPC 0));
      dwPoint("zbox", VectorAdd(%centre, "0 0" SPC %length * 0.95));
      dwPoint("zboxto", VectorAdd(%centre, "0 0" SPC %length * 1.5));
      if (LevelEditorGizmos.mode $= "Rotate" && !$dwRotating)
      {
         $dwRotating = true;
         schedule(800, 0, takeShot, "rotating", "dwShotRotating");
      }
   }
   if (isObject($dwCrate))
   {
      leReport("rotation", "crate rotation " @ $dwCrate.rotation);
      leReport("scale", "crate scale " @ $dwCrate.scale);
   }
   leReport("info", "info " @ EWorldEditorStatusBarInfo.getValue());
   leReport("selection", "selection " @ EWorldEditorStatusBarSelection.getValue());
   leReport("console", "console " @ ConsoleDlg.isAwake());
   leReport("skies", "skies " @ dwCount("ScatterSky"));
   %names = "";
   for (%i = 0; %i < MissionGroup.getCount(); %i++)
      if (MissionGroup.getObject(%i).getClassName() $= "ScatterSky")
         %names = trim(%names SPC MissionGroup.getObject(%i).getName());
   leReport("names", "sky names " @ %names);
   // The second sky's row once the list shows it, at its name.
   if (LevelEditorObjectScroll.isVisible())
   {
      %root = LevelEditorObjectTree.getFirstRootItem();
      %row = 0;
      for (%item = LevelEditorObjectTree.getChild(%root); %item > 0;
           %item = LevelEditorObjectTree.getNextSibling(%item))
      {
         %object = LevelEditorObjectTree.getItemValue(%item);
         if (isObject(%object) && %object.getClassName() $= "ScatterSky" && %object.getName() !$= "ShowcaseSky")
         {
            %y = getWord(LevelEditorObjectTree.getGlobalPosition(), 1) + %row * 20 + 10;
            %top = getWord(LevelEditorObjectScroll.getGlobalPosition(), 1);
            if (%y > %top + 4 && %y < %top + getWord(LevelEditorObjectScroll.getExtent(), 1) - 6)
               leReport("skyrow", "sky row " @ %object.getName() SPC 100 SPC %y);
         }
         %row++;
      }
   }
   %time = fileModifiedTime("levels/showcase.mis");
   if (%time !$= $dwLevelTime)
   {
      $dwLevelTime = %time;
      $dwSaves++;
      echo("level saved " @ $dwSaves);
      if ($dwSaves == 2)
         schedule(800, 0, takeShot, "skyless", "dwShotSkyless");
   }
   if ($dwBoxSeen && !MessageBoxOKDlg.isAwake())
      return schedule(500, 0, quit);
   $dwBoxSeen = MessageBoxOKDlg.isAwake();
   schedule(50, 0, dwWatch);
}
function dwCount(%class)
{
   %count = 0;
   for (%i = 0; %i < MissionGroup.getCount(); %i++)
      %count += MissionGroup.getObject(%i).getClassName() $= %class;
   return %count;
}
function dwShotDropped() { echo("dropped shot"); }
function dwShotRotating() { echo("rotating shot"); }
function dwShotSkyless() { echo("skyless shot"); }
schedule(240000, 0, quit);
dwWait(0);
)";

/// The shell functions of the drive (levelEditorProgram.h), and lastpt
/// NAME FIELD, a field of the last line that starts so; seen LINE, how many
/// lines start so; wait_again LINE N waits up to six seconds for more than
/// N of them.
std::string driveFunctions()
{
    return test::levelEditorDriveFunctions() + "lastpt() { grep \"^$1 \" out.txt | tail -1 | cut -d' ' -f$2; }\n"
                                                 "seen() { grep -c \"^$1\" out.txt; }\n"
                                                 "wait_again() { for j in $(seq 60); do [ $(seen \"$1\") -gt $2 ] && "
                                                 "return 0; sleep 0.1; done; return 1; }\n";
}

/// The view's rectangle: right of the panel, under the menu bar.
const RectI kView(260, 20, 540, 580);

/// The numbers of the last line that starts with the prefix.
std::vector<double> lastNumbers(const std::string& output, const std::string& prefix)
{
    std::vector<double> numbers;
    const std::size_t at = output.rfind("\n" + prefix);
    if (at == std::string::npos)
        return numbers;
    std::istringstream in(output.substr(at + 1 + prefix.size(), output.find('\n', at + 1) - at - 1 - prefix.size()));
    for (double n; in >> n;)
        numbers.push_back(n);
    return numbers;
}

std::string fileText(const fs::path& file)
{
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// The last line of the output that starts with the prefix; empty when none.
std::string lastLine(const std::string& output, const std::string& prefix)
{
    const std::size_t at = ("\n" + output).rfind("\n" + prefix);
    return at == std::string::npos ? "" : output.substr(at, output.find('\n', at) - at);
}

} // namespace level_editor_design

TEST(LevelEditorDesignProgram, ACrateDroppedTurnedAndScaledByHandAndASecondSkyDeletedFromTheList)
{
    using namespace level_editor_design;
    if (test::runCommand("command -v xvfb-run && command -v xdotool && command -v convert").status != 0)
        GTEST_SKIP() << "xvfb-run, xdotool or ImageMagick is not installed";
    const fs::path folder = test::builtGameCopy("vorlith_level_editor_design");
    // The level as an editor that let a second sky in left it: the sky
    // after everything else, drawn over the first.
    const fs::path levelFile = folder / "levels" / "showcase.mis";
    const std::string level = test::withDoubledSky(fileText(levelFile));
    ASSERT_FALSE(level.empty());
    test::writeFile(levelFile, level);
    test::writeFile(folder / "design_watch.cs", kDesignScript);
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("main.cs -editor -level showcase -play design_watch.cs") + driveFunctions() +
            "if [ -n \"$w\" ]; then\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            // The creator's Shapes group opened by its box; its Crate
            // dragged onto the ground.
            "  cx=$(pt creator 2); cy=$(pt creator 3)\n"
            "  click $((cx + 5)) $((cy + 5))\n"
            "  for i in 1 2 3; do drag $((cx + 30)) $((cy + 16)) $(pt drop 2) $(pt drop 3); "
            "wait_for 'dropped shot' && break; done\n"
            // Rotate from the Edit menu, reached from the open File menu by
            // a press on its title; the ring dragged along its tangent.
            "  click 22 9; sleep 0.5; click 60 9; sleep 0.8\n"
            "  set -- $(grep '^list ' out.txt | tail -1)\n"
            "  click $(($3 + 20)) $(($4 + 9 * $6 + $6 / 2)); wait_for 'mode Rotate'\n"
            "  wait_for 'rotating shot'\n"
            "  drag $(lastpt ring 2) $(lastpt ring 3) $(lastpt ringto 2) $(lastpt ringto 3); sleep 1\n"
            // Scale by its key; the height box dragged up the axis.
            "  xdotool key --window $w 3; wait_for 'mode Scale'; sleep 1\n"
            "  drag $(lastpt zbox 2) $(lastpt zbox 3) $(lastpt zboxto 2) $(lastpt zboxto 3); sleep 1\n"
            "  xdotool key --window $w ctrl+s; wait_for 'level saved 1'\n"
            // The creator's Scatter Sky entry: the Environment group opened.
            "  click $((cx + 5)) $((cy + 6 * 11 + 5)); sleep 0.5\n"
            "  click $((cx + 40)) $((cy + 8 * 11 + 5)); sleep 1\n"
            // The list of the level's objects, rolled down to the second
            // sky; its row clicked, clicked again to rename it, Delete.
            "  click 228 29; sleep 0.5\n"
            "  xdotool mousemove --window $w 120 150; sleep 0.3\n"
            "  for i in $(seq 12); do xdotool click --window $w 5; sleep 0.15; done; sleep 1\n"
            "  wait_for 'sky row DoubledSky'\n"
            // (the list glides to its place: its row is taken once it stands)
            "  for i in $(seq 10); do r=$(lastpt 'sky row' 5); sleep 0.4; [ \"$r\" = \"$(lastpt 'sky row' 5)\" ] && "
            "break; done\n"
            "  click $(lastpt 'sky row' 4) $(lastpt 'sky row' 5); sleep 1.2\n"
            "  click $(lastpt 'sky row' 4) $(lastpt 'sky row' 5); sleep 0.8\n"
            "  xdotool type --delay 60 --window $w SecondSky; xdotool key --window $w Return\n"
            "  wait_for 'info Renamed SecondSky'\n"
            // The renaming undone and done again by the keys.
            "  n=$(seen 'sky names ShowcaseSky DoubledSky'); sleep 0.5; xdotool key --window $w ctrl+z\n"
            "  wait_again 'sky names ShowcaseSky DoubledSky' $n\n"
            "  n=$(seen 'sky names ShowcaseSky SecondSky'); sleep 0.5; xdotool key --window $w ctrl+y\n"
            "  wait_again 'sky names ShowcaseSky SecondSky' $n\n"
            "  sleep 0.5; xdotool key --window $w Delete; wait_for 'skies 1'\n"
            "  sleep 0.5; xdotool key --window $w ctrl+s; wait_for 'level saved 2'; wait_for 'skyless shot'\n"
            // The console, by the key left of 1, runs a line typed into it.
            "  xdotool key --window $w grave; wait_for 'console 1'; sleep 0.3\n"
            "  xdotool type --delay 60 --window $w 'echo(\"console says \" @ 6 * 7);'; xdotool key --window $w "
            "Return; wait_for 'console says'\n"
            "  n=$(seen 'console 0'); xdotool key --window $w grave; wait_again 'console 0' $n\n"
            // A save that cannot be written: a folder where its copy goes.
            "  mkdir levels/showcase.mis.new\n"
            "  sleep 0.5; xdotool key --window $w ctrl+s; wait_for 'box Level not saved'\n"
            "  sleep 0.5; click $(pt ok 2) $(pt ok 3)\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 300, skip);
    if (!skip.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    for (const char* line :
         {"ready", "dropped shot", "mode Rotate", "rotating shot", "mode Scale", "level saved 1",
          "info The level has its sky: ShowcaseSky (ScatterSky) is selected",
          "info Renamed SecondSky (ScatterSky)", "sky names ShowcaseSky SecondSky", "info Deleted SecondSky (ScatterSky)",
          "skies 1", "sky names ShowcaseSky",
          "level saved 2", "skyless shot", "console 1", "console says 42", "console 0",
          "first row Undo|Ctrl+Z", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Unknown command"), std::string::npos) << run.output;
    EXPECT_NE(lastLine(run.output, "sky row DoubledSky "), "") << run.output;
    // The renaming was undone, then done again.
    const std::size_t renamed = run.output.find("\ninfo Renamed SecondSky (ScatterSky)\n");
    const std::size_t undone = run.output.find("\nsky names ShowcaseSky DoubledSky\n", renamed + 1);
    EXPECT_NE(renamed, std::string::npos) << run.output;
    EXPECT_NE(undone, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nsky names ShowcaseSky SecondSky\n", undone + 1), std::string::npos) << run.output;
    // Nothing is selected once the sky is gone, and the line says so.
    EXPECT_EQ(lastLine(run.output, "selection"), "selection ") << run.output;

    // The crate stands on the ground where it was let go.
    const std::vector<double> ground = lastNumbers(run.output, "ground ");
    const std::vector<double> dropped = lastNumbers(run.output, "dropped at ");
    ASSERT_EQ(ground.size(), 3u) << run.output;
    ASSERT_EQ(dropped.size(), 3u) << run.output;
    EXPECT_NEAR(dropped[0], ground[0], 0.3);
    EXPECT_NEAR(dropped[1], ground[1], 0.3);
    EXPECT_NEAR(dropped[2], ground[2], 0.1) << "its foot on the ground";
    const std::vector<double> drop = lastNumbers(run.output, "drop ");
    const std::vector<double> top = lastNumbers(run.output, "top ");
    const std::vector<double> high = lastNumbers(run.output, "high ");
    ASSERT_EQ(drop.size(), 2u);
    ASSERT_EQ(top.size(), 2u);
    ASSERT_EQ(high.size(), 2u);
    const std::unique_ptr<GBitmap> droppedShot =
        test::readCanvasPicture(folder / "My Games" / "Vorlith" / "dropped.png");
    ASSERT_NE(droppedShot, nullptr) << run.output;
    const RectI crateRect(int(drop[0]) - 12, int(top[1]), 24, int(drop[1] - top[1]));
    EXPECT_GT(test::woodPixels(*droppedShot, crateRect), 80u) << "the crate is drawn where it was let go";

    // Rotate drew the gizmo's rings round it: its blue ring's front below.
    const std::unique_ptr<GBitmap> rotating =
        test::readCanvasPicture(folder / "My Games" / "Vorlith" / "rotating.png");
    ASSERT_NE(rotating, nullptr) << run.output;
    const std::vector<double> ring = lastNumbers(run.output, "ring ");
    ASSERT_EQ(ring.size(), 2u) << run.output;
    EXPECT_GT(test::countCanvasPixels(*rotating, RectI(int(ring[0]) - 30, int(ring[1]) - 30, 60, 60),
                                      ColorI(0, 0, 255), 60),
              10u)
        << "the turning rings";

    // The saved level: the crate turned about the vertical and taller.
    const std::string saved = fileText(levelFile);
    const std::string crate = test::objectBlock(saved, "new TSStatic() {");
    ASSERT_NE(crate.find("art/shapes/crate.dts"), std::string::npos) << saved;
    const std::vector<double> rotation = test::fieldNumbers(crate, "rotation");
    const std::vector<double> scale = test::fieldNumbers(crate, "scale");
    ASSERT_EQ(rotation.size(), 4u) << saved;
    EXPECT_NEAR(std::fabs(rotation[2]), 1.0, 0.01) << "turned about the vertical";
    EXPECT_GT(rotation[3], 15.0);
    EXPECT_LT(rotation[3], 345.0);
    ASSERT_EQ(scale.size(), 3u) << saved;
    EXPECT_NEAR(scale[0], 1.0, 0.01);
    EXPECT_NEAR(scale[1], 1.0, 0.01);
    EXPECT_GT(scale[2], 1.3) << "made taller";

    // One sky left, the level's own; the frame no longer washed out, the
    // crate standing taller than it came.
    EXPECT_EQ(saved.find("DoubledSky"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("SecondSky"), std::string::npos) << saved;
    EXPECT_NE(saved.find("new ScatterSky(ShowcaseSky)"), std::string::npos) << saved;
    const std::unique_ptr<GBitmap> skyless =
        test::readCanvasPicture(folder / "My Games" / "Vorlith" / "skyless.png");
    ASSERT_NE(skyless, nullptr) << run.output;
    EXPECT_GT(test::clippedShare(*droppedShot, kView), 0.1) << "two skies wash the frame out";
    EXPECT_LT(test::clippedShare(*skyless, kView), 0.02);
    EXPECT_GT(test::woodPixels(*skyless, RectI(int(drop[0]) - 12, int(high[1]), 24, int(top[1] - high[1]))), 40u)
        << "the crate reaches higher";

    // The save that could not be written said so, naming the file and its
    // copy; the level file stayed as the last save left it.
    EXPECT_TRUE(test::hasLine(run.output,
                              "box Level not saved | Could not save levels/showcase.mis: its copy "
                              "levels/showcase.mis.new could not be written, and levels/showcase.mis is as it "
                              "was."))
        << run.output;
    EXPECT_EQ(fileText(levelFile), saved);
    fs::remove_all(folder);
}

namespace level_editor_design
{
/// The watcher of a run whose level or editor fails: the box once it shows,
/// then the run ends.
const std::string kFailureScript = watchScript() + R"(
function dwWatchFailure()
{
   if (MessageBoxOKDlg.isAwake())
   {
      echo("box " @ MBOK_title.getValue() @ " | " @ MBOK_text.getText());
      echo("content " @ Canvas.getContent().getName());
      return schedule(500, 0, quit);
   }
   schedule(50, 0, dwWatchFailure);
}
schedule(120000, 0, quit);
dwWatchFailure();
)";

/// The GUI editor's watcher: the screen shown, and the GUI editor's status
/// line with the title screen's first button's place and size then ("in
/// the trash" once it is deleted).
const std::string kGuiEditorScript = watchScript() + R"(
function dwWait(%tries)
{
   if (!isLevelEditorOpen() && %tries < 1200)
      return schedule(50, 0, dwWait, %tries + 1);
   echo("ready");
   leWatchLists();
   dwWatchGui();
}
function dwWatchGui()
{
   %content = Canvas.getContent();
   leReport("content", "content " @ (isObject(%content) ? %content.getName() : ""));
   %button = MM_newGame.getParent() == MainMenuGui.getId() ? MM_newGame.getGlobalPosition() SPC
             MM_newGame.getExtent() : "the trash";
   leReport("button", "button " @ %button);
   if (isObject(GuiEditorScreenStatus))
      leReport("status", "gui status " @ GuiEditorScreenStatus.getValue() @ " | " @ %button);
   schedule(50, 0, dwWatchGui);
}
schedule(150000, 0, quit);
dwWait(0);
)";

} // namespace level_editor_design

TEST(LevelEditorDesignProgram, ALevelThatCannotLoadAndAnEditorThatCannotOpenSaySoInABox)
{
    using namespace level_editor_design;
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    struct Case
    {
        const char* label;
        const char* arguments;
        bool withoutHandles;
        const char* box;
        const char* content;
    };
    const Case cases[] = {
        {"no such level", "main.cs -editor -level nosuch -play failure_watch.cs", false,
         "box Level not loaded | The level 'nosuch' could not be loaded: no level file 'levels/nosuch.mis'.",
         "content MainMenuGui"},
        {"no handle images", "main.cs -editor -level showcase -play failure_watch.cs", true,
         "box Level editor | The level editor cannot open: EWorldEditor could not be made.", "content PlayView"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const fs::path folder = test::builtGameCopy("vorlith_level_editor_failure");
        if (c.withoutHandles)
        {
            for (const char* image : {"DefaultHandle.png", "SelectHandle.png", "LockedHandle.png"})
                ASSERT_TRUE(fs::remove(folder / "tools" / "worldEditor" / "images" / image)) << image;
        }
        test::writeFile(folder / "failure_watch.cs", kFailureScript);
        const test::ProgramRun run = test::runOnVirtualDisplay(folder, c.arguments);
        if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        {
            fs::remove_all(folder);
            GTEST_SKIP() << reason;
        }
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(test::hasLine(run.output, c.box)) << run.output;
        EXPECT_TRUE(test::hasLine(run.output, c.content)) << run.output;
        EXPECT_EQ(run.output.find("Level editor - editing"), std::string::npos) << run.output;
        fs::remove_all(folder);
    }
}

TEST(LevelEditorDesignProgram, TheGuiEditorUndoesAndRedoesAMoveAndAResizeByKeyAndMenu)
{
    using namespace level_editor_design;
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    const fs::path folder = test::builtGameCopy("vorlith_level_editor_gui_undo");
    test::writeFile(folder / "gui_watch.cs", kGuiEditorScript);
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("main.cs -editor -level showcase -play gui_watch.cs") + driveFunctions() +
            "if [ -n \"$w\" ]; then\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            "  sleep 1; menu 158 0 'content GuiEditorScreenGui'; sleep 1\n"
            // The first button moved by its middle, then stretched by its
            // lower right handle.
            "  set -- $(lastpt button 2) $(lastpt button 3) $(lastpt button 4) $(lastpt button 5)\n"
            "  click $(($1 + 100)) $(($2 + 20)); sleep 0.5\n"
            "  drag $(($1 + 100)) $(($2 + 20)) $(($1 + 160)) $(($2 + 60)); wait_for 'gui status MM_newGame "
            "selected - Move MM_newGame'\n"
            "  set -- $(lastpt button 2) $(lastpt button 3) $(lastpt button 4) $(lastpt button 5)\n"
            "  drag $(($1 + $3 + 3)) $(($2 + $4 + 3)) $(($1 + $3 + 43)) $(($2 + $4 + 23)); wait_for 'gui status "
            "MM_newGame selected - Resize MM_newGame'\n"
            // Both undone by Ctrl+Z, the move done again from the menu.
            "  sleep 0.5; xdotool key --window $w ctrl+z; wait_for 'gui status MM_newGame selected - Undone: "
            "Resize'\n"
            "  sleep 0.5; xdotool key --window $w ctrl+z; wait_for 'gui status MM_newGame selected - Undone: "
            "Move'\n"
            "  menu 60 1 'gui status MM_newGame selected - Redone: Move MM_newGame'\n"
            // Delete leaves nothing selected, and the line says so.
            "  sleep 0.5; xdotool key --window $w Delete; wait_for 'button the trash'\n"
            "  sleep 0.5; menu 22 1 'content LevelEditorGui'\n"
            "  sleep 0.5; xdotool key --window $w Escape\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    // The button's place and size at each line of the GUI editor's status:
    // moved, stretched, back to moved, home, moved again, in the trash.
    const auto placeAt = [&run](const std::string& status)
    {
        const std::string prefix = "\ngui status " + status + " | ";
        const std::size_t at = run.output.find(prefix);
        return at == std::string::npos ? std::string("none")
                                        : run.output.substr(at + prefix.size(),
                                                            run.output.find('\n', at + 1) - at - prefix.size());
    };
    const std::string home = placeAt("Editing MainMenuGui");
    EXPECT_EQ(home, "300 260 200 40") << run.output;
    const std::string moved = placeAt("MM_newGame selected - Move MM_newGame");
    const std::string stretched = placeAt("MM_newGame selected - Resize MM_newGame");
    EXPECT_NE(moved, home) << run.output;
    EXPECT_EQ(moved.substr(moved.size() - 6), "200 40") << run.output;
    EXPECT_EQ(stretched.substr(0, stretched.size() - 6), moved.substr(0, moved.size() - 6)) << run.output;
    EXPECT_NE(stretched, moved) << run.output;
    EXPECT_EQ(placeAt("MM_newGame selected - Undone: Resize MM_newGame"), moved) << run.output;
    EXPECT_EQ(placeAt("MM_newGame selected - Undone: Move MM_newGame"), home) << run.output;
    EXPECT_EQ(placeAt("MM_newGame selected - Redone: Move MM_newGame"), moved) << run.output;
    EXPECT_EQ(placeAt("Deleted"), "the trash") << "nothing is selected once it is deleted\n" << run.output;
    for (const char* line : {"content LevelEditorGui", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("Unknown command"), std::string::npos) << run.output;
    fs::remove_all(folder);
}
