/*
 * Checks how a shape imports sequence files: each test builds a file image in memory, writes it to
 * a scratch folder, reads it back through a memory stream and inspects the shape. The target shape
 * already holds some tracks and names, so the expectations show offsets into lists that were not
 * empty. Besides successful imports, the tests cover damaged files, which must leave the shape as
 * it was, and an older layout written by hand. With an environment variable set, the same inputs
 * are also saved to a folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/stream/memStream.h"
#include "support/logCapture.h"
#include "support/tsSequenceFile.h"
#include "support/tempFolder.h"
#include "ts/tsShape.h"

namespace
{
using test::SequenceFile;

// Gives a key a recognisable raw z so that expectations can tell one rotation key from another.
// The value is a marker for comparing, not a normalised rotation.
Quat16 turn(std::int16_t z)
{
    Quat16 q;
    q.z = z;
    return q;
}

/// A file of one two-key sequence "Walk" over file nodes "Root", "Gone" and
/// "Left Hand": translations of nodes 0 and 2, rotations of node 2.
SequenceFile sampleFile()
{
    SequenceFile file;
    file.nodes = {"Root", "Gone", "Left Hand"};
    // Keys are stored node by node, two per node: x = 1 and 2 belong to node 0, x = 3 and 4 to
    // node 2. Once "Root" finds no match, only the second pair may survive the import.
    file.translations = {Point3F(1, 0, 0), Point3F(2, 0, 0), Point3F(3, 0, 0), Point3F(4, 0, 0)};
    file.rotations = {turn(100), turn(200)};
    TSShape::Sequence record;
    record.flags = TSShape::Cyclic;
    record.numKeyframes = 2;
    record.duration = 1.5f;
    record.translationNodes.set(0);
    record.translationNodes.set(2);
    record.rotationNodes.set(2);
    record.numTriggers = 1;
    file.sequences.push_back({"Walk", record});
    file.triggers = {{1, 0.5f}};
    return file;
}

/// Six nodes; "Left_Hand" is node 5 and nothing is named "Root" or "Gone".
std::unique_ptr<TSShape> targetShape()
{
    auto shape = std::make_unique<TSShape>();
    // The position in this list is the name index: "Left_Hand" is 5 and "Walk" is 6. "Walk"
    // belongs to no node; it is there so that a sequence of that name can reuse the entry.
    for (const char* name : {"n0", "n1", "n2", "n3", "n4", "Left_Hand", "Walk"})
        shape->names.push_back(String(name));
    for (std::int32_t i = 0; i < 6; ++i)
    {
        shape->nodes.push_back({i, i - 1});
        shape->defaultRotations.push_back(Quat16());
        shape->defaultTranslations.push_back(Point3F(0, 0, 0));
    }
    // One entry in each of these lists makes the imported data start at 1 instead of 0, so an
    // import that forgot to add the old size would be noticed. Node rotations stay empty and start
    // at 0.
    shape->nodeTranslations = {Point3F(9, 9, 9)};
    shape->groundTranslations = {Point3F(7, 7, 7)};
    shape->groundRotations = {Quat16()};
    shape->triggers = {{2, 0.1f}};
    shape->rebuildTables();
    return shape;
}

std::filesystem::path writeFile(const std::filesystem::path& folder, const std::string& name,
                                const std::vector<std::uint8_t>& bytes)
{
    const std::filesystem::path path = folder / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a caller opens the path for reading.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

bool importFile(TSShape& shape, const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stream is given the buffer of bytes, so bytes has to outlive it. The path handed to the
    // import is the one the refusal message quotes.
    MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
    return shape.importSequence(stream, String(path.string().c_str()));
}

/// Everything an import may change.
struct ShapeSnapshot
{
    // Names are compared by content, the other lists by length alone, which is enough to notice
    // anything appended or removed.
    std::vector<String> names;
    std::size_t sequences, rotations, translations, uniform, aligned, arbitrary, ground, triggers;

    explicit ShapeSnapshot(const TSShape& shape)
        : names(shape.names), sequences(shape.sequences.size()), rotations(shape.nodeRotations.size()),
          translations(shape.nodeTranslations.size()), uniform(shape.nodeUniformScales.size()),
          aligned(shape.nodeAlignedScales.size()), arbitrary(shape.nodeArbitraryScaleFactors.size()),
          ground(shape.groundTranslations.size()), triggers(shape.triggers.size())
    {
    }
    bool operator==(const ShapeSnapshot&) const = default;
};

// Every test gets its own fixture object and a fresh folder. TearDown also runs after a failed
// ASSERT in the test body, so the folder is removed then too.
class TSSequenceImportTest : public testing::Test
{
protected:
    void SetUp() override { mFolder = test::freshFolder("ts_sequence_import"); }
    void TearDown() override { std::filesystem::remove_all(mFolder); }
    std::filesystem::path mFolder;
};
} // namespace

TEST_F(TSSequenceImportTest, MapsNodesByNameAndCopiesTheirTracks)
{
    std::unique_ptr<TSShape> shape = targetShape();
    const ShapeSnapshot before(*shape);
    const std::filesystem::path path = writeFile(mFolder, "walk.dsq", sampleFile().bytes());
    ASSERT_TRUE(importFile(*shape, path));

    ASSERT_EQ(shape->sequences.size(), 1u);
    const TSShape::Sequence& sequence = shape->sequences[0];
    // "Left Hand" found as "Left_Hand"; the unmatched names are not kept and
    // the sequence name was there already.
    EXPECT_EQ(shape->names, before.names);
    EXPECT_EQ(sequence.nameIndex, 6);
    TSIndexSet only5;
    only5.set(5);
    EXPECT_EQ(sequence.translationNodes, only5);
    EXPECT_EQ(sequence.rotationNodes, only5);
    // Rank 1 of the file's translation set became rank 0 of the new one.
    EXPECT_EQ(sequence.baseTranslation, 1);
    // One translation was there before, and the two keys of "Left Hand" follow it. The keys of
    // "Root" are dropped because the shape has no such node.
    ASSERT_EQ(shape->nodeTranslations.size(), 3u);
    EXPECT_EQ(shape->nodeTranslations[1].x, 3.0f);
    EXPECT_EQ(shape->nodeTranslations[2].x, 4.0f);
    EXPECT_EQ(shape->nodeRotations, (std::vector<Quat16>{turn(100), turn(200)}));
    EXPECT_EQ(sequence.firstTrigger, 1);
    EXPECT_EQ(shape->triggers.size(), 2u);
    EXPECT_FLOAT_EQ(sequence.duration, 1.5f);
    EXPECT_TRUE(sequence.testFlags(TSShape::Cyclic));

    // A second import appends a second copy.
    ASSERT_TRUE(importFile(*shape, path));
    ASSERT_EQ(shape->sequences.size(), 2u);
    EXPECT_EQ(shape->sequences[1].nameIndex, 6);
    // The base is the list's length before this import: 1 original key plus 2 from the first
    // import gives 3. The triggers work alike: 1 original plus 1 gives 2.
    EXPECT_EQ(shape->sequences[1].baseTranslation, 3);
    EXPECT_EQ(shape->sequences[1].firstTrigger, 2);
    EXPECT_EQ(shape->nodeTranslations.size(), 5u);
    EXPECT_EQ(shape->triggers.size(), 3u);
}

TEST_F(TSSequenceImportTest, NewSequenceNamesAreAddedAndGroundFramesCome)
{
    SequenceFile file = sampleFile();
    file.version = 23;
    file.sequences[0].first = "Run Fast";
    // The sequence uses only the second of the file's two ground frames, which separates its own
    // first frame from the start of the file's list.
    file.sequences[0].second.firstGroundFrame = 1;
    file.sequences[0].second.numGroundFrames = 1;
    file.sequences[0].second.flags |= TSShape::MakePath;
    file.groundTranslations = {Point3F(0, 1, 0), Point3F(0, 2, 0)};
    file.groundRotations = {Quat16(), turn(300)};
    std::unique_ptr<TSShape> shape = targetShape();
    ASSERT_TRUE(importFile(*shape, writeFile(mFolder, "run.dsq", file.bytes())));

    EXPECT_EQ(shape->names.back(), String("Run_Fast"));
    EXPECT_EQ(shape->sequences[0].nameIndex, std::int32_t(shape->names.size()) - 1);
    // Both ground frames of the file are appended to the one present, although the sequence uses
    // one of them. Its first frame therefore moves from 1 to 1 + 1 = 2, where the translation with
    // y = 2 sits.
    ASSERT_EQ(shape->groundTranslations.size(), 3u);
    EXPECT_EQ(shape->sequences[0].firstGroundFrame, 2);
    EXPECT_EQ(shape->groundTranslations[2].y, 2.0f);
    EXPECT_EQ(shape->groundRotations[2], turn(300));
}

TEST_F(TSSequenceImportTest, SequencesWithoutScaleKindGainNoScaleKeys)
{
    SequenceFile file = sampleFile();
    // Node 2 is marked as scaled and keys are supplied, but no flag says which kind of scale they
    // are. The import succeeds and drops both the node mark and the keys.
    file.sequences[0].second.scaleNodes.set(2);
    file.uniformScales = {2.0f, 3.0f};
    std::unique_ptr<TSShape> shape = targetShape();
    ASSERT_TRUE(importFile(*shape, writeFile(mFolder, "noscale.dsq", file.bytes())));
    EXPECT_TRUE(shape->nodeUniformScales.empty());
    EXPECT_FALSE(shape->sequences[0].scaleNodes.testAll());

    file.sequences[0].second.flags |= TSShape::UniformScale;
    ASSERT_TRUE(importFile(*shape, writeFile(mFolder, "scale.dsq", file.bytes())));
    EXPECT_EQ(shape->nodeUniformScales, (std::vector<float>{2.0f, 3.0f}));
    // The first import added no scale keys, so the second sequence's keys begin at 0 even though
    // it is sequence 1 of the same shape.
    EXPECT_EQ(shape->sequences[1].baseScale, 0);
    EXPECT_TRUE(shape->sequences[1].scaleNodes.test(5));
}

TEST_F(TSSequenceImportTest, BadFilesAreRefusedWithOneErrorAndChangeNothing)
{
    const std::vector<std::uint8_t> good = sampleFile().bytes();
    // The order matters: the first three cases are matched by index with the version messages
    // below, and all later ones expect the general message. New cases belong after those three.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases;

    SequenceFile file = sampleFile();
    file.version = 27;
    cases.push_back({"newer", file.bytes()});
    file.version = 18;
    cases.push_back({"older", file.bytes()});
    file.version = -1; // the word 0xffffffff
    cases.push_back({"newest", file.bytes()});
    file = sampleFile();
    file.nodes[0] = std::string(300, 'a');
    cases.push_back({"longname", file.bytes()});
    file = sampleFile();
    // The file still carries data for two keys per node, so the count claims far more than the
    // bytes that follow.
    file.sequences[0].second.numKeyframes = 1000000;
    cases.push_back({"keyspastdata", file.bytes()});
    file = sampleFile();
    file.sequences[0].second.numTriggers = 5;
    cases.push_back({"triggerrange", file.bytes()});
    std::vector<std::uint8_t> bytes = good;
    // The node count follows the four-byte version, lowest byte first. Setting its two low bytes
    // turns 3 into 65535.
    bytes[4] = 0xff; // node count past the data
    bytes[5] = 0xff;
    cases.push_back({"nodecount", bytes});
    bytes = good;
    // The file ends with the trigger count (4 bytes) and its single trigger (8 bytes). Both are
    // cut off and only a new count is put back.
    bytes.resize(good.size() - 4 - 8); // trigger count 2^31 instead of 1
    for (std::uint8_t b : {0x00, 0x00, 0x00, 0x80})
        bytes.push_back(b);
    cases.push_back({"triggercount", bytes});
    // 65 words in the first node set of the record: find its word count (the
    // record's first set follows its 14 words).
    bytes = good;
    const std::size_t walk = std::string(bytes.begin(), bytes.end()).find("Walk");
    ASSERT_NE(walk, std::string::npos);
    // Skips the four letters of "Walk", the 14 words and the set's first word, which lands on the
    // low byte of the word count.
    bytes[walk + 4 + 14 * 4 + 4] = 65;
    cases.push_back({"setwords", bytes});
    // Takes every shorter prefix of the good file, from no bytes at all to one byte missing, so
    // the data ends once at each possible position.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        cases.push_back(
            {"cut" + std::to_string(cut), std::vector<std::uint8_t>(good.begin(), good.begin() + cut)});

    // Optionally the inputs become seeds of the fuzz target.
    const char* seeds = std::getenv("QUENOR_SEQUENCE_SEEDS");
    if (seeds)
    {
        writeFile(seeds, "good.dsq", good);
        for (const auto& [name, data] : cases)
            writeFile(seeds, name + ".dsq", data);
    }

    const std::string messages[] = {"Sequence import failed:  shape exporter newer than running executable.",
                                    "Sequence import failed:  deprecated version (18).",
                                    "Sequence import failed:  shape exporter newer than running executable."};
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].first);
        // Each case starts from a new shape, so a change made by one case cannot hide in the next
        // one's snapshot.
        std::unique_ptr<TSShape> shape = targetShape();
        const ShapeSnapshot before(*shape);
        const std::filesystem::path path = writeFile(mFolder, "bad.dsq", cases[i].second);
        test::LogCapture log;
        EXPECT_FALSE(importFile(*shape, path));
        // Exactly one line is required: a refusal may be neither silent nor reported again by an
        // outer step.
        EXPECT_EQ(log.lines().size(), 1u);
        if (i < std::size(messages))
            EXPECT_TRUE(log.contains(messages[i]));
        else
            EXPECT_TRUE(log.contains("Sequence import failed:  bad sequence file '" + path.string() + "'."));
        EXPECT_TRUE(ShapeSnapshot(*shape) == before);
    }
}

TEST_F(TSSequenceImportTest, OlderFilesKeepRotationAndTranslationTogether)
{
    // Version 21: node states of a rotation and a translation, and the older
    // record form whose one node set stands for both.
    MemStream out(512);
    // Writes a node set of a single word: a zero word, the word count 1, then the bits. The &&
    // chain stops at the first write that fails.
    const auto set = [&out](std::uint32_t word)
    { (void)(out.write(std::int32_t(0)) && out.write(std::int32_t(1)) && out.write(word)); };
    (void)out.write(std::int32_t(21));
    (void)out.write(std::int32_t(2));
    SequenceFile::name(out, "Gone");
    SequenceFile::name(out, "Left Hand");
    (void)(out.write(std::int32_t(0)) && out.write(std::int32_t(0)));
    (void)out.write(std::int32_t(4));
    // Two nodes with two keys each need four states. States 0 and 1 belong to "Gone", 2 and 3 to
    // "Left Hand", and each state's number is visible in both its rotation and its translation.
    for (std::int16_t i = 1; i <= 4; ++i)
    {
        SequenceFile::quat(out, turn(std::int16_t(i * 100)));
        SequenceFile::point(out, Point3F(float(i), 0, 0));
    }
    (void)out.write(std::int32_t(0));
    (void)out.write(std::int32_t(1));
    SequenceFile::name(out, "Walk");
    (void)(out.write(std::int32_t(2)) && out.write(1.0f));
    (void)(out.write(std::uint8_t(0)) && out.write(std::uint8_t(1)) && out.write(std::uint8_t(0)));
    for (std::int32_t word : {0, 0, 0, 0, 0, 0, 0, 0}) // priority .. numTriggers
        (void)out.write(word);
    (void)out.write(0.0f);
    set(0x3); // both file nodes animated
    // The remaining sets of the record are empty, but they must be written because the fields are
    // read by position.
    for (int i = 0; i < 5; ++i)
        set(0);
    (void)out.write(std::int32_t(0));
    const std::vector<std::uint8_t> bytes(out.getBuffer(), out.getBuffer() + out.getStreamSize());

    if (const char* seeds = std::getenv("QUENOR_SEQUENCE_SEEDS"))
        writeFile(seeds, "version21.dsq", bytes);

    std::unique_ptr<TSShape> shape = targetShape();
    ASSERT_TRUE(importFile(*shape, writeFile(mFolder, "old.dsq", bytes)));
    ASSERT_EQ(shape->sequences.size(), 1u);
    const TSShape::Sequence& sequence = shape->sequences[0];
    EXPECT_TRUE(sequence.testFlags(TSShape::Cyclic));
    EXPECT_TRUE(sequence.rotationNodes.test(5));
    // The old record has one set for both tracks, so after the mapping both must name the same
    // node, 5.
    EXPECT_EQ(sequence.translationNodes, sequence.rotationNodes);
    // The second file node's keys (states 2 and 3).
    EXPECT_EQ(shape->nodeRotations, (std::vector<Quat16>{turn(300), turn(400)}));
    // The kept keys follow the translation the shape already had, while the rotations above start
    // an empty list.
    ASSERT_EQ(shape->nodeTranslations.size(), 3u);
    EXPECT_EQ(shape->nodeTranslations[1].x, 3.0f);
    EXPECT_EQ(shape->nodeTranslations[2].x, 4.0f);
}
