// The import tools' script functions: a document's scene summary on a tree
// control, and its lights created as level objects at their nodes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "lighting/advanced/advancedLightManager.h"
#include "module/moduleTestSupport.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "ts/collada/colladaAppNode.h"
#include "ts/collada/colladaUtils.h"

namespace fs = std::filesystem;

namespace
{
// The root element is left open for the caller to close. It carries no <asset>, so the unit 1 and
// the axis Z_AXIS expected below are what the tools report when the document says nothing about
// them.
const char kHeader[] = "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
                       "version=\"1.4.1\">";

class ColladaImportToolsTest : public ::testing::Test
{
protected:
    // The import options outlive the fixture, so anything a script call put there is taken back
    // before the next test.
    void TearDown() override
    {
        ColladaUtils::importOptions().reset();
        fs::remove_all(mRoot);
    }
    std::string full(const std::string& name) const { return "c:" + (mRoot / name).string(); }
    // Runs script text and hands back its result as text, which is why numbers and truth values
    // are compared as strings below. Text without a return statement is run for its effect.
    static std::string eval(const std::string& text)
    {
        return Con::evaluateText(text.c_str()).getText();
    }

    // The order matters: members are built downwards and destroyed upwards, so the script engine
    // and the kernel are there before the scene managers and the lighting and go after them.
    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    // The game's lighting, whose records on each light keep its falloff.
    AdvancedLightManager mLighting;
    fs::path mRoot = test::freshFolder("collada_tools");
};
} // namespace

TEST_F(ColladaImportToolsTest, SceneSummaryOfOneBox)
{
    std::string positions;
    // The three bits of k are the coordinates of a unit cube's corners: k = 5 gives 1 0 1 and k =
    // 6 gives 0 1 1.
    for (int k = 0; k < 8; ++k)
        positions += std::to_string(k & 1) + " " + std::to_string((k >> 1) & 1) + " " + std::to_string(k >> 2) + " ";
    std::string corners;
    // Twelve triangles over neighbouring corner numbers, wrapping at eight, so k = 7 gives 7 0 1.
    // They do not form the faces of a box; the summary needs their number and not their shape.
    for (int k = 0; k < 12; ++k)
        corners += std::to_string(k % 8) + " " + std::to_string((k + 1) % 8) + " " + std::to_string((k + 2) % 8) + " ";
    test::writeFile(mRoot / "box.dae",
                    std::string(kHeader) +
                        "<library_geometries><geometry id=\"g\"><mesh><source id=\"p\"><float_array id=\"pa\" "
                        "count=\"24\">" +
                        positions +
                        "</float_array><technique_common><accessor source=\"#pa\" count=\"8\" stride=\"3\">"
                        "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" "
                        "type=\"float\"/></accessor></technique_common></source><vertices id=\"v\"><input "
                        "semantic=\"POSITION\" source=\"#p\"/></vertices><triangles count=\"12\"><input "
                        "semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>" +
                        corners +
                        "</p></triangles><lines count=\"5\"><input semantic=\"VERTEX\" source=\"#v\" "
                        "offset=\"0\"/><p>0 1 1 2 2 3 3 4 4 5</p></lines></mesh></geometry></library_geometries>"
                        "<library_visual_scenes><visual_scene id=\"s\"><node id=\"Box\" name=\"Box\">"
                        "<instance_geometry url=\"#g\"/></node></visual_scene></library_visual_scenes></COLLADA>");
    eval("new GuiTreeViewCtrl(ImportTree);");
    // The control has to exist before the call, which finds it by name and leaves its results on
    // it as the fields read below.
    EXPECT_EQ(eval("return enumColladaForImport(\"" + full("box.dae") + "\", ImportTree);"), "1");
    EXPECT_EQ(eval("return ImportTree._nodeCount;"), "1");
    EXPECT_EQ(eval("return ImportTree._meshCount;"), "1");
    // The twelve triangles count; the five segments of the <lines> element in the same mesh add
    // nothing.
    EXPECT_EQ(eval("return ImportTree._polygonCount;"), "12");
    // The primitives name no material and the document defines none.
    EXPECT_EQ(eval("return ImportTree._materialCount;"), "0");
    EXPECT_EQ(eval("return ImportTree._animCount;"), "0");
    EXPECT_EQ(eval("return ImportTree._unit;"), "1");
    EXPECT_EQ(eval("return ImportTree._upAxis;"), "Z_AXIS");

    // A current cache stands in for the document: nothing to list.
    test::writeFile(mRoot / "box.cached.dts", "cache");
    // The cache was written after the document and holds a plain word that is no shape, so the
    // answer 0 does not come from anything read out of it.
    EXPECT_EQ(eval("return enumColladaForImport(\"" + full("box.dae") + "\", ImportTree);"), "0");
    test::LogCapture log;
    // The cache is still in place here, so the note about the missing control shows that the
    // control is looked up even when the document would not be listed.
    EXPECT_EQ(eval("return enumColladaForImport(\"" + full("box.dae") + "\", NoSuchTree);"), "0");
    EXPECT_TRUE(log.contains("enumColladaScene::Could not find GuiTreeViewCtrl 'NoSuchTree'"));
    // The control was made by script, so it is deleted by script while the engine and the kernel
    // still exist.
    eval("ImportTree.delete();");
}

TEST_F(ColladaImportToolsTest, LightsBecomeLevelObjectsAtTheirNodes)
{
    test::writeFile(mRoot / "lights.dae",
                    std::string(kHeader) +
                        "<library_lights><light id=\"sun\"><technique_common><directional><color>0.5 0.25 1"
                        "</color></directional></technique_common></light><light id=\"lamp\"><technique_common>"
                        "<point><color>1 1 1</color><constant_attenuation>1</constant_attenuation>"
                        "<linear_attenuation>0</linear_attenuation><quadratic_attenuation>0"
                        "</quadratic_attenuation></point></technique_common></light></library_lights>"
                        "<library_visual_scenes><visual_scene id=\"s\"><node id=\"Sun\" name=\"Sun\">"
                        "<instance_light url=\"#sun\"/></node><node id=\"lamp-1\"><translate>0 0 0"
                        "</translate><instance_light url=\"#lamp\"/></node></visual_scene>"
                        "</library_visual_scenes></COLLADA>");
    // The base light stands away from the origin and the lamp's node at it, so the base light's
    // offset shows in the lamp's final position.
    eval("new SimGroup(MissionGroup); new PointLight(BaseLight) { position = \"10 0 0\"; };");
    test::LogCapture log;
    EXPECT_EQ(eval("return loadColladaLights(\"" + full("lights.dae") + "\", \"\", BaseLight);"), "1");
    // The class follows the kind of light: a directional one has no level object of its own kind
    // here and becomes a SpotLight, while a point light becomes a PointLight.
    EXPECT_TRUE(log.contains("Adding <directional> light \"Sun\" as a SpotLight"));
    // This node has an id and no name, so the id lamp-1 serves as the name. A hyphen would read as
    // a minus sign in script, hence the underscore.
    EXPECT_TRUE(log.contains("Adding <point> light \"lamp_1\" as a PointLight"));
    EXPECT_EQ(eval("return Sun.getClassName();"), "SpotLight");
    // COLLADA light colours have three parts; the fourth is filled in with 1.
    EXPECT_EQ(eval("return Sun.color;"), "0.5 0.25 1 1");
    // The script compares the two ids itself and returns 1 for equal.
    EXPECT_EQ(eval("return Sun.getGroup() == MissionGroup.getId();"), "1");
    // The node's name is made a script name for the light.
    EXPECT_EQ(eval("return lamp_1.getClassName();"), "PointLight");
    // Word 0 of the transform is x: 0 from the node plus 10 from the base light.
    EXPECT_EQ(eval("return getWord(lamp_1.getTransform(), 0);"), "10");
    // A directional light keeps the default falloff; a point light its own.
    EXPECT_EQ(eval("return Sun.attenuationRatio;"), "0 1 1");
    // The three numbers are the constant, linear and quadratic attenuation from the document, in
    // that order. They differ from the default 0 1 1, so the test can tell them apart.
    EXPECT_EQ(eval("return lamp_1.attenuationRatio;"), "1 0 0");
    eval("MissionGroup.delete(); BaseLight.delete();");
}

// Each node of a chain instances the next one twice, so a walk that follows
// every instance meets 2^16 copies of the last one: the copies stop at their
// bound, with one note, in the scene summary and in the lights alike.
TEST_F(ColladaImportToolsTest, InstancesThatDoubleAtEachLevelStopAtTheBoundOfCopies)
{
    // One copy of n0, two of n1 and so on up to 65536 of n16 would make 131071 copies, well past
    // the bound of 16384.
    constexpr int kLevels = 16;
    std::string nodes;
    for (int k = 0; k < kLevels; ++k)
        nodes += "<node id=\"n" + std::to_string(k) + "\" name=\"n" + std::to_string(k) + "\"><instance_node url=\"#n" +
                 std::to_string(k + 1) + "\"/><instance_node url=\"#n" + std::to_string(k + 1) + "\"/></node>";
    // The last node ends the chain and carries the light, so a light is met when a walk gets all
    // the way down.
    nodes += "<node id=\"n" + std::to_string(kLevels) + "\" name=\"leaf\"><instance_light url=\"#lamp\"/></node>";
    // The chain lies in <library_nodes>, outside the scene, so its nodes enter the scene as
    // instances below top and count as copies.
    test::writeFile(mRoot / "doubling.dae",
                    std::string(kHeader) +
                        "<library_lights><light id=\"lamp\"><technique_common><point><color>1 1 1</color>"
                        "</point></technique_common></light></library_lights><library_nodes>" +
                        nodes +
                        "</library_nodes><library_visual_scenes><visual_scene id=\"s\"><node id=\"top\" "
                        "name=\"top\"><instance_node url=\"#n0\"/></node></visual_scene>"
                        "</library_visual_scenes></COLLADA>");
    const std::string note = "': the scene already holds 16384 copies of instanced nodes";
    // Counts the lines that begin with the fixed opening and end with the note. The node named in
    // between depends on the order of the walk and is left open. The size check comes before the
    // subtraction, which would wrap round for a shorter line.
    const auto notes = [&note](const test::LogCapture& log)
    {
        std::size_t found = 0;
        for (const test::LoggedLine& line : log.lines())
            found += line.text.rfind("Skipping the nodes below '", 0) == 0 && line.text.size() > note.size() &&
                     line.text.compare(line.text.size() - note.size(), note.size(), note) == 0;
        return found;
    };

    eval("new GuiTreeViewCtrl(ImportTree);");
    {
        test::LogCapture log;
        // Reaching the bound is no failure: the call still reports success with the part of the
        // tree it has.
        EXPECT_EQ(eval("return enumColladaForImport(\"" + full("doubling.dae") + "\", ImportTree);"), "1");
        // The top node and the copies.
        EXPECT_EQ(eval("return ImportTree._nodeCount;"), "16385");
        // One note for the whole walk, although a great many instances are turned away after the
        // bound is reached.
        EXPECT_EQ(notes(log), 1u);
    }
    eval("ImportTree.delete();");

    eval("new SimGroup(MissionGroup);");
    {
        test::LogCapture log;
        EXPECT_EQ(eval("return loadColladaLights(\"" + full("doubling.dae") + "\", \"\", \"\");"), "1");
        // How many lights appear depends on how many of the allowed copies are the last node, so a
        // range is checked: at least one, and no more than there can be copies.
        const std::int32_t lights = std::stoi(eval("return MissionGroup.getCount();"));
        EXPECT_GT(lights, 0);
        EXPECT_LE(lights, 16384);
        EXPECT_GE(notes(log), 1u);
    }
    // The count of copies is shared between documents. It has to fall back to 0 when the trees are
    // gone, or the next document would start with part of its bound used up.
    EXPECT_EQ(ColladaAppNode::liveCopies(), 0);
    eval("MissionGroup.delete();");
}
