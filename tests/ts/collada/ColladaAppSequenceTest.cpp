// Animation clips of short COLLADA documents: their times, frame rates and
// flags, and the curves their channels bind to what they animate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <dom/domAnimation.h>
#include <dom/domAnimation_clip.h>
#include <dom/domChannel.h>
#include <dom/domFloat_array.h>
#include <dom/domLibrary_animation_clips.h>
#include <dom/domLookat.h>
#include <dom/domNode.h>
#include <dom/domSkew.h>
#include <dom/domTranslate.h>

#include "colladaTestDocument.h"
#include "support/logCapture.h"
#include "ts/collada/colladaAppNode.h"
#include "ts/collada/colladaAppSequence.h"

namespace
{
/// Node "node1" with a translate, a rotate, a matrix, a look-at and a skew, and an array
/// "arr" that claims ten values and holds three.
const char kScene[] = "<library_visual_scenes><visual_scene id=\"scene\"><node id=\"node1\" sid=\"node1\">"
                      "<translate sid=\"translate\">1 2 3</translate><rotate sid=\"rot\">0 0 1 0</rotate>"
                      "<matrix sid=\"mat\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>"
                      "<lookat sid=\"look\">0 0 0 0 1 0 0 0 1</lookat><skew sid=\"sk\">0 1 0 0 0 1 0</skew></node>"
                      "<node id=\"body.2\"><translate sid=\"t\">0 0 0</translate></node></visual_scene>"
                      "</library_visual_scenes>";

/// An <animation> of id driving target with one value per key.
std::string sequenceAnimation(const std::string& id, const std::string& times, int keys,
                              const std::string& target, const std::string& values = "")
{
    // Given values are used as they stand, so the text must hold as many numbers as there are
    // keys. Without them the values count up from zero: three keys give 0 1 2.
    std::string output = values;
    if (output.empty())
        for (int k = 0; k < keys; ++k)
            output += std::to_string(k) + " ";
    // Every id inside is built from the animation's id, so several animations can share a
    // document: for a they are a-in, a-ina, a-out, a-outa and a-s. The sampler has no
    // INTERPOLATION input, which makes the curves linear, and the expected values in the tests
    // depend on that.
    const std::string count = std::to_string(keys);
    return "<animation id=\"" + id + "\"><source id=\"" + id + "-in\"><float_array id=\"" + id +
           "-ina\" count=\"" + count + "\">" + times +
           "</float_array><technique_common><accessor source=\"#" + id + "-ina\" count=\"" + count +
           "\"><param name=\"TIME\" type=\"float\"/></accessor></technique_common></source>" +
           "<source id=\"" + id + "-out\"><float_array id=\"" + id + "-outa\" count=\"" + count + "\">" +
           output + "</float_array><technique_common><accessor source=\"#" + id + "-outa\" count=\"" + count +
           "\"><param type=\"float\"/></accessor></technique_common></source>" + "<sampler id=\"" + id +
           "-s\"><input semantic=\"INPUT\" source=\"#" + id + "-in\"/><input semantic=\"OUTPUT\" source=\"#" +
           id + "-out\"/></sampler><channel source=\"#" + id + "-s\" target=\"" + target + "\"/></animation>";
}

/// A clip "clip" over the animations, with the attributes and extra given.
std::string sequenceClip(const std::string& animations, const std::string& attributes = "",
                         const std::string& extra = "")
{
    std::string instances;
    std::size_t at = 0;
    // The clip has to instance each animation, so the ids are picked out of the text itself. The
    // search string is 15 characters long, which puts the position on the first character of the
    // id, and the id ends at the next quote. This needs id to be the first attribute of each
    // animation. Nested animations and ones without a channel are found as well.
    while ((at = animations.find("<animation id=\"", at)) != std::string::npos)
    {
        at += 15;
        instances +=
            "<instance_animation url=\"#" + animations.substr(at, animations.find('"', at) - at) + "\"/>";
    }
    return std::string(kScene) + "<library_animations>" + animations +
           "</library_animations><library_animation_clips><animation_clip id=\"clip\" " + attributes + ">" +
           instances + extra + "</animation_clip></library_animation_clips>";
}

domAnimation_clip* sequenceFirstClip(domCOLLADA* root)
{
    // Null is given for a document without a library or with an empty one, so the arrays are not
    // indexed past their end.
    if (!root || !root->getLibrary_animation_clips_array().getCount())
        return nullptr;
    const domLibrary_animation_clips* library = root->getLibrary_animation_clips_array()[0];
    return library->getAnimation_clip_array().getCount() ? library->getAnimation_clip_array()[0].cast()
                                                         : nullptr;
}

const AnimCurve* sequenceCurve(test::ColladaTestDocument& doc, const char* animation)
{
    const domAnimation* found = doc.find<domAnimation>(animation);
    // Only the first channel is looked at. Its user data points to the curve last bound to it, and
    // is null when nothing has been bound or the curve has been freed.
    if (!found || !found->getChannel_array().getCount())
        return nullptr;
    return static_cast<const AnimCurve*>(
        const_cast<domChannel*>(found->getChannel_array()[0].cast())->getUserData());
}
} // namespace

TEST(ColladaAppSequence, KeysSetTheEndAndTheFrameRate)
{
    struct Case
    {
        const char* times;
        int keys;
        const char* attributes;
        float end;
        std::int32_t fps;
    };
    // The frame rate is one over the smallest key distance, held between 15 and 60: 0.5 would give
    // 2 and is raised to 15, 0.008333333 would give 120 and is lowered to 60, and 0.04 gives 25.
    // Two keys at the same time leave no distance to divide by, and the rate is 15. The end is the
    // last key's time unless the clip states its own, as with 0.75.
    const Case cases[] = {
        {"0 0.5 1.0", 3, "", 1.0f, 15},    {"0 0.008333333 0.016666667", 3, "", 0.016666667f, 60},
        {"0 0.04 0.08", 3, "", 0.08f, 25}, {"0 0.5 1.0", 3, "start=\"0.25\" end=\"0.75\"", 0.75f, 15},
        {"1 1", 2, "", 1.0f, 15},
    };
    for (const Case& c : cases)
    {
        test::ColladaTestDocument doc;
        ASSERT_TRUE(doc.open(
            sequenceClip(sequenceAnimation("a", c.times, c.keys, "node1/translate.X"), c.attributes)));
        ColladaAppSequence sequence(sequenceFirstClip(doc.root()));
        AnimCurveLists owned;
        bindColladaClip(sequence, owned);
        EXPECT_FLOAT_EQ(sequence.getEnd(), c.end) << c.times;
        EXPECT_EQ(sequence.fps, c.fps) << c.times;
        // The clip has no name attribute, so its id serves as the name.
        EXPECT_STREQ(sequence.getName(), "clip");
    }
}

TEST(ColladaAppSequence, BackwardKeysAreReported)
{
    test::LogCapture log;
    test::ColladaTestDocument doc;
    ASSERT_TRUE(doc.open(sequenceClip(sequenceAnimation("a", "0 1 0.5", 3, "node1/translate.X"))));
    // Both numbers are running results that the call narrows, so they start at the far ends: 0 for
    // the longest end and 1000, larger than any step here, for the smallest step.
    float longestEnd = 0.0f;
    float smallestStep = 1000.0f;
    AnimCurveLists owned;
    collectAnimationChannels(doc.find<domAnimation>("a"), longestEnd, smallestStep, owned);
    EXPECT_TRUE(
        log.contains("Error: <animation> INPUT 'a-in' has non-monotonic keys. Animation is unlikely to be "
                     "imported correctly."));
    // The end is the time of the last key, 0.5, and not the greatest time, 1. The step back of
    // -0.5 is not taken as the smallest distance; only the step from 0 to 1 counts.
    EXPECT_FLOAT_EQ(longestEnd, 0.5f);
    EXPECT_FLOAT_EQ(smallestStep, 1.0f);
    // The error is a report only, and the curve is bound all the same.
    EXPECT_NE(sequenceCurve(doc, "a"), nullptr);
}

TEST(ColladaAppSequence, TargetsNameTheirValues)
{
    struct Case
    {
        const char* target;
        std::int32_t offset;
        std::int32_t count;
        const char* warning;
    };
    // A suffix that the element does not have, such as .W on a rotate, selects all its values
    // without a warning. The index (3)(4) means 3 * 4 + 4 = 16, one past the last matrix value. An
    // array is measured by the values it holds, so arr(5) fails although ten are claimed. The dot
    // in body.2 belongs to the id; only a dot after the last slash starts a suffix. A look-at
    // holds three triples, so TARGETX is 3 and UPZ is 8; a skew holds two triples and then its
    // angle at 6.
    const Case cases[] = {
        {"node1/translate.Y", 1, 1, nullptr},
        {"node1/translate", 0, 3, nullptr},
        {"node1/mat(1)(2)", 6, 1, nullptr},
        {"node1/rot.ANGLE", 3, 1, nullptr},
        {"node1/rot.W", 0, 4, nullptr},
        {"node1/translate(99)", 0, 0, "Warning: Failed to resolve animation target: node1/translate(99)"},
        {"node1/translate(-4)", 0, 0, "Warning: Failed to resolve animation target: node1/translate(-4)"},
        {"arr(2)", 2, 1, nullptr},
        {"arr", 0, 3, nullptr},
        // The array claims ten values but holds three.
        {"arr(5)", 0, 0, "Warning: Failed to resolve animation target: arr(5)"},
        {"node1/mat(3)(4)", 0, 0, "Warning: Failed to resolve animation target: node1/mat(3)(4)"},
        {"body.2/t.Z", 2, 1, nullptr},
        // Every member of a look-at or a skew can be animated.
        {"node1/look.TARGETX", 3, 1, nullptr},
        {"node1/look.UPZ", 8, 1, nullptr},
        {"node1/look", 0, 9, nullptr},
        {"node1/sk.AROUNDY", 4, 1, nullptr},
        {"node1/sk.ANGLE", 6, 1, nullptr},
        {"node1/sk", 0, 7, nullptr},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        test::ColladaTestDocument doc;
        // The extra animation has no channel and is there only to carry the array that the arr
        // targets refer to. The clip instances it too, which binds nothing.
        ASSERT_TRUE(
            doc.open(sequenceClip(sequenceAnimation("a", "0 1", 2, c.target) +
                                  "<animation id=\"holder\"><source id=\"arrs\"><float_array id=\"arr\" "
                                  "count=\"10\">1 2 3</float_array></source></animation>")));
        ColladaAppSequence sequence(sequenceFirstClip(doc.root()));
        AnimCurveLists owned;
        bindColladaClip(sequence, owned);
        // A range outside the element binds a curve that drives nothing.
        const AnimCurve* curve = sequenceCurve(doc, "a");
        // A target that resolves to an element but not to a value still gets its curve. Its count
        // of 0 is what keeps it from writing, so the null check comes before the range checks.
        ASSERT_NE(curve, nullptr) << c.target;
        EXPECT_EQ(curve->valueOffset, c.offset) << c.target;
        EXPECT_EQ(curve->valueCount, c.count) << c.target;
        if (c.warning)
        {
            EXPECT_TRUE(log.contains(c.warning)) << c.target;
        }
        else
        {
            // An empty log is a stricter test than a missing warning: resolving a valid target
            // must report nothing at all.
            EXPECT_TRUE(log.lines().empty()) << c.target;
        }
    }
}

TEST(ColladaAppSequence, ActiveCurvesDriveTheirElement)
{
    test::LogCapture log;
    test::ColladaTestDocument doc;
    // Three animations go into one clip: one that drives a value, one whose target does not exist,
    // and one whose sampler has values but no INPUT. The last two must not disturb the first.
    ASSERT_TRUE(
        doc.open(sequenceClip(sequenceAnimation("a", "0 1", 2, "node1/translate.Y", "10 20") +
                              sequenceAnimation("b", "0 1", 2, "nowhere/translate") +
                              "<animation id=\"nokeys\"><sampler id=\"ns\"><input semantic=\"OUTPUT\" "
                              "source=\"#a-out\"/></sampler><channel source=\"#ns\" "
                              "target=\"node1/rot.ANGLE\"/></animation>")));
    ColladaAppSequence sequence(sequenceFirstClip(doc.root()));
    AnimCurveLists owned;
    bindColladaClip(sequence, owned);
    EXPECT_TRUE(log.contains("Warning: Failed to resolve animation target: nowhere/translate"));

    const domNode* node = doc.find<domNode>("node1");
    ASSERT_NE(node, nullptr);
    // The curves are reached through the element they animate, which is how the importer finds
    // them when it evaluates a node.
    const AnimCurveList* list = AnimCurveList::of(node->getTranslate_array()[0]);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->curves().size(), 1u);
    // The channel without keys is dropped; its element keeps an empty list.
    const AnimCurveList* rotateList = AnimCurveList::of(node->getRotate_array()[0]);
    ASSERT_NE(rotateList, nullptr);
    EXPECT_TRUE(rotateList->curves().empty());
    EXPECT_EQ(sequenceCurve(doc, "nokeys"), nullptr);

    double values[3] = {1, 2, 3};
    // The curve is bound but not active, so the array keeps its static 2.
    list->apply(0.5f, values, 3);
    EXPECT_EQ(values[1], 2.0);
    sequence.setActive(true);
    // The curve covers offset 1 with a count of 1, so only the middle value changes: halfway from
    // 10 to 20 is 15. The neighbours show that nothing else is written.
    list->apply(0.5f, values, 3);
    EXPECT_EQ(values[0], 1.0);
    EXPECT_DOUBLE_EQ(values[1], 15.0);
    EXPECT_EQ(values[2], 3.0);
    // Negative times give the static values.
    values[1] = 2;
    // Values are written in place and left alone where no curve applies. The 15 from before would
    // otherwise remain, so the static value is put back by hand before each check of this kind.
    list->apply(-1.0f, values, 3);
    EXPECT_EQ(values[1], 2.0);
    sequence.setActive(false);
    list->apply(0.5f, values, 3);
    EXPECT_EQ(values[1], 2.0);

    // Freed lists leave neither the element nor the channel pointing at them.
    owned.clear();
    // The lists belong to owned, and clearing it frees them. The element and the channel hold
    // plain pointers to them, which must be reset at that point.
    EXPECT_EQ(AnimCurveList::of(node->getTranslate_array()[0]), nullptr);
    EXPECT_EQ(sequenceCurve(doc, "a"), nullptr);
    // The sequence outlives its curves here, so switching it on has to find the channel without a
    // curve and pass over it.
    sequence.setActive(true);
}

TEST(ColladaAppSequence, ALookAtTargetAndASkewAngleAnimate)
{
    test::ColladaTestDocument doc;
    // Each animation changes one value in the middle or at the end of its element, so a wrong
    // offset would show in a neighbour.
    ASSERT_TRUE(doc.open(sequenceClip(sequenceAnimation("look", "0 1", 2, "node1/look.TARGETY", "1 3") +
                                      sequenceAnimation("angle", "0 1", 2, "node1/sk.ANGLE", "0 40"))));
    ColladaAppSequence sequence(sequenceFirstClip(doc.root()));
    AnimCurveLists owned;
    bindColladaClip(sequence, owned);
    sequence.setActive(true);
    const domNode* node = doc.find<domNode>("node1");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getLookat_array().getCount(), 1u);
    ASSERT_EQ(node->getSkew_array().getCount(), 1u);
    // The static values are read into a vector of their own and the active curves applied to that,
    // so the document's values stay as they were.
    const std::vector<double> look = AnimatableTransform{node->getLookat_array()[0]}.valuesAt(0.5f);
    ASSERT_EQ(look.size(), 9u);
    // TARGETY is value 4, and halfway from 1 to 3 is 2. Its neighbour TARGETX keeps the static 0.
    EXPECT_DOUBLE_EQ(look[4], 2.0);
    EXPECT_EQ(look[3], 0.0);
    const std::vector<double> skew = AnimatableTransform{node->getSkew_array()[0]}.valuesAt(0.75f);
    ASSERT_EQ(skew.size(), 7u);
    // Three quarters of the way from 0 to 40 is 30.
    EXPECT_DOUBLE_EQ(skew[6], 30.0);
    // Without a time the static values stand.
    EXPECT_EQ(AnimatableTransform{node->getSkew_array()[0]}.valuesAt(-1.0f)[6], 0.0);
    sequence.setActive(false);
}

TEST(ColladaAppSequence, AnAnimationOfTwoClipsIsBoundTwice)
{
    test::ColladaTestDocument doc;
    // The second clip stands in a library of its own and instances the animation that the first
    // clip already uses.
    ASSERT_TRUE(doc.open(sequenceClip(sequenceAnimation("a", "0 1", 2, "node1/translate.Z", "10 20")) +
                         "<library_animation_clips><animation_clip id=\"second\"><instance_animation "
                         "url=\"#a\"/></animation_clip></library_animation_clips>"));
    const domLibrary_animation_clips* second = doc.root()->getLibrary_animation_clips_array()[1];
    ColladaAppSequence first(sequenceFirstClip(doc.root()));
    ColladaAppSequence other(second->getAnimation_clip_array()[0]);
    AnimCurveLists owned;
    bindColladaClip(first, owned);
    bindColladaClip(other, owned);
    const AnimCurveList* list = AnimCurveList::of(doc.find<domNode>("node1")->getTranslate_array()[0]);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->curves().size(), 2u);
    // The element's list keeps a curve for each binding, but the channel has room for one pointer,
    // so the later binding replaces the earlier one there.
    EXPECT_EQ(sequenceCurve(doc, "a"), list->curves()[1]);
    // A sequence reaches its curves through the channels, and the shared channel now points to the
    // second curve. Activating the first clip therefore switches on curve 1 and leaves curve 0
    // off. Both curves hold the same keys, so the value is 20 either way.
    first.setActive(true);
    EXPECT_FALSE(list->curves()[0]->active);
    EXPECT_TRUE(list->curves()[1]->active);
    double values[3] = {0, 0, 0};
    list->apply(1.0f, values, 3);
    EXPECT_EQ(values[2], 20.0);
    first.setActive(false);
}

TEST(ColladaAppSequence, ClipExtrasSetTheFlags)
{
    struct Case
    {
        const char* extra;
        std::uint32_t flags;
    };
    // A flag is on for the word true in any case or for a number other than zero, which includes 2
    // and 0.5; yes is neither. The last case claims a huge number of triggers to show that the
    // count is limited before anything is stored.
    const Case cases[] = {
        {"<cyclic>TRUE</cyclic>", TSShape::Cyclic},
        {"<cyclic>2</cyclic>", TSShape::Cyclic},
        {"<cyclic>yes</cyclic>", 0},
        {"<cyclic>false</cyclic><blend>true</blend>", TSShape::Blend},
        {"<cyclic>0</cyclic><blend>0.5</blend>", TSShape::Blend},
        {"<cyclic>1</cyclic><blend>1</blend><priority>2</priority><num_triggers>99999999</num_triggers>"
         "<trigger_time0>0.5</trigger_time0><trigger_state0>3</trigger_state0>",
         TSShape::Cyclic | TSShape::Blend},
    };
    for (const Case& c : cases)
    {
        test::ColladaTestDocument doc;
        ASSERT_TRUE(doc.open(sequenceClip(
            sequenceAnimation("a", "0 1", 2, "node1/translate.X"), "name=\"walk\"",
            std::string("<extra><technique profile=\"Quenor\">") + c.extra + "</technique></extra>")));
        ColladaAppSequence sequence(sequenceFirstClip(doc.root()));
        EXPECT_EQ(sequence.getFlags(), c.flags) << c.extra;
        // With both an id and a name on the clip, the name is preferred.
        EXPECT_STREQ(sequence.getName(), "walk");
        // Triggers and priority are read but not passed on.
        EXPECT_EQ(sequence.getTriggerCount(), 0);
        // The extra asks for priority 2, but the sequence reports its fixed 5.
        EXPECT_EQ(sequence.getPriority(), 5.0f);
        // The claimed 99999999 must not become that many entries; at most eight are kept.
        EXPECT_LE(sequence.extension().triggers.size(), 8u);
    }
    // Another profile's extra is not read.
    test::ColladaTestDocument doc;
    // The profile name is compared with regard to case, so quenor is another profile and its
    // cyclic value has no effect.
    ASSERT_TRUE(doc.open(
        sequenceClip(sequenceAnimation("a", "0 1", 2, "node1/translate.X"), "",
                     "<extra><technique profile=\"quenor\"><cyclic>1</cyclic></technique></extra>")));
    EXPECT_EQ(ColladaAppSequence(sequenceFirstClip(doc.root())).getFlags(), 0u);
}

TEST(ColladaAppSequence, AnimationsWithoutClipsMakeOneCyclicAmbientClip)
{
    test::LogCapture log;
    test::ColladaTestDocument doc;
    ASSERT_TRUE(doc.open(std::string(kScene) + "<library_animations>" +
                         sequenceAnimation("a", "0 0.5 2", 3, "node1/translate.X") +
                         sequenceAnimation("b", "0 1.5", 2, "node1/rot.ANGLE") + "</library_animations>"));
    // The missing clip is created by this call, so it must run before the first clip is looked up;
    // until then the document has no clip library.
    ColladaUtils::fixupDocument(doc.root());
    EXPECT_TRUE(log.contains("Warning: Creating cyclic animation clip to hold all animations"));
    domAnimation_clip* clip = sequenceFirstClip(doc.root());
    ASSERT_NE(clip, nullptr);
    ColladaAppSequence sequence(clip);
    AnimCurveLists owned;
    bindColladaClip(sequence, owned);
    EXPECT_STREQ(sequence.getName(), "ambient");
    EXPECT_EQ(sequence.getStart(), 0.0f);
    // The end is the longest of the animations: 2 from the first and 1.5 from the second.
    EXPECT_EQ(sequence.getEnd(), 2.0f);
    EXPECT_EQ(sequence.getFlags(), std::uint32_t(TSShape::Cyclic));
    // The second animation is bound as well, which shows that the made clip instances both and not
    // just the first.
    EXPECT_NE(sequenceCurve(doc, "b"), nullptr);
}

TEST(ColladaAppSequence, EmptyVisibilityTakesTheFirstKey)
{
    test::ColladaTestDocument doc;
    // The scene's node has no visibility element of its own, and the first key is 0.25 so that the
    // result differs from plain on or off.
    ASSERT_TRUE(doc.open(sequenceClip(sequenceAnimation("a", "0 1", 2, "node1/visibility", "0.25 1"))));
    // The fix-up runs before the binding, because the channel's target has to exist before a curve
    // can be bound to it.
    ColladaUtils::fixupDocument(doc.root());
    ColladaAppSequence sequence(sequenceFirstClip(doc.root()));
    AnimCurveLists owned;
    bindColladaClip(sequence, owned);
    // The document is written out as text and searched, which checks the value stored in the
    // element itself and not one computed from the curve.
    const std::string text = doc.text();
    EXPECT_NE(text.find("<visibility sid=\"visibility\">0.25</visibility>"), std::string::npos) << text;
}

TEST(ColladaAppSequence, DeepNestingStops)
{
    std::string animations = sequenceAnimation("leaf", "0 1", 2, "node1/translate.X");
    // Each pass wraps the text once more, so n0 is the innermost wrapper and n69 the outermost.
    // The leaf lies 70 levels below n69, past the limit of 64.
    for (int depth = 0; depth < 70; ++depth)
        animations = "<animation id=\"n" + std::to_string(depth) + "\">" + animations + "</animation>";
    test::LogCapture log;
    test::ColladaTestDocument doc;
    ASSERT_TRUE(
        doc.open(std::string(kScene) + "<library_animations>" + animations + "</library_animations>"));
    float longestEnd = 0.0f;
    float smallestStep = 1000.0f;
    AnimCurveLists owned;
    // The walk starts at the outermost animation and goes down by recursion; the limit bounds how
    // much stack a deeply nested document can use.
    collectAnimationChannels(doc.find<domAnimation>("n69"), longestEnd, smallestStep, owned);
    EXPECT_TRUE(log.contains("Warning: <animation> nested more than 64 deep; the deeper ones are not read"));
    EXPECT_EQ(sequenceCurve(doc, "leaf"), nullptr);
    // No keys were reached, so the running end keeps its start value. The checks pass only if the
    // walk stops before the leaf, not merely if it warns.
    EXPECT_EQ(longestEnd, 0.0f);
}
