// The foliage replicator: a level object whose clients scatter billboards
// over an elliptical ring around it, from a seed the server sends, and sort
// them into a quadtree of culling bins. All billboards go into one static
// vertex buffer and one index buffer, each leaf bin owning one contiguous
// index range; drawing (fxFoliageReplicator_render.cpp) culls the bins and
// draws one range per visible leaf. The server object only carries settings.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"
#include "core/util/tVector.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mRandom.h"
#include "math/viewFrustum.h"
#include "qnr/fx/fxShapeReplicator.h"
#include "scene/sceneObject.h"

class BaseMatInstance;
class DelegateRenderInst;
class GBitmap;
class SceneRenderState;
class ShaderData;

/// The foliage vertex: base position; corner offset across, light phase and
/// corner height; image coordinates; sway inputs.
struct GFXVertexFoliage
{
    Point3F point;
    Point3F normal;
    Point2F texCoord;
    Point2F texCoord2;

    static const GFXVertexLayout& layout();
};
static_assert(sizeof(GFXVertexFoliage) == 40, "the foliage vertex is 40 bytes");

/// One billboard while it is placed.
struct fxFoliageItem
{
    MatrixF transform{true};
    float width = 0.0f;
    float height = 0.0f;
    Box3F box;
    bool flipped = false;
    float swayPhase = 0.0f;
    float swayTimeRatio = 0.0f;
    float lightPhase = 0.0f;
    float lightTimeRatio = 0.0f;
    bool written = false;
};

/// One node of the culling quadtree.
struct fxFoliageCullingBin
{
    std::int32_t level = 0;
    Box3F box;
    fxFoliageCullingBin* children[4] = {nullptr, nullptr, nullptr, nullptr};
    Vector<fxFoliageItem*> items;
    std::uint32_t startIndex = 0;
    std::uint32_t primitiveCount = 0;
};

/// The clipped camera frustum the bins are tested against.
struct fxFoliageViewVolume
{
    ViewFrustum frustum;
    Box3F box;
    float debugBoxHeight = 1.0f;
};

class fxFoliageReplicator : public SceneObject
{
    using Parent = SceneObject;

public:
    static ConcreteClassRep<fxFoliageReplicator> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    enum : std::uint32_t
    {
        ReplicationMask = 1u << 1,
    };
    /// Four vertices of every billboard must stay addressable by 16-bit indices.
    static constexpr std::uint32_t kMaxFoliageCount = 16384;
    static constexpr std::uint32_t kAlphaLookupSize = 1024;
    /// The most culling bins one placement may make.
    static constexpr std::uint32_t kMaxCullingBins = 262144;
    /// The phase and ratio constant (a little below 2 pi).
    static constexpr float kPhaseTurn = 6.2731853f;

    struct FieldData
    {
        bool mUseDebugInfo = false;
        float mDebugBoxHeight = 1.0f;
        std::uint32_t mSeed = 1376312589u;
        InternedString mFoliageFile;
        GFXTexHandle mFoliageTexture;
        std::uint32_t mFoliageCount = 10;
        std::uint32_t mFoliageRetries = 100;
        std::uint32_t mInnerRadiusX = 0;
        std::uint32_t mInnerRadiusY = 0;
        std::uint32_t mOuterRadiusX = 128;
        std::uint32_t mOuterRadiusY = 128;
        float mMinWidth = 1.0f;
        float mMaxWidth = 3.0f;
        float mMinHeight = 1.0f;
        float mMaxHeight = 5.0f;
        bool mFixAspectRatio = true;
        bool mFixSizeToMax = false;
        float mOffsetZ = 0.0f;
        bool mRandomFlip = true;
        bool mUseTrueBillboards = false;
        bool mUseCulling = true;
        std::uint32_t mCullResolution = 64;
        float mViewDistance = 50.0f;
        float mViewClosest = 1.0f;
        float mFadeInRegion = 10.0f;
        float mFadeOutRegion = 1.0f;
        float mAlphaCutoff = 0.2f;
        float mGroundAlpha = 1.0f;
        bool mSwayOn = false;
        bool mSwaySync = false;
        float mSwayMagnitudeSide = 0.1f;
        float mSwayMagnitudeFront = 0.2f;
        float mMinSwayTime = 3.0f;
        float mMaxSwayTime = 10.0f;
        bool mLightOn = false;
        bool mLightSync = false;
        float mMinLuminance = 0.7f;
        float mMaxLuminance = 1.0f;
        float mLightTime = 5.0f;
        bool mAllowOnTerrain = true;
        bool mAllowStatics = true;
        bool mAllowOnWater = false;
        bool mAllowWaterSurface = false;
        std::int32_t mAllowedTerrainSlope = 90;
        bool mHideFoliage = false;
        bool mShowPlacementArea = true;
        std::int32_t mPlacementBandHeight = 25;
        ColorF mPlaceAreaColour{0.4f, 0.0f, 0.8f, 1.0f};
    };

    /// What the last placement left: bins and billboard counts.
    struct Statistics
    {
        std::uint32_t cullingLevels = 0;
        std::uint32_t potentialBins = 0;
        std::uint32_t binsCreated = 0;
        std::uint32_t leafReferences = 0;
    };

    fxFoliageReplicator();
    ~fxFoliageReplicator() override;

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    /// Refuses, as a packet error, a foliage file outside the mounted roots
    /// and non-finite numbers; counts above their limits are lowered with a
    /// warning.
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void prepareRender(SceneRenderState* state) override;

    /// Client objects only; the callers check.
    void placeFoliage();
    void clearFoliage();
    void buildFoliageBuffers();

    // ---- Drawing (fxFoliageReplicator_render.cpp) ----

    void SetupShader();
    void renderObject(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMaterial);
    /// Fills the 1024-texel fade lookup from the fade fields.
    void buildAlphaLookup();
    /// The fade at texel i of the lookup, 0..1.
    float alphaAt(std::uint32_t texel) const;

    FieldData& fields() { return mFieldData; }
    const FieldData& fields() const { return mFieldData; }
    std::uint32_t getFoliageCount() const { return mCurrentFoliageCount; }
    const Vector<fxFoliageCullingBin*>& getBins() const { return mFoliageQuadTree; }
    const Vector<fxFoliageItem*>& getItems() const { return mReplicatedFoliage; }
    const Statistics& getStatistics() const { return mStats; }
    GFXVertexBuffer* getVertexBuffer() const { return mVertexBuffer.getPointer(); }
    GFXPrimitiveBuffer* getPrimitiveBuffer() const { return mPrimBuffer.getPointer(); }
    GBitmap* getAlphaLookup() const { return mAlphaLookup; }
    GFXShader* getShader() const { return mShader.getPointer(); }
    bool isPlaced() const { return mClientReplicationStarted; }
    void setPlaced(bool placed) { mClientReplicationStarted = placed; }
    float getGlobalSwayPhase() const { return mGlobalSwayPhase; }
    float getGlobalSwayTimeRatio() const { return mGlobalSwayTimeRatio; }
    float getGlobalLightPhase() const { return mGlobalLightPhase; }
    float getGlobalLightTimeRatio() const { return mGlobalLightTimeRatio; }
    /// The billboards the buffers hold: the quads written.
    std::uint32_t getWrittenCount() const { return mWrittenCount; }

    /// Places every client replicator of "fxFoliageSet".
    static void startFoliageReplication();

private:
    void buildCullingBin(fxFoliageCullingBin* parent, const Vector<fxFoliageItem*>& candidates,
                         std::uint32_t quadrant);
    void onGhostAlwaysDone();
    void drawCullingBins(fxFoliageCullingBin* bin, bool debug);
    void drawBinBox(const Box3F& box, const ColorF& colour);
    void loadFoliageTexture(const char* caller, std::int32_t line);
    void buildStateBlocks();
    void writeQuad(GFXVertexFoliage* at, const fxFoliageItem& item) const;

    ReplicatorRings mRings;
    bool mClientReplicationStarted = false;
    std::uint32_t mCurrentFoliageCount = 0;
    Vector<fxFoliageCullingBin*> mFoliageQuadTree;
    Vector<fxFoliageItem*> mReplicatedFoliage;
    fxFoliageViewVolume mViewVolume;
    GFXVertexBufferRef mVertexBuffer;
    GFXPrimitiveBufferRef mPrimBuffer;
    StrongRef<GFXShader> mShader;
    ShaderData* mShaderData = nullptr;
    GBitmap* mAlphaLookup = nullptr;
    MRandomLCG mRandomGen;
    float mFadeInGradient = 0.0f;
    float mFadeOutGradient = 0.0f;
    std::int32_t mLastRenderTime = 0;
    float mGlobalSwayPhase = 0.0f;
    float mGlobalSwayTimeRatio = 0.0f;
    float mGlobalLightPhase = 0.0f;
    float mGlobalLightTimeRatio = 0.0f;
    Statistics mStats;
    std::uint32_t mWrittenCount = 0;
    GFXTexHandle mAlphaTexture;
    GFXStateBlockRef mFoliageStateBlock;
    GFXStateBlockRef mDebugStateBlock;
    StrongRef<GFXShaderConstBuffer> mFoliageShaderConsts;
    GFXShaderConstHandle* mFoliageShaderProjectionSC = nullptr;
    GFXShaderConstHandle* mFoliageShaderWorldSC = nullptr;
    GFXShaderConstHandle* mFoliageShaderGlobalSwayPhaseSC = nullptr;
    GFXShaderConstHandle* mFoliageShaderSwayMagnitudeSideSC = nullptr;
    GFXShaderConstHandle* mFoliageShaderSwayMagnitudeFrontSC = nullptr;
    GFXShaderConstHandle* mFoliageShaderGlobalLightPhaseSC = nullptr;
    GFXShaderConstHandle* mFoliageShaderLuminanceMagnitudeSC = nullptr;
    GFXShaderConstHandle* mFoliageShaderLuminanceMidpointSC = nullptr;
    GFXShaderConstHandle* mFoliageShaderDistanceRangeSC = nullptr;
    GFXShaderConstHandle* mFoliageShaderCameraPosSC = nullptr;
    GFXShaderConstHandle* mFoliageShaderTrueBillboardSC = nullptr;
    GFXShaderConstHandle* mFoliageShaderGroundAlphaSC = nullptr;
    GFXShaderConstHandle* mFoliageShaderAmbientColorSC = nullptr;
    GFXShaderConstHandle* mDiffuseTextureSC = nullptr;
    GFXShaderConstHandle* mAlphaMapTextureSC = nullptr;
    bool mDirty = true;
    bool mSubscribed = false;
    FieldData mFieldData;
};

extern std::int32_t TypefxFoliageReplicatorRef;
