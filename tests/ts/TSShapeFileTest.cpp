/*
 * Writes shapes to bytes in memory, reads them back and compares the result with what went in or
 * with tables worked out by hand. Most tests start from the sample shape; those for older versions
 * read fixture files from the test data folder. To check refusals, a test changes single words of
 * a good file through setWord, cuts the file short, or alters the shape before it is written. A
 * refused file gives a null shape, mostly with an error in the log. The tests of the data block
 * also follow where tables and meshes are stored, both after reading and after later edits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/stream/memStream.h"
#include "support/logCapture.h"
#include "support/testPaths.h"
#include "support/tsShapeFixture.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsSkinMesh.h"
#include "ts/tsSortedMesh.h"

namespace
{
// Compares the packed vertices as plain floats with a small tolerance: 8 vertices of 48 bytes are
// 8 * 48 / 4 = 96 floats. A failed ASSERT leaves only this helper, and the calling test goes on.
void expectSameVertices(const TSMesh& a, const TSMesh& b)
{
    ASSERT_EQ(a.vertexCount, b.vertexCount);
    ASSERT_EQ(a.vertexArray.stride(), b.vertexArray.stride());
    const auto* fa = reinterpret_cast<const float*>(a.vertexArray.address());
    const auto* fb = reinterpret_cast<const float*>(b.vertexArray.address());
    const std::size_t floats = std::size_t(a.vertexCount) * a.vertexArray.stride() / 4;
    for (std::size_t i = 0; i < floats; ++i)
        ASSERT_NEAR(fa[i], fb[i], 1e-4f) << "float " << i;
}

/// The room a mesh object of a kept type takes in a shape's data block,
/// placed after used bytes.
std::size_t afterMeshRoom(std::size_t used, std::uint32_t type)
{
    // Rounds the used bytes up to the alignment and adds the object. With 100 bytes used,
    // alignment 16 and size 200, the object starts at 112 and ends at 312.
    const auto place = [used](std::size_t size, std::size_t alignment)
    { return (used + alignment - 1) / alignment * alignment + size; };
    switch (type)
    {
    case TSMesh::SkinMeshType:
        return place(sizeof(TSSkinMesh), alignof(TSSkinMesh));
    case TSMesh::SortedMeshType:
        return place(sizeof(TSSortedMesh), alignof(TSSortedMesh));
    default:
        return place(sizeof(TSMesh), alignof(TSMesh));
    }
}

// Two null slots count as equal, and one null against a mesh ends the comparison. The casts below
// depend on the mesh type, which tells the class of the object.
void expectSameMesh(TSMesh* a, TSMesh* b)
{
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a)
        return;
    EXPECT_EQ(a->typeAndFlags, b->typeAndFlags);
    EXPECT_EQ(a->sharedFrom, b->sharedFrom);
    EXPECT_EQ(a->frameCount, b->frameCount);
    EXPECT_EQ(a->matFrameCount, b->matFrameCount);
    EXPECT_EQ(a->frameVertexCount, b->frameVertexCount);
    EXPECT_EQ(a->radius, b->radius);
    EXPECT_EQ(a->bounds.minExtents, b->bounds.minExtents);
    EXPECT_EQ(a->bounds.maxExtents, b->bounds.maxExtents);
    EXPECT_EQ(a->primitives, b->primitives);
    EXPECT_EQ(a->indices, b->indices);
    expectSameVertices(*a, *b);
    if (a->getMeshType() == TSMesh::SkinMeshType)
    {
        auto* sa = static_cast<TSSkinMesh*>(a);
        auto* sb = static_cast<TSSkinMesh*>(b);
        EXPECT_EQ(sa->batchData.initialPositions, sb->batchData.initialPositions);
        EXPECT_EQ(sa->batchData.initialNormals, sb->batchData.initialNormals);
        EXPECT_EQ(sa->batchData.nodeIndices, sb->batchData.nodeIndices);
        ASSERT_EQ(sa->batchData.initialTransforms.size(), sb->batchData.initialTransforms.size());
        // Compares 64 bytes of each transform bit for bit, without tolerance, so even 0 and -0
        // would differ.
        for (std::size_t i = 0; i < sa->batchData.initialTransforms.size(); ++i)
            EXPECT_EQ(
                0, std::memcmp(&sa->batchData.initialTransforms[i], &sb->batchData.initialTransforms[i], 64));
        EXPECT_EQ(sa->weights, sb->weights);
        EXPECT_EQ(sa->boneIndices, sb->boneIndices);
        EXPECT_EQ(sa->vertexIndices, sb->vertexIndices);
    }
    if (a->getMeshType() == TSMesh::SortedMeshType)
    {
        auto* sa = static_cast<TSSortedMesh*>(a);
        auto* sb = static_cast<TSSortedMesh*>(b);
        EXPECT_EQ(sa->sortRecords, sb->sortRecords);
        EXPECT_EQ(sa->sortListA, sb->sortListA);
        EXPECT_EQ(sa->sortListB, sb->sortListB);
        EXPECT_EQ(sa->sortListC, sb->sortListC);
        EXPECT_EQ(sa->sortListD, sb->sortListD);
        EXPECT_EQ(sa->sortFlag, sb->sortFlag);
    }
}

// Overwrites four bytes in place, so the length of the file stays the same. memcpy allows offsets
// that are not aligned. An offset too near the end fails the check and leaves the bytes alone.
void setWord(std::vector<std::uint8_t>& bytes, std::size_t byteOffset, std::uint32_t value)
{
    ASSERT_LE(byteOffset + 4, bytes.size());
    std::memcpy(bytes.data() + byteOffset, &value, 4);
}

// Reads a word in the byte order setWord uses. The caller has to keep byteOffset + 4 within the
// bytes, since nothing checks it here.
std::uint32_t getWord(const std::vector<std::uint8_t>& bytes, std::size_t byteOffset)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + byteOffset, 4);
    return value;
}

/// Offset of header word i of the block (after version, total, start16, start8).
constexpr std::size_t blockWord(std::size_t i)
{
    // The four leading words take 16 bytes, so header word 32 is at 16 + 4 * 32 = 144.
    return 16 + 4 * i;
}
} // namespace

TEST(TSShapeFile, WrittenShapeReadsBackEqual)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    std::unique_ptr<TSShape> back = test::readShapeBytes(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->readVersion, 26);
    EXPECT_EQ(back->nodes, shape->nodes);
    EXPECT_EQ(back->objects, shape->objects);
    EXPECT_EQ(back->objectStates, shape->objectStates);
    EXPECT_EQ(back->subShapeFirstNode, shape->subShapeFirstNode);
    EXPECT_EQ(back->subShapeNumNodes, shape->subShapeNumNodes);
    EXPECT_EQ(back->subShapeFirstObject, shape->subShapeFirstObject);
    EXPECT_EQ(back->subShapeNumObjects, shape->subShapeNumObjects);
    EXPECT_EQ(back->details, shape->details);
    EXPECT_EQ(back->defaultRotations, shape->defaultRotations);
    EXPECT_EQ(back->defaultTranslations, shape->defaultTranslations);
    EXPECT_EQ(back->sequences, shape->sequences);
    ASSERT_EQ(back->sequences.size(), 2u);
    EXPECT_EQ(back->sequences[0].sourceData, shape->sequences[0].sourceData);
    EXPECT_EQ(back->nodeRotations, shape->nodeRotations);
    EXPECT_EQ(back->nodeTranslations, shape->nodeTranslations);
    EXPECT_EQ(back->nodeUniformScales, shape->nodeUniformScales);
    EXPECT_EQ(back->groundTranslations, shape->groundTranslations);
    EXPECT_EQ(back->groundRotations, shape->groundRotations);
    EXPECT_EQ(back->triggers, shape->triggers);
    EXPECT_EQ(back->names, shape->names);
    // The next line dereferences the list, so the test has to stop here if it is null.
    ASSERT_NE(back->materialList, nullptr);
    EXPECT_TRUE(*back->materialList == *shape->materialList);
    EXPECT_EQ(back->radius, shape->radius);
    EXPECT_EQ(back->center, shape->center);
    EXPECT_EQ(back->bounds.maxExtents, shape->bounds.maxExtents);
    EXPECT_EQ(back->smallestVisibleDL, shape->smallestVisibleDL);
    EXPECT_EQ(back->smallestVisibleSize, shape->smallestVisibleSize);
    // The loop indexes both lists by the same slot, so different lengths have to end the test
    // first.
    ASSERT_EQ(back->meshes.size(), shape->meshes.size());
    for (std::size_t i = 0; i < shape->meshes.size(); ++i)
    {
        SCOPED_TRACE(i);
        expectSameMesh(shape->meshes[i], back->meshes[i]);
    }
    // Written again, the file is the same word for word.
    EXPECT_EQ(test::writeShapeBytes(*back), bytes);
}

TEST(TSShapeFile, FixedTablesShareOneBlockSizedByAFirstPass)
{
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*test::makeSampleShape());
    std::unique_ptr<TSShape> shape = test::readShapeBytes(bytes);
    ASSERT_NE(shape, nullptr);
    // A reference, not a copy, so that it shows the new block after the second read further down.
    const TSShapeData& data = shape->shapeData;
    const std::size_t nodes = shape->nodes.size(), subShapes = shape->subShapeFirstNode.size();
    // In the sum below, subShapes * 4 * 4 is four tables of 4-byte entries for first and number of
    // nodes and objects, and subShapes * 4 is the table of first translucent objects. details * 4
    // * 2 is alphaIn and alphaOut.
    const std::size_t details = shape->details.size();
    // Whole tables back to back (every one a whole number of words), plus
    // the room held for the tables derived per sub-shape and per detail.
    std::size_t expected = nodes * sizeof(TSShape::Node) + shape->objects.size() * sizeof(TSShape::Object) +
                                 subShapes * 4 * 4 + subShapes * 4 + nodes * sizeof(Quat16) +
                                 nodes * sizeof(Point3F) +
                                 shape->objectStates.size() * sizeof(TSShape::ObjectState) +
                                 details * sizeof(TSShape::Detail) + details * 4 * 2;
    // Then one mesh object per mesh record, in slot order.
    std::size_t withMeshes = expected;
    // The order of the slots matters because the padding before a mesh depends on the bytes used
    // so far. Empty slots take no room.
    for (const TSMesh* mesh : shape->meshes)
        if (mesh)
            withMeshes = afterMeshRoom(withMeshes, mesh->getMeshType());
    EXPECT_GT(withMeshes, expected);
    expected = withMeshes;
    EXPECT_EQ(data.size(), expected);
    // The second pass took exactly what the first counted.
    EXPECT_EQ(data.used(), data.size());
    // Tests the first and the last element, so a table that only starts in the block does not
    // pass. The check for emptiness has to come first, since back() must not be called on an empty
    // table.
    const auto inBlock = [&data](const auto& table)
    { return !table.empty() && data.contains(table.data()) && data.contains(&table.back()); };
    const std::pair<const char*, bool> tables[] = {
        {"nodes", inBlock(shape->nodes)},
        {"objects", inBlock(shape->objects)},
        {"objectStates", inBlock(shape->objectStates)},
        {"subShapeFirstNode", inBlock(shape->subShapeFirstNode)},
        {"subShapeNumNodes", inBlock(shape->subShapeNumNodes)},
        {"subShapeFirstObject", inBlock(shape->subShapeFirstObject)},
        {"subShapeNumObjects", inBlock(shape->subShapeNumObjects)},
        {"subShapeFirstTranslucentObject", inBlock(shape->subShapeFirstTranslucentObject)},
        {"defaultRotations", inBlock(shape->defaultRotations)},
        {"defaultTranslations", inBlock(shape->defaultTranslations)},
        {"details", inBlock(shape->details)},
        {"alphaIn", inBlock(shape->alphaIn)},
        {"alphaOut", inBlock(shape->alphaOut)},
    };
    for (const auto& [name, held] : tables)
        EXPECT_TRUE(held) << name;
    // The meshes are built inside the block too, each of its own type.
    std::size_t kept = 0;
    for (const TSMesh* mesh : shape->meshes)
        if (mesh)
        {
            // Counted so that the loop cannot pass by finding no mesh at all.
            ++kept;
            EXPECT_TRUE(data.contains(mesh)) << mesh->getMeshType();
        }
    EXPECT_GT(kept, 2u);
    // Keyframes are the shape's own arrays, not the block's.
    EXPECT_FALSE(data.contains(shape->nodeRotations.data()));

    // A table an edit makes grow leaves the block with its content.
    const std::vector<TSShape::Node> before(shape->nodes.begin(), shape->nodes.end());
    // The block was sized exactly and is full, so one more node forces the table to move to
    // storage of its own.
    shape->nodes.push_back(shape->nodes[0]);
    EXPECT_FALSE(data.contains(shape->nodes.data()));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), shape->nodes.begin()));
    // Restores the node count, but the table remains outside the block until the shape is read
    // again.
    shape->nodes.pop_back();

    // Read again, the shape makes a new block of the same size and the
    // tables it held in the old one are read anew.
    std::vector<std::uint8_t> copy = bytes;
    // The stream works directly on the bytes of copy, which therefore has to outlive the read.
    MemStream stream(std::uint32_t(copy.size()), copy.data(), true, false);
    ASSERT_TRUE(shape->read(stream));
    EXPECT_EQ(data.size(), expected);
    EXPECT_EQ(data.used(), data.size());
    EXPECT_TRUE(inBlock(shape->nodes));
    EXPECT_TRUE(inBlock(shape->details));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), shape->nodes.begin(), shape->nodes.end()));
    EXPECT_TRUE(data.contains(shape->meshes[0]));
    // Comparing the written bytes covers the tables that are not looked at one by one here.
    EXPECT_EQ(test::writeShapeBytes(*shape), bytes);

    // An edit that drops an object's meshes destroys them in the block, and
    // a mesh it adds is the heap's; the shape lets go of both kinds.
    const String firstObject = shape->names[std::size_t(shape->objects[0].nameIndex)];
    ASSERT_TRUE(shape->removeObject(firstObject));
    EXPECT_EQ(shape->findObject(firstObject), -1);
    // Object 0 is now the one that followed the removed object, so its first slot has to be looked
    // up again.
    TSMesh* added = shape->copyMesh(shape->meshes[shape->objects[0].startMeshIndex]);
    // insertMesh hands the copy over to the shape, so it is not deleted here. The name makes it
    // object "Added" at size 2.
    ASSERT_TRUE(shape->insertMesh(added, "Added 2"));
    EXPECT_FALSE(data.contains(added));
}

TEST(TSShapeFile, DerivedTablesOfTheSampleShape)
{
    std::unique_ptr<TSShape> shape = test::readShapeBytes(test::writeShapeBytes(*test::makeSampleShape()));
    ASSERT_NE(shape, nullptr);
    // Links: Root's child is Hand; Root holds Box, Hand holds Glass.
    EXPECT_EQ(shape->nodes[0].firstChild, 1);
    // Hand is the only child of Root, so its sibling link ends at -1.
    EXPECT_EQ(shape->nodes[1].nextSibling, -1);
    EXPECT_EQ(shape->nodes[0].firstObject, 0);
    EXPECT_EQ(shape->nodes[1].firstObject, 2);
    // Object 3 hangs on node 2, the only node of the second sub-shape. Object 1 is the skin and
    // starts no node's list.
    EXPECT_EQ(shape->nodes[2].firstObject, 3);

    struct Row
    {
        float alphaIn, alphaOut;
        std::int32_t polyCount;
    };
    // polyCount adds up the meshes drawn at a level. Detail 0 has 12 + 2 + 1 = 15; at detail 1
    // only the 12 remain.
    const Row rows[] = {{-1, -1, 12 + 2 + 1}, {-1, -1, 12}, {0.15f, 0.15f, 2}, {0, -1, 2}, {0, 0, 12}};
    ASSERT_EQ(shape->details.size(), std::size(rows));
    for (std::size_t d = 0; d < std::size(rows); ++d)
    {
        SCOPED_TRACE(d);
        EXPECT_FLOAT_EQ(shape->alphaIn[d], rows[d].alphaIn);
        EXPECT_FLOAT_EQ(shape->alphaOut[d], rows[d].alphaOut);
        EXPECT_EQ(shape->details[d].polyCount, rows[d].polyCount);
    }
    // The first sub-shape holds objects 0 to 2 and its translucent one is object 2. The second
    // holds only object 3, so 4 is one past its end and means that it has none.
    EXPECT_EQ(std::vector<std::int32_t>(shape->subShapeFirstTranslucentObject.begin(),
                                        shape->subShapeFirstTranslucentObject.end()),
              (std::vector<std::int32_t>{2, 4}));
    EXPECT_EQ(shape->flags, TSShape::HasTranslucency | TSShape::UniformScale);
    EXPECT_TRUE(shape->hasSkinMesh);
    // One vertex size holds for the whole shape, and without colours it is 48 bytes. The stride of
    // mesh 0 has to match it.
    EXPECT_EQ(shape->vertexSize, 48u);
    EXPECT_EQ(shape->meshes[0]->vertexArray.stride(), 48u);
    EXPECT_EQ(shape->sequences[0].dirtyFlags, 0x1u);
    EXPECT_EQ(shape->sequences[1].dirtyFlags, 0x3u);
    // Detail 3 is the smallest visible level although detail 4 follows it, so the last index
    // cannot simply be taken.
    EXPECT_EQ(shape->smallestVisibleDL, 3);
    EXPECT_EQ(shape->vertexLayout.getElementCount(), 5u);
}

TEST(TSShapeFile, ColoursMakeVerticesOf64Bytes)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // A single triangle with a colour per vertex, one of them with alpha below 255, so that all
    // four channels matter in the round trip.
    auto* glass = new TSMesh;
    glass->positions = {Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0)};
    glass->normals.assign(3, Point3F(0, 0, 1));
    glass->texCoords = {Point2F(0, 0), Point2F(1, 0), Point2F(0, 1)};
    glass->colors = {ColorI(255, 0, 0), ColorI(0, 255, 0), ColorI(0, 0, 255, 128)};
    glass->indices = {0, 1, 2};
    glass->primitives.push_back({0, 3, 1});
    glass->frameCount = glass->matFrameCount = 1;
    glass->frameVertexCount = 3;
    // The old mesh has to be given back to the shape before its slot is overwritten, since
    // afterwards nothing points to it any more.
    shape->deleteMesh(shape->meshes[4]);
    shape->meshes[4] = glass;
    // The slot was changed directly and not through an editing method, so the derived tables have
    // to be brought up to date before writing.
    shape->rebuildTables();
    std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    std::unique_ptr<TSShape> back = test::readShapeBytes(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->vertexSize, 64u);
    EXPECT_EQ(back->vertexLayout.getElementCount(), 8u);
    EXPECT_TRUE(back->meshes[4]->hasColors);
    // Mesh 0 has no colours itself but gets the wider vertices too, because all meshes of a shape
    // share one layout.
    EXPECT_EQ(back->meshes[0]->vertexArray.stride(), 64u);
    // The colour round-trips through the device's byte order.
    std::unique_ptr<TSShape> again = test::readShapeBytes(test::writeShapeBytes(*back));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(test::writeShapeBytes(*again), test::writeShapeBytes(*back));
}

TEST(TSShapeFile, VersionWords)
{
    const std::vector<std::uint8_t> good = test::writeShapeBytes(*test::makeSampleShape());
    struct Case
    {
        std::uint32_t word;
        bool reads;
        std::int32_t exporter;
        const char* message;
    };
    // The low byte is the version and the upper 16 bits are the exporter's: 26 | (124 << 16) reads
    // as version 26 from exporter 124. 0x0112 has the low byte 0x12, which is 18.
    const Case cases[] = {
        {26u | (124u << 16), true, 124, nullptr},
        {27u, false, 0,
         "Error: attempt to load a version 27 dts-shape, can currently only load version 26 and before."},
        {18u, false, 0, "... Shape with old version."},
        // Only the low byte is the version: 0x011A reads as 26, 0x0112 is too old.
        {0x011Au | (7u << 16), true, 7, nullptr},
        {0x0112u, false, 0, "... Shape with old version."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        std::vector<std::uint8_t> bytes = good;
        // The version is the first word of the file, and the rest stays that of a good version 26
        // file. A refusal can therefore only come from this word.
        setWord(bytes, 0, c.word);
        test::LogCapture log;
        std::unique_ptr<TSShape> shape = test::readShapeBytes(bytes);
        EXPECT_EQ(shape != nullptr, c.reads);
        if (shape)
        {
            EXPECT_EQ(shape->readVersion, 26);
            EXPECT_EQ(shape->exporterVersion, c.exporter);
        }
        // Cases that load have no message, and for them the log is not looked at.
        if (c.message)
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.message));
        }
    }
}

TEST(TSShapeFile, Version21FixtureConvertsItsSequences)
{
    std::ifstream in(std::string(test::dataFolder()) + "/ts/version21.dts", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. The stream
    // iterators copy each byte unchanged, including those that look like white space.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // A fixture that cannot be opened gives no bytes, and the test should say so here and not as a
    // failed read.
    ASSERT_FALSE(bytes.empty());
    std::unique_ptr<TSShape> shape = test::readShapeBytes(bytes);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->readVersion, 21);
    ASSERT_EQ(shape->sequences.size(), 1u);
    const TSShape::Sequence& sequence = shape->sequences[0];
    // After conversion the same nodes carry rotation and translation keys, and no node carries
    // scale keys.
    EXPECT_EQ(sequence.translationNodes, sequence.rotationNodes);
    EXPECT_TRUE(sequence.rotationNodes.test(1));
    EXPECT_FALSE(sequence.scaleNodes.testAll());
    EXPECT_EQ(sequence.flags, TSShape::Blend | TSShape::Cyclic | TSShape::MakePath);
    // Node states count the two default transforms: keyframes start after them.
    EXPECT_EQ(shape->nodeRotations.size(), 2u);
    // The base counts from the first keyframe. With the two default transforms taken out of the
    // front, the sequence starts at 0.
    EXPECT_EQ(sequence.baseRotation, 0);
    EXPECT_EQ(shape->names, (std::vector<String>{"Root", "Arm", "Swing"}));
    EXPECT_TRUE(shape->nodeUniformScales.empty());
}

TEST(TSShapeFile, LegacySkinsBecomeObjects)
{
    std::ifstream in(std::string(test::dataFolder()) + "/ts/version22skins.dts", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    std::unique_ptr<TSShape> shape = test::readShapeBytes(bytes);
    ASSERT_NE(shape, nullptr);
    // The first skin becomes a new object of one slot; the second lies in no
    // detail's range and is dropped rather than placed forever.
    ASSERT_EQ(shape->objects.size(), 2u);
    EXPECT_EQ(shape->objects[1].numMeshes, 1);
    EXPECT_EQ(shape->objects[1].startMeshIndex, 1);
    // The new object hangs on no node, as the skin gets its place from the nodes it is weighted
    // to.
    EXPECT_EQ(shape->objects[1].nodeIndex, -1);
    ASSERT_EQ(shape->meshes.size(), 2u);
    // Object 0 keeps its empty slot 0. The skin goes behind it into slot 1 and does not fill the
    // gap.
    EXPECT_EQ(shape->meshes[0], nullptr);
    ASSERT_NE(shape->meshes[1], nullptr);
    EXPECT_EQ(shape->meshes[1]->getMeshType(), TSMesh::SkinMeshType);
    // A mesh that came from the old skin list still gets its room in the block, and the first pass
    // must have counted it, or used and size would differ.
    EXPECT_TRUE(shape->shapeData.contains(shape->meshes[1]));
    EXPECT_EQ(shape->shapeData.used(), shape->shapeData.size());
    // The file says 1 here. The new object has to raise the sub-shape's count and bring a default
    // state of its own, or it would lie outside the range that is drawn.
    EXPECT_EQ(shape->subShapeNumObjects[0], 2);
    EXPECT_EQ(shape->objectStates.size(), 2u);
    EXPECT_TRUE(shape->hasSkinMesh);
    EXPECT_EQ(shape->details[0].polyCount, 1);
    EXPECT_EQ(shape->materialList->getMaterialName(0), String("skin"));
    // Written again it is a version 26 file with the skin in its slot.
    std::unique_ptr<TSShape> back = test::readShapeBytes(test::writeShapeBytes(*shape));
    // The version 26 file has no separate skin list, so equal objects and a skin in slot 1 show
    // that the conversion lasts through writing.
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->objects, shape->objects);
    ASSERT_NE(back->meshes[1], nullptr);
    EXPECT_EQ(back->meshes[1]->getMeshType(), TSMesh::SkinMeshType);
}

TEST(TSShapeFile, LegacySkinCountsAtTheirLimitsDoNotWrap)
{
    std::ifstream in(std::string(test::dataFolder()) + "/ts/version22skins.dts", std::ios::binary);
    const std::vector<std::uint8_t> good((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    ASSERT_FALSE(good.empty());
    // Byte offsets in this file: the sub-shape's object count, and the
    // first skin and skin count of detail 0 (after the meshes and names).
    constexpr std::size_t subShapeObjects = 224;
    // These are offsets into this one fixture and become wrong if it is replaced.
    constexpr std::size_t firstSkin = 352;
    constexpr std::size_t skinCount = 360;
    // Makes sure that the offset still points to the object count, 1, before a case overwrites it.
    ASSERT_EQ(getWord(good, subShapeObjects), 1u);
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::size_t, std::uint32_t>> words;
        bool reads;
    };
    // 0x7fffffff is the largest signed 32-bit value. One more object would take the first count
    // past it, and in the second case the end, 1 + 0x7fffffff, does not fit either, so the reader
    // has to limit the range before adding.
    const Case cases[] = {
        // The new skin object would carry the count past its range.
        {"sub-shape object count", {{subShapeObjects, 0x7fffffffu}}, false},
        // A range that runs to the largest count still ends at the last skin.
        {"skin range", {{firstSkin, 1u}, {skinCount, 0x7fffffffu}}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = good;
        for (const auto& [offset, value] : c.words)
            setWord(bytes, offset, value);
        test::LogCapture log;
        std::unique_ptr<TSShape> shape = test::readShapeBytes(bytes);
        EXPECT_EQ(shape != nullptr, c.reads);
        if (!c.reads)
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Error: bad shape file."));
        }
    }
}

TEST(TSShapeFile, FileCutAtEveryLengthIsRefused)
{
    const std::vector<std::uint8_t> good = test::writeShapeBytes(*test::makeSampleShape());
    // The material list's last arrays may be cut and still load; the block,
    // the sequences and the list's names may not.
    const std::size_t total = getWord(good, 4);
    // The 16 bytes of leading words, the block, and the four bytes after it. With a block of 100
    // words that makes 16 + 400 + 4 = 420 bytes.
    const std::size_t mustHave = 16 + total * 4 + 4;
    test::LogCapture log;
    // Runs from the empty file up to one byte short of the whole, so cuts in the middle of a word
    // are covered too.
    for (std::size_t length = 0; length < good.size(); ++length)
    {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(length));
        std::unique_ptr<TSShape> shape = test::readShapeBytes(cut);
        // Longer cuts may load or be refused. For them the test only asks that the read comes to
        // an end without harm.
        if (length < mustHave)
        {
            ASSERT_EQ(shape, nullptr) << length;
        }
    }
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Error: bad shape file."));
}

TEST(TSShapeFile, BadBlockHeadersAreRefused)
{
    const std::vector<std::uint8_t> good = test::writeShapeBytes(*test::makeSampleShape());
    const std::uint32_t total = getWord(good, 4);
    // The block's 8-bit part has to start at or after its 16-bit part, and one case below sets it
    // one word too early.
    const std::uint32_t start16 = getWord(good, 8);
    struct Case
    {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
    };
    // 0x40000000 words are 2^32 bytes, a size that becomes 0 in 32 bits. Node records take five
    // words from word 32 on, with the parent second, so 32 + 5 + 1 is the parent of node 1, which
    // is made its own parent. The limits are tried with 2049, the first value above them.
    const Case cases[] = {
        {"16-bit part past the block", 8, total + 1},
        {"8-bit part before the 16-bit part", 12, start16 - 1},
        {"block past the stream", 4, 0x40000000u},
        {"negative node count", blockWord(0), 0xffffffffu},
        {"huge object count", blockWord(1), 0x7fffffffu},
        {"over 2048 nodes", blockWord(0), 2049},
        {"over 2048 objects", blockWord(1), 2049},
        {"huge mesh count", blockWord(15), 0x10000000u},
        {"huge name count", blockWord(16), 0x10000000u},
        {"parent not below its node", blockWord(32 + 5 + 1), 1},
        {"parent past the nodes", blockWord(32 + 1), 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that changes do not add up and each refusal has a single
        // cause.
        std::vector<std::uint8_t> bytes = good;
        setWord(bytes, c.offset, c.value);
        test::LogCapture log;
        EXPECT_EQ(test::readShapeBytes(bytes), nullptr);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Error: bad shape file."));
    }
}

TEST(TSShapeFile, BadSequencesAndNamesAreRefused)
{
    const std::vector<std::uint8_t> good = test::writeShapeBytes(*test::makeSampleShape());
    // The total counts words, while offsets are in bytes, hence the factor of 4.
    const std::size_t blockEnd = 16 + std::size_t(getWord(good, 4)) * 4;
    {
        SCOPED_TRACE("index set over 64 words");
        std::vector<std::uint8_t> bytes = good;
        // Skips the word after the block and then 16 more words of the first sequence, to reach
        // the length of its first index set. 65 is one above the limit of 64 words.
        setWord(bytes, blockEnd + 4 + 15 * 4 + 4, 65);
        EXPECT_EQ(test::readShapeBytes(bytes), nullptr);
    }
    {
        SCOPED_TRACE("name without terminator");
        std::vector<std::uint8_t> bytes = good;
        const char last[] = "Sorted";
        // The search ends at the block's end, and last + 6 leaves out the terminator of the
        // literal, so only the letters are compared.
        auto at = std::search(bytes.begin(), bytes.begin() + std::ptrdiff_t(blockEnd), last, last + 6);
        ASSERT_NE(at, bytes.begin() + std::ptrdiff_t(blockEnd));
        // Overwriting everything up to the block's end removes each zero byte that could still end
        // the name. Replacing one terminator would only join the name to what follows.
        std::fill(at, bytes.begin() + std::ptrdiff_t(blockEnd), std::uint8_t('X'));
        test::LogCapture log;
        EXPECT_EQ(test::readShapeBytes(bytes), nullptr);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "TSShape::read - name without terminator"));
    }
}

TEST(TSShapeFile, RangesPastTheirArraysAreRefused)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*spoil)(TSShape&);
    };
    // Each case breaks one range or index. For example, "Wave" has two rotation keys and the shape
    // has five: a base of 4 would need keys 4 and 5, but the last one is 4. With three nodes,
    // index 3 is the first that is out of range.
    const Case cases[] = {
        {"mesh range", [](TSShape& s) { s.objects[0].numMeshes = 40; }},
        {"rotation keys", [](TSShape& s) { s.sequences[1].baseRotation = 4; }},
        {"trigger range", [](TSShape& s) { s.sequences[0].numTriggers = 3; }},
        {"ground range", [](TSShape& s) { s.sequences[0].firstGroundFrame = 1; }},
        {"scale keys", [](TSShape& s) { s.sequences[1].baseScale = 1; }},
        {"animated node", [](TSShape& s) { s.sequences[0].rotationNodes.set(9); }},
        {"sub-shape range", [](TSShape& s) { s.subShapeNumObjects[1] = 5; }},
        {"object's node", [](TSShape& s) { s.objects[3].nodeIndex = 3; }},
        {"shared from its own slot", [](TSShape& s) { s.meshes[1]->sharedFrom = 1; }},
        {"skin vertex", [](TSShape& s) { static_cast<TSSkinMesh*>(s.meshes[3])->vertexIndices[1] = 4; }},
        {"skin bone", [](TSShape& s) { static_cast<TSSkinMesh*>(s.meshes[3])->boneIndices[1] = 2; }},
        {"skin node",
         [](TSShape& s) { static_cast<TSSkinMesh*>(s.meshes[3])->batchData.nodeIndices[1] = 3; }},
        {"index past the vertices", [](TSShape& s) { s.meshes[6]->indices[4] = 4; }},
        {"primitive past the indices", [](TSShape& s) { s.meshes[6]->primitives[1].indexCount = 4; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TSShape> shape = test::makeSampleShape();
        // The shape is changed before it is written, so the file has a valid layout with one wrong
        // value in it. The reader has to check the values and not only the sizes.
        c.spoil(*shape);
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
        test::LogCapture log;
        EXPECT_EQ(test::readShapeBytes(bytes), nullptr);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Error: bad shape file."));
    }
}

TEST(TSShapeFile, SkippedDetailsAreDroppedAndSharersCopy)
{
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*test::makeSampleShape());
    // The setting is static and applies to every shape read. It is put back right after the read
    // and before the first ASSERT, which could leave the test early and carry the setting into
    // others.
    const std::int32_t saved = TSShapeInstance::smNumSkipLoadDetails;
    TSShapeInstance::smNumSkipLoadDetails = 1;
    std::unique_ptr<TSShape> shape = test::readShapeBytes(bytes);
    TSShapeInstance::smNumSkipLoadDetails = saved;
    ASSERT_NE(shape, nullptr);
    // Slots 0, 3 and 4 hold the meshes of the first detail and stay null.
    EXPECT_EQ(shape->meshes[0], nullptr);
    EXPECT_EQ(shape->meshes[3], nullptr);
    EXPECT_EQ(shape->meshes[4], nullptr);
    ASSERT_NE(shape->meshes[1], nullptr);
    // Slot 1 shares the vertices of slot 0, which was skipped. It has to get the data itself, so
    // all eight corners are expected, with (1, 1, 1) as the last.
    EXPECT_EQ(shape->meshes[1]->vertexCount, 8u);
    EXPECT_EQ(shape->meshes[1]->vertexArray.position(7), Point3F(1, 1, 1));
    // The skipped detail draws the first loaded one.
    EXPECT_EQ(shape->details[0].objectDetailNum, 1);
    // The count follows the level that is really drawn: 12, where the full shape has 15 at this
    // detail.
    EXPECT_EQ(shape->details[0].polyCount, 12);
    // A skipped record still has its mesh object's room, so that both
    // passes take the block alike.
    std::unique_ptr<TSShape> whole = test::readShapeBytes(bytes);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(shape->shapeData.size(), whole->shapeData.size());
    EXPECT_EQ(shape->shapeData.used(), shape->shapeData.size());
    EXPECT_TRUE(shape->shapeData.contains(shape->meshes[1]));
}

TEST(TSShapeFile, ReadingNormalisesDetailErrorsAndWholeNumberFields)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // An average error of 0 is read as not set, and both errors become -1, even though the maximum
    // was 5. A positive average, as in the next detail, is kept.
    shape->details[0].averageError = 0.0f;
    shape->details[0].maxError = 5.0f;
    shape->details[1].averageError = 2.0f;
    shape->details[1].maxError = 3.0f;
    shape->meshes[4]->radius = 12.9f;
    std::unique_ptr<TSShape> back = test::readShapeBytes(test::writeShapeBytes(*shape));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->details[0].averageError, -1.0f);
    EXPECT_EQ(back->details[0].maxError, -1.0f);
    EXPECT_EQ(back->details[1].averageError, 2.0f);
    // The radius of this mesh is stored as a whole number and loses its fraction: 12.9 comes back
    // as 12, not 13.
    EXPECT_EQ(back->meshes[4]->radius, 12.0f);
}

TEST(TSShapeFile, UnreferencedMeshIsWrittenEmpty)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // No object covers slot 6 any more, though its mesh is still in the list. The slot itself is
    // written, so other meshes keep their indices, and it reads back as null.
    shape->objects[3].numMeshes = 0;
    std::unique_ptr<TSShape> back = test::readShapeBytes(test::writeShapeBytes(*shape));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->meshes[6], nullptr);
}
