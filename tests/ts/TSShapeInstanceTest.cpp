/*
 * Builds small shapes in memory, plays sequences on them through an instance, and compares the
 * resulting matrices, visibilities, key numbers and trigger counts with values worked out by hand.
 * A rig owns the shape and appends sequence keys to its shared tables; the instance then reads
 * that shape by raw pointer, so the shape is finished before the instance is built and outlives
 * it. Threads come from the instance and are moved by position or by time. Node matrices change
 * when an animate or update call runs, so the tests advance first, animate next and check last.
 * Some tests write thread or instance fields directly to reach one exact state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "support/logCapture.h"
#include "support/tsShapeFixture.h"
#include "ts/tsMesh.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr float kPi = 3.14159265358979f;

// A rotation quaternion holds half the angle, hence the divisions by two. A quarter turn gives z =
// w = 0.7071, and an angle of 0 gives the identity (0, 0, 0, 1).
QuaternionF aboutZ(float angle)
{
    return QuaternionF(0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f));
}

// Shapes store their rotation keys in this packed form, so a rotation read back differs slightly
// from the one put in. Expected values in the tests are built from the unpacked quaternion, and
// the comparison tolerance has to absorb the difference.
Quat16 packed(const QuaternionF& q)
{
    Quat16 out;
    out.set(q);
    return out;
}

// The default tolerance leaves room for packed rotations. Passing 0.0f asks for equality, because
// EXPECT_NEAR accepts a difference equal to its bound; that suits matrices that should be
// untouched identities.
void expectMatrixNear(const MatrixF& actual, const MatrixF& expected, float tolerance = 2e-3f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

MatrixF poseMatrix(const QuaternionF& rotation, const Point3F& translation)
{
    MatrixF m;
    rotation.setMatrix(m);
    m.setPosition(translation);
    return m;
}

/// Keys of one node set: for each member, one value per keyframe.
template <class T>
struct Track
{
    std::vector<std::int32_t> nodes;
    // Grouped by member, then by keyframe: the key of member m at keyframe k is at m * keyframes +
    // k. With nodes {0, 1} and two keyframes, entries 0 and 1 belong to node 0 and entries 2 and 3
    // to node 1. The nodes end up in a set, which keeps no list order, so list them in ascending
    // order.
    std::vector<T> keys;
};

/// A shape of flat or chained nodes in one sub-shape, one detail and one
/// object per node, to which tests add sequences.
struct Rig
{
    // Instances take the raw pointer and do not own the shape. Declare the rig before the
    // instance, so that it is destroyed after it.
    std::unique_ptr<TSShape> shape = std::make_unique<TSShape>();

    // With chain set, each node hangs from the one before it, and node 0 gets parent -1 and stays
    // a root. Without it every node is a root. The shape flags matter to the scale tests, where
    // they select the kind of scale the shape uses.
    explicit Rig(std::int32_t nodeCount, bool chain = false, std::uint32_t shapeFlags = 0)
    {
        shape->flags = shapeFlags;
        for (std::int32_t i = 0; i < nodeCount; ++i)
        {
            shape->names.push_back(String::format("node%d", i));
            shape->nodes.push_back({i, chain ? i - 1 : -1});
            shape->defaultRotations.push_back(Quat16());
            // A different x for each node shows which node a result came from. In a chain these
            // offsets are local and add up along the parents; in a flat rig they are final
            // positions.
            shape->defaultTranslations.push_back(Point3F(float(i), 0.0f, 0.0f));
            shape->objects.push_back({i, 0, 0, i});
            shape->objectStates.push_back(TSShape::ObjectState());
        }
        shape->subShapeFirstNode = {0};
        shape->subShapeNumNodes = {nodeCount};
        shape->subShapeFirstObject = {0};
        shape->subShapeNumObjects = {nodeCount};
        TSShape::Detail detail;
        detail.size = 64.0f;
        shape->details.push_back(detail);
    }

    /// Adds a sequence of keyframes over the given tracks; its index.
    std::int32_t addSequence(std::uint32_t flags, std::int32_t keyframes, const Track<QuaternionF>& rotations,
                             const Track<Point3F>& translations, std::int32_t priority = 0,
                             float duration = 1.0f)
    {
        TSShape::Sequence sequence;
        // Read before the name is appended, so it is the index the name is about to get. In a
        // one-node rig the first sequence gets name index 1, after "node0".
        sequence.nameIndex = std::int32_t(shape->names.size());
        shape->names.push_back(String::format("seq%d", std::int32_t(shape->sequences.size())));
        sequence.flags = flags;
        sequence.numKeyframes = keyframes;
        sequence.duration = duration;
        sequence.priority = priority;
        // The bases are the table sizes before this sequence's keys go in, which makes them the
        // index of its first key. After a sequence with one translated node and two keyframes, the
        // next one starts at translation 2.
        sequence.baseRotation = std::int32_t(shape->nodeRotations.size());
        sequence.baseTranslation = std::int32_t(shape->nodeTranslations.size());
        for (std::int32_t node : rotations.nodes)
            sequence.rotationNodes.set(node);
        for (std::int32_t node : translations.nodes)
            sequence.translationNodes.set(node);
        for (const QuaternionF& q : rotations.keys)
            shape->nodeRotations.push_back(packed(q));
        for (const Point3F& p : translations.keys)
            shape->nodeTranslations.push_back(p);
        // Has to follow the filling of the node sets, from which the flags are derived. Tests that
        // add scale nodes or visibility objects afterwards call it again.
        sequence.computeDirtyFlags();
        shape->sequences.push_back(sequence);
        return std::int32_t(shape->sequences.size()) - 1;
    }

    // Refers into the shape's vector, so a later addSequence may move the element and leave the
    // reference dangling. Add the sequences first, then edit them.
    TSShape::Sequence& sequence(std::int32_t index) { return shape->sequences[std::size_t(index)]; }
};

/// A thread playing the sequence at the position, through the instance.
TSThread* play(TSShapeInstance& instance, std::int32_t sequence, float position)
{
    // The shape needs at least one sequence, because createThread returns null for a shape without
    // any. The instance keeps the thread, and destroyThread ends it early.
    TSThread* thread = instance.createThread();
    instance.setThreadSequence(thread, sequence, position);
    return thread;
}

// Reads the matrix as the last animate or update call left it, so moving a thread does not show
// here until the nodes are computed again.
Point3F nodePosition(const TSShapeInstance& instance, std::int32_t node)
{
    return instance.getNodeTransforms()[std::size_t(node)].getPosition();
}

// The bound is tighter than for matrices because translation keys are stored as plain floats,
// without packing.
void expectPointNear(const Point3F& actual, const Point3F& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

// ---- Instance -------------------------------------------------------------------------

TEST(TSShapeInstanceTest, ShapeWithoutSequencesHasItsDefaultPoseAndNoThreads)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // Cleared before the instance is built, so that the instance sees a shape with nothing to
    // play.
    shape->sequences.clear();
    TSShapeInstance instance(shape.get(), false);

    ASSERT_EQ(instance.getNodeTransforms().size(), shape->nodes.size());
    for (std::int32_t node = 0; node < std::int32_t(shape->nodes.size()); ++node)
    {
        MatrixF expected;
        // The shape composes the expected pose itself, which checks the instance's matrices
        // against the shape's defaults without repeating sample numbers here.
        shape->composeNodeTransform(node, expected);
        expectMatrixNear(instance.getNodeTransforms()[std::size_t(node)], expected, 1e-5f);
    }
    // The constructor has already computed the default pose, so no sub-shape is left with work
    // pending.
    for (std::size_t ss = 0; ss < shape->subShapeFirstNode.size(); ++ss)
        EXPECT_EQ(instance.getDirty(std::int32_t(ss)), 0u) << "sub-shape " << ss;
    EXPECT_EQ(instance.createThread(), nullptr);
    EXPECT_EQ(instance.getMaterialList(), nullptr);
    // The instance was made from a bare pointer, so there is no resource handle to report.
    EXPECT_TRUE(instance.getShapeResource().isNull());

    ASSERT_EQ(instance.getMeshObjects().size(), shape->objects.size());
    for (std::size_t i = 0; i < shape->objects.size(); ++i)
    {
        const TSShapeInstance::MeshObjectInstance& object = instance.getMeshObjects()[i];
        EXPECT_EQ(object.nodeIndex, shape->objects[i].nodeIndex);
        // The mesh list points straight into the shape's mesh vector. Growing that vector while an
        // instance exists could leave the pointer dangling.
        EXPECT_EQ(object.meshList, shape->meshes.data() + shape->objects[i].startMeshIndex);
        // Valid mesh numbers run from 0 to numMeshes - 1; the count itself is the first one
        // outside and yields null.
        EXPECT_EQ(object.getMesh(shape->objects[i].numMeshes), nullptr);
    }
}

TEST(TSShapeInstanceTest, ObjectWithoutMeshesOrNodeAndImposterOnlyShapes)
{
    Rig rig(2);
    rig.shape->objects[1].numMeshes = 0;
    // A sub-shape number of -1 marks a detail drawn as an imposter, with no nodes behind it. As it
    // is the only detail here, the instance has no reason to pose any node.
    rig.shape->details[0].subShapeNum = -1;
    // Gives node 1 a default pose that differs from the identity. Node 0's default is at the
    // origin and would look like an identity even if it had been computed.
    rig.shape->defaultTranslations[1] = Point3F(4.0f, 5.0f, 6.0f);
    rig.shape->objects[0].nodeIndex = -1;
    TSShapeInstance instance(rig.shape.get(), false);

    // Never animated: the node transforms stay identities.
    for (const MatrixF& transform : instance.getNodeTransforms())
        expectMatrixNear(transform, MatrixF(true), 0.0f);
    EXPECT_EQ(instance.getMeshObjects()[1].meshList, nullptr);
    EXPECT_EQ(instance.getMeshObjects()[1].getMesh(0), nullptr);
    // An object with node index -1 follows no node, and its transform falls back to the identity
    // instead of reading the node list at -1.
    expectMatrixNear(instance.getMeshObjects()[0].getTransform(), MatrixF(true), 0.0f);
}

TEST(TSShapeInstanceTest, FadedOrHiddenObjectsAreSkipped)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    TSShapeInstance instance(shape.get(), false);
    TSShapeInstance::MeshObjectInstance& object = instance.getMeshObjects()[0];
    TSMesh* mesh = object.getMesh(0);
    ASSERT_NE(mesh, nullptr);
    const ShapeRenderState state;

    // The mesh's fade serves as a probe. It is set to 7, which no drawn case produces, and render
    // overwrites it with visibility times alpha when it goes on to draw. A value still at 7 means
    // the object was skipped: 0.5 * 0.02 = 0.01 is skipped, while 0.5 * 0.04 = 0.02 is drawn.
    struct Case
    {
        float visibility;
        float alpha;
        bool hidden;
        float fade;
    };
    const Case cases[] = {
        {0.5f, 0.02f, false, 7.0f}, // 0.01: skipped
        {0.5f, 1.0f, true, 7.0f},   // hidden
        {0.5f, 0.04f, false, 0.02f},
        {1.0f, 1.0f, false, 1.0f},
    };
    for (const Case& c : cases)
    {
        mesh->fade = 7.0f;
        object.visible = c.visibility;
        instance.setMeshForceHidden(0, c.hidden);
        object.render(0, nullptr, state, c.alpha);
        EXPECT_NEAR(mesh->fade, c.fade, 1e-6f) << c.visibility << " x " << c.alpha;
    }
    mesh->fade = 7.0f;
    instance.setMeshForceHidden(0, false);
    // A detail level equal to the mesh count has no mesh, so render returns without touching mesh
    // 0, even though the object is fully visible.
    object.render(object.object->numMeshes, nullptr, state, 1.0f);
    EXPECT_EQ(mesh->fade, 7.0f);
}

// ---- Threads ----------------------------------------------------------------------------

TEST(TSThreadTest, KeyframesAtTheEndOfCyclicAndOneShotSequences)
{
    Rig rig(1);
    const std::int32_t cyclic = rig.addSequence(TSShape::Cyclic, 4, {}, {{0}, std::vector<Point3F>(4)});
    const std::int32_t once = rig.addSequence(0, 4, {}, {{0}, std::vector<Point3F>(4)});
    TSShapeInstance instance(rig.shape.get(), false);
    TSThread* thread = instance.createThread();

    struct Case
    {
        std::int32_t sequence;
        float position;
        float stored;
        std::int32_t key1, key2;
        float keyPos;
    };
    // Four keyframes make four intervals in a cyclic sequence, the last leading back to key 0, but
    // three in a one-shot. Cyclic 0.375 * 4 = 1.5 and one-shot 0.5 * 3 = 1.5 both lie halfway
    // between keys 1 and 2. A cyclic position of 1 is held at 0.9999, giving 3.9996: key 3
    // blending into key 0. The one-shot may rest at 1, where both keys are the last one.
    const Case cases[] = {
        {cyclic, 1.0f, 0.9999f, 3, 0, 0.9996f},
        {cyclic, 0.375f, 0.375f, 1, 2, 0.5f},
        {once, 1.0f, 1.0f, 3, 3, 0.0f},
        {once, 0.5f, 0.5f, 1, 2, 0.5f},
    };
    for (const Case& c : cases)
    {
        instance.setThreadSequence(thread, c.sequence, c.position);
        EXPECT_FLOAT_EQ(thread->getPos(), c.stored);
        EXPECT_EQ(thread->mKeyNum1, c.key1);
        EXPECT_EQ(thread->mKeyNum2, c.key2);
        EXPECT_NEAR(thread->mKeyPos, c.keyPos, 1e-4f);
    }
}

TEST(TSThreadTest, TriggersFireAcrossCyclesAndCountOccurrences)
{
    Rig rig(1);
    const std::int32_t cyclic = rig.addSequence(TSShape::Cyclic, 2, {}, {{0}, std::vector<Point3F>(2)});
    const std::int32_t once = rig.addSequence(0, 2, {}, {{0}, std::vector<Point3F>(2)});
    // Cyclic: number 1 at 0.9, number 2 at 0.2, number 3 at 0.5.
    rig.sequence(cyclic).firstTrigger = 0;
    rig.sequence(cyclic).numTriggers = 3;
    // One-shot: number 4 at 0.2 and again at 0.6.
    rig.sequence(once).firstTrigger = 3;
    rig.sequence(once).numTriggers = 2;
    // Both sequences share this list and address it by first trigger and count. Bit n - 1 stands
    // for trigger number n, so 1u << 3 is number 4.
    rig.shape->triggers = {
        {1u << 0, 0.9f}, {1u << 1, 0.2f}, {1u << 2, 0.5f}, {1u << 3, 0.2f}, {1u << 3, 0.6f}};
    TSShapeInstance instance(rig.shape.get(), false);
    TSThread* thread = play(instance, cyclic, 0.8f);

    // Goes from 0.8 over the end to 0.3. That passes 0.9, wraps, then passes 0.2, and stops short
    // of 0.5.
    thread->advancePosition(0.5f);
    EXPECT_NEAR(thread->getPos(), 0.3f, 1e-5f);
    // Number 1 fired on the way to the end of the cycle and was reset with it.
    EXPECT_FALSE(instance.getTriggerState(1, false));
    EXPECT_EQ(instance.getFiredCount(1), 0);
    // With false as second argument the query leaves the trigger pending, so it can be asked
    // again.
    EXPECT_TRUE(instance.getTriggerState(2, false));
    EXPECT_EQ(instance.getFiredCount(2), 1);
    EXPECT_FALSE(instance.getTriggerState(3, false));

    instance.setThreadSequence(thread, once, 0.0f);
    // Number 2 was still pending a moment ago; changing the thread's sequence has dropped it.
    EXPECT_TRUE(instance.noTriggersPending());
    thread->advancePosition(0.5f);
    EXPECT_EQ(instance.getFiredCount(4), 1);
    EXPECT_TRUE(instance.getTriggerState(4, false));
    // From 0.5 to 0.7 passes the second number 4, at 0.6. The next step, to 0.8, passes none, so
    // the count stays at 2.
    thread->advancePosition(0.2f);
    EXPECT_EQ(instance.getFiredCount(4), 2);
    thread->advancePosition(0.1f);
    EXPECT_EQ(instance.getFiredCount(4), 2);
    EXPECT_EQ(thread->countTriggerFours(), 2);

    // Consuming takes one occurrence at a time. Two were fired, so the state stays set after the
    // first call and clears after the second, when consumed equals fired.
    instance.consumeTrigger(4);
    EXPECT_TRUE(instance.getTriggerState(4, false));
    instance.consumeTrigger(4);
    EXPECT_FALSE(instance.getTriggerState(4, false));
    EXPECT_EQ(instance.getConsumedCount(4), 2);
    EXPECT_TRUE(instance.noTriggersPending());

    std::uint32_t state = 0;
    // The caller supplies the storage, and both arrays need room for every trigger number.
    std::int32_t fired[TSShapeInstance::MaxTriggerNumbers], consumed[TSShapeInstance::MaxTriggerNumbers];
    instance.getTriggerData(state, fired, consumed);
    // Resetting between the save and the restore proves that the count of 2 comes back from the
    // saved arrays and was not merely left in place.
    instance.resetTriggers();
    EXPECT_EQ(instance.getFiredCount(4), 0);
    instance.setTriggerData(state, fired, consumed);
    EXPECT_EQ(instance.getFiredCount(4), 2);
}

TEST(TSThreadTest, TriggersWithoutCounterOrOffTheSequenceAreReportedAndSkipped)
{
    Rig rig(1);
    const std::int32_t once = rig.addSequence(0, 2, {}, {{0}, std::vector<Point3F>(2)});
    rig.sequence(once).numTriggers = 4;
    // In order: no bit at all, which reads as number 0; bit 29, number 30, which has no counter;
    // number 5 placed beyond the end at 1.5; and number 1 with both top bits set as well. The last
    // is the one that fires.
    rig.shape->triggers = {{0u, 0.1f}, {1u << 29, 0.1f}, {1u << 4, 1.5f}, {0xc0000001u, 0.1f}};
    TSShapeInstance instance(rig.shape.get(), false);
    test::LogCapture log;
    TSThread* thread = play(instance, once, 0.0f);
    thread->advancePosition(0.5f);

    EXPECT_EQ(instance.getTriggerState(1, false), true); // the two top bits are ignored
    EXPECT_EQ(instance.getFiredCount(5), 0);
    EXPECT_EQ(instance.getFiredCount(0), 0);
    EXPECT_EQ(instance.getFiredCount(30), 0);
    EXPECT_TRUE(
        log.contains("TSThread::activateTriggers() - wrong trigger 5 position, shape requires validation."));
    EXPECT_TRUE(
        log.contains("TSThread::activateTriggers() - wrong trigger 30 position, shape requires validation."));
    EXPECT_TRUE(
        log.contains("TSThread::activateTriggers() - wrong trigger 0 position, shape requires validation."));
}

TEST(TSThreadTest, SequenceIndexOutsideTheShapeIsRefused)
{
    Rig rig(1);
    const std::int32_t only = rig.addSequence(TSShape::Cyclic, 2, {}, {{0}, std::vector<Point3F>(2)});
    TSShapeInstance instance(rig.shape.get(), false);
    TSThread* thread = play(instance, only, 0.25f);
    test::LogCapture log;
    // The shape has one sequence, so 1 is the first index past the end. Each refused call must
    // leave both the sequence and the position 0.25 alone.
    for (const std::int32_t bad : {-1, 1, 1000})
    {
        instance.setThreadSequence(thread, bad, 0.5f);
        instance.transitionThreadToSequence(thread, bad, 0.5f, 0.2f, true);
        EXPECT_EQ(thread->getSequence(), only) << bad;
        EXPECT_NEAR(thread->getPos(), 0.25f, 1e-6f) << bad;
    }
    EXPECT_TRUE(log.contains(
        "TSShapeInstance::setThreadSequence - no sequence -1 in this shape; the thread keeps its sequence."));
    EXPECT_TRUE(log.contains("TSShapeInstance::transitionThreadToSequence - no sequence 1000 in this shape; the "
                             "thread keeps its sequence."));
}

TEST(TSThreadTest, TransitionsReturnBackwardsAndWaitWithoutPlaying)
{
    Rig rig(1);
    const std::int32_t first = rig.addSequence(TSShape::Cyclic, 2, {}, {{0}, std::vector<Point3F>(2)});
    const std::int32_t second = rig.addSequence(TSShape::Cyclic, 2, {}, {{0}, std::vector<Point3F>(2)});
    TSShapeInstance instance(rig.shape.get(), false);
    TSThread* thread = play(instance, first, 0.4f);

    // Continue-playing off: the target waits at its start while the
    // transition runs.
    instance.transitionThreadToSequence(thread, second, 0.2f, 2.0f, false);
    EXPECT_TRUE(thread->isInTransition());
    EXPECT_EQ(instance.getTransitionThreads().size(), 1u);
    // During a transition the thread reports the transition's duration and position, not those of
    // the target sequence.
    EXPECT_FLOAT_EQ(thread->getDuration(), 2.0f);
    // Half a second of a two-second transition is 0.25. The target's own position is kept
    // separately in mPosition and holds at 0.2.
    thread->advanceTime(0.5f);
    EXPECT_FLOAT_EQ(thread->getPos(), 0.25f);
    EXPECT_FLOAT_EQ(thread->mPosition, 0.2f);
    EXPECT_EQ(thread->getSequence(), second);

    // Backwards out of the transition: the old sequence at its old position.
    thread->advancePosition(-0.5f);
    // Stepping back by 0.5 from 0.25 goes below zero, which undoes the transition and restores the
    // sequence and position saved when it began.
    EXPECT_FALSE(thread->isInTransition());
    EXPECT_TRUE(instance.getTransitionThreads().empty());
    EXPECT_EQ(thread->getSequence(), first);
    EXPECT_FLOAT_EQ(thread->getPos(), 0.4f);

    // Forward out of it: the new sequence stays.
    instance.transitionThreadToSequence(thread, second, 0.0f, 1.0f, true);
    thread->advancePosition(1.0f);
    EXPECT_FALSE(thread->isInTransition());
    EXPECT_EQ(thread->getSequence(), second);
}

TEST(TSThreadTest, DurationsOfZeroNeverDivide)
{
    Rig rig(1);
    const std::int32_t still =
        rig.addSequence(TSShape::Cyclic, 2, {}, {{0}, std::vector<Point3F>(2)}, 0, 0.0f);
    const std::int32_t moving = rig.addSequence(TSShape::Cyclic, 2, {}, {{0}, std::vector<Point3F>(2)});
    TSShapeInstance instance(rig.shape.get(), false);
    TSThread* thread = play(instance, still, 0.5f);
    // Time cannot be turned into a position when the duration is 0, so the thread stays where it
    // was.
    thread->advanceTime(0.25f);
    EXPECT_FLOAT_EQ(thread->getPos(), 0.5f);

    instance.setThreadSequence(thread, moving, 0.5f);
    instance.transitionThreadToSequence(thread, still, 0.3f, 0.0f, true);
    // A transition of zero length ends on the first advance, whatever the time step. The target
    // has no duration either, so the thread remains at the requested 0.3.
    thread->advanceTime(0.1f);
    EXPECT_FALSE(thread->isInTransition());
    EXPECT_EQ(thread->getSequence(), still);
    EXPECT_FLOAT_EQ(thread->getPos(), 0.3f);
    // A division of zero by zero would show up as NaN in the key position.
    EXPECT_FALSE(std::isnan(thread->mKeyPos));
}

TEST(TSThreadTest, PathModeCountsLoops)
{
    Rig rig(1);
    const std::int32_t path =
        rig.addSequence(TSShape::Cyclic | TSShape::MakePath, 2, {}, {{0}, std::vector<Point3F>(2)});
    TSShapeInstance instance(rig.shape.get(), false);
    TSThread* thread = play(instance, path, 0.9f);

    struct Case
    {
        float start, delta;
        std::int32_t loop;
        float position;
        std::int32_t loopTotal;
    };
    // A huge time scale's advance counts its passes held to the integers.
    const Case cases[] = {{0.9f, 2.3f, 3, 0.2f, 3},
                          {0.1f, -0.3f, -1, 0.8f, 3},
                          {0.5f, 1.0e30f, std::numeric_limits<std::int32_t>::max(), 0.0f,
                           std::numeric_limits<std::int32_t>::max()},
                          {0.5f, 1.0e30f, std::numeric_limits<std::int32_t>::max(), 0.0f,
                           std::numeric_limits<std::int32_t>::max()},
                          {0.5f, -1.0e30f, std::numeric_limits<std::int32_t>::min(), 0.0f,
                           std::numeric_limits<std::int32_t>::max()}};
    // One thread runs through the cases in order, and its loop total carries over. 0.9 + 2.3 = 3.2
    // gives 3 loops at 0.2. 0.1 - 0.3 = -0.2 gives loop -1 at 0.8, and the total stays 3, since
    // backward passes do not lower it. The huge advances stop at the integer limits, and repeating
    // one must not push the total past its maximum. Floats of that size are whole numbers, hence
    // position 0.
    for (const Case& c : cases)
    {
        thread->mPosition = c.start;
        thread->advancePosition(c.delta);
        EXPECT_EQ(thread->mPath.loop, c.loop);
        EXPECT_NEAR(thread->getPos(), c.position, 1e-5f);
        EXPECT_EQ(thread->getLoopTotal(), c.loopTotal);
        EXPECT_FLOAT_EQ(thread->mPath.start, c.start);
        EXPECT_FLOAT_EQ(thread->mPath.end, thread->getPos());
    }
}

TEST(TSThreadTest, AHugeAdvanceWrapsACyclicThreadWithoutOverflow)
{
    Rig rig(1);
    const std::int32_t cycle = rig.addSequence(TSShape::Cyclic, 2, {}, {{0}, std::vector<Point3F>(2)});
    TSShapeInstance instance(rig.shape.get(), false);
    TSThread* thread = play(instance, cycle, 0.25f);
    // The number of cycles passed is far too large for an integer. Just the range is checked,
    // because the fraction means little at this size.
    thread->advancePosition(1.0e30f);
    EXPECT_GE(thread->getPos(), 0.0f);
    EXPECT_LT(thread->getPos(), 1.0f);
}

TEST(TSThreadTest, SortPutsOrdinaryThreadsFirstByPriority)
{
    Rig rig(1);
    const Track<Point3F> track{{0}, std::vector<Point3F>(2)};
    const std::int32_t low = rig.addSequence(0, 2, {}, track, 1);
    const std::int32_t high = rig.addSequence(0, 2, {}, track, 5);
    const std::int32_t blend = rig.addSequence(TSShape::Blend, 2, {}, track, 9);
    TSShapeInstance instance(rig.shape.get(), false);
    // Created in the reverse of the expected order, so that the result cannot come from creation
    // order. The blend has the highest priority, 9, yet must come last, after priorities 5 and 1.
    TSThread* a = play(instance, blend, 0.0f);
    TSThread* b = play(instance, low, 0.0f);
    TSThread* c = play(instance, high, 0.0f);
    instance.sortThreads();
    EXPECT_EQ(instance.getThreads(), (std::vector<TSThread*>{c, b, a}));
    instance.destroyThread(b);
    EXPECT_EQ(instance.getThreads(), (std::vector<TSThread*>{c, a}));
    // Destroying null is accepted and does nothing.
    instance.destroyThread(nullptr);
}

// ---- Node animation -------------------------------------------------------------------

TEST(TSNodeAnimationTest, HigherPriorityWinsAndSkippedKeysStillCount)
{
    Rig rig(2);
    // Lower priority: nodes 0 and 1, member 0 at a quarter turn, member 1 at a half turn.
    const std::int32_t low =
        rig.addSequence(0, 2, {{0, 1}, {aboutZ(kPi / 2), aboutZ(kPi / 2), aboutZ(kPi), aboutZ(kPi)}}, {}, 1);
    // Higher priority: node 0 only, an eighth turn.
    const std::int32_t high = rig.addSequence(0, 2, {{0}, {aboutZ(kPi / 4), aboutZ(kPi / 4)}}, {}, 5);
    TSShapeInstance instance(rig.shape.get(), false);
    // The lower priority is started first, so the outcome rests on priority, not on which thread
    // came first.
    play(instance, low, 0.0f);
    play(instance, high, 0.0f);
    instance.animateSubtrees();

    expectMatrixNear(instance.getNodeTransforms()[0], poseMatrix(aboutZ(kPi / 4), Point3F(0, 0, 0)));
    // Node 0 is already taken by the other thread, but its keys must still be counted when
    // stepping through the lower-priority sequence. Otherwise node 1 would read member 0's quarter
    // turn in place of its own half turn.
    expectMatrixNear(instance.getNodeTransforms()[1], poseMatrix(aboutZ(kPi), Point3F(1, 0, 0)));
}

TEST(TSNodeAnimationTest, MasksHandsOffAndBlendsAgainstHandComputedMatrices)
{
    Rig rig(2, true);
    // Differs from the animated (5, 6, 7) on every axis, so the masked result (1, 6, 7) shows
    // which parts came from the default and which from the key.
    rig.shape->defaultTranslations[0] = Point3F(1, 2, 3);
    const std::int32_t move = rig.addSequence(0, 2, {}, {{0}, {Point3F(5, 6, 7), Point3F(5, 6, 7)}});
    const std::int32_t push = rig.addSequence(TSShape::Blend, 2, {{1}, {aboutZ(kPi / 2), aboutZ(kPi / 2)}},
                                              {{1}, {Point3F(0, 3, 0), Point3F(0, 3, 0)}});
    TSShapeInstance instance(rig.shape.get(), false);
    play(instance, move, 0.0f);
    TSThread* blend = play(instance, push, 0.0f);

    // Masked x keeps the default x.
    instance.editNodeSets().maskPosX.set(0);
    instance.animateSubtrees();
    expectPointNear(nodePosition(instance, 0), Point3F(1, 6, 7));
    // The blend multiplies node 1's local transform (1, 0, 0) on the right.
    const MatrixF root = poseMatrix(QuaternionF(), Point3F(1, 6, 7));
    // The blend's offset is applied in node 1's local frame: (1, 0, 0) plus (0, 3, 0) gives (1, 3,
    // 0), and under the root at (1, 6, 7) the node ends at (2, 9, 7).
    const MatrixF child =
        poseMatrix(QuaternionF(), Point3F(1, 0, 0)) * poseMatrix(aboutZ(kPi / 2), Point3F(0, 3, 0));
    expectMatrixNear(instance.getNodeTransforms()[1], root * child);

    // A blend-disabled thread adds nothing.
    blend->mBlendDisabled = true;
    instance.animateSubtrees();
    expectMatrixNear(instance.getNodeTransforms()[1], root * poseMatrix(QuaternionF(), Point3F(1, 0, 0)));

    // A hands-off node keeps what the owner wrote; its child follows it.
    instance.editNodeSets().maskPosX.clearAll();
    instance.editNodeSets().handsOff.set(0);
    const MatrixF owner = poseMatrix(aboutZ(kPi / 3), Point3F(-4, 0, 9));
    // With hands-off set, this matrix is an input to the animation, so it is written before the
    // animate call. The child's offset is turned by 60 degrees, which puts node 1 at about (-3.5,
    // 0.87, 9).
    instance.getNodeTransforms()[0] = owner;
    instance.animateSubtrees();
    expectMatrixNear(instance.getNodeTransforms()[0], owner, 1e-6f);
    expectMatrixNear(instance.getNodeTransforms()[1], owner * poseMatrix(QuaternionF(), Point3F(1, 0, 0)));

    // Blend-disabled nodes are left alone by blends too.
    blend->mBlendDisabled = false;
    instance.editNodeSets().disableBlend.set(1);
    instance.animateSubtrees();
    expectMatrixNear(instance.getNodeTransforms()[1], owner * poseMatrix(QuaternionF(), Point3F(1, 0, 0)));
}

TEST(TSNodeAnimationTest, ScaleKindsOfSequenceAndShape)
{
    struct Case
    {
        const char* name;
        std::uint32_t shapeFlags;
        std::uint32_t sequenceFlags;
        Point3F axisLengths; // lengths of the three columns of the node's matrix
    };
    // All values are taken halfway between two keys. Uniform 2 and 4 give 3 on each axis, also
    // when the shape itself stores aligned scales. Aligned (1, 3, 4) and (3, 5, 6) give (2, 4, 5).
    // The arbitrary kind has the same factors, but its quarter turn swaps x and y to (4, 2, 5).
    const Case cases[] = {
        {"uniform in uniform", TSShape::UniformScale, TSShape::UniformScale, Point3F(3, 3, 3)},
        {"uniform in aligned", TSShape::AlignedScale, TSShape::UniformScale, Point3F(3, 3, 3)},
        {"aligned in arbitrary", TSShape::ArbitraryScale, TSShape::AlignedScale, Point3F(2, 4, 5)},
        {"arbitrary in arbitrary", TSShape::ArbitraryScale, TSShape::ArbitraryScale, Point3F(4, 2, 5)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(1, false, c.shapeFlags);
        const std::int32_t s = rig.addSequence(c.sequenceFlags, 2, {}, {});
        TSShape::Sequence& sequence = rig.sequence(s);
        sequence.scaleNodes.set(0);
        sequence.baseScale = 0;
        rig.shape->nodeUniformScales = {2.0f, 4.0f};
        rig.shape->nodeAlignedScales = {Point3F(1, 3, 4), Point3F(3, 5, 6)};
        // A quarter turn about z swaps which axis the factor 2 stretches.
        rig.shape->nodeArbitraryScaleRots = {packed(aboutZ(kPi / 2)), packed(aboutZ(kPi / 2))};
        rig.shape->nodeArbitraryScaleFactors = {Point3F(1, 3, 4), Point3F(3, 5, 6)};
        // addSequence computed the flags before the scale node was set, so they are computed
        // again, ahead of the instance and of the check that scale is animated.
        sequence.computeDirtyFlags();
        TSShapeInstance instance(rig.shape.get(), false);
        TSThread* thread = play(instance, s, 0.0f);
        EXPECT_TRUE(instance.mScaleCurrentlyAnimated);
        // Sets the blend between the two current keys directly, leaving the thread's position and
        // key numbers alone.
        thread->mKeyPos = 0.5f;
        instance.animateSubtrees();
        const MatrixF& m = instance.getNodeTransforms()[0];
        // The node has no other scaling, so the length of each matrix column is the scale along
        // that local axis, whatever the rotation.
        EXPECT_NEAR(m.getColumn3F(0).length(), c.axisLengths.x, 2e-3f);
        EXPECT_NEAR(m.getColumn3F(1).length(), c.axisLengths.y, 2e-3f);
        EXPECT_NEAR(m.getColumn3F(2).length(), c.axisLengths.z, 2e-3f);
    }
}

TEST(TSNodeAnimationTest, SequenceWithMoreThanOneScaleKindKeepsTheShapesKind)
{
    // A file may carry a sequence with two scale bits; the shape then takes
    // the uniform kind while the sequence reads as arbitrary. The node gets
    // the unit scale instead of being written through the wrong kind.
    const std::uint32_t mixed = TSShape::UniformScale | TSShape::ArbitraryScale;
    Rig rig(300, false, mixed);
    const std::int32_t s = rig.addSequence(mixed, 2, {}, {});
    TSShape::Sequence& sequence = rig.sequence(s);
    sequence.scaleNodes.set(299);
    sequence.baseScale = 0;
    rig.shape->nodeArbitraryScaleRots = {packed(aboutZ(kPi / 2)), packed(aboutZ(kPi / 2))};
    rig.shape->nodeArbitraryScaleFactors = {Point3F(2, 3, 4), Point3F(2, 3, 4)};
    sequence.computeDirtyFlags();
    TSShapeInstance instance(rig.shape.get(), false);
    play(instance, s, 0.0f);
    ASSERT_TRUE(instance.mScaleCurrentlyAnimated);
    instance.animateSubtrees();
    // The keys ask for factors 2, 3 and 4, but the expected pose has unit scale and just the
    // default offset of the last node.
    expectMatrixNear(instance.getNodeTransforms()[299], poseMatrix(QuaternionF(), Point3F(299, 0, 0)));
}

TEST(TSNodeAnimationTest, TransitionCrossFadesFromTheCapturedPose)
{
    Rig rig(1);
    const std::int32_t rest = rig.addSequence(TSShape::Cyclic, 2, {{0}, {aboutZ(0), aboutZ(0)}},
                                              {{0}, {Point3F(0, 0, 0), Point3F(0, 0, 0)}});
    const std::int32_t away = rig.addSequence(TSShape::Cyclic, 2, {{0}, {aboutZ(kPi / 2), aboutZ(kPi / 2)}},
                                              {{0}, {Point3F(10, 0, 0), Point3F(10, 0, 0)}});
    TSShapeInstance instance(rig.shape.get(), false);
    TSThread* thread = play(instance, rest, 0.0f);
    // Poses the nodes before the transition starts, so there is a current pose to fade from.
    instance.animateSubtrees();
    // Plain playing claims no nodes: the instance holds no node sets yet.
    EXPECT_FALSE(instance.hasNodeSets());
    instance.transitionThreadToSequence(thread, away, 0.0f, 1.0f, true);
    EXPECT_TRUE(instance.nodeSets().transitionRotation.test(0));
    EXPECT_TRUE(instance.nodeSets().transitionTranslation.test(0));
    thread->advanceTime(0.25f);
    instance.animateSubtrees();

    QuaternionF expected;
    // The expected rotation uses the same interpolation function, so this checks the fade's
    // endpoints and weight, not the formula. A quarter of the way from x = 0 to x = 10 is 2.5.
    interpolateRotation(aboutZ(0), aboutZ(kPi / 2), 0.25f, expected);
    expectMatrixNear(instance.getNodeTransforms()[0], poseMatrix(expected, Point3F(2.5f, 0, 0)));

    // The finished transition gives its nodes back.
    thread->advanceTime(1.0f);
    instance.animateSubtrees();
    EXPECT_FALSE(instance.nodeSets().transitionRotation.testAll());
    EXPECT_FALSE(instance.nodeSets().transitionTranslation.testAll());
    expectMatrixNear(instance.getNodeTransforms()[0], poseMatrix(aboutZ(kPi / 2), Point3F(10, 0, 0)));
}

TEST(TSNodeAnimationTest, InterpolateRotationOfOppositeQuaternions)
{
    // A quaternion and its negative describe the same rotation. A plain blend of the two would
    // reach zero length at t = 0.5 and could not be normalized. The result is expected to carry
    // the sign of the second argument at every t, including 0.
    const QuaternionF q = QuaternionF(0.1f, 0.7f, -0.3f, 0.6f).normalize();
    const QuaternionF minus(-q.x, -q.y, -q.z, -q.w);
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    {
        QuaternionF out;
        interpolateRotation(q, minus, t, out);
        EXPECT_NEAR(out.x, minus.x, 2e-3f) << t;
        EXPECT_NEAR(out.y, minus.y, 2e-3f) << t;
        EXPECT_NEAR(out.z, minus.z, 2e-3f) << t;
        EXPECT_NEAR(out.w, minus.w, 2e-3f) << t;
        interpolateRotation(q, q, t, out);
        EXPECT_NEAR(out.dot(q), 1.0f, 2e-3f) << t;
    }
}

// ---- Animation update -----------------------------------------------------------------

TEST(TSAnimationUpdateTest, DirtyBitsChooseWhatIsRecomputed)
{
    Rig rig(2);
    rig.shape->objectStates[1].vis = 0.7f;
    const std::int32_t s =
        rig.addSequence(TSShape::Cyclic, 2, {}, {{0}, {Point3F(5, 0, 0), Point3F(5, 0, 0)}});
    // Two visibility tracks: object 0 jumps 0 -> 1, object 1 fades 0.3 -> 0.6.
    TSShape::Sequence& sequence = rig.sequence(s);
    sequence.visibilityObjects.set(0);
    sequence.visibilityObjects.set(1);
    // The table already holds one default state per object, so the animated states start at 2:
    // entries 2 and 3 for object 0, entries 4 and 5 for object 1. Read this before appending them.
    sequence.baseObjectState = std::int32_t(rig.shape->objectStates.size());
    rig.shape->objectStates.push_back({0.0f, 0, 0});
    rig.shape->objectStates.push_back({1.0f, 0, 0});
    rig.shape->objectStates.push_back({0.3f, 0, 0});
    rig.shape->objectStates.push_back({0.6f, 0, 0});
    sequence.computeDirtyFlags();
    // An imposter detail after the mesh detail.
    TSShape::Detail imposter;
    imposter.subShapeNum = -1;
    rig.shape->details.push_back(imposter);

    TSShapeInstance instance(rig.shape.get(), false);
    // Before any thread plays, visibility comes from the object's default state.
    EXPECT_FLOAT_EQ(instance.getMeshObjects()[1].visible, 0.7f);
    TSThread* thread = play(instance, s, 0.0f);
    instance.updateAnimation(0);
    expectPointNear(nodePosition(instance, 0), Point3F(5, 0, 0));

    struct Case
    {
        float keyPos;
        float jump, fade;
    };
    // The track from 0.3 to 0.6 is interpolated: at 0.25 it gives 0.3 + 0.25 * 0.3 = 0.375. The
    // full jump from 0 to 1 is not faded but switches at the halfway point, so 0.49 still gives 0
    // and 0.5 gives 1.
    const Case cases[] = {
        {0.25f, 0.0f, 0.375f}, {0.49f, 0.0f, 0.447f}, {0.5f, 1.0f, 0.45f}, {0.9f, 1.0f, 0.57f}};
    for (const Case& c : cases)
    {
        thread->mKeyPos = c.keyPos;
        MatrixF marker(true);
        marker.setPosition(Point3F(-1, -1, -1));
        // A position the animation would not produce. If it survives the update, the nodes were
        // not recomputed, as expected when just the visibility bit is set.
        instance.getNodeTransforms()[0] = marker;
        instance.mDirtyFlags[0] = TSShapeInstance::VisDirty;
        instance.updateAnimation(0);
        EXPECT_FLOAT_EQ(instance.getMeshObjects()[0].visible, c.jump) << c.keyPos;
        EXPECT_NEAR(instance.getMeshObjects()[1].visible, c.fade, 1e-5f) << c.keyPos;
        expectPointNear(nodePosition(instance, 0), Point3F(-1, -1, -1));
        EXPECT_EQ(instance.getDirty(0), 0u);
    }

    // The imposter detail changes nothing.
    instance.mDirtyFlags[0] = TSShapeInstance::AllDirtyMask;
    instance.updateAnimation(1);
    // A detail number of -1 is ignored in the same way as the imposter detail, and the dirty bits
    // stay set for a later update that does reach the sub-shape.
    instance.updateAnimation(-1);
    EXPECT_EQ(instance.getDirty(0), std::uint32_t(TSShapeInstance::AllDirtyMask));
    expectPointNear(nodePosition(instance, 0), Point3F(-1, -1, -1));

    // The forced node update clears only the node bit.
    instance.mDirtyFlags[0] = TSShapeInstance::VisDirty | TSShapeInstance::FrameDirty;
    // The node bit is not set here, yet the nodes are recomputed and the marker gives way to the
    // animated x of 5.
    instance.animateNodeSubtrees();
    EXPECT_EQ(instance.getDirty(0), std::uint32_t(TSShapeInstance::VisDirty | TSShapeInstance::FrameDirty));
    expectPointNear(nodePosition(instance, 0), Point3F(5, 0, 0));

    // Without threads every object returns to its default.
    instance.destroyThread(thread);
    // With the thread gone, object 0 goes back from its animated value to 1 and object 1 to its
    // own default of 0.7.
    instance.animateSubtrees();
    EXPECT_FLOAT_EQ(instance.getMeshObjects()[0].visible, 1.0f);
    EXPECT_FLOAT_EQ(instance.getMeshObjects()[1].visible, 0.7f);
}
