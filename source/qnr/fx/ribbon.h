// RibbonData: the datablock of a trail's look (four keyframes of width,
// colour and position along it, its length, how many points an update adds,
// its material and texture coordinates). Ribbon: the client-only
// camera-facing strip laid through the recent positions of a moving point;
// its owner feeds it a point every update and retires it, and it then fades
// out (or vanishes) and deletes itself.
//
// Contract: main thread only. A ribbon is never ghosted and registers only
// into the "ClientMissionCleanup" group. Its datablock never lets a trail
// hold more points than 16-bit indices reach.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mColor.h"
#include "math/mPoint3.h"
#include "qnr/gamebase/gameBase.h"

class BaseMatInstance;
class GFXVertexLayout;

class RibbonData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static constexpr std::int32_t KeyCount = 4;
    /// ribbonLength + segmentsPerUpdate points keep 2 vertices each within
    /// the reach of 16-bit indices.
    static constexpr std::int32_t MaxTrailPoints = 32767;

    RibbonData();

    static ConcreteClassRep<RibbonData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Refuses negative counts and trails longer than MaxTrailPoints.
    bool onAdd() override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    float sizes[KeyCount] = {};
    ColorF colors[KeyCount];
    float positions[KeyCount] = {-1.0f, -1.0f, -1.0f, -1.0f};
    std::int32_t ribbonLength = 0;
    std::int32_t segmentsPerUpdate = 1;
    std::int32_t skipAmount = 0;
    bool useFadeOut = false;
    float fadeAwayStep = 0.032f;
    InternedString ribbonMaterial;
    float tileScale = 1.0f;
    bool fixedTexcoords = false;
    bool texcoordsRelativeToDistance = false;
};

/// One vertex of a ribbon's strip, as the ribbon layout lays it out.
struct RibbonVertex
{
    Point3F position;
    std::uint8_t color[4];
    Point3F normal;
    float texCoord0[2];
    float texCoord1[2];
};
static_assert(sizeof(RibbonVertex) == 44, "a ribbon vertex is 44 bytes");

class Ribbon : public GameBase
{
    using Parent = GameBase;

public:
    static ConcreteClassRep<Ribbon> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    Ribbon();
    ~Ribbon() override;

    /// Fails without a "ClientMissionCleanup" group; a missing material is
    /// a warning, and the ribbon then collects points but draws nothing.
    bool onAdd() override;
    void onRemove() override;
    /// Takes only a RibbonData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    void prepareRender(SceneRenderState* state) override;
    /// Fades a retired ribbon and schedules its deletion.
    void processTick(const Move* move) override;
    void interpolateTick(float) override {}
    void advanceTime(float) override {}

    /// Adds the owner's newest position; transform is its object-to-world.
    void pushTrailPoint(const Point3F& position, const MatrixF& transform);
    /// The owner is done: the ribbon fades (when its datablock asks) and
    /// deletes itself. The owner must only drop its reference.
    void retire();
    /// How many points exceed the datablock's limit.
    std::uint32_t excessSegmentCount() const;
    /// Fills fresh buffers from the trail, seen from cameraPosition.
    void buildGeometry(const Point3F& cameraPosition);

    /// The two triangles of each of the points - 1 quads, 6 indices each.
    static void writeStripIndices(std::uint16_t* out, std::size_t points);
    /// The layout of RibbonVertex, shared by every ribbon.
    static const GFXVertexLayout* getVertexLayout();

    RibbonData* getRibbonData() const { return mRibbonData; }
    const std::vector<Point3F>& getPoints() const { return mSegmentPoints; }
    float getTravelledDistance() const { return mTravelledDistance; }
    std::uint32_t getDroppedCount() const { return mSegmentsDropped; }
    bool isRetired() const { return mDeleteOnEnd; }
    bool isDeletionScheduled() const { return mDeleteScheduled; }
    float getFadeValue() const { return mFadeOut; }
    bool isGeometryDirty() const { return mUpdateBuffers; }
    BaseMatInstance* getMaterialInstance() const { return mRibbonMat.get(); }
    const GFXVertexBufferRef& getVertexBuffer() const { return mVerts; }
    const GFXPrimitiveBufferRef& getIndexBuffer() const { return mPrimBuffer; }

private:
    RibbonData* mRibbonData = nullptr;
    std::vector<Point3F> mSegmentPoints;
    float mTravelledDistance = 0.0f;
    std::uint32_t mSegmentsDropped = 0;
    std::uint32_t mSegmentIdx = 0;
    bool mUpdateBuffers = true;
    bool mDeleteOnEnd = false;
    bool mDeleteScheduled = false;
    bool mUseFadeOut = false;
    float mFadeAwayStep = 1.0f;
    float mFadeOut = 1.0f;
    std::unique_ptr<BaseMatInstance> mRibbonMat;
    GFXVertexBufferRef mVerts;
    GFXPrimitiveBufferRef mPrimBuffer;
};

extern std::int32_t TypeRibbonDataRef;
extern std::int32_t TypeRibbonRef;
