/*
 * Builds one sample shape by hand and moves shapes to and from bytes and files. makeSampleShape
 * fills the parallel arrays directly, so its names, nodes, objects, meshes and keys refer to each
 * other by position: moving or inserting an entry means renumbering those that point to it. The
 * file writers build a fresh sample, the billboard one edits it, and both go through
 * writeShapeBytes to disk; readShapeBytes goes the other way.
 */
#include "support/tsShapeFixture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/stream/memStream.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsSkinMesh.h"
#include "ts/tsSortedMesh.h"

namespace test
{
namespace
{
// Must run once the geometry is in place. The radius is cut to a whole number after updateBounds
// has set it, 1.73 becoming 1, so that it survives a write and a read unchanged.
void finishMesh(TSMesh& mesh)
{
    mesh.frameCount = 1;
    mesh.matFrameCount = 1;
    mesh.updateBounds();
    mesh.radius = std::floor(mesh.radius);
}

/// A unit box, 8 corners and 12 triangles of material.
TSMesh* makeBox(std::uint32_t material, float size)
{
    // size is half the edge: makeBox(0, 1.0f) spans -1 to 1 on each axis.
    auto* mesh = new TSMesh;
    for (std::int32_t i = 0; i < 8; ++i)
    {
        const Point3F p((i & 1) ? size : -size, (i & 2) ? size : -size, (i & 4) ? size : -size);
        mesh->positions.push_back(p);
        Point3F n = p;
        n.normalize();
        mesh->normals.push_back(n);
        mesh->texCoords.push_back(Point2F((i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f));
    }
    const std::uint32_t faces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                        {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
    for (const auto& face : faces)
        for (std::uint32_t v : face)
            mesh->indices.push_back(v);
    // The material index shares one word with the primitive type, hence the or.
    mesh->primitives.push_back({0, 36, material | MeshPrimitive::Triangles});
    mesh->frameVertexCount = 8;
    mesh->buildTangents(mesh->positions, mesh->normals);
    finishMesh(*mesh);
    return mesh;
}
} // namespace

std::unique_ptr<TSShape> makeSampleShape()
{
    auto shape = std::make_unique<TSShape>();
    // The position in this list is the name index used below: "Box" is 2, "detail64" is 5, "Walk"
    // is 11 and "Sorted" is 13.
    for (const char* name : {"Root", "Hand", "Box", "Skin", "Glass", "detail64", "detail32", "detail24",
                             "bb16", "Collision-1", "Other", "Walk", "Wave", "Sorted"})
        shape->names.push_back(String(name));

    // Each entry is a name index and a parent: Root, Hand under Root, and Other as a second root,
    // which forms sub-shape 1.
    shape->nodes = {{0, -1}, {1, 0}, {10, -1}};
    shape->defaultRotations = {Quat16(), Quat16(), Quat16()};
    shape->defaultTranslations = {Point3F(0, 0, 0), Point3F(0, 0, 2), Point3F(5, 0, 0)};
    // The fields are name, mesh count, first mesh and node. Glass, {4, 2, 4, 1}, owns mesh slots 4
    // and 5 and hangs from node 1. The skin has node -1, as its bones place it.
    shape->objects = {{2, 3, 0, 0}, {3, 1, 3, -1}, {4, 2, 4, 1}, {13, 1, 6, 2}};
    // One default state per object takes indices 0 to 3, so the sequences' states start at 4.
    shape->objectStates.assign(4, TSShape::ObjectState());
    shape->subShapeFirstNode = {0, 2};
    shape->subShapeNumNodes = {2, 1};
    shape->subShapeFirstObject = {0, 3};
    shape->subShapeNumObjects = {3, 1};

    // One variable is reused for the first four details, so a field keeps its value until it is
    // set again; objectDetailNum has to go back to 0 for the third.
    TSShape::Detail detail;
    detail.nameIndex = 5;
    detail.size = 64.0f;
    shape->details.push_back(detail);
    detail.nameIndex = 6;
    detail.objectDetailNum = 1;
    detail.size = 32.0f;
    shape->details.push_back(detail);
    detail.nameIndex = 7;
    detail.subShapeNum = 1;
    detail.objectDetailNum = 0;
    detail.size = 24.0f;
    shape->details.push_back(detail);
    detail.nameIndex = 8;
    // The billboard belongs to no sub-shape, which -1 marks.
    detail.subShapeNum = -1;
    detail.size = 16.0f;
    detail.dim = 64;
    detail.equatorSteps = 4;
    detail.polarSteps = 2;
    detail.polarAngle = 0.5f;
    detail.includePoles = 1;
    shape->details.push_back(detail);
    // Starts afresh so that the billboard's settings don't leak into the collision detail.
    detail = TSShape::Detail();
    detail.nameIndex = 9;
    // Picks the third mesh of an object, which for Box is the half-size box in slot 2.
    detail.objectDetailNum = 2;
    detail.size = -1.0f;
    shape->details.push_back(detail);

    // Meshes: box, the box sharing its arrays, a collision box, the skin,
    // the glass pane, an empty slot and the sorted quad.
    shape->meshes.push_back(makeBox(0, 1.0f));
    TSMesh* shared = makeBox(0, 1.0f);
    // An index into shape->meshes. The arrays are built with the same arguments as mesh 0, so they
    // match the ones they are shared with.
    shared->sharedFrom = 0;
    shape->meshes.push_back(shared);
    shape->meshes.push_back(makeBox(0, 0.5f));

    auto* skin = new TSSkinMesh;
    for (std::int32_t i = 0; i < 4; ++i)
    {
        skin->batchData.initialPositions.push_back(Point3F(i & 1 ? 0.5f : -0.5f, 0.0f, float(i / 2) * 2.0f));
        skin->batchData.initialNormals.push_back(Point3F(0, -1, 0));
        skin->texCoords.push_back(Point2F(float(i & 1), float(i / 2)));
    }
    skin->indices = {0, 1, 3, 0, 3, 2};
    skin->primitives.push_back({0, 6, 0});
    skin->frameVertexCount = 4;
    MatrixF handInverse(true);
    // Undoes Hand's default offset of (0, 0, 2): a vertex at z = 2 lies at z = 0 in the bone's
    // space.
    handInverse.setPosition(Point3F(0, 0, -2));
    skin->batchData.initialTransforms = {MatrixF(true), handInverse};
    skin->batchData.nodeIndices = {0, 1};
    // These three lists run in parallel, one entry per influence. Vertex 2 appears twice, with 0.5
    // on bone 0 and 0.5 on bone 1; the weights of each vertex add up to 1.
    skin->vertexIndices = {0, 1, 2, 2, 3};
    skin->boneIndices = {0, 0, 0, 1, 1};
    skin->weights = {1.0f, 1.0f, 0.5f, 0.5f, 1.0f};
    skin->buildTangents(skin->batchData.initialPositions, skin->batchData.initialNormals);
    finishMesh(*skin);
    shape->meshes.push_back(skin);

    auto* glass = new TSMesh;
    glass->positions = {Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0)};
    glass->normals.assign(3, Point3F(0, 0, 1));
    glass->texCoords = {Point2F(0, 0), Point2F(1, 0), Point2F(0, 1)};
    glass->indices = {0, 1, 2};
    glass->primitives.push_back({0, 3, 1});
    glass->frameVertexCount = 3;
    glass->buildTangents(glass->positions, glass->normals);
    finishMesh(*glass);
    shape->meshes.push_back(glass);
    // Glass has no mesh for its second detail, but the slot must stay: without it the sorted mesh
    // would move from 6 to 5.
    shape->meshes.push_back(nullptr);

    auto* sorted = new TSSortedMesh;
    sorted->positions = {Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0), Point3F(1, 1, 0)};
    sorted->normals.assign(4, Point3F(0, 0, 1));
    sorted->texCoords = {Point2F(0, 0), Point2F(1, 0), Point2F(0, 1), Point2F(1, 1)};
    sorted->indices = {0, 1, 2, 1, 3, 2};
    sorted->primitives = {{0, 3, MeshPrimitive::Strip}, {3, 3, MeshPrimitive::Strip}};
    sorted->frameVertexCount = 4;
    // The values 1 to 11 here and in the two lists are all different, so a field read back into
    // the wrong place shows up.
    sorted->sortRecords.push_back({1, 2, 3, 4, 5, 6, 7, 8});
    sorted->sortListA = {9, 10};
    sorted->sortListC = {11};
    sorted->sortFlag = true;
    sorted->buildTangents(sorted->positions, sorted->normals);
    finishMesh(*sorted);
    shape->meshes.push_back(sorted);

    // Sequences: "Walk" cycles node 1 with ground frames and two triggers;
    // "Wave" blends node 0 with uniform scales and the glass's visibility.
    TSShape::Sequence walk;
    walk.nameIndex = 11;
    walk.numKeyframes = 3;
    walk.duration = 1.5f;
    walk.flags = TSShape::Cyclic;
    walk.rotationNodes.set(1);
    walk.translationNodes.set(1);
    // Walk keys one node over 3 frames and so owns rotations 0 to 2; Wave starts at 3 and owns 3
    // and 4, which makes the five rotations packed below.
    walk.baseRotation = 0;
    walk.baseTranslation = 0;
    walk.firstGroundFrame = 0;
    walk.numGroundFrames = 2;
    walk.firstTrigger = 0;
    walk.numTriggers = 2;
    walk.priority = 3;
    // Walk animates no object, so its block of states is empty and may share its start with
    // Wave's.
    walk.baseObjectState = 4;
    walk.sourceData.end = 2;
    walk.sourceData.total = 3;
    walk.computeDirtyFlags();
    TSShape::Sequence wave;
    wave.nameIndex = 12;
    wave.numKeyframes = 2;
    wave.duration = 0.5f;
    wave.flags = TSShape::Blend | TSShape::UniformScale;
    wave.rotationNodes.set(0);
    wave.scaleNodes.set(0);
    // Object 2 is Glass.
    wave.visibilityObjects.set(2);
    wave.baseRotation = 3;
    wave.baseScale = 0;
    wave.baseObjectState = 4;
    wave.sourceData.end = 1;
    wave.sourceData.total = 2;
    wave.computeDirtyFlags();
    shape->sequences = {walk, wave};
    for (std::int32_t k = 0; k < 5; ++k)
    {
        QuaternionF q;
        q.setFromAxisAngle(Point3F(0, 0, 1), 0.3f * float(k));
        Quat16 packed;
        packed.set(q);
        shape->nodeRotations.push_back(packed);
    }
    shape->nodeTranslations = {Point3F(0, 0, 2), Point3F(0, 0.5f, 2), Point3F(0, 1, 2)};
    shape->nodeUniformScales = {1.0f, 1.5f};
    shape->groundTranslations = {Point3F(0, 1, 0), Point3F(0, 2, 0)};
    shape->groundRotations = {Quat16(), Quat16()};
    shape->triggers = {{1, 0.25f}, {2, 0.75f}};
    // States 4 and 5 are Wave's two keys for Glass: fully visible, then half.
    shape->objectStates.push_back({1.0f, 0, 0});
    shape->objectStates.push_back({0.5f, 0, 0});

    shape->materialList = std::make_unique<TSMaterialList>();
    // The order gives the material indices: 0 is stone, and 1 is glass, which the pane's primitive
    // uses.
    shape->materialList->push_back("stone", TSMaterialList::S_Wrap | TSMaterialList::T_Wrap);
    shape->materialList->push_back("glass", TSMaterialList::Translucent | TSMaterialList::S_Wrap, 2.0f, 0.5f);

    shape->radius = 3.0f;
    shape->tubeRadius = 1.0f;
    shape->center = Point3F(0, 0, 1);
    shape->bounds = Box3F(-1, -1, -1, 1, 1, 3);
    shape->updateDetailLookup();
    shape->rebuildTables();
    return shape;
}

std::vector<std::uint8_t> writeShapeBytes(TSShape& shape)
{
    MemStream stream(4096);
    shape.write(stream);
    const std::uint8_t* bytes = stream.getBuffer();
    // A stream without a buffer gives an empty vector, so no arithmetic is done on a null pointer.
    return bytes ? std::vector<std::uint8_t>(bytes, bytes + stream.getStreamSize())
                 : std::vector<std::uint8_t>();
}

std::unique_ptr<TSShape> readShapeBytes(const std::vector<std::uint8_t>& bytes)
{
    // The stream is given a pointer it could write through, so it works on a copy that outlives it
    // and the caller's bytes stay const.
    std::vector<std::uint8_t> copy = bytes;
    MemStream stream(std::uint32_t(copy.size()), copy.empty() ? nullptr : copy.data(), true, false);
    auto shape = std::make_unique<TSShape>();
    if (!shape->read(stream))
        return nullptr;
    return shape;
}

namespace
{
bool writeShapeFile(TSShape& shape, const std::string& path)
{
    const std::vector<std::uint8_t> bytes = writeShapeBytes(shape);
    std::error_code error;
    // An error here is not tested, because a missing folder makes the fopen below fail.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write; it also
    // reports data that could not be flushed.
    return std::fclose(file) == 0 && ok;
}
} // namespace

bool writeSampleShapeFile(const std::string& path)
{
    std::unique_ptr<TSShape> shape = makeSampleShape();
    return writeShapeFile(*shape, path);
}

bool writeSmallBillboardShapeFile(const std::string& path)
{
    std::unique_ptr<TSShape> shape = makeSampleShape();
    // Index 3 is the billboard because makeSampleShape adds it fourth. Its size stays 16, so the
    // order of the details still holds.
    TSShape::Detail& billboard = shape->details[3];
    billboard.equatorSteps = 4;
    billboard.polarSteps = 0;
    billboard.includePoles = 0;
    billboard.dim = 32;
    billboard.dl = 0;
    return writeShapeFile(*shape, path);
}
} // namespace test
