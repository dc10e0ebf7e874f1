// Laying a road or river as a level designer would, for the road editors'
// program tests: the game program starts a level; the editor fills the
// canvas looking straight down in its add mode, beside "EUndoManager" and
// "MissionGroup". xdotool clicks three ground points in a row, each once the
// editor's undo step for the one before is reported, and presses Return. The screenshot must show the first
// node green and the selected last one blue at the clicked pixels, and the green spline between; the saved
// level holds the three nodes, and after undoing everything the level saves as it did before the first click
// (but for the level's own camera, which moves meanwhile). A second run loads the saved level and saves the
// same object again.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gfx/bitmap/gBitmap.h"
#include "hudProgram.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

namespace road_editor_program
{
namespace fs = std::filesystem;

/// One editor: its class, add mode, the class of what it lays and the
/// script lines it needs beside it; the level, its set-up script, the level
/// object whose arrival means the level is loaded and the block that opens
/// it in a saved level, and a python3 script that writes the level's other
/// files (run in the game folder; empty for none).
struct RoadEditorCase
{
    const char* editorClass;
    const char* addMode;
    const char* objectClass;
    const char* extraScript;
    const char* level;
    const char* setUp;
    const char* loadedObject;
    const char* levelBlock;
    std::string makeFiles;
};

inline std::string playScript(const RoadEditorCase& c)
{
    // A decal road rebuilds its edges a set time after its last change (the
    // last node, dropped by Return): the picture waits for that as well.
    const std::string shotDelay =
        std::string(c.objectClass) == "DecalRoad" ? "500 + $DecalRoad::updateDelay" : "500";
    return test::screenShotScript() + test::levelShownScript() + c.extraScript + R"(
function seStart()
{
   new )" + c.editorClass +
           R"((ESeEditor) { gizmoProfile = ESeGizmos; profile = SeEditorProfile; extent = Canvas.getExtent(); };
   Canvas.pushDialog(ESeEditor, 90);
   ESeEditor.setDisplayType($EditTsCtrl::DisplayTypeTop);
   ESeEditor.setMode(")" +
           c.addMode + R"(");
   // The editor draws once now, so that its view (which mouse events are
   // read through) is set before the first click.
   Canvas.repaint();
   seReady();
}
function seReady()
{
   echo("before " @ MissionGroup.save("before.mis"));
   %extent = ESeEditor.getExtent();
   echo("ready " @ mFloor(getWord(%extent, 0) / 2) SPC mFloor(getWord(%extent, 1) / 2));
   seWaitLaid(0);
}
function seWaitLaid(%tries)
{
   %count = EUndoManager.getUndoCount();
   if (%count != $seUndoCount)
   {
      $seUndoCount = %count;
      echo("undo " @ %count);
   }
   %laid = %count >= 3 && ESeEditor.getMode() $= ")" +
           c.addMode + R"(";
   if (!%laid && %tries < 1200)
      return schedule(50, 0, seWaitLaid, %tries + 1);
   echo("laid " @ EUndoManager.getUndoCount() @ " " @ EUndoManager.getNextUndoName());
   schedule()" +
           shotDelay + R"(, 0, takeShot, "laid", "seSaves");
}
function seSaves()
{
   echo("saved " @ MissionGroup.save("laid.mis"));
   while (EUndoManager.getUndoCount() > 0)
      EUndoManager.undo();
   echo("undone " @ MissionGroup.save("undone.mis"));
   quit();
}
whenLevelShown("seStart");
)";
}

/// A second run: loads the saved level "se2" and saves it again.
inline std::string rereadScript(const RoadEditorCase& c)
{
    return std::string(R"(
function seWait(%tries)
{
   if (!isObject()") + c.loadedObject + R"() && %tries < 300)
      return schedule(50, 0, seWait, %tries + 1);
   echo("ready");
   echo("reread " @ MissionGroup.save("reread.mis"));
   quit();
}
seWait(0);
)";
}

/// The block of a saved level that starts with head, or "".
inline std::string blockOf(const std::string& level, const std::string& head)
{
    const std::size_t start = level.find(head);
    const std::size_t end = start == std::string::npos ? start : level.find("   };", start);
    return end == std::string::npos ? std::string() : level.substr(start, end - start);
}

/// A saved level without the game camera's block.
inline std::string withoutCamera(const std::string& level)
{
    const std::size_t start = level.find("new CameraKRN(GameCamera)");
    const std::size_t end = start == std::string::npos ? start : level.find("   };", start);
    return end == std::string::npos ? level : level.substr(0, start) + level.substr(end);
}

inline void layThreeNodes(const RoadEditorCase& c)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool && command -v python3").status != 0)
        GTEST_SKIP() << "xvfb-run, xdotool or python3 is not installed";
    const fs::path folder =
        test::writePlayLevelFolder(std::string("vorlith_") + c.objectClass + "_editor", "se", 16, 16, c.level, c.setUp);
    ASSERT_FALSE(folder.empty());
    if (!c.makeFiles.empty())
    {
        test::writeFile(folder / "make.py", c.makeFiles);
        ASSERT_EQ(test::runCommand("cd '" + folder.string() + "' && python3 make.py").status, 0);
    }
    test::writeFile(folder / "se_play.cs", playScript(c));
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("main.cs -level se -play se_play.cs") + test::xdisplayDragFunctions() +
            "if [ -n \"$w\" ]; then\n"
            "  set -- $(grep '^ready' out.txt | head -1)\n"
            "  cx=$2; cy=$3\n"
            "  if [ -n \"$cy\" ]; then\n"
            "    n=0\n"
            "    for dx in -120 0 120; do\n"
            "      n=$((n + 1))\n"
            "      xdotool mousemove --window $w $((cx + dx - 1)) $cy mousemove --window $w $((cx + dx)) "
            "$cy mousedown --window $w 1 mouseup --window $w 1\n"
            "      wait_for \"undo $n\"\n"
            "    done\n"
            "    xdotool key --window $w Return\n"
            "    wait_for 'laid'\n"
            "    for j in $(seq 100); do grep -qs '^undone' out.txt && break; sleep 0.1; done\n"
            "  fi\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    for (const char* line : {"before 1", "saved 1", "undone 1", "laid 3 Add Node", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;

    // Three "Node" lines, left to right along one row.
    test::writeFile(folder / "read.py",
                    "nodes = [l.split('=')[1].strip().strip('\";').split() for l in open('laid.mis') "
                    "if l.strip().startswith('Node')]\n"
                    "xs = [float(n[0]) for n in nodes]\n"
                    "ys = [float(n[1]) for n in nodes]\n"
                    "print('nodes', len(nodes), 'ordered', xs == sorted(xs), 'row', max(ys) - min(ys) < 0.5)\n");
    const test::ProgramRun read = test::runCommand("cd '" + folder.string() + "' && python3 read.py");
    EXPECT_TRUE(test::hasLine(read.output, "nodes 3 ordered True row True")) << read.output << run.output;
    const std::string before = test::fileBytes(folder / "before.mis");
    ASSERT_NE(before.find(c.levelBlock), std::string::npos) << before;
    EXPECT_EQ(withoutCamera(test::fileBytes(folder / "undone.mis")), withoutCamera(before));

    // A second run reads the nodes back as they were saved.
    const std::string head = std::string("new ") + c.objectClass + "(";
    const std::string saved = test::fileBytes(folder / "laid.mis");
    ASSERT_NE(blockOf(saved, head), "") << saved;
    test::writeFile(folder / "levels" / "se2.mis", saved);
    test::writeFile(folder / "levels" / "se2.grid", test::fileBytes(folder / "levels" / "se.grid"));
    test::writeFile(folder / "levels" / "se2" / "se2.cs",
                    std::string("$platform::timeManagerProcessInterval = 16;\n") + c.setUp);
    test::writeFile(folder / "se2_play.cs", rereadScript(c));
    test::writeFile(folder / "drive.sh", test::xdisplayDriveStart("main.cs -level se2 -play se2_play.cs") +
                                             test::xdisplayDragFunctions() + "wait_for 'reread'\n" +
                                             test::xdisplayDriveEnd());
    const test::ProgramRun again = test::runOnVirtualDisplay(folder, 240, skip);
    EXPECT_TRUE(test::hasLine(again.output, "reread 1")) << again.output;
    EXPECT_EQ(blockOf(test::fileBytes(folder / "reread.mis"), head), blockOf(saved, head));

    // Node 0 green, node 2 (selected) blue at the clicked pixels, the green
    // spline between them.
    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(folder / "My Games" / "Vorlith" / "laid.png");
    ASSERT_NE(shot, nullptr) << run.output;
    const std::vector<int> centre = test::numbersAfter(run.output, "ready ");
    ASSERT_EQ(centre.size(), 2u) << run.output;
    const auto square = [&](int dx) { return RectI(centre[0] + dx - 3, centre[1] - 3, 6, 6); };
    EXPECT_GT(test::countCanvasPixels(*shot, square(-120), ColorI(0, 255, 0), 40), 10u) << run.output;
    EXPECT_GT(test::countCanvasPixels(*shot, square(120), ColorI(0, 0, 255), 40), 10u) << run.output;
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(centre[0] - 80, centre[1] - 4, 40, 8), ColorI(0, 255, 0), 40), 5u);
    fs::remove_all(folder);
}
} // namespace road_editor_program
