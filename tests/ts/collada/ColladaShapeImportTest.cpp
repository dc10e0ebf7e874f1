// Documents other tools wrote, loaded as shapes through the resource
// manager: their counts, the cache beside them and its upkeep, the import
// options of a shape's constructor, and the materials script.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/resourceManager.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "module/moduleTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tempFolder.h"
#include "ts/collada/colladaShapeLoader.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

namespace fs = std::filesystem;

namespace
{
// A node tree (a root with two children, one mesh each) and two
// materials; prints what pycollada reads back: nodes, meshes, the unique
// corners (position and normal) and the triangles.
const char kSceneScript[] = R"PY(
import sys
import numpy
import collada
from collada import source, geometry, material, scene

out = sys.argv[1]
m = collada.Collada()
mats = []
for name, color in (("Red", (1, 0, 0, 1)), ("Blue", (0, 0, 1, 1))):
    fx = material.Effect(name + "-fx", [], "phong", diffuse=color)
    mat = material.Material(name + "-mat", name, fx)
    m.effects.append(fx)
    m.materials.append(mat)
    mats.append(mat)

def box(gid, size, mat):
    s = size / 2.0
    verts = numpy.array([-s, -s, -s, s, -s, -s, s, s, -s, -s, s, -s, -s, -s, s, s, -s, s, s, s, s, -s, s, s])
    normals = numpy.array([0, 0, 1, 0, 0, -1])
    quads = [(0, 3, 2, 1), (4, 5, 6, 7)]
    idx = []
    for q, n in zip(quads, (1, 0)):
        for a, b, c in ((q[0], q[1], q[2]), (q[0], q[2], q[3])):
            idx += [a, n, b, n, c, n]
    g = geometry.Geometry(m, gid, gid, [source.FloatSource(gid + "-pos", verts, ("X", "Y", "Z")),
                                        source.FloatSource(gid + "-nrm", normals, ("X", "Y", "Z"))])
    il = source.InputList()
    il.addInput(0, "VERTEX", "#" + gid + "-pos")
    il.addInput(1, "NORMAL", "#" + gid + "-nrm")
    g.primitives.append(g.createTriangleSet(numpy.array(idx), il, "mat"))
    m.geometries.append(g)
    return scene.GeometryNode(g, [scene.MaterialNode("mat", mat, inputs=[])])

left = scene.Node("left", children=[box("LeftBox", 1.0, mats[0])], transforms=[scene.TranslateTransform(-2, 0, 0)])
right = scene.Node("right", children=[box("RightBox", 2.0, mats[1])], transforms=[scene.TranslateTransform(2, 0, 0)])
top = scene.Node("top", children=[left, right])
m.scenes.append(scene.Scene("sc", [top]))
m.scene = m.scenes[0]
m.write(out)

back = collada.Collada(out)
nodes = 0
def walk(n):
    global nodes
    if isinstance(n, scene.Node):
        nodes += 1
        for c in n.children:
            walk(c)
for n in back.scene.nodes:
    walk(n)
corners = 0
triangles = 0
for g in back.geometries:
    for p in g.primitives:
        triangles += len(p)
        seen = set()
        for t in range(len(p)):
            for c in range(3):
                pos = tuple(p.vertex[p.vertex_index[t][c]])
                nrm = tuple(p.normal[p.normal_index[t][c]])
                seen.add(pos + nrm)
        corners += len(seen)
print(nodes, len(back.geometries), corners, triangles)
)PY";

// Each test gets its own engine, object system, material manager and empty folder. Imports read
// and write files beside the document, so the tests work on real files and judge an import by its
// shape, those files and the captured log.
class ColladaShapeImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Import options and script variables outlive an import, so both are put back to a known
        // state before each test.
        ColladaUtils::importOptions().reset();
        Con::setVariableText("$collada::forceLoadDAE", "");
        // Gives the loader a progress function that echoes its message. Without it no "progress:"
        // line would reach the log, and parsed() would be false for every load.
        Con::evaluateText("function updateTSShapeLoadProgress(%v, %m) { echo(\"progress:\" @ %m); }");
    }
    void TearDown() override
    {
        // Also runs after a failed assertion, so a forced import does not leak into the next test.
        Con::setVariableText("$collada::forceLoadDAE", "");
        fs::remove_all(mRoot);
    }

    // The engine's spelling of a path, with a drive in front. File system calls in the tests use
    // mRoot / name instead.
    std::string full(const std::string& name) const { return "c:" + (mRoot / name).string(); }
    // Goes past the resource manager, so each call decides anew between document and cache. The
    // caller owns the shape and must delete it.
    TSShape* import(const std::string& name) { return importColladaShape(Quenor::Path(full(name).c_str())); }
    static bool parsed(const test::LogCapture& log) { return log.contains("progress:Parsing XML..."); }
    /// Whether a load built the shape from its document (and cached it).
    bool imported(const test::LogCapture& log, const std::string& name) const
    {
        // Takes the name of the cache, such as "scene.cached.dts", not that of the document,
        // because the message names the file written.
        return log.contains("Writing cached COLLADA shape to " + full(name));
    }

    /// Writes the pycollada scene as name; the counts pycollada reads back.
    std::vector<int> writeScene(const std::string& name)
    {
        // The script takes the output path as its argument and prints four numbers: nodes, meshes,
        // unique corners and triangles. Errors are sent to the same file, so they show up in the
        // message if it fails.
        test::writeFile(mRoot / "write.py", kSceneScript);
        const std::string command = "/usr/bin/python3 '" + (mRoot / "write.py").string() + "' '" +
                                    (mRoot / name).string() + "' > '" + (mRoot / "counts.txt").string() +
                                    "' 2>&1";
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
        // method has one to return.
        EXPECT_EQ(std::system(command.c_str()), 0) << test::fileBytes(mRoot / "counts.txt");
        std::istringstream counts(test::fileBytes(mRoot / "counts.txt"));
        // No count can be -1, so numbers missing at the end of the output cannot pass for real
        // ones.
        std::vector<int> out(4, -1);
        for (int& value : out)
            counts >> value;
        return out;
    }

    // Sets access and modification time alike, down to the nanosecond, so that tests can place a
    // cache one tick before or after its document without waiting.
    static void setTime(const fs::path& path, std::int64_t seconds, long nanoseconds)
    {
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // Members are built from top to bottom and destroyed in reverse, so the material manager goes
    // before the object system, and that before the script engine. Keep this order when adding
    // members.
    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    MaterialManager mManager;
    fs::path mRoot = test::freshFolder("collada_import");
};

// The four totals that can be compared with what pycollada or assimp reports for the same
// document.
struct ShapeCounts
{
    std::size_t nodes = 0, objects = 0, vertices = 0, triangles = 0;
};

ShapeCounts countShape(const TSShape& shape)
{
    ShapeCounts counts;
    counts.nodes = shape.nodes.size();
    counts.objects = shape.objects.size();
    for (const TSMesh* mesh : shape.meshes)
    {
        // The mesh list may hold null entries, which have no geometry to count.
        if (!mesh)
            continue;
        // A mesh whose vertexCount is zero is counted by its list of positions instead.
        counts.vertices += mesh->vertexCount ? mesh->vertexCount : mesh->positions.size();
        // Dividing by three is right for triangle lists. A strip of n indices would hold n - 2
        // triangles and be counted wrongly here.
        for (const MeshPrimitive& primitive : mesh->primitives)
            counts.triangles += std::size_t(primitive.indexCount / 3);
    }
    return counts;
}
} // namespace

TEST_F(ColladaShapeImportTest, PycolladaSceneLoadsWithItsCountsCacheAndMaterials)
{
    // Expected are 3 nodes and 2 meshes. Each box has two quads of four corners, each quad with
    // one normal, so 8 unique corners and 4 triangles a box: 16 and 8 in all.
    const std::vector<int> expected = writeScene("scene.dae");
    // The one count checked against a fixed number: top, left and right. It stops the test early
    // if the script gave no usable output.
    ASSERT_EQ(expected[0], 3);

    test::LogCapture log;
    // Loaded through the resource manager, whose handle keeps the shape; unlike the shape from
    // import() below, it must not be deleted here.
    Resource<TSShape> shape = ResourceManager::get().load(Quenor::Path(full("scene.dae").c_str()));
    ASSERT_TRUE(static_cast<bool>(shape));
    const ShapeCounts counts = countShape(*shape.getPointer());
    EXPECT_EQ(counts.nodes, std::size_t(expected[0]));
    EXPECT_EQ(counts.objects, std::size_t(expected[1]));
    EXPECT_EQ(counts.vertices, std::size_t(expected[2]));
    EXPECT_EQ(counts.triangles, std::size_t(expected[3]));
    EXPECT_TRUE(parsed(log));
    EXPECT_TRUE(fs::exists(mRoot / "scene.cached.dts"));

    // The second load reads the cache alone.
    test::LogCapture again;
    // Asks the importer directly, so that the shape still held by the resource manager cannot
    // answer in place of the cache.
    TSShape* cached = import("scene.dae");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(countShape(*cached).triangles, counts.triangles);
    delete cached;
    EXPECT_FALSE(parsed(again));
    EXPECT_FALSE(imported(again, "scene.cached.dts"));

    // The import wrote this script beside the document. Its object names carry the document's name
    // as a prefix, hence scene_Red for the material "Red".
    const std::string script = test::fileBytes(mRoot / "materials.cs");
    EXPECT_NE(script.find("singleton Material(scene_Red"), std::string::npos) << script;
    EXPECT_NE(script.find("singleton Material(scene_Blue"), std::string::npos) << script;
    std::size_t definitions = 0;
    // Counts the definitions in the script. Two materials must give two, so the second load has
    // not added them again.
    for (std::size_t at = script.find("Material("); at != std::string::npos; at = script.find("Material(", at + 1))
        ++definitions;
    EXPECT_EQ(definitions, 2u);
}

TEST_F(ColladaShapeImportTest, CacheIsUsedUntilTheDocumentIsNewerOrForced)
{
    writeScene("scene.dae");
    // Run for the cache it leaves behind; the shape itself is not needed.
    delete import("scene.dae");
    ASSERT_TRUE(fs::exists(mRoot / "scene.cached.dts"));

    // The document's time stays fixed from here on and only the cache's time moves.
    setTime(mRoot / "scene.dae", 1700000000, 500);
    struct Case
    {
        long cacheNanoseconds;
        const char* force;
        bool parses;
    };
    // The cache serves as long as it is not older than the document, so equal times count as
    // fresh. The last case has equal times too, which leaves the force variable as the sole reason
    // to import.
    const Case cases[] = {
        {500, "", false},   // same time: the cache stands in
        {499, "", true},    // one tick older: imported again
        {500, "1", true},   // forced
    };
    for (const Case& c : cases)
    {
        // Must be repeated in each round, because an import writes the cache anew and gives it the
        // current time.
        setTime(mRoot / "scene.cached.dts", 1700000000, c.cacheNanoseconds);
        Con::setVariableText("$collada::forceLoadDAE", c.force);
        test::LogCapture log;
        TSShape* shape = import("scene.dae");
        EXPECT_NE(shape, nullptr);
        // Looks for the message about writing the cache, which a shape read from the cache does
        // not produce.
        EXPECT_EQ(imported(log, "scene.cached.dts"), c.parses) << c.cacheNanoseconds << " " << c.force;
        delete shape;
    }
}

TEST_F(ColladaShapeImportTest, DamagedCacheIsReplacedWithAWarning)
{
    writeScene("scene.dae");
    // Eleven bytes that are no shape file, in the place where the loader looks for the cache.
    test::writeFile(mRoot / "scene.cached.dts", "not a shape");
    setTime(mRoot / "scene.dae", 1700000000, 0);
    // One second newer than the document, so the cache is chosen by its age and fails only when
    // its contents are read.
    setTime(mRoot / "scene.cached.dts", 1700000001, 0);
    test::LogCapture log;
    TSShape* shape = import("scene.dae");
    ASSERT_NE(shape, nullptr);
    delete shape;
    // Both must be logged: the warning about the damaged file and the import that takes its place.
    // The caller still receives a shape.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Failed to load cached COLLADA shape from " + full("scene.cached.dts")));
    EXPECT_TRUE(imported(log, "scene.cached.dts"));
    // The planted text was 11 bytes long, so a file above 100 bytes is a newly written one.
    EXPECT_GT(fs::file_size(mRoot / "scene.cached.dts"), 100u);
}

TEST_F(ColladaShapeImportTest, ConstructorOptionsOverrideTheDocument)
{
    writeScene("scene.dae");
    // The test does not run this script itself; loading scene.dae through the resource manager
    // brings in the scene.cs beside it. neverImport "*" rules out every node, and alwaysImport
    // overrides it for names matching "Lef*", in which case does not matter.
    test::writeFile(mRoot / "scene.cs",
                    "singleton TSShapeConstructor(SceneDae)\n{\n   baseShape = \"./scene.dae\";\n"
                    "   unit = \"2\";\n   upAxis = \"X_AXIS\";\n   neverImport = \"*\";\n"
                    "   alwaysImport = \"Lef*\";\n};\n");
    Resource<TSShape> shape = ResourceManager::get().load(Quenor::Path(full("scene.dae").c_str()));
    ASSERT_TRUE(static_cast<bool>(shape));
    // Only "left" stays as a node; the other meshes fall to the root.
    ASSERT_EQ(shape->nodes.size(), 1u);
    EXPECT_EQ(shape->getName(shape->nodes[0].nameIndex), String("left"));
    // The options of the last import stay in the shared structure after loading, which lets the
    // test read them back.
    EXPECT_FLOAT_EQ(ColladaUtils::importOptions().unit, 2.0f);
    EXPECT_EQ(ColladaUtils::importOptions().upAxis, UPAXISTYPE_X_UP);
}

// Checks that a cache is bound to the options it was made with, although neither the document nor
// the file times call for a new import. The cases run in order, each starting from the cache the
// one before it left.
TEST_F(ColladaShapeImportTest, ChangedConstructorOptionsMakeTheCacheStale)
{
    writeScene("scene.dae");
    // Rewrites the constructor script and runs it. import() does not go through the resource
    // manager, so the test has to execute the script for new values to take effect. The object
    // keeps its name, and each run redefines it.
    auto constructorWith = [this](const std::string& fields)
    {
        test::writeFile(mRoot / "scene.cs", "singleton TSShapeConstructor(SceneDaeOptions)\n{\n"
                                            "   baseShape = \"./scene.dae\";\n" +
                                                fields + "};\n");
        // Kept in a named string because argv stores a pointer into it. The first entry is the
        // function's name, so the count passed is 2.
        const std::string script = full("scene.cs");
        const char* argv[] = {"exec", script.c_str()};
        Con::executeFunctionTexts(2, argv);
    };
    struct Case
    {
        const char* unit;
        const char* neverImport;
        // True for the first case, which has no cache yet, and wherever the options differ from
        // those of the case before. A repeated pair of options must use the cache.
        bool imports;
        // The boxes span -2.5 to -1.5 and 1 to 3, together 5.5, and unit 2 doubles that to 11.
        // Unit -1 leaves the scale to the document, so the width is 5.5 again. The zeros are not
        // compared.
        float width;
        bool left;
    };
    // The scene's boxes reach from x = -2.5 to 3 at one metre per unit;
    // without the node "left" its box stays, on the root.
    const Case cases[] = {
        {"1", "", true, 5.5f, true},      {"1", "", false, 5.5f, true},      {"2", "", true, 11.0f, true},
        {"2", "left", true, 0.0f, false}, {"2", "left", false, 0.0f, false}, {"-1", "", true, 5.5f, true},
        {"-1", "", false, 5.5f, true},
    };
    for (const Case& c : cases)
    {
        const std::string label = std::string(c.unit) + " " + c.neverImport;
        constructorWith(std::string("   unit = \"") + c.unit + "\";\n   neverImport = \"" + c.neverImport +
                        "\";\n");
        // Created after the script has run, so it captures the import alone.
        test::LogCapture log;
        TSShape* shape = import("scene.dae");
        ASSERT_NE(shape, nullptr) << label;
        EXPECT_EQ(imported(log, "scene.cached.dts"), c.imports) << label;
        // Without the node "left" its box moves to the root and the width changes, so the width is
        // checked just where the node is kept.
        if (c.left)
        {
            EXPECT_NEAR(shape->bounds.maxExtents.x - shape->bounds.minExtents.x, c.width, 1e-4f) << label;
        }
        EXPECT_EQ(shape->findNode("left") >= 0, c.left) << label;
        delete shape;
    }
    // The defaults keep no record.
    EXPECT_FALSE(fs::exists(mRoot / "scene.cached.options"));
}

// The options record beside a cache says what the cache was made with. A record lacking the final
// "reserved" line must still match, while one with another value there must not.
TEST_F(ColladaShapeImportTest, AnOptionsRecordOfTheEarlierLayoutKeepsItsCache)
{
    writeScene("scene.dae");
    // A unit other than the default is needed: with default options no record is written and there
    // would be nothing to edit.
    test::writeFile(mRoot / "scene.cs", "singleton TSShapeConstructor(SceneDaeRecord)\n{\n"
                                        "   baseShape = \"./scene.dae\";\n   unit = \"2\";\n};\n");
    const std::string script = full("scene.cs");
    const char* argv[] = {"exec", script.c_str()};
    Con::executeFunctionTexts(2, argv);
    delete import("scene.dae");
    const fs::path record = mRoot / "scene.cached.options";
    std::ifstream in(record, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the loop below writes to the same file.
    in.close();
    // The record ends with the last value of the options.
    const std::string last = "forceUpdateMaterials = 0\nreserved = 0\n";
    // Guards the subtraction below, which would wrap round for a text shorter than the expected
    // ending.
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);

    struct Case
    {
        const char* label;
        std::string record;
        bool imports;
    };
    // The same record with its last line cut off, which is how the earlier layout ended.
    const std::string earlier = text.substr(0, text.size() - std::strlen("reserved = 0\n"));
    const Case cases[] = {
        {"as written", text, false},
        {"the earlier layout, without the last line", earlier, false},
        {"another last value", earlier + "reserved = 5\n", true},
    };
    // The first two cases leave cache and record as they are. The mismatch comes last because it
    // makes the importer write both again.
    for (const Case& c : cases)
    {
        test::writeFile(record, c.record);
        test::LogCapture log;
        TSShape* shape = import("scene.dae");
        EXPECT_NE(shape, nullptr) << c.label;
        EXPECT_EQ(imported(log, "scene.cached.dts"), c.imports) << c.label;
        delete shape;
    }
}

// A cached shape holds no Material objects, so the loader has to run the materials.cs written by
// the first import for the names to resolve.
TEST_F(ColladaShapeImportTest, AShapeFromTheCacheRunsItsMaterialsScript)
{
    writeScene("scene.dae");
    delete import("scene.dae");
    // Shows that the import registers the materials itself; otherwise deleting them next would
    // prove nothing.
    ASSERT_NE(Sim::lookupObject("scene_Red"), nullptr);
    // As on a new start: the materials the import made are gone.
    Con::evaluateText("scene_Red.delete(); scene_Blue.delete();");
    ASSERT_EQ(Sim::lookupObject("scene_Red"), nullptr);
    test::LogCapture log;
    TSShape* shape = import("scene.dae");
    ASSERT_NE(shape, nullptr);
    delete shape;
    // No parsing means the materials found below cannot have come from the document.
    EXPECT_FALSE(parsed(log));
    // The cast checks the class as well as the name.
    EXPECT_NE(dynamic_cast<Material*>(Sim::lookupObject("scene_Red")), nullptr);
    EXPECT_NE(dynamic_cast<Material*>(Sim::lookupObject("scene_Blue")), nullptr);
}

TEST_F(ColladaShapeImportTest, BadDocumentsGiveNoShape)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
    // The first text is cut off inside open elements and fails as XML. The second is well-formed
    // but has no library of scenes. Both must end in a null shape and a progress message that
    // reports the failure.
    const Case cases[] = {
        {"broken.dae", "<COLLADA><asset>"},
        {"noscenes.dae", "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
                         "version=\"1.4.1\"><asset/></COLLADA>"},
    };
    for (const Case& c : cases)
    {
        test::writeFile(mRoot / c.name, c.text);
        test::LogCapture log;
        EXPECT_EQ(import(c.name), nullptr) << c.name;
        EXPECT_TRUE(log.contains("progress:Import failed")) << c.name;
        EXPECT_FALSE(fs::exists(mRoot / (std::string(c.name) + ".cached.dts")));
    }
    // A library without a scene keeps no bounds node and loads nothing.
    test::writeFile(mRoot / "empty.dae",
                    "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
                    "version=\"1.4.1\"><library_visual_scenes/></COLLADA>");
    EXPECT_EQ(import("empty.dae"), nullptr);
}

// A .kmz is a zip archive holding a document. One in a subfolder is imported like a plain file,
// while an entry whose name climbs out of the archive, or an archive with no document, gives no
// shape.
TEST_F(ColladaShapeImportTest, ArchivesImportTheirDocumentAndRefuseOthers)
{
    writeScene("scene.dae");
    // Writes three archives: the scene under models/, the same scene under a name starting with
    // "../", and a lone text file. The two bad ones thus fail for different reasons.
    const std::string zip = "import sys, zipfile\n"
                            "data = open(sys.argv[1], 'rb').read()\n"
                            "with zipfile.ZipFile(sys.argv[2], 'w') as z: z.writestr('models/scene.dae', data)\n"
                            "with zipfile.ZipFile(sys.argv[3], 'w') as z: z.writestr('../scene.dae', data)\n"
                            "with zipfile.ZipFile(sys.argv[4], 'w') as z: z.writestr('readme.txt', 'no model')\n";
    test::writeFile(mRoot / "zip.py", zip);
    const std::string command = "/usr/bin/python3 '" + (mRoot / "zip.py").string() + "' '" +
                                (mRoot / "scene.dae").string() + "' '" + (mRoot / "good.kmz").string() + "' '" +
                                (mRoot / "outside.kmz").string() + "' '" + (mRoot / "empty.kmz").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    TSShape* shape = import("good.kmz");
    ASSERT_NE(shape, nullptr);
    // The same three nodes as in the plain document: top, left and right.
    EXPECT_EQ(shape->nodes.size(), 3u);
    delete shape;
    // The cache lies beside the archive and takes the archive's name, not that of the document
    // inside it.
    EXPECT_TRUE(fs::exists(mRoot / "good.cached.dts"));
    for (const char* name : {"outside.kmz", "empty.kmz"})
    {
        test::LogCapture log;
        EXPECT_EQ(import(name), nullptr) << name;
        EXPECT_TRUE(log.contains("progress:Import failed")) << name;
    }
}

namespace
{
// A 100 x 100 grid of quads, two triangles each, as an OBJ file.
const char kGridScript[] = R"PY(
import sys
n = 100
out = ["o grid"]
for j in range(n + 1):
    for i in range(n + 1):
        out.append("v %d %d %f" % (i, j, ((i * j) % 7) * 0.1))
for j in range(n):
    for i in range(n):
        a = j * (n + 1) + i + 1
        out.append("f %d %d %d" % (a, a + 1, a + n + 2))
        out.append("f %d %d %d" % (a, a + n + 2, a + n + 1))
open(sys.argv[1], "w").write("\n".join(out) + "\n")
)PY";

/// The value printed after label (such as "Nodes:") in assimp's summary.
long assimpCount(const std::string& info, const std::string& label)
{
    // The newline in front ties the label to the start of a line, so the same word further along a
    // line is not taken. A label on the very first line would not be found.
    const std::size_t at = info.find("\n" + label);
    if (at == std::string::npos)
        return -1;
    // Steps over the newline and the label; strtol then skips the blanks before the number.
    return std::strtol(info.c_str() + at + 1 + label.size(), nullptr, 10);
}

/// A cube from -1 to 1 on each axis: 8 corners, 12 triangles.
std::string cubeGeometry(const std::string& id)
{
    // Bits 0, 1 and 2 of k choose x, y and z, with 0 giving -1 and 1 giving 1. Corner 5 is binary
    // 101 and lies at (1, -1, 1).
    std::string positions;
    for (int k = 0; k < 8; ++k)
        positions += std::to_string((k & 1) * 2 - 1) + " " + std::to_string(((k >> 1) & 1) * 2 - 1) + " " +
                     std::to_string((k >> 2) * 2 - 1) + " ";
    // Two triangles for each side, wound so that they face outwards. For 0 2 1 the cross product
    // of the edges from corner 0 points along -z, out of the bottom side.
    const char* faces = "0 2 1 1 2 3 4 5 6 5 7 6 0 1 4 1 5 4 2 6 3 3 6 7 0 4 2 2 4 6 1 3 5 3 7 5";
    // Two tests search for the exact text <triangles count="12"> to add a material, so keep the
    // tag in this form. The ids all derive from the given one, so cubes with different ids can
    // share a document.
    return "<geometry id=\"" + id + "\"><mesh><source id=\"" + id + "-p\"><float_array id=\"" + id +
           "-pa\" count=\"24\">" + positions + "</float_array><technique_common><accessor source=\"#" + id +
           "-pa\" count=\"8\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" "
           "type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor></technique_common></source>"
           "<vertices id=\"" + id + "-v\"><input semantic=\"POSITION\" source=\"#" + id +
           "-p\"/></vertices><triangles count=\"12\"><input semantic=\"VERTEX\" source=\"#" + id +
           "-v\" offset=\"0\"/><p>" + faces + "</p></triangles></mesh></geometry>";
}

/// A document of the cube "g" and the scene's top-level nodes.
std::string cubeDocument(const std::string& nodes, const std::string& more = "")
{
    // The extra libraries go between the geometries and the scenes. There is no <scene> element,
    // so the loader has to take the visual scene from its library.
    return "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
           "version=\"1.4.1\"><library_geometries>" + cubeGeometry("g") + "</library_geometries>" + more +
           "<library_visual_scenes><visual_scene id=\"s\">" + nodes +
           "</visual_scene></library_visual_scenes></COLLADA>";
}

// The inner text comes before the geometry, as transforms must in a node. Every such node refers
// to the same cube "g", so four nodes give four objects from one geometry.
std::string cubeNode(const std::string& name, const std::string& inside = "")
{
    return "<node id=\"" + name + "\" name=\"" + name + "\">" + inside + "<instance_geometry url=\"#g\"/></node>";
}
} // namespace

// Compares the import with an independent reader. The test is skipped, not failed, on a machine
// without the tool.
TEST_F(ColladaShapeImportTest, AssimpExportLoadsWithTheCountsAssimpReads)
{
    if (!fs::exists("/usr/bin/assimp"))
        GTEST_SKIP() << "assimp (assimp-utils) is not installed";
    test::writeFile(mRoot / "grid.py", kGridScript);
    const std::string grid = (mRoot / "grid").string();
    const std::string write = "/usr/bin/python3 '" + (mRoot / "grid.py").string() + "' '" + grid + ".obj'";
    ASSERT_EQ(std::system(write.c_str()), 0);
    // The tool turns the OBJ grid into a COLLADA document. Its output is kept in a log so that a
    // failure can be explained.
    const std::string exported = "/usr/bin/assimp export '" + grid + ".obj' '" + grid + ".dae' > '" + grid +
                                 ".log' 2>&1";
    ASSERT_EQ(std::system(exported.c_str()), 0) << test::fileBytes(grid + ".log");
    // Raw: assimp's own summary of the document, without the joining of
    // identical vertices it would otherwise apply first.
    const std::string info = "/usr/bin/assimp info '" + grid + ".dae' -r > '" + grid + ".info' 2>&1";
    ASSERT_EQ(std::system(info.c_str()), 0) << test::fileBytes(grid + ".info");
    const std::string summary = test::fileBytes(grid + ".info");
    const long faces = assimpCount(summary, "Faces:");
    // 100 * 100 quads of two triangles each make 20000. Checking it first also shows that the
    // summary is being read correctly before the other counts rely on it.
    ASSERT_EQ(faces, 20000) << summary;

    Resource<TSShape> shape = ResourceManager::get().load(Quenor::Path(full("grid.dae").c_str()));
    ASSERT_TRUE(static_cast<bool>(shape));
    const ShapeCounts counts = countShape(*shape.getPointer());
    // assimp counts the scene itself as its root node.
    EXPECT_EQ(long(counts.nodes), assimpCount(summary, "Nodes:") - 1) << summary;
    // The tool's meshes are compared with the shape's objects, since this document places each
    // mesh once.
    EXPECT_EQ(long(counts.objects), assimpCount(summary, "Meshes:")) << summary;
    EXPECT_EQ(long(counts.vertices), assimpCount(summary, "Vertices:")) << summary;
    EXPECT_EQ(long(counts.triangles), faces);
    EXPECT_TRUE(fs::exists(mRoot / "grid.cached.dts"));
}

// "Head*" matches headLeft whatever the case of its letters, but not neckHead, because the pattern
// must fit from the start of the name.
TEST_F(ColladaShapeImportTest, NeverImportAllButHeadKeepsOnlyHeadLeft)
{
    test::writeFile(mRoot / "body.dae", cubeDocument(cubeNode("headLeft", "<translate>0 0 4</translate>") +
                                                     cubeNode("body") + cubeNode("armLeft") +
                                                     cubeNode("neckHead")));
    test::writeFile(mRoot / "body.cs", "singleton TSShapeConstructor(BodyDae)\n{\n   baseShape = \"./body.dae\";\n"
                                       "   neverImport = \"*\";\n   alwaysImport = \"Head*\";\n};\n");
    Resource<TSShape> shape = ResourceManager::get().load(Quenor::Path(full("body.dae").c_str()));
    ASSERT_TRUE(static_cast<bool>(shape));
    // Three of the four nodes are dropped and the kept one moves up to index 0.
    ASSERT_EQ(shape->nodes.size(), 1u);
    EXPECT_EQ(shape->getName(shape->nodes[0].nameIndex), String("headLeft"));
    // The dropped nodes' meshes stay, on the root.
    EXPECT_EQ(shape->objects.size(), 4u);
}

// adjustFloor has to shift three things by the same amount: the bounds, the default translation of
// the root nodes and the translation keys of their animation. Missing the keys would make the
// shape jump when the sequence plays.
TEST_F(ColladaShapeImportTest, AdjustFloorShiftsTheRootsAndTheirTranslationKeys)
{
    // Two keys, 5 at time 0 and 7 at time 1, drive the Z part of the translation whose sid is
    // "move". X and Y are not animated.
    const std::string animation =
        "<library_animations><animation id=\"lift\"><source id=\"lift-in\"><float_array id=\"lift-ina\" "
        "count=\"2\">0 1</float_array><technique_common><accessor source=\"#lift-ina\" count=\"2\"><param "
        "name=\"TIME\" type=\"float\"/></accessor></technique_common></source><source id=\"lift-out\">"
        "<float_array id=\"lift-outa\" count=\"2\">5 7</float_array><technique_common><accessor "
        "source=\"#lift-outa\" count=\"2\"><param type=\"float\"/></accessor></technique_common></source>"
        "<sampler id=\"lift-s\"><input semantic=\"INPUT\" source=\"#lift-in\"/><input semantic=\"OUTPUT\" "
        "source=\"#lift-out\"/></sampler><channel source=\"#lift-s\" target=\"box/move.Z\"/></animation>"
        "</library_animations>";
    // The cube reaches 1 to each side of its centre at (3, 0, 5), so before the shift it spans z
    // from 4 to 6 and x from 2 to 4.
    test::writeFile(mRoot / "lift.dae",
                    cubeDocument(cubeNode("box", "<translate sid=\"move\">3 0 5</translate>"), animation));
    test::writeFile(mRoot / "lift.cs", "singleton TSShapeConstructor(LiftDae)\n{\n   baseShape = \"./lift.dae\";\n"
                                       "   adjustFloor = \"1\";\n};\n");
    Resource<TSShape> shape = ResourceManager::get().load(Quenor::Path(full("lift.dae").c_str()));
    ASSERT_TRUE(static_cast<bool>(shape));
    const std::int32_t box = shape->findNode("box");
    ASSERT_GE(box, 0);
    // The cube reached down to z = 4: everything moves down by 4, x stays.
    EXPECT_FLOAT_EQ(shape->bounds.minExtents.z, 0.0f);
    EXPECT_FLOAT_EQ(shape->bounds.maxExtents.z, 2.0f);
    EXPECT_FLOAT_EQ(shape->bounds.minExtents.x, 2.0f);
    // The node stood at z = 5 and moves down by 4. Its origin ends at 1, not 0, because it is the
    // cube's underside that meets the floor.
    EXPECT_FLOAT_EQ(shape->defaultTranslations[std::size_t(box)].z, 1.0f);
    EXPECT_FLOAT_EQ(shape->defaultTranslations[std::size_t(box)].x, 3.0f);
    ASSERT_EQ(shape->sequences.size(), 1u);
    const TSShape::Sequence& sequence = shape->sequences[0];
    ASSERT_TRUE(sequence.translationNodes.test(box));
    ASSERT_GE(sequence.numKeyframes, 2);
    // The keys of one sequence lie node after node, numKeyframes entries for each animated node.
    // The count of animated nodes before this one therefore gives the number of blocks to skip.
    const std::size_t first = std::size_t(sequence.baseTranslation) +
                              std::size_t(sequence.translationNodes.count(box)) * std::size_t(sequence.numKeyframes);
    // The keys 5 and 7 become 1 and 3 after the same shift by 4.
    EXPECT_NEAR(shape->nodeTranslations[first].z, 1.0f, 1e-4f);
    EXPECT_NEAR(shape->nodeTranslations[first + std::size_t(sequence.numKeyframes) - 1].z, 3.0f, 1e-4f);
}

TEST_F(ColladaShapeImportTest, AVisibilityChannelOfAnyCaseKeepsTheModelVisibleUntilItHidesIt)
{
    // Visible for the first second, hidden for the next; the node has no
    // visibility value of its own.
    for (const char* member : {"visibility", "VISIBILITY"})
    {
        // STEP holds each value until the next key, so the output 1 0 0 is visible from 0 to 1 and
        // hidden afterwards. The interpolation source stands after the sampler that names it, so
        // references cannot be resolved while reading from top to bottom.
        const std::string animation =
            "<library_animations><animation id=\"fade\"><source id=\"fade-in\"><float_array id=\"fade-ina\" "
            "count=\"3\">0 1 2</float_array><technique_common><accessor source=\"#fade-ina\" "
            "count=\"3\"><param "
            "name=\"TIME\" type=\"float\"/></accessor></technique_common></source><source id=\"fade-out\">"
            "<float_array id=\"fade-outa\" count=\"3\">1 0 0</float_array><technique_common><accessor "
            "source=\"#fade-outa\" count=\"3\"><param type=\"float\"/></accessor></technique_common></source>"
            "<sampler id=\"fade-s\"><input semantic=\"INPUT\" source=\"#fade-in\"/><input "
            "semantic=\"OUTPUT\" "
            "source=\"#fade-out\"/><input semantic=\"INTERPOLATION\" source=\"#fade-interp\"/></sampler>"
            "<source id=\"fade-interp\"><Name_array id=\"fade-interpa\" count=\"3\">STEP STEP "
            "STEP</Name_array>"
            "<technique_common><accessor source=\"#fade-interpa\" count=\"3\"><param "
            "type=\"name\"/></accessor>"
            "</technique_common></source><channel source=\"#fade-s\" target=\"box/" +
            std::string(member) + "\"/></animation></library_animations>";
        // Each spelling gets a document of its own, and with it a cache of its own.
        const std::string name = std::string("fade_") + member + ".dae";
        test::writeFile(mRoot / name, cubeDocument(cubeNode("box"), animation));
        TSShape* shape = import(name);
        ASSERT_NE(shape, nullptr) << member;
        ASSERT_EQ(shape->objects.size(), 1u);
        // The object's default state comes from the start of the animation, not from its hidden
        // end.
        EXPECT_EQ(shape->objectStates[0].vis, 1.0f) << member;
        ASSERT_EQ(shape->sequences.size(), 1u);
        const TSShape::Sequence& sequence = shape->sequences[0];
        ASSERT_TRUE(sequence.visibilityObjects.test(0)) << member;
        ASSERT_GE(sequence.numKeyframes, 2);
        // With a single object its states begin right at the sequence's base, one for each
        // keyframe.
        const std::size_t first = std::size_t(sequence.baseObjectState);
        EXPECT_EQ(shape->objectStates[first].vis, 1.0f) << member;
        EXPECT_EQ(shape->objectStates[first + std::size_t(sequence.numKeyframes) - 1].vis, 0.0f) << member;
        delete shape;
    }
}

// The name must stay whole on its way from the document through the shape's material list to the
// mapTo field of the written script.
TEST_F(ColladaShapeImportTest, AMaterialNameWithBlanksIsKeptWhole)
{
    std::string document = cubeDocument(
        "<node id=\"box\" name=\"box\"><instance_geometry url=\"#g\"><bind_material><technique_common>"
        "<instance_material symbol=\"m\" target=\"#paint\"/></technique_common></bind_material>"
        "</instance_geometry></node>",
        "<library_effects><effect id=\"fx\"><profile_COMMON><technique sid=\"t\"><lambert><diffuse><color>1 "
        "0 0 1"
        "</color></diffuse></lambert></technique></profile_COMMON></effect></"
        "library_effects><library_materials>"
        "<material id=\"paint\" name=\"Red Paint\"><instance_effect url=\"#fx\"/></material>"
        "</library_materials>");
    // 22 is the length of the text replaced. The symbol "m" connects the triangles to the node's
    // <bind_material>; without it they would name no material to bind.
    document.replace(document.find("<triangles count=\"12\">"), 22,
                     "<triangles count=\"12\" material=\"m\">");
    test::writeFile(mRoot / "painted.dae", document);
    TSShape* shape = import("painted.dae");
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(shape->materialList, nullptr);
    ASSERT_EQ(shape->materialList->size(), 1u);
    EXPECT_EQ(shape->materialList->getMaterialName(0), String("Red Paint"));
    delete shape;
    const std::string script = test::fileBytes(mRoot / "materials.cs");
    EXPECT_NE(script.find("mapTo = \"Red Paint\";"), std::string::npos) << script;
}

// The number at the end of the mesh's name, the 8 of "box8", becomes the detail size when start01
// lies directly under base01. With another node between them the numbers are not used.
TEST_F(ColladaShapeImportTest, BaseOverStartNamesDetailsByTrailingNumbers)
{
    struct Case
    {
        const char* nodes;
        float size;
    };
    // base01 with start01 right below names the detail by the mesh's number;
    // start01 any deeper leaves the single size (2 by default).
    const Case cases[] = {
        {"<node id=\"base01\" name=\"base01\"><node id=\"start01\" name=\"start01\">%</node></node>", 8.0f},
        {"<node id=\"base01\" name=\"base01\"><node id=\"mid\" name=\"mid\"><node id=\"start01\" "
         "name=\"start01\">%</node></node></node>",
         2.0f},
    };
    int round = 0;
    for (const Case& c : cases)
    {
        std::string nodes = c.nodes;
        // The % marks where the cube's node goes, so both cases hold the same mesh at different
        // depths.
        nodes.replace(nodes.find('%'), 1, cubeNode("box8"));
        const std::string name = "lod" + std::to_string(round++) + ".dae";
        test::writeFile(mRoot / name, cubeDocument(nodes));
        TSShape* shape = import(name);
        ASSERT_NE(shape, nullptr) << name;
        // The sizes are copied out first, because the details are deleted with the shape before
        // the comparison.
        std::vector<float> sizes;
        for (const TSShape::Detail& detail : shape->details)
            sizes.push_back(detail.size);
        delete shape;
        EXPECT_EQ(sizes, std::vector<float>{c.size}) << name;
    }
}

namespace
{
/// A library node "wheel" holding the cube, for documents to reference.
std::string partsDocument()
{
    // The scene is empty on purpose: the wheel is reached through a reference to the library node.
    // Its geometry is called "g" as in the referring document, so ids must be resolved within the
    // document they stand in.
    return "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
           "version=\"1.4.1\"><library_geometries>" + cubeGeometry("g") + "</library_geometries>"
           "<library_nodes>" + cubeNode("wheel") + "</library_nodes><library_visual_scenes><visual_scene "
           "id=\"s\"/></library_visual_scenes></COLLADA>";
}

// The car has a cube of its own, so it gives one object without the wheel and two with it.
std::string referencingDocument(const std::string& url)
{
    return cubeDocument(cubeNode("car", "<node id=\"axle\" name=\"axle\"><instance_node url=\"" + url +
                                            "\"/></node>"));
}
} // namespace

// A reference may lead to files in the document's folder or below it. Others are refused with an
// error, yet the rest of the shape still loads.
TEST_F(ColladaShapeImportTest, ExternalReferencesAreReadFromTheDocumentsFolderOnly)
{
    fs::create_directories(mRoot / "car" / "parts");
    test::writeFile(mRoot / "car" / "parts" / "wheel.dae", partsDocument());
    // A complete document one level above the referring one. It exists and can be read, so the
    // refusal must come from where it lies.
    test::writeFile(mRoot / "outside.dae", partsDocument());
    struct Case
    {
        const char* url;
        bool wheel;
    };
    // Held in a named string because the table below stores a pointer into it.
    const std::string absolute = "file://" + (mRoot / "outside.dae").string() + "#wheel";
    // The second path steps up and down again but stays inside the folder, so it is judged by
    // where it ends. The missing file is reported in the same way as the refused ones.
    const Case cases[] = {
        {"parts/wheel.dae#wheel", true},
        {"./parts/../parts/wheel.dae#wheel", true},
        {"../outside.dae#wheel", false},
        {absolute.c_str(), false},
        {"parts/missing.dae#wheel", false},
    };
    int round = 0;
    for (const Case& c : cases)
    {
        // A new name for every case, so that no case is answered from the cache of another.
        const std::string name = "car/car" + std::to_string(round++) + ".dae";
        test::writeFile(mRoot / name, referencingDocument(c.url));
        test::LogCapture log;
        TSShape* shape = import(name);
        ASSERT_NE(shape, nullptr) << c.url;
        EXPECT_EQ(shape->findNode("wheel") >= 0, c.wheel) << c.url;
        EXPECT_EQ(shape->objects.size(), c.wheel ? 2u : 1u) << c.url;
        delete shape;
        // The error names the reference as the document spells it, without the part from '#' on.
        const std::string written = std::string(c.url).substr(0, std::string(c.url).find('#'));
        EXPECT_EQ(log.contains(ConsoleLogEntry::Error, "Error: Failed to load external reference: " + written),
                  !c.wheel)
            << c.url;
    }
}

TEST_F(ColladaShapeImportTest, ADocumentAtTheTopOfAMountBringsInItsParts)
{
    const test::MountedFolder top{"collada_top"};
    top.write("parts/wheel.dae", partsDocument());
    top.write("car.dae", referencingDocument("parts/wheel.dae#wheel"));
    // The same document is named once with its mount and once without; relative references must
    // work from both.
    for (const std::string& path : {top.path("car.dae"), std::string("car.dae")})
    {
        test::LogCapture log;
        TSShape* shape = importColladaShape(Quenor::Path(path.c_str()));
        ASSERT_NE(shape, nullptr) << path;
        EXPECT_GE(shape->findNode("wheel"), 0) << path;
        delete shape;
        EXPECT_FALSE(
            log.contains(ConsoleLogEntry::Error, "Error: Failed to load external reference: parts/wheel.dae"))
            << path;
        // Removes the cache so that the next round imports again. The archive below needs this
        // too: car.kmz would use the same cache name, as the name is formed without the extension.
        std::filesystem::remove(top.native("car.cached.dts"));
    }

    // The same two files in an archive, whose mount's name is no URI scheme.
    const std::string zip = "import sys, zipfile\n"
                            "with zipfile.ZipFile(sys.argv[3], 'w') as z:\n"
                            "    z.write(sys.argv[1], 'car.dae')\n"
                            "    z.write(sys.argv[2], 'parts/wheel.dae')\n";
    // Packs both files under the same relative names they have on disk, so the reference in
    // car.dae stays valid inside the archive.
    top.write("zip.py", zip);
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + top.native("zip.py").string() + "' '" +
                           top.native("car.dae").string() + "' '" + top.native("parts/wheel.dae").string() +
                           "' '" + top.native("car.kmz").string() + "'")
                              .c_str()),
              0);
    test::LogCapture log;
    TSShape* shape = importColladaShape(Quenor::Path(top.path("car.kmz").c_str()));
    ASSERT_NE(shape, nullptr);
    EXPECT_GE(shape->findNode("wheel"), 0);
    delete shape;
    EXPECT_FALSE(
        log.contains(ConsoleLogEntry::Error, "Error: Failed to load external reference: parts/wheel.dae"));
}

// References are followed from document to document, so both a long chain and a circle have to
// come to an end. In either case the first document still gives its shape.
TEST_F(ColladaShapeImportTest, ReferenceChainsAndCyclesEnd)
{
    // Each document references the next, the last none; two more reference
    // each other.
    constexpr int kLength = 12;
    // Writes chain0 to chain11, each pointing to the next. That is longer than the depth the
    // loader follows.
    for (int k = 0; k < kLength; ++k)
    {
        const std::string next = k + 1 < kLength ? "chain" + std::to_string(k + 1) + ".dae" : "";
        test::writeFile(mRoot / ("chain" + std::to_string(k) + ".dae"),
                        cubeDocument(cubeNode("n" + std::to_string(k)),
                                     "<library_nodes><node id=\"ref\"><instance_node url=\"" + next +
                                         "#ref\"/></node></library_nodes>"));
    }
    // 1 - k makes document 0 refer to 1 and document 1 back to 0.
    for (int k = 0; k < 2; ++k)
        test::writeFile(mRoot / ("loop" + std::to_string(k) + ".dae"),
                        cubeDocument(cubeNode("n"), "<library_nodes><node id=\"ref\"><instance_node url=\"loop" +
                                                        std::to_string(1 - k) + ".dae#ref\"/></node></library_nodes>"));
    test::LogCapture log;
    TSShape* shape = import("chain0.dae");
    ASSERT_NE(shape, nullptr);
    EXPECT_GE(shape->findNode("n0"), 0);
    delete shape;
    // Too deep a chain stops with a message.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Error: Failed to load external reference: chain9.dae"));
    // chain8 is eight references away from chain0 and is still read; chain9, the ninth, is the
    // first one refused.
    EXPECT_FALSE(log.contains(ConsoleLogEntry::Error, "Error: Failed to load external reference: chain8.dae"));

    // A log of its own, so that the chain's expected errors are not counted against the loop.
    test::LogCapture loopLog;
    shape = import("loop0.dae");
    ASSERT_NE(shape, nullptr);
    delete shape;
    // A circle ends quietly: coming back to a document already met is not a failed reference.
    EXPECT_FALSE(loopLog.contains("Failed to load external reference"));
}

namespace
{
// A crate document with one texture beside it and one far away, zipped into
// an archive; the image is a real PNG of one pixel.
const char kCrateArchiveScript[] = R"PY(
import struct, sys, zipfile, zlib
def png(rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"\x00" + bytes(rgb))) + chunk(b"IEND", b""))
document, far, archive = sys.argv[1:4]
open(far, "wb").write(png((0, 255, 0)))
with zipfile.ZipFile(archive, "w") as z:
    z.writestr("models/crate.dae", open(document).read())
    z.writestr("models/crate.png", png((200, 100, 50)))
)PY";

// The texture names its image through two steps: "samp" is a sampler whose source is "surf", and
// "surf" is initialised from the image's id. The sids repeat in every effect, as they belong to
// their own profile.
std::string texturedEffect(const std::string& id, const std::string& image)
{
    return "<effect id=\"" + id + "\"><profile_COMMON><newparam sid=\"surf\"><surface type=\"2D\"><init_from>" +
           image + "</init_from></surface></newparam><newparam sid=\"samp\"><sampler2D><source>surf</source>"
           "</sampler2D></newparam><technique sid=\"t\"><phong><diffuse><texture texture=\"samp\" "
           "texcoord=\"uv\"/></diffuse></phong></technique></profile_COMMON></effect>";
}

// Binds the symbol "m" to the given material for this node alone, so two nodes can show the one
// shared cube in different materials.
std::string boundCubeNode(const std::string& name, const std::string& material)
{
    return "<node id=\"" + name + "\" name=\"" + name + "\"><instance_geometry url=\"#g\"><bind_material>"
           "<technique_common><instance_material symbol=\"m\" target=\"#" + material +
           "\"/></technique_common></bind_material></instance_geometry></node>";
}
} // namespace

// A texture inside an archive is extracted beside it, where the written materials can refer to it.
// An image the document names elsewhere on the disk must not be copied.
TEST_F(ColladaShapeImportTest, ArchiveTexturesAreCopiedOutAndOthersLeftAlone)
{
    // Written by the script below, so it exists when the shape is imported. Its not being copied
    // is then a decision and not a failed read.
    const fs::path far = mRoot / "far.png";
    std::string document = cubeDocument(
        boundCubeNode("box", "crate-mat") + boundCubeNode("lid", "far-mat"),
        "<library_images><image id=\"crate-img\"><init_from>crate.png</init_from></image><image id=\"far-img\">"
        "<init_from>file://" + far.string() + "</init_from></image></library_images><library_effects>" +
            texturedEffect("crate-fx", "crate-img") + texturedEffect("far-fx", "far-img") +
            "</library_effects><library_materials><material id=\"crate-mat\" name=\"crate\"><instance_effect "
            "url=\"#crate-fx\"/></material><material id=\"far-mat\" name=\"far\"><instance_effect "
            "url=\"#far-fx\"/></material></library_materials>");
    // Both cubes' triangles take the bound material.
    document.replace(document.find("<triangles count=\"12\">"), 22, "<triangles count=\"12\" material=\"m\">");
    test::writeFile(mRoot / "source.dae", document);
    test::writeFile(mRoot / "pack.py", kCrateArchiveScript);
    // The script receives the document, the path for the far image and the path for the archive,
    // in that order.
    const std::string command = "/usr/bin/python3 '" + (mRoot / "pack.py").string() + "' '" +
                                (mRoot / "source.dae").string() + "' '" + far.string() + "' '" +
                                (mRoot / "crate.kmz").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    test::LogCapture log;
    TSShape* shape = import("crate.kmz");
    ASSERT_NE(shape, nullptr);
    delete shape;
    // The archive's own texture is copied beside the archive, byte for byte.
    ASSERT_TRUE(fs::exists(mRoot / "crate_crate.cached.png"));
    // Compares sizes, with the far image as the measure: the same function makes both as one-pixel
    // PNGs that differ in colour.
    EXPECT_EQ(fs::file_size(mRoot / "crate_crate.cached.png"), fs::file_size(far));
    const std::string script = test::fileBytes(mRoot / "materials.cs");
    // The closing quote right after ".cached" shows that the script names the texture without its
    // extension. The name is the archive's, an underscore and the texture's.
    EXPECT_NE(script.find("crate_crate.cached\""), std::string::npos) << script;
    // The one outside the archive is neither copied nor named as a copy.
    EXPECT_FALSE(fs::exists(mRoot / "crate_far.cached.png"));
    EXPECT_EQ(script.find("crate_far.cached"), std::string::npos) << script;
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Not copying texture far: it is outside the archive " +
                                                           full("crate.kmz")));
}
