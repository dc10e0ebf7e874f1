// Foliage replicators: class records, fields, the ghost update, the life
// cycle, the placement of billboards, the culling quadtree and the buffers.
#include "qnr/fx/fxFoliageReplicator.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureProfile.h"
#include "platform/platformTime.h"
#include "platform/platformTimer.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kFoliageReplicatorDoc =
    "@brief An emitter to replicate fxFoliageItem objects across an area.\n@ingroup Foliage\n";

// Static registration gets the address of TypefxFoliageReplicatorRef, which is defined further
// down. That is fine because its -1 is a constant initializer, set before this constructor runs.
SimObjectRefConsoleBaseType<fxFoliageReplicator> gTypeFoliageReplicatorRef(&TypefxFoliageReplicatorRef,
                                                                           "TypefxFoliageReplicatorRef");

// Maps one generator draw linearly onto the range from min to max. It does not need min below max:
// with min 5 and max 2, a draw of 0.5 gives 3.5. Each call uses up one draw, so adding or dropping
// a call shifts the numbers that placeFoliage draws afterwards.
float foliageRandF(MRandomLCG& generator, float min, float max)
{
    return generator.nextFloat() * (max - min) + min;
}

/// kPhaseTurn over a cycle time; 0 for a time of 0 or less.
float foliageTimeRatio(float seconds)
{
    return seconds > 0.0f ? fxFoliageReplicator::kPhaseTurn / seconds : 0.0f;
}

// Counterpart of the flags that packUpdate writes as a whole byte instead of a single bit. Any
// non-zero byte counts as true, and a failed read leaves the target untouched.
bool readFoliageByteFlag(BitStream* stream, bool* value)
{
    std::uint8_t byte = 0;
    if (!stream->read(&byte))
        return false;
    *value = byte != 0;
    return true;
}

// The comparisons are inclusive, so boxes that only share a face still touch. In buildCullingBin,
// a billboard ending exactly on a dividing line therefore lands in the bins on both sides.
bool boxesTouch(const Box3F& a, const Box3F& b)
{
    return a.minExtents.x <= b.maxExtents.x && b.minExtents.x <= a.maxExtents.x &&
           a.minExtents.y <= b.maxExtents.y && b.minExtents.y <= a.maxExtents.y &&
           a.minExtents.z <= b.maxExtents.z && b.minExtents.z <= a.maxExtents.z;
}

// Walks nested sets depth first. Server objects are skipped because onAdd puts server and client
// replicators into the same set, and only client ones hold foliage. The count goes up per
// replicator visited, whether or not placeFoliage found a spot for anything.
void visitFoliageSet(SimSet* set, std::int32_t* count)
{
    for (std::uint32_t i = 0; i < set->size(); ++i)
    {
        SimObject* object = set->at(i);
        if (auto* inner = dynamic_cast<SimSet*>(object))
            visitFoliageSet(inner, count);
        else if (auto* replicator = dynamic_cast<fxFoliageReplicator*>(object);
                 replicator && replicator->isClientObject())
        {
            replicator->setPlaced(true);
            replicator->placeFoliage();
            ++*count;
        }
    }
}
} // namespace

std::int32_t TypefxFoliageReplicatorRef = -1;

// Built once on first use and then shared. The elements must describe the same memory as the
// struct, because buildFoliageBuffers passes this layout together with sizeof(GFXVertexFoliage).
// writeQuad uses NORMAL and the second TEXCOORD for billboard data and not for a surface normal or
// a second texture.
const GFXVertexLayout& GFXVertexFoliage::layout()
{
    static const GFXVertexLayout sLayout = []
    {
        GFXVertexLayout layout;
        layout.addElement("POSITION", GFXDeclType_Float3);
        layout.addElement("NORMAL", GFXDeclType_Float3);
        layout.addElement("TEXCOORD", GFXDeclType_Float2, 0);
        layout.addElement("TEXCOORD", GFXDeclType_Float2, 1);
        return layout;
    }();
    return sLayout;
}

ConcreteClassRep<fxFoliageReplicator>
    fxFoliageReplicator::sClassRep("fxFoliageReplicator", "TypefxFoliageReplicator", &SceneObject::sClassRep,
                                   "", kFoliageReplicatorDoc, AbstractClassRep::GameGroupMask,
                                   AbstractClassRep::NetObjectKind);

const EngineTypeInfo* fxFoliageReplicator::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<fxFoliageReplicator, _Private::_ConcreteClassBase<fxFoliageReplicator>>>
        sType("fxFoliageReplicator", &EngineExportScope::root(), kFoliageReplicatorDoc,
              SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* fxFoliageReplicator::getType() const
{
    return staticGetType();
}

void fxFoliageReplicator::initPersistFields()
{
    using F = FieldData;
    // The settings sit in a nested struct, so a field's offset is the offset of mFieldData plus
    // the member's offset inside it. If the struct began at byte 400, a member at byte 12 would be
    // registered at 412.
    const std::int32_t base = fieldOffset(&fxFoliageReplicator::mFieldData);
    const auto at = [base](auto member) { return base + fieldOffset(member); };

    beginFieldGroup("Debugging");
    addTypedField("UseDebugInfo", TypeBool, at(&F::mUseDebugInfo),
                  "Culling bins are drawn when set to true.");
    addTypedField("DebugBoxHeight", TypeF32, at(&F::mDebugBoxHeight),
                  "Height multiplier for drawn culling bins.");
    addTypedField("HideFoliage", TypeBool, at(&F::mHideFoliage), "Foliage is hidden when set to true.");
    addTypedField("ShowPlacementArea", TypeBool, at(&F::mShowPlacementArea),
                  "Draw placement rings when set to true.");
    addTypedField("PlacementAreaHeight", TypeS32, at(&F::mPlacementBandHeight),
                  "Height of the placement ring in world units.");
    addTypedField("PlacementColour", TypeColorF, at(&F::mPlaceAreaColour), "Color of the placement ring.");
    endFieldGroup("Debugging");

    beginFieldGroup("Media");
    addTypedField("Seed", TypeS32, at(&F::mSeed), "Random seed for foliage placement.");
    addTypedField("FoliageFile", TypeFilename, at(&F::mFoliageFile), "Image file for the foliage texture.");
    // This is an upper bound: placeFoliage skips a billboard when its tries run out. The receiving
    // side also lowers the value to kMaxFoliageCount in unpackUpdate.
    addTypedField("FoliageCount", TypeS32, at(&F::mFoliageCount), "Maximum foliage instance count.");
    addTypedField("FoliageRetries", TypeS32, at(&F::mFoliageRetries),
                  "Number of times to try placing a foliage instance before giving up.");
    endFieldGroup("Media");

    beginFieldGroup("Area");
    addTypedField("InnerRadiusX", TypeS32, at(&F::mInnerRadiusX),
                  "Placement area inner radius on the X axis");
    addTypedField("InnerRadiusY", TypeS32, at(&F::mInnerRadiusY),
                  "Placement area inner radius on the Y axis");
    addTypedField("OuterRadiusX", TypeS32, at(&F::mOuterRadiusX),
                  "Placement area outer radius on the X axis");
    addTypedField("OuterRadiusY", TypeS32, at(&F::mOuterRadiusY),
                  "Placement area outer radius on the Y axis");
    endFieldGroup("Area");

    beginFieldGroup("Dimensions");
    addTypedField("MinWidth", TypeF32, at(&F::mMinWidth), "Minimum width of foliage billboards");
    addTypedField("MaxWidth", TypeF32, at(&F::mMaxWidth), "Maximum width of foliage billboards");
    addTypedField("MinHeight", TypeF32, at(&F::mMinHeight), "Minimum height of foliage billboards");
    addTypedField("MaxHeight", TypeF32, at(&F::mMaxHeight), "Maximum height of foliage billboards");
    addTypedField("FixAspectRatio", TypeBool, at(&F::mFixAspectRatio),
                  "Maintain aspect ratio of image if true. This option ignores MaxWidth.");
    addTypedField("FixSizeToMax", TypeBool, at(&F::mFixSizeToMax),
                  "Use only MaxWidth and MaxHeight for billboard size. Ignores MinWidth and MinHeight.");
    addTypedField("OffsetZ", TypeF32, at(&F::mOffsetZ), "Offset billboards by this amount vertically.");
    addTypedField("RandomFlip", TypeBool, at(&F::mRandomFlip), "Randomly flip billboards left-to-right.");
    addTypedField("UseTrueBillboards", TypeBool, at(&F::mUseTrueBillboards),
                  "Use camera facing billboards ( including the z axis ).");
    endFieldGroup("Dimensions");

    beginFieldGroup("Culling");
    addTypedField("UseCulling", TypeBool, at(&F::mUseCulling), "Use culling bins when enabled.");
    // The limits are not enforced when the field is set. placeFoliage tests them against the
    // larger of the two outer radii and places nothing when they are broken.
    addTypedField("CullResolution", TypeS32, at(&F::mCullResolution),
                  "Minimum size of culling bins.  Must be >= 8 and <= OuterRadius.");
    addTypedField("ViewDistance", TypeF32, at(&F::mViewDistance),
                  "Maximum distance from camera where foliage appears.");
    addTypedField("ViewClosest", TypeF32, at(&F::mViewClosest),
                  "Minimum distance from camera where foliage appears.");
    addTypedField("FadeInRegion", TypeF32, at(&F::mFadeInRegion),
                  "Region beyond ViewDistance where foliage fades in/out.");
    addTypedField("FadeOutRegion", TypeF32, at(&F::mFadeOutRegion),
                  "Region before ViewClosest where foliage fades in/out.");
    addTypedField("AlphaCutoff", TypeF32, at(&F::mAlphaCutoff),
                  "Minimum alpha value allowed on foliage instances.");
    addTypedField("GroundAlpha", TypeF32, at(&F::mGroundAlpha),
                  "Alpha of the foliage at ground level. 0 = transparent, 1 = opaque.");
    endFieldGroup("Culling");

    beginFieldGroup("Animation");
    addTypedField("SwayOn", TypeBool, at(&F::mSwayOn), "Foliage should sway randomly when true.");
    addTypedField("SwaySync", TypeBool, at(&F::mSwaySync),
                  "Foliage instances should sway together when true and SwayOn is enabled.");
    addTypedField("SwayMagSide", TypeF32, at(&F::mSwayMagnitudeSide), "Left-to-right sway magnitude.");
    addTypedField("SwayMagFront", TypeF32, at(&F::mSwayMagnitudeFront), "Front-to-back sway magnitude.");
    addTypedField("MinSwayTime", TypeF32, at(&F::mMinSwayTime), "Minumum sway cycle time in seconds.");
    addTypedField("MaxSwayTime", TypeF32, at(&F::mMaxSwayTime), "Maximum sway cycle time in seconds.");
    endFieldGroup("Animation");

    beginFieldGroup("Lighting");
    addTypedField("LightOn", TypeBool, at(&F::mLightOn),
                  "Foliage should be illuminated with changing lights when true.");
    addTypedField("LightSync", TypeBool, at(&F::mLightSync),
                  "Foliage instances have the same lighting when set and LightOn is set.");
    addTypedField("MinLuminance", TypeF32, at(&F::mMinLuminance), "Minimum luminance for foliage instances.");
    addTypedField("MaxLuminance", TypeF32, at(&F::mMaxLuminance), "Maximum luminance for foliage instances.");
    addTypedField("LightTime", TypeF32, at(&F::mLightTime),
                  "Time before foliage illumination cycle repeats.");
    endFieldGroup("Lighting");

    beginFieldGroup("Restrictions");
    addTypedField("AllowOnTerrain", TypeBool, at(&F::mAllowOnTerrain),
                  "Foliage will be placed on terrain when set.");
    addTypedField("AllowOnStatics", TypeBool, at(&F::mAllowStatics),
                  "Foliage will be placed on Static shapes when set.");
    addTypedField("AllowOnWater", TypeBool, at(&F::mAllowOnWater),
                  "Foliage will be placed on/under water when set.");
    addTypedField("AllowWaterSurface", TypeBool, at(&F::mAllowWaterSurface),
                  "Foliage will be placed on water when set. Requires AllowOnWater.");
    addTypedField("AllowedTerrainSlope", TypeS32, at(&F::mAllowedTerrainSlope),
                  "Maximum surface angle allowed for foliage instances.");
    endFieldGroup("Restrictions");

    Parent::registerFields();
}

// ScopeAlways makes the object one of the ghosts that are sent regardless of distance, which is
// the group whose arrival onGhostAlwaysDone waits for.
fxFoliageReplicator::fxFoliageReplicator()
{
    setTypeMask(getTypeMask() | StaticObjectType);
    mNetFlags |= Ghostable | ScopeAlways;
}

// Clears again even if onRemove already did. That is harmless because clearFoliage empties the
// lists after deleting, so a second call finds nothing to free.
fxFoliageReplicator::~fxFoliageReplicator()
{
    clearFoliage();
    delete mAlphaLookup;
    mAlphaLookup = nullptr;
}

// ---- Life cycle ---------------------------------------------------------------------

bool fxFoliageReplicator::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("fxFoliageSet")))
        set->addObject(this);
    // A unit box serves as a placeholder until placeFoliage has real points to measure.
    setObjBox(Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    updateWorldBox();
    setRenderTransform(getTransform());
    if (!getSceneManager())
        addToScene();
    if (isServerObject())
        return true;

    loadFoliageTexture("fxFoliageReplicator::onAdd", __LINE__);
    buildAlphaLookup();
    NetConnection::ghostAlwaysDoneSignal().subscribe(
        Signal<void()>::DelegateSig::fromMethod<&fxFoliageReplicator::onGhostAlwaysDone>(this), 0.5f);
    // Remembered so that onRemove takes the delegate away only if this code was reached, which is
    // not the case for server objects.
    mSubscribed = true;
    SetupShader();
    return true;
}

// Undoes onAdd. The delegate holds a raw pointer to this object, so it has to go before the object
// dies or the next signal would call into freed memory.
void fxFoliageReplicator::onRemove()
{
    if (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("fxFoliageSet")))
        set->removeObject(this);
    if (mSubscribed)
        NetConnection::ghostAlwaysDoneSignal().removeDelegate(
            Signal<void()>::DelegateSig::fromMethod<&fxFoliageReplicator::onGhostAlwaysDone>(this));
    mSubscribed = false;
    if (getSceneManager())
        removeFromScene();
    if (isClientObject())
    {
        clearFoliage();
        mFieldData.mFoliageTexture = nullptr;
        mShader = nullptr;
    }
    Parent::onRemove();
}

void fxFoliageReplicator::onGhostAlwaysDone()
{
    if (!isClientObject())
        return;
    // Until this is set, unpackUpdate only stores settings. Placement searches gClientContainer
    // for surfaces, so the ground and shapes it should land on must be there first. From now on
    // each settings update also places the foliage anew.
    mClientReplicationStarted = true;
    placeFoliage();
}

void fxFoliageReplicator::inspectPostApply()
{
    Parent::inspectPostApply();
    // One bit covers the whole set of fields, so a single edit in the inspector resends them all.
    markDirtyBits(ReplicationMask);
    mDirty = true;
}

// The caller's name and line are used only in the description attached to the texture, so that it
// can be traced back to the call that loaded it.
void fxFoliageReplicator::loadFoliageTexture(const char* caller, std::int32_t line)
{
    const char* file = mFieldData.mFoliageFile.isNull() ? "" : mFieldData.mFoliageFile.c_str();
    if (file[0])
        mFieldData.mFoliageTexture =
            GFXTexHandle(String(file), &GFXDefaultStaticDiffuseProfile,
                         String::format("%s() - mFieldData.mFoliageTexture (line %d)", caller, line));
    // The name may have come over the network through unpackUpdate, so it goes through
    // printablePeerText before it reaches the console.
    if (!mFieldData.mFoliageTexture)
        Con::printLine("fxFoliageReplicator:  %s is an invalid or missing foliage texture file.",
                       NetConnection::printablePeerText(file).c_str());
}

// Places foliage on demand for the client replicators in the set, without waiting for the ghost
// signal.
void fxFoliageReplicator::startFoliageReplication()
{
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("fxFoliageSet"));
    if (!set)
    {
        Con::warnLine("fxFoliageReplicator - Cannot locate the 'fxFoliageSet', this is bad!");
        return;
    }
    std::int32_t count = 0;
    visitFoliageSet(set, &count);
    Con::printLine("fxFoliageReplicator - replicated client foliage for %d objects", count);
}

// ---- Placement ----------------------------------------------------------------------

void fxFoliageReplicator::clearFoliage()
{
    mStats.potentialBins = 0;
    mStats.leafReferences = 0;
    for (fxFoliageItem* item : mReplicatedFoliage)
        delete item;
    mReplicatedFoliage.clear();
    for (fxFoliageCullingBin* bin : mFoliageQuadTree)
        delete bin;
    mFoliageQuadTree.clear();
    mCurrentFoliageCount = 0;
}

// Runs the whole rebuild: check the settings, drop the old foliage, draw positions and sizes, set
// the animation values, build the quadtree, then fill the buffers. The order matters, since the
// tree needs the final item boxes and the buffer step frees the items. The first two checks return
// before clearFoliage, so foliage already placed stays; a bad culling resolution is found after
// it.
void fxFoliageReplicator::placeFoliage()
{
    FieldData& f = mFieldData;
    if (f.mFoliageFile.isNull() || !f.mFoliageFile.c_str()[0])
        return;
    if (!f.mAllowOnTerrain && !f.mAllowStatics && !f.mAllowOnWater)
    {
        Con::warnLine("fxFoliageReplicator - Could not place Foliage, All alloweds are off!");
        return;
    }
    clearFoliage();
    if (!f.mUseCulling)
        Con::printLine("fxFoliageReplicator - Culling has been disabled!");

    const std::uint32_t radius = std::max(f.mOuterRadiusX, f.mOuterRadiusY);
    if (f.mCullResolution > radius || f.mCullResolution < 8)
    {
        Con::warnLine("fxFoliageReplicator - Could create Foliage, invalid Culling Resolution!");
        Con::warnLine("fxFoliageReplicator - Culling Resolution *must* be >=8 or <= %0.2f!", double(radius));
        return;
    }
    const std::uint32_t startTime = Platform::getRealMilliseconds();

    // Number of halvings needed to bring the full width down to the culling resolution. With a
    // radius of 128 and a resolution of 32, 256 / 32 is 8, so there are 3 levels.
    const double levels =
        std::ceil(std::log(2.0 * double(radius) / double(f.mCullResolution)) / std::log(2.0));
    mStats.cullingLevels = std::uint32_t(std::max(1.0, levels));
    std::uint64_t potential = 0;
    // Adds up a full quadtree: 3 levels give 1 + 4 + 16 + 64 = 85 possible bins. The limit of 32
    // terms keeps the 64-bit sum from overflowing, and the result is capped below to fit 32 bits.
    for (std::uint64_t i = 0, power = 1; i <= mStats.cullingLevels && i < 32; ++i, power *= 4)
        potential += power;
    mStats.potentialBins = std::uint32_t(std::min<std::uint64_t>(potential, 0xFFFFFFFFu));

    // Reseeding on each run makes the same settings and ground give the same foliage again. This
    // relies on the order of the draws below: an extra, missing or moved draw changes each
    // billboard that follows.
    mRandomGen.setSeed(std::int32_t(f.mSeed));
    const ReplicatorSurfaceRules rules{f.mAllowOnTerrain, f.mAllowStatics, f.mAllowOnWater,
                                       f.mAllowWaterSurface, f.mAllowedTerrainSlope};
    // A retry count of 0 still allows one attempt per billboard.
    const std::uint32_t tries = f.mFoliageRetries == 0 ? 1u : f.mFoliageRetries;
    const Point3F origin = getPosition();
    // Capping the inner radius at the outer one keeps the ring from turning inside out. An inner
    // radius of 50 with an outer one of 20 becomes 20, a ring with no thickness.
    const float innerX = float(std::min(f.mInnerRadiusX, f.mOuterRadiusX));
    const float innerY = float(std::min(f.mInnerRadiusY, f.mOuterRadiusY));
    Box3F running(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);

    for (std::uint32_t n = 0; n < f.mFoliageCount; ++n)
    {
        Point3F point, normal;
        bool found = false;
        for (std::uint32_t t = 0; t < tries && !found; ++t)
        {
            // Three draws are made per attempt, taken in separate statements so that their order
            // is fixed.
            const float u1 = mRandomGen.nextFloat();
            const float u2 = mRandomGen.nextFloat();
            const float u3 = mRandomGen.nextFloat();
            // The two axes get their own distance, so unequal radii give an elliptical ring. With
            // an inner radius of 10 and an outer one of 30, a draw of 0.5 gives 20.
            const float rx = u1 * (float(f.mOuterRadiusX) - innerX) + innerX;
            const float ry = u2 * (float(f.mOuterRadiusY) - innerY) + innerY;
            const float angle = u3 * ReplicatorLimits::kPlacementTurn;
            found = findReplicatorSurface(gClientContainer, origin.x + std::cos(angle) * rx,
                                          origin.y + std::sin(angle) * ry, rules, &point, &normal);
        }
        if (!found)
        {
            // Only this billboard is given up and the loop goes on. mCurrentFoliageCount can
            // therefore end below FoliageCount, and the buffers are sized from the former.
            Con::warnLine("fxFoliageReplicator - Could not find satisfactory position for Foliage!");
            continue;
        }
        // The offset comes after the surface search, so it moves the billboard up or down without
        // affecting which surface was accepted.
        point.z += f.mOffsetZ;
        // The object box is kept relative to the replicator, hence the subtraction. Only base
        // points are added, not the billboards' width or height.
        running.extend(Box3F(point - origin, point - origin));

        auto* item = new fxFoliageItem();
        // Fixed sizes use no random draws. Otherwise the height takes one draw and the width a
        // second, unless FixAspectRatio copies the height into the width and makes the billboard
        // square. Switching either option therefore also moves the billboards that come later.
        if (f.mFixSizeToMax)
        {
            item->height = f.mMaxHeight;
            item->width = f.mFixAspectRatio ? f.mMaxHeight : f.mMaxWidth;
        }
        else
        {
            item->height = foliageRandF(mRandomGen, f.mMinHeight, f.mMaxHeight);
            item->width =
                f.mFixAspectRatio ? item->height : foliageRandF(mRandomGen, f.mMinWidth, f.mMaxWidth);
        }
        // Half of the draws flip. The test on mRandomFlip comes first, so no number is drawn when
        // the option is off.
        item->flipped = f.mRandomFlip && mRandomGen.nextFloat() * 1000.0f >= 500.0f;
        const float sideWiden = f.mSwayOn ? f.mSwayMagnitudeSide : 0.0f;
        const float frontWiden = f.mSwayOn ? f.mSwayMagnitudeFront : 0.0f;
        // A world-space box, one unit thick along y and widened by the sway so that a moving
        // billboard stays inside it. At x = 10 with width 2 and side sway 0.25, it runs from 8.75
        // to 11.25.
        item->box = Box3F(point.x - item->width / 2.0f - sideWiden, point.y - 0.5f - frontWiden, point.z,
                          point.x + item->width / 2.0f + sideWiden, point.y + 0.5f + frontWiden,
                          point.z + item->height);
        item->transform.setPosition(point);
        mReplicatedFoliage.push_back(item);
        ++mCurrentFoliageCount;
    }

    if (f.mLightOn)
    {
        mGlobalLightPhase = 0.0f;
        mGlobalLightTimeRatio = foliageTimeRatio(f.mLightTime);
        // With LightSync on, the shared phase of 0 makes writeQuad store the same light value for
        // all billboards. Otherwise each gets a random start within one turn.
        for (fxFoliageItem* item : mReplicatedFoliage)
        {
            if (f.mLightSync)
            {
                item->lightPhase = 0.0f;
                item->lightTimeRatio = 1.0f;
            }
            else
            {
                item->lightPhase = mRandomGen.nextFloat() * kPhaseTurn;
                item->lightTimeRatio = foliageTimeRatio(f.mLightTime);
            }
        }
    }
    if (f.mSwayOn)
    {
        mGlobalSwayPhase = 0.0f;
        // This shared ratio is drawn even when the items get their own, because writeQuad stores
        // each item's speed relative to it.
        mGlobalSwayTimeRatio = foliageTimeRatio(foliageRandF(mRandomGen, f.mMinSwayTime, f.mMaxSwayTime));
        for (fxFoliageItem* item : mReplicatedFoliage)
        {
            if (f.mSwaySync)
            {
                item->swayPhase = 0.0f;
                item->swayTimeRatio = mGlobalSwayTimeRatio;
            }
            else
            {
                item->swayPhase = mRandomGen.nextFloat() * kPhaseTurn;
                item->swayTimeRatio =
                    foliageTimeRatio(foliageRandF(mRandomGen, f.mMinSwayTime, f.mMaxSwayTime));
            }
        }
    }

    // The new box must be in place before the root bin below copies the world box.
    setObjBox(running);
    setTransform(getTransform());

    auto* root = new fxFoliageCullingBin();
    // Levels count down from the root, and a bin at level 0 is a leaf.
    root->level = std::int32_t(mStats.cullingLevels);
    root->box = getWorldBox();
    mFoliageQuadTree.push_back(root);
    // buildCullingBin may push one bin past the limit and then stops. A size above kMaxCullingBins
    // is thus the sign that the tree was cut short, and the check below drops the result instead
    // of keeping a partial tree.
    for (std::uint32_t q = 0; q < 4 && mFoliageQuadTree.size() <= kMaxCullingBins; ++q)
        buildCullingBin(root, mReplicatedFoliage, q);
    if (mFoliageQuadTree.size() > kMaxCullingBins)
    {
        // Huge billboards over tiny bins would overlap without end.
        Con::warnLine("fxFoliageReplicator - More than %u culling bins needed; foliage not placed.",
                      kMaxCullingBins);
        clearFoliage();
        return;
    }
    // The root is left out of the count.
    mStats.binsCreated = mFoliageQuadTree.size() - 1;

    const float seconds = float(Platform::getRealMilliseconds() - startTime) * 0.001f;
    Con::printLine("fxFoliageReplicator - Lev: %d  PotNodes: %d  Used: %d  Objs: %d  Time: %0.4fs.",
                   std::int32_t(mStats.cullingLevels), std::int32_t(mStats.potentialBins),
                   std::int32_t(mStats.binsCreated), std::int32_t(mStats.leafReferences), double(seconds));
    Con::printLine("fxFoliageReplicator - Approx. %0.2fMb allocated.",
                   (double(mStats.binsCreated) * 88.0 + double(mCurrentFoliageCount) * 120.0 +
                    double(mCurrentFoliageCount) * 8.0) /
                       1048576.0);
    // Has to come last, since it deletes the items that the steps above work on.
    buildFoliageBuffers();
    mLastRenderTime = std::int32_t(Platform::getVirtualMilliseconds());
}

// Makes the bin for one quarter of the parent and recurses until level 0. Candidates are the items
// that already touched the parent, so the lists can only shrink on the way down. An item that
// crosses a dividing line goes into several bins. An empty quarter gets no bin, and the parent's
// child pointer stays as it was constructed.
void fxFoliageReplicator::buildCullingBin(fxFoliageCullingBin* parent,
                                          const Vector<fxFoliageItem*>& candidates, std::uint32_t quadrant)
{
    // The reference stays valid during the recursion because the vector holds pointers; growing it
    // does not move the bins themselves.
    const Box3F& p = parent->box;
    const float midX = (p.minExtents.x + p.maxExtents.x) * 0.5f;
    const float midY = (p.minExtents.y + p.maxExtents.y) * 0.5f;
    Box3F box = p;
    // Bit 0 of the quadrant picks the upper half of x, and quadrants 0 and 1 take the upper half
    // of y. For a parent from 0 to 100 on both axes, quadrant 0 covers x 0 to 50 and y 50 to 100.
    // The z range is never split.
    if (quadrant == 0 || quadrant == 2)
        box.maxExtents.x = midX;
    else
        box.minExtents.x = midX;
    if (quadrant == 0 || quadrant == 1)
        box.minExtents.y = midY;
    else
        box.maxExtents.y = midY;

    Vector<fxFoliageItem*> inside;
    for (fxFoliageItem* item : candidates)
        if (boxesTouch(item->box, box))
            inside.push_back(item);
    if (inside.empty() || mFoliageQuadTree.size() > kMaxCullingBins)
        return;

    auto* bin = new fxFoliageCullingBin();
    bin->level = parent->level - 1;
    bin->box = box;
    mFoliageQuadTree.push_back(bin);
    parent->children[quadrant] = bin;
    if (bin->level != 0)
    {
        for (std::uint32_t q = 0; q < 4 && mFoliageQuadTree.size() <= kMaxCullingBins; ++q)
            buildCullingBin(bin, inside, q);
        return;
    }
    // Only leaves keep items. The count is of references, so a billboard lying in two leaves adds
    // 2.
    bin->items = inside;
    mStats.leafReferences += inside.size();
}

// Writes four vertices that share the base point. The corner's side offset, light phase and height
// travel in the normal. A billboard of width 2 and height 3 gets offsets of -1 and 1 and heights
// of 0 and 3.
void fxFoliageReplicator::writeQuad(GFXVertexFoliage* at, const fxFoliageItem& item) const
{
    const Point3F base = item.transform.getPosition();
    const float half = item.width * 0.5f;
    // Sway and light inputs stay neutral while their option is off.
    const float sway =
        mFieldData.mSwayOn && mGlobalSwayTimeRatio != 0.0f ? item.swayTimeRatio / mGlobalSwayTimeRatio : 0.0f;
    const float light = mFieldData.mLightOn ? item.lightPhase : 0.0f;
    const float corners[4][4] = {
        // offset, height, u, v
        {-half, item.height, 0.0f, 0.0f},
        {-half, 0.0f, 0.0f, 1.0f},
        {half, 0.0f, 1.0f, 1.0f},
        {half, item.height, 1.0f, 0.0f},
    };
    for (std::uint32_t c = 0; c < 4; ++c)
    {
        GFXVertexFoliage& v = at[c];
        v.point = base;
        v.normal = Point3F(corners[c][0], light, corners[c][1]);
        const float u = corners[c][2];
        // Flipping mirrors u only, so a corner at 0 reads the texture at 1 and the image swaps
        // left and right.
        v.texCoord = Point2F(item.flipped ? 1.0f - u : u, corners[c][3]);
        const bool top = c == 0 || c == 3;
        // The bottom corners get zero sway, which keeps the foot of the billboard tied to the
        // ground while the top can move.
        v.texCoord2 = top ? Point2F(sway, 1.0f) : Point2F(0.0f, 0.0f);
    }
}

// Turns the items into vertices, ordered leaf by leaf so that a leaf's billboards form one
// continuous index range. It then frees the items, leaving the bins with just their ranges; a
// later change needs a full placeFoliage.
void fxFoliageReplicator::buildFoliageBuffers()
{
    mWrittenCount = 0;
    GFXDevice* device = GFXDevice::get();
    // The locked range holds four vertices for each counted billboard, and the last loop stops at
    // this number so that it cannot write past the end.
    const std::uint32_t count = mCurrentFoliageCount;
    GFXVertexFoliage* vertices = nullptr;
    if (device && count > 0)
    {
        fillQuadIndexBuffer(mPrimBuffer, count, "fxFoliageReplicator");
        GFXVertexLayout layout = GFXVertexFoliage::layout();
        mVertexBuffer.set(device, count * 4, &layout, sizeof(GFXVertexFoliage), StaticBuffer);
        if (mVertexBuffer)
            vertices = static_cast<GFXVertexFoliage*>(mVertexBuffer->lock(0, count * 4));
    }
    else
    {
        // With no device or nothing placed, the old buffers are dropped. The loops below still run
        // and set the bin ranges, but write no vertices.
        mPrimBuffer = nullptr;
        mVertexBuffer = nullptr;
    }

    for (fxFoliageCullingBin* bin : mFoliageQuadTree)
    {
        if (bin->level != 0)
            continue;
        // Six indices and two triangles per billboard. If the first leaf writes 5 of them, it
        // starts at 0 with 10 triangles, and the next leaf starts at index 30.
        bin->startIndex = mWrittenCount * 6;
        bin->primitiveCount = 0;
        for (fxFoliageItem* item : bin->items)
        {
            // An item may sit in several leaves. The first one to reach it takes it, so it is
            // stored once.
            if (item->written)
                continue;
            if (vertices)
                writeQuad(vertices + mWrittenCount * 4, *item);
            item->written = true;
            ++mWrittenCount;
            bin->primitiveCount += 2;
        }
    }
    // Without culling bins every placed billboard still goes into the buffer.
    for (fxFoliageItem* item : mReplicatedFoliage)
        if (!item->written && mWrittenCount < count)
        {
            if (vertices)
                writeQuad(vertices + mWrittenCount * 4, *item);
            item->written = true;
            ++mWrittenCount;
        }
    if (vertices)
        mVertexBuffer->unlock();

    // The bins still point at these items until their lists are cleared just below, so nothing may
    // read those lists in between.
    for (fxFoliageItem* item : mReplicatedFoliage)
        delete item;
    mReplicatedFoliage.clear();
    for (fxFoliageCullingBin* bin : mFoliageQuadTree)
        bin->items.clear();
}

// ---- Ghost update -------------------------------------------------------------------

std::uint32_t fxFoliageReplicator::packUpdate(NetConnection* connection, std::uint32_t mask,
                                              BitStream* stream)
{
    const std::uint32_t retMask = Parent::packUpdate(connection, mask, stream);
    if (!stream->writeFlag((mask & ReplicationMask) != 0))
        return retMask;
    const FieldData& f = mFieldData;
    stream->writeTransform(getTransform());
    (void)stream->writeFlag(f.mUseDebugInfo);
    stream->write(f.mDebugBoxHeight);
    stream->write(f.mSeed);
    stream->write(f.mFoliageCount);
    stream->write(f.mFoliageRetries);
    (void)stream->writeString(f.mFoliageFile.isNull() ? "" : f.mFoliageFile.c_str(), 255);
    stream->write(f.mInnerRadiusX);
    stream->write(f.mInnerRadiusY);
    stream->write(f.mOuterRadiusX);
    stream->write(f.mOuterRadiusY);
    stream->write(f.mMinWidth);
    stream->write(f.mMaxWidth);
    stream->write(f.mMinHeight);
    stream->write(f.mMaxHeight);
    // Sent as a full byte, unlike the flags written with writeFlag, and read back by
    // readFoliageByteFlag. Changing one side alone would shift everything after it.
    stream->write(std::uint8_t(f.mFixAspectRatio));
    stream->write(std::uint8_t(f.mFixSizeToMax));
    stream->write(f.mOffsetZ);
    (void)stream->writeFlag(f.mRandomFlip);
    (void)stream->writeFlag(f.mUseTrueBillboards);
    stream->write(std::uint8_t(f.mUseCulling));
    stream->write(f.mCullResolution);
    for (const float value :
         {f.mViewDistance, f.mViewClosest, f.mFadeInRegion, f.mFadeOutRegion, f.mAlphaCutoff, f.mGroundAlpha})
        stream->write(value);
    (void)stream->writeFlag(f.mSwayOn);
    (void)stream->writeFlag(f.mSwaySync);
    for (const float value : {f.mSwayMagnitudeSide, f.mSwayMagnitudeFront, f.mMinSwayTime, f.mMaxSwayTime})
        stream->write(value);
    (void)stream->writeFlag(f.mLightOn);
    (void)stream->writeFlag(f.mLightSync);
    for (const float value : {f.mMinLuminance, f.mMaxLuminance, f.mLightTime})
        stream->write(value);
    (void)stream->writeFlag(f.mAllowOnTerrain);
    (void)stream->writeFlag(f.mAllowStatics);
    (void)stream->writeFlag(f.mAllowOnWater);
    (void)stream->writeFlag(f.mAllowWaterSurface);
    stream->write(f.mAllowedTerrainSlope);
    (void)stream->writeFlag(f.mHideFoliage);
    (void)stream->writeFlag(f.mShowPlacementArea);
    stream->write(f.mPlacementBandHeight);
    (void)stream->writeColorF(f.mPlaceAreaColour);
    return retMask;
}

// Reads the fields in the order packUpdate wrote them, checks and limits them, and only then
// stores them. Once placement has started on this client, it also rebuilds the foliage.
void fxFoliageReplicator::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (!stream->readFlag())
        return;
    const auto refuse = [](const char* what)
    { NetConnection::setLastErrorText("Invalid packet (%s).", what); };

    MatrixF transform(true);
    bool ok = readReplicatorTransform(stream, &transform);
    // Working on a copy means that a refused packet leaves the current settings as they were. The
    // copy also carries over members that are not in the packet, such as the texture handle.
    FieldData f = mFieldData;
    const bool trueBillboards = f.mUseTrueBillboards;
    // Room for the 255 characters that packUpdate allows, plus the terminator.
    char file[256] = {};
    f.mUseDebugInfo = stream->readFlag();
    // The && chain stops reading at the first failure, and ok keeps the later groups from reading
    // on.
    ok = ok && readReplicatorFloat(stream, &f.mDebugBoxHeight) && stream->read(&f.mSeed) &&
         stream->read(&f.mFoliageCount) && stream->read(&f.mFoliageRetries) && stream->readString(file);
    ok = ok && stream->read(&f.mInnerRadiusX) && stream->read(&f.mInnerRadiusY) &&
         stream->read(&f.mOuterRadiusX) && stream->read(&f.mOuterRadiusY);
    ok = ok && readReplicatorFloat(stream, &f.mMinWidth) && readReplicatorFloat(stream, &f.mMaxWidth) &&
         readReplicatorFloat(stream, &f.mMinHeight) && readReplicatorFloat(stream, &f.mMaxHeight);
    ok = ok && readFoliageByteFlag(stream, &f.mFixAspectRatio) &&
         readFoliageByteFlag(stream, &f.mFixSizeToMax) && readReplicatorFloat(stream, &f.mOffsetZ);
    // readFlag returns the bit itself and cannot report a failure, so these reads are guarded by
    // ok. Running past the end is caught by the hasError test after the last field.
    if (ok)
    {
        f.mRandomFlip = stream->readFlag();
        f.mUseTrueBillboards = stream->readFlag();
    }
    ok = ok && readFoliageByteFlag(stream, &f.mUseCulling) && stream->read(&f.mCullResolution);
    for (float* value : {&f.mViewDistance, &f.mViewClosest, &f.mFadeInRegion, &f.mFadeOutRegion,
                         &f.mAlphaCutoff, &f.mGroundAlpha})
        ok = ok && readReplicatorFloat(stream, value);
    if (ok)
    {
        f.mSwayOn = stream->readFlag();
        f.mSwaySync = stream->readFlag();
    }
    for (float* value : {&f.mSwayMagnitudeSide, &f.mSwayMagnitudeFront, &f.mMinSwayTime, &f.mMaxSwayTime})
        ok = ok && readReplicatorFloat(stream, value);
    if (ok)
    {
        f.mLightOn = stream->readFlag();
        f.mLightSync = stream->readFlag();
    }
    for (float* value : {&f.mMinLuminance, &f.mMaxLuminance, &f.mLightTime})
        ok = ok && readReplicatorFloat(stream, value);
    if (ok)
    {
        f.mAllowOnTerrain = stream->readFlag();
        f.mAllowStatics = stream->readFlag();
        f.mAllowOnWater = stream->readFlag();
        f.mAllowWaterSurface = stream->readFlag();
    }
    ok = ok && stream->read(&f.mAllowedTerrainSlope);
    if (ok)
    {
        f.mHideFoliage = stream->readFlag();
        f.mShowPlacementArea = stream->readFlag();
    }
    ok = ok && stream->read(&f.mPlacementBandHeight) && stream->readColorF(&f.mPlaceAreaColour);
    if (!ok || stream->hasError())
        return refuse("foliage replicator settings");
    // An empty name is accepted; placeFoliage then returns without placing anything.
    if (file[0] && !TSStatic::isSafeShapeName(file))
        return refuse("foliage replicator foliage file");

    // The count and the retries multiply into the number of surface searches, so both are capped
    // before placement can use them. Values above the limit are lowered with a warning and the
    // packet is still accepted.
    if (f.mFoliageCount > kMaxFoliageCount)
    {
        Con::warnLine("fxFoliageReplicator - FoliageCount %u is above %u; lowered.", f.mFoliageCount,
                      kMaxFoliageCount);
        f.mFoliageCount = kMaxFoliageCount;
    }
    if (f.mFoliageRetries > ReplicatorLimits::kMaxRetries)
    {
        Con::warnLine("fxFoliageReplicator - FoliageRetries %u is above %u; lowered.", f.mFoliageRetries,
                      ReplicatorLimits::kMaxRetries);
        f.mFoliageRetries = ReplicatorLimits::kMaxRetries;
    }
    // The name is read into a local buffer, so it must be put in the string table before the
    // settings can keep a pointer to it.
    f.mFoliageFile = StringTable::get().insert(file);
    mFieldData = f;

    // Stored as a reciprocal: a region of 10 gives 0.1. A region of 0 or less gives 0 instead of a
    // division by zero.
    mFadeInGradient = f.mFadeInRegion > 0.0f ? 1.0f / f.mFadeInRegion : 0.0f;
    mFadeOutGradient = f.mFadeOutRegion > 0.0f ? 1.0f / f.mFadeOutRegion : 0.0f;
    // Must come before placeFoliage, which takes the centre of the ring from the object's
    // position.
    setTransform(transform);
    loadFoliageTexture("fxFoliageReplicator::unpackUpdate", __LINE__);
    mViewVolume.debugBoxHeight = f.mDebugBoxHeight;
    if (mClientReplicationStarted && isClientObject())
    {
        placeFoliage();
        mDirty = true;
    }
    // onAdd sets up the shader itself, so an update that comes before it needs no call here.
    // Later, only a change of the billboard mode calls for a new setup.
    if (isProperlyAdded() && trueBillboards != f.mUseTrueBillboards)
        SetupShader();
}

// ---- Script -------------------------------------------------------------------------

namespace
{
// A free function for the macro below to bind. It takes no arguments and returns nothing; the
// outcome is reported on the console.
void scriptStartFoliageReplication()
{
    fxFoliageReplicator::startFoliageReplication();
}
} // namespace

ENGINE_SCRIPT_FUNCTION0(StartFoliageReplication, scriptStartFoliageReplication,
                        "void StartFoliageReplication()",
                        "Activates the foliage replicator.\n@zirazuzaz\n// Call the function\n"
                        "StartFoliageReplication();\n@devirurevade\n@ingroup Foliage");

ENGINE_EXPORT_CREATE(fxFoliageReplicator);
ENGINE_EXPORT_STATIC_GET_TYPE(fxFoliageReplicator);
