// WaterPlane: water without edges at one height, endless in x and y and
// infinitely deep. It draws a square grid under the camera, turned with the
// camera's heading, ringed out to almost the far plane and with a raised
// skirt along the far edge. The mesh depends on the camera frustum and is
// rebuilt only when that or the grid changes; the camera's moves and turns
// only move the render transform.
//
// Contract: main thread only. gridSize stays within 1 .. MaxGridSize so
// every vertex is reachable through 16-bit indices.
#pragma once

#include <cstdint>

#include "environment/waterObject.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/viewFrustum.h"

class WaterPlane : public WaterObject
{
    using Parent = WaterObject;

public:
    /// (N + 1)^2 + 5N + 1 vertices stay within 65536 up to here.
    static constexpr std::int32_t MaxGridSize = 252;

    WaterPlane();
    ~WaterPlane() override;

    static ConcreteClassRep<WaterPlane> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }
    static void consoleInit() { WaterObject::consoleInit(); }

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    void onStaticModified(const char* slotName, const char* newValue) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void prepareRender(SceneRenderState* state) override;
    void setTransform(const MatrixF& transform) override;
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    bool addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&) override;
    float distanceToPoint(const Point3F& point) const override;

    bool isPointSubmerged(const Point3F& pos) const override;
    float surfaceHeightAt(const Point2F& pos) const override;
    float submergedFraction(const Box3F& worldBox) const override;

    virtual void onPlaneHook() {}

    /// The field setters' rules: below 1 stores 1, above MaxGridSize stores
    /// MaxGridSize with a warning.
    void setGridSize(std::int32_t size);
    void setGridElementSize(float size);
    std::int32_t getGridSize() const { return mGridSize; }
    float getGridElementSize() const { return mGridElementSize; }
    std::uint32_t getVertexCount() const { return mVertCount; }
    std::uint32_t getIndexCount() const { return mIndxCount; }
    std::uint32_t getPrimitiveCount() const { return mPrimCount; }
    const GFXVertexBufferRef& getVertexBuffer() const { return mVertBuff; }
    const GFXPrimitiveBufferRef& getPrimitiveBuffer() const { return mPrimBuff; }
    /// How often the mesh was built (tests read it).
    std::uint32_t getRebuildCount() const { return mRebuilds; }
    /// Builds the mesh for a frustum and viewport now.
    void buildMesh(const ViewFrustum& frustum, float screenScaleX, float viewportWidth);

protected:
    void renderSurface(SceneRenderState* state) override;
    void applyShaderConstants(SceneRenderState* state, BaseMatInstance* material,
                              const WaterShaderHandles& handles) override;
    void computeWaterPlane(const Point3F& cameraPos, Plane3F& plane, Point3F& point) override;

private:
    static bool setGridSizeField(void* object, const char* index, const char* data);
    static bool setGridElementSizeField(void* object, const char* index, const char* data);
    bool frustumChanged(const ViewFrustum& frustum) const;

    std::int32_t mGridSize = 101;
    std::int32_t mGridSizeMinusOne = 100;
    float mGridElementSize = 1.0f;
    GFXVertexBufferRef mVertBuff;
    GFXPrimitiveBufferRef mPrimBuff;
    std::uint32_t mVertCount = 0;
    std::uint32_t mIndxCount = 0;
    std::uint32_t mPrimCount = 0;
    ViewFrustum mFrustum;
    std::uint32_t mRebuilds = 0;
};
