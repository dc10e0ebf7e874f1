// Materials of a document pycollada writes: each becomes a Material, and a
// script reads back what pycollada itself reads from the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dom/domLibrary_materials.h>

#include "colladaTestDocument.h"
#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "ts/collada/colladaAppMaterial.h"
#include "ts/loader/tsShapeLoader.h"

namespace
{
// Writes three materials, then prints for each what pycollada reads back,
// turned into the Material the engine should make of it.
const char kMaterialScript[] = R"PY(
import re, sys
import numpy
import collada
from collada import material

out = sys.argv[1]
m = collada.Collada()
effects = [
    material.Effect("stone-fx", [], "phong", diffuse=(0.8, 0.6, 0.4, 1.0), specular=(0.5, 0.5, 0.5, 1.0),
                    shininess=0.25, transparency=0.75),
    material.Effect("wood-fx", [], "lambert", diffuse=(0.2, 0.3, 0.4, 1.0), transparency=2.0),
    material.Effect("glass-fx", [], "blinn", diffuse=(0.1, 0.9, 0.5, 1.0), specular=(1.0, 1.0, 1.0, 1.0),
                    shininess=40.0, transparent=(0.3, 0.3, 0.3, 1.0), transparency=1.0,
                    opaque_mode=material.OPAQUE_MODE.RGB_ZERO),
]
names = ["Stone", "box_1_oak", "glass.pane-2"]
for effect, name in zip(effects, names):
    m.effects.append(effect)
    m.materials.append(material.Material(name + "-mat", name, effect))
m.write(out)

f32 = numpy.float32
def ident(text):
    text = re.sub("[^A-Za-z0-9_]", "_", text)
    return "_" + text if text[:1].isdigit() else text

back = collada.Collada(out)
for mat in back.materials:
    fx = mat.effect
    color = [f32(c) for c in (list(fx.diffuse) + [1.0] * 4)[:4]]
    if fx.shadingtype in ("phong", "blinn"):
        power = fx.shininess
    else:
        power = fx.reflectivity
    power = f32(8.0) if power is None else f32(power)
    if power <= 1:
        power = f32(power * f32(128))
    power = min(max(power, f32(1)), f32(128))
    t = f32(1.0) if fx.transparency is None else f32(fx.transparency)
    if fx.transparent is None or fx.opaque_mode == material.OPAQUE_MODE.A_ONE:
        a = f32(1.0) if fx.transparent is None else f32(fx.transparent[3])
        t = f32(f32(1) - a * t)
    else:
        r, g, b = (f32(c) for c in fx.transparent[:3])
        t = f32(f32(r + g + b) / f32(3) * t)
    blend = "None"
    if t == 0:
        color[3] = f32(1)
    elif t > 1:
        color[3], blend = f32(t - 1), "Add"
    elif t < 0:
        color[3], blend = f32(-t), "Sub"
    else:
        color[3], blend = t, "LerpAlpha"
    objectName = ident(mat.name)
    if objectName.lower()[:5] != "box_1":
        objectName = "box_1_" + objectName
    print("\t".join([objectName, mat.name, " ".join("%g" % float(c) for c in color), "%g" % float(power), blend]))
)PY";

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an error.
std::string materialReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

// The Python script writes the document and prints one tab-separated line for each material; the
// engine must then echo the same lines in the same order. Stone: shininess 0.25 becomes 0.25 * 128
// = 32, and transparency 0.75 gives 1 - 0.75 = 0.25, so LerpAlpha. Wood: 1 - 2 = -1, so Sub with
// alpha 1. Glass: the mean of its transparent colour, about 0.3, is the alpha, and shininess 40
// stays as it is.
TEST(ColladaPycolladaMaterial, ScriptReadsWhatPycolladaWrote)
{
    const test::TempFolder folder("collada_materials");
    test::writeFile(folder / "write.py", kMaterialScript);
    // The hyphen is deliberate input: object names are prefixed with box_1, the file name made
    // into an identifier. "Stone" becomes box_1_Stone, while "box_1_oak" already has the prefix
    // and is not given it twice.
    const std::filesystem::path shape = folder / "box-1.dae";
    // Errors go to the same file as the output, so a failing script explains itself in the
    // assertion below.
    const std::string command = "/usr/bin/python3 '" + (folder / "write.py").string() + "' '" +
                                shape.string() + "' > '" + (folder / "expected.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << materialReadFile(folder / "expected.txt");
    std::vector<std::string> expected;
    std::istringstream lines(materialReadFile(folder / "expected.txt"));
    for (std::string line; std::getline(lines, line);)
        expected.push_back(line);
    // Stops here if the script printed too little or something extra. Otherwise two empty lists
    // could compare equal at the end.
    ASSERT_EQ(expected.size(), 3u);

    test::ScriptEngine engine;
    test::SimKernel kernel;
    MaterialManager manager;
    // The source path is static and outlives the test, so the old value is kept and put back once
    // the materials are built.
    const Quenor::Path kept = TSShapeLoader::sourcePath;
    TSShapeLoader::sourcePath = Quenor::Path(shape.string().c_str());
    // The options are shared by the whole process; values left by an earlier import would change
    // what is built.
    ColladaUtils::importOptions().reset();

    test::ColladaTestDocument document;
    ASSERT_NE(document.openText(materialReadFile(shape), shape.string()), nullptr);
    // Runs before any material is read, so that the materials are built from the adjusted
    // document.
    ColladaUtils::fixupDocument(document.root());
    std::vector<std::unique_ptr<ColladaAppMaterial>> materials;
    for (std::size_t i = 0; i < document.root()->getLibrary_materials_array().getCount(); ++i)
    {
        const domLibrary_materials* library = document.root()->getLibrary_materials_array()[i];
        for (std::size_t k = 0; k < library->getMaterial_array().getCount(); ++k)
        {
            materials.push_back(std::make_unique<ColladaAppMaterial>(library->getMaterial_array()[k]));
            EXPECT_NE(
                materials.back()->buildMaterial(Quenor::Path((folder / "materials.cs").string().c_str())),
                nullptr);
        }
    }
    TSShapeLoader::sourcePath = kept;

    // Starts after the building, because every captured line is taken as a result below.
    test::LogCapture log;
    // TAB joins the fields just as the script's "\t".join does. The walk over RootGroup follows
    // the order in which the materials were added, which is library order; objects of other
    // classes are skipped.
    Con::evaluateText("for (%i = 0; %i < RootGroup.getCount(); %i++) {\n"
                      "  %m = RootGroup.getObject(%i);\n"
                      "  if (%m.getClassName() $= \"Material\")\n"
                      "    echo(%m.getName() TAB %m.mapTo TAB %m.diffuseColor[0] TAB %m.specularPower[0] TAB "
                      "%m.translucentBlendOp);\n"
                      "}");
    std::vector<std::string> echoed;
    for (const test::LoggedLine& line : log.lines())
        echoed.push_back(line.text);
    // Comparing whole vectors also catches a missing, extra or reordered material.
    EXPECT_EQ(echoed, expected);
}
