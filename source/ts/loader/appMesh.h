// AppMesh: one mesh of a source scene node, with its geometry frames, skin
// data and what the shape loader computes for it, and the per-thread
// material table through which its primitives name materials.
//
// Contract: owned by its node. bones point to nodes owned elsewhere (after
// skin binding, the loader's own). Skin influences and indices come from a
// document: the operations here skip those that point outside the lists.
#pragma once

#include <cstdint>
#include <vector>

#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "ts/tsMesh.h"

class AppMaterial;
class AppNode;
class AppSequence;

class AppMesh
{
public:
    AppMesh() = default;
    AppMesh(const AppMesh&) = delete;
    AppMesh& operator=(const AppMesh&) = delete;

    virtual ~AppMesh() = default;
    /// With allowFixedSize the back end may append a detail size that the
    /// import forces on every mesh.
    virtual const char* getName(bool allowFixedSize = true) = 0;
    /// The mesh's transform in scene space.
    virtual MatrixF getTransformAt(float time) = 0;
    /// 0 to 1.
    virtual float getVisibilityAt(float time) = 0;
    virtual bool getFloatProperty(const char* propName, float& value) = 0;
    virtual bool getIntProperty(const char* propName, std::int32_t& value) = 0;
    virtual bool getBoolProperty(const char* propName, bool& value) = 0;
    virtual bool animatesVisibility(const AppSequence* sequence)
    {
        (void)sequence;
        return false;
    }
    virtual bool animatesMaterialFrame(const AppSequence* sequence)
    {
        (void)sequence;
        return false;
    }
    virtual bool animatesMeshFrame(const AppSequence* sequence)
    {
        (void)sequence;
        return false;
    }
    virtual bool isBillboard();
    virtual bool isZBillboard();
    virtual bool isSkinned() { return false; }
    /// Fills weights, weightBones, weightVertices, boneBindTransforms and bones.
    virtual void loadSkinWeights() = 0;
    /// Appends one frame of points and uvs (and normals, when the source has
    /// them) at the time, transformed by offset.
    virtual void sampleGeometry(float time, const MatrixF& offset)
    {
        (void)time;
        (void)offset;
    }

    /// The box in scene space at the default time; a skinned mesh's points
    /// become its skinned default pose.
    void computeMeshBounds(Box3F& bounds);
    /// One normal per point from the triangles (primitives read as lists).
    void computeVertexNormals();
    /// A new TSMesh or TSSkinMesh the caller owns.
    TSMesh* createShapeMesh();

    /// Skin influences that name a vertex below the point and bind point
    /// counts and a bone below the bone count; the others are dropped.
    std::vector<std::int32_t> validInfluences(std::size_t boneCount);

    std::vector<Point3F> points;
    std::vector<Point3F> normals;
    std::vector<Point2F> uvs;
    std::vector<Point2F> uvs2;
    std::vector<ColorI> colors;
    std::vector<MeshPrimitive> primitives;
    std::vector<std::uint32_t> indices;
    std::vector<float> weights;
    std::vector<std::int32_t> weightBones;
    std::vector<std::int32_t> weightVertices;
    std::vector<std::int32_t> boneNodes;
    std::vector<MatrixF> boneBindTransforms;
    std::vector<Point3F> bindPoints;
    std::vector<Point3F> bindNormals;
    /// TSMesh::Billboard, TSMesh::BillboardZAxis.
    std::uint32_t flags = 0;
    std::int32_t pointsPerFrame = 0;
    std::int32_t frameCount = 0;
    std::int32_t materialFrameCount = 0;
    /// From the name; negative for collision meshes.
    std::int32_t detailSize = 2;
    MatrixF nodeOffset{true};
    std::vector<AppNode*> bones;

    /// The materials of the load running on this thread: a back end appends
    /// while it reads meshes; the loader deletes them when it is destroyed.
    /// Per thread, so that loads on two threads keep apart.
    static thread_local std::vector<AppMaterial*> materialTable;
};
