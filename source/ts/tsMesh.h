// TSMesh: the geometry of one object of a shape at one detail level: vertex
// frames, primitives over one index list, normals, tangents, texture
// coordinates and optional colours and second coordinates. The shape file
// holds each mesh's record inside its block (read and written here); for
// drawing the separate arrays become one interleaved vertex array and device
// buffers. TSSkinMesh and TSSortedMesh extend it.
//
// Contract: main thread only. Reading refuses (false, with a reason on the
// reader) a record whose counts, ranges or indices do not fit its data.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "math/mPoint4.h"
#include "shim/opcode/triangleTree.h"

class AbstractPolyList;
class Convex;
struct ContactFeatures;
class GFXVertexLayout;
class TSBlockReader;
class TSBlockWriter;
class TSMaterialList;
class TSShapeData;
struct RayHitInfo;
struct ShapeRenderState;

/// One primitive over the mesh's index list; the same three words in memory
/// and in version 26 files.
struct MeshPrimitive
{
    enum : std::uint32_t
    {
        MaterialMask = 0x0fffffffu,
        NoMaterial = 1u << 28,
        Triangles = 0u << 30,
        Strip = 1u << 30,
        Fan = 2u << 30,
        TypeMask = 3u << 30,
    };

    std::int32_t start = 0;
    std::int32_t indexCount = 0;
    std::uint32_t materialWord = 0;

    std::uint32_t type() const { return materialWord >> 30; }
    bool operator==(const MeshPrimitive&) const = default;
};
static_assert(sizeof(MeshPrimitive) == 12, "primitive records are three file words");

class TSMesh
{
public:
    enum : std::uint32_t
    {
        StandardMeshType = 0,
        SkinMeshType = 1,
        DecalMeshType = 2,
        SortedMeshType = 3,
        NullMeshType = 4,
        TypeMask = 7,
        Billboard = 1u << 31,
        BillboardZAxis = 1u << 29,
        UseEncodedNormals = 1u << 28,
    };

    /// Byte offsets of the interleaved vertex record (48 bytes, 64 with the
    /// second coordinates and the colour).
    enum VertexOffset : std::uint32_t
    {
        OffsetPosition = 0,
        OffsetTangentW = 12,
        OffsetNormal = 16,
        OffsetTangent = 28,
        OffsetTexCoord = 40,
        OffsetTexCoord2 = 48,
        OffsetColor = 56,
    };

    /// The interleaved vertices: a 16-byte aligned block, its stride and count.
    class TSMeshVertexArray
    {
    public:
        TSMeshVertexArray() = default;
        virtual ~TSMeshVertexArray() { std::free(mBase); }
        TSMeshVertexArray(const TSMeshVertexArray&) = delete;
        TSMeshVertexArray& operator=(const TSMeshVertexArray&) = delete;

        /// Takes a block from allocate (or null); frees the old one first when freeOld.
        virtual void set(std::uint8_t* base, std::uint32_t stride, std::uint32_t count, bool freeOld = true)
        {
            if (freeOld)
                std::free(mBase);
            mBase = base;
            mStride = stride;
            mCount = count;
        }
        /// A zeroed 16-byte aligned block of bytes (rounded up to 16).
        static std::uint8_t* allocate(std::size_t bytes);

        std::uint8_t* address() const { return mBase; }
        std::uint32_t stride() const { return mStride; }
        std::uint32_t size() const { return mCount; }
        bool isReady() const { return mReady; }
        void setReady(bool ready) { mReady = ready; }
        Point3F& position(std::uint32_t i) const
        {
            return *reinterpret_cast<Point3F*>(mBase + i * mStride + OffsetPosition);
        }
        Point3F& normal(std::uint32_t i) const
        {
            return *reinterpret_cast<Point3F*>(mBase + i * mStride + OffsetNormal);
        }

    private:
        std::uint8_t* mBase = nullptr;
        std::uint32_t mStride = 0;
        std::uint32_t mCount = 0;
        bool mReady = false;
    };

    TSMesh();
    virtual ~TSMesh();
    TSMesh(const TSMesh&) = delete;
    TSMesh& operator=(const TSMesh&) = delete;

    std::uint32_t getMeshType() const { return typeAndFlags & TypeMask; }

    // ---- Drawing -------------------------------------------------------------
    /// Builds the interleaved vertex array from the separate arrays (which are
    /// released) unless it is ready.
    virtual void buildVertexArray();
    /// Draws every primitive without materials: a standard or sorted mesh
    /// with its own buffers, a skinned one with the given ones.
    virtual void drawPrimitives(GFXVertexBufferRef& vb, GFXPrimitiveBufferRef& pb);
    /// Creates or refills the device buffers from the vertex array, the
    /// primitives and the indices; nothing without a real device.
    void createBuffers(GFXVertexBufferRef& vb, GFXPrimitiveBufferRef& pb);
    /// Submits the mesh to the state's render pass: a standard or sorted
    /// mesh with its own buffers (the skin flag, transforms and given
    /// buffers are for skinned meshes).
    virtual void render(TSMaterialList* materials, const ShapeRenderState& state, bool skinDirty,
                        const std::vector<MatrixF>& nodeTransforms, GFXVertexBufferRef& vb,
                        GFXPrimitiveBufferRef& pb);
    /// One render instance per drawable primitive, copies of one core
    /// instance; nothing without buffers or when faded out. Primitives
    /// spanning fewer vertices than the instancing limit take their
    /// material's instanced variant when it builds, else the material itself.
    void submitRenderInstances(TSMaterialList* materials, const ShapeRenderState& state,
                               GFXVertexBufferRef& vb, GFXPrimitiveBufferRef& pb);

    // ---- Queries on one frame --------------------------------------------------
    /// The farthest vertex along direction when it beats bestDot (strictly).
    virtual void support(std::int32_t frame, const Point3F& direction, float& bestDot, Point3F& bestPoint);
    /// The first entry of the segment into the frame's hull; false from
    /// inside or without a hit.
    virtual bool castRay(std::int32_t frame, const Point3F& start, const Point3F& end, RayHitInfo* info,
                         TSMaterialList* materials);
    /// Hit of the segment with the nearest triangle of the frame (either
    /// facing); false without a vertex array or a hit.
    virtual bool castRayTriangles(std::int32_t frame, const Point3F& start, const Point3F& end,
                                  RayHitInfo* info, TSMaterialList* materials);
    /// Adds the frame's vertices and one polygon per triangle to list; each
    /// polygon takes the next surface key.
    virtual bool buildPolyList(std::int32_t frame, AbstractPolyList* list, std::uint32_t& surfaceKey,
                               TSMaterialList* materials);
    /// Appends the frame's vertices (under transform), one face per
    /// triangle and its edges (each once) to features; always false.
    virtual bool getFeatures(std::int32_t frame, const MatrixF& transform, const Point3F& direction,
                             ContactFeatures* features, std::uint32_t& surfaceKey);
    virtual void buildHullPlanes();
    /// Bounds of the frame (all vertices for a negative frame) under transform.
    virtual void calcBounds(const MatrixF& transform, Box3F& box, std::int32_t frame, Point3F* center,
                            float* radius);
    virtual std::int32_t countPolys();

    // ---- Triangle tree queries (shape space of the mesh, frame 0) --------------
    /// The tree over the mesh's triangles and the arrays it was built from;
    /// tree triangles list their corners in reverse order of the index data.
    struct CollisionTree
    {
        TriangleTree model;
        TreeMeshInterface meshInterface;
        std::vector<TreeTriangle> triangles;
        std::vector<Point3F> vertices;
    };
    /// Builds the tree once; later calls do nothing.
    void prepOpcodeCollision();
    /// One polygon per tree triangle touching the box (corners 2, 1, 0; the
    /// i-th touched triangle has surface key i); false when none touches or
    /// there is no tree.
    bool buildPolyListOpcode(AbstractPolyList* list, const Box3F& box);
    /// The closest front-facing hit within the segment; info's t, normal and
    /// material change only for a hit no farther than info's t. True on any
    /// hit, even one behind what info holds.
    bool castRayOpcode(const Point3F& start, const Point3F& end, RayHitInfo* info, TSMaterialList* materials);
    /// Adds one polysoup convex per tree triangle touching the box that the
    /// convex's working list does not hold yet, placed by meshToShape, into
    /// the list whose head is list; false when none touches.
    bool buildConvexOpcode(const MatrixF& meshToShape, const Box3F& box, Convex* convex, Convex* list);
    std::unique_ptr<CollisionTree> collisionTree;

    // ---- Shape file record -----------------------------------------------------
    /// Reads the record; false (reason on the reader) for a bad one.
    [[nodiscard]] virtual bool readData(TSBlockReader& reader, bool skip);
    /// Writes the record; fills the separate arrays back from the vertex array.
    virtual void writeData(TSBlockWriter& writer);

    /// A new mesh of the type code read from the reader, or null for type 4
    /// or an unknown type (ok stays true) or a bad record (ok false).
    /// Skipped and decal records are read and dropped (null, ok true).
    /// With a shape's data block, each record's mesh object has room in it:
    /// counted during the block's sizing pass (which keeps no mesh), else
    /// taken, and a kept mesh is built there; the shape then lets go of it
    /// by TSShape::deleteMesh. Without one, a kept mesh is the caller's to
    /// delete.
    static TSMesh* readMesh(TSBlockReader& reader, std::uint32_t type, bool skip, bool& ok,
                            TSShapeData* data = nullptr);

    void updateBounds();
    /// Fills tangents from positions, normals and texCoords.
    void buildTangents(const std::vector<Point3F>& positionSource, const std::vector<Point3F>& normalSource);
    bool addHullPlane(std::uint32_t a, std::uint32_t b, std::uint32_t c);

    static std::uint8_t packNormal(const Point3F& normal);
    static const Point3F& unpackNormal(std::uint8_t packed);
    /// packNormal of every normal of a record: the table is searched once
    /// for each distinct normal while it stays in a small cache (a mesh's
    /// corners share few normals; a search per corner cost a large mesh's
    /// write most of its time).
    class NormalPacker
    {
    public:
        NormalPacker();
        std::uint8_t pack(const Point3F& normal);

    private:
        struct Entry
        {
            std::uint32_t bits[3];
            std::uint8_t packed;
            bool used;
        };
        std::vector<Entry> mEntries;
    };
    /// Joined strips while reading (cleared around a sorted mesh's record).
    static bool sJoinStrips;

    // ---- Data (order of the mesh record) ---------------------------------------
    std::uint32_t typeAndFlags = StandardMeshType;
    Box3F bounds;
    Point3F center{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    float fade = 1.0f;
    bool dynamicBuffers = false;
    GFXVertexLayout* vertexLayout = nullptr;
    std::uint32_t vertexSize = 48;
    GFXVertexBufferRef vertexBuffer;
    GFXPrimitiveBufferRef primitiveBuffer;
    std::int32_t sharedFrom = -1;
    std::int32_t frameCount = 0;
    std::int32_t matFrameCount = 0;
    std::int32_t frameVertexCount = 0;
    bool hasColors = false;
    bool hasTexCoords2 = false;
    TSMeshVertexArray vertexArray;
    std::uint32_t vertexCount = 0;
    std::vector<Point3F> positions;
    std::vector<Point3F> normals;
    std::vector<Point2F> texCoords;
    std::vector<Point4F> tangents;
    std::vector<Point2F> texCoords2;
    std::vector<ColorI> colors;
    std::vector<MeshPrimitive> primitives;
    std::vector<std::uint8_t> packedNormals;
    std::vector<std::uint32_t> indices;
    std::vector<Point3F> hullNormals;
    std::vector<float> hullConstants;
    std::vector<std::uint32_t> hullMaterials;
    std::int32_t hullPlanesPerFrame = 0;

protected:
    /// The base record without tangents.
    [[nodiscard]] bool readBase(TSBlockReader& reader, bool skip);
    void writeBase(TSBlockWriter& writer);
    /// Vertices the indices address: positions here, the initial ones of a skin.
    virtual std::uint32_t sourceVertexCount() const { return static_cast<std::uint32_t>(positions.size()); }
    /// Checks indices and texture coordinates against the vertices.
    [[nodiscard]] bool checkRecord(TSBlockReader& reader) const;
    /// Builds the vertex array from the given sources, then releases the
    /// separate arrays.
    void buildVertexArrayFrom(const std::vector<Point3F>& positionSource,
                              const std::vector<Point3F>& normalSource);
    /// Binds the two buffers and draws each primitive's record.
    void drawBuffers(GFXVertexBufferRef& vb, GFXPrimitiveBufferRef& pb);
    /// Visits the triangles of the walk of the queries (strips alternate
    /// and skip degenerate triangles), with the primitive's index.
    template <class Visit>
    void forEachTriangle(Visit&& visit) const;
    /// First vertex of frame and whether the frame's vertices exist.
    bool frameRange(std::int32_t frame, std::uint32_t& first) const;
};

/// A shape file's legacy decal mesh: read so the reader stays in step, then
/// dropped.
namespace TSDecalMeshRecord
{
[[nodiscard]] bool skip(TSBlockReader& reader);
}
