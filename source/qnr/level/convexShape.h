// ConvexShape: a convex brush placed in a level, a solid bounded by a list of
// surface planes and drawn with one material, for blocking out a scene. The
// surfaces are the only stored data; the planes, the geometry (points and
// faces), the object box, the render buffers, the material instance, the
// collision convexes and the physics body are all derived from them.
//
// A surface is a matrix whose columns are the texture's first axis, its
// second axis and the plane's outward normal, with a point on the plane as
// translation. After every rebuild the translation of each surface that
// makes a face sits at that face's centre.
//
// Contract: main thread only. The server copy never holds a material
// instance or render buffers. The surfaces, planes and geometry are public
// for the convex editor, which changes them and then calls rebuildGeometry.
#pragma once

#include <cstdint>
#include <memory>

#include "collision/convex.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mColor.h"
#include "math/mPlane.h"
#include "qnr/level/convexShapeGeometry.h"
#include "scene/sceneObject.h"

class BaseMatInstance;
class GFXVertexLayout;
class OptimizedPolyList;
class PhysicsBody;
class ConvexShape;

/// The vertex of a shape's render buffer; every triangle has its own three.
struct ConvexShapeVertex
{
    Point3F position;
    /// In the device's vertex colour byte order.
    std::uint8_t color[4];
    Point3F normal;
    Point3F tangent;
    Point2F texCoord;
};
static_assert(sizeof(ConvexShapeVertex) == 48);

/// The collision convex of one shape: support points and features come
/// straight from the shape's geometry.
class ConvexShapeCollisionConvex : public Convex
{
public:
    /// Tells the shape's own convexes apart in a working list.
    static constexpr std::int32_t ConvexShapeConvexType = 9;

    explicit ConvexShapeCollisionConvex(ConvexShape* shape);

    /// The geometry point farthest along v (the first of equals); the
    /// object box centre when there are no points.
    Point3F support(const VectorF& v) const override;
    /// Every point (moved by m), edge and triangle of the geometry; n is
    /// not used. Without points the features name no object.
    void getFeatures(const MatrixF& m, const VectorF& n, ContactFeatures* features) override;
    /// The shape's collision polygons.
    void getPolyList(AbstractPolyList* list) override;

    ConvexShape* getShape() const { return mShape; }

private:
    ConvexShape* mShape;
};

class ConvexShape : public SceneObject
{
    using Parent = SceneObject;

public:
    static ConcreteClassRep<ConvexShape> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Dirty bits of the ghost update, after the scene object's.
    enum : std::uint32_t
    {
        TransformMask = 1u << 4,
        UpdateMask = 1u << 5,
    };
    /// 16-bit indices reach three vertices per triangle up to this count.
    static constexpr std::uint32_t MaxDrawnTriangles = 65535u / 3u;
    /// Bytes of one surface in the ghost update: a quaternion and a point.
    static constexpr std::uint32_t SurfaceWireBytes = 28;

    ConvexShape();
    ~ConvexShape() override;

    // ---- Object ------------------------------------------------------------
    /// Without surfaces the shape becomes the unit cube around the origin.
    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    bool fieldWriteFilter(InternedString slotName, const char* value) override;
    /// The other fields, an empty line, then one "surface" line per surface.
    void writeFieldLines(Stream& stream, std::uint32_t tabStop) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    /// A shape section that does not read whole, or holds a value that is
    /// not finite, marks the stream bad and keeps the surfaces as they were.
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void onScaleChanged() override;
    void setTransform(const MatrixF& transform) override;

    // ---- Collision and drawing ------------------------------------------------
    void collectConvexes(const Box3F& box, Convex* convex) override;
    /// Context 3 gives a polygon per triangle, 4 exports to an
    /// OptimizedPolyList, any other one polygon per face; box is not used.
    bool addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&) override;
    /// start and end in object space; the hit point is left to the caller.
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    void prepareRender(SceneRenderState* state) override;

    // ---- Rebuilding ------------------------------------------------------------
    /// Planes, geometry, surface positions and box from the surfaces; on the
    /// client also the render buffers.
    void rebuildGeometry(bool updatePhysics);
    /// Refills the render buffers from the geometry (client only). A shape
    /// of more triangles than 16-bit indices reach gets none, with an error
    /// line; its collision stays.
    void buildRenderBuffers();
    /// The object box around the geometry, starting at the area-weighted
    /// centre of the faces; unchanged without points or area.
    void fitObjectBox();
    void updateMaterialInstance();
    void updatePhysicsBody();
    /// For an OptimizedPolyList: every triangle with its normal and texture
    /// coordinates and the shape's material.
    void exportToPolyList(OptimizedPolyList* list);

    // ---- Editing ----------------------------------------------------------------
    /// Object to world times the surface, without the scale; the identity
    /// for an index outside the surfaces.
    MatrixF getSurfaceWorldTransform(std::int32_t index) const;
    /// Appends the closed outline of the face of that surface (the last
    /// point repeats the first); nothing when there is no such face.
    void getSurfaceOutline(std::int32_t index, Vector<Point3F>& points) const;
    /// Removes the surfaces that make no face larger than 0.001; removed
    /// gets their former indices, highest first. The caller rebuilds.
    void removeUnusedSurfaces(Vector<std::uint32_t>& removed);
    /// Moves every plane so that the solid spans size (object space),
    /// each on the side of the origin where it was. The caller rebuilds.
    void resizeSurfacePlanes(const Point3F& size);
    /// Draws the edges of one face, or of every face for -1, as lines.
    void drawFaceEdges(std::int32_t faceIndex, const ColorI& color);
    /// Moves the origin to the faces' centre without moving the solid.
    void moveOriginToCentre();

    // ---- Access -------------------------------------------------------------------
    const String& getMaterialName() const { return mMaterialName; }
    BaseMatInstance* getMaterialInstance() const { return mMaterialInstance.get(); }
    const GFXVertexBufferRef& getVertexBuffer() const { return mVertexBuffer; }
    const GFXPrimitiveBufferRef& getPrimitiveBuffer() const { return mPrimitiveBuffer; }
    std::uint32_t getVertexCount() const { return mVertexCount; }
    std::uint32_t getPrimitiveCount() const { return mPrimitiveCount; }
    Convex& getConvexList() { return mConvexList; }
    PhysicsBody* getPhysicsBody() const { return mPhysicsBody.get(); }
    /// The layout of ConvexShapeVertex, made on first use.
    static GFXVertexLayout* getVertexLayout();
    /// The colour of face faceIndex's vertices (the table repeats every 16).
    static ColorI getFaceColor(std::uint32_t faceIndex);

    /// Derived from surfaces, one per surface.
    Vector<Plane3F> planes;
    /// The defining data.
    Vector<MatrixF> surfaces;
    ConvexShapeGeometry geometry;

private:
    static bool setSurfaceField(void* object, const char* index, const char* data);
    /// The area-weighted centre of the faces; false without points or area.
    bool getFaceCentre(Point3F& centre) const;
    void planesFromSurfaces();

    String mMaterialName;
    std::unique_ptr<BaseMatInstance> mMaterialInstance;
    GFXVertexBufferRef mVertexBuffer;
    GFXPrimitiveBufferRef mPrimitiveBuffer;
    std::uint32_t mVertexCount = 0;
    std::uint32_t mPrimitiveCount = 0;
    /// Head of the collision convexes made for this shape.
    Convex mConvexList;
    std::unique_ptr<PhysicsBody> mPhysicsBody;
    /// Never holds text: the "surface" field reads as empty.
    String mSurfaceFieldText;
};

extern std::int32_t TypeConvexShapeRef;
