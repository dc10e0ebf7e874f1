// River: a body of water along a Catmull-Rom spline through control nodes
// (position, width, depth, up normal). The spline is cut into slices every
// SegmentLength metres; consecutive slices bound segments, closed volumes
// of six planes that answer the water queries (containment, coverage, flow,
// surface height) and rays. Everything that makes it look and act like
// water - materials, reflection, fog, buoyancy - is WaterObject's. The
// client draws a far mesh of one quad per segment, built with the geometry,
// and a near grid rebuilt every frame for the segments close to the camera.
//
// Contract: main thread only. Slices and segments exist on both sides;
// buffers only on the client. Node texts and ghost updates from outside are
// checked before they change anything; lengths that divide are raised to
// their minimum wherever they are used.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"
#include "environment/nodeListManager.h"
#include "environment/waterObject.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mBox.h"
#include "math/mPlane.h"
#include "math/mPoint3.h"

class River;
class SimSet;

using RiverNode = SolidNode;

/// One cross-section of the river.
struct RiverSlice
{
    Point3F leftTop{0.0f, 0.0f, 0.0f};
    Point3F center{0.0f, 0.0f, 0.0f};
    Point3F rightTop{0.0f, 0.0f, 0.0f};
    Point3F leftBottom{0.0f, 0.0f, 0.0f};
    Point3F rightBottom{0.0f, 0.0f, 0.0f};
    Point3F up{0.0f, 0.0f, 0.0f};
    Point3F forward{0.0f, 0.0f, 0.0f};
    Point3F right{0.0f, 0.0f, 0.0f};
    Point3F normal{0.0f, 0.0f, 0.0f};
    float width = 0.0f;
    float depth = 0.0f;
    /// Distance along the centre from the first slice (set with the buffers).
    float vCoord = 0.0f;
    /// The node that starts the span the slice lies in.
    std::int32_t parentNode = -1;
};

/// The water between slices k and k + 1.
struct RiverSegment
{
    enum Plane : std::uint32_t
    {
        Left = 0,
        Right = 1,
        Start = 2,
        End = 3,
        Top = 4,
        Bottom = 5,
    };
    std::uint32_t slice0 = 0;
    std::uint32_t slice1 = 0;
    /// Every plane faces into the segment.
    Plane3F planes[6];
    std::int32_t planeCount = 0;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t numVerts = 0;
    std::int32_t numTriangles = 0;
    Box3F worldBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

    /// Inside every plane, with 0.1 of slack.
    bool containsPoint(const Point3F& p) const;
};

/// A run of consecutive segments drawn at one detail.
struct RiverRenderBatch
{
    std::uint32_t startSegment = 0;
    std::uint32_t endSegment = 0;
    std::uint32_t startVert = 0;
    std::uint32_t startIndex = 0;
    std::uint32_t indexCount = 0;
    std::uint32_t vertCount = 0;
    std::uint32_t triangleCount = 0;
};

/// A node list of the river.
struct RiverNodeList : SolidNodeList
{
};

class River : public WaterObject
{
    using Parent = WaterObject;

public:
    /// The first free bits above the water object's: a river shares them
    /// with the water plane's and block's own bits, never sent by a river.
    enum RiverMasks : std::uint32_t
    {
        RiverMask = 1u << 9,
        NodeMask = 1u << 10,
        RegenMask = 1u << 11,
        TransformMask = 1u << 12,
    };
    static constexpr float kMinSegmentLength = 1.0f;
    static constexpr float kMinDivisionSize = 0.25f;
    static constexpr float kMinNodeSize = 0.25f;
    static constexpr float kMaxNodeWidth = 1000.0f;
    static constexpr float kMaxNodeDepth = 500.0f;
    /// The far mesh's vertices are reached through 16-bit indices.
    static constexpr std::uint32_t kMaxLowVertices = 65535;
    /// The near grid of one frame stays below these.
    static constexpr std::uint32_t kMaxHighVertices = 0x4000;
    static constexpr std::uint32_t kMaxHighIndices = 0x8000;
    /// A river is cut into at most this many slices (a span as well).
    static constexpr std::uint32_t kMaxSlices = 65536;
    static constexpr std::uint32_t kMaxSpanSlices = kMaxSlices;

    static bool smEditorOpen;
    static bool smShowWalls;
    static bool smShowNodes;
    static bool smShowSpline;
    static bool smShowRiver;
    static bool smWireframe;

    River();
    ~River() override;

    static ConcreteClassRep<River> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }
    static void consoleInit();

    // ---- Object model ---------------------------------------------------------
    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    bool fieldWriteFilter(InternedString slotName, const char* value) override;
    void writeFieldLines(Stream& stream, std::uint32_t tabStop) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// Moves the nodes with the object, then rebuilds.
    void setTransform(const MatrixF& transform) override;
    /// A river ignores scale.
    void setScale(const Point3F&) override {}

    // ---- Collision and the water queries (river_geometry.cpp) ---------------
    bool addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&) override;
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    bool collideBox(const Point3F&, const Point3F&, RayHitInfo*) override { return false; }
    float surfaceHeightAt(const Point2F& pos) const override;
    float submergedFraction(const Box3F& worldBox) const override;
    Point3F flowAt(const Point3F& pos) const override;
    bool isPointSubmerged(const Point3F& pos) const override { return containsPoint(pos); }
    void updateUnderwaterFog(SceneRenderState* state) override;
    virtual bool containsPoint(const Point3F& pos) const;
    /// Editor pick on the surface: the first quad along the river.
    bool collideRay(const Point3F& origin, const Point3F& direction, std::uint32_t* node,
                    Point3F* point) const;

    // ---- Nodes ------------------------------------------------------------------
    std::uint32_t getNodeCount() const { return mNodes.size(); }
    const Vector<RiverNode>& getNodes() const { return mNodes; }
    Point3F getNodePosition(std::uint32_t index) const;
    void setNodePosition(std::uint32_t index, const Point3F& point);
    std::uint32_t addNode(const Point3F& point, float width, float depth, const Point3F& normal);
    /// Index -1 (all bits) appends.
    std::uint32_t insertNode(const Point3F& point, float width, float depth, const Point3F& normal,
                             std::uint32_t index);
    void setNode(const Point3F& point, float width, float depth, const Point3F& normal, std::uint32_t index);
    void setNodeWidth(std::uint32_t index, float width);
    float getNodeWidth(std::uint32_t index) const;
    void setNodeDepth(std::uint32_t index, float depth);
    float getNodeDepth(std::uint32_t index) const;
    void setNodeNormal(std::uint32_t index, const Point3F& normal);
    Point3F getNodeNormal(std::uint32_t index) const;
    MatrixF getNodeTransform(std::uint32_t index) const;
    void deleteNode(std::uint32_t index);
    std::uint32_t appendNode(const Point3F& point, float width, float depth, const Point3F& normal);
    void replaceNodesFromList(const RiverNodeList& list);
    /// The transform to the first node, then the geometry.
    void regenerate();
    /// The script methods' setters.
    void setMetersPerSegment(float meters);
    void setMaxDivisionSize(float meters);
    /// "ServerRiverSet", made (again) under the root group when missing.
    static SimSet* getServerSet();

    // ---- Geometry (river_geometry.cpp) -------------------------------------------
    void buildGeometry();
    const Vector<RiverSlice>& getSlices() const { return mSlices; }
    const Vector<RiverSegment>& getSegments() const { return mSegments; }
    /// SegmentLength and SubdivideLength as they are used: at their minimum at least.
    float usedSegmentLength() const;
    float usedSubdivideLength() const;

    // ---- Drawing (river_render.cpp) -------------------------------------------------
    void buildRenderBuffers();
    void buildRenderBatches(const Point3F& cameraPos);
    void buildHighDetailBuffers();
    const Vector<RiverRenderBatch>& getHighBatches() const { return mHighBatches; }
    const Vector<RiverRenderBatch>& getLowBatches() const { return mLowBatches; }
    std::uint32_t getLowVertCount() const { return mLowVertCount; }
    std::uint32_t getHighVertCount() const { return mHighVertCount; }
    std::uint32_t getLowTriangleCount() const { return mLowTriangleCount; }
    std::uint32_t getHighTriangleCount() const { return mHighTriangleCount; }
    std::int32_t getColumnCount() const { return mColumnCount; }
    const GFXVertexBufferRef& getLowVertexBuffer() const { return mLowVertexBuffer; }
    const GFXVertexBufferRef& getHighVertexBuffer() const { return mHighVertexBuffer; }
    const GFXPrimitiveBufferRef& getHighPrimitiveBuffer() const { return mHighPrimitiveBuffer; }
    /// Draws the surface now (what the render delegate calls).
    void drawSurface(SceneRenderState* state) { renderSurface(state); }
    /// The water plane and point for a camera position.
    void waterPlaneFor(const Point3F& cameraPos, Plane3F& plane, Point3F& point)
    {
        computeWaterPlane(cameraPos, plane, point);
    }

    // ---- Fields -----------------------------------------------------------------------
    std::int32_t mBatchSize = 10;
    float mSegmentLength = 10.0f;
    float mSpareFactor = 1.0f;
    float mFlowMagnitude = 1.0f;
    float mLowLODDistance = 50.0f;
    float mSubdivideLength = 2.5f;

protected:
    void renderSurface(SceneRenderState* state) override;
    void applyShaderConstants(SceneRenderState* state, BaseMatInstance* material,
                              const WaterShaderHandles& handles) override;
    void computeWaterPlane(const Point3F& cameraPos, Plane3F& plane, Point3F& point) override;
    virtual void onRiverHook() {}

private:
    static bool setNodeField(void* object, const char* index, const char* data);
    static const char* getNodeField(void* object, const char* data);
    /// A rebuild, then the node bits.
    void nodesChanged();
    /// The world box becomes box; the object box follows.
    void placeWorldBox(const Box3F& box);
    /// The world box from the slices' corners, for the current transform.
    void placeFromSlices();

    Vector<RiverSlice> mSlices;
    SolidNodes mNodes;
    Vector<RiverSegment> mSegments;
    GFXVertexBufferRef mHighVertexBuffer;
    GFXVertexBufferRef mLowVertexBuffer;
    GFXPrimitiveBufferRef mHighPrimitiveBuffer;
    GFXPrimitiveBufferRef mLowPrimitiveBuffer;
    Vector<RiverRenderBatch> mHighBatches;
    Vector<RiverRenderBatch> mLowBatches;
    std::uint32_t mLowVertCount = 0;
    std::uint32_t mHighVertCount = 0;
    std::uint32_t mLowTriangleCount = 0;
    std::uint32_t mHighTriangleCount = 0;
    std::int32_t mColumnCount = 5;
    /// Set while the box is placed: setTransform then only places.
    bool mPlacing = false;
};

/// A chunk of a river's node list.
class RiverNodeEvent : public SolidNodeEvent
{
public:
    static ConcreteClassRep<RiverNodeEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

protected:
    std::unique_ptr<NodeListManager::NodeList> createList() const override;
};

/// A ghost waiting for its node list.
using RiverNodeListNotify = SolidNodeListNotify<RiverNodeList, River>;
