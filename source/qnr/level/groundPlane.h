// GroundPlane: an infinite horizontal plane at height 0, always at the world
// origin. Clients draw it as a grid of square tiles around the camera,
// rebuilt only when the camera's square-aligned area moves; it collides
// through box convexes, poly lists and ray casts.
//
// Contract: main thread only. The server copy builds no geometry and no
// material.
#pragma once

#include <cstdint>
#include <memory>

#include "collision/convex.h"
#include "core/util/str.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"
#include "scene/sceneObject.h"

class BaseMatInstance;
class PhysicsBody;
class ViewFrustum;
class GFXVertexLayout;

class GroundPlane : public SceneObject
{
    using Parent = SceneObject;

public:
    static ConcreteClassRep<GroundPlane> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Smallest square size; smaller values are raised to it with an error line.
    static constexpr float MinSquareSize = 16.0f;
    /// Most squares along one axis: (255 + 1)^2 vertices fit 16-bit indices.
    static constexpr std::uint32_t MaxSquares = 255;

    GroundPlane();
    ~GroundPlane() override;

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// The plane never moves or scales.
    void setTransform(const MatrixF&) override {}
    void setScale(const Point3F&) override {}
    void collectConvexes(const Box3F& box, Convex* convex) override;
    bool addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&) override;
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    void prepareRender(SceneRenderState* state) override;

    /// Rebuilds the grid when the frustum's square-aligned area changed.
    void refreshGeometry(const ViewFrustum& frustum);

    float getSquareSize() const { return mSquareSize; }
    const String& getMaterialName() const { return mMaterialName; }
    BaseMatInstance* getMaterialInstance() const { return mMaterialInstance.get(); }
    const GFXVertexBufferRef& getVertexBuffer() const { return mVertexBuffer; }
    const GFXPrimitiveRecord& getDrawPrimitive() const { return mDrawPrimitive; }
    /// min x, min y, max x, max y of the built grid.
    const float* getBuiltArea() const { return mBuiltArea; }
    /// The grid's vertex format.
    static GFXVertexLayout* getVertexLayout();

private:
    void updateMaterial();
    void checkSquareSize();
    void fillGeometry(std::uint32_t nx, std::uint32_t ny, float squareSize, const float area[4]);

    float mSquareSize = 128.0f;
    float mScaleU = 1.0f;
    float mScaleV = 1.0f;
    String mMaterialName;
    std::unique_ptr<BaseMatInstance> mMaterialInstance;
    std::unique_ptr<PhysicsBody> mPhysicsBody;
    float mBuiltArea[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GFXVertexBufferRef mVertexBuffer;
    GFXPrimitiveBufferRef mPrimitiveBuffer;
    GFXPrimitiveRecord mDrawPrimitive;
    Convex mConvexList;
};

extern std::int32_t TypeGroundPlaneRef;
