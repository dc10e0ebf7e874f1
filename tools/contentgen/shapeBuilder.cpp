// Building shapes for the shape writer.
#include "shapeBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

#include "core/stream/memStream.h"
#include "math/mQuat.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsSkinMesh.h"

namespace contentgen
{
// The four vertex arrays grow together, so one index names the same vertex in each of them. The
// bone is whatever the last part() call set.
void MeshGeometry::addVertex(const Point3F& position, const Point3F& normal, const Point2F& texCoord)
{
    mPositions.push_back(position);
    mNormals.push_back(normal);
    mTexCoords.push_back(texCoord);
    mVertexBones.push_back(mBone);
}

// right and up are half extents, and right x up has to point along normal, or the winding below
// would contradict the stored normal. Texture coordinates put v = 0 at the top: corner (-1, -1)
// gets (0, 1) and corner (1, 1) gets (1, 0).
void MeshGeometry::face(const Point3F& centre, const Point3F& normal, const Point3F& right, const Point3F& up)
{
    // Taken before the corners are added, so that the indices point at this face's own vertices.
    const std::uint32_t first = std::uint32_t(mPositions.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners)
        addVertex(centre + right * c[0] + up * c[1], normal,
                  Point2F((c[0] + 1.0f) * 0.5f, 1.0f - (c[1] + 1.0f) * 0.5f));
    // Shape files wind a face so that (c - a) x (b - a) points out.
    for (const std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u})
        mIndices.push_back(first + i);
    // A quad is two triangles. One entry per three indices must hold throughout, because skin()
    // finds triangle t's indices at t * 3.
    mTriangleMaterials.insert(mTriangleMaterials.end(), 2, mMaterial);
}

void MeshGeometry::box(const Point3F& base, const Point3F& half)
{
    orientedBox(base + Point3F(0, 0, half.z), Point3F(half.x, 0, 0), Point3F(0, half.y, 0),
                Point3F(0, 0, half.z));
}

// The axes carry the half sizes in their lengths. Each side has four vertices of its own, 24 in
// all, since the corners need a different normal on each side. Every right/up pair below is chosen
// so that its cross product points outward, for example -x cross z gives +y.
void MeshGeometry::orientedBox(const Point3F& centre, const Point3F& x, const Point3F& y, const Point3F& z)
{
    // The axis is taken by value because normalize() changes it in place and the full-length axis
    // is still needed to place the corners.
    const auto unit = [](Point3F axis)
    {
        axis.normalize();
        return axis;
    };
    face(centre + x, unit(x), y, z);
    face(centre - x, unit(-x), -y, z);
    face(centre + y, unit(y), -x, z);
    face(centre - y, unit(-y), x, z);
    face(centre + z, unit(z), x, y);
    face(centre - z, unit(-z), x, -y);
}

// Stays in force for all geometry added until the next call. Only skin() with a bone list reads
// both values back; the other two finishers use the material they are given.
void MeshGeometry::part(std::uint32_t material, std::uint32_t bone)
{
    mMaterial = material;
    mBone = bone;
}

// Expects x0 < x1 and y0 < y1: swapping one pair would mirror the quad and turn its winding
// downward while the normal still points up.
void MeshGeometry::floor(float x0, float y0, float x1, float y1, float z)
{
    const Point3F centre((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, z);
    face(centre, Point3F(0, 0, 1), Point3F((x1 - x0) * 0.5f, 0, 0), Point3F(0, (y1 - y0) * 0.5f, 0));
}

void MeshGeometry::triangles(const std::vector<Point3F>& points, const std::vector<std::uint32_t>& indices)
{
    const std::uint32_t first = std::uint32_t(mPositions.size());
    for (const Point3F& p : points)
    {
        Point3F normal = p;
        normal.normalize();
        addVertex(p, normal, Point2F(0.0f, 0.0f));
    }
    for (const std::uint32_t i : indices)
        mIndices.push_back(first + i);
    // The index count must be a multiple of three, or the triangle materials fall out of step with
    // the indices of whatever is added next.
    mTriangleMaterials.insert(mTriangleMaterials.end(), indices.size() / 3, mMaterial);
}

// Copies the arrays out, so one geometry can give several meshes, as the door's leaf does for its
// visible and its collision object.
TSMesh* MeshGeometry::rigid(std::uint32_t material) const
{
    auto* mesh = new TSMesh;
    mesh->positions = mPositions;
    mesh->normals = mNormals;
    mesh->texCoords = mTexCoords;
    mesh->indices = mIndices;
    // One primitive over all indices. The material index shares a word with the draw type's flag
    // bits.
    mesh->primitives.push_back({0, std::int32_t(mIndices.size()), material | MeshPrimitive::Triangles});
    mesh->frameVertexCount = std::int32_t(mPositions.size());
    mesh->frameCount = 1;
    mesh->matFrameCount = 1;
    mesh->buildTangents(mesh->positions, mesh->normals);
    mesh->updateBounds();
    return mesh;
}

// Works on a copy in which every triangle has this material and every vertex bone 0, so the
// one-entry bone list covers all vertices, one primitive results and this geometry stays as it
// was.
TSSkinMesh* MeshGeometry::skin(std::uint32_t material, std::int32_t node, const Point3F& bindAt) const
{
    MeshGeometry whole = *this;
    whole.mTriangleMaterials.assign(whole.mTriangleMaterials.size(), material);
    whole.mVertexBones.assign(whole.mVertexBones.size(), 0);
    return whole.skin({{node, bindAt}});
}

// Each bone number given to part() must be an index into bones. Positions go into the batch data
// in the shape's space, not into the mesh's own positions, which is why write() reads skins
// differently.
TSSkinMesh* MeshGeometry::skin(const std::vector<Bone>& bones) const
{
    auto* mesh = new TSSkinMesh;
    mesh->batchData.initialPositions = mPositions;
    mesh->batchData.initialNormals = mNormals;
    mesh->texCoords = mTexCoords;
    // The distinct materials in order of first use; this order becomes the order of the
    // primitives.
    std::vector<std::uint32_t> materials;
    for (const std::uint32_t material : mTriangleMaterials)
        if (std::find(materials.begin(), materials.end(), material) == materials.end())
            materials.push_back(material);
    // Regroups whole triangles so that each material's indices are contiguous. Triangle materials
    // 5, 5, 7, 7, 5 give a primitive of 9 indices from 0 for material 5 and one of 6 from 9 for
    // material 7.
    for (const std::uint32_t material : materials)
    {
        const std::int32_t start = std::int32_t(mesh->indices.size());
        for (std::size_t t = 0; t < mTriangleMaterials.size(); ++t)
            if (mTriangleMaterials[t] == material)
                mesh->indices.insert(mesh->indices.end(), mIndices.begin() + std::ptrdiff_t(t * 3),
                                     mIndices.begin() + std::ptrdiff_t(t * 3 + 3));
        mesh->primitives.push_back(
            {start, std::int32_t(mesh->indices.size()) - start, material | MeshPrimitive::Triangles});
    }
    mesh->frameVertexCount = std::int32_t(mPositions.size());
    for (const Bone& bone : bones)
    {
        // Takes a vertex from the shape's space into the bone's: with the bone bound at height
        // 1.3, a vertex at 1.5 lies 0.2 above it. Only a translation is undone, matching
        // nodePosition(), which ignores rotations.
        MatrixF inverseBind(true);
        inverseBind.setPosition(-bone.bindAt);
        mesh->batchData.initialTransforms.push_back(inverseBind);
        mesh->batchData.nodeIndices.push_back(bone.node);
    }
    // Vertex, bone and weight lists run in parallel, one influence per vertex with the full
    // weight.
    for (std::int32_t v = 0; v < std::int32_t(mPositions.size()); ++v)
    {
        mesh->vertexIndices.push_back(v);
        mesh->boneIndices.push_back(std::int32_t(mVertexBones[std::size_t(v)]));
        mesh->weights.push_back(1.0f);
    }
    mesh->frameCount = 1;
    mesh->matFrameCount = 1;
    mesh->buildTangents(mesh->batchData.initialPositions, mesh->batchData.initialNormals);
    mesh->updateBounds();
    return mesh;
}

ShapeBuilder::ShapeBuilder(bool collision) : mCollision(collision)
{
    // material() and separateMaterial() use the list without checking for it, so it has to exist
    // from the start.
    mShape.materialList = std::make_unique<TSMaterialList>();
}

// Gives back the index of an equal name (case counts) before adding one, so nodes, objects,
// sequences and details may share an entry.
std::int32_t ShapeBuilder::name(const std::string& text)
{
    for (std::size_t i = 0; i < mShape.names.size(); ++i)
        if (text == mShape.names[i].c_str())
            return std::int32_t(i);
    mShape.names.push_back(String(text.c_str()));
    return std::int32_t(mShape.names.size() - 1);
}

// Nodes, rest rotations and rest translations share one index. A parent is added before its
// children, since its index is needed here; -1 makes a root.
std::int32_t ShapeBuilder::node(const std::string& nodeName, std::int32_t parent, const Point3F& translation)
{
    TSShape::Node made;
    made.nameIndex = name(nodeName);
    made.parentIndex = parent;
    mShape.nodes.push_back(made);
    mShape.defaultRotations.push_back(Quat16());
    mShape.defaultTranslations.push_back(translation);
    return std::int32_t(mShape.nodes.size() - 1);
}

// Sums the rest translations up to the root. The human's head gives 0.45 + 0.3 + 1.0 = 1.75 in
// height. An index of -1 gives the origin.
Point3F ShapeBuilder::nodePosition(std::int32_t index) const
{
    Point3F at(0, 0, 0);
    for (; index >= 0; index = mShape.nodes[std::size_t(index)].parentIndex)
        at += mShape.defaultTranslations[std::size_t(index)];
    return at;
}

// The lists filled here run parallel to the shape's objects; the meshes get their slots only in
// write(). Both meshes may be null, which leaves an object that is a bare name.
void ShapeBuilder::object(const std::string& objectName, std::int32_t nodeIndex, TSMesh* visible,
                          TSMesh* collision)
{
    TSShape::Object made;
    made.nameIndex = name(objectName);
    made.nodeIndex = nodeIndex;
    mShape.objects.push_back(made);
    mVisible.push_back(visible);
    mCollisionMeshes.push_back(collision);
    mObjectNodes.push_back(nodeIndex);
}

// The corners may come in any order and calls add up. The stored box starts inside out at 1e9 and
// -1e9, so the first corners replace it.
void ShapeBuilder::includeInBounds(const Point3F& corner, const Point3F& otherCorner)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        mExtraBounds.minExtents[axis] =
            std::fmin(mExtraBounds.minExtents[axis], std::fmin(corner[axis], otherCorner[axis]));
        mExtraBounds.maxExtents[axis] =
            std::fmax(mExtraBounds.maxExtents[axis], std::fmax(corner[axis], otherCorner[axis]));
    }
}

// Shares the first slot of that name, including one made by separateMaterial().
std::uint32_t ShapeBuilder::material(const std::string& materialName)
{
    for (std::uint32_t i = 0; i < mShape.materialList->size(); ++i)
        if (materialName == mShape.materialList->getMaterialName(i).c_str())
            return i;
    mShape.materialList->push_back(materialName.c_str(), TSMaterialList::S_Wrap | TSMaterialList::T_Wrap);
    return mShape.materialList->size() - 1;
}

std::uint32_t ShapeBuilder::separateMaterial(const std::string& materialName)
{
    mShape.materialList->push_back(materialName.c_str(), TSMaterialList::S_Wrap | TSMaterialList::T_Wrap);
    return mShape.materialList->size() - 1;
}

void ShapeBuilder::sequence(const std::string& sequenceName, float duration, bool cyclic,
                            std::int32_t nodeIndex, float angle, const std::vector<Key>& triggers,
                            float fromAngle)
{
    TSShape::Sequence made;
    made.nameIndex = name(sequenceName);
    made.numKeyframes = 2;
    made.duration = duration;
    made.flags = cyclic ? std::uint32_t(TSShape::Cyclic) : 0u;
    made.rotationNodes.set(nodeIndex);
    // The bases are the array sizes before this sequence's own keys are added, so they have to be
    // read before the pushes below.
    made.baseRotation = std::int32_t(mShape.nodeRotations.size());
    made.baseTranslation = std::int32_t(mShape.nodeTranslations.size());
    made.baseObjectState = 0;
    made.firstTrigger = std::int32_t(mShape.triggers.size());
    made.numTriggers = std::int32_t(triggers.size());
    made.sourceData.end = 1;
    made.sourceData.total = 2;
    // The start key goes in first: the door's "close" stores a quarter turn and then 0.
    for (const float turn : {fromAngle, angle})
    {
        QuaternionF q;
        q.setFromAxisAngle(Point3F(0, 0, 1), turn);
        Quat16 packed;
        packed.set(q);
        mShape.nodeRotations.push_back(packed);
    }
    for (const Key& key : triggers)
        mShape.triggers.push_back({1u << (key.trigger - 1), key.pos});
    made.computeDirtyFlags();
    mShape.sequences.push_back(made);
}

// Only stored here, so it has to come before write(); a second call replaces the first.
void ShapeBuilder::details(float visibleSize, const Billboard& billboard)
{
    mVisibleSize = visibleSize;
    mBillboard = billboard;
    mHasBillboard = true;
}

// Meant to be called once, after everything is added, because it appends mesh slots and details to
// the shape.
void ShapeBuilder::write(ContentOutput& out, const std::string& relative)
{
    // Objects in one sub-shape; each holds a slot per detail.
    for (std::size_t i = 0; i < mShape.objects.size(); ++i)
    {
        // With collision, object i owns slots 2i (visible) and 2i + 1 (collision): the door's
        // three objects start at 0, 2 and 4. Null meshes still take their slot, which keeps this
        // layout even.
        mShape.objects[i].startMeshIndex = std::int32_t(mShape.meshes.size());
        mShape.meshes.push_back(mVisible[i]);
        if (mCollision)
            mShape.meshes.push_back(mCollisionMeshes[i]);
        mShape.objects[i].numMeshes = mCollision ? 2 : 1;
    }
    mShape.objectStates.assign(mShape.objects.size(), TSShape::ObjectState());
    mShape.subShapeFirstNode = {0};
    mShape.subShapeNumNodes = {std::int32_t(mShape.nodes.size())};
    mShape.subShapeFirstObject = {0};
    mShape.subShapeNumObjects = {std::int32_t(mShape.objects.size())};
    TSShape::Detail visible;
    // The name ends in the rounded size, so the default of 2 gives "detail2".
    visible.nameIndex = name("detail" + std::to_string(std::lround(mVisibleSize)));
    visible.size = mVisibleSize;
    mShape.details.push_back(visible);
    if (mHasBillboard)
    {
        // No sub-shape: the pictures of detail 0 stand in for the meshes.
        TSShape::Detail imposter;
        imposter.nameIndex = name("bb_detail" + std::to_string(std::lround(mBillboard.size)));
        imposter.subShapeNum = -1;
        imposter.objectDetailNum = -1;
        imposter.size = mBillboard.size;
        imposter.dl = 0;
        imposter.dim = mBillboard.dim;
        imposter.equatorSteps = mBillboard.equatorSteps;
        imposter.polarSteps = mBillboard.polarSteps;
        imposter.polarAngle = mBillboard.polarAngle;
        imposter.includePoles = mBillboard.includePoles ? 1 : 0;
        mShape.details.push_back(imposter);
    }
    if (mCollision)
    {
        TSShape::Detail collision;
        collision.nameIndex = name("Collision-1");
        // Picks the second slot of each object, where the loop above put the collision mesh. The
        // negative size keeps this detail from being chosen for drawing.
        collision.objectDetailNum = 1;
        collision.size = -1.0f;
        mShape.details.push_back(collision);
    }

    // Everything drawn or collided with lies inside the bounds, and so does
    // what the caller added (where a part swings to).
    Box3F bounds = mExtraBounds;
    const auto include = [&](TSMesh* mesh, std::int32_t node)
    {
        if (!mesh)
            return;
        // Skin vertices are already in the shape's space, while rigid ones need their node's
        // position added. The door leaf spans x 0 to 1 on a hinge at -0.5, so it counts as -0.5 to
        // 0.5.
        const bool skinned = dynamic_cast<TSSkinMesh*>(mesh) != nullptr;
        const Point3F offset = skinned ? Point3F(0, 0, 0) : nodePosition(node);
        const std::vector<Point3F>& points =
            skinned ? static_cast<TSSkinMesh*>(mesh)->batchData.initialPositions : mesh->positions;
        for (const Point3F& p : points)
            for (int axis = 0; axis < 3; ++axis)
            {
                bounds.minExtents[axis] = std::fmin(bounds.minExtents[axis], p[axis] + offset[axis]);
                bounds.maxExtents[axis] = std::fmax(bounds.maxExtents[axis], p[axis] + offset[axis]);
            }
    };
    for (std::size_t i = 0; i < mVisible.size(); ++i)
    {
        include(mVisible[i], mObjectNodes[i]);
        include(mCollisionMeshes[i], mObjectNodes[i]);
    }
    // Relies on at least one vertex or an added box; otherwise the inside-out starting values
    // would remain.
    mShape.bounds = bounds;
    mShape.center = (bounds.minExtents + bounds.maxExtents) * 0.5f;
    const Point3F half = (bounds.maxExtents - bounds.minExtents) * 0.5f;
    // The file keeps radii whole.
    mShape.radius = std::ceil(half.length());
    mShape.tubeRadius = std::ceil(std::fmax(half.x, half.y));
    // Both calls work from the finished nodes, objects and details, so they come after all of
    // these and before the shape is written.
    mShape.updateDetailLookup();
    mShape.rebuildTables();

    MemStream stream(16 * 1024);
    mShape.write(stream);
    out.add(relative, stream);
}
} // namespace contentgen
