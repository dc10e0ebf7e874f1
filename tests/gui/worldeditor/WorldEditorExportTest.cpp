// The world editor's COLLADA export of the selection, read back with
// pycollada: the frame of one object, the shared frame of several, and
// selections that write nothing or cannot be written.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "gui/worldeditor/worldEditorShapes.h"
#include "gui/worldeditor/worldEditorWorld.h"
#include "support/exportedFunction.h"
#include "support/programRun.h"

namespace
{
using worldeditor::cube;

// The triangles of some area pycollada finds in the scene (node transforms
// applied) and the bounds of their corners.
const char kReadTriangles[] = R"PY(
import sys, collada, numpy
d = collada.Collada(sys.argv[1])
count = 0
low = [1e30] * 3
high = [-1e30] * 3
for geometry in d.scene.objects('geometry'):
    for primitive in geometry.primitives():
        for triangle in primitive.triangles():
            a, b, c = (numpy.array(v, dtype=float) for v in triangle.vertices)
            if numpy.linalg.norm(numpy.cross(b - a, c - a)) < 1e-9:
                continue
            count += 1
            for corner in triangle.vertices:
                for axis in range(3):
                    low[axis] = min(low[axis], float(corner[axis]))
                    high[axis] = max(high[axis], float(corner[axis]))
print(count, *low, *high)
)PY";

// What the reading script printed: the triangle count, then the lowest and highest corner. If the
// script prints an error instead, the first extraction fails, triangles becomes 0 and the corners
// keep their starting values.
struct ReadBack
{
    int triangles = 0;
    Point3F low;
    Point3F high;
};

// Each test selects objects, exports them through the script console and has a separate Python
// process read the file, so the numbers compared come from another COLLADA reader and not from the
// engine's own loader.
class WorldEditorExportTest : public worldeditor::WorldEditorTest
{
protected:
    void SetUp() override
    {
        // A non-zero exit means the import failed. GTEST_SKIP returns from SetUp and gtest then
        // leaves the test body out, so the script is only written when it can be run.
        if (std::system("/usr/bin/python3 -c 'import collada' > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "pycollada is not installed";
        folder.write("read.py", kReadTriangles);
    }

    /// Exports the selection to the file and reads it back.
    ReadBack exportAndRead(const std::string& name)
    {
        // The console call takes the path() form of the file and the outside process the native()
        // form; both have to lead to the same file.
        run("EWorldEditor.colladaExportSelection(\"" + folder.path(name) + "\");");
        ReadBack back;
        // Standard error is joined to the output, so a Python traceback shows up in the failure
        // message below.
        const test::ProgramRun read = test::runCommand("/usr/bin/python3 '" + folder.native("read.py").string() +
                                                       "' '" + folder.native(name).string() + "' 2>&1");
        // An EXPECT, because the ASSERT macros return without a value and can't stand in a
        // function that returns one.
        EXPECT_EQ(read.status, 0) << read.output;
        // The order has to match the script's print: count, the three lows, the three highs.
        std::istringstream in(read.output);
        in >> back.triangles >> back.low.x >> back.low.y >> back.low.z >> back.high.x >> back.high.y >> back.high.z;
        return back;
    }
};

TEST_F(WorldEditorExportTest, OneObjectIsWrittenInItsOwnFrame)
{
    ASSERT_NE(editor(), nullptr);
    // A cube stretched along its x axis and turned a quarter about z.
    SceneObject* shape = cube("WxTurned", Point3F(10, 0, 0), 90.0f, Point3F(2, 1, 1));
    ASSERT_NE(shape, nullptr);
    run("EWorldEditor.selectObject(WxTurned);");
    const ReadBack there = exportAndRead("turned.dae");
    // Six faces of two triangles each.
    EXPECT_EQ(there.triangles, 12);
    // The unit cube's half size of 0.5 doubles along x, giving -1 to 1. In world space the corners
    // would run from 9.5 to 10.5 in x and -1 to 1 in y, so neither the position nor the turn has
    // gone into the file.
    expectNear(there.low, Point3F(-1, -0.5f, -0.5f));
    expectNear(there.high, Point3F(1, 0.5f, 0.5f));

    // A new place and no rotation, with the scale left alone: the exported corners must not
    // change.
    shape->setTransform(MatrixF(Point3F(0, 0, 0), Point3F(-4, 7, 1)));
    const ReadBack elsewhere = exportAndRead("moved.dae");
    EXPECT_EQ(elsewhere.triangles, 12);
    expectNear(elsewhere.low, there.low);
    expectNear(elsewhere.high, there.high);
}

TEST_F(WorldEditorExportTest, SeveralObjectsShareAFrameAtTheirMeanPosition)
{
    ASSERT_NE(editor(), nullptr);
    cube("WxLeft", Point3F(0, 0, 0));
    cube("WxRight", Point3F(4, 0, 0));
    run("MissionGroup.add(new GroundPlane(WxGround));");
    // The ground plane is as large as the world: left out of the mean.
    run("EWorldEditor.selectObject(WxLeft); EWorldEditor.selectObject(WxRight);");
    const ReadBack pair = exportAndRead("pair.dae");
    EXPECT_EQ(pair.triangles, 24);
    // The mean of x = 0 and x = 4 is 2, so the cubes are written at -2 and 2, and their half size
    // of 0.5 takes the bounds to 2.5 on either side.
    expectNear(pair.low, Point3F(-2.5f, -0.5f, -0.5f));
    expectNear(pair.high, Point3F(2.5f, 0.5f, 0.5f));
}

TEST_F(WorldEditorExportTest, NothingToWriteOrNowhereToWrite)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    run("new SimGroup(WxGroup); MissionGroup.add(WxGroup); new ScriptObject(WxScript); WxGroup.add(WxScript);"
        "EWorldEditor.selectObject(WxGroup); EWorldEditor.selectObject(WxScript);");
    // Started after the selection is made, so that the emptiness check below concerns the export
    // alone. It stays open for the later exports, whose messages are searched in it too.
    test::LogCapture log;
    run("EWorldEditor.colladaExportSelection(\"" + folder.path("groups.dae") + "\");");
    EXPECT_FALSE(std::filesystem::exists(folder.native("groups.dae")));
    EXPECT_TRUE(log.lines().empty());

    // A zone has no geometry to give: a warning, and the cube still goes out.
    cube("WxCube", Point3F(0, 0, 0));
    SceneObject* empty = zone("WxZone", Point3F(0, 0, 0));
    run("EWorldEditor.clearSelection(); EWorldEditor.selectObject(WxZone); EWorldEditor.selectObject(WxCube);");
    const ReadBack one = exportAndRead("cube.dae");
    // The cube's own 12; the zone added none.
    EXPECT_EQ(one.triangles, 12);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "colladaExportObjectList() - object " +
                                                           std::to_string(empty->getId()) + " returned no geometry."));

    // A plain file stands where the target needs a folder, so the write fails whatever rights the
    // user running the test has.
    folder.write("plain.txt", "not a folder");
    const std::string target = folder.path("plain.txt/out.dae");
    run("EWorldEditor.colladaExportSelection(\"" + target + "\");");
    bool refused = false;
    // Only the start and end of the message are compared, since the full path between them depends
    // on the test's folder.
    for (const test::LoggedLine& line : log.lines())
        refused = refused || (line.level == ConsoleLogEntry::Error &&
                              line.text.starts_with("ColladaUtils::exportToCollada(): Unable to export to ") &&
                              line.text.ends_with("plain.txt/out.dae"));
    EXPECT_TRUE(refused) << target;
    // Neither the exports that succeed nor those that fail count as an edit: the mission stays
    // unmodified and nothing can be undone.
    EXPECT_FALSE(we->isDirty());
    EXPECT_EQ(value("EUndoManager.getUndoCount()"), "0");
}
TEST_F(WorldEditorExportTest, TargetsOutsideTheGameFoldersWriteNothing)
{
    ASSERT_NE(editor(), nullptr);
    cube("WxOut", Point3F(0, 0, 0));
    run("EWorldEditor.selectObject(WxOut);");
    const std::filesystem::path outside = folder.native("").parent_path() / "victim.dae";
    // Three spellings of a target: relative and climbing out, absolute, and absolute behind a
    // drive prefix.
    for (const std::string& target :
         {std::string("../victim.dae"), outside.string(), "c:" + outside.string()})
    {
        // A fresh capture for each target, so one target's refusal can't pass for the next one's.
        test::LogCapture log;
        run("EWorldEditor.colladaExportSelection(\"" + target + "\");");
        bool refused = false;
        for (const test::LoggedLine& line : log.lines())
            refused =
                refused || line.text.starts_with("ColladaUtils::exportToCollada(): Unable to export to ");
        EXPECT_TRUE(refused) << target;
        EXPECT_FALSE(std::filesystem::exists(outside)) << target;
    }
}
} // namespace
