// The shape replicator: a level object that scatters copies of one shape over
// an elliptical ring around itself. Positions, rotations and scales come from
// a seeded generator and vertical ray casts, so the server sends only the
// settings and every client builds the same layout. The server builds copies
// of its own only when asked to (Interactions), so that they collide there.
// In the editor it draws its inner and outer rings as turning bands.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxStateBlock.h"
#include "math/mColor.h"
#include "math/mPoint3.h"
#include "math/mRandom.h"
#include "qnr/shapes/tsStatic.h"
#include "scene/sceneObject.h"

class BaseMatInstance;
class BitStream;
class DelegateRenderInst;
class SceneContainer;
class SceneRenderState;
class TSShape;

/// One copy a replicator made: a static model that lives on one side only
/// and is never saved or sent.
class fxShapeReplicatedStatic : public TSStatic
{
    using Parent = TSStatic;

public:
    static ConcreteClassRep<fxShapeReplicatedStatic> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// The plain scene version: the render transform follows at once.
    void setTransform(const MatrixF& transform) override;
    void touchNetFlags(std::uint32_t flags, bool set = true)
    {
        setNetFlags(set ? getNetFlags() | flags : getNetFlags() & ~flags);
    }
    TSShape* getShape() const;
};

/// Placement limits shared by the replicators: the largest counts a peer may
/// send.
namespace ReplicatorLimits
{
constexpr std::uint32_t kMaxShapeCount = 65535;
constexpr std::uint32_t kMaxRetries = 65535;
/// The ray of every placement try runs from this height down to its negative.
constexpr float kRayHeight = 2000.0f;
/// 2 pi as the placement angles use it.
constexpr float kPlacementTurn = 6.2831855f;
} // namespace ReplicatorLimits

/// One vertical placement ray for the replicators: the hit of the first try
/// that the object types and the slope allow.
struct ReplicatorSurfaceRules
{
    bool allowOnTerrain = true;
    bool allowOnStatics = true;
    bool allowOnWater = false;
    bool allowWaterSurface = false;
    std::int32_t allowedSlope = 90;
};

/// A float of a peer's update that must be finite.
bool readReplicatorFloat(BitStream* stream, float* value);
/// A peer's transform; false when it is short or not finite.
bool readReplicatorTransform(BitStream* stream, MatrixF* transform);
/// A static index buffer of quads (4q, 4q+1, 4q+2), (4q+2, 4q+3, 4q); left
/// empty without a device.
void fillQuadIndexBuffer(GFXPrimitiveBufferRef& buffer, std::uint32_t quads, const char* description);

/// Casts down through (x, y) in container; true with point and normal when
/// the hit is allowed by rules.
bool findReplicatorSurface(SceneContainer& container, float x, float y, const ReplicatorSurfaceRules& rules,
                           Point3F* point, Point3F* normal);

/// The editor rings of a replicator: the shared part of the shape and foliage
/// replicators' drawing.
struct ReplicatorRings
{
    std::uint32_t angle = 0;
    GFXStateBlockRef stateBlock;

    /// Draws the outer and inner rings in frame (gEditingMission and show only)
    /// and advances the angle by one degree per millisecond.
    void draw(float elapsed, bool show, const MatrixF& frame, std::uint32_t innerX, std::uint32_t innerY,
              std::uint32_t outerX, std::uint32_t outerY, std::int32_t height, const ColorF& colour);
    void drawRing(float rx, float ry, std::int32_t height, const ColorF& colour) const;
};

class fxShapeReplicator : public SceneObject
{
    using Parent = SceneObject;

public:
    static ConcreteClassRep<fxShapeReplicator> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    enum : std::uint32_t
    {
        ReplicationMask = 1u << 1,
    };

    struct FieldData
    {
        std::uint32_t mSeed = 1376312589u;
        InternedString mShapeFile;
        std::uint32_t mShapeCount = 10;
        std::uint32_t mShapeRetries = 100;
        Point3F mShapeScaleMin{1, 1, 1};
        Point3F mShapeScaleMax{1, 1, 1};
        Point3F mShapeRotateMin{0, 0, 0};
        Point3F mShapeRotateMax{0, 0, 0};
        std::uint32_t mInnerRadiusX = 0;
        std::uint32_t mInnerRadiusY = 0;
        std::uint32_t mOuterRadiusX = 100;
        std::uint32_t mOuterRadiusY = 100;
        std::int32_t mOffsetZ = 0;
        bool mAllowOnTerrain = true;
        bool mAllowStatics = true;
        bool mAllowOnWater = false;
        std::int32_t mAllowedTerrainSlope = 90;
        bool mAlignToTerrain = false;
        bool mAllowWaterSurface = false;
        Point3F mTerrainAlignment{1, 1, 1};
        bool mInteractions = true;
        bool mHideReplications = false;
        bool mShowPlacementArea = true;
        std::int32_t mPlacementBandHeight = 25;
        ColorF mPlaceAreaColour{0.4f, 0.0f, 0.8f, 1.0f};
    };

    fxShapeReplicator();
    ~fxShapeReplicator() override;

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    /// Refuses, as a packet error, a shape file outside the mounted roots and
    /// non-finite numbers; counts above their limits are lowered with a warning.
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void prepareRender(SceneRenderState* state) override;

    void placeShapes();
    void clearShapes();
    void rebuildShapes();
    void drawPlacementRings(float elapsed);

    FieldData& fields() { return mFieldData; }
    const FieldData& fields() const { return mFieldData; }
    std::uint32_t getPlacedCount() const { return mCurrentShapeCount; }
    const Vector<fxShapeReplicatedStatic*>& getCopies() const { return mReplicatedShapes; }
    std::uint32_t getRingAngle() const { return mRings.angle; }
    std::int32_t getLastRenderTime() const { return mLastRenderTime; }

    /// Rebuilds every client replicator of "fxReplicatorSet".
    static void startClientReplication();

private:
    void renderObject(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMaterial);
    void onGhostAlwaysDone() { rebuildShapes(); }
    /// The registered name for messages; empty for none.
    const char* objectName() const { return getName().isNull() ? "" : getName().c_str(); }

    ReplicatorRings mRings;
    std::uint32_t mCurrentShapeCount = 0;
    Vector<fxShapeReplicatedStatic*> mReplicatedShapes;
    MRandomLCG mRandomGen;
    std::int32_t mLastRenderTime = 0;
    bool mSubscribed = false;
    FieldData mFieldData;
};

extern std::int32_t TypefxShapeReplicatorRef;
extern std::int32_t TypefxShapeReplicatedStaticRef;
