// MeshRoad: a solid strip extruded along a Catmull-Rom spline through
// control nodes (position, width, depth, up normal). The spline is cut into
// slices where it bends; consecutive slices bound segments that collide on
// both sides and, on the client, become three surfaces (top, bottom, sides)
// with their own materials. The server object owns the nodes, saves them as
// "Node" lines and replicates them inline or as node-list events.
//
// Contract: main thread only. Slices and segments exist on both sides;
// buffers and material instances only on the client. Node texts and ghost
// updates from outside are checked before they change anything.
#pragma once

#include <cstdint>
#include <memory>

#include "collision/convex.h"
#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "environment/nodeListManager.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mBox.h"
#include "math/mPlane.h"
#include "math/mPoint3.h"
#include "scene/sceneObject.h"

class BaseMatInstance;
struct DelegateRenderInst;
class GFXVertexLayout;
class Material;
class MeshRoad;
class SimSet;

using MeshRoadNode = SolidNode;

/// One cross-section of the road.
struct MeshRoadSlice
{
    Point3F leftTop{0.0f, 0.0f, 0.0f};
    Point3F center{0.0f, 0.0f, 0.0f};
    Point3F rightTop{0.0f, 0.0f, 0.0f};
    Point3F leftBottom{0.0f, 0.0f, 0.0f};
    Point3F rightBottom{0.0f, 0.0f, 0.0f};
    Point3F up{0.0f, 0.0f, 0.0f};
    Point3F forward{0.0f, 0.0f, 0.0f};
    Point3F right{0.0f, 0.0f, 0.0f};
    float width = 0.0f;
    float depth = 0.0f;
    Point3F normal{0.0f, 0.0f, 1.0f};
    float splineTime = 0.0f;
    float vCoord = 0.0f;
    /// The node that starts the span the slice lies in.
    std::int32_t parentNode = -1;
};

/// The solid between slices k and k + 1.
struct MeshRoadSegment
{
    std::uint32_t slice0 = 0;
    std::uint32_t slice1 = 0;
    /// Left, right, front, back, top, bottom; normals face into the solid.
    Plane3F planes[6];
    std::uint32_t planeCount = 6;
    Box3F objectBox;
    Box3F worldBox;
};

/// A node list of the mesh road.
struct MeshRoadNodeList : SolidNodeList
{
};

/// One surface triangle of a road as a thin tetrahedron: the triangle and
/// an apex 0.15 inside the road. Its vertices are in world space.
class MeshRoadConvex : public Convex
{
public:
    static constexpr std::int32_t MeshRoadConvexType = 8;

    MeshRoadConvex() { mType = MeshRoadConvexType; }

    const MatrixF& getTransform() const override;
    Box3F getWorldBox(const MatrixF& m, const Point3F& scale) const override;
    Box3F getOwnerWorldBox() const override { return box; }
    /// The vertex farthest along v; the lower index on a tie.
    Point3F support(const VectorF& v) const override;
    void getFeatures(const MatrixF& m, const VectorF& n, ContactFeatures* features) override;
    void getPolyList(AbstractPolyList* list) override;

    MeshRoad* road = nullptr;
    std::int32_t faceIndex = 0;
    std::int32_t triangleIndex = 0;
    std::int32_t segmentIndex = 0;
    /// The triangle's corners in reverse table order, then the apex.
    Point3F verts[4];
    Plane3F facePlane;
    Box3F box;
};

class MeshRoad : public SceneObject
{
    using Parent = SceneObject;

public:
    static ConcreteClassRep<MeshRoad> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }
    static void consoleInit();

    enum : std::uint32_t
    {
        MeshRoadMask = 0x10,
        NodeMask = 0x20,
        RegenMask = 0x40,
    };
    enum Surface : std::uint32_t
    {
        Top = 0,
        Bottom = 1,
        Side = 2,
        SurfaceCount = 3,
    };
    static constexpr std::uint32_t kNodeBytes = 32;
    /// 16-bit indices address at most this many vertices.
    static constexpr std::uint32_t kMaxVertices = 65535;
    static constexpr float kMinTextureLength = 0.1f;
    static constexpr float kMinNodeSize = 0.25f;
    static constexpr float kMaxNodeSize = 50.0f;
    /// One span is probed at most this often, and one road in all.
    static constexpr std::uint32_t kMaxSpanProbes = 100000;
    static constexpr std::uint32_t kMaxRoadProbes = 1000000;
    /// At most this many slices are kept: four side vertices per slice
    /// could address no more through 16-bit indices.
    static constexpr std::uint32_t kMaxSlices = 16384;

    // "$MeshRoad::" globals of the editor.
    static bool smEditorOpen;
    static bool smWireframe;
    static bool smShowBatches;
    static bool smShowSpline;
    static bool smShowRoad;

    MeshRoad();
    ~MeshRoad() override;

    // ---- Object model -----------------------------------------------------------
    bool onAdd() override;
    void onRemove() override;
    void onStaticModified(const char* slotName, const char* newValue) override;
    void inspectPostApply() override;
    void onEditorOpened() override {}
    void onEditorClosed() override {}
    bool fieldWriteFilter(InternedString slotName, const char* value) override;
    void writeFieldLines(Stream& stream, std::uint32_t tabStop) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// Moves the nodes with the object, then rebuilds.
    void setTransform(const MatrixF& transform) override;
    void setScale(const Point3F&) override {}
    void prepareRender(SceneRenderState* state) override;

    // ---- Collision (meshRoad_collision.cpp) -------------------------------------
    void collectConvexes(const Box3F& box, Convex* convex) override;
    bool addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&) override;
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    bool collideBox(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    /// Editor pick on the top surface: the first quad along the road.
    bool collideRay(const Point3F& origin, const Point3F& direction, std::uint32_t* node,
                    Point3F* point) const;
    /// The corners (a, b, c) of triangle t of face f of segment k.
    void getTriangle(std::uint32_t k, std::uint32_t face, std::uint32_t t, Point3F out[3]) const;
    const Vector<MeshRoadConvex*>& getLastConvexes() const { return mLastConvexes; }

    // ---- Nodes ------------------------------------------------------------------
    std::uint32_t getNodeCount() const { return mNodes.size(); }
    const Vector<MeshRoadNode>& getNodes() const { return mNodes; }
    Point3F getNodePosition(std::uint32_t index) const;
    void setNodePosition(std::uint32_t index, const Point3F& point);
    Point3F getNodeNormal(std::uint32_t index) const;
    void setNodeNormal(std::uint32_t index, const Point3F& normal);
    float getNodeWidth(std::uint32_t index) const;
    void setNodeWidth(std::uint32_t index, float width);
    float getNodeDepth(std::uint32_t index) const;
    void setNodeDepth(std::uint32_t index, float depth);
    MatrixF getNodeTransform(std::uint32_t index) const;
    std::uint32_t addNode(const Point3F& point, float width, float depth, const Point3F& normal);
    /// Index -1 (all bits) or past the count appends.
    std::uint32_t insertNode(const Point3F& point, float width, float depth, const Point3F& normal,
                             std::uint32_t index);
    void setNode(const Point3F& point, float width, float depth, const Point3F& normal, std::uint32_t index);
    void deleteNode(std::uint32_t index);
    std::uint32_t appendNode(const Point3F& point, float width, float depth, const Point3F& normal);
    void replaceNodesFromList(const MeshRoadNodeList& list);
    /// Slices and segments from the nodes (and buffers on the client).
    void regenerate();
    /// "ServerMeshRoadSet", made (again) under the root group when missing.
    static SimSet* getServerSet();

    // ---- Geometry (meshRoad_geometry.cpp) ---------------------------------------
    void buildGeometry();
    void getSliceTransform(std::uint32_t index, MatrixF& out) const;
    void buildSegments();
    void buildRenderBuffers();
    void initMaterials();
    static GFXVertexLayout* getVertexLayout();
    /// The editor instance's render operation: the editor draws the road itself.
    void renderNothing(DelegateRenderInst*, SceneRenderState*, BaseMatInstance*) {}

    const Vector<MeshRoadSlice>& getSlices() const { return mSlices; }
    const Vector<MeshRoadSegment>& getSegments() const { return mSegments; }
    std::uint32_t getVertexCount(std::uint32_t surface) const { return mVertexCounts[surface]; }
    std::uint32_t getTriangleCount(std::uint32_t surface) const { return mTriangleCounts[surface]; }
    const GFXVertexBufferRef& getVertexBuffer(std::uint32_t surface) const { return mVertexBuffers[surface]; }
    const GFXPrimitiveBufferRef& getPrimitiveBuffer(std::uint32_t surface) const
    {
        return mPrimitiveBuffers[surface];
    }
    BaseMatInstance* getMaterialInstance(std::uint32_t surface) const { return mMatInst[surface].get(); }
    Material* getMaterialRef(std::uint32_t surface) const;

    String mMaterialNames[SurfaceCount];
    float mTextureLength = 5.0f;
    float mBreakAngle = 3.0f;
    std::int32_t mWidthSubdivisions = 0;

private:
    static bool setNodeField(void* object, const char* index, const char* data);
    static const char* getNodeField(void* object, const char* data);
    /// The node bits after a rebuild.
    void nodesChanged();
    void resolveMaterial(std::uint32_t surface, const char* name);
    /// The world box becomes box; the object box follows.
    void placeWorldBox(const Box3F& box);

    Vector<MeshRoadSlice> mSlices;
    SolidNodes mNodes;
    Vector<MeshRoadSegment> mSegments;
    GFXVertexBufferRef mVertexBuffers[SurfaceCount];
    GFXPrimitiveBufferRef mPrimitiveBuffers[SurfaceCount];
    SimObjectPtr<Material> mMaterialRefs[SurfaceCount];
    std::unique_ptr<BaseMatInstance> mMatInst[SurfaceCount];
    std::uint32_t mVertexCounts[SurfaceCount] = {0, 0, 0};
    std::uint32_t mTriangleCounts[SurfaceCount] = {0, 0, 0};
    /// Head of the owned convexes.
    Convex mConvexList;
    Vector<MeshRoadConvex*> mLastConvexes;
    /// Set while the build places the boxes: setTransform then only places.
    bool mPlacing = false;
};

/// A chunk of a mesh road's node list.
class MeshRoadNodeEvent : public SolidNodeEvent
{
public:
    static ConcreteClassRep<MeshRoadNodeEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

protected:
    std::unique_ptr<NodeListManager::NodeList> createList() const override;
};

/// A ghost waiting for its node list.
using MeshRoadNodeListNotify = SolidNodeListNotify<MeshRoadNodeList, MeshRoad>;
