// Document repairs, a fixture per step, and a second run that changes nothing.
#include <gtest/gtest.h>

#include <string>

#include <dae/daeSIDResolver.h>
#include <dom/domAnimation.h>
#include <dom/domAnimation_clip.h>
#include <dom/domLibrary_animation_clips.h>
#include <dom/domLibrary_animations.h>
#include <dom/domNode.h>

#include "colladaTestDocument.h"
#include "support/logCapture.h"
#include "ts/collada/colladaUtils.h"

namespace
{
// Wraps the given markup in a common profile without checking it. The argument may therefore hold
// more than a technique: the "good" effect puts two <newparam> elements in front of one.
std::string fixupEffect(const std::string& id, const std::string& technique)
{
    return "<effect id=\"" + id + "\"><profile_COMMON>" + technique + "</profile_COMMON></effect>";
}

// The argument lands in the texture attribute, which should name a sampler's sid. Passing an image
// id such as "img1" instead produces the broken form that the repair looks for.
std::string fixupTexturedPhong(const std::string& texture)
{
    return "<technique sid=\"common\"><phong><diffuse><texture texture=\"" + texture +
           "\" texcoord=\"UV\"/></diffuse></phong></technique>";
}

/// Runs every repair again: the document must come out as it went in.
void expectSecondRunChangesNothing(test::ColladaTestDocument& document)
{
    // This snapshot is the state after the first repair, so callers must have run fixupDocument
    // themselves. Called on an unrepaired document, the check would fail on the first real repair.
    const std::string before = document.text();
    // Two empty strings would compare equal and hide a failed write. An ASSERT in a helper returns
    // from the helper alone, so the calling test carries on after it.
    ASSERT_FALSE(before.empty());
    ColladaUtils::fixupDocument(document.root());
    // Compares the document's text alone. Warnings logged by the second run are not looked at,
    // which is why callers count log lines before coming here.
    EXPECT_EQ(document.text(), before);
}
} // namespace

// Two effects share one image: "fx" names the image directly and must gain a sampler and a
// surface, while "good" already has the full chain and serves as the control that must stay as
// written.
TEST(ColladaFixup, DiffuseTextureNamingAnImageGainsASampler)
{
    test::ColladaTestDocument document;
    test::LogCapture log;
    // A failed open ends the test here, before the root is handed to the repair.
    ASSERT_NE(
        document.open(
            "<library_images><image id=\"img1\"><init_from>wood.png</init_from></image></library_images>"
            "<library_effects>" +
            fixupEffect("fx", fixupTexturedPhong("img1")) +
            fixupEffect("good", "<newparam sid=\"s-surface\"><surface type=\"2D\"><init_from>img1</init_from>"
                                "</surface></newparam><newparam sid=\"s-sampler\"><sampler2D><source>"
                                "s-surface</source></sampler2D></newparam>" +
                                    fixupTexturedPhong("s-sampler")) +
            "</library_effects>"),
        nullptr);
    ColladaUtils::fixupDocument(document.root());
    EXPECT_TRUE(
        log.contains("Warning: Fixup fx <diffuse>.<texture> pointing at <image> instead of <sampler2D>"));
    // The same message with the other effect's id, so a repair that fires on every textured effect
    // is caught.
    EXPECT_FALSE(
        log.contains("Warning: Fixup good <diffuse>.<texture> pointing at <image> instead of <sampler2D>"));

    domEffect* effect = document.find<domEffect>("fx");
    ASSERT_NE(effect, nullptr);
    const domCommon_color_or_texture_type* diffuse = ColladaUtils::findDiffuse(effect);
    ASSERT_NE(diffuse, nullptr);
    // The new sids come from the image id: "img1" gives "img1-sampler" for the sampler and
    // "img1-surface" for the surface, and the texture now names the first.
    EXPECT_STREQ(diffuse->getTexture()->getTexture(), "img1-sampler");
    const domProfile_COMMON* profile = ColladaUtils::findCommonProfile(effect);
    // An ASSERT, because the next two lines index entries 0 and 1. The order is fixed as well:
    // sampler first, then surface, although the sampler refers to the surface.
    ASSERT_EQ(profile->getNewparam_array().getCount(), 2u);
    EXPECT_STREQ(profile->getNewparam_array()[0]->getSid(), "img1-sampler");
    EXPECT_STREQ(profile->getNewparam_array()[1]->getSid(), "img1-surface");
    // Follows the repaired chain the way a reader of the material would: texture to sampler,
    // sampler to surface, surface to image. This shows that the new sids link up, beyond being
    // spelled as expected.
    const domFx_sampler2D_common* sampler = ColladaUtils::findTextureSampler(effect, diffuse);
    ASSERT_NE(sampler, nullptr);
    EXPECT_STREQ(sampler->getSource()->getValue(), "img1-surface");
    // A bare file name yields just "wood": the extension is dropped and the shape's directory
    // "art" is not put in front. The next check expects the same for a shape without a directory.
    EXPECT_STREQ(ColladaUtils::findSamplerImagePath(effect, sampler, Quenor::Path("art/box.dae")).c_str(),
                 "wood");
    EXPECT_STREQ(ColladaUtils::findSamplerImagePath(effect, sampler, Quenor::Path("box.dae")).c_str(),
                 "wood");

    domEffect* good = document.find<domEffect>("good");
    // Still the two parameters it was written with; a repair that added its own pair would make
    // this four.
    EXPECT_EQ(ColladaUtils::findCommonProfile(good)->getNewparam_array().getCount(), 2u);
    EXPECT_STREQ(ColladaUtils::findDiffuse(good)->getTexture()->getTexture(), "s-sampler");
    expectSecondRunChangesNothing(document);
}

// Covers one URI that needs a repair and two that must pass through untouched, a relative one and
// an absolute one.
TEST(ColladaFixup, ImageUrisAreRewritten)
{
    // A URI whose file name was read as the authority keeps its text.
    test::ColladaTestDocument document;
    test::LogCapture log;
    ASSERT_NE(document.open("<library_images>"
                            "<image id=\"host\"><init_from>file://stone.png</init_from></image>"
                            "<image id=\"fine\"><init_from>textures/grass.png</init_from></image>"
                            "<image id=\"full\"><init_from>file:///art/grass.png</init_from></image>"
                            "</library_images>"),
              nullptr);
    ColladaUtils::fixupDocument(document.root());
    EXPECT_TRUE(log.contains("Warning: Fixup invalid URI in host: \"file://stone.png\""));
    // originalStr gives the URI as it was set, not resolved against the document's base, so the
    // expected text stays independent of where the test runs.
    EXPECT_EQ(document.find<domImage>("host")->getInit_from()->getValue().originalStr(), "stone.png");
    EXPECT_EQ(document.find<domImage>("fine")->getInit_from()->getValue().originalStr(),
              "textures/grass.png");
    EXPECT_EQ(document.find<domImage>("full")->getInit_from()->getValue().originalStr(),
              "file:///art/grass.png");
    // One line in total, so neither of the two valid images was reported.
    EXPECT_EQ(log.lines().size(), 1u);
    expectSecondRunChangesNothing(document);
}

TEST(ColladaFixup, BackslashImageUrisReachTheirFiles)
{
    // collada-dom would give a URI holding a backslash no text at all: the
    // text of <init_from> elements reaches it with '/' instead, nothing else
    // in the document changes, and the warning names the written text.
    test::ColladaTestDocument document;
    test::LogCapture log;
    // Backslashes are planted where they must survive: the author, an escaped <init_from> inside
    // the comments text, an image's name attribute and an XML comment. The "ref" image writes its
    // backslashes as a decimal and a hexadecimal character reference, which a search for the plain
    // character in the file text would miss.
    ASSERT_NE(document.open("<asset><contributor><author>STUDIO\\artist</author>"
                            "<comments>&lt;init_from&gt;keep\\this&lt;/init_from&gt;</comments>"
                            "</contributor></asset>"
                            "<library_images>"
                            "<image id=\"wood\" name=\"a\\b\"><init_from>textures\\wood.png</init_from></image>"
                            "<image id=\"stone\"><!-- old\\name --><init_from>..\\stone.png</init_from></image>"
                            "<image id=\"ref\"><init_from>textures&#92;sub&#x5c;grass.png</init_from></image>"
                            "<image id=\"tool\"><init_from>file:///C:\\art\\tool.png</init_from></image>"
                            "</library_images>"),
              nullptr);
    ColladaUtils::fixupDocument(document.root());
    const Quenor::Path shape("art/shapes/box.dae");
    struct ImageCase
    {
        // The image id, the URI text expected after loading and repair, and the image path
        // expected for the shape. The last is written relative and made full before the
        // comparison.
        const char* id;
        const char* uri;
        const char* path;
    };
    // Paths are worked out from the shape's directory "art/shapes". For "stone", ".." leaves "art"
    // and the extension goes, giving "art/stone". The "tool" URI starts at a drive, so just its
    // file name is kept.
    for (const ImageCase& c : {ImageCase{"wood", "textures/wood.png", "art/shapes/textures/wood"},
                               ImageCase{"stone", "../stone.png", "art/stone"},
                               ImageCase{"ref", "textures/sub/grass.png", "art/shapes/textures/sub/grass"},
                               ImageCase{"tool", "file:///C:/art/tool.png", "tool"}})
    {
        SCOPED_TRACE(c.id);
        const domImage* image = document.find<domImage>(c.id);
        ASSERT_NE(image, nullptr);
        // The drive case keeps its scheme and three slashes; the separators are the one thing that
        // changed.
        EXPECT_EQ(image->getInit_from()->getValue().originalStr(), c.uri);
        // Both sides are compared as full paths, so a result that is merely relative would not
        // match.
        EXPECT_STREQ(ColladaUtils::imagePathFromInitFrom(image, shape).c_str(),
                     Quenor::Path(c.path).getFullPath().c_str());
    }
    // The doubled backslash is C++ escaping; the attribute holds a single one.
    EXPECT_STREQ(document.find<domImage>("wood")->getName(), "a\\b");
    const domAsset::domContributor* contributor = document.root()->getAsset()->getContributor_array()[0];
    EXPECT_STREQ(contributor->getAuthor()->getValue(), "STUDIO\\artist");
    // The entities have been decoded by now, so this text looks like an <init_from> element. It
    // was character data in the file, and its backslash must remain.
    EXPECT_STREQ(contributor->getComments()->getValue(), "<init_from>keep\\this</init_from>");
    // Each rewritten image is still reported, once, by the text it was written with.
    for (const char* line : {"Warning: Fixup invalid URI in wood: \"textures\\wood.png\"",
                             "Warning: Fixup invalid URI in stone: \"..\\stone.png\"",
                             "Warning: Fixup invalid URI in ref: \"textures\\sub\\grass.png\"",
                             "Warning: Fixup invalid URI in tool: \"file:///C:\\art\\tool.png\""})
        EXPECT_TRUE(log.contains(line)) << line;
    // Four images, four lines: the planted backslashes elsewhere caused no report.
    EXPECT_EQ(log.lines().size(), 4u);
    expectSecondRunChangesNothing(document);
}

// The opaque attribute is filled in for documents from certain exporters, and there only where
// <transparent> leaves it out.
TEST(ColladaFixup, KnownToolsGetOpaqueRgbZero)
{
    // "plain" lacks the attribute and is the candidate for repair, "stated" sets its own value,
    // which must win, and "none" has no <transparent> at all, so the repair has to cope with the
    // missing element.
    const std::string effects =
        "<library_effects>" +
        fixupEffect("plain", "<technique sid=\"t\"><lambert><transparent><color>1 1 1 1</color></transparent>"
                             "</lambert></technique>") +
        fixupEffect("stated",
                    "<technique sid=\"t\"><phong><transparent opaque=\"A_ONE\"><color>1 1 1 1</color>"
                    "</transparent></phong></technique>") +
        fixupEffect("none", "<technique sid=\"t\"><blinn/></technique>") + "</library_effects>";
    struct ToolCase
    {
        const char* tool;
        // Whether the tool's name makes the repair run; the expected attribute, warning and line
        // count below all follow from it.
        bool repaired;
    };
    // A version number after the name does not prevent a match. The last case repeats the first
    // tool's name in lower case and expects no repair, so the comparison has to respect case.
    for (const ToolCase& c :
         {ToolCase{"Google SketchUp 7.0.10247", true}, ToolCase{"FBX COLLADA exporter", true},
          ToolCase{"Illusoft Collada Exporter", true}, ToolCase{"FCollada 3.05", true},
          ToolCase{"Blender 2.79", false}, ToolCase{"google sketchup", false}})
    {
        SCOPED_TRACE(c.tool);
        test::ColladaTestDocument document;
        test::LogCapture log;
        // The tool is named in the second contributor, and the first has no <authoring_tool>, so
        // looking at the first contributor alone would find nothing.
        ASSERT_NE(
            document.open(std::string("<asset><contributor><author>x</author></contributor><contributor>"
                                      "<authoring_tool>") +
                          c.tool + "</authoring_tool></contributor></asset>" + effects),
            nullptr);
        ColladaUtils::fixupDocument(document.root());
        const domProfile_COMMON* plain = ColladaUtils::findCommonProfile(document.find<domEffect>("plain"));
        const domProfile_COMMON* stated = ColladaUtils::findCommonProfile(document.find<domEffect>("stated"));
        domCommon_transparent_type* plainTransparent = plain->getTechnique()->getLambert()->getTransparent();
        domCommon_transparent_type* statedTransparent = stated->getTechnique()->getPhong()->getTransparent();
        // Asks whether the attribute is set rather than what it reads as, since an unset attribute
        // can still return a value. The value is checked below for the repaired cases.
        EXPECT_EQ(plainTransparent->isAttributeSet("opaque"), c.repaired);
        if (c.repaired)
        {
            EXPECT_EQ(plainTransparent->getOpaque(), FX_OPAQUE_ENUM_RGB_ZERO);
        }
        // Holds for every tool: a value given in the document is not overwritten, even where the
        // repair runs.
        EXPECT_EQ(statedTransparent->getOpaque(), FX_OPAQUE_ENUM_A_ONE);
        EXPECT_EQ(log.contains(
                      "Warning: Setting <transparent> \"opaque\" attribute to RGB_ZERO for plain <effect>"),
                  c.repaired);
        // At most one line per document, so "stated" and "none" are passed over silently.
        EXPECT_EQ(log.lines().size(), c.repaired ? 1u : 0u);
        expectSecondRunChangesNothing(document);
    }
}

// Four skins that differ in matrix or weights go through the checks. Where <joints> and
// <vertex_weights> name different joint sources, the first is pointed at the source of the second.
TEST(ColladaFixup, SkinsAreCheckedAndJointSourcesShared)
{
    test::ColladaTestDocument document;
    test::LogCapture log;
    // Both sources list the same single joint, "Bone", one as names and the other as id
    // references. They differ in id and array type, so swapping one for the other keeps the joint
    // list.
    const std::string names =
        "<source id=\"names\"><Name_array id=\"names-a\" count=\"1\">Bone</Name_array>"
        "<technique_common><accessor source=\"#names-a\" count=\"1\"><param name=\"JOINT\" "
        "type=\"name\"/></accessor></technique_common></source>";
    const std::string ids = "<source id=\"ids\"><IDREF_array id=\"ids-a\" count=\"1\">Bone</IDREF_array>"
                            "<technique_common><accessor source=\"#ids-a\" count=\"1\"><param name=\"JOINT\" "
                            "type=\"IDREF\"/></accessor></technique_common></source>";
    // Each skin starts out mismatched: <joints> reads "#ids" and <vertex_weights> reads "#names".
    // With weights false the second element is left out, so there is nothing to match against.
    auto skin = [&](const std::string& id, const std::string& matrix, bool weights)
    {
        return "<controller id=\"" + id + "\"><skin source=\"#g\"><bind_shape_matrix>" + matrix +
               "</bind_shape_matrix>" + names + ids +
               "<joints><input semantic=\"JOINT\" source=\"#ids\"/></joints>" +
               (weights
                    ? "<vertex_weights count=\"0\"><input semantic=\"JOINT\" source=\"#names\" offset=\"0\"/>"
                      "</vertex_weights>"
                    : "") +
               "</skin></controller>";
    };
    // The third row of the "flat" matrix is all zeros, so its determinant is 0 and it has no
    // inverse. "short" gives 4 values instead of 16.
    ASSERT_NE(
        document.open("<library_controllers>" + skin("good", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", true) +
                      skin("flat", "1 0 0 0 0 1 0 0 0 0 0 0 0 0 0 1", true) + skin("short", "1 0 0 0", true) +
                      skin("loose", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", false) + "</library_controllers>"),
        nullptr);
    ColladaUtils::fixupDocument(document.root());
    EXPECT_TRUE(log.contains("Warning: <bind_shape_matrix> in flat <controller> is not invertible (may cause "
                             "problems with skinning)"));
    EXPECT_TRUE(log.contains(
        "Warning: <bind_shape_matrix> in short <controller> has fewer than 16 values (ignored)"));
    EXPECT_TRUE(
        log.contains("Warning: <skin> in loose <controller> has <joints> but no <vertex_weights> (ignored)"));
    // The matrix of "good" is the identity and its weights are present, so it adds no line even
    // though its joint source is changed: that change is made silently.
    EXPECT_EQ(log.lines().size(), 3u);
    // A bad matrix does not stop the joint source from being shared, so "flat" and "short" are
    // expected to change just as "good" does.
    for (const char* id : {"good", "flat", "short"})
    {
        SCOPED_TRACE(id);
        const domInputLocal* joint =
            document.find<domController>(id)->getSkin()->getJoints()->getInput_array()[0];
        EXPECT_EQ(joint->getSource().originalStr(), "#names");
    }
    // Without <vertex_weights> there is no other source to adopt, so the reference stays as
    // written.
    EXPECT_EQ(document.find<domController>("loose")
                  ->getSkin()
                  ->getJoints()
                  ->getInput_array()[0]
                  ->getSource()
                  .originalStr(),
              "#ids");
    expectSecondRunChangesNothing(document);
}

// With no clip in the document, one clip is made to play the animations, and those lacking an id
// get one so that the clip can refer to them.
TEST(ColladaFixup, UnclippedAnimationsGainOneCyclicClip)
{
    test::ColladaTestDocument document;
    test::LogCapture log;
    // Three top-level animations spread over two libraries, two of them without an id, plus a
    // nested "inner". The node at the end occupies an id of the generated form on purpose, to
    // force a collision.
    ASSERT_NE(document.open("<library_animations><animation><animation id=\"inner\"/></animation>"
                            "<animation id=\"spin\"/></library_animations>"
                            "<library_animations><animation/></library_animations>"
                            "<library_nodes><node id=\"dummy-animation-id2\"/></library_nodes>"),
              nullptr);
    ColladaUtils::fixupDocument(document.root());
    EXPECT_TRUE(log.contains("Warning: Creating cyclic animation clip to hold all animations"));
    // The library did not exist either, so the repair creates it; the ASSERT guards the index on
    // the next line.
    ASSERT_EQ(document.root()->getLibrary_animation_clips_array().getCount(), 1u);
    const domLibrary_animation_clips* clips = document.root()->getLibrary_animation_clips_array()[0];
    ASSERT_EQ(clips->getAnimation_clip_array().getCount(), 1u);
    const domAnimation_clip* clip = clips->getAnimation_clip_array()[0];
    EXPECT_STREQ(clip->getId(), "dummy_ambient_clip");
    EXPECT_STREQ(clip->getName(), "ambient");
    EXPECT_DOUBLE_EQ(clip->getStart(), 0.0);
    EXPECT_DOUBLE_EQ(clip->getEnd(), 0.0);
    // Four <animation> elements but three instances: "inner" belongs to its parent and is not
    // listed by itself.
    ASSERT_EQ(clip->getInstance_animation_array().getCount(), 3u);
    // The expected ids fit numbering by position across both libraries: position 0 gives id0,
    // position 1 keeps its own "spin", and position 2 would give id2, which the node holds, so the
    // next number, 3, is used.
    EXPECT_EQ(clip->getInstance_animation_array()[0]->getUrl().originalStr(), "#dummy-animation-id0");
    EXPECT_EQ(clip->getInstance_animation_array()[1]->getUrl().originalStr(), "#spin");
    EXPECT_EQ(clip->getInstance_animation_array()[2]->getUrl().originalStr(), "#dummy-animation-id3")
        << "a number no element uses";
    // A URL text alone could dangle. Resolving it shows that the generated id was really put on an
    // element of the document.
    EXPECT_NE(clip->getInstance_animation_array()[0]->getUrl().getElement(), nullptr);
    EXPECT_NE(clip->getInstance_animation_array()[2]->getUrl().getElement(), nullptr);
    ASSERT_EQ(clip->getExtra_array().getCount(), 1u);
    const domTechnique* technique = clip->getExtra_array()[0]->getTechnique_array()[0];
    EXPECT_STREQ(technique->getProfile(), "Quenor");
    // getChild is not a const method, hence the cast; nothing is modified through it.
    daeElement* cyclic = const_cast<domTechnique*>(technique)->getChild("cyclic");
    ASSERT_NE(cyclic, nullptr);
    EXPECT_EQ(cyclic->getCharData(), "1");
    // Also shows that the clip just made counts as an existing one, so the second run adds no
    // other.
    expectSecondRunChangesNothing(document);
}

// Animation "b" is in no clip, yet nothing is added: one clip anywhere in the document is enough
// to switch the catch-all off.
TEST(ColladaFixup, AnExistingClipStopsTheCatchAll)
{
    test::ColladaTestDocument document;
    test::LogCapture log;
    ASSERT_NE(
        document.open("<library_animations><animation id=\"a\"/><animation id=\"b\"/></library_animations>"
                      "<library_animation_clips><animation_clip id=\"walk\" start=\"0\" end=\"1\">"
                      "<instance_animation url=\"#a\"/></animation_clip></library_animation_clips>"),
        nullptr);
    ColladaUtils::fixupDocument(document.root());
    // No output of any kind, so the skipped step does not report itself.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(document.root()->getLibrary_animation_clips_array()[0]->getAnimation_clip_array().getCount(),
              1u);
}

// A channel that drives a node's visibility needs an element with that sid to point at. The node
// "Box" has none, so one is made and both channels must end up on it.
TEST(ColladaFixup, VisibilityChannelsGainTheirTarget)
{
    const std::string sampler = "<source id=\"t\"><float_array id=\"ta\" count=\"1\">0</float_array></source>"
                                "<sampler id=\"smp\"><input semantic=\"INPUT\" source=\"#t\"/></sampler>";
    // Two channels of one target: the second is repaired as the first was.
    // A target as written names no sid the repair made, so each channel
    // naming it is pointed at that one.
    const struct
    {
        const char* target;
        // How many warnings the two channels cause together. With "Box/visibility" the first
        // repair creates the sid and the second channel then resolves, giving 1. With
        // "Box/VISIBILITY" the new lower-case sid does not match the written target, so the second
        // channel is reported too, giving 2.
        std::size_t notes;
    } cases[] = {{"Box/visibility", 1}, {"Box/VISIBILITY", 2}};
    for (const auto& [target, notes] : cases)
    {
        SCOPED_TRACE(target);
        test::ColladaTestDocument document;
        test::LogCapture log;
        const std::string channel = std::string("<channel source=\"#smp\" target=\"") + target + "\"/>";
        // The channels sit in an animation inside another, so the repair has to descend. "Lamp"
        // carries a <visibility> without a sid, which must not be taken for the one that "Box"
        // lacks.
        ASSERT_NE(
            document.open("<library_animations><animation id=\"outer\"><animation id=\"a\">" + sampler +
                          channel + channel +
                          "</animation></animation></library_animations>"
                          "<library_visual_scenes><visual_scene id=\"s\"><node id=\"Box\"/>"
                          "<node id=\"Lamp\"><extra><technique profile=\"MAX3D\"><visibility>1</visibility>"
                          "</technique></extra></node></visual_scene></library_visual_scenes>"),
            nullptr);
        ColladaUtils::fixupDocument(document.root());
        std::size_t said = 0;
        // Adds 1 for each line that matches in full, including the target in the spelling used by
        // the document.
        for (const test::LoggedLine& line : log.lines())
            said +=
                line.text == std::string("Warning: Creating missing visibility animation target: ") + target;
        EXPECT_EQ(said, notes);
        domNode* box = document.find<domNode>("Box");
        // One <extra> even when two warnings were logged: the second channel reuses the element
        // made for the first.
        ASSERT_EQ(box->getExtra_array().getCount(), 1u);
        const domTechnique* technique = box->getExtra_array()[0]->getTechnique_array()[0];
        EXPECT_STREQ(technique->getProfile(), "FCOLLADA");
        daeElement* visibility = const_cast<domTechnique*>(technique)->getChild("visibility");
        ASSERT_NE(visibility, nullptr);
        EXPECT_EQ(visibility->getAttribute("sid"), "visibility");
        EXPECT_EQ(daeSidRef("Box/visibility", box).resolve().elt, visibility);
        // Sids are matched by case, which is why the upper-case target has to be rewritten and
        // cannot simply be left to resolve.
        EXPECT_EQ(daeSidRef("Box/VISIBILITY", box).resolve().elt, nullptr);
        // Driven by the channels, which now name the value made for them.
        const domChannel_Array& channels = document.root()
                                               ->getLibrary_animations_array()[0]
                                               ->getAnimation_array()[0]
                                               ->getAnimation_array()[0]
                                               ->getChannel_array();
        // Both channels are still there, so a repair may not merge or drop the duplicate. They are
        // reached through "outer" and then "a".
        ASSERT_EQ(channels.getCount(), 2u);
        for (std::size_t k = 0; k < channels.getCount(); ++k)
        {
            EXPECT_STREQ(channels[k]->getTarget(), "Box/visibility") << k;
            // Resolves from the channel itself, so this checks the whole way from the rewritten
            // text to the element, not just the spelling.
            EXPECT_EQ(daeSidRef(channels[k]->getTarget(), channels[k]).resolve().elt, visibility) << k;
        }
        expectSecondRunChangesNothing(document);
    }
}

// When the node already holds a <visibility> that merely lacks a sid, that element is completed in
// place and no second one is made.
TEST(ColladaFixup, AVisibilityValueOfTheNodeGetsItsSid)
{
    test::ColladaTestDocument document;
    test::LogCapture log;
    // The first channel can be repaired. The second has a source that names nothing as well as a
    // missing node, and the third has a good source but still no node "Gone", so both conditions
    // for skipping are exercised.
    ASSERT_NE(
        document.open("<library_animations><animation id=\"a\">"
                      "<source id=\"t\"><float_array id=\"ta\" count=\"1\">0</float_array></source>"
                      "<sampler id=\"smp\"><input semantic=\"INPUT\" source=\"#t\"/></sampler>"
                      "<channel source=\"#smp\" target=\"Lamp/visibility\"/>"
                      "<channel source=\"#nowhere\" target=\"Gone/visibility\"/>"
                      "<channel source=\"#smp\" target=\"Gone/visibility\"/></animation></library_animations>"
                      "<library_visual_scenes><visual_scene id=\"s\">"
                      "<node id=\"Lamp\"><extra><technique profile=\"MAX3D\"><visibility>1</visibility>"
                      "</technique></extra></node></visual_scene></library_visual_scenes>"),
        nullptr);
    ColladaUtils::fixupDocument(document.root());
    EXPECT_TRUE(log.contains("Warning: Creating missing visibility animation target: Lamp/visibility"));
    std::size_t created = 0;
    // rfind with position 0 can match just at the start, so this counts the lines that begin with
    // the warning, whatever target follows.
    for (const test::LoggedLine& line : log.lines())
        created += line.text.rfind("Warning: Creating missing visibility", 0) == 0;
    EXPECT_EQ(created, 1u) << "unresolved nodes and sources are skipped";
    domNode* lamp = document.find<domNode>("Lamp");
    // Still the one <extra> the document came with, in contrast to "Box" above, where the repair
    // had to add it.
    ASSERT_EQ(lamp->getExtra_array().getCount(), 1u);
    daeElement* visibility = lamp->getDescendant("visibility");
    ASSERT_NE(visibility, nullptr);
    EXPECT_EQ(visibility->getAttribute("sid"), "visibility");
    // The two skipped channels are still unresolved here, and the second run must leave them alone
    // again.
    expectSecondRunChangesNothing(document);
}
