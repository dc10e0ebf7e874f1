// TSShape: the loaded description of one 3D model, shared by every object
// that shows it: a node hierarchy with default transforms, objects with one
// mesh per detail level, sub-shapes, detail levels, animation sequences with
// their keyframes and triggers, a name table and the material list. It is
// read from and written to ".dts" files and shared through Resource<TSShape>.
// Per-object state lives in TSShapeInstance; drawing never changes a shape.
//
// Contract: main thread only. Cross references are signed indices, -1 for
// none; names compare without case. Every change of the arrays ends with
// rebuildTables. read refuses a bad file (false, an error line) and never
// reads out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

#include "core/resource.h"
#include "core/util/str.h"
#include "gfx/gfxVertexLayout.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "math/mQuat.h"
#include "ts/tsIndexSet.h"

class PhysicsCollisionShape;
class Stream;
class TSBlockReader;
class TSBlockWriter;
class TSLastDetail;
class TSMaterialList;
class TSMesh;

/// The one block a shape read from a file keeps its fixed tables and its
/// mesh objects in. The reader sizes it by a first pass over the file,
/// allocates it once and copies the tables and builds the meshes in it on
/// its second pass, so that a loaded shape costs one allocation for all of
/// them. Storage handed out from the block
/// is never freed on its own: the block goes as a whole with the shape. An
/// array that an edit makes grow past its room moves to the ordinary heap.
class TSShapeData final : public std::pmr::memory_resource
{
public:
    TSShapeData() = default;
    ~TSShapeData() override;
    TSShapeData(const TSShapeData&) = delete;
    TSShapeData& operator=(const TSShapeData&) = delete;

    /// Starts a sizing pass: nothing is handed out of a block, count()
    /// grows by what each table would take.
    void beginSizing();
    bool isSizing() const { return mSizing; }
    /// Adds room for count elements of size and alignment to the count.
    void count(std::size_t count, std::size_t size, std::size_t alignment);
    /// Replaces the block by one of the counted size. The arrays that used
    /// the old block must have let go of it first.
    void allocateBlock();
    /// Room for bytes at alignment from the block, or null when it is full
    /// (also during the sizing pass).
    void* take(std::size_t bytes, std::size_t alignment);
    /// Room for one object of bytes: counted during the sizing pass (null),
    /// else taken from the block (null when it is full).
    void* reserve(std::size_t bytes, std::size_t alignment);

    std::size_t counted() const { return mCounted; }
    std::size_t size() const { return mSize; }
    std::size_t used() const { return mUsed; }
    bool contains(const void* p) const;

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::byte* mBlock = nullptr;
    std::size_t mSize = 0;
    std::size_t mUsed = 0;
    std::size_t mCounted = 0;
    bool mSizing = false;
};

/// A shape table that may live in its shape's data block.
template <class T>
using TSShapeArray = std::pmr::vector<T>;

/// A rotation in four signed 16-bit components over 32767.
struct Quat16
{
    std::int16_t x = 0, y = 0, z = 0, w = 32767;

    QuaternionF getQuatF() const
    {
        return QuaternionF(float(x) / 32767.0f, float(y) / 32767.0f, float(z) / 32767.0f,
                           float(w) / 32767.0f);
    }
    void set(const QuaternionF& q);
    bool operator==(const Quat16&) const = default;
};
static_assert(sizeof(Quat16) == 8, "rotations are four 16-bit file units");

class TSShape
{
public:
    /// Newest file version read and the version written.
    static constexpr std::int32_t smVersion = 26;
    static constexpr std::int32_t smMostRecentVersion = 26;
    static constexpr std::int32_t smOldestVersion = 19;
    /// Index sets cap the nodes and objects a shape may hold.
    static constexpr std::int32_t smMaxNodesOrObjects = TSIndexSet::MaxIndices;

    enum Flags : std::uint32_t
    {
        UniformScale = 0x1,
        AlignedScale = 0x2,
        ArbitraryScale = 0x4,
        Blend = 0x8,
        Cyclic = 0x10,
        MakePath = 0x20,
        HasTranslucency = 0x40,
        AnyScale = UniformScale | AlignedScale | ArbitraryScale,
    };

    struct Node
    {
        std::int32_t nameIndex = -1;
        std::int32_t parentIndex = -1;
        std::int32_t firstObject = -1;
        std::int32_t firstChild = -1;
        std::int32_t nextSibling = -1;
        bool operator==(const Node&) const = default;
    };
    struct Object
    {
        std::int32_t nameIndex = -1;
        std::int32_t numMeshes = 0;
        std::int32_t startMeshIndex = 0;
        std::int32_t nodeIndex = -1;
        std::int32_t nextSibling = -1;
        std::int32_t reserved = 0;
        bool operator==(const Object&) const = default;
    };
    struct ObjectState
    {
        float vis = 1.0f;
        std::int32_t frameIndex = 0;
        std::int32_t matFrameIndex = 0;
        bool operator==(const ObjectState&) const = default;
    };
    struct Detail
    {
        std::int32_t nameIndex = -1;
        std::int32_t subShapeNum = 0;
        std::int32_t objectDetailNum = 0;
        float size = 0.0f;
        float averageError = -1.0f;
        float maxError = -1.0f;
        std::int32_t polyCount = 0;
        std::int32_t dim = 0;
        std::int32_t dl = 0;
        std::int32_t equatorSteps = 0;
        std::int32_t polarSteps = 0;
        float polarAngle = 0.0f;
        std::int32_t includePoles = 0;
        bool operator==(const Detail&) const = default;
    };
    struct Trigger
    {
        std::uint32_t state = 0;
        float pos = 0.0f;
        bool operator==(const Trigger&) const = default;
    };
    /// Where a sequence came from.
    struct SequenceSource
    {
        String from = "\t";
        std::int32_t start = 0;
        std::int32_t end = 0;
        std::int32_t total = 0;
        String extra;
        std::int32_t extraValue = 0;
        bool operator==(const SequenceSource&) const = default;
    };
    struct Sequence
    {
        std::int32_t nameIndex = -1;
        std::int32_t numKeyframes = 0;
        float duration = 0.0f;
        std::int32_t baseRotation = 0;
        std::int32_t baseTranslation = 0;
        std::int32_t baseScale = 0;
        std::int32_t baseObjectState = 0;
        std::int32_t baseDecalState = 0;
        std::int32_t firstGroundFrame = 0;
        std::int32_t numGroundFrames = 0;
        std::int32_t firstTrigger = 0;
        std::int32_t numTriggers = 0;
        float reserved = 0.0f;
        TSIndexSet rotationNodes;
        TSIndexSet translationNodes;
        TSIndexSet scaleNodes;
        TSIndexSet visibilityObjects;
        TSIndexSet frameObjects;
        TSIndexSet materialFrameObjects;
        std::int32_t priority = 0;
        std::uint32_t flags = 0;
        std::uint32_t dirtyFlags = 0;
        SequenceSource sourceData;

        bool testFlags(std::uint32_t mask) const { return (flags & mask) != 0; }
        /// From the six sets: 0x1 nodes, 0x2 visibility, 0x4 frames, 0x8 material frames.
        void computeDirtyFlags();
        /// Reads the record of a file of the version; false when it cannot.
        [[nodiscard]] bool read(Stream& stream, std::int32_t version, bool readNameIndex = true);
        bool write(Stream& stream) const;
        bool operator==(const Sequence& other) const;
    };
    /// A detail lookup entry: the detail and the blend into the next (0..255).
    struct DetailLookup
    {
        std::int8_t detail = -1;
        std::uint8_t blend = 0;
    };
    /// A detail's merged hull for convex collision. Emit string of a vertex:
    /// V, V hull vertex indices; E, E pairs of positions in that vertex list;
    /// F, F groups of the face index and the positions of its three corners.
    struct ConvexHullAccelerator
    {
        std::int32_t numVerts = 0;
        std::vector<Point3F> vertexList;
        std::vector<Point3F> normalList;
        std::vector<std::vector<std::uint8_t>> emitStrings;
        /// Too large for 8-bit emit strings: kept so that it is refused once.
        bool refused = false;
    };
    /// One collision shape built per mesh, with the node it belongs to (-1 for none).
    struct CollisionShapeInfo
    {
        std::int32_t colNode = -1;
        PhysicsCollisionShape* colShape = nullptr;
    };

    TSShape();
    ~TSShape();
    TSShape(const TSShape&) = delete;
    TSShape& operator=(const TSShape&) = delete;

    // ---- Lookups (-1, null or the empty text when nothing matches) -------------
    std::int32_t findNameIndex(const String& name) const;
    std::int32_t findNameStartingWith(const String& text) const;
    std::int32_t findNode(std::int32_t nameIndex) const;
    std::int32_t findObject(std::int32_t nameIndex) const;
    std::int32_t findDetail(std::int32_t nameIndex) const;
    std::int32_t findSequence(std::int32_t nameIndex) const;
    std::int32_t findNode(const String& name) const { return findNode(findNameIndex(name)); }
    std::int32_t findObject(const String& name) const { return findObject(findNameIndex(name)); }
    std::int32_t findDetail(const String& name) const { return findDetail(findNameIndex(name)); }
    std::int32_t findDetailBySize(std::int32_t size) const;
    std::int32_t getSequenceIndex(const String& name) const { return findSequence(findNameIndex(name)); }
    const String& getName(std::int32_t nameIndex) const;
    const String& getNodeName(std::int32_t node) const;
    const String& getSequenceName(std::int32_t sequence) const;
    const String& getMaterialName(std::int32_t index) const;
    std::int32_t getSubShapeForNode(std::int32_t node) const;
    std::int32_t getSubShapeForObject(std::int32_t object) const;
    void getSubShapeDetails(std::int32_t subShape, std::vector<std::int32_t>& out) const;
    void getObjectDetails(std::int32_t object, std::vector<std::int32_t>& out) const;
    void getNodeObjects(std::int32_t node, std::vector<std::int32_t>& out) const;
    void getNodeChildren(std::int32_t node, std::vector<std::int32_t>& out) const;
    bool findMeshIndex(const String& meshName, std::int32_t& objIndex, std::int32_t& meshIndex) const;
    TSMesh* findMesh(const String& meshName) const;

    // ---- Transforms and bounds --------------------------------------------------
    void composeNodeTransform(std::int32_t node, MatrixF& out) const;
    void computeDetailBounds(std::int32_t detail, Box3F& out) const;

    // ---- Collision (see tsCollision.cpp) ---------------------------------------
    /// The detail list (and line-of-sight list) that collision uses: the
    /// largest visible detail, or every "Collision" detail paired with its
    /// "LOS" detail.
    void findColDetails(bool useVisibleMesh, std::vector<std::int32_t>& outDetails,
                        std::vector<std::int32_t>* outLOSDetails) const;
    /// The physics collision shape of the visible detail 0 or of the collision
    /// details, owned by the caller; null without a physics plug-in or
    /// geometry. Per mesh (with a list) every shape goes into the list and
    /// the result is null.
    PhysicsCollisionShape* buildPhysicsCollisionShape(bool useVisibleMesh, const Point3F& scale,
                                                      std::vector<CollisionShapeInfo>* list, bool perMesh);
    PhysicsCollisionShape* buildPhysicsCollisionShape(bool useVisibleMesh, const Point3F& scale)
    {
        return buildPhysicsCollisionShape(useVisibleMesh, scale, nullptr, false);
    }
    void buildPhysicsCollisionShape(std::vector<CollisionShapeInfo>& list)
    {
        buildPhysicsCollisionShape(false, Point3F(1.0f, 1.0f, 1.0f), &list, true);
    }
    /// The detail's accelerator, built on first request; null for -1, a
    /// detail out of range or a hull too large for it.
    ConvexHullAccelerator* getConvexHullAccelerator(std::int32_t dl);
    void computeConvexHullAccelerator(std::int32_t dl);

    // ---- Derived state ----------------------------------------------------------
    void rebuildTables();
    /// Smallest visible detail, the detail lookup and the screen-error choice
    /// from the detail sizes.
    void updateDetailLookup();
    void setupBillboardDetails(const String& cachePath);

    // ---- Edits (see tsShapeEdit.cpp) ---------------------------------------------
    // Each logs one error line and returns false (or -1) without changing the
    // shape when it fails; names compare without case.

    /// -1 for the empty name; an existing name's index; else a new entry.
    std::int32_t addName(const String& name);
    /// A new entry at the end, for a caller that knows the name is not there yet.
    std::int32_t appendName(const String& name);
    /// False while a node, object, sequence or detail still uses the name.
    bool removeName(const String& name);
    bool renameNode(const String& oldName, const String& newName);
    bool renameObject(const String& oldName, const String& newName);
    bool renameDetailLevel(const String& oldName, const String& newName);
    bool renameSequence(const String& oldName, const String& newName);
    /// An empty parent name adds a root of sub-shape 0.
    bool addNode(const String& name, const String& parentName, const Point3F& translation,
                 const QuaternionF& rotation);
    /// Children become roots; attached objects and skin bones move to the parent.
    bool removeNode(const String& name);
    bool setNodeTransform(const String& name, const Point3F& translation, const QuaternionF& rotation);
    /// An empty node name detaches the object.
    bool setObjectNode(const String& objName, const String& nodeName);
    /// Joins sub-shape 0; -1 (an error line) at the object limit.
    std::int32_t addObject(const String& name);
    /// Frees the object's meshes and drops levels left empty.
    bool removeObject(const String& name);
    void addMeshToObject(std::int32_t objIndex, std::int32_t slot, TSMesh* mesh);
    /// Empties the slot (the mesh is not freed) and drops a level left empty.
    void removeMeshFromObject(std::int32_t objIndex, std::int32_t slot);
    /// The level "<name><size>"; an existing equal level is returned as it is.
    std::int32_t addDetail(const String& name, std::int32_t size, std::int32_t subShape);
    /// Takes the mesh; "name<size>" picks object and level (999 without a
    /// number), creating either. False only at the object limit (mesh freed).
    bool insertMesh(TSMesh* mesh, const String& meshName);
    /// A new mesh holding the source's geometry in this shape's vertex
    /// format (a skin copies its skinning data too); an empty mesh for null.
    TSMesh* copyMesh(const TSMesh* srcMesh) const;
    /// Copies srcMeshName of srcShape in as meshName: a skin's nodes are
    /// mapped by name (every one must exist here) and, from another shape,
    /// the materials it uses are carried over by name.
    bool addMesh(TSShape* srcShape, const String& srcMeshName, const String& meshName);
    /// A copy of the first mesh of the shape file at path for this shape;
    /// null (an error line) when it does not load or has no mesh (see
    /// tsMeshFit.cpp).
    TSMesh* createMesh(const String& path);
    /// Moves the mesh to the level of the new size (created when missing).
    bool setMeshSize(const String& meshName, std::int32_t size);
    /// Frees the mesh; an object left without meshes goes too.
    bool removeMesh(const String& meshName);
    /// The level's new index; -1 when no level has the old size or the
    /// shape has several sub-shapes (slots follow detail indices only in one).
    std::int32_t setDetailSize(std::int32_t oldSize, std::int32_t newSize);
    /// Frees the level's meshes; refused for shapes of several sub-shapes.
    bool removeDetail(std::int32_t size);
    /// Adds the imposter level, edits the one of that size or moves the
    /// existing one to the size; its index, -1 when an ordinary level has
    /// the size. cachePath names the imposter pictures.
    std::int32_t addImposter(const String& cachePath, std::int32_t size, std::int32_t equatorSteps,
                             std::int32_t polarSteps, std::int32_t detailLevel, std::int32_t dimension,
                             bool includePoles, float polarAngle);
    /// Drops the first imposter level and its cached pictures; refused for
    /// shapes of several sub-shapes.
    bool removeImposter();

    // ---- Sequence edits (see tsShapeEdit_sequences.cpp) ----------------------------
    /// From a ".dsq" file (its sequences, the last one named name), a
    /// ".dts"/".dae" file (its sequence srcName, or the first) or, for any
    /// other path, this shape's sequence of that name: frames start..end
    /// (end -1: the last) copied under name. padRot/padTrans add constant
    /// keys where only the default pose differs.
    bool addSequence(const Quenor::Path& path, const String& srcName, const String& name, std::int32_t start,
                     std::int32_t end, bool padRot, bool padTrans);
    bool removeSequence(const String& name);
    /// state > 0 an on trigger of state bit state - 1, < 0 an off trigger.
    bool addTrigger(const String& seqName, std::int32_t keyframe, std::int32_t state);
    bool removeTrigger(const String& seqName, std::int32_t keyframe, std::int32_t state);
    /// Stores the keys relative to (or, clearing, back from) the reference frame.
    bool setSequenceBlend(const String& seqName, bool blend, const String& blendRefSeqName,
                          std::int32_t blendRefFrame);
    /// Replaces the ground frames by ten a second of constant motion.
    bool setSequenceGroundSpeed(const String& seqName, const Point3F& trans, const Point3F& rot);
    /// The range [first, first + result) of an array of arraySize keys that
    /// holds a member's keys (member -1: every member's), clipped to the array.
    std::int32_t eraseKeyframeStates(std::size_t arraySize, const TSIndexSet& set, std::int32_t base,
                                     std::int32_t numKeyframes, std::int32_t member, std::size_t& first);

    /// Destroys a mesh of this shape's slots: one in the data block is only
    /// destroyed (its room goes with the block), any other is freed too.
    void deleteMesh(TSMesh* mesh);

    // ---- Shape file ----------------------------------------------------------------
    /// Reads a ".dts" stream; false (with an error line) for a file that is
    /// too new, too old or bad.
    [[nodiscard]] bool read(Stream& stream);
    /// Writes version 26; the stream's state tells whether it worked.
    void write(Stream& stream);
    /// Appends the sequences of a ".dsq" stream, mapping its nodes to the
    /// shape's by name; false (one error line, the shape unchanged) for a
    /// file that is too new, too old or bad. The path names the file in
    /// messages only.
    [[nodiscard]] bool importSequence(Stream& stream, const String& path);

    // ---- Data --------------------------------------------------------------------
    /// Declared before the tables it holds, so that it outlives them.
    TSShapeData shapeData;
    TSShapeArray<Node> nodes{&shapeData};
    TSShapeArray<Quat16> defaultRotations{&shapeData};
    TSShapeArray<Point3F> defaultTranslations{&shapeData};
    TSShapeArray<Object> objects{&shapeData};
    /// Owned; null slots are empty. A mesh read from a file lives in
    /// shapeData: let go of any slot's mesh through deleteMesh.
    std::vector<TSMesh*> meshes;
    TSShapeArray<ObjectState> objectStates{&shapeData};
    TSShapeArray<std::int32_t> subShapeFirstNode{&shapeData};
    TSShapeArray<std::int32_t> subShapeNumNodes{&shapeData};
    TSShapeArray<std::int32_t> subShapeFirstObject{&shapeData};
    TSShapeArray<std::int32_t> subShapeNumObjects{&shapeData};
    TSShapeArray<std::int32_t> subShapeFirstTranslucentObject{&shapeData};
    TSShapeArray<Detail> details{&shapeData};
    TSShapeArray<float> alphaIn{&shapeData};
    TSShapeArray<float> alphaOut{&shapeData};
    std::vector<std::unique_ptr<TSLastDetail>> billboardDetails;
    std::vector<std::unique_ptr<ConvexHullAccelerator>> convexHullAccelerators;
    std::vector<DetailLookup> detailLevelLookup;
    float smallestVisibleSize = 0.0f;
    std::int32_t smallestVisibleDL = -1;
    bool useDetailFromScreenError = false;
    std::vector<Sequence> sequences;
    std::vector<Quat16> nodeRotations;
    std::vector<Point3F> nodeTranslations;
    std::vector<float> nodeUniformScales;
    std::vector<Point3F> nodeAlignedScales;
    std::vector<Quat16> nodeArbitraryScaleRots;
    std::vector<Point3F> nodeArbitraryScaleFactors;
    std::vector<Quat16> groundRotations;
    std::vector<Point3F> groundTranslations;
    std::vector<Trigger> triggers;
    std::vector<String> names;
    std::unique_ptr<TSMaterialList> materialList;
    float radius = 0.0f;
    float tubeRadius = 0.0f;
    Point3F center{0.0f, 0.0f, 0.0f};
    Box3F bounds;
    std::int32_t exporterVersion = 0;
    std::int32_t readVersion = -1;
    std::uint32_t flags = 0;
    bool hasSkinMesh = false;
    GFXVertexLayout vertexLayout;
    std::uint32_t vertexSize = 48;

private:
    void buildVertexLayout();
    /// sizing: the first pass, which only counts the data block; the
    /// second fills it and its results are kept.
    [[nodiscard]] bool assemble(TSBlockReader& reader, bool sizing);
    /// Lets every table go of the data block, before a new one is made.
    void releaseShapeData();
    [[nodiscard]] bool checkReferences(TSBlockReader& reader) const;
    [[nodiscard]] bool convertLegacySkins(std::int32_t firstSkinSlot,
                                          const std::vector<std::int32_t>& detailFirstSkin,
                                          const std::vector<std::int32_t>& detailNumSkins);
    void writeBlock(TSBlockWriter& writer);
};

template <>
ResourceBase::Signature Resource<TSShape>::signature();
template <>
void* Resource<TSShape>::create(const Quenor::Path& path);
