// Documents other tools write, read back and compared with what those tools
// say of them: assimp's exporter and pycollada.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "colladaDocumentWalk.h"
#include "colladaTestDocument.h"
#include "support/tempFolder.h"
#include "ts/collada/colladaUtils.h"

namespace
{
// A file that cannot be opened gives an empty string rather than an error, so a caller notices
// through what it does next, such as an empty failure message or a document that fails to open.
std::string toolsReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Runs a command line, its standard output going to the file out.
bool toolsRun(const std::string& command, const std::filesystem::path& out)
{
    // Error output joins standard output in the file, which lets the assertions print the tool's
    // own messages when it fails. A program the shell cannot find also gives a non-zero status and
    // so returns false. The redirection binds to the last command of a compound line such as "cd X
    // && tool".
    return std::system((command + " > '" + out.string() + "' 2>&1").c_str()) == 0;
}

/// Triangles per geometry (in document order) after repairs.
std::vector<std::pair<std::string, std::size_t>> toolsTriangles(domCOLLADA* root)
{
    std::vector<std::pair<std::string, std::size_t>> out;
    // A new entry starts only when the id differs from the last one, so the primitives of one
    // geometry have to be visited one after another to be summed together. A geometry without
    // primitives gets no entry, and one without an id is listed under an empty name.
    test::forEachColladaPrimitive(root,
                                  [&](const domGeometry* geometry, BasePrimitive& primitive)
                                  {
                                      const std::string id = geometry->getId() ? geometry->getId() : "";
                                      if (out.empty() || out.back().first != id)
                                          out.emplace_back(id, 0);
                                      const domListOfUInts* triangles = primitive.triangleIndices();
                                      // A triangle takes three corners and each corner takes one
                                      // index per stride step. The "poly" polylist has sides 4, 3
                                      // and 5, which fan into 2 + 1 + 3 = 6 triangles; at stride 2
                                      // that is 36 indices, and 36 / (3 * 2) = 6. A primitive
                                      // without triangle indices adds nothing, but its geometry
                                      // keeps its entry.
                                      if (triangles && primitive.indexStride() > 0)
                                          out.back().second += triangles->getCount() /
                                                               (3 * std::size_t(primitive.indexStride()));
                                  });
    return out;
}

/// The position count of a geometry: its <vertices>' POSITION source.
std::int32_t toolsPositionCount(const domGeometry* geometry)
{
    // A null geometry skips the loop and ends in the -1 below, so a failed lookup shows up as a
    // count mismatch in the caller.
    const domVertices* vertices = geometry ? geometry->getMesh()->getVertices() : nullptr;
    for (std::size_t i = 0; vertices && i < vertices->getInput_array().getCount(); ++i)
    {
        const domInputLocal* input = vertices->getInput_array()[i];
        daeElement* source = input->getSource().getElement();
        // The type check has to come before the static_cast to domSource below, as getElement
        // returns a plain daeElement, or null when the reference does not resolve.
        if (std::string(input->getSemantic()) == "POSITION" && source && source->typeID() == domSource::ID())
        {
            ColladaSourceReader reader;
            static const char* const kNames[] = {"X", "Y", "Z", ""};
            // EXPECT rather than ASSERT, since gtest's fatal assertions can only be used in
            // functions returning void.
            EXPECT_TRUE(reader.init(static_cast<const domSource*>(source), kNames));
            // This counts every position in the source, used or not: "tri" refers only to
            // positions 0 to 4, yet its count is 6.
            return reader.size();
        }
    }
    return -1;
}

// Writes a document with pycollada (triangles, a polylist, a LINEAR and a
// BEZIER channel) and prints what pycollada reads back from it.
const char kPycolladaScript[] = R"PY(
import sys, json, numpy
import collada
from collada import source, geometry, animation
from collada.common import E

out = sys.argv[1]
m = collada.Collada()
pos = numpy.array([0,0,0, 1,0,0, 1,1,0, 0,1,0, 0.5,0.5,1, 2,2,2], dtype=numpy.float32)

g = geometry.Geometry(m, "tri", "tri", [source.FloatSource("tri-pos", pos, ('X','Y','Z'))])
il = source.InputList(); il.addInput(0, 'VERTEX', "#tri-pos")
g.primitives.append(g.createTriangleSet(numpy.array([0,1,2, 0,2,3, 0,1,4]), il, "m1"))
m.geometries.append(g)

g2 = geometry.Geometry(m, "poly", "poly", [source.FloatSource("poly-pos", pos, ('X','Y','Z')),
                                           source.FloatSource("poly-nrm", numpy.array([0,0,1, 1,0,0], dtype=numpy.float32), ('X','Y','Z'))])
il2 = source.InputList(); il2.addInput(0, 'VERTEX', "#poly-pos"); il2.addInput(1, 'NORMAL', "#poly-nrm")
idx = numpy.array([[0,0],[1,0],[2,0],[3,0], [0,1],[1,1],[4,1], [1,0],[2,0],[4,0],[5,1],[3,1]]).flatten()
g2.primitives.append(g2.createPolylist(idx, numpy.array([4,3,5]), il2, "m2"))
m.geometries.append(g2)

def channel(anim_id, target, times, values, interp, tangents=None):
    srcs = [source.FloatSource(anim_id + "-in", numpy.array(times, dtype=numpy.float32), ('TIME',)),
            source.FloatSource(anim_id + "-out", numpy.array(values, dtype=numpy.float32), ('X',)),
            source.NameSource(anim_id + "-interp", numpy.array([interp]*len(times)), ('INTERPOLATION',))]
    inputs = [E.input(semantic="INPUT", source="#" + anim_id + "-in"),
              E.input(semantic="OUTPUT", source="#" + anim_id + "-out"),
              E.input(semantic="INTERPOLATION", source="#" + anim_id + "-interp")]
    if tangents:
        srcs.append(source.FloatSource(anim_id + "-intan", numpy.array(tangents[0], dtype=numpy.float32), ('X', 'Y')))
        srcs.append(source.FloatSource(anim_id + "-outtan", numpy.array(tangents[1], dtype=numpy.float32), ('X', 'Y')))
        inputs += [E.input(semantic="IN_TANGENT", source="#" + anim_id + "-intan"),
                   E.input(semantic="OUT_TANGENT", source="#" + anim_id + "-outtan")]
    for s in srcs:
        s.save()
    node = E.animation(*[s.xmlnode for s in srcs], E.sampler(*inputs, id=anim_id + "-sampler"),
                       E.channel(source="#" + anim_id + "-sampler", target=target), id=anim_id)
    return node

# pycollada reads animations but does not write them: its tree gets them.
m.save()
library = E.library_animations(
    channel("slide", "Box/translate.X", [0, 1, 2.5], [0, 4, -2], "LINEAR"),
    channel("spin", "Box/rotateZ.ANGLE", [0, 2], [0, 90], "BEZIER", ([-0.5, 0, 1.5, 90], [0.5, 0, 2.5, 90])))
m.xmlnode.getroot().insert(1, library)
m.xmlnode.write(out, pretty_print=True)

# What pycollada reads back, one line per geometry and per channel.
back = collada.Collada(out)
for geom in back.geometries:
    triangles = sum(len(prim.triangleset() if hasattr(prim, "triangleset") else prim) for prim in geom.primitives)
    print("geometry", geom.id, triangles, len(geom.primitives[0].vertex))
for anim in back.animations:
    times = anim.sourceById[anim.id + "-in"].data.flatten()
    values = anim.sourceById[anim.id + "-out"].data.flatten()
    print("channel", anim.id, len(times), " ".join("%r %r" % (float(t), float(v)) for t, v in zip(times, values)))
)PY";
} // namespace

TEST(ColladaOtherTools, PycolladaDocumentAgrees)
{
    const test::TempFolder folder("collada_pycollada");
    test::writeFile(folder / "write.py", kPycolladaScript);
    ASSERT_TRUE(toolsRun("/usr/bin/python3 '" + (folder / "write.py").string() + "' '" +
                             (folder / "scene.dae").string() + "'",
                         folder / "report.txt"))
        << toolsReadFile(folder / "report.txt");

    std::map<std::string, std::pair<std::size_t, std::int32_t>> geometries;
    std::map<std::string, std::vector<std::pair<double, double>>> channels;
    std::istringstream report(toolsReadFile(folder / "report.txt"));
    // Fields are separated by any whitespace, so line ends carry no meaning and each record must
    // be read to its exact length. A channel gives its key count first, as in "channel slide 3 0.0
    // 0.0 1.0 4.0 2.5 -2.0", which tells how many time and value pairs follow.
    for (std::string kind, id; report >> kind >> id;)
    {
        if (kind == "geometry")
        {
            std::size_t triangles = 0;
            std::int32_t positions = 0;
            report >> triangles >> positions;
            geometries[id] = {triangles, positions};
        }
        else
        {
            std::size_t keys = 0;
            report >> keys;
            for (std::size_t k = 0; k < keys; ++k)
            {
                double t = 0, v = 0;
                report >> t >> v;
                channels[id].emplace_back(t, v);
            }
        }
    }
    // Fixing the sizes here and again on the loaded side makes a geometry or channel that is
    // absent from either side fail, instead of just not being compared.
    ASSERT_EQ(geometries.size(), 2u);
    ASSERT_EQ(channels.size(), 2u);

    test::ColladaTestDocument document;
    ASSERT_NE(document.openText(toolsReadFile(folder / "scene.dae"), (folder / "scene.dae").string()),
              nullptr);
    // The repairs must run before the triangles are counted, as toolsTriangles describes the
    // repaired document.
    ColladaUtils::fixupDocument(document.root());
    const auto triangles = toolsTriangles(document.root());
    ASSERT_EQ(triangles.size(), 2u);
    for (const auto& [id, count] : triangles)
    {
        SCOPED_TRACE(id);
        // Checked first because operator[] on the map would quietly insert a zero entry for an
        // unknown id.
        ASSERT_EQ(geometries.count(id), 1u);
        EXPECT_EQ(count, geometries[id].first);
        EXPECT_EQ(toolsPositionCount(document.find<domGeometry>(id.c_str())), geometries[id].second);
    }

    const auto walked = test::colladaChannels(document.root());
    ASSERT_EQ(walked.size(), 2u);
    for (const auto& channel : walked)
    {
        const std::string id = channel->channel->getSource().id();
        // The channel names its sampler, and the script builds that id from the animation's:
        // "slide-sampler" has 13 characters, less 8 for the suffix leaves "slide". An id that does
        // not follow the pattern fails the lookup below.
        const std::string animation = id.substr(0, id.size() - std::string("-sampler").size());
        SCOPED_TRACE(animation);
        ASSERT_EQ(channels.count(animation), 1u);
        const auto& keys = channels[animation];
        const AnimCurve& curve = channel->curve;
        EXPECT_EQ(curve.valueCount, 1);
        ASSERT_EQ(curve.keyTimes.size(), std::int32_t(keys.size()));
        ASSERT_EQ(curve.keyValues.size(), std::int32_t(keys.size()));
        for (std::size_t k = 0; k < keys.size(); ++k)
        {
            EXPECT_FLOAT_EQ(curve.keyTimes.floatAt(std::int32_t(k)), float(keys[k].first));
            EXPECT_DOUBLE_EQ(curve.keyValues.valuesAt(std::int32_t(k))[0], keys[k].second);
            double value = 0.0;
            // Linear and Bezier curves both pass through their keys, so evaluating at a key time
            // must give back the key's value, for instance 90 at time 2 for "spin". The tolerance
            // leaves room for rounding in the evaluation. Values between keys are not compared.
            curve.evaluate(float(keys[k].first), 0, value);
            EXPECT_NEAR(value, keys[k].second, 1e-4) << "key " << k;
        }
    }
    // The two channels target one node's translate.X and rotateZ.ANGLE.
    EXPECT_EQ(walked[0]->curve.valueOffset, 0);
    // A COLLADA rotate holds the axis x, y, z and then the angle, so ANGLE is the value at offset
    // 3, while X is the first value of a translate. Indexing by position relies on "slide" being
    // walked before "spin", the order in which the script adds them.
    EXPECT_EQ(walked[1]->curve.valueOffset, 3);
}

// An OBJ file is exported to COLLADA by assimp, and the triangles counted here are compared with
// the face counts assimp itself reports for the exported document.
TEST(ColladaOtherTools, AssimpExportAgrees)
{
    const test::TempFolder folder("collada_assimp");
    // Two materials make two meshes: red with a quad, a triangle and a pentagon, blue with two
    // triangles.
    test::writeFile(folder / "two.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n");
    test::writeFile(folder / "two.obj", "mtllib two.mtl\n"
                                        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 2 2 2\n"
                                        "usemtl red\nf 1 2 3 4\nf 1 2 5\nf 1 2 3 4 6\n"
                                        "usemtl blue\nf 2 6 3\nf 3 4 7\n");
    // Running inside the folder lets the plain file names, and the mtllib reference in the OBJ,
    // resolve there. The output file is opened only after the cd, so its path must be valid from
    // that folder too.
    ASSERT_TRUE(
        toolsRun("cd '" + folder.string() + "' && assimp export two.obj two.dae", folder / "export.txt"))
        << toolsReadFile(folder / "export.txt");
    // The info comes from two.dae, not two.obj, so both sides describe the same document.
    ASSERT_TRUE(toolsRun("cd '" + folder.string() + "' && assimp info two.dae -v", folder / "info.txt"))
        << toolsReadFile(folder / "info.txt");

    // "    0 (name): [vertices / bones / faces | types]", one line per mesh.
    std::vector<std::size_t> faces;
    std::istringstream info(toolsReadFile(folder / "info.txt"));
    // Lines before the mesh heading are ignored, and the first empty line after it ends the list.
    bool inMeshes = false;
    for (std::string line; std::getline(info, line);)
    {
        if (line.find("Meshes:  (name)") != std::string::npos)
        {
            inMeshes = true;
            continue;
        }
        if (!inMeshes)
            continue;
        if (line.empty())
            break;
        const std::size_t open = line.find("): [");
        const std::size_t bar = line.find(" | ");
        if (open == std::string::npos || bar == std::string::npos)
            continue;
        const std::string counts = line.substr(open + 4, bar - open - 4);
        // For "    0 (red): [12 / 0 / 6 | triangle]", counts is "12 / 0 / 6" and the text after
        // the last slash is " 6"; stoul skips the leading space and gives 6.
        faces.push_back(std::stoul(counts.substr(counts.rfind('/') + 1)));
    }
    ASSERT_EQ(faces.size(), 2u) << toolsReadFile(folder / "info.txt");

    test::ColladaTestDocument document;
    ASSERT_NE(document.openText(toolsReadFile(folder / "two.dae"), (folder / "two.dae").string()), nullptr);
    ColladaUtils::fixupDocument(document.root());
    const auto triangles = toolsTriangles(document.root());
    ASSERT_EQ(triangles.size(), faces.size());
    // Meshes are matched by position, not by name, so assimp's list and the document's geometries
    // must come in the same order.
    for (std::size_t i = 0; i < faces.size(); ++i)
        EXPECT_EQ(triangles[i].second, faces[i]) << triangles[i].first;
    // A fixed number, 2 + 1 + 3, so that the test does not rest only on the two sides agreeing
    // with each other.
    EXPECT_EQ(triangles[0].second, 6u) << "a quad, a triangle and a pentagon";
}
