// Ground cover: small elements (billboards and optional shapes of up to 8
// types) that each client generates over the terrain around the camera, in
// a square grid of cells that follows it. Every cell is seeded from the
// object's seed and the cell's absolute grid coordinates, so every client
// makes the same cover and a cell that returns is made identically. The
// server object only holds and sends the settings.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "math/mRect.h"
#include "math/viewFrustum.h"
#include "scene/sceneObject.h"

class BaseMatInstance;
class DelegateRenderInst;
class SceneRenderState;
class TerrainBlock;
class TSShapeInstance;

/// One element of a cell: a billboard or a shape.
struct CoverElement
{
    Point3F position;
    Point3F normal;
    /// A shape's scale on all axes; a billboard's signed width and height.
    Point3F size;
    float rotation = 0.0f;
    std::uint32_t type = 0;
    float windAmplitude = 0.0f;
    Box3F worldBox;
    ColorF colour{1.0f, 1.0f, 1.0f, 1.0f};
};

/// One square of the grid and the elements made in it.
struct CoverCell
{
    Point2I index{0, 0};
    Box3F box;
    Box3F renderBounds;
    Vector<CoverElement> billboards;
    Vector<CoverElement> shapes;
    Vector<GFXVertexBufferRef> vertexBuffers;
    /// One draw record per vertex buffer.
    Vector<GFXPrimitiveRecord> primitives;
    bool dirty = true;

    /// The billboards in batches of at most kMaxBatch, four vertices each.
    void fillBillboardBuffers();
    void submitBillboards(SceneRenderState* state, BaseMatInstance* material, GFXPrimitiveBufferRef* indices);

    /// Four vertices of every billboard of a batch stay within 16-bit indices.
    static constexpr std::uint32_t kMaxBatch = 16383;
};

/// The billboard vertex: position, normal, colour with the corner number in
/// its fourth byte, and (signed width, height, type, wind weight).
struct CoverVertex
{
    Point3F point;
    Point3F normal;
    std::uint8_t color[4];
    float params[4];
};
static_assert(sizeof(CoverVertex) == 44, "the cover vertex is 44 bytes");

/// The billboard vertex the ground cover's material is made for.
const GFXVertexLayout& getCoverVertexFormat();

class GroundCover : public SceneObject
{
    using Parent = SceneObject;

public:
    static ConcreteClassRep<GroundCover> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }
    static void consoleInit();

    static constexpr std::uint32_t MAX_COVERTYPES = 8;
    /// The largest grid and element counts a peer may send.
    static constexpr std::int32_t kMaxGridSize = 128;
    static constexpr std::int32_t kMaxElements = 1000000;

    GroundCover();
    ~GroundCover() override;

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    /// Refuses, as a packet error, a shape file outside the mounted roots and
    /// non-finite numbers; counts above their limits are lowered with a warning.
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    /// Moves the grid with the frustum's position and builds missing cells:
    /// one per call while the camera moves smoothly, all visible ones after
    /// a jump.
    void _updateCells(ViewFrustum& frustum);
    CoverCell* _buildCell(const Point2I& index, const Box3F& box, std::uint32_t count,
                          std::uint32_t cellSeed);
    void _recycleCells();
    void _onTerrainChanged(std::uint32_t kind, TerrainBlock* terrain, const Point2I& minPoint,
                           const Point2I& maxPoint);

    // ---- Drawing (groundCover_render.cpp) ----

    /// Billboards, shapes and debug boxes of one pass; in a diffuse pass the
    /// grid first follows the camera.
    void prepareRender(SceneRenderState* state) override;
    void _renderCellBoxes(DelegateRenderInst* inst, SceneRenderState* state,
                          BaseMatInstance* overrideMaterial);
    /// The right and billboard up vectors for a camera looking along forward.
    void computeCameraVectors(const Point3F& forward);

    /// Values of the current pass for the shader's constants.
    const Point2F& getFadeParams() const { return mFadeParams; }
    const Point3F& getGustInfo() const { return mGustInfo; }
    const Point2F& getTurbulenceInfo() const { return mTurbInfo; }
    const Point3F& getCameraRight() const { return mCameraRight; }
    const Point3F& getCameraUp() const { return mCameraUp; }
    const ViewFrustum& getCullingFrustum() const { return mCuller; }

    // ---- State ----
    const Vector<CoverCell*>& getGrid() const { return mCellGrid; }
    std::uint32_t getCellStoreSize() const { return mAllocCells.size(); }
    std::uint32_t getFreeCellCount() const { return mFreeCells.size(); }
    float getNormalizedProbability(std::uint32_t type) const { return mNormalizedProbability[type]; }
    float getBillboardAspect(std::uint32_t type) const { return mBillboardAspectScales[type]; }
    TSShapeInstance* getShapeInstance(std::uint32_t type) const { return mShapeInstances[type].get(); }
    BaseMatInstance* getMaterialInstance() const { return mMatInst.get(); }
    const Point2I& getGridOrigin() const { return mGridIndex; }
    GFXPrimitiveBuffer* getIndexBuffer() const { return mPrimBuffer.getPointer(); }

    // ---- Fields ----
    String mMaterialName;
    float mRadius = 200.0f;
    float mFadeRadius = 50.0f;
    float mReflectRadiusScale = 0.25f;
    std::int32_t mGridSize = 7;
    float mZOffset = 0.0f;
    std::int32_t mRandomSeed = 1;
    std::int32_t mMaxPlacement = 1000;
    float mMaxBillboardTiltAngle = 90.0f;
    float mShapeCullRadius = 75.0f;
    bool mShapesCastShadows = true;

    RectF mBillboardRects[MAX_COVERTYPES];
    InternedString mShapeFilenames[MAX_COVERTYPES];
    InternedString mLayer[MAX_COVERTYPES];
    bool mInvertLayer[MAX_COVERTYPES] = {};
    float mProbability[MAX_COVERTYPES] = {};
    float mSizeMin[MAX_COVERTYPES];
    float mSizeMax[MAX_COVERTYPES];
    float mSizeExponent[MAX_COVERTYPES];
    float mWindScale[MAX_COVERTYPES];
    float mMaxSlope[MAX_COVERTYPES] = {};
    float mMinElevation[MAX_COVERTYPES];
    float mMaxElevation[MAX_COVERTYPES];
    std::int32_t mMinClumpCount[MAX_COVERTYPES];
    std::int32_t mMaxClumpCount[MAX_COVERTYPES];
    float mClumpCountExponent[MAX_COVERTYPES];
    float mClumpRadius[MAX_COVERTYPES];

    Point2F mWindDirection{1.0f, 0.0f};
    float mWindGustLength = 20.0f;
    float mWindGustFrequency = 0.5f;
    float mWindGustStrength = 0.5f;
    float mWindTurbulenceFrequency = 1.2f;
    float mWindTurbulenceStrength = 0.125f;

    bool mDebugLockFrustum = false;
    bool mDebugRenderCells = false;
    bool mDebugNoBillboards = false;
    bool mDebugNoShapes = false;

    static float smDensityScale;
    static std::int32_t smStatRenderedCells;
    static std::int32_t smStatRenderedBillboards;
    static std::int32_t smStatRenderedBatches;
    static std::int32_t smStatRenderedShapes;

private:
    void _initMaterial();
    void _initShapes();
    void _deleteShapes();
    void _setupGrid(std::uint32_t cellCount, std::uint32_t perCellCount);
    void _deleteCells();

    float mBillboardAspectScales[MAX_COVERTYPES] = {};
    float mNormalizedProbability[MAX_COVERTYPES] = {};
    std::unique_ptr<TSShapeInstance> mShapeInstances[MAX_COVERTYPES];
    std::unique_ptr<BaseMatInstance> mMatInst;
    Vector<CoverCell*> mAllocCells;
    Vector<CoverCell*> mFreeCells;
    Vector<CoverCell*> mCellGrid;
    Vector<CoverCell*> mScratchGrid;
    Point2I mGridIndex;
    std::int32_t mLastPerCellCount = -1;
    ViewFrustum mCuller;
    GFXPrimitiveBufferRef mPrimBuffer;
    bool mSubscribed = false;
    Point2F mFadeParams{0.0f, 0.0f};
    Point3F mGustInfo{0.0f, 0.0f, 0.0f};
    Point2F mTurbInfo{0.0f, 0.0f};
    Point3F mCameraRight{1.0f, 0.0f, 0.0f};
    Point3F mCameraUp{0.0f, 0.0f, 1.0f};
};

extern std::int32_t TypeGroundCoverRef;
