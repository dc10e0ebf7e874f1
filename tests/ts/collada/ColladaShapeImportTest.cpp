// Documents other tools wrote, loaded as shapes through the resource
// manager: their counts, the cache beside them and its upkeep, the import
// options of a shape's constructor, and the materials script.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/resourceManager.h"
#include "materials/materialManager.h"
#include "module/moduleTestSupport.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "ts/collada/colladaShapeLoader.h"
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

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ColladaShapeImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ColladaUtils::importOptions().reset();
        Con::setVariableText("$collada::forceLoadDAE", "");
        Con::evaluateText("function updateTSShapeLoadProgress(%v, %m) { echo(\"progress:\" @ %m); }");
    }
    void TearDown() override
    {
        Con::setVariableText("$collada::forceLoadDAE", "");
        fs::remove_all(mRoot);
    }

    std::string full(const std::string& name) const { return "c:" + (mRoot / name).string(); }
    TSShape* import(const std::string& name) { return importColladaShape(Quenor::Path(full(name).c_str())); }
    static bool parsed(const test::LogCapture& log) { return log.contains("progress:Parsing XML..."); }
    /// Whether a load built the shape from its document (and cached it).
    bool imported(const test::LogCapture& log, const std::string& name) const
    {
        return log.contains("Writing cached COLLADA shape to " + full(name));
    }

    /// Writes the pycollada scene as name; the counts pycollada reads back.
    std::vector<int> writeScene(const std::string& name)
    {
        test::writeFile(mRoot / "write.py", kSceneScript);
        const std::string command = "/usr/bin/python3 '" + (mRoot / "write.py").string() + "' '" +
                                    (mRoot / name).string() + "' > '" + (mRoot / "counts.txt").string() +
                                    "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << readText(mRoot / "counts.txt");
        std::istringstream counts(readText(mRoot / "counts.txt"));
        std::vector<int> out(4, -1);
        for (int& value : out)
            counts >> value;
        return out;
    }

    static void setTime(const fs::path& path, std::int64_t seconds, long nanoseconds)
    {
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    MaterialManager mManager;
    fs::path mRoot = test::freshFolder("collada_import");
};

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
        if (!mesh)
            continue;
        counts.vertices += mesh->vertexCount ? mesh->vertexCount : mesh->positions.size();
        for (const MeshPrimitive& primitive : mesh->primitives)
            counts.triangles += std::size_t(primitive.indexCount / 3);
    }
    return counts;
}
} // namespace

TEST_F(ColladaShapeImportTest, PycolladaSceneLoadsWithItsCountsCacheAndMaterials)
{
    const std::vector<int> expected = writeScene("scene.dae");
    ASSERT_EQ(expected[0], 3);

    test::LogCapture log;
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
    TSShape* cached = import("scene.dae");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(countShape(*cached).triangles, counts.triangles);
    delete cached;
    EXPECT_FALSE(parsed(again));
    EXPECT_FALSE(imported(again, "scene.cached.dts"));

    const std::string script = readText(mRoot / "materials.cs");
    EXPECT_NE(script.find("singleton Material(scene_Red"), std::string::npos) << script;
    EXPECT_NE(script.find("singleton Material(scene_Blue"), std::string::npos) << script;
    std::size_t definitions = 0;
    for (std::size_t at = script.find("Material("); at != std::string::npos; at = script.find("Material(", at + 1))
        ++definitions;
    EXPECT_EQ(definitions, 2u);
}

TEST_F(ColladaShapeImportTest, CacheIsUsedUntilTheDocumentIsNewerOrForced)
{
    writeScene("scene.dae");
    delete import("scene.dae");
    ASSERT_TRUE(fs::exists(mRoot / "scene.cached.dts"));

    setTime(mRoot / "scene.dae", 1700000000, 500);
    struct Case
    {
        long cacheNanoseconds;
        const char* force;
        bool parses;
    };
    const Case cases[] = {
        {500, "", false},   // same time: the cache stands in
        {499, "", true},    // one tick older: imported again
        {500, "1", true},   // forced
    };
    for (const Case& c : cases)
    {
        setTime(mRoot / "scene.cached.dts", 1700000000, c.cacheNanoseconds);
        Con::setVariableText("$collada::forceLoadDAE", c.force);
        test::LogCapture log;
        TSShape* shape = import("scene.dae");
        EXPECT_NE(shape, nullptr);
        EXPECT_EQ(imported(log, "scene.cached.dts"), c.parses) << c.cacheNanoseconds << " " << c.force;
        delete shape;
    }
}

TEST_F(ColladaShapeImportTest, DamagedCacheIsReplacedWithAWarning)
{
    writeScene("scene.dae");
    test::writeFile(mRoot / "scene.cached.dts", "not a shape");
    setTime(mRoot / "scene.dae", 1700000000, 0);
    setTime(mRoot / "scene.cached.dts", 1700000001, 0);
    test::LogCapture log;
    TSShape* shape = import("scene.dae");
    ASSERT_NE(shape, nullptr);
    delete shape;
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Failed to load cached COLLADA shape from " + full("scene.cached.dts")));
    EXPECT_TRUE(imported(log, "scene.cached.dts"));
    EXPECT_GT(fs::file_size(mRoot / "scene.cached.dts"), 100u);
}

TEST_F(ColladaShapeImportTest, ConstructorOptionsOverrideTheDocument)
{
    writeScene("scene.dae");
    test::writeFile(mRoot / "scene.cs",
                    "singleton TSShapeConstructor(SceneDae)\n{\n   baseShape = \"./scene.dae\";\n"
                    "   unit = \"2\";\n   upAxis = \"X_AXIS\";\n   neverImport = \"*\";\n"
                    "   alwaysImport = \"Lef*\";\n};\n");
    Resource<TSShape> shape = ResourceManager::get().load(Quenor::Path(full("scene.dae").c_str()));
    ASSERT_TRUE(static_cast<bool>(shape));
    // Only "left" stays as a node; the other meshes fall to the root.
    ASSERT_EQ(shape->nodes.size(), 1u);
    EXPECT_EQ(shape->getName(shape->nodes[0].nameIndex), String("left"));
    EXPECT_FLOAT_EQ(ColladaUtils::importOptions().unit, 2.0f);
    EXPECT_EQ(ColladaUtils::importOptions().upAxis, UPAXISTYPE_X_UP);
}

TEST_F(ColladaShapeImportTest, BadDocumentsGiveNoShape)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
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

TEST_F(ColladaShapeImportTest, ArchivesImportTheirDocumentAndRefuseOthers)
{
    writeScene("scene.dae");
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
    EXPECT_EQ(shape->nodes.size(), 3u);
    delete shape;
    EXPECT_TRUE(fs::exists(mRoot / "good.cached.dts"));
    for (const char* name : {"outside.kmz", "empty.kmz"})
    {
        test::LogCapture log;
        EXPECT_EQ(import(name), nullptr) << name;
        EXPECT_TRUE(log.contains("progress:Import failed")) << name;
    }
}
