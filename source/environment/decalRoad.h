// DecalRoad: a strip painted across the terrain as a decal. Control nodes
// (position and width) are smoothed by a Catmull-Rom spline and cut into
// edges where the curve bends; the client clips the terrain's own polygons
// to the strip between each pair of edges and draws the result in the decal
// bin. The server object owns the nodes, saves them as "Node" lines and
// replicates them to its ghosts, inline or as node-list events; edits are
// gathered into one delayed network update.
//
// Contract: main thread only. Edges exist on both sides; buffers, batches
// and the material instance only on the client. Node texts and ghost
// updates from outside are checked before they change anything.
#pragma once

#include <cstdint>
#include <memory>

#include "console/sim/simEvents.h"
#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "environment/nodeListManager.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mBox.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "scene/sceneObject.h"

class BaseMatInstance;
class ClippedPolyList;
struct DelegateRenderInst;
class GFXVertexLayout;
class Material;
class SimSet;
class TerrainBlock;

/// A control node; 16 bytes on the wire.
struct RoadNode
{
    Point3F point{0.0f, 0.0f, 0.0f};
    float width = 0.0f;
};

/// One cross-section of the road.
struct RoadEdge
{
    /// The side point at -right.
    Point3F leftPoint{0.0f, 0.0f, 0.0f};
    Point3F center{0.0f, 0.0f, 0.0f};
    /// The side point at +right.
    Point3F rightPoint{0.0f, 0.0f, 0.0f};
    Point3F up{0.0f, 0.0f, 0.0f};
    Point3F forward{0.0f, 0.0f, 0.0f};
    Point3F right{0.0f, 0.0f, 0.0f};
    float width = 0.0f;
    /// The node that starts the edge's node interval.
    std::int32_t parentNode = -1;
};

/// Consecutive segments drawn as one range of the buffers.
struct RoadBatch
{
    std::uint32_t startVert = 0;
    std::uint32_t endVert = 0;
    std::uint32_t startIndex = 0;
    std::uint32_t endIndex = 0;
    Box3F bounds;
};

/// A node list of the decal road: positions and widths, index-parallel.
struct DecalRoadNodeList : NodeListManager::NodeList
{
    std::uint32_t size() const override { return static_cast<std::uint32_t>(positions.size()); }
    bool appendRange(const NodeList& from, std::uint32_t first, std::uint32_t count) override;
    void gather(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs) override;

    Vector<Point3F> positions;
    Vector<float> widths;
};

class DecalRoad : public SceneObject
{
    using Parent = SceneObject;

public:
    static ConcreteClassRep<DecalRoad> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }
    static void consoleInit();

    /// Network dirty bits above those of the scene object.
    enum : std::uint32_t
    {
        DecalRoadMask = 0x10,
        NodeMask = 0x20,
        GenEdgesMask = 0x40,
        ReClipMask = 0x80,
        TerrainChangedMask = 0x100,
        /// Every node change sends the nodes and both rebuilds.
        NodeChangeMask = NodeMask | GenEdgesMask | ReClipMask,
    };
    /// Bytes of one node on the wire.
    static constexpr std::uint32_t kNodeBytes = 16;
    /// One interval of the spline is sampled at most this often.
    static constexpr std::uint32_t kMaxIntervalSamples = 100000;
    /// One regeneration samples the spline at most this often in all and
    /// keeps at most kMaxEdges edges: more could never be drawn.
    static constexpr std::uint32_t kMaxRoadSamples = 1000000;
    static constexpr std::uint32_t kMaxEdges = 65536;
    /// 16-bit indices address at most this many vertices.
    static constexpr std::uint32_t kMaxVertices = 65535;
    /// One geometry rebuild offers at most about this many terrain polygons
    /// to its clip lists. A segment's query box grows with the square of the
    /// road's width however little of it the strip keeps, so a very wide
    /// road of many short segments would otherwise clip the whole terrain
    /// once per segment.
    static constexpr std::uint32_t kMaxClipPolygons = 1u << 20;
    static constexpr float kMinTextureLength = 0.1f;

    // "$DecalRoad::" globals of the editor.
    static bool smEditorOpen;
    static bool smWireframe;
    static bool smShowBatches;
    static bool smDiscardAll;
    static bool smShowSpline;
    static bool smShowRoad;
    static std::int32_t smUpdateDelay;

    DecalRoad();
    ~DecalRoad() override;

    // ---- Object model -----------------------------------------------------------
    bool onAdd() override;
    void onRemove() override;
    void onStaticModified(const char* slotName, const char* newValue) override;
    void inspectPostApply() override;
    void onEditorOpened() override {}
    void onEditorClosed() override {}
    bool fieldWriteFilter(InternedString slotName, const char* value) override;
    /// The inherited field lines, then one "Node" line per node.
    void writeFieldLines(Stream& stream, std::uint32_t tabStop) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// A decal road ignores transform and scale from outside: its nodes and
    /// geometry are in world space.
    void setTransform(const MatrixF&) override {}
    void setScale(const Point3F&) override {}
    void prepareRender(SceneRenderState* state) override;
    /// Whether the point lies on the road in x and y.
    virtual bool containsPoint(const Point3F& point) const { return containsPoint(point, nullptr); }

    // ---- Nodes ------------------------------------------------------------------
    /// False only when there are no nodes; ties go to the lower index.
    bool getClosestNode(const Point3F& point, std::uint32_t& index) const;
    /// Tested on the client copy when there is one; node receives the hit
    /// edge's node.
    bool containsPoint(const Point3F& point, std::int32_t* node) const;
    std::uint32_t getNodeCount() const { return mNodes.size(); }
    const Vector<RoadNode>& getNodes() const { return mNodes; }
    /// The origin for an invalid index.
    Point3F getNodePosition(std::uint32_t index) const;
    /// -1 for an invalid index.
    float getNodeWidth(std::uint32_t index) const;
    void setNodePosition(std::uint32_t index, const Point3F& point);
    void setNodeWidth(std::uint32_t index, float width);
    /// Before index (-1 or an index past the count appends); the new index.
    std::uint32_t insertNode(const Point3F& point, float width, std::int32_t index);
    std::uint32_t addNode(const Point3F& point, float width);
    /// Appends without regenerating.
    std::uint32_t appendNode(const Point3F& point, float width);
    void deleteNode(std::uint32_t index);
    void setTextureLength(float length);
    void setBreakAngle(float angle);
    /// The list's entries in order, then edges and geometry.
    void replaceNodesFromList(const DecalRoadNodeList& list);

    // ---- Geometry (decalRoad_geometry.cpp) --------------------------------------
    /// Drops the nodes onto the terrain and cuts the spline into edges.
    void regenerateEdges();
    /// Clips the terrain under every segment into the buffers (client only).
    void rebuildGeometry();
    /// Adds the clip planes of the segment from edge e to edge f (start,
    /// sides, end; each facing out). At a bend tighter than half the width
    /// the inner side has no plane and f's corner there moves onto e's;
    /// true then.
    static bool addSegmentClipPlanes(const RoadEdge& e, RoadEdge& f, ClippedPolyList& list);
    /// The terrain's height under (x, y); false (height unchanged) when none.
    bool getTerrainHeight(float x, float y, float& height) const;

    // ---- Updates ----------------------------------------------------------------
    /// Posts one delayed update carrying mask and the bits of the update it
    /// replaces.
    void scheduleUpdate(std::uint32_t mask);
    /// The pending update event's id, or -1.
    std::int32_t getUpdateEventId() const { return mUpdateEventId; }
    void onTerrainChanged(std::uint32_t kind, TerrainBlock* terrain, const Point2I& min, const Point2I& max);
    /// "ServerDecalRoadSet", made (again) under the root group when missing.
    static SimSet* getServerSet();

    // ---- Render -----------------------------------------------------------------
    void initMaterial();
    void debugRender(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat);
    /// (object id << 16) | renderPriority.
    std::uint32_t getSortKey() const;

    const Vector<RoadEdge>& getEdges() const { return mEdges; }
    const Vector<RoadBatch>& getBatches() const { return mBatches; }
    std::uint32_t getTriangleCount() const { return mTriangleCount; }
    std::uint32_t getVertexCount() const { return mVertexCount; }
    const GFXVertexBufferRef& getVertexBuffer() const { return mVertexBuffer; }
    const GFXPrimitiveBufferRef& getPrimitiveBuffer() const { return mPrimitiveBuffer; }
    BaseMatInstance* getMaterialInstance() const { return mMatInst.get(); }
    const Box3F& getTerrainUpdateRect() const { return mTerrainUpdateRect; }
    static GFXVertexLayout* getVertexLayout();

    float mBreakAngle = 3.0f;
    std::int32_t mSegmentsPerBatch = 10;
    float mTextureLength = 5.0f;
    String mMaterial;
    std::int32_t mRenderPriority = 10;

private:
    friend class DecalRoadUpdateEvent;

    static bool setNodeField(void* object, const char* index, const char* data);
    static const char* getNodeField(void* object, const char* data);
    static bool setTextureLengthField(void* object, const char* index, const char* data);
    static bool setBreakAngleField(void* object, const char* index, const char* data);

    /// regenerateEdges, then a delayed update of the node bits.
    void nodesChanged();
    /// The world box becomes box; the object box follows.
    void placeWorldBox(const Box3F& box);
    /// The terrain update rectangle becomes the empty box.
    void clearTerrainUpdateRect();
    /// Runs when the delayed update comes due.
    void runUpdate(std::uint32_t mask);

    Vector<RoadEdge> mEdges;
    Vector<RoadNode> mNodes;
    Vector<RoadBatch> mBatches;
    SimObjectPtr<Material> mMaterialRef;
    std::unique_ptr<BaseMatInstance> mMatInst;
    GFXVertexBufferRef mVertexBuffer;
    GFXPrimitiveBufferRef mPrimitiveBuffer;
    std::uint32_t mTriangleCount = 0;
    std::uint32_t mVertexCount = 0;
    std::int32_t mUpdateEventId = -1;
    /// The bits of the pending update.
    std::uint32_t mPendingUpdateMask = 0;
    Box3F mTerrainUpdateRect;
    bool mSubscribed = false;
};

/// The delayed network update of a road.
class DecalRoadUpdateEvent : public SimEvent
{
public:
    DecalRoadUpdateEvent(std::uint32_t mask, std::uint32_t delay) : mMask(mask), mDelay(delay) {}
    void process(SimObject* object) override;

    std::uint32_t mMask;
    std::uint32_t mDelay;
};

/// A chunk of a decal road's node list.
class DecalRoadNodeEvent : public NodeListEvent
{
    using Parent = NodeListEvent;

public:
    static ConcreteClassRep<DecalRoadNodeEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Sending side: the chunk's nodes.
    Vector<Point3F> mPositions;
    Vector<float> mWidths;

protected:
    std::uint32_t chunkNodeCount() const override { return mPositions.size(); }
    void writeNodes(BitStream* stream) const override;
    std::unique_ptr<NodeListManager::NodeList> createList() const override;
    bool readNodes(BitStream* stream, std::uint32_t count, NodeListManager::NodeList* list) override;
    std::uint32_t nodeBytes() const override { return DecalRoad::kNodeBytes; }
};

/// A ghost waiting for its node list.
class DecalRoadNodeListNotify : public NodeListNotify
{
public:
    DecalRoadNodeListNotify(DecalRoad* road, std::uint32_t id) : NodeListNotify(id), mRoad(road) {}
    void sendNotification(NodeListManager::NodeList* list) override;

    SimObjectPtr<DecalRoad> mRoad;
};
