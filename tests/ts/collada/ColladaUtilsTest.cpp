// The import helpers: image paths, the up-axis change and effect look-ups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // The document lives only for this call, so the path is handed back as a string of its own.
    test::ColladaTestDocument document;
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
    // that gives one back. The uri goes into the XML as it is, so it must not hold characters that
    // need escaping.
    EXPECT_NE(document.open("<library_images><image id=\"i\"><init_from>" + uri +
                            "</init_from></image></library_images>"),
              nullptr);
    return ColladaUtils::imagePathFromInitFrom(document.find<domImage>("i"), Quenor::Path(shapePath)).c_str();
}

/// Restores the process-wide options after a test changed them.
struct UtilsOptionsReset
{
    // A destructor also runs when an ASSERT leaves the test early, so changed options cannot leak
    // into the next test.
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
    // Full paths outside the program's folder keep only the file's name. Relative ones with a
    // folder start at the shape's: "../wood.png" from art/shapes gives art/wood. A bare name stays
    // bare, and so does one whose steps up lead out of the root, as four do from art/shapes. In
    // every case the extension is dropped, and %20 turns into a blank.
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
        // The expected text goes through Path as well, so both sides are written in the same form.
        EXPECT_EQ(utilsImagePath(c.uri, c.shape), Quenor::Path(c.expected.c_str()).getFullPath().c_str());
    }
}

TEST(ColladaUtils, ImageWithoutFileHasNoPath)
{
    // The image carries its data inside the document and has no <init_from>, so there is no file
    // to name. The result is an empty path, the same as for no image at all.
    test::ColladaTestDocument document;
    ASSERT_NE(document.open("<library_images><image id=\"i\"><data>00</data></image></library_images>"),
              nullptr);
    EXPECT_TRUE(
        ColladaUtils::imagePathFromInitFrom(document.find<domImage>("i"), Quenor::Path("a/b.dae")).isEmpty());
    EXPECT_TRUE(ColladaUtils::imagePathFromInitFrom(nullptr, Quenor::Path("a/b.dae")).isEmpty());
}

TEST(ColladaUtils, UpAxisTurnsTransformsToZUp)
{
    // The options are shared by the whole process, and this test sets the up axis several times.
    UtilsOptionsReset reset;
    // In row order this takes (x, y, z) to (-x, z, y): the document's Y becomes Z, and X is
    // negated so that the result stays a rotation and not a mirror image.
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
        // Starting from the identity, the result is the rotation itself and can be compared
        // element by element.
        MatrixF matrix(true);
        ColladaUtils::applyUpAxis(matrix);
        for (int k = 0; k < 16; ++k)
            EXPECT_FLOAT_EQ(matrix[k], c.rotation[k]) << k;
    }

    // R * M: a translation along the document's up axis becomes one along Z.
    ColladaUtils::importOptions().upAxis = UPAXISTYPE_Y_UP;
    MatrixF moved(true);
    moved.setPosition(Point3F(0, 5, 0));
    // The rotation has to stand on the left to move the position: (0, 5, 0) becomes (0, 0, 5).
    // Multiplied on the right it would leave the position at (0, 5, 0).
    ColladaUtils::applyUpAxis(moved);
    EXPECT_FLOAT_EQ(moved.getPosition().z, 5.0f);
    EXPECT_FLOAT_EQ(moved.getPosition().y, 0.0f);

    // Z is already up, and UPAXISTYPE_COUNT is the value the options hold when no axis was set.
    // Neither may touch the matrix, so the comparison is exact.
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
    // Both calls have to give the same object; otherwise a change made through one reference would
    // be lost to the import's other callers.
    EXPECT_EQ(&options, &ColladaUtils::importOptions());
    options.upAxis = UPAXISTYPE_X_UP;
    options.unit = 3.0f;
    options.matNamePrefix = "p_";
    // Three options were changed before this, so their checks show that reset() brings them back.
    // The detail type and size were left alone and are only checked for their defaults.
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
    // One effect for each shading model, with colours and textures spread so that each look-up has
    // a case that finds something and one that does not. The last effect has only a GLSL profile.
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
    // The look-ups below also accept null for some arguments, so an effect missing from the
    // document could pass for a correct "not found" if the test went on.
    ASSERT_TRUE(constant && lambert && phong && blinn && glsl);

    EXPECT_NE(ColladaUtils::findCommonProfile(constant), nullptr);
    // An effect without a common profile gives null, the same as no effect. The diffuse look-up on
    // this effect further down gives null as well.
    EXPECT_EQ(ColladaUtils::findCommonProfile(glsl), nullptr);
    EXPECT_EQ(ColladaUtils::findCommonProfile(nullptr), nullptr);
    EXPECT_EQ(ColladaUtils::findDiffuse(constant), nullptr);
    // <constant> has no specular part in the schema, and neither has <lambert>, so null is the
    // right answer for both and no sign of a bad document.
    EXPECT_EQ(ColladaUtils::findSpecular(constant), nullptr);
    EXPECT_NE(ColladaUtils::findDiffuse(lambert), nullptr);
    EXPECT_EQ(ColladaUtils::findSpecular(lambert), nullptr);
    EXPECT_NE(ColladaUtils::findDiffuse(phong), nullptr);
    EXPECT_NE(ColladaUtils::findSpecular(phong), nullptr);
    EXPECT_NE(ColladaUtils::findSpecular(blinn), nullptr);
    EXPECT_EQ(ColladaUtils::findDiffuse(glsl), nullptr);
    // A texture naming an image, not a sampler parameter, has no sampler.
    EXPECT_EQ(ColladaUtils::findTextureSampler(phong, ColladaUtils::findDiffuse(phong)), nullptr);
    // The diffuse of this effect is a plain colour, so there is no texture to follow to a sampler.
    EXPECT_EQ(ColladaUtils::findTextureSampler(lambert, ColladaUtils::findDiffuse(lambert)), nullptr);
    EXPECT_EQ(ColladaUtils::findTextureSampler(phong, nullptr), nullptr);
    // The path look-up answers with an empty path where the others answer with null, so callers
    // test isEmpty().
    EXPECT_TRUE(ColladaUtils::findSamplerImagePath(phong, nullptr, Quenor::Path("a/b.dae")).isEmpty());
}

TEST(ColladaUtils, BadDocumentsAreRefused)
{
    // Leaves the COLLADA element open; a case adds its own ending or is cut off on purpose.
    const std::string head =
        "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
        "version=\"1.4.1\">";
    std::string deep = head;
    for (int i = 0; i < 600; ++i)
        deep += "<node>";
    // Where error is null, only the start of the message is checked, so the wording of the reason
    // is free to change.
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
        // A new capture for each case, so the first line in it belongs to this document.
        test::LogCapture log;
        // The name given here is the one that has to appear in the messages.
        EXPECT_EQ(document.openText(c.text, "bad.dae"), nullptr);
        // A refusal without a message would leave the user with no reason. The test also has to
        // stop here, as front() below needs at least one line.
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
    // The array declares ten values and holds three, and the rotate holds three of its four. That
    // makes arr(5) and the rotate's W members that the document names but does not have.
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
    // A null found means that nothing may be found.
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
    // A member or index is cut off before the look-up and never checked against the values: arr(5)
    // gives the array just as arr(2) does. A text with nothing before the member, such as ".X",
    // names no element, and without a container nothing is searched.
    for (const Case& c : cases)
        EXPECT_EQ(ColladaUtils::resolveSid(c.sid, c.container), c.found) << c.sid;
    // The dot belongs to the sid here. Cut at the dot, the text would ask for "stone" and find
    // nothing, so the whole text has to be tried as a sid too.
    const daeElement* sampler = ColladaUtils::resolveSid("stone.png-sampler", effect);
    ASSERT_NE(sampler, nullptr);
    EXPECT_STREQ(sampler->getElementName(), "newparam");
    // An index after such a sid is still taken off, while the dot inside the sid stays.
    EXPECT_EQ(ColladaUtils::resolveSid("stone.png-sampler(3)", effect), sampler);
    EXPECT_EQ(ColladaUtils::resolveSid(nullptr, root), nullptr);
}

namespace
{
/// An element as a failure shows it: its name, id, sid and its parent's.
std::string sidIndexShown(daeElement* element)
{
    if (!element)
        return "null";
    // The root has no parent, and an element may have no id; both show as empty text, as a null
    // pointer must not reach a std::string.
    daeElement* parent = element->getParentElement();
    return std::string(element->getElementName()) + " id=" + (element->getID() ? element->getID() : "") +
           " sid=" + element->getAttribute("sid") + " in " + (parent ? parent->getElementName() : "") + " sid=" +
           (parent ? parent->getAttribute("sid") : "");
}

/// Every text of an id and one or two sids of the document, with and
/// without a member, and a few forms the index leaves to the library.
std::vector<std::string> sidIndexTexts(daeElement* root)
{
    // Gathered from the document as it is now, so a call after a change also covers sids that are
    // new.
    std::vector<std::string> ids, sids;
    std::vector<daeElement*> pending{root};
    // The list grows while it is walked, which visits the whole tree level by level. It goes by
    // index because push_back may move the vector and would leave an iterator dangling.
    for (std::size_t k = 0; k < pending.size(); ++k)
    {
        if (pending[k]->getID())
            ids.push_back(pending[k]->getID());
        // An element without the attribute and one with an empty sid look the same here: neither
        // has a sid.
        const std::string sid = pending[k]->getAttribute("sid");
        if (!sid.empty())
            sids.push_back(sid);
        const daeTArray<daeSmartRef<daeElement>> children = pending[k]->getChildren();
        for (std::size_t c = 0; c < children.getCount(); ++c)
            pending.push_back(children[c]);
    }
    // A sid that no element has, so that paths which fail at their first, second or last part are
    // compared too.
    sids.push_back("none");
    std::vector<std::string> texts = {"./a",  "n//a", "n/",    "/a",   "none/a",
                                      "n/a.b/c", "n/(1)", "fx.png/a", "fx.png/a.X"};
    // The first part of a path may be a sid as well as an id, so both kinds are tried in that
    // place.
    std::vector<std::string> firsts = ids;
    firsts.insert(firsts.end(), sids.begin(), sids.end());
    // Each pair gives three texts and one more for every sid as a third part. With 4 first parts
    // and 3 sids that is 4 * 3 * (3 + 3) = 72, besides the nine forms above, so the document has
    // to stay small.
    for (const std::string& id : firsts)
        for (const std::string& first : sids)
        {
            texts.push_back(id + "/" + first);
            texts.push_back(id + "/" + first + ".X");
            texts.push_back(id + "/" + first + "(1)(2)");
            for (const std::string& second : sids)
                texts.push_back(id + "/" + first + "/" + second);
        }
    return texts;
}
} // namespace

// The index finds, for every text, what the library's resolver finds: the
// first element of a sid breadth first below the part before (itself
// first), in documents where one sid stands at several depths and places,
// inside techniques and on elements with ids; and again after elements
// are given sids, added with them or lose them.
TEST(ColladaUtils, TheSidIndexFindsWhatTheResolverFinds)
{
    test::ColladaTestDocument document;
    ASSERT_NE(document.open(
                  "<library_effects><effect id=\"fx.png\"><profile_COMMON><newparam sid=\"a\"><float>1</float>"
                  "</newparam><technique sid=\"b\"><lambert/></technique></profile_COMMON></effect>"
                  "</library_effects><library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\" sid=\"n\">"
                  "<translate sid=\"c\">0 0 0</translate><node id=\"m\" sid=\"a\"><node sid=\"b\"><rotate "
                  "sid=\"c\">0 0 1 0</rotate></node><scale sid=\"b\">1 1 1</scale></node><node sid=\"b\">"
                  "<node sid=\"a\"/><translate sid=\"c\">1 0 0</translate></node><node id=\"k\"><node sid=\"m\">"
                  "<translate sid=\"a\">0 1 0</translate></node></node><extra><technique profile=\"OTHER\">"
                  "<visibility sid=\"v\">1</visibility><any sid=\"a\"/></technique></extra></node>"
                  "</visual_scene></library_visual_scenes>"),
              nullptr);
    daeElement* root = document.root();
    // The root, a node of an id, a node of a sid that is also an id, an
    // element without children in another library, and one of a sid.
    domNode* k = document.find<domNode>("k");
    daeElement* technique = document.find<domNode>("n")->getExtra_array()[0]->getTechnique_array()[0];
    // Where the search starts can change what is found, so each text is tried from all of these.
    // The chain of children leads from the effect through its profile and its newparam to the
    // <float>.
    daeElement* containers[] = {
        root, k, k->getNode_array()[0],
        document.find<domEffect>("fx.png")->getChildren()[0]->getChildren()[0]->getChildren()[0],
        technique->getChildren()[1]};
    // These two checks guard the positions used above: a change to the document that shifts the
    // children would otherwise quietly test other elements.
    ASSERT_EQ(containers[3]->getChildren().getCount(), 0u);
    ASSERT_EQ(containers[4]->getAttribute("sid"), "a");
    // One index serves both rounds. Whatever it keeps from the first has to be right again in the
    // second, which a new index would not show.
    ColladaUtils::SidIndex index;
    auto compare = [&](const char* when)
    {
        // The texts are built from the document at each call, so the second round includes the
        // sids given in between.
        for (const std::string& text : sidIndexTexts(root))
            for (daeElement* container : containers)
            {
                daeElement* found = index.resolve(text.c_str(), container);
                // The library's resolver walks the document itself and so gives the right answer
                // after any change, without being told of it.
                daeElement* expected = ColladaUtils::resolveSid(text.c_str(), container);
                EXPECT_EQ(found, expected) << text << " from " << sidIndexShown(container) << " " << when << ": "
                                           << sidIndexShown(found) << " for " << sidIndexShown(expected);
            }
    };
    compare("as read");

    domNode* m = document.find<domNode>("m");
    // Nearer than the ones found before, a new sid, one given to an
    // element that had another, and one taken away.
    daeElement* added = m->add("translate");
    ASSERT_NE(added, nullptr);
    // The new translate is a direct child of m, while the rotate with sid "c" lies one level
    // deeper. "m/c" found the rotate in the first round and has to find the new element now.
    added->setAttribute("sid", "c");
    // The index does not watch the document: each change of a sid has to be reported, here after
    // the attribute is set.
    index.sidChanged(added, "c");
    daeElement* extra = k->add("extra");
    daeElement* other = extra ? extra->add("technique") : nullptr;
    ASSERT_NE(other, nullptr);
    other->setAttribute("profile", "OTHER");
    // This sid was nowhere in the document before, so the index has to take up a name it has not
    // seen.
    other->setAttribute("sid", "new");
    index.sidChanged(other, "new");
    daeElement* scale = m->getScale_array()[0];
    // A changed sid is reported twice: under its old name, read before it is overwritten, and
    // under the new one afterwards. Without the first report "m/b" could still give the scale,
    // which is now called "m".
    index.sidChanged(scale, scale->getAttribute("sid"));
    scale->setAttribute("sid", "m");
    index.sidChanged(scale, "m");
    daeElement* translate = document.find<domNode>("n")->getTranslate_array()[0];
    // Only the old name is reported, as there is no new one. "n/c" used to find this translate and
    // now has to reach the one added under m, the first "c" on the next level.
    index.sidChanged(translate, translate->getAttribute("sid"));
    translate->setAttribute("sid", "");
    compare("changed");
}
