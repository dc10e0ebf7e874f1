// Clips sampled into sequences: keyframe counts, animated channels, ground
// frames, triggers and scale kinds.
#include <gtest/gtest.h>

#include <cmath>

#include "console/simTestSupport.h"
#include "support/logCapture.h"
#include "support/shapeLoaderScene.h"

namespace
{
/// A loader with one node "root" holding a box.
test::SceneNode* boxScene(test::SceneLoader& loader)
{
    // The first top node becomes node 0 of the shape, which is the index the tests below look up
    // in the sequence's node sets.
    auto* root = loader.top(new test::SceneNode("root"));
    root->mesh(test::newBox("Box"));
    return root;
}

/// The default pose at -1, the transform of moving at every clip time.
test::TransformAt movesTo(MatrixF moving)
{
    // The loader asks for the default pose with a negative time. Since the pose is the same at
    // each clip time, a node counts as animated by its distance from the default pose, not by
    // changing within the clip. The matrix is captured by value, so the function may outlive the
    // caller's argument.
    return [moving](float time) { return time < 0.0f ? MatrixF(true) : moving; };
}
} // namespace

TEST(TSShapeLoader, KeyframeCountsFollowRateAndDuration)
{
    test::ScriptEngine engine;
    struct Case
    {
        float start, end;
        std::int32_t keyframes;
    };
    // Clips are sampled at 30 frames per time unit with both ends included: 0.5 * 30 + 1 = 16 and
    // 1.0 * 30 + 1 = 31. A clip of no length still has one keyframe.
    const Case cases[] = {{0.0f, 0.5f, 16}, {0.0f, 1.0f, 31}, {2.0f, 2.0f, 1}};
    for (const Case& c : cases)
    {
        test::SceneLoader loader;
        boxScene(loader)->transform = movesTo(test::translation(0, 0, 1));
        test::SceneClip* clip = loader.clip(new test::SceneClip("run", c.start, c.end));
        // A fraction that rounding would carry to 6; the sequence stores the whole part, 5.
        clip->priority = 5.9f;
        const std::unique_ptr<TSShape> shape = loader.build();
        ASSERT_TRUE(shape);
        ASSERT_EQ(shape->sequences.size(), 1u);
        const TSShape::Sequence& seq = shape->sequences[0];
        EXPECT_EQ(seq.numKeyframes, c.keyframes) << c.end;
        // The last frame's index, one below the count: 15 for 16 keyframes.
        EXPECT_EQ(seq.sourceData.end, c.keyframes - 1);
        EXPECT_EQ(seq.sourceData.total, c.keyframes);
        EXPECT_FLOAT_EQ(seq.duration, c.end - c.start);
        EXPECT_EQ(seq.priority, 5);
        EXPECT_EQ(test::lowered(shape->getName(seq.nameIndex)), "run");
        // The clip is switched on once for sampling and off again afterwards, also when it has
        // only one keyframe.
        EXPECT_EQ(clip->activations, (std::vector<bool>{true, false}));
        // One keyframe samples nothing: no node moves in it.
        const bool moves = c.keyframes > 1;
        EXPECT_EQ(seq.translationNodes.test(0), moves);
        // Only the one moving node stores translations, one for each keyframe, so the array is as
        // long as the keyframe count.
        EXPECT_EQ(shape->nodeTranslations.size(), std::size_t(moves ? c.keyframes : 0));
        EXPECT_EQ(seq.dirtyFlags, moves ? 1u : 0u);
    }
}

TEST(TSShapeLoader, GroundFramesFollowTheBoundsNode)
{
    test::ScriptEngine engine;
    struct Case
    {
        float end;
        std::int32_t groundFrames;
    };
    // Ground frames come at a coarser rate than keyframes: one time unit gives 10, not 31. A clip
    // of no length gives none.
    for (const Case& c : {Case{1.0f, 10}, Case{0.0f, 0}})
    {
        test::SceneLoader loader;
        boxScene(loader);
        auto* bounds = loader.top(new test::SceneNode("bounds"));
        // The node moves along y at 2 per time unit and rests at the origin in the default pose,
        // so at the clip's end, time 1, it stands at y = 2.
        bounds->transform = [](float time) { return test::translation(0, time < 0 ? 0 : time * 2, 0); };
        loader.clip(new test::SceneClip("walk", 0.0f, c.end));
        const std::unique_ptr<TSShape> shape = loader.build();
        ASSERT_TRUE(shape);
        const TSShape::Sequence& seq = shape->sequences[0];
        EXPECT_EQ(seq.numGroundFrames, c.groundFrames);
        // Holds in both cases: the flag does not depend on there being ground frames.
        EXPECT_TRUE(seq.testFlags(TSShape::MakePath));
        ASSERT_EQ(shape->groundTranslations.size(), std::size_t(c.groundFrames));
        // front() and back() may not be called on the empty array of the second case.
        if (c.groundFrames > 0)
        {
            EXPECT_EQ(shape->groundTranslations.front(), Point3F(0, 0, 0));
            EXPECT_NEAR(shape->groundTranslations.back().y, 2.0f, 1e-5f);
        }
    }
}

TEST(TSShapeLoader, TriggersAreMarkedWhenTheirStatesAlsoSwitchOff)
{
    test::ScriptEngine engine;
    struct Case
    {
        std::vector<std::uint32_t> states;
        std::vector<std::uint32_t> stored;
    };
    // In the first case the same low bits appear with and without the top bit, that is, trigger 1
    // goes on and off, and both entries gain 0x40000000: 0x80000001 becomes 0xC0000001 and
    // 0x00000001 becomes 0x40000001. In the second case two different triggers only switch on, and
    // both are stored unchanged.
    const Case cases[] = {
        {{0x80000001u, 0x00000001u}, {0xC0000001u, 0x40000001u}},
        {{0x80000001u, 0x80000002u}, {0x80000001u, 0x80000002u}},
    };
    for (const Case& c : cases)
    {
        test::SceneLoader loader;
        boxScene(loader);
        test::SceneClip* clip = loader.clip(new test::SceneClip("steps", 0.0f, 1.0f));
        // The triggers are added after the clip was handed to the loader, which works because they
        // are read only in build().
        for (std::uint32_t state : c.states)
            clip->triggers.push_back(TSShape::Trigger{state, 0.5f});
        const std::unique_ptr<TSShape> shape = loader.build();
        ASSERT_TRUE(shape);
        const TSShape::Sequence& seq = shape->sequences[0];
        EXPECT_EQ(seq.numTriggers, 2);
        // The flag is set here without a bounds node in the scene.
        EXPECT_TRUE(seq.testFlags(TSShape::MakePath));
        // Also guards the two index accesses below.
        ASSERT_EQ(shape->triggers.size(), 2u);
        EXPECT_EQ(shape->triggers[0].state, c.stored[0]);
        EXPECT_EQ(shape->triggers[1].state, c.stored[1]);
    }
}

TEST(TSShapeLoader, OnlyMovesBeyondTheToleranceAreAnimated)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* root = boxScene(loader);
    // Node 0 moves by 0.00005, which is below the tolerance; arm, node 1, moves by 0.001, which is
    // above it. Node 2 only turns, so translation and rotation are shown to be decided separately.
    root->transform = movesTo(test::translation(0.00005f, 0, 0));
    auto* arm = root->child(new test::SceneNode("arm"));
    arm->transform = movesTo(test::translation(0, 0.001f, 0));
    auto* turning = root->child(new test::SceneNode("turning"));
    turning->transform = movesTo(MatrixF(Point3F(0, 0, 0.5f)));
    loader.clip(new test::SceneClip("idle", 0.0f, 1.0f));
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    const TSShape::Sequence& seq = shape->sequences[0];
    EXPECT_FALSE(seq.translationNodes.test(0));
    EXPECT_TRUE(seq.translationNodes.test(1));
    EXPECT_FALSE(seq.rotationNodes.test(1));
    EXPECT_TRUE(seq.rotationNodes.test(2));
    EXPECT_FALSE(seq.translationNodes.test(2));
    // One node's worth of samples in each array, 31 keyframes, and not 93 for three nodes:
    // channels that do not move take no space.
    EXPECT_EQ(shape->nodeTranslations.size(), 31u);
    EXPECT_EQ(shape->nodeRotations.size(), 31u);
    EXPECT_EQ(seq.baseTranslation, 0);
}

TEST(TSShapeLoader, ScaledNodesChooseTheSequencesScaleKind)
{
    test::ScriptEngine engine;
    struct Case
    {
        std::vector<Point3F> scales;
        std::uint32_t kind;
    };
    // Equal factors on the three axes need a single number, unequal ones along the axes need
    // three. One node of the wider kind settles it for the whole sequence, as in the last case.
    const Case cases[] = {
        {{Point3F(2, 2, 2)}, TSShape::UniformScale},
        {{Point3F(2, 2, 1)}, TSShape::AlignedScale},
        {{Point3F(2, 2, 2), Point3F(2, 2, 1)}, TSShape::AlignedScale},
    };
    for (const Case& c : cases)
    {
        test::SceneLoader loader;
        auto* root = boxScene(loader);
        for (const Point3F& s : c.scales)
            root->child(new test::SceneNode("scaled"))->transform = movesTo(test::scaling(s.x, s.y, s.z));
        loader.clip(new test::SceneClip("grow", 0.0f, 1.0f));
        const std::unique_ptr<TSShape> shape = loader.build();
        ASSERT_TRUE(shape);
        const TSShape::Sequence& seq = shape->sequences[0];
        // The mask leaves only the scale bits, so that other flags of the sequence do not disturb
        // the comparison.
        EXPECT_EQ(seq.flags & TSShape::AnyScale, c.kind);
        EXPECT_EQ(shape->flags & TSShape::AnyScale, c.kind);
        if (c.kind == TSShape::UniformScale)
        {
            ASSERT_EQ(shape->nodeUniformScales.size(), 31u);
            EXPECT_FLOAT_EQ(shape->nodeUniformScales[0], 2.0f);
        }
        else
            EXPECT_EQ(shape->nodeAlignedScales.size(), 31u * c.scales.size());
    }
}

TEST(TSShapeLoader, TheShapeKeepsTheLargerScaleKindOfItsSequences)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* root = boxScene(loader);
    // The two nodes scale at times that do not overlap: this one from 0 up to but not including 1,
    // the other from 2 on. The clip over 0 to 0.5 therefore meets only even scaling and the clip
    // over 2 to 3 only the aligned one. In the default pose both are unscaled.
    root->child(new test::SceneNode("uniform"))->transform = [](float time)
    { return time >= 0.0f && time < 1.0f ? test::scaling(2, 2, 2) : MatrixF(true); };
    root->child(new test::SceneNode("aligned"))->transform = [](float time)
    { return time >= 2.0f ? test::scaling(2, 2, 1) : MatrixF(true); };
    loader.clip(new test::SceneClip("uniformGrow", 0.0f, 0.5f));
    loader.clip(new test::SceneClip("alignedGrow", 2.0f, 3.0f));
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->sequences[0].flags & TSShape::AnyScale, std::uint32_t(TSShape::UniformScale));
    EXPECT_EQ(shape->sequences[1].flags & TSShape::AnyScale, std::uint32_t(TSShape::AlignedScale));
    // The sequences keep their own kinds, while the shape takes the wider of the two, even though
    // its first sequence needs less.
    EXPECT_EQ(shape->flags & TSShape::AnyScale, std::uint32_t(TSShape::AlignedScale));
}

TEST(TSShapeLoader, AnimatedVisibilityGetsAStatePerKeyframe)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* mesh = loader.top(new test::SceneNode("root"))->mesh(test::newBox("Box"));
    mesh->visibilityAnimated = true;
    // Fully visible in the default pose; within the clip the visibility equals the time, so each
    // stored state shows when it was sampled.
    mesh->visibility = [](float time) { return time < 0.0f ? 1.0f : time; };
    // The last argument replaces the usual rate of 30 with 4 frames per time unit: 0.5 * 4 + 1 = 3
    // keyframes, at 0, 0.25 and 0.5.
    loader.clip(new test::SceneClip("fade", 0.0f, 0.5f, 4));
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    const TSShape::Sequence& seq = shape->sequences[0];
    EXPECT_EQ(seq.numKeyframes, 3);
    EXPECT_TRUE(seq.visibilityObjects.test(0));
    // State 0 is the object's default state, so the sequence's states start at 1 and the array
    // holds 1 + 3 = 4.
    EXPECT_EQ(seq.baseObjectState, 1);
    // The bit for visibility alone: the node stands still, so bit 0, which the moving nodes above
    // set, stays clear.
    EXPECT_EQ(seq.dirtyFlags, 2u);
    ASSERT_EQ(shape->objectStates.size(), 4u);
    EXPECT_FLOAT_EQ(shape->objectStates[1].vis, 0.0f);
    EXPECT_FLOAT_EQ(shape->objectStates[2].vis, 0.25f);
    EXPECT_FLOAT_EQ(shape->objectStates[3].vis, 0.5f);
}

TEST(TSShapeLoader, AClipEndingBeforeItStartsKeepsOneFrame)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    boxScene(loader)->transform = movesTo(test::translation(0, 0, 1));
    // A bounds node would normally bring ground frames; it is here to show that a clip running
    // backwards gets none.
    loader.top(new test::SceneNode("bounds"));
    test::SceneClip* clip = loader.clip(new test::SceneClip("backwards", 1.0f, 0.0f));
    // The fraction is cut off towards zero, giving -1; rounding down would give -2.
    clip->priority = -1.5f;
    test::LogCapture log;
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "TSShapeLoader - sequence 'backwards' ends before it starts; it keeps its first "
                             "frame only"));
    ASSERT_EQ(shape->sequences.size(), 1u);
    const TSShape::Sequence& seq = shape->sequences[0];
    EXPECT_EQ(seq.numKeyframes, 1);
    // The length is kept at zero and does not become -1, the difference of end and start.
    EXPECT_EQ(seq.duration, 0.0f);
    EXPECT_EQ(seq.numGroundFrames, 0);
    EXPECT_EQ(seq.priority, -1);
    EXPECT_TRUE(shape->nodeTranslations.empty());
}

TEST(TSShapeLoader, AClipTooLongToSampleIsLeftOut)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    boxScene(loader);
    // A million time units at 30 frames would need 30,000,001 keyframes. Such a clip is dropped
    // whole, unlike the backwards one, which keeps a frame.
    loader.clip(new test::SceneClip("forever", 0.0f, 1.0e6f));
    loader.clip(new test::SceneClip("short", 0.0f, 1.0f));
    test::LogCapture log;
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "TSShapeLoader - sequence 'forever' is too long to sample (1e+06 time units at "
                             "30 frames); it is left out"));
    // The dropped clip leaves no gap: the next one becomes sequence 0, and the build itself still
    // succeeds.
    ASSERT_EQ(shape->sequences.size(), 1u);
    EXPECT_EQ(test::lowered(shape->getName(shape->sequences[0].nameIndex)), "short");
}

TEST(TSShapeLoader, ABlendClipSamplesRelativeToItsReferencePose)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* root = boxScene(loader);
    root->transform = movesTo(test::translation(0, 0, 3));
    test::SceneClip* clip = loader.clip(new test::SceneClip("offset", 0.0f, 1.0f));
    clip->flags = TSShape::Blend;
    // The time at which the reference pose is taken. The node stands at z = 3 at each time from 0
    // on, so 0.5 gives the same pose as the samples do.
    clip->blendReference = 0.5f;
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    // Every sample equals the reference pose: nothing moves against it, yet
    // against the default pose each would be a move of 3.
    EXPECT_FALSE(shape->sequences[0].translationNodes.test(0));
}
