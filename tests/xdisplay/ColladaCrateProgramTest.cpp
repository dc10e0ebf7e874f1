// A COLLADA crate placed as a TSStatic by a level script, as a player's
// folder would hold it: the game program imports it, caches it beside the
// document, and draws it through the game view on a virtual X display; a
// second run draws the same picture from the cache. The crate's visibility
// channel, written as some exporters write it, leaves it shown.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/shotWaits.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

namespace
{
// A textured cube of half-size 1 (24 corners with normals and UVs, 12
// triangles) whose material "crate" samples crate.png, and that picture: one
// colour, so that it shows at any UV. Its node carries a visibility channel
// that keeps it visible.
const char kCrateScript[] = R"PY(
import struct, sys, zlib
import numpy
import collada
from collada import source, geometry, material, scene

folder = sys.argv[1]
def png(rgb, size=4):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    rows = b"".join(b"\x00" + bytes(rgb) * size for _ in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
open(folder + "/art/crate.png", "wb").write(png((200, 100, 50)))

m = collada.Collada()
image = material.CImage("crate-img", "crate.png")
surface = material.Surface("crate-surface", image)
sampler = material.Sampler2D("crate-sampler", surface)
effect = material.Effect("crate-fx", [surface, sampler], "lambert", diffuse=material.Map(sampler, "UVSET0"))
mat = material.Material("crate", "crate", effect)
m.images.append(image)
m.effects.append(effect)
m.materials.append(mat)

positions, normals, uvs, indices = [], [], [], []
for axis in range(3):
    for sign in (-1.0, 1.0):
        normal = [0.0, 0.0, 0.0]
        normal[axis] = sign
        u, v = (axis + 1) % 3, (axis + 2) % 3
        base = len(positions) // 3
        for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            corner = [0.0, 0.0, 0.0]
            corner[axis], corner[u], corner[v] = sign, a * sign, b
            positions += corner
            uvs += [(a + 1) / 2.0, (b + 1) / 2.0]
        normals += normal
        face = len(normals) // 3 - 1
        for t in ((0, 1, 2), (0, 2, 3)):
            for k in t:
                indices += [base + k, face, base + k]
g = geometry.Geometry(m, "crate-geo", "crate-geo", [
    source.FloatSource("crate-pos", numpy.array(positions), ("X", "Y", "Z")),
    source.FloatSource("crate-nrm", numpy.array(normals), ("X", "Y", "Z")),
    source.FloatSource("crate-uv", numpy.array(uvs), ("S", "T"))])
inputs = source.InputList()
inputs.addInput(0, "VERTEX", "#crate-pos")
inputs.addInput(1, "NORMAL", "#crate-nrm")
inputs.addInput(2, "TEXCOORD", "#crate-uv", set="0")
g.primitives.append(g.createTriangleSet(numpy.array(indices), inputs, "skin"))
m.geometries.append(g)
node = scene.Node("crateBox", children=[scene.GeometryNode(g, [scene.MaterialNode("skin", mat, inputs=[])])])
m.scenes.append(scene.Scene("level", [node]))
m.scene = m.scenes[0]
m.write(folder + "/art/crate.dae")

# As some exporters write it: a visibility channel whose target names the
# node's value in upper case, a value the node does not have.
def source(sid, kind, values, param):
    return ('<source id="%s"><%s id="%s-a" count="2">%s</%s><technique_common><accessor source="#%s-a" '
            'count="2"><param type="%s"/></accessor></technique_common></source>' % (sid, kind, sid, values, kind, sid, param))
animation = ('<library_animations><animation id="shown">' + source("shown-in", "float_array", "0 1", "float") +
             source("shown-out", "float_array", "1 1", "float") +
             '<sampler id="shown-s"><input semantic="INPUT" source="#shown-in"/><input semantic="OUTPUT" '
             'source="#shown-out"/></sampler><channel source="#shown-s" target="crateBox/VISIBILITY"/></animation>'
             '</library_animations>')
text = open(folder + "/art/crate.dae").read()
text = text.replace("<library_visual_scenes>", animation + "<library_visual_scenes>", 1)
open(folder + "/art/crate.dae", "w").write(text)
)PY";

// The level: the crate as a TSStatic before the waypoint "Eye" six metres
// away, ghosted to a local client that looks through the waypoint; its
// skin shows the picture self-lit. The import's progress is echoed. The
// picture is taken once the crate and the eye have reached the client, and
// the program quits once it is written.
const char kLevelScript[] =
    "$platform::timeManagerProcessInterval = 16;\n"
    "function updateTSShapeLoadProgress(%value, %message) { echo(\"progress:\" @ %message); }\n"
    "new GuiControlProfile(GuiDefaultProfile);\n"
    "new GuiControlProfile(GuiTooltipProfile);\n"
    "new GuiCanvas(Canvas);\n"
    "new RenderPassManager(DiffuseRenderPassManager);\n"
    "DiffuseRenderPassManager.addManager(new RenderMeshMgr() { renderOrder = 0.5; processAddOrder = 0.5; "
    "});\n"
    "echo(\"set \" @ setLightManager(\"Basic Lighting\"));\n"
    "singleton Material(CrateSkin) { mapTo = \"crate\"; diffuseMap[0] = \"art/crate\"; emissive[0] = true; "
    "};\n"
    "datablock MissionMarkerData(EyeData) {};\n"
    "new TSStatic(Crate) { shapeName = \"art/crate.dae\"; position = \"0 0 0\"; };\n"
    "new WayPoint(Eye) { dataBlock = EyeData; position = \"0 -6 0\"; };\n"
    "function GameConnection::onConnect(%client) { %client.transmitDataBlocks(1); }\n"
    "function GameConnection::onDataBlocksDone(%client, %sequence)\n"
    "{\n"
    "   %client.activateGhosting();\n"
    "   %client.setControlObject(Eye);\n"
    "}\n"
    "function shot()\n"
    "{\n"
    "   screenShot(\"crate\", \"PNG\");\n"
    "   echo(\"shot\");\n"
    "   whenShotWritten(\"crate.png\", quit);\n"
    "}\n"
    "new GameConnection(SceneClient);\n"
    "echo(\"connect '\" @ SceneClient.connectLocal() @ \"'\");\n"
    "Canvas.setContent(new GameTSCtrl(SceneView) { extent = \"800 600\"; });\n"
    "whenGhosted(SceneClient, 2, shot);\n"
    "schedule(60000, 0, quit);\n";

using Pixel = std::array<std::uint8_t, 3>;

struct Shot
{
    Pixel centre{}, corners[4]{};
};

std::optional<Shot> readShot(const fs::path& png)
{
    Shot shot;
    const std::optional<Pixel> centre = test::pixelAt(png, 400, 300);
    if (!centre)
        return std::nullopt;
    shot.centre = *centre;
    const int at[4][2] = {{10, 10}, {790, 10}, {10, 590}, {790, 590}};
    for (int k = 0; k < 4; ++k)
    {
        const std::optional<Pixel> corner = test::pixelAt(png, at[k][0], at[k][1]);
        if (!corner)
            return std::nullopt;
        shot.corners[k] = *corner;
    }
    return shot;
}
} // namespace

TEST(ColladaCrateProgram, ACrateDocumentShowsAsALevelObjectAndComesFromItsCacheNextTime)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the shot cannot be read";
    if (test::runCommand("/usr/bin/python3 -c 'import collada'").status != 0)
        GTEST_SKIP() << "pycollada (python3-collada) is not installed: the crate cannot be written";
    const fs::path folder = test::freshFolder("vorlith_collada_crate");
    const fs::path library = fs::path(test::dataFolder()) / "shadergen" / "shaders";
    fs::create_directories(folder / "shaders");
    fs::copy(library, folder / "shaders", fs::copy_options::recursive);
    fs::create_directories(folder / "art");
    test::writeFile(folder / "crate.py", kCrateScript);
    ASSERT_EQ(test::runCommand("/usr/bin/python3 '" + (folder / "crate.py").string() + "' '" + folder.string() + "'")
                  .status,
              0);
    test::writeFile(folder / "level.cs", test::kShotWaits + kLevelScript);
    const fs::path png = folder / "My Games" / "Vorlith" / "crate.png";

    std::optional<Shot> shots[2];
    for (int round = 0; round < 2; ++round)
    {
        fs::remove(png);
        const test::ProgramRun run = test::runOnVirtualDisplay(folder, "level.cs", "HOME='" + folder.string() + "' ");
        if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
            GTEST_SKIP() << reason;
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(test::hasLine(run.output, "shot")) << run.output;
        // The first run imports the document and caches it; the second reads the cache alone.
        const bool parsed = test::hasLine(run.output, "progress:Parsing XML...");
        EXPECT_EQ(parsed, round == 0) << run.output;
        EXPECT_EQ(test::hasLine(run.output,
                                "Warning: Creating missing visibility animation target: crateBox/VISIBILITY"),
                  round == 0)
            << run.output;
        EXPECT_TRUE(fs::exists(folder / "art" / "crate.cached.dts")) << run.output;
        ASSERT_TRUE(fs::exists(png)) << run.output;
        shots[round] = readShot(png);
        ASSERT_TRUE(shots[round].has_value());
    }
    // The picture's colour fills the centre; the corners show the level's
    // empty background around it.
    const Shot& first = *shots[0];
    const int expected[3] = {200, 100, 50};
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_LE(std::abs(int(first.centre[channel]) - expected[channel]), 10)
            << "channel " << channel << ": " << int(first.centre[channel]);
    for (const Pixel& corner : first.corners)
    {
        EXPECT_EQ(corner, first.corners[0]);
        EXPECT_NE(corner, first.centre);
    }
    EXPECT_EQ(shots[1]->centre, first.centre);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(shots[1]->corners[k], first.corners[k]);
    fs::remove_all(folder);
}
