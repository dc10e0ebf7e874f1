// Ground cover: class records, fields and variables, the ghost update, the
// material and shapes, the grid that follows the camera, the seeded build of
// one cell and the reaction to terrain changes.
#include "qnr/fx/groundCover.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/fileSystemFunctions.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialManager.h"
#include "math/mRandom.h"
#include "math/mathTypes.h"
#include "qnr/fx/fxShapeReplicator.h"
#include "qnr/shapes/tsStatic.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "shadergen/featureSet.h"
#include "sim/netConnection.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr const char* kGroundCoverDoc =
    "@brief Covers the ground in a field of objects (IE: Grass, Flowers, etc).@ingroup Foliage\n";

SimObjectRefConsoleBaseType<GroundCover> gTypeGroundCoverRef(&TypeGroundCoverRef, "TypeGroundCoverRef");

float coverFraction(float s)
{
    return s - std::floor(s);
}

using CoverTerrainDelegate = Delegate<void(std::uint32_t, TerrainBlock*, const Point2I&, const Point2I&)>;
} // namespace

std::int32_t TypeGroundCoverRef = -1;
// Multiplies the element budget in _updateCells on each call. A change that alters the count per
// cell makes the next call set the grid up again. With maxElements 1000 and gridSize 10, a scale
// of 1 gives 10 elements a cell and 0.5 gives 5.
float GroundCover::smDensityScale = 1.0f;
std::int32_t GroundCover::smStatRenderedCells = 0;
std::int32_t GroundCover::smStatRenderedBillboards = 0;
std::int32_t GroundCover::smStatRenderedBatches = 0;
std::int32_t GroundCover::smStatRenderedShapes = 0;

// The layout is built once, on the first call, and then lives as long as the program.
// _initMaterial hands its address to the material instance, so it must not become a temporary.
const GFXVertexLayout& getCoverVertexFormat()
{
    static const GFXVertexLayout sLayout = []
    {
        GFXVertexLayout layout;
        layout.addElement("POSITION", GFXDeclType_Float3);
        layout.addElement("NORMAL", GFXDeclType_Float3);
        layout.addElement("COLOR", GFXDeclType_Color);
        layout.addElement("TEXCOORD", GFXDeclType_Float4, 0);
        return layout;
    }();
    return sLayout;
}

ConcreteClassRep<GroundCover> GroundCover::sClassRep("GroundCover", "TypeGroundCover",
                                                     &SceneObject::sClassRep, "", kGroundCoverDoc,
                                                     AbstractClassRep::GameGroupMask,
                                                     AbstractClassRep::NetObjectKind);

const EngineTypeInfo* GroundCover::staticGetType()
{
    // Built on the first call rather than at static initialization. The argument
    // SceneObject::staticGetType() makes sure that the parent's type info exists before this one
    // refers to it.
    static EngineAPI::Lasting<EngineClassTypeInfo<GroundCover, _Private::_ConcreteClassBase<GroundCover>>>
        sType("GroundCover", &EngineExportScope::root(), kGroundCoverDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GroundCover::getType() const
{
    return staticGetType();
}

// Fields are registered by offset and no limits are given here. The code that uses a value has to
// cope with odd ones: _updateCells raises gridSize to at least 2, and _buildCell raises the
// smallest clump count to at least 1.
void GroundCover::initPersistFields()
{
    using G = GroundCover;
    // The element count given with each per-type field. It has to match the length of the member
    // arrays, since elements are reached by offset from the first.
    constexpr std::int32_t n = MAX_COVERTYPES;
    beginFieldGroup("GroundCover General");
    addTypedField("material", TypeMaterialName, fieldOffset(&G::mMaterialName),
                  "Material used by all GroundCover segments.");
    addTypedField("radius", TypeF32, fieldOffset(&G::mRadius),
                  "Outer generation radius from the current camera position.");
    addTypedField("dissolveRadius", TypeF32, fieldOffset(&G::mFadeRadius),
                  "This is less than or equal to radius and defines when fading of cover elements begins.");
    addTypedField("reflectScale", TypeF32, fieldOffset(&G::mReflectRadiusScale),
                  "Scales the various culling radii when rendering a reflection. Typically for water.");
    addTypedField("gridSize", TypeS32, fieldOffset(&G::mGridSize),
                  "The number of cells per axis in the grid.");
    addTypedField("zOffset", TypeF32, fieldOffset(&G::mZOffset),
                  "Offset along the Z axis to render the ground cover.");
    addTypedField("seed", TypeS32, fieldOffset(&G::mRandomSeed),
                  "This RNG seed is saved and sent to clients for generating the same cover.");
    addTypedField("maxElements", TypeS32, fieldOffset(&G::mMaxPlacement),
                  "The maximum amount of cover elements to include in the grid at any one time.");
    addTypedField("maxBillboardTiltAngle", TypeF32, fieldOffset(&G::mMaxBillboardTiltAngle),
                  "The maximum amout of degrees the billboard will tilt down to match the camera.");
    addTypedField("shapeCullRadius", TypeF32, fieldOffset(&G::mShapeCullRadius),
                  "This is the distance at which DTS elements are  completely culled out.");
    addTypedField("shapesCastShadows", TypeBool, fieldOffset(&G::mShapesCastShadows),
                  "Whether DTS elements should cast shadows or not.");
    endFieldGroup("GroundCover General");

    beginFieldArray("Types", n);
    addTypedField("billboardUVs", TypeRectUV, fieldOffset(&G::mBillboardRects), n,
                  "Subset material UV coordinates for this cover billboard.");
    addTypedField("shapeFilename", TypeFilename, fieldOffset(&G::mShapeFilenames), n,
                  "The cover shape filename. [Optional]");
    addTypedField("layer", TypeTerrainMaterialName, fieldOffset(&G::mLayer), n,
                  "Terrain material name to limit coverage to, or blank to not limit.");
    addTypedField("invertLayer", TypeBool, fieldOffset(&G::mInvertLayer), n,
                  "Indicates that the terrain material index given in 'layer' is an exclusion mask.");
    addTypedField("probability", TypeF32, fieldOffset(&G::mProbability), n,
                  "The probability of one cover type verses another (relative to all cover types).");
    addTypedField("sizeMin", TypeF32, fieldOffset(&G::mSizeMin), n,
                  "The minimum random size for each cover type.");
    addTypedField("sizeMax", TypeF32, fieldOffset(&G::mSizeMax), n,
                  "The maximum random size of this cover type.");
    addTypedField("sizeExponent", TypeF32, fieldOffset(&G::mSizeExponent), n,
                  "An exponent used to bias between the minimum and maximum random sizes.");
    addTypedField("windScale", TypeF32, fieldOffset(&G::mWindScale), n, "The wind effect scale.");
    addTypedField("maxSlope", TypeF32, fieldOffset(&G::mMaxSlope), n,
                  "The maximum slope angle in degrees for placement.");
    addTypedField("minElevation", TypeF32, fieldOffset(&G::mMinElevation), n,
                  "The minimum world space elevation for placement.");
    addTypedField("maxElevation", TypeF32, fieldOffset(&G::mMaxElevation), n,
                  "The maximum world space elevation for placement.");
    addTypedField("minClumpCount", TypeS32, fieldOffset(&G::mMinClumpCount), n,
                  "The minimum amount of elements in a clump.");
    addTypedField("maxClumpCount", TypeS32, fieldOffset(&G::mMaxClumpCount), n,
                  "The maximum amount of elements in a clump.");
    addTypedField(
        "clumpExponent", TypeF32, fieldOffset(&G::mClumpCountExponent), n,
        "An exponent used to bias between the minimum and maximum clump counts for a particular clump.");
    addTypedField("clumpRadius", TypeF32, fieldOffset(&G::mClumpRadius), n, "The maximum clump radius.");
    endFieldArray("Types");

    beginFieldGroup("GroundCover Wind");
    addTypedField("windDirection", TypePoint2F, fieldOffset(&G::mWindDirection),
                  "The direction of the wind.");
    addTypedField("windGustLength", TypeF32, fieldOffset(&G::mWindGustLength),
                  "The length in meters between peaks in the wind gust.");
    addTypedField("windGustFrequency", TypeF32, fieldOffset(&G::mWindGustFrequency),
                  "Controls how often the wind gust peaks per second.");
    addTypedField("windGustStrength", TypeF32, fieldOffset(&G::mWindGustStrength),
                  "The maximum distance in meters that the peak wind  gust will displace an element.");
    addTypedField("windTurbulenceFrequency", TypeF32, fieldOffset(&G::mWindTurbulenceFrequency),
                  "Controls the overall rapidity of the wind turbulence.");
    addTypedField("windTurbulenceStrength", TypeF32, fieldOffset(&G::mWindTurbulenceStrength),
                  "The maximum distance in meters that the turbulence can displace a ground cover element.");
    endFieldGroup("GroundCover Wind");

    beginFieldGroup("GroundCover Debug");
    addTypedField("lockFrustum", TypeBool, fieldOffset(&G::mDebugLockFrustum),
                  "Debug parameter for locking the culling frustum which will freeze the cover generation.");
    addTypedField("renderCells", TypeBool, fieldOffset(&G::mDebugRenderCells),
                  "Debug parameter for displaying the grid cells.");
    addTypedField("noBillboards", TypeBool, fieldOffset(&G::mDebugNoBillboards),
                  "Debug parameter for turning off billboard rendering.");
    addTypedField("noShapes", TypeBool, fieldOffset(&G::mDebugNoShapes),
                  "Debug parameter for turning off shape rendering.");
    endFieldGroup("GroundCover Debug");

    Parent::registerFields();
}

void GroundCover::consoleInit()
{
    // The variables are bound to the addresses of the statics, which are shared by all ground
    // covers, so the density scale applies to every cover at once.
    Con::addVariable("$pref::GroundCover::densityScale", TypeF32, &smDensityScale,
                     "A global LOD scalar which can reduce the overall density of placed GroundCover.\n"
                     "@ingroup Foliage\n");
    Con::addVariable("$GroundCover::renderedCells", TypeS32, &smStatRenderedCells,
                     "Stat for number of rendered cells.\n@ingroup Foliage\n");
    Con::addVariable("$GroundCover::renderedBillboards", TypeS32, &smStatRenderedBillboards,
                     "Stat for number of rendered billboards.\n@ingroup Foliage\n");
    Con::addVariable("$GroundCover::renderedBatches", TypeS32, &smStatRenderedBatches,
                     "Stat for number of rendered billboard batches.\n@ingroup Foliage\n");
    Con::addVariable("$GroundCover::renderedShapes", TypeS32, &smStatRenderedShapes,
                     "Stat for number of rendered shapes.\n@ingroup Foliage\n");
}

// The starting grid index is a value that no real origin can reach, because _updateCells accepts
// only cell numbers below 2^30 in size. The first update therefore counts as a jump and fills the
// whole visible grid in one call.
GroundCover::GroundCover()
    : mGridIndex(0x7FFFFFFF, 0x7FFFFFFF), mCuller(false, -1.0f, 1.0f, 1.0f, -1.0f, 0.1f, 1.0f, MatrixF(true))
{
    setTypeMask(getTypeMask() | StaticObjectType | StaticShapeObjectType);
    // Cover follows the camera and has no place of its own, so the object is ghosted to clients
    // regardless of where they are.
    mNetFlags |= Ghostable | ScopeAlways;
    // Neutral defaults: the whole texture as the billboard, size 1, no bias from the exponents,
    // clumps of one element, and elevation limits wide enough not to matter on ordinary terrain.
    for (std::uint32_t t = 0; t < MAX_COVERTYPES; ++t)
    {
        mBillboardRects[t] = RectF(0.0f, 0.0f, 1.0f, 1.0f);
        mSizeMin[t] = 1.0f;
        mSizeMax[t] = 1.0f;
        mSizeExponent[t] = 1.0f;
        mWindScale[t] = 1.0f;
        mMinElevation[t] = -99999.0f;
        mMaxElevation[t] = 99999.0f;
        mMinClumpCount[t] = 1;
        mMaxClumpCount[t] = 1;
        mClumpCountExponent[t] = 1.0f;
        mClumpRadius[t] = 1.0f;
    }
}

// Cells are held by raw pointer, so they have to be deleted here if onRemove has not done it.
// After onRemove the lists are empty and this does nothing.
GroundCover::~GroundCover()
{
    _deleteCells();
}

// ---- Life cycle ---------------------------------------------------------------------

bool GroundCover::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The bounds are global because cells are built around whatever camera looks at them, so no
    // fixed box could hold the cover.
    setGlobalBounds();
    updateWorldBox();
    // Only the client builds cells, so only it needs the material, the shapes and news of terrain
    // changes. The server object just holds the settings and sends them.
    if (isClientObject())
    {
        _initMaterial();
        _initShapes();
        TerrainBlock::smUpdateSignal.subscribe(
            CoverTerrainDelegate::fromMethod<&GroundCover::_onTerrainChanged>(this), 0.5f);
        mSubscribed = true;
    }
    if (!getSceneManager())
        addToScene();
    return true;
}

void GroundCover::onRemove()
{
    Parent::onRemove();
    _deleteCells();
    _deleteShapes();
    // The signal holds a delegate to this object and would call it after its deletion if the
    // subscription stayed. The flag is needed because server objects, and objects whose onAdd
    // failed, did not subscribe.
    if (mSubscribed)
        TerrainBlock::smUpdateSignal.removeDelegate(
            CoverTerrainDelegate::fromMethod<&GroundCover::_onTerrainChanged>(this));
    mSubscribed = false;
    if (getSceneManager())
        removeFromScene();
}

// mAllocCells is the only owner. The free list and both grids point to the same cells, so cells
// are deleted through that one list and the others are merely cleared. Deleting through a second
// list would free a cell twice.
void GroundCover::_deleteCells()
{
    for (CoverCell* cell : mAllocCells)
        delete cell;
    mAllocCells.clear();
    mFreeCells.clear();
    mCellGrid.clear();
    mScratchGrid.clear();
    mPrimBuffer = nullptr;
}

void GroundCover::inspectPostApply()
{
    Parent::inspectPostApply();
    // Marking all bits includes bit 0, the one packUpdate tests, so an edit in the inspector sends
    // the complete settings again.
    markDirtyBits(0xFFFFFFFFu);
}

// Builds the material instance from the named material, or from WarningMaterial if the name is
// empty or unknown. If neither exists, mMatInst stays empty, and _setupGrid then assumes a square
// texture. It can be called again at any time, since the old instance is dropped first.
void GroundCover::_initMaterial()
{
    mMatInst.reset();
    MaterialManager* materials = MaterialManager::get();
    Material* material = nullptr;
    if (!mMaterialName.isEmpty())
    {
        material = dynamic_cast<Material*>(Sim::lookupObject(mMaterialName.c_str()));
        if (!material)
            Con::errorLine("GroundCover::_initMaterial - Material %s was not found.",
                           NetConnection::printablePeerText(mMaterialName.c_str()).c_str());
    }
    if (material)
        mMatInst.reset(material->createMatInstance());
    else if (auto* warning = dynamic_cast<BaseMaterialDefinition*>(Sim::lookupObject("WarningMaterial")))
        mMatInst.reset(warning->createMatInstance());
    if (!mMatInst)
        return;
    MaterialFeatureSet features;
    if (materials)
        features = materials->getDefaultFeatures();
    features.insert(MFT_Foliage);
    // The user object is attached before init, so that it is already in place while init sets up
    // the instance with the foliage feature.
    mMatInst->setUserObject(static_cast<SimObject*>(this));
    mMatInst->init(features, &getCoverVertexFormat());
}

// Elements in cells store their type number and not a pointer to an instance, so instances can be
// replaced here without touching the cells.
void GroundCover::_deleteShapes()
{
    for (auto& instance : mShapeInstances)
        instance.reset();
}

// Loads one shape instance per type that names a file. A type whose name is empty or whose file
// fails to load keeps a null instance, and _buildCell then makes billboards of it instead of
// shapes.
void GroundCover::_initShapes()
{
    _deleteShapes();
    for (std::uint32_t t = 0; t < MAX_COVERTYPES; ++t)
    {
        const char* file = mShapeFilenames[t].isNull() ? "" : mShapeFilenames[t].c_str();
        if (!file[0])
            continue;
        const Quenor::Path path(file);
        Resource<TSShape> shape;
        // A path that no mounted file system covers is not passed to the resource manager. The
        // resource stays null and ends in the same warning as a failed load.
        if (Quenor::FS::getFileSystem(path) != nullptr)
            shape = ResourceManager::get().load(path);
        if (shape.isNull())
        {
            // The file name can have arrived in a network update, so it goes through
            // printablePeerText before it reaches the console.
            Con::warnLine("GroundCover::_initShapes() unable to load shape: %s",
                          NetConnection::printablePeerText(file).c_str());
            continue;
        }
        mShapeInstances[t] = std::make_unique<TSShapeInstance>(shape, isClientObject());
    }
}

// ---- Grid ---------------------------------------------------------------------------

void GroundCover::_recycleCells()
{
    // Takes every cell out of use but keeps the memory for the next build. The empty grid is also
    // the signal that makes _updateCells call _setupGrid, which creates the index buffer and the
    // shapes again.
    for (CoverCell*& slot : mCellGrid)
        slot = nullptr;
    for (CoverCell*& slot : mScratchGrid)
        slot = nullptr;
    mCellGrid.clear();
    mScratchGrid.clear();
    // No more cells are kept than the grid has slots. When gridSize falls from 10 to 5 the cap is
    // 25, so of 100 cells 75 are deleted. A negative size counts as 0 and would otherwise square
    // to a positive cap.
    const std::uint32_t cap = std::uint32_t(std::max(mGridSize, 0)) * std::uint32_t(std::max(mGridSize, 0));
    while (mAllocCells.size() > cap)
    {
        delete mAllocCells.last();
        mAllocCells.pop_back();
    }
    // Copied only after the trimming, and as a replacement of the old list, so that no pointer to
    // a deleted cell remains among the free ones.
    mFreeCells = mAllocCells;
    mPrimBuffer = nullptr;
}

// Prepares everything that depends on the grid size or on the elements per cell: empty slots,
// billboard proportions, shapes, index buffer and each type's share. The cells themselves are
// filled later by _updateCells. With perCellCount 0 the grid stays empty and nothing is loaded.
void GroundCover::_setupGrid(std::uint32_t cellCount, std::uint32_t perCellCount)
{
    _recycleCells();
    _deleteShapes();
    if (perCellCount == 0)
        return;
    mCellGrid.setSize(cellCount);
    mScratchGrid.setSize(cellCount);
    for (std::uint32_t i = 0; i < cellCount; ++i)
        mCellGrid[i] = mScratchGrid[i] = nullptr;

    // Stays 1, as for a square texture, when there is no valid material, no diffuse map, no device
    // or no usable texture.
    float textureAspect = 1.0f;
    if (mMatInst && mMatInst->isValid())
        if (auto* material = dynamic_cast<Material*>(mMatInst->getMaterial());
            material && !material->mDiffuseMapFilename[0].isEmpty() && GFXDevice::get())
        {
            GFXTexHandle texture(material->mDiffuseMapFilename[0], &GFXDefaultStaticDiffuseProfile,
                                 "GroundCover texture aspect ratio check");
            if (texture && texture->getHeight() > 0)
                textureAspect = float(texture->getWidth()) / float(texture->getHeight());
        }
    // The width of a billboard of height 1, taken from the pixels its rectangle covers. A 512 by
    // 256 texture has aspect 2, so a rectangle of 0.25 by 0.5 gives 2 * 0.25 / 0.5 = 1, a square.
    // A rectangle without height gives 0, which marks the type as having no billboard.
    for (std::uint32_t t = 0; t < MAX_COVERTYPES; ++t)
        mBillboardAspectScales[t] =
            mBillboardRects[t].extent.y > 0.0f
                ? textureAspect * mBillboardRects[t].extent.x / mBillboardRects[t].extent.y
                : 0.0f;
    // Has to run before the shares are worked out below, because they depend on which types have a
    // shape.
    _initShapes();

    // One quad for each element a cell may get. With probabilities of 0 or more, the shares of the
    // types add up to no more than perCellCount.
    fillQuadIndexBuffer(mPrimBuffer, perCellCount, "GroundCover");

    float sum = 0.0f;
    for (std::uint32_t t = 0; t < MAX_COVERTYPES; ++t)
    {
        // A type with neither a shape nor a billboard of some width gets no share, so its part of
        // the budget goes to the others rather than being lost.
        mNormalizedProbability[t] =
            !mShapeInstances[t] && mBillboardAspectScales[t] <= 0.0001f ? 0.0f : mProbability[t];
        sum += mNormalizedProbability[t];
    }
    // Scales the shares so that they add up to 1: probabilities 1 and 3 become 0.25 and 0.75. With
    // a sum of 0 the division is skipped and no type places elements.
    if (sum > 0.0f)
        for (float& probability : mNormalizedProbability)
            probability /= sum;
}

// Moves the grid with the camera. Cells still in range are carried over to their new slots, the
// rest go to the free list, and empty slots in view are filled by _buildCell. Because cells are
// kept by world position, standing cover does not change while the camera moves.
void GroundCover::_updateCells(ViewFrustum& frustum)
{
    // Two is the least that works: the cell size is divided by gridSize - 1, which would be 0 for
    // a single cell.
    mGridSize = std::max(mGridSize, 2);
    const std::uint32_t gridSize = std::uint32_t(mGridSize);
    const std::uint32_t cellCount = gridSize * gridSize;
    // The budget is shared evenly between the cells and rounded down: 1000 elements at scale 0.5
    // on a 7 by 7 grid make 10 per cell. Negative products become 0, which switches the cover off.
    const auto perCellCount =
        std::uint32_t(std::max(0.0f, float(mMaxPlacement) * smDensityScale / float(cellCount)));
    // A grid set up afresh keeps the last origin, so a standing camera rebuilds it one cell a
    // frame like any other refill.
    if (mCellGrid.empty() || std::int32_t(perCellCount) != mLastPerCellCount)
    {
        _setupGrid(cellCount, perCellCount);
        mLastPerCellCount = std::int32_t(perCellCount);
    }
    // A radius of 0 or less has no cells: the cell size would not be finite.
    if (perCellCount == 0 || !(mRadius > 0.0f) || mCellGrid.size() != cellCount)
        return;

    // Slots left over from the previous call must go, or cells that have since moved or been freed
    // would be taken for current ones.
    for (CoverCell*& slot : mScratchGrid)
        slot = nullptr;
    // Dividing by gridSize - 1 makes the grid one cell wider than the diameter, so the radius is
    // covered wherever the camera stands within a cell. With radius 50 and gridSize 11 a cell is
    // 10 wide. A camera at x = 3 gives origin -5, so the grid spans -50 to 60 and contains the
    // needed -47 to 53.
    const float cellSize = (mRadius + mRadius) / float(gridSize - 1);
    const Point3F camera = frustum.getPosition();
    const float cellX = std::floor((camera.x - mRadius) / cellSize);
    const float cellY = std::floor((camera.y - mRadius) / cellSize);
    // Grid coordinates must stay whole numbers the seed arithmetic can take.
    constexpr float kCellLimit = 1073741824.0f;
    // Written as a negated comparison so that NaN is turned away as well as values that are too
    // large. Returning here is harmless to the grid, as no cell has moved yet and mGridIndex still
    // fits the stored indexes.
    if (!(std::fabs(cellX) < kCellLimit) || !(std::fabs(cellY) < kCellLimit))
        return;
    const Point2I origin{std::int32_t(cellX), std::int32_t(cellY)};
    // Old origin minus new, the amount that keeps a cell in place: if the origin goes from -5 to
    // -4 the shift is -1, and a cell at index 3 moves to 2, still world cell -2. The subtraction
    // is unsigned because the starting index minus a negative origin would overflow a signed
    // integer.
    const Point2I shift(std::int32_t(std::uint32_t(mGridIndex.x) - std::uint32_t(origin.x)),
                        std::int32_t(std::uint32_t(mGridIndex.y) - std::uint32_t(origin.y)));
    // A single comparison per axis accepts the shifts -1, 0 and 1: adding 1 turns them into 0, 1
    // and 2, while 2 becomes 3 and -2 wraps to a huge number. Any larger move is a jump, after
    // which the grid is filled at once instead of cell by cell.
    const bool jumped = std::uint32_t(shift.x) + 1u > 2u || std::uint32_t(shift.y) + 1u > 2u;

    for (CoverCell*& slot : mCellGrid)
    {
        CoverCell* cell = slot;
        slot = nullptr;
        if (!cell)
            continue;
        cell->index.x = std::int32_t(std::uint32_t(cell->index.x) + std::uint32_t(shift.x));
        cell->index.y = std::int32_t(std::uint32_t(cell->index.y) + std::uint32_t(shift.y));
        if (cell->index.x >= 0 && cell->index.x < mGridSize && cell->index.y >= 0 &&
            cell->index.y < mGridSize)
            mScratchGrid[std::uint32_t(cell->index.x) + std::uint32_t(cell->index.y) * gridSize] = cell;
        else
            mFreeCells.push_back(cell);
    }

    bool built = false;
    for (std::uint32_t i = 0; i < cellCount; ++i)
    {
        // Surviving cells are copied first, and this comes before the limit on new cells, so that
        // they all reach mCellGrid even after one has been built.
        if (mScratchGrid[i])
        {
            mCellGrid[i] = mScratchGrid[i];
            continue;
        }
        // Without a jump only one new cell is built per call, which spreads the cost as the camera
        // moves. The slots passed over stay null and get their turn in later calls.
        if (built && !jumped)
            continue;
        const std::int32_t x = std::int32_t(i % gridSize);
        const std::int32_t y = std::int32_t(i / gridSize);
        // Worked out from whole cell numbers instead of by adding up steps, so a cell that is
        // built again later gets exactly the same box, and with it the same element positions.
        const float minX = float(origin.x + x) * cellSize;
        const float minY = float(origin.y + y) * cellSize;
        const Box3F box(minX, minY, -5000.0f, minX + cellSize, minY + cellSize, 5000.0f);
        bool behind = false;
        // A cell wholly behind one frustum plane is not built and does not use up the one build
        // per call. It is tested again next time. The box is very tall because the height of the
        // ground is not known yet.
        for (std::uint32_t p = 0; p < ViewFrustum::PlaneCount && !behind; ++p)
            behind = frustum.getPlane(p).classifyBox(box) == -1;
        if (behind)
            continue;
        // The seed comes from the world cell and not from the grid slot, so a cell that was
        // recycled grows back the same. With mRandomSeed 1, world cell (-5, 3) gives 3 + 5 + 1 =
        // 9. Changing the formula changes the layout of existing levels.
        const std::uint32_t seed = std::uint32_t(std::abs(origin.y + y)) +
                                   std::uint32_t(std::abs(origin.x + x)) + std::uint32_t(mRandomSeed);
        mCellGrid[i] = _buildCell(Point2I(x, y), box, perCellCount, seed);
        built = built || mCellGrid[i] != nullptr;
    }
    // Stored only now that the cells carry indexes relative to the new origin. The early returns
    // above leave both unchanged, so they stay in step.
    mGridIndex = origin;
}

// Fills one cell with elements. For each type it draws positions, singly or in clumps, drops them
// onto a terrain and keeps those that pass the elevation, layer and slope tests. Rejected tries
// are not repeated, so count is an upper limit. Returns null without taking a cell when there is
// no scene or no terrain.
CoverCell* GroundCover::_buildCell(const Point2I& index, const Box3F& box, std::uint32_t count,
                                   std::uint32_t cellSeed)
{
    SceneManager* scene = getSceneManager() ? getSceneManager() : gClientSceneGraph;
    if (!scene)
        return nullptr;
    const Vector<SceneObject*>& terrains = scene->getContainer()->getTerrainObjects();
    if (terrains.empty())
        return nullptr;

    // A recycled cell still holds its former contents, so all that is set below has to be set for
    // both cases. A new cell must be entered in mAllocCells, as that is the list it is deleted
    // from.
    CoverCell* cell = nullptr;
    if (!mFreeCells.empty())
    {
        cell = mFreeCells.last();
        mFreeCells.pop_back();
    }
    else
    {
        cell = new CoverCell();
        mAllocCells.push_back(cell);
    }
    cell->dirty = true;
    cell->index = index;
    cell->box = box;
    cell->billboards.clear();
    cell->shapes.clear();
    cell->billboards.reserve(count);
    cell->shapes.reserve(count);
    cell->renderBounds = box;
    bool first = true;

    MRandomLCG random;
    for (std::uint32_t t = 0; t < MAX_COVERTYPES; ++t)
    {
        // Rounded down, so a small share can vanish: 10 elements at 0.25 make 2 tries, but 3 at
        // 0.25 make none.
        const auto attempts = std::int64_t(float(count) * mNormalizedProbability[t]);
        if (attempts <= 0)
            continue;
        // Seeding again for each type keeps the types apart: changing the clumps or the share of
        // one does not shift the random sequence of the next.
        random.setSeed(std::int32_t(cellSeed + t));
        std::int32_t clumpCounter = 0;
        float sign = -1.0f;
        const ColorF white(1.0f, 1.0f, 1.0f, 1.0f);
        const std::int32_t minClump = std::max(mMinClumpCount[t], 1);
        Point2F centre(0.0f, 0.0f);
        for (std::int64_t attempt = 0; attempt < attempts; ++attempt)
        {
            // Each element starts white: one taken from a terrain without a light map must not
            // wear the colour sampled for the element before it on another terrain.
            ColorF colour = white;
            // The order of the draws is part of the layout and must stay as it is. Three numbers
            // are taken per try, and two more once a terrain is found. Those come before the
            // height, elevation, layer and slope tests, so a rejection there does not shift the
            // elements that follow.
            const float a = random.nextFloat();
            const float b = random.nextFloat();
            const float c = random.nextFloat();
            const float e = std::clamp(std::pow(c, mClumpCountExponent[t]), 0.0f, 1.0f);
            float x, y;
            if (clumpCounter > 0)
            {
                // Clump members are spread over a square around the centre whose side is
                // mClumpRadius: a value of 4 gives offsets from -2 to 2 on each axis. They may lie
                // outside the cell's box, which is one reason for keeping separate render bounds.
                --clumpCounter;
                x = centre.x - (b - 0.5f) * mClumpRadius[t];
                y = centre.y - (a - 0.5f) * mClumpRadius[t];
            }
            else
            {
                // The number of members still to come after the centre, which is itself an
                // element. With counts from 2 to 6 and e = 0.5 the clump has 2 + 2 = 4 elements,
                // so 3 follow. With the default of 1 and 1 the result is 0 and each try starts a
                // new centre.
                clumpCounter =
                    minClump + std::int32_t(std::floor(float(mMaxClumpCount[t] - minClump) * e)) - 1;
                centre.y = box.minExtents.y + (box.maxExtents.y - box.minExtents.y) * a;
                centre.x = box.minExtents.x + (box.maxExtents.x - box.minExtents.x) * b;
                x = centre.x;
                y = centre.y;
            }

            // A lone terrain is used without a bounds test, and getNormalHeightMaterial decides
            // whether it has ground at that point. With several, the first whose world box
            // contains the point is taken.
            TerrainBlock* terrain = nullptr;
            if (terrains.size() == 1)
                terrain = dynamic_cast<TerrainBlock*>(terrains[0]);
            else
                for (SceneObject* object : terrains)
                {
                    const Box3F& world = object->getWorldBox();
                    if (auto* block = dynamic_cast<TerrainBlock*>(object);
                        block && x >= world.minExtents.x && x <= world.maxExtents.x &&
                        y >= world.minExtents.y && y <= world.maxExtents.y)
                    {
                        terrain = block;
                        break;
                    }
                }
            if (!terrain)
                continue;

            const float d = random.nextFloat();
            // The exponent bends the even spread of d before it is scaled to the size range. With
            // d = 0.5, exponent 2 and sizes from 1 to 3 the result is 0.25 * 2 + 1 = 1.5, so
            // exponents above 1 favour small elements.
            const float size =
                std::clamp(std::pow(d, mSizeExponent[t]), 0.0f, 1.0f) * (mSizeMax[t] - mSizeMin[t]) +
                mSizeMin[t];
            const float rotation = random.nextFloat() * 6.2831855f;
            // Changes with every try that finds a terrain. It goes into the width of billboards,
            // where a negative value mirrors the image, so that neighbours look less alike.
            sign = -sign;

            // The height query works in the terrain's own space, so the world point is converted
            // first. The element itself keeps the world x and y.
            Point3F local(x, y, 0.0f);
            terrain->getWorldTransform().mulP(local);
            Point3F normal;
            float height = 0.0f;
            InternedString material;
            if (!terrain->getNormalHeightMaterial(Point2F(local.x, local.y), normal, height, material))
                continue;
            const Point3F terrainPosition = terrain->getPosition();
            // The height is relative to the terrain, so its position is added. The elevation
            // limits see the offset as well: terrain at 100, height 20 and offset -0.5 are tested
            // as 119.5.
            const float z = terrainPosition.z + mZOffset + height;
            if (z > mMaxElevation[t] || z < mMinElevation[t])
                continue;
            // An empty layer name accepts any ground. Otherwise only the named material passes, or
            // with mInvertLayer anything but that material.
            if (!mLayer[t].isNull() && mLayer[t].c_str()[0])
            {
                const bool same = material == mLayer[t];
                if (mInvertLayer[t] ? same : !same)
                    continue;
            }
            // The arc cosine of normal.z is the angle between the ground and the horizontal:
            // 0.7071 means 45 degrees and fails a limit of 30. A limit of 0 switches the test off.
            // The clamp keeps a normal slightly longer than 1 from producing NaN, which would pass
            // the comparison.
            if (std::fabs(mMaxSlope[t]) > 0.000001f && std::acos(std::clamp(normal.z, -1.0f, 1.0f)) >
                                                           mMaxSlope[t] * std::numbers::pi_v<float> / 180.0f)
                continue;
            if (const GBitmap* lightMap = terrain->getLightMap(); lightMap && terrain->getFile())
            {
                // The world width of the terrain, for example 256 squares of 2 metres make 512.
                // Dividing by it turns a position into a light map fraction, and an extent of 0
                // leaves the element white.
                const float extent = float(terrain->getFile()->getSize()) * terrain->getSquareSize();
                if (extent > 0.0f)
                    colour = lightMap->sampleColor(coverFraction((x + terrainPosition.x) / extent),
                                                   coverFraction((y + terrainPosition.y) / extent));
            }

            CoverElement element;
            element.position = Point3F(x, y, z);
            element.normal = normal;
            element.rotation = rotation;
            element.type = t;
            element.windAmplitude = mWindScale[t];
            element.colour = colour;
            if (TSShapeInstance* shape = mShapeInstances[t].get())
            {
                element.size = Point3F(size, size, size);
                const Box3F& bounds = shape->getShape()->bounds;
                // The model's box scaled about its origin and moved to the element, so the cell's
                // bounds grow with the size of its shapes.
                element.worldBox = Box3F(bounds.minExtents * size + element.position,
                                         bounds.maxExtents * size + element.position);
                cell->shapes.push_back(element);
            }
            else
            {
                element.size = Point3F(size * sign * mBillboardAspectScales[t], size, 0.0f);
                element.worldBox = Box3F(element.position, element.position);
                cell->billboards.push_back(element);
            }
            // The first element replaces the bounds instead of extending them. They start as the
            // tall cell box, and extending that could not bring it down to the real height of the
            // cover.
            if (first)
                cell->renderBounds = element.worldBox;
            else
                cell->renderBounds.extend(element.worldBox);
            first = false;
        }
    }
    // Now that the heights are known, the box shrinks from the placeholder range of -5000 to 5000
    // to that of the elements. A cell without elements keeps the full range. Width and depth stay
    // those of the grid square, which _onTerrainChanged compares with the changed area.
    cell->box.minExtents.z = cell->renderBounds.minExtents.z;
    cell->box.maxExtents.z = cell->renderBounds.maxExtents.z;
    return cell;
}

void GroundCover::_onTerrainChanged(std::uint32_t kind, TerrainBlock* terrain, const Point2I& minPoint,
                                    const Point2I& maxPoint)
{
    if (!isClientObject())
        return;
    // Bit 0 drops the whole grid. Bits 1 to 3 drop only the cells that touch the changed area, and
    // other kinds are ignored.
    if (kind & 1u)
    {
        _recycleCells();
        return;
    }
    if (!(kind & 0xEu) || !terrain)
        return;
    const float square = terrain->getSquareSize();
    const Point3F at = terrain->getPosition();
    // The points count terrain squares, so they are scaled and moved into world space: point 10
    // with squares of 2 on a terrain at x = 100 is x = 120. A cell that merely touches the edge is
    // also rebuilt.
    const float minX = float(minPoint.x) * square + at.x;
    const float maxX = float(maxPoint.x) * square + at.x;
    const float minY = float(minPoint.y) * square + at.y;
    const float maxY = float(maxPoint.y) * square + at.y;
    for (CoverCell*& slot : mCellGrid)
    {
        CoverCell* cell = slot;
        if (!cell || cell->box.maxExtents.x < minX || cell->box.minExtents.x > maxX ||
            cell->box.maxExtents.y < minY || cell->box.minExtents.y > maxY)
            continue;
        // The slot is emptied as the cell is freed, so a cell is in the grid or in the free list
        // but not in both. The next calls of _updateCells fill the gap with the new ground
        // heights.
        slot = nullptr;
        mFreeCells.push_back(cell);
    }
}

// ---- Ghost update -------------------------------------------------------------------

std::uint32_t GroundCover::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t retMask = Parent::packUpdate(connection, mask, stream);
    // All settings hang on bit 0 and go out together. The flag is written in either case, since
    // unpackUpdate reads it first to learn whether more follows.
    if (!stream->writeFlag((mask & 1u) != 0))
        return retMask;
    (void)stream->writeString(mMaterialName);
    // The stream carries no names, so the order here and in the loops below must match the indexes
    // in unpackUpdate: these four arrive as general[0] to general[3]. A new field has to be added
    // in both methods at the same place.
    for (const float value : {mRadius, mZOffset, mFadeRadius, mShapeCullRadius})
        stream->write(value);
    (void)stream->writeFlag(mShapesCastShadows);
    stream->write(mReflectRadiusScale);
    stream->write(mGridSize);
    stream->write(mRandomSeed);
    stream->write(mMaxPlacement);
    for (const float value :
         {mMaxBillboardTiltAngle, mWindDirection.x, mWindDirection.y, mWindGustLength, mWindGustFrequency,
          mWindGustStrength, mWindTurbulenceFrequency, mWindTurbulenceStrength})
        stream->write(value);
    for (std::uint32_t t = 0; t < MAX_COVERTYPES; ++t)
    {
        // These arrive as values[0] to values[7] of a TypeUpdate. The strings of a type are cut at
        // 255 characters, which with the terminator fits the 256-byte buffers of the reader.
        for (const float value : {mProbability[t], mSizeMin[t], mSizeMax[t], mSizeExponent[t], mWindScale[t],
                                  mMaxSlope[t], mMinElevation[t], mMaxElevation[t]})
            stream->write(value);
        (void)stream->writeString(mLayer[t].isNull() ? "" : mLayer[t].c_str(), 255);
        (void)stream->writeFlag(mInvertLayer[t]);
        stream->write(mMinClumpCount[t]);
        stream->write(mMaxClumpCount[t]);
        stream->write(mClumpCountExponent[t]);
        stream->write(mClumpRadius[t]);
        const RectF& rect = mBillboardRects[t];
        for (const float value : {rect.point.x, rect.point.y, rect.extent.x, rect.extent.y})
            stream->write(value);
        (void)stream->writeString(mShapeFilenames[t].isNull() ? "" : mShapeFilenames[t].c_str(), 255);
    }
    (void)stream->writeFlag(mDebugRenderCells);
    (void)stream->writeFlag(mDebugNoBillboards);
    (void)stream->writeFlag(mDebugNoShapes);
    (void)stream->writeFlag(mDebugLockFrustum);
    return retMask;
}

// Reads the whole update into locals, checks it and only then changes the members, so a refused
// packet leaves this class's settings as they were. The parent's part has been applied by then.
void GroundCover::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (!stream->readFlag())
        return;
    const auto refuse = [](const char* what)
    { NetConnection::setLastErrorText("Invalid packet (%s).", what); };

    String material;
    float general[4] = {};
    float reflect = 0.0f;
    std::int32_t gridSize = 0, seed = 0, maxElements = 0;
    float wind[8] = {};
    // From here on ok links the reads: after the first failure the following ones are skipped and
    // the locals keep their zeros until the check at the end refuses the packet.
    bool ok = stream->readString(material);
    for (float& value : general)
        ok = ok && readReplicatorFloat(stream, &value);
    const bool castShadows = ok && stream->readFlag();
    ok = ok && readReplicatorFloat(stream, &reflect) && stream->read(&gridSize) && stream->read(&seed) &&
         stream->read(&maxElements);
    for (float& value : wind)
        ok = ok && readReplicatorFloat(stream, &value);

    // Holds one type's settings until the packet has been accepted. The values follow the write
    // order of packUpdate.
    struct TypeUpdate
    {
        float values[8];
        InternedString layer;
        bool invert;
        std::int32_t minClump, maxClump;
        float exponent, radius;
        float rect[4];
        InternedString shape;
    } types[MAX_COVERTYPES] = {};
    for (TypeUpdate& type : types)
    {
        for (float& value : type.values)
            ok = ok && readReplicatorFloat(stream, &value);
        char text[256] = {};
        ok = ok && stream->readString(text);
        type.layer = StringTable::get().insert(text);
        type.invert = ok && stream->readFlag();
        ok = ok && stream->read(&type.minClump) && stream->read(&type.maxClump) &&
             readReplicatorFloat(stream, &type.exponent) && readReplicatorFloat(stream, &type.radius);
        for (float& value : type.rect)
            ok = ok && readReplicatorFloat(stream, &value);
        char shape[256] = {};
        ok = ok && stream->readString(shape);
        // An empty name is valid and means a billboard. Any other has to pass TSStatic's check
        // before it is stored, because _initShapes will load from it.
        if (ok && shape[0] && !TSStatic::isSafeShapeName(shape))
            return refuse("ground cover shape file");
        type.shape = StringTable::get().insert(shape);
    }
    const bool renderCells = ok && stream->readFlag();
    const bool noBillboards = ok && stream->readFlag();
    const bool noShapes = ok && stream->readFlag();
    const bool lockFrustum = ok && stream->readFlag();
    // readFlag returns only the bit and cannot report a failure, so the stream's own error state
    // is needed to notice an update that ends among the flags.
    if (!ok || stream->hasError())
        return refuse("ground cover settings");

    // The number of cells grows with the square of this value, so it is capped before use. Values
    // that are too low pass here and are raised to 2 by _updateCells.
    if (gridSize > kMaxGridSize)
    {
        Con::warnLine("GroundCover - gridSize %d is above %d; lowered.", gridSize, kMaxGridSize);
        gridSize = kMaxGridSize;
    }
    if (maxElements > kMaxElements)
    {
        Con::warnLine("GroundCover - maxElements %d is above %d; lowered.", maxElements, kMaxElements);
        maxElements = kMaxElements;
    }
    mMaterialName = material;
    mRadius = general[0];
    mZOffset = general[1];
    mFadeRadius = general[2];
    mShapeCullRadius = general[3];
    mShapesCastShadows = castShadows;
    mReflectRadiusScale = reflect;
    mGridSize = gridSize;
    mRandomSeed = seed;
    mMaxPlacement = maxElements;
    mMaxBillboardTiltAngle = wind[0];
    mWindDirection.set(wind[1], wind[2]);
    mWindGustLength = wind[3];
    mWindGustFrequency = wind[4];
    mWindGustStrength = wind[5];
    mWindTurbulenceFrequency = wind[6];
    mWindTurbulenceStrength = wind[7];
    for (std::uint32_t t = 0; t < MAX_COVERTYPES; ++t)
    {
        const TypeUpdate& type = types[t];
        mProbability[t] = type.values[0];
        mSizeMin[t] = type.values[1];
        mSizeMax[t] = type.values[2];
        mSizeExponent[t] = type.values[3];
        mWindScale[t] = type.values[4];
        mMaxSlope[t] = type.values[5];
        mMinElevation[t] = type.values[6];
        mMaxElevation[t] = type.values[7];
        mLayer[t] = type.layer;
        mInvertLayer[t] = type.invert;
        mMinClumpCount[t] = type.minClump;
        mMaxClumpCount[t] = type.maxClump;
        mClumpCountExponent[t] = type.exponent;
        mClumpRadius[t] = type.radius;
        mBillboardRects[t] = RectF(type.rect[0], type.rect[1], type.rect[2], type.rect[3]);
        mShapeFilenames[t] = type.shape;
    }
    mDebugRenderCells = renderCells;
    mDebugNoBillboards = noBillboards;
    mDebugNoShapes = noShapes;
    mDebugLockFrustum = lockFrustum;

    // Must follow the assignments, because the number of cells kept depends on the new mGridSize.
    // Emptying the grid also makes _updateCells run _setupGrid, which loads the new shapes and
    // works out the new shares.
    _recycleCells();
    // The first update can arrive before the object is added. The material is then left to onAdd,
    // which creates it from the values just stored.
    if (isProperlyAdded())
        _initMaterial();
}

ENGINE_EXPORT_CREATE(GroundCover);
ENGINE_EXPORT_STATIC_GET_TYPE(GroundCover);
