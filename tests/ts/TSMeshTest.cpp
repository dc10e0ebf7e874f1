/*
 * Exercises meshes without a scene: their stored form, derived data such as tangents and hull
 * planes, collision queries, and the buffers and draws they make on a recording device. For the
 * stored form a mesh is filled by hand, written to a TSBlockWriter, packed into one block of words
 * and read back. A reader needs resetShared and then setCurrentSlot before a record is read, and
 * it points into the block, which must outlive it. The hull and polygon tests share one two-frame
 * mesh, whose second frame is a cube with easily computed results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "collision/concretePolyList.h"
#include "collision/convex.h"
#include "collision/rayHitInfo.h"
#include "support/gfxRecordingDevice.h"
#include "ts/tsMesh.h"
#include "ts/tsShapeStream.h"
#include "ts/tsSortedMesh.h"

namespace
{
/// The three parts of a writer as one block, and a reader over it.
struct WrittenBlock
{
    // Owned here and lent to the reader as a bare pointer, so the block must stay alive and
    // unresized while a reader is in use. Editing a word in place before reading is fine.
    std::vector<std::uint32_t> words;
    // Where the 16-bit and 8-bit parts begin, counted in 32-bit words and not in elements of the
    // part.
    std::uint32_t start16 = 0, start8 = 0;

    explicit WrittenBlock(const TSBlockWriter& writer)
    {
        words = writer.part32();
        start16 = std::uint32_t(words.size());
        std::vector<std::uint16_t> halves = writer.part16();
        // Two halves share a word, so an odd count gets a zero to fill the last one: three halves
        // take two words.
        if (halves.size() & 1)
            halves.push_back(0);
        // The earlier half goes in the low bits: 1 and 2 become 0x00020001.
        for (std::size_t i = 0; i < halves.size(); i += 2)
            words.push_back(std::uint32_t(halves[i]) | std::uint32_t(halves[i + 1]) << 16);
        start8 = std::uint32_t(words.size());
        std::vector<std::uint8_t> bytes = writer.part8();
        // Padded to whole words in the same way: five bytes become eight and take two words.
        while (bytes.size() % 4)
            bytes.push_back(0);
        for (std::size_t i = 0; i < bytes.size(); i += 4)
            words.push_back(std::uint32_t(bytes[i]) | std::uint32_t(bytes[i + 1]) << 8 |
                            std::uint32_t(bytes[i + 2]) << 16 | std::uint32_t(bytes[i + 3]) << 24);
        // One more word at the end, so start8 is a valid position in the block even when no bytes
        // were written.
        words.push_back(0);
    }
    TSBlockReader reader() const
    {
        return TSBlockReader(words.data(), std::uint32_t(words.size()), start16, start8, 26);
    }
};

/// A mesh of count vertices on the x axis, whose stored primitives are given.
void fillMesh(TSMesh& mesh, std::uint32_t count, const std::vector<MeshPrimitive>& prims,
              const std::vector<std::uint32_t>& indices)
{
    // Replaces whatever the mesh held. Each vertex has its own number as x, so no two positions
    // are equal. The vertex array and device buffers are not made here; a test that needs them
    // builds them afterwards.
    mesh.positions.clear();
    for (std::uint32_t i = 0; i < count; ++i)
        mesh.positions.push_back(Point3F(float(i), float(i % 3), float(i % 5)));
    mesh.normals.assign(count, Point3F(0, 0, 1));
    mesh.texCoords.assign(count, Point2F(0, 0));
    mesh.primitives = prims;
    mesh.indices = indices;
    mesh.frameCount = mesh.matFrameCount = 1;
    // One frame that spans all the vertices.
    mesh.frameVertexCount = std::int32_t(count);
}

/// The mesh's record read back into a new mesh of the same kind.
template <class Mesh>
std::unique_ptr<Mesh> readBack(Mesh& mesh)
{
    TSBlockWriter writer;
    mesh.writeData(writer);
    // Local to this function, so the returned mesh has to hold copies of its data: the tests look
    // at it after the block is gone.
    WrittenBlock block(writer);
    TSBlockReader reader = block.reader();
    reader.resetShared(1);
    reader.setCurrentSlot(0);
    auto out = std::make_unique<Mesh>();
    // EXPECT and not ASSERT, because the function returns a value. The reason may be null, hence
    // the check before it is printed.
    EXPECT_TRUE(out->readData(reader, false)) << (reader.getReason() ? reader.getReason() : "");
    return out;
}

constexpr std::uint32_t kStrip = MeshPrimitive::Strip;
} // namespace

TEST(TSMesh, StripsOfOneMaterialJoin)
{
    struct Case
    {
        std::vector<MeshPrimitive> stored;
        std::vector<std::uint32_t> indices;
        std::vector<std::uint32_t> joined;
        std::size_t primitives;
    };
    // Joining repeats the last index of one strip and the first of the next; the triangles this
    // adds have a repeated index and no area. After three indices one more repeat is needed, so
    // that the second strip again starts at an even position, here 6, and its triangles keep their
    // winding.
    const Case cases[] = {
        // a b c d + e f g
        {{{0, 4, kStrip}, {4, 3, kStrip}}, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 3, 4, 4, 5, 6}, 1},
        // a b c + d e f: the odd length repeats c twice
        {{{0, 3, kStrip}, {3, 3, kStrip}}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 2, 2, 3, 3, 4, 5}, 1},
        // a strip of two indices vanishes
        {{{0, 2, kStrip}}, {0, 1}, {}, 0},
        // a list and a strip of one material index differ in their type bits
        {{{0, 3, 0}, {3, 3, kStrip}}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, 2},
    };
    for (const Case& c : cases)
    {
        TSMesh mesh;
        // Seven vertices cover the highest index used by the cases, 6.
        fillMesh(mesh, 7, c.stored, c.indices);
        std::unique_ptr<TSMesh> back = readBack(mesh);
        EXPECT_EQ(back->indices, c.joined);
        ASSERT_EQ(back->primitives.size(), c.primitives);
        // One case leaves no primitive to look at and another leaves two, so the length is
        // compared when a single one holds all the indices.
        if (c.primitives == 1)
        {
            EXPECT_EQ(back->primitives[0].indexCount, std::int32_t(c.joined.size()));
        }
    }
}

TEST(TSMesh, SteppedOverRecordsOfATypeShareTheReadersOneMesh)
{
    // Two standard records and a sorted one, read only to be stepped over.
    TSMesh first, second;
    fillMesh(first, 3, {{0, 3, 0}}, {0, 1, 2});
    fillMesh(second, 5, {{0, 3, 0}}, {2, 3, 4});
    TSSortedMesh sorted;
    fillMesh(sorted, 4, {{0, 3, kStrip}}, {0, 1, 2});
    TSBlockWriter writer;
    // The casts give the list one element type, as the sorted mesh is of a derived class.
    for (TSMesh* mesh : {static_cast<TSMesh*>(&first), static_cast<TSMesh*>(&second), static_cast<TSMesh*>(&sorted)})
        mesh->writeData(writer);
    WrittenBlock block(writer);
    TSBlockReader reader = block.reader();
    reader.resetShared(3);
    // The reader makes a mesh for a type when the first record of that type is stepped over, not
    // in advance.
    EXPECT_EQ(reader.scratchMesh(TSMesh::StandardMeshType), nullptr);

    // Stepping over a record returns null even when it went well, so this flag is the sign of
    // success.
    bool ok = false;
    reader.setCurrentSlot(0);
    EXPECT_EQ(TSMesh::readMesh(reader, TSMesh::StandardMeshType, true, ok), nullptr);
    ASSERT_TRUE(ok);
    TSMesh* scratch = reader.scratchMesh(TSMesh::StandardMeshType).get();
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(scratch->positions.size(), 3u);
    // Records are read one after another from the same reader. Stepping over the first must
    // consume exactly its data, or the second would start in the wrong place.
    reader.setCurrentSlot(1);
    EXPECT_EQ(TSMesh::readMesh(reader, TSMesh::StandardMeshType, true, ok), nullptr);
    ASSERT_TRUE(ok);
    // The same mesh took the second record.
    EXPECT_EQ(reader.scratchMesh(TSMesh::StandardMeshType).get(), scratch);
    EXPECT_EQ(scratch->positions.size(), 5u);
    // The second record's indices replace those of the first and are not added to them.
    EXPECT_EQ(scratch->indices, (std::vector<std::uint32_t>{2, 3, 4}));
    // Another type has a mesh of its own.
    reader.setCurrentSlot(2);
    EXPECT_EQ(TSMesh::readMesh(reader, TSMesh::SortedMeshType, true, ok), nullptr);
    ASSERT_TRUE(ok);
    EXPECT_NE(dynamic_cast<TSSortedMesh*>(reader.scratchMesh(TSMesh::SortedMeshType).get()), nullptr);
    // Reading the sorted record leaves the mesh kept for standard records in place.
    EXPECT_EQ(reader.scratchMesh(TSMesh::StandardMeshType).get(), scratch);
}

TEST(TSMesh, SortedMeshesGiveCollisionHullsNothing)
{
    TSSortedMesh mesh;
    fillMesh(mesh, 6, {{0, 3, kStrip}, {3, 3, kStrip}}, {0, 1, 2, 3, 4, 5});
    ASSERT_FALSE(mesh.positions.empty()) << "it still holds its positions";
    // Lower than any projection of these vertices, so looking at even one of them would raise it
    // and move the point.
    float best = -1e30f;
    Point3F point(7, 7, 7);
    mesh.support(0, Point3F(1, 0, 0), best, point);
    EXPECT_EQ(best, -1e30f);
    EXPECT_EQ(point, Point3F(7, 7, 7));
    ContactFeatures features;
    std::uint32_t key = 0;
    EXPECT_FALSE(mesh.getFeatures(0, MatrixF(true), Point3F(1, 0, 0), &features, key));
    // The empty lists are the proof here. The return value alone says little, since getFeatures
    // also returns false for a cube whose features it does deliver.
    EXPECT_TRUE(features.mVertexList.empty());
    EXPECT_TRUE(features.mFaceList.empty());
    EXPECT_TRUE(features.mEdgeList.empty());
}

TEST(TSMesh, SortedMeshKeepsItsStripsAndSortData)
{
    TSSortedMesh mesh;
    fillMesh(mesh, 6, {{0, 3, kStrip}, {3, 3, kStrip}}, {0, 1, 2, 3, 4, 5});
    mesh.sortRecords.push_back({1, 2, 3, 4, 5, 6, 7, 8});
    mesh.sortListD = {42};
    mesh.sortFlag = true;
    std::unique_ptr<TSSortedMesh> back = readBack(mesh);
    // The strips share a material and would be joined in a standard mesh; a sorted mesh keeps
    // both.
    EXPECT_EQ(back->primitives.size(), 2u);
    EXPECT_EQ(back->sortRecords, mesh.sortRecords);
    EXPECT_EQ(back->sortListD, mesh.sortListD);
    EXPECT_TRUE(back->sortFlag);
    // The switch is static and shared by all meshes. If reading a sorted mesh left it off, strips
    // in meshes read later would no longer join.
    EXPECT_TRUE(TSMesh::sJoinStrips);

    // A stored flag word of 5 reads as set and is written back as 1.
    TSBlockWriter writer;
    mesh.writeData(writer);
    WrittenBlock block(writer);
    // start16 is also the length of the 32-bit part, so this is its last word but one, where the
    // flag is stored.
    ASSERT_EQ(block.words[block.start16 - 2], 1u);
    block.words[block.start16 - 2] = 5;
    TSBlockReader reader = block.reader();
    reader.resetShared(1);
    reader.setCurrentSlot(0);
    TSSortedMesh five;
    ASSERT_TRUE(five.readData(reader, false));
    EXPECT_TRUE(five.sortFlag);
    TSBlockWriter again;
    five.writeData(again);
    // The value is reduced to a bool on reading, so 5 does not survive a round trip.
    EXPECT_EQ(again.part32()[again.part32().size() - 2], 1u);
}

TEST(TSMesh, PrimitivesSplitAt64KBoundaries)
{
    TSMesh mesh;
    // Both strips have the same type and material and would normally join. The first uses vertices
    // 65533 to 65535 and the second 65536 to 65538, on either side of a multiple of 65536, so they
    // must stay apart.
    fillMesh(mesh, 65540, {{0, 3, kStrip}, {3, 3, kStrip}}, {65535, 65534, 65533, 65536, 65537, 65538});
    std::unique_ptr<TSMesh> back = readBack(mesh);
    ASSERT_EQ(back->primitives.size(), 2u);
    // The second primitive's start leads to the full index; reading does not cut it down to 16
    // bits.
    EXPECT_EQ(back->indices[back->primitives[1].start], 65536u);
}

TEST(TSMesh, MirroredTextureCoordinatesFlipTheTangent)
{
    TSMesh mesh;
    mesh.positions = {Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0)};
    mesh.normals.assign(3, Point3F(0, 0, 1));
    mesh.primitives.push_back({0, 3, 0});
    mesh.indices = {0, 1, 2};
    // u follows x and v follows y, so the tangent is the x axis and the handedness in w is
    // positive.
    mesh.texCoords = {Point2F(0, 0), Point2F(1, 0), Point2F(0, 1)};
    mesh.buildTangents(mesh.positions, mesh.normals);
    ASSERT_EQ(mesh.tangents.size(), 3u);
    EXPECT_FLOAT_EQ(mesh.tangents[0].w, 1.0f);
    EXPECT_NEAR(mesh.tangents[0].x, 1.0f, 1e-5f);
    // u now runs against x (1 at x = 0, 0 at x = 1) while v still follows y. That mirrors the
    // texture, and w changes sign.
    mesh.texCoords = {Point2F(1, 0), Point2F(0, 0), Point2F(1, 1)};
    mesh.buildTangents(mesh.positions, mesh.normals);
    EXPECT_FLOAT_EQ(mesh.tangents[0].w, -1.0f);
    // Normals that do not match the positions give no tangents.
    mesh.normals.pop_back();
    // Two normals for three positions. The tangents of the call before must go too, since they
    // would no longer match the mesh.
    mesh.buildTangents(mesh.positions, mesh.normals);
    EXPECT_TRUE(mesh.tangents.empty());
}

TEST(TSMesh, ThePackerGivesPackNormalsIndexForEveryNormal)
{
    // Seeded normals, many of them repeated and some colliding in the cache.
    std::mt19937 random(252);
    std::uniform_real_distribution<float> axis(-1.0f, 1.0f);
    std::vector<Point3F> normals;
    for (int k = 0; k < 20000; ++k)
    {
        Point3F n(axis(random), axis(random), axis(random));
        n.normalize();
        normals.push_back(n);
    }
    // Picks from the list while it grows, so some normals come up several times and at varying
    // distances from their first use.
    for (int k = 0; k < 20000; ++k)
        normals.push_back(normals[std::size_t(random() % normals.size())]);
    // Zero and negative zero compare equal but differ in their bits, so a lookup by value and one
    // by bits treat this pair differently. The result has to match packNormal in both cases.
    normals.push_back(Point3F(0.0f, 0.0f, 0.0f));
    normals.push_back(Point3F(-0.0f, 0.0f, 0.0f));
    // One packer for the whole list: its cache has to carry over from normal to normal for repeats
    // and collisions to matter.
    TSMesh::NormalPacker packer;
    for (const Point3F& n : normals)
        ASSERT_EQ(packer.pack(n), TSMesh::packNormal(n)) << n.x << " " << n.y << " " << n.z;
}

TEST(TSMesh, PackedNormalsAndPolygonCounts)
{
    EXPECT_EQ(TSMesh::packNormal(Point3F(0.565061f, -0.270644f, -0.779396f)), 0);
    EXPECT_EQ(TSMesh::unpackNormal(128), Point3F(0.130241f, 0.991080f, 0.028245f));
    struct Case
    {
        MeshPrimitive primitive;
        std::vector<std::uint32_t> indices;
        std::int32_t polys;
    };
    // The strip holds the triangles 0 1 2, 1 2 2, 2 2 3 and 2 3 4; the middle two repeat an index
    // and are not counted, which leaves 2. The list gives 6 / 3 = 2 and the fan 6 - 2 = 4. With
    // all type bits set the primitive is none of these kinds and counts as 0.
    const Case cases[] = {
        {{0, 6, kStrip}, {0, 1, 2, 2, 3, 4}, 2},
        {{0, 6, 0}, {0, 1, 2, 3, 4, 5}, 2},
        {{0, 6, MeshPrimitive::Fan}, {0, 1, 2, 3, 4, 5}, 4},
        {{0, 6, MeshPrimitive::TypeMask}, {0, 1, 2, 3, 4, 5}, 0},
    };
    for (const Case& c : cases)
    {
        TSMesh mesh;
        // Counting needs just primitives and indices, so the mesh has no positions at all.
        mesh.primitives = {c.primitive};
        mesh.indices = c.indices;
        EXPECT_EQ(mesh.countPolys(), c.polys);
    }
}

namespace
{
/// Frame 0 folds a cube's corners onto a tetrahedron (4 planes), frame 1
/// is a unit cube away from it (6 planes of its own).
void makeTwoFrameHull(TSMesh& mesh)
{
    // Corners 2 and 3 coincide, as do 4 to 7. Of the twelve triangles below only 0 1 3, 0 5 1, 0 2
    // 6 and 1 7 3 keep an area, one for each side of the tetrahedron.
    const Point3F tetra[8] = {Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0), Point3F(0, 1, 0),
                              Point3F(0, 0, 1), Point3F(0, 0, 1), Point3F(0, 0, 1), Point3F(0, 0, 1)};
    for (const Point3F& p : tetra)
        mesh.positions.push_back(p);
    // The bits of i select the corner: bit 0 is x, bit 1 is y and bit 2 is z. Corner 7 is
    // therefore (6,6,6) and corner 0 is (5,5,5).
    for (std::int32_t i = 0; i < 8; ++i)
        mesh.positions.push_back(Point3F(float(i & 1) + 5, float((i >> 1) & 1) + 5, float((i >> 2) & 1) + 5));
    // Two triangles for each side of the cube. The numbers are relative to a frame, so both frames
    // use this one list with different positions.
    const std::uint32_t faces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                        {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
    for (const auto& face : faces)
        mesh.indices.insert(mesh.indices.end(), face, face + 3);
    // Twelve triangles of three indices. The 5 is the material that the hull planes are expected
    // to report.
    mesh.primitives.push_back({0, 36, 5});
    mesh.frameCount = 2;
    mesh.frameVertexCount = 8;
}
} // namespace

TEST(TSMesh, HullFramesArePaddedToOneCount)
{
    TSMesh mesh;
    makeTwoFrameHull(mesh);
    mesh.buildHullPlanes();
    // The larger of the two frames' counts, 4 and 6, applies to both.
    EXPECT_EQ(mesh.hullPlanesPerFrame, 6);
    ASSERT_EQ(mesh.hullNormals.size(), 12u);
    // One material per plane slot, shared by the frames: six entries, against 2 * 6 = 12 normals.
    EXPECT_EQ(mesh.hullMaterials, std::vector<std::uint32_t>(6, 5u));
    // Frame 0's last two planes repeat its fourth.
    EXPECT_EQ(mesh.hullNormals[4], mesh.hullNormals[3]);
    EXPECT_EQ(mesh.hullNormals[5], mesh.hullNormals[3]);

    // A frame count past the vertices that exist makes no planes for them.
    TSMesh claimed;
    makeTwoFrameHull(claimed);
    // The sixteen positions hold 16 / 8 = 2 frames. Trusting the claimed count would mean reading
    // far past them, so the result must be the same twelve normals.
    claimed.frameCount = 0x7fffffff;
    claimed.buildHullPlanes();
    EXPECT_EQ(claimed.hullNormals.size(), 12u);
}

TEST(TSMesh, SegmentsAgainstTheHull)
{
    TSMesh mesh;
    makeTwoFrameHull(mesh);
    struct Case
    {
        Point3F start, end;
        bool hits;
        float t;
    };
    // The first segment meets the top at z = 6 after (8 - 6) / (8 - 4) = 0.5 of its length. The
    // second starts inside and leaves, which is no hit. The third lies wholly beyond a corner, and
    // the fourth passes beside the cube at x = 7.
    const Case cases[] = {
        {Point3F(5.5f, 5.5f, 8.0f), Point3F(5.5f, 5.5f, 4.0f), true, 0.5f},
        {Point3F(5.5f, 5.5f, 5.5f), Point3F(5.5f, 5.5f, 8.0f), false, 0},
        {Point3F(8, 8, 8), Point3F(9, 9, 9), false, 0},
        {Point3F(7.0f, 5.5f, 5.5f), Point3F(7.0f, 5.5f, 1.0f), false, 0},
    };
    for (const Case& c : cases)
    {
        RayHitInfo info;
        // buildHullPlanes was not called for this mesh, so castRay has to manage without that
        // step.
        EXPECT_EQ(mesh.castRay(1, c.start, c.end, &info, nullptr), c.hits);
        if (c.hits)
        {
            EXPECT_NEAR(info.t, c.t, 1e-5f);
            EXPECT_NEAR(info.normal.z, 1.0f, 1e-5f);
            EXPECT_NEAR(info.point.z, 6.0f, 1e-5f);
        }
    }
    Box3F box;
    float radius = 0;
    mesh.calcBounds(MatrixF(true), box, 1, nullptr, &radius);
    EXPECT_EQ(box.maxExtents, Point3F(6, 6, 6));
    // Half the diagonal of a unit cube: the square root of 3 * 0.5 * 0.5.
    EXPECT_NEAR(radius, std::sqrt(0.75f), 1e-5f);
    // The far corner projects to 6 + 6 + 6 = 18 on this direction. The point is replaced because
    // that beats the starting value.
    float best = 0.0f;
    Point3F point(9, 9, 9);
    mesh.support(1, Point3F(1, 1, 1), best, point);
    EXPECT_EQ(point, Point3F(6, 6, 6));
    TSMesh empty;
    // Box and radius still hold the cube's values, so this shows that a mesh without vertices sets
    // both to zero and does not leave them alone.
    empty.calcBounds(MatrixF(true), box, -1, nullptr, &radius);
    EXPECT_EQ(box.maxExtents, Point3F(0, 0, 0));
    EXPECT_EQ(radius, 0.0f);
}

namespace
{
/// The recording device as a real adapter, so meshes make buffers on it.
class BufferRecordingDevice : public test::GFXRecordingDevice
{
public:
    GFXAdapterType adapterType() override { return OpenGL; }
};
} // namespace

TEST(TSMesh, DeviceBuffersAndDraws)
{
    // Declared outside the loop so that it exists before a mesh makes its buffers and is still
    // there when the mesh releases them.
    BufferRecordingDevice device;
    struct Case
    {
        std::uint32_t type;
        std::uint32_t first;
        std::uint32_t startVertex;
        std::uint32_t primitiveCount;
        GFXPrimType drawn;
    };
    const Case cases[] = {
        {MeshPrimitive::Fan, 0, 0, 4, GFXTriangleFan},
        {MeshPrimitive::Strip, 0, 0, 4, GFXTriangleStrip},
        {MeshPrimitive::Triangles, 0, 0, 2, GFXTriangleList},
        {MeshPrimitive::Triangles, 70000, 65536, 2, GFXTriangleList},
    };
    GFXVertexLayout layout;
    layout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        TSMesh mesh;
        std::vector<std::uint32_t> indices;
        for (std::uint32_t i = 0; i < 6; ++i)
            indices.push_back(c.first + i);
        // Just enough vertices for the last index: 6, or 70006 for the case that starts at 70000.
        fillMesh(mesh, c.first + 6, {{0, 6, c.type}}, indices);
        mesh.vertexLayout = &layout;
        mesh.buildVertexArray();
        mesh.createBuffers(mesh.vertexBuffer, mesh.primitiveBuffer);
        ASSERT_FALSE(mesh.primitiveBuffer.isNull());
        const GFXPrimitiveRecord& record = mesh.primitiveBuffer->mPrimitiveArray[0];
        EXPECT_EQ(record.startVertex, c.startVertex);
        EXPECT_EQ(record.numPrims, c.primitiveCount);
        // Counts the vertices from the start vertex to the end of the mesh, at most 65536: 70006 -
        // 65536 = 4470 in the last case and 6 in the others.
        EXPECT_EQ(record.numVertices, std::min<std::uint32_t>(c.first + 6 - c.startVertex, 65536));
        device.draws.clear();
        mesh.drawPrimitives(mesh.vertexBuffer, mesh.primitiveBuffer);
        ASSERT_EQ(device.draws.size(), 1u);
        EXPECT_EQ(device.draws[0].startVertex, c.startVertex);
        EXPECT_EQ(device.draws[0].primitiveCount, c.primitiveCount);
        EXPECT_EQ(device.draws[0].type, c.drawn);
        // A second call reuses the primitive buffer.
        GFXPrimitiveBuffer* before = mesh.primitiveBuffer.getPointer();
        mesh.createBuffers(mesh.vertexBuffer, mesh.primitiveBuffer);
        EXPECT_EQ(mesh.primitiveBuffer.getPointer(), before);
    }
}

TEST(TSMesh, PolygonsAndTrianglesOfAFrame)
{
    TSMesh mesh;
    makeTwoFrameHull(mesh);
    ConcretePolyList list;
    std::uint32_t key = 7;
    EXPECT_TRUE(mesh.buildPolyList(1, &list, key, nullptr));
    // Each triangle takes a key of its own, so twelve of them move it from 7 to 19.
    EXPECT_EQ(key, 19u);
    EXPECT_EQ(list.mPolyList.size(), 12u);
    // The vertices of the asked frame, each added once however many triangles use it.
    EXPECT_EQ(list.mVertexList.size(), 8u);
    EXPECT_EQ(list.mVertexList[7], Point3F(6, 6, 6));
    EXPECT_EQ(list.mIndexList.size(), 36u);

    // A cube's features: 8 vertices, 12 faces, 18 edges (each once).
    ContactFeatures features;
    MatrixF shift(true);
    // Moves the cube from 5..6 to 0..1, which shows that the features come out transformed: corner
    // 7 becomes (1,1,1).
    shift.setPosition(Point3F(-5, -5, -5));
    EXPECT_FALSE(mesh.getFeatures(1, shift, Point3F(0, 0, 1), &features, key));
    EXPECT_EQ(features.mVertexList.size(), 8u);
    EXPECT_EQ(features.mVertexList[7], Point3F(1, 1, 1));
    EXPECT_EQ(features.mFaceList.size(), 12u);
    // Twelve triangles have 36 sides and each is shared by two: the cube's 12 edges and one
    // diagonal on each of its 6 sides.
    EXPECT_EQ(features.mEdgeList.size(), 18u);

    // The nearest triangle wins, whichever way it faces.
    mesh.vertexCount = 0;
    EXPECT_FALSE(mesh.castRayTriangles(1, Point3F(5.5f, 5.5f, 8), Point3F(5.5f, 5.5f, 4), nullptr, nullptr));
    mesh.buildVertexArray();
    // From 8 the ray meets the top at 6. From 5.5 it starts inside and meets the bottom at 5 from
    // behind, where castRay on the hull would report nothing. An x of 5.25 beside a y of 5.5 keeps
    // the ray off the diagonal where two triangles meet.
    for (const float from : {8.0f, 5.5f})
    {
        RayHitInfo info;
        ASSERT_TRUE(mesh.castRayTriangles(1, Point3F(5.25f, 5.5f, from), Point3F(5.25f, 5.5f, from - 4),
                                          &info, nullptr));
        EXPECT_NEAR(info.point.z, from == 8.0f ? 6.0f : 5.0f, 1e-5f);
        // The sign is left open, because the second ray hits a triangle from its back.
        EXPECT_NEAR(std::fabs(info.normal.z), 1.0f, 1e-5f);
    }
    EXPECT_FALSE(mesh.castRayTriangles(1, Point3F(9, 9, 9), Point3F(9, 9, 1), nullptr, nullptr));
}

TEST(TSMesh, BlockReaderCountsDoNotWrap)
{
    const std::uint32_t block[8] = {};
    // Words 0 to 3 are the 32-bit part, 4 and 5 the 16-bit part and the rest the 8-bit part.
    TSBlockReader reader(block, 8, 4, 6, 26);
    reader.resetShared(1);
    reader.setCurrentSlot(0);
    TSSharedSpan span;
    // 2^30 bone matrices are 2^34 words, which a 32-bit product makes 0.
    EXPECT_FALSE(reader.takeShared(TSBlockReader::SharedInitialTransforms, -1, 16ull * 0x40000000, span));
    EXPECT_STREQ(reader.getReason(), "32-bit data past its part");
    // A fresh reader, so the refusal cannot stem from the failure already recorded in the first
    // one.
    TSBlockReader halves(block, 8, 4, 6, 26);
    const std::uint16_t* units = nullptr;
    // 4 * 2^30 is 2^32, which also becomes 0 in 32 bits and would then seem to fit.
    EXPECT_FALSE(halves.halves(4ull * 0x40000000, units));
    // Four halves fill the two words of the part exactly, so the limit itself is still accepted.
    EXPECT_TRUE(TSBlockReader(block, 8, 4, 6, 26).halves(4, units));
}

TEST(TSMesh, RecordsThatDoNotFitTheirVerticesAreRefused)
{
    struct Case
    {
        const char* what;
        void (*spoil)(TSMesh&);
        const char* reason;
    };
    // Each case breaks one rule of a sound record with seven vertices and three indices: index 7
    // is one past the last vertex, start 5 lies beyond the three indices, and slot 3 comes after
    // slot 0, where the record is read.
    const Case cases[] = {
        {"fewer texture coordinates", [](TSMesh& m) { m.texCoords.resize(3); },
         "fewer texture coordinates than positions"},
        {"index past the vertices", [](TSMesh& m) { m.indices[2] = 7; }, "index past the vertex count"},
        {"primitive past the indices", [](TSMesh& m) { m.primitives[0].start = 5; },
         "primitive past the index list"},
        {"shared from a later slot", [](TSMesh& m) { m.sharedFrom = 3; }, "shared mesh at or after its slot"},

    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TSMesh mesh;
        fillMesh(mesh, 7, {{0, 3, 0}}, {0, 1, 2});
        // Applied before writing, as the writer stores the record as it is and the check happens
        // on reading.
        c.spoil(mesh);
        TSBlockWriter writer;
        mesh.writeData(writer);
        WrittenBlock block(writer);
        TSBlockReader reader = block.reader();
        reader.resetShared(1);
        reader.setCurrentSlot(0);
        TSMesh back;
        EXPECT_FALSE(back.readData(reader, false));
        // Stops here if no reason was given, before the text is compared.
        ASSERT_NE(reader.getReason(), nullptr);
        EXPECT_STREQ(reader.getReason(), c.reason);
    }
}
