// WaterBlock: a box of water. Its extent is its scale, its orientation its
// transform; the surface is the horizontal plane through its position, the
// middle of the box in height, and the lower half of the box is water. The
// client draws the surface as a flat grid the water shader undulates, cut
// into strips that 16-bit indices reach.
//
// Contract: main thread only. Geometry exists only on the ghost and is built
// in the first draw after it became stale. A scale that is not a positive
// finite width and depth builds nothing; the queries still answer.
#pragma once

#include <cstdint>
#include <vector>

#include "environment/waterObject.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"

struct MaterialSceneData;

class WaterBlock : public WaterObject
{
    using Parent = WaterObject;

public:
    /// A grid wider than this many columns is capped.
    static constexpr std::uint32_t MaxGridWidth = 32768;
    /// Above this many vertices the spacing widens, so a huge block still
    /// reaches its far edges with a bounded mesh.
    static constexpr std::uint64_t MaxTotalVertices = 1u << 20;

    WaterBlock();
    ~WaterBlock() override;

    static ConcreteClassRep<WaterBlock> sClassRep;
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
    void setTransform(const MatrixF& transform) override;
    void setScale(const Point3F& scale) override;
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    bool addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&) override;
    float distanceToPoint(const Point3F& point) const override;

    bool isPointSubmerged(const Point3F& pos) const override;
    float surfaceHeightAt(const Point2F& pos) const override;
    float submergedFraction(const Box3F& worldBox) const override;

    /// Fills the per-draw scene data of the surface.
    virtual void fillSceneData(MaterialSceneData& data, SceneRenderState* state);

    // ---- Mesh (ghost only; read by tests) -----------------------------------
    std::uint32_t getGridWidth() const { return mWidth; }
    std::uint32_t getGridHeight() const { return mHeight; }
    const std::vector<GFXVertexBufferRef>& getVertexBuffers() const { return mVertBuffList; }
    const std::vector<GFXPrimitiveBufferRef>& getPrimitiveBuffers() const { return mPrimBuffList; }
    float getGridElementSize() const { return mGridElementSize; }
    void setGridElementSizeText(const char* text);
    bool isGeometryStale() const { return mGenerateVB; }
    /// Draws the surface now (what the render delegate calls).
    void drawSurface(SceneRenderState* state) { renderSurface(state); }

protected:
    void rebuildGeometry() override;
    void renderSurface(SceneRenderState* state) override;
    void applyShaderConstants(SceneRenderState* state, BaseMatInstance* material,
                              const WaterShaderHandles& handles) override;
    void computeWaterPlane(const Point3F& cameraPos, Plane3F& plane, Point3F& point) override;

private:
    static bool setGridSizeField(void* object, const char* index, const char* data);
    void releaseBuffers();
    void buildStrip(std::uint32_t firstRow, std::uint32_t rows, float spacing);

    float mGridElementSize = 5.0f;
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::vector<GFXVertexBufferRef> mVertBuffList;
    std::vector<GFXPrimitiveBufferRef> mPrimBuffList;
};
