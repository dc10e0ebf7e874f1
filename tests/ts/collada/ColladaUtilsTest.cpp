// The import helpers: image paths, the up-axis change and effect look-ups.
#include <gtest/gtest.h>

#include <string>

#include <dom/domFloat_array.h>
#include <dom/domNode.h>

#include "colladaTestDocument.h"
#include "core/strings/stringTable.h"
#include "math/mMatrix.h"
#include "platform/platformPaths.h"
#include "support/logCapture.h"
#include "ts/collada/colladaUtils.h"

namespace
{
/// The texture path of an image whose <init_from> is uri, for a shape at shapePath.
std::string utilsImagePath(const std::string& uri, const char* shapePath)
{
    test::ColladaTestDocument document;
    EXPECT_NE(document.open("<library_images><image id=\"i\"><init_from>" + uri +
                            "</init_from></image></library_images>"),
              nullptr);
    return ColladaUtils::imagePathFromInitFrom(document.find<domImage>("i"), Quenor::Path(shapePath)).c_str();
}

/// Restores the process-wide options after a test changed them.
struct UtilsOptionsReset
{
    ~UtilsOptionsReset() { ColladaUtils::importOptions().reset(); }
};
} // namespace

TEST(ColladaUtils, ImagePathsResolveBesideTheShape)
{
    const std::string program = Platform::getExecutableDirectory().c_str();
    struct PathCase
    {
        std::string uri;
        const char* shape;
        std::string expected;
    };
    const PathCase cases[] = {
        {"file:///C:/art/wood.png", "art/shapes/box.dae", "wood"},
        {"C:/art/wood.png", "art/shapes/box.dae", "wood"},
        {"/elsewhere/art/wood.png", "art/shapes/box.dae", "wood"},
        {"textures/wood.png", "art/shapes/box.dae", "art/shapes/textures/wood"},
        {"./textures/wood.png", "art/shapes/box.dae", "art/shapes/textures/wood"},
        {"../wood.png", "art/shapes/box.dae", "art/wood"},
        {"wood.png", "art/shapes/box.dae", "wood"},
        {"textures/old%20wood.png", "art/shapes/box.dae", "art/shapes/textures/old wood"},
        {"../../../../wood.png", "art/shapes/box.dae", "wood"},
        {"textures/wood.png", "game:/art/shapes/box.dae", "game:/art/shapes/textures/wood"},
        {"file://" + program + "/art/grass.png", "art/shapes/box.dae", "art/grass"},
        {program + "/art/my%20grass.jpg", "art/shapes/box.dae", "art/my grass"},
    };
    for (const PathCase& c : cases)
    {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(utilsImagePath(c.uri, c.shape), Quenor::Path(c.expected.c_str()).getFullPath().c_str());
    }
}

TEST(ColladaUtils, ImageWithoutFileHasNoPath)
{
    test::ColladaTestDocument document;
    ASSERT_NE(document.open("<library_images><image id=\"i\"><data>00</data></image></library_images>"),
              nullptr);
    EXPECT_TRUE(
        ColladaUtils::imagePathFromInitFrom(document.find<domImage>("i"), Quenor::Path("a/b.dae")).isEmpty());
    EXPECT_TRUE(ColladaUtils::imagePathFromInitFrom(nullptr, Quenor::Path("a/b.dae")).isEmpty());
}

TEST(ColladaUtils, UpAxisTurnsTransformsToZUp)
{
    UtilsOptionsReset reset;
    const float yUp[16] = {-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    const float xUp[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    struct AxisCase
    {
        domUpAxisType axis;
        const float* rotation;
    };
    for (const AxisCase& c : {AxisCase{UPAXISTYPE_Y_UP, yUp}, AxisCase{UPAXISTYPE_X_UP, xUp}})
    {
        SCOPED_TRACE(int(c.axis));
        ColladaUtils::importOptions().upAxis = c.axis;
        MatrixF matrix(true);
        ColladaUtils::applyUpAxis(matrix);
        for (int k = 0; k < 16; ++k)
            EXPECT_FLOAT_EQ(matrix[k], c.rotation[k]) << k;
    }

    // R * M: a translation along the document's up axis becomes one along Z.
    ColladaUtils::importOptions().upAxis = UPAXISTYPE_Y_UP;
    MatrixF moved(true);
    moved.setPosition(Point3F(0, 5, 0));
    ColladaUtils::applyUpAxis(moved);
    EXPECT_FLOAT_EQ(moved.getPosition().z, 5.0f);
    EXPECT_FLOAT_EQ(moved.getPosition().y, 0.0f);

    for (domUpAxisType axis : {UPAXISTYPE_Z_UP, UPAXISTYPE_COUNT})
    {
        ColladaUtils::importOptions().upAxis = axis;
        MatrixF matrix(true);
        matrix.setPosition(Point3F(1, 2, 3));
        const MatrixF before = matrix;
        ColladaUtils::applyUpAxis(matrix);
        EXPECT_TRUE(matrix == before);
    }
}

TEST(ColladaUtils, OptionsStartAtTheirDefaults)
{
    UtilsOptionsReset reset;
    ColladaUtils::ImportOptions& options = ColladaUtils::importOptions();
    EXPECT_EQ(&options, &ColladaUtils::importOptions());
    options.upAxis = UPAXISTYPE_X_UP;
    options.unit = 3.0f;
    options.matNamePrefix = "p_";
    options.reset();
    EXPECT_EQ(options.upAxis, UPAXISTYPE_COUNT);
    EXPECT_FLOAT_EQ(options.unit, -1.0f);
    EXPECT_EQ(options.lodType, ColladaUtils::ImportOptions::DetectDTS);
    EXPECT_EQ(options.singleDetailSize, 2);
    EXPECT_TRUE(options.matNamePrefix.isEmpty());
}

TEST(ColladaUtils, EffectLookUps)
{
    test::ColladaTestDocument document;
    ASSERT_NE(document.open(
                  "<library_images><image id=\"img\"><init_from>t.png</init_from></image></library_images>"
                  "<library_effects>"
                  "<effect id=\"constant\"><profile_COMMON><technique sid=\"t\"><constant><emission>"
                  "<color>1 1 1 1</color></emission></constant></technique></profile_COMMON></effect>"
                  "<effect id=\"lambert\"><profile_COMMON><technique sid=\"t\"><lambert><diffuse>"
                  "<color>1 0 0 1</color></diffuse></lambert></technique></profile_COMMON></effect>"
                  "<effect id=\"phong\"><profile_COMMON><technique sid=\"t\"><phong><diffuse>"
                  "<texture texture=\"img\" texcoord=\"UV\"/></diffuse><specular><color>1 1 1 1</color>"
                  "</specular></phong></technique></profile_COMMON></effect>"
                  "<effect id=\"blinn\"><profile_COMMON><technique sid=\"t\"><blinn><specular>"
                  "<color>1 1 1 1</color></specular></blinn></technique></profile_COMMON></effect>"
                  "<effect id=\"glsl\"><profile_GLSL><technique sid=\"t\"><pass/></technique>"
                  "</profile_GLSL></effect>"
                  "</library_effects>"),
              nullptr);
    const domEffect* constant = document.find<domEffect>("constant");
    const domEffect* lambert = document.find<domEffect>("lambert");
    const domEffect* phong = document.find<domEffect>("phong");
    const domEffect* blinn = document.find<domEffect>("blinn");
    const domEffect* glsl = document.find<domEffect>("glsl");
    ASSERT_TRUE(constant && lambert && phong && blinn && glsl);

    EXPECT_NE(ColladaUtils::findCommonProfile(constant), nullptr);
    EXPECT_EQ(ColladaUtils::findCommonProfile(glsl), nullptr);
    EXPECT_EQ(ColladaUtils::findCommonProfile(nullptr), nullptr);
    EXPECT_EQ(ColladaUtils::findDiffuse(constant), nullptr);
    EXPECT_EQ(ColladaUtils::findSpecular(constant), nullptr);
    EXPECT_NE(ColladaUtils::findDiffuse(lambert), nullptr);
    EXPECT_EQ(ColladaUtils::findSpecular(lambert), nullptr);
    EXPECT_NE(ColladaUtils::findDiffuse(phong), nullptr);
    EXPECT_NE(ColladaUtils::findSpecular(phong), nullptr);
    EXPECT_NE(ColladaUtils::findSpecular(blinn), nullptr);
    EXPECT_EQ(ColladaUtils::findDiffuse(glsl), nullptr);
    // A texture naming an image, not a sampler parameter, has no sampler.
    EXPECT_EQ(ColladaUtils::findTextureSampler(phong, ColladaUtils::findDiffuse(phong)), nullptr);
    EXPECT_EQ(ColladaUtils::findTextureSampler(lambert, ColladaUtils::findDiffuse(lambert)), nullptr);
    EXPECT_EQ(ColladaUtils::findTextureSampler(phong, nullptr), nullptr);
    EXPECT_TRUE(ColladaUtils::findSamplerImagePath(phong, nullptr, Quenor::Path("a/b.dae")).isEmpty());
}

TEST(ColladaUtils, BadDocumentsAreRefused)
{
    const std::string head =
        "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
        "version=\"1.4.1\">";
    std::string deep = head;
    for (int i = 0; i < 600; ++i)
        deep += "<node>";
    struct BadCase
    {
        const char* what;
        std::string text;
        const char* error;
    };
    const BadCase cases[] = {
        {"malformed", head + "<library_geometries><geometry></library_geometries></COLLADA>", nullptr},
        {"truncated", head + "<library_images><image id=\"i\"><init_f", nullptr},
        // collada-dom itself would never return from this one.
        {"an unknown element cut off",
         head + "<library_effects><effect id=\"fx\"><profile_COMMON><tech sid=\"t\">"
                "<phong><diffuse><text",
         nullptr},
        {"nested too deeply", deep, "Error: Could not parse bad.dae: elements are nested too deeply (line 1)"},
        {"COLLADA 1.5",
         "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2008/03/COLLADASchema\" "
         "version=\"1.5.0\"><library_geometries/></COLLADA>",
         "Error: Trying to load an invalid COLLADA version for this DOM build!"},
        {"empty", "", nullptr},
    };
    for (const BadCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        test::ColladaTestDocument document;
        test::LogCapture log;
        EXPECT_EQ(document.openText(c.text, "bad.dae"), nullptr);
        ASSERT_FALSE(log.lines().empty());
        if (c.error)
            EXPECT_TRUE(log.contains(c.error)) << log.lines().front().text;
        else
            EXPECT_EQ(log.lines().front().text.rfind("Error: Could not parse bad.dae: ", 0), 0u)
                << log.lines().front().text;
    }
}

TEST(ColladaUtils, ScopedIdsNameElementsWithoutTheirMembers)
{
    test::ColladaTestDocument document;
    ASSERT_NE(document.open(
                  "<library_animations><animation id=\"holder\"><source id=\"s\"><float_array id=\"arr\" "
                  "count=\"10\">1 2 3</float_array></source></animation></library_animations>"
                  "<library_effects><effect id=\"fx\"><profile_COMMON><newparam sid=\"stone.png-sampler\">"
                  "<float>1</float></newparam><technique sid=\"c\"><lambert/></technique></profile_COMMON>"
                  "</effect></library_effects><library_visual_scenes><visual_scene id=\"vs\"><node "
                  "id=\"node1\"><rotate sid=\"rot\">0 0 1</rotate></node></visual_scene>"
                  "</library_visual_scenes>"),
              nullptr);
    daeElement* root = document.root();
    daeElement* array = document.find<domFloat_array>("arr");
    daeElement* rotate = document.find<domNode>("node1")->getRotate_array()[0];
    daeElement* effect = document.find<domEffect>("fx");
    struct Case
    {
        const char* sid;
        daeElement* container;
        daeElement* found;
    };
    // Indices and members past the values the element holds name the element.
    const Case cases[] = {{"arr(5)", root, array},       {"arr(2)", root, array},
                          {"node1/rot.W", root, rotate}, {"node1/rot(9)(9)", root, rotate},
                          {"node1/rot", root, rotate},   {"nothing.X", root, nullptr},
                          {"nothing(1)", root, nullptr}, {"", root, nullptr},
                          {".X", root, nullptr},         {"arr", nullptr, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(ColladaUtils::resolveSid(c.sid, c.container), c.found) << c.sid;
    const daeElement* sampler = ColladaUtils::resolveSid("stone.png-sampler", effect);
    ASSERT_NE(sampler, nullptr);
    EXPECT_STREQ(sampler->getElementName(), "newparam");
    EXPECT_EQ(ColladaUtils::resolveSid("stone.png-sampler(3)", effect), sampler);
    EXPECT_EQ(ColladaUtils::resolveSid(nullptr, root), nullptr);
}
