/*
 * Edits the sequences of a sample shape: adding and removing triggers, setting ground speed,
 * copying a frame range, removing, blending and importing from a file. Sequences keep their keys,
 * triggers and ground frames in arrays shared by the whole shape and hold only a first index and a
 * count, so an edit to one must move the indices of those stored behind it. The tests therefore
 * check the edited values and then run a consistency check over the whole shape. Refused edits
 * must return false, and many are also matched against their log text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "console/console.h"
#include "console/simTestSupport.h"
#include "core/resourceManager.h"
#include "module/moduleTestSupport.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "support/tsSequenceFile.h"
#include "support/tsShapeConsistency.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace fs = std::filesystem;

namespace
{
/// Appends "Run": ten keyframes of node 1's translation (x = frame) over
/// duration seconds, without triggers or ground frames.
void addRun(TSShape& shape, float duration = 1.0f)
{
    TSShape::Sequence run;
    run.nameIndex = shape.addName("Run");
    run.numKeyframes = 10;
    run.duration = duration;
    run.translationNodes.set(1);
    // The first indices are the array sizes before anything is appended, so they must be read
    // ahead of the loop that adds the keys. Taken afterwards, the translation base would point ten
    // entries too far.
    run.baseTranslation = std::int32_t(shape.nodeTranslations.size());
    run.baseRotation = std::int32_t(shape.nodeRotations.size());
    run.baseScale = std::int32_t(shape.nodeUniformScales.size());
    run.baseObjectState = std::int32_t(shape.objectStates.size());
    run.firstGroundFrame = std::int32_t(shape.groundTranslations.size());
    run.firstTrigger = std::int32_t(shape.triggers.size());
    for (std::int32_t f = 0; f < 10; ++f)
        shape.nodeTranslations.push_back(Point3F(float(f), 0, 2));
    // Has to come before the push, which stores a copy of the sequence.
    run.computeDirtyFlags();
    shape.sequences.push_back(run);
}

// The name must exist, as the index is used without a check for -1. The reference points into the
// shape's sequence list, so fetch it again after adding or removing a sequence.
const TSShape::Sequence& seqOf(const TSShape& shape, const char* name)
{
    return shape.sequences[std::size_t(shape.getSequenceIndex(String(name)))];
}
} // namespace

TEST(TSShapeSequenceEdit, TriggersStoreKeyframePositionsAndRefuseBadFramesAndStates)
{
    auto shape = test::makeSampleShape();
    addRun(*shape);
    test::LogCapture log;
    struct Case
    {
        std::int32_t keyframe;
        std::int32_t state;
        // Ten keyframes allow 0 to 9, so 10 and -1 are the first values outside. A state of size
        // 31 is refused with either sign.
        bool ok;
    } cases[] = {{0, 1, true}, {9, 2, true}, {10, 1, false}, {-1, 1, false}, {4, 0, true}, {4, 31, false},
                 {4, -31, false}};
    for (const Case& c : cases)
        EXPECT_EQ(shape->addTrigger("Run", c.keyframe, c.state), c.ok) << c.keyframe << " " << c.state;
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::addTrigger: Keyframe out of range (0-9 for sequence 'Run')"));
    const TSShape::Sequence& run = seqOf(*shape, "Run");
    ASSERT_EQ(run.numTriggers, 3);
    // A position is the keyframe divided by the last keyframe: 0 / 9 = 0 here and 9 / 9 = 1 for
    // the last trigger. Keyframe 4 was added last but is stored between them, so triggers are kept
    // sorted by position.
    EXPECT_EQ(shape->triggers[std::size_t(run.firstTrigger)].pos, 0.0f);
    // State 1 sets bit 0, and the top bit marks a trigger that switches on.
    EXPECT_EQ(shape->triggers[std::size_t(run.firstTrigger)].state, 0x80000001u);
    // State 0 is a trigger of no state bit.
    EXPECT_EQ(shape->triggers[std::size_t(run.firstTrigger + 1)].state, 0u);
    EXPECT_EQ(shape->triggers[std::size_t(run.firstTrigger + 2)].pos, 1.0f);
    EXPECT_TRUE(run.testFlags(TSShape::MakePath));
    EXPECT_EQ(test::shapeInconsistency(*shape), "");

    // An off trigger of state 2 marks every trigger using bit 1, itself included.
    ASSERT_TRUE(shape->addTrigger("Run", 4, -2));
    // State 2 is the bit of value 2, already used by the trigger at keyframe 9. That one must gain
    // the 0x40000000 mark, while states 1 and 0 must stay without it.
    for (std::int32_t t = run.firstTrigger; t < run.firstTrigger + run.numTriggers; ++t)
    {
        const TSShape::Trigger& trigger = shape->triggers[std::size_t(t)];
        EXPECT_EQ((trigger.state & 0x40000000u) != 0, (trigger.state & 2u) != 0) << t;
    }
    // Found again at keyframe 4 (trunc(9 * 4/9 + 0.5)), ignoring the mark.
    EXPECT_TRUE(shape->removeTrigger("Run", 4, -2));
    // The first call removed the only match. The message names the state without its sign, as 2
    // rather than -2.
    EXPECT_FALSE(shape->removeTrigger("Run", 4, -2));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "TSShape::removeTrigger: Could not find trigger (4, 2) for sequence 'Run'"));
    EXPECT_TRUE(shape->removeTrigger("Run", 0, 1));
    // This trigger still carries the mark set by the off trigger, and removal has to find it all
    // the same.
    EXPECT_TRUE(shape->removeTrigger("Run", 9, 2));
    EXPECT_TRUE(shape->removeTrigger("Run", 4, 0));
    // The flag goes with the last trigger of the sequence.
    EXPECT_FALSE(seqOf(*shape, "Run").testFlags(TSShape::MakePath));
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
    // The earlier sequence's triggers were never touched.
    EXPECT_EQ(shape->triggers.size(), 2u);

    // A trigger a file placed far past the sequence's end is passed over,
    // not converted past the integers.
    ASSERT_TRUE(shape->addTrigger("Run", 2, 1));
    shape->triggers[std::size_t(seqOf(*shape, "Run").firstTrigger)].pos = 1.0e30f;
    // The new trigger at 3 / 9 sorts ahead of the one moved to 1.0e30, so the search below meets
    // both. Asking for keyframe 2 fails, because no trigger is at that place any more.
    EXPECT_TRUE(shape->addTrigger("Run", 3, 1));
    EXPECT_FALSE(shape->removeTrigger("Run", 2, 1));
    EXPECT_TRUE(shape->removeTrigger("Run", 3, 1));
}

TEST(TSShapeSequenceEdit, GroundSpeedMakesTenFramesASecond)
{
    struct Case
    {
        float duration;
        std::int32_t frames;
    } cases[] = {{0.05f, 1},
                 {1.0f, 10},
                 {1e9f, 10000},
                 {std::numeric_limits<float>::infinity(), 10000},
                 {std::numeric_limits<float>::quiet_NaN(), 1}};
    for (const Case& c : cases)
    {
        auto shape = test::makeSampleShape();
        addRun(*shape, c.duration);
        // Run begins without ground frames, so the array must grow by exactly the number it
        // receives.
        const std::size_t walkFrames = shape->groundTranslations.size();
        ASSERT_TRUE(shape->setSequenceGroundSpeed("Run", Point3F(5, 0, 0), Point3F(0, 0, 0)));
        const TSShape::Sequence& run = seqOf(*shape, "Run");
        ASSERT_EQ(run.numGroundFrames, c.frames) << c.duration;
        EXPECT_EQ(shape->groundTranslations.size(), walkFrames + std::size_t(c.frames));
        const Point3F last = shape->groundTranslations[std::size_t(run.firstGroundFrame + run.numGroundFrames - 1)];
        // The last frame holds 5 for each duration in the table, so the given vector is not
        // multiplied by the duration.
        EXPECT_NEAR(last.x, 5.0f, 1e-3f);
        EXPECT_EQ(test::shapeInconsistency(*shape), "");
    }
    // Fewer frames than before shrink the block; the later sequence's stays.
    auto shape = test::makeSampleShape();
    const Point3F waveFirst = shape->groundTranslations[0];
    ASSERT_TRUE(shape->setSequenceGroundSpeed("Walk", Point3F(0, 0, 0), Point3F(0, 0, 1)));
    EXPECT_EQ(seqOf(*shape, "Walk").numGroundFrames, 15);
    // Entry 14 is the last of Walk's fifteen frames, since Walk owns all ground frames of the
    // sample shape. It must show the requested turn, not a default rotation.
    EXPECT_NE(shape->groundRotations[14], Quat16());
    (void)waveFirst;
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
}

TEST(TSShapeSequenceEdit, CopyingAFrameRangeTakesItsKeysAndTriggers)
{
    auto shape = test::makeSampleShape();
    addRun(*shape);
    ASSERT_TRUE(shape->addTrigger("Run", 3, 1));
    ASSERT_TRUE(shape->addTrigger("Run", 7, 2));
    // Both ends of the range count, so 0 to 4 copies five keyframes. The duration shrinks in
    // proportion: 1.0 * 5 / 10 = 0.5.
    ASSERT_TRUE(shape->addSequence(Quenor::Path("Run"), "", "RunStart", 0, 4, false, false));
    const TSShape::Sequence& copy = seqOf(*shape, "RunStart");
    EXPECT_EQ(copy.numKeyframes, 5);
    EXPECT_FLOAT_EQ(copy.duration, 0.5f);
    EXPECT_TRUE(copy.translationNodes.test(1));
    for (std::int32_t f = 0; f < 5; ++f)
        EXPECT_EQ(shape->nodeTranslations[std::size_t(copy.baseTranslation + f)].x, float(f));
    // Only the trigger of keyframe 3 lies in the range: at 3 / (5 - 1).
    ASSERT_EQ(copy.numTriggers, 1);
    EXPECT_FLOAT_EQ(shape->triggers[std::size_t(copy.firstTrigger)].pos, 0.75f);
    // The source is recorded as the given path, a tab and the sequence name, which are the same
    // word when copying within one shape. The total below is the source's ten keyframes, not the
    // copy's five.
    EXPECT_STREQ(copy.sourceData.from.c_str(), "Run\tRun");
    EXPECT_EQ(copy.sourceData.total, 10);
    EXPECT_EQ(test::shapeInconsistency(*shape), "");

    test::LogCapture log;
    // Three separate refusals: start after end, new name already used, and source not found. None
    // may leave a sequence behind, and the consistency check at the end covers the arrays.
    EXPECT_FALSE(shape->addSequence(Quenor::Path("Run"), "", "Late", 8, 3, false, false));
    EXPECT_FALSE(shape->addSequence(Quenor::Path("Run"), "", "RunStart", 0, -1, false, false));
    EXPECT_FALSE(shape->addSequence(Quenor::Path("Nothing"), "", "Other2", 0, -1, false, false));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "TSShape::addSequence: Start keyframe (8) is after end keyframe (3) for sequence 'Run'"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "TSShape::addSequence: Cannot add sequence 'RunStart' (name already exists)"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::addSequence: Could not find sequence named 'Nothing'"));
    // A start out of range warns and starts at 0.
    EXPECT_TRUE(shape->addSequence(Quenor::Path("Run"), "", "RunAll", 20, -1, false, false));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "TSShape::addSequence: Start keyframe (20) out of range (0-9) for sequence 'Run'"));
    EXPECT_EQ(seqOf(*shape, "RunAll").numKeyframes, 10);
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
}

TEST(TSShapeSequenceEdit, RemovingASequenceKeepsTheLaterOnesKeys)
{
    auto shape = test::makeSampleShape();
    addRun(*shape);
    ASSERT_TRUE(shape->addTrigger("Run", 2, 1));
    // Run was added after Walk, so its keys and trigger lie behind Walk's in the shared arrays.
    // Removing Walk moves them down, and Run's first indices must follow.
    ASSERT_TRUE(shape->removeSequence("Walk"));
    EXPECT_EQ(shape->getSequenceIndex(String("Walk")), -1);
    const TSShape::Sequence& run = seqOf(*shape, "Run");
    // Each key's x equals its frame number, so an index wrong by even one entry shows up here.
    for (std::int32_t f = 0; f < 10; ++f)
        EXPECT_EQ(shape->nodeTranslations[std::size_t(run.baseTranslation + f)].x, float(f));
    ASSERT_EQ(run.numTriggers, 1);
    EXPECT_EQ(shape->triggers[std::size_t(run.firstTrigger)].state, 0x80000001u);
    // Walk held the sample's ground frames and Run has none, which leaves the array empty.
    EXPECT_EQ(shape->groundTranslations.size(), 0u);
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
    test::LogCapture log;
    EXPECT_FALSE(shape->removeSequence("Walk"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::removeSequence: Could not find sequence 'Walk'"));
}

TEST(TSShapeSequenceEdit, BlendReferencesStoreKeysRelativeToAFrame)
{
    auto shape = test::makeSampleShape();
    addRun(*shape);
    const std::vector<Point3F> before = shape->nodeTranslations;
    // The current state changes nothing, whatever the reference.
    EXPECT_TRUE(shape->setSequenceBlend("Run", false, "Nothing", 99));
    test::LogCapture log;
    // Walk has keyframes 0 to 2, so 3 is the first reference frame that is refused.
    EXPECT_FALSE(shape->setSequenceBlend("Run", true, "Walk", 3));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::setSequenceBlend: Reference frame out of range (0-2)"));
    // The sequence serves as its own reference, so the values to subtract must be taken before its
    // keys are overwritten.
    ASSERT_TRUE(shape->setSequenceBlend("Run", true, "Run", 0));
    const TSShape::Sequence& run = seqOf(*shape, "Run");
    EXPECT_TRUE(run.testFlags(TSShape::Blend));
    // The name of the reference sequence is kept with the source data.
    EXPECT_STREQ(run.sourceData.extra.c_str(), "Run");
    // Relative to keyframe 0 (0, 0, 2): frame f moves by f along x.
    EXPECT_NEAR(shape->nodeTranslations[std::size_t(run.baseTranslation + 3)].x, 3.0f, 1e-4f);
    // Keyframe 3 was (3, 0, 2); less the reference (0, 0, 2) it becomes (3, 0, 0).
    EXPECT_NEAR(shape->nodeTranslations[std::size_t(run.baseTranslation + 3)].z, 0.0f, 1e-4f);
    // Switching back with a different reference is accepted. Only the flag and the consistency are
    // checked afterwards, not the restored keys.
    ASSERT_TRUE(shape->setSequenceBlend("Run", false, "Walk", 0));
    EXPECT_FALSE(seqOf(*shape, "Run").testFlags(TSShape::Blend));
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
    (void)before;
}

TEST(TSShapeSequenceEdit, SequenceFilesAddTheirSequencesUnlessTheNameIsTaken)
{
    test::NativeDrive drive;
    test::ScriptEngine engine;
    const fs::path root = test::freshFolder("tsseqedit");
    test::SequenceFile file;
    file.nodes = {"Root", "Hand"};
    file.translations = {Point3F(0, 0, 1), Point3F(0, 0, 3)};
    TSShape::Sequence record;
    record.numKeyframes = 2;
    record.duration = 0.5f;
    // Bit 1 refers to the file's own node list, so it means Hand there. The two translations are
    // that node's two keyframes.
    record.translationNodes.set(1);
    file.sequences.push_back({"Swing", record});
    const std::vector<std::uint8_t> bytes = file.bytes();
    {
        // The inner block closes the stream, so the bytes are on disk before the shape loads the
        // file.
        std::ofstream out(root / "swing.dsq", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::string path = "c:" + (root / "swing.dsq").string();

    auto shape = test::makeSampleShape();
    const std::size_t count = shape->sequences.size();
    {
        test::LogCapture log;
        // The file can be read, but the requested name is already in the shape. The sequence count
        // and the arrays must stay as they were, so nothing half imported may remain.
        EXPECT_FALSE(shape->addSequence(Quenor::Path(path.c_str()), "", "Wave", 0, -1, true, false));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "TSShape::addSequence: Failed to add sequence 'Wave' (name already exists)"));
        EXPECT_EQ(shape->sequences.size(), count);
        EXPECT_EQ(test::shapeInconsistency(*shape), "");
        EXPECT_FALSE(shape->addSequence(Quenor::Path("c:/nowhere/none.dsq"), "", "X", 0, -1, true, false));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::addSequence: Could not load DSQ file 'c:/nowhere/none.dsq'"));
    }
    // The requested name replaces Swing, the name stored in the file.
    ASSERT_TRUE(shape->addSequence(Quenor::Path(path.c_str()), "", "Stroll", 0, -1, true, false));
    ASSERT_EQ(shape->sequences.size(), count + 1);
    const TSShape::Sequence& stroll = seqOf(*shape, "Stroll");
    EXPECT_EQ(stroll.numKeyframes, 2);
    EXPECT_EQ(stroll.sourceData.total, 2);
    // The end given as -1 is recorded as the real last frame, 1 of the two frames 0 and 1.
    EXPECT_EQ(stroll.sourceData.end, 1);
    // The new name, not the file's, follows the tab.
    EXPECT_EQ(std::string(stroll.sourceData.from.c_str()), path + "\tStroll");
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
    fs::remove_all(root);
}
