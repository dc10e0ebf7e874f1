// The ribbon datablock and the client ribbon: its trail points, the strip's
// geometry, its render instance, its material and its fade after retirement.
#include "qnr/fx/ribbon.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/baseMatInstance.h"
#include "materials/baseMaterialDefinition.h"
#include "materials/materialManager.h"
#include "math/mathTypes.h"
#include "qnr/fx/effectStream.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kRibbonDataDoc =
    "@brief Defines the look of a Ribbon: its keyframes of size, colour and "
    "position, its length and material.\n\n@ingroup FX\n";
constexpr const char* kRibbonDoc = "@brief A camera-facing strip trailed behind a moving point.\n\n"
                                   "@note Ribbons are client side only objects.\n@ingroup FX\n";

// Render instances keep a pointer to this matrix, so it has static lifetime; a local in
// prepareRender would be gone before the pass is drawn.
const MatrixF kRibbonIdentity(true);

// Turns a null name into an empty string, because onAdd hands the result to %s in its error lines.
const char* ribbonDataName(const SimObject* object)
{
    const char* name = object->getName().c_str();
    return name ? name : "";
}

Point3F minPerAxis(const Point3F& a, const Point3F& b)
{
    return Point3F(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Point3F maxPerAxis(const Point3F& a, const Point3F& b)
{
    return Point3F(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

/// The box from -d to d on each axis, when it is valid.
bool symmetricBox(const Point3F& d, Box3F& box)
{
    // Sorting -d and d on each axis lets a negative component still give an ordered box: d = (3,
    // -2, 1) gives (-3, -2, -1) to (3, 2, 1). The comparison below fails only for NaN, and box has
    // been written even then, so callers must test the result before using it.
    box = Box3F(minPerAxis(-d, d), maxPerAxis(-d, d));
    return box.minExtents.x <= box.maxExtents.x && box.minExtents.y <= box.maxExtents.y &&
           box.minExtents.z <= box.maxExtents.z;
}

// Rounds to nearest and keeps the low eight bits: 0.5 gives 128 and 1.0 gives 255. Values outside
// 0 to 1 wrap instead of saturating, so 1.5 becomes 383 and then 127. The 64-bit step leaves room
// for large channel values before the mask.
std::uint8_t colorByte(float channel)
{
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(double(channel) * 255.0 + 0.5) & 0xFF);
}
} // namespace

// Both ids hold -1 until the console type objects below, which are given their addresses, are
// registered.
std::int32_t TypeRibbonDataRef = -1;
std::int32_t TypeRibbonRef = -1;

namespace
{
SimObjectRefConsoleBaseType<RibbonData> gTypeRibbonDataRef(&TypeRibbonDataRef, "TypeRibbonDataRef");
SimObjectRefConsoleBaseType<Ribbon> gTypeRibbonRef(&TypeRibbonRef, "TypeRibbonRef");
} // namespace

// ---- RibbonData --------------------------------------------------------------------------

ConcreteClassRep<RibbonData> RibbonData::sClassRep("RibbonData", "TypeRibbonData", &GameBaseData::sClassRep,
                                                   "", kRibbonDataDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::DataBlockKind);

const EngineTypeInfo* RibbonData::staticGetType()
{
    // A function-local static is built on the first call, which also forces the parent's type to
    // exist before this one refers to it.
    static EngineAPI::Lasting<EngineClassTypeInfo<RibbonData, _Private::_ConcreteClassBase<RibbonData>>>
        sType("RibbonData", &EngineExportScope::root(), kRibbonDataDoc, GameBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RibbonData::getType() const
{
    return staticGetType();
}

RibbonData::RibbonData()
{
    // Keys start as opaque black, so a key whose colour is never set still draws with full alpha.
    for (ColorF& color : colors)
        color = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
}

void RibbonData::initPersistFields()
{
    using D = RibbonData;
    Parent::registerFields();
    beginFieldGroup("Ribbon");
    // Passing KeyCount as the element count registers an array field; size, color and position
    // with the same index together form one keyframe for buildGeometry.
    addTypedField("size", TypeF32, fieldOffset(&D::sizes), KeyCount,
                  "The size of the ribbon at the specified keyframe.");
    addTypedField("color", TypeColorF, fieldOffset(&D::colors), KeyCount,
                  "The colour of the ribbon at the specified keyframe.");
    addTypedField("position", TypeF32, fieldOffset(&D::positions), KeyCount,
                  "The position of the keyframe along the lifetime of the ribbon.");
    addTypedField("ribbonLength", TypeS32, fieldOffset(&D::ribbonLength),
                  "The amount of segments the Ribbon can maximally have in length.");
    addTypedField("segmentsPerUpdate", TypeS32, fieldOffset(&D::segmentsPerUpdate),
                  "How many segments to add each update.");
    // Besides thinning the points, this value divides ribbonLength in excessSegmentCount, so
    // raising it also lowers the number of points kept.
    addTypedField("skipAmount", TypeS32, fieldOffset(&D::skipAmount),
                  "The amount of segments to skip each update.");
    addTypedField("useFadeOut", TypeBool, fieldOffset(&D::useFadeOut),
                  "If true, the ribbon will fade away after deletion.");
    addTypedField("fadeAwayStep", TypeF32, fieldOffset(&D::fadeAwayStep),
                  "How much to fade the ribbon with each update, after deletion.");
    // Only a name is stored here; Ribbon::onAdd looks up the material object when a ribbon is
    // added, so changing the field does not alter ribbons that already have their material.
    addTypedField("ribbonMaterial", TypeString, fieldOffset(&D::ribbonMaterial),
                  "The material the ribbon uses for rendering.");
    addTypedField(
        "tileScale", TypeF32, fieldOffset(&D::tileScale),
        "How much to scale each 'tile' with, where 1 means the material is stretchedacross the whole "
        "ribbon. (If TexcoordsRelativeToDistance is true, this is in meters.)");
    addTypedField("fixedTexcoords", TypeBool, fieldOffset(&D::fixedTexcoords),
                  "If true, this prevents 'floating' texture coordinates.");
    addTypedField("texcoordsRelativeToDistance", TypeBool, fieldOffset(&D::texcoordsRelativeToDistance),
                  "If true, texture coordinates are scaled relative to distance, this prevents'stretched' "
                  "textures.");
    endFieldGroup("Ribbon");
}

bool RibbonData::onAdd()
{
    if (!Parent::onAdd())
        return false;
    const char* name = ribbonDataName(this);
    // A negative length makes the unsigned point limit huge, so the trail
    // grows past what its 16-bit indices reach; a skipAmount of -1 makes the
    // limit's divisor zero.  Other values, negative segmentsPerUpdate among
    // them (such a trail adds no points after its first), are kept.
    if (ribbonLength < 0)
    {
        Con::errorLine("RibbonData(%s)::onAdd: ribbonLength must not be negative", name);
        return false;
    }
    if (skipAmount == -1)
    {
        Con::errorLine("RibbonData(%s)::onAdd: skipAmount must not be -1", name);
        return false;
    }
    // pushTrailPoint trims to the limit first and then adds segmentsPerUpdate points, so the sum
    // of both is the peak that must fit. The sum is taken in 64 bits because two large 32-bit
    // values would overflow.
    if (std::int64_t{ribbonLength} + segmentsPerUpdate > MaxTrailPoints)
    {
        Con::errorLine("RibbonData(%s)::onAdd: ribbonLength + segmentsPerUpdate must not exceed %d", name,
                       MaxTrailPoints);
        return false;
    }
    return true;
}

void RibbonData::packData(BitStream* stream)
{
    // The order and width of these writes are the wire format. unpackData has to read the same
    // sequence, since one field out of step would shift the bits of everything after it.
    Parent::packData(stream);
    for (std::int32_t i = 0; i < KeyCount; ++i)
    {
        stream->write(sizes[i]);
        stream->writeColorF(colors[i]);
        stream->write(positions[i]);
    }
    stream->write(ribbonLength);
    stream->writeString(ribbonMaterial.isNull() ? "" : ribbonMaterial.c_str());
    stream->writeFlag(useFadeOut);
    stream->write(fadeAwayStep);
    stream->write(segmentsPerUpdate);
    stream->write(tileScale);
    stream->writeFlag(fixedTexcoords);
    stream->writeFlag(texcoordsRelativeToDistance);
}

void RibbonData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    for (std::int32_t i = 0; i < KeyCount; ++i)
    {
        readFiniteFloat(stream, sizes[i]);
        (void)stream->readColorF(&colors[i]);
        readFiniteFloat(stream, positions[i]);
    }
    (void)stream->read(&ribbonLength);
    // The buffer bounds the received name, and starting it zeroed keeps it terminated. The string
    // table then holds the lasting copy, because text ends with this call.
    char text[256] = {};
    (void)stream->readString(text);
    ribbonMaterial = StringTable::get().insert(text);
    useFadeOut = stream->readFlag();
    readFiniteFloat(stream, fadeAwayStep);
    (void)stream->read(&segmentsPerUpdate);
    readFiniteFloat(stream, tileScale);
    fixedTexcoords = stream->readFlag();
    texcoordsRelativeToDistance = stream->readFlag();
    // A datablock the server sends again over its registered copy is not
    // checked by onAdd, yet its trail sizes decide each push's allocation.
    const std::int32_t length = std::clamp(ribbonLength, 0, std::int32_t(MaxTrailPoints));
    // A negative segmentsPerUpdate adds nothing and is kept as it came.
    const std::int32_t segments = std::min(segmentsPerUpdate, std::int32_t(MaxTrailPoints) - length);
    // The length is clamped first and the segments get what is left, so a length of MaxTrailPoints
    // leaves room for 0 segments. The warning comes before the assignments so that it prints the
    // values as received.
    if (length != ribbonLength || segments != segmentsPerUpdate)
    {
        Con::warnLine("RibbonData::unpackData: ribbonLength %d and segmentsPerUpdate %d do not fit 0 to %d "
                      "points, clamped",
                      ribbonLength, segmentsPerUpdate, std::int32_t(MaxTrailPoints));
        ribbonLength = length;
        segmentsPerUpdate = segments;
    }
}

// ---- Ribbon -------------------------------------------------------------------------------

ConcreteClassRep<Ribbon> Ribbon::sClassRep("Ribbon", "TypeRibbon", &GameBase::sClassRep, "", kRibbonDoc,
                                           AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Ribbon::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<Ribbon, _Private::_ConcreteClassBase<Ribbon>>> sType(
        "Ribbon", &EngineExportScope::root(), kRibbonDoc, GameBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Ribbon::getType() const
{
    return staticGetType();
}

const GFXVertexLayout* Ribbon::getVertexLayout()
{
    // The element order has to follow the members of RibbonVertex as buildGeometry fills them. The
    // layout is static because the material and the vertex buffer are given its address.
    static const GFXVertexLayout sLayout = []
    {
        GFXVertexLayout layout;
        layout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::COLOR, GFXDeclType_Color);
        layout.addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 0);
        layout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 1);
        return layout;
    }();
    return &sLayout;
}

Ribbon::Ribbon()
{
    setTypeMask(getTypeMask() | StaticObjectType);
    // Setting ClientGhost by hand makes isClientObject true for an object that no server sent,
    // which onAdd needs before it creates the material. Clearing Ghostable keeps the ribbon from
    // being networked.
    mNetFlags |= ClientGhost;
    mNetFlags &= ~Ghostable;
}

Ribbon::~Ribbon() = default;

bool Ribbon::onNewDataBlock(GameBaseData* data, bool reload)
{
    // A null or foreign datablock is refused before mRibbonData changes, so that pointer is either
    // unset or of the right type. It is set before the parent call, so it is already current while
    // the parent runs.
    auto* ribbonData = dynamic_cast<RibbonData*>(data);
    if (!ribbonData)
        return false;
    mRibbonData = ribbonData;
    return Parent::onNewDataBlock(data, reload);
}

bool Ribbon::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Membership in this group ties the ribbon's life to the client mission, as deleting the group
    // deletes its members. Without the group the add fails, so a ribbon cannot exist outside a
    // client mission.
    auto* cleanup = dynamic_cast<SimGroup*>(Sim::lookupObject("ClientMissionCleanup"));
    if (!cleanup)
        return false;
    cleanup->addObject(this);

    if (isClientObject())
    {
        const char* materialName = mRibbonData ? mRibbonData->ribbonMaterial.c_str() : nullptr;
        GFXDevice* device = GFX();
        MaterialManager* manager = MaterialManager::get();
        auto* definition = materialName && materialName[0]
                               ? dynamic_cast<BaseMaterialDefinition*>(Sim::lookupObject(materialName))
                               : nullptr;
        // The warning in the else branch covers a missing device, material manager or shader
        // support as well as an unknown name. In each case the ribbon is still added and collects
        // points, but prepareRender skips it for lack of a material.
        if (device && manager && device->getPixelShaderVersion() >= 1.1f && definition)
        {
            mRibbonMat.reset(definition->createMatInstance());
            if (mRibbonMat)
            {
                GFXStateBlockSpec states;
                // Ordinary alpha blending, which lets the per-vertex alpha from buildGeometry fade
                // the strip.
                states.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
                states.blendOp = GFXBlendOpAdd;
                // The strip's winding depends on which way the trail runs across the view, so
                // culling either side would make parts of it vanish.
                states.setCulling(GFXCullNone);
                // Depth is tested but not written: solid objects hide the ribbon, while the ribbon
                // does not block translucent things drawn after it.
                states.setDepth(true, false);
                states.samplersDefined = true;
                GFXSamplerStateSpec& sampler = states.samplers[0];
                // U runs from 0 to 1 across the width and is clamped so that the two edges do not
                // bleed into each other. V runs along the trail and leaves the 0 to 1 range in the
                // distance and fixed modes, so it has to wrap.
                sampler.addressModeU = GFXAddressClamp;
                sampler.addressModeV = GFXAddressWrap;
                sampler.addressModeW = GFXAddressClamp;
                sampler.magFilter = GFXTextureFilterLinear;
                sampler.minFilter = GFXTextureFilterLinear;
                sampler.mipFilter = GFXTextureFilterLinear;
                sampler.maxAnisotropy = 1;
                sampler.textureColorOp = GFXTOPModulate;
                // The state description has to be added before init, which builds the material's
                // render states from it.
                mRibbonMat->addStateBlockDesc(states);
                if (!mRibbonMat->init(manager->getDefaultFeatures(), getVertexLayout()))
                    mRibbonMat.reset();
            }
        }
        else
            Con::warnLine("Invalid Material name: %s: for Ribbon",
                          NetConnection::printablePeerText(materialName).c_str());
    }

    // A small valid box stands in until there are two points to measure; it is set before
    // addToScene so the scene has bounds to file the object under.
    setObjBox(Box3F(Point3F(1.0f, 1.0f, 1.0f), Point3F(2.0f, 2.0f, 2.0f)));
    setRenderTransform(getTransform());
    addToScene();
    return true;
}

void Ribbon::onRemove()
{
    removeFromScene();
    mRibbonMat.reset();
    Parent::onRemove();
}

// ---- Trail ---------------------------------------------------------------------------------

std::uint32_t Ribbon::excessSegmentCount() const
{
    if (!mRibbonData)
        return 0;
    // The limit counts kept points: ribbonLength 100 with skipAmount 1 gives 100 / 2 = 50, so 53
    // points have an excess of 3. The division relies on skipAmount not being -1, which
    // RibbonData::onAdd enforces.
    const std::uint32_t limit = static_cast<std::uint32_t>(mRibbonData->ribbonLength) /
                                (static_cast<std::uint32_t>(mRibbonData->skipAmount) + 1u);
    // The unsigned difference is reread as signed, so a trail still below its limit comes out
    // negative and is raised to 0 rather than read as a huge count.
    const auto excess = static_cast<std::int32_t>(static_cast<std::uint32_t>(mSegmentPoints.size()) - limit);
    return static_cast<std::uint32_t>(std::max(excess, 0));
}

void Ribbon::pushTrailPoint(const Point3F& position, const MatrixF& transform)
{
    setRenderTransform(transform);
    // The object transform carries position alone. With no rotation, the box built below from
    // world-space differences can be used directly as an object-space box.
    MatrixF at(true);
    at.setPosition(position);
    setTransform(at);
    if (!mRibbonData)
        return;

    // Skips skipAmount calls between two that add points: with 2, the counter goes 0, 1, 2, and
    // the third call resets it and continues. The transforms above are updated even on skipped
    // calls.
    if (mSegmentIdx < static_cast<std::uint32_t>(mRibbonData->skipAmount))
    {
        ++mSegmentIdx;
        return;
    }
    mSegmentIdx = 0;

    // Points are kept newest first, so the oldest are dropped from the back. The length of each
    // lost piece goes into mTravelledDistance and the count into mSegmentsDropped, which
    // buildGeometry uses to keep the texture in place on the points that remain.
    for (std::uint32_t drop = excessSegmentCount(); drop > 0; --drop)
    {
        const std::size_t n = mSegmentPoints.size();
        if (n >= 2)
            mTravelledDistance += (mSegmentPoints[n - 1] - mSegmentPoints[n - 2]).length();
        mSegmentPoints.pop_back();
        ++mSegmentsDropped;
        mUpdateBuffers = true;
    }

    if (mSegmentPoints.empty())
    {
        // The first point has no predecessor to interpolate from, so it is stored alone; drawing
        // starts once there are two.
        mSegmentPoints.insert(mSegmentPoints.begin(), position);
        mUpdateBuffers = true;
        return;
    }
    // Taken by value on purpose: the inserts below shift the front element, and a reference would
    // follow them.
    const Point3F start = mSegmentPoints.front();
    const std::int32_t steps = mRibbonData->segmentsPerUpdate;
    for (std::int32_t i = 1; i <= steps; ++i)
    {
        // With 4 steps, t takes 0.25, 0.5, 0.75 and 1, so the last point inserted lands on the new
        // position and becomes the front. A count of zero or less skips the loop, and with it the
        // division.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        mSegmentPoints.insert(mSegmentPoints.begin(), start + (position - start) * t);
        mUpdateBuffers = true;
    }

    if (mSegmentPoints.size() >= 2)
    {
        Point3F d = mSegmentPoints.back() - mSegmentPoints.front();
        // A trail with no extent on an axis would give a flat box, so that axis is widened to 1
        // each way: (3, -2, 0) becomes (3, -2, 1). The object sits at the newest point, so a box
        // reaching d both ways includes the oldest one.
        for (std::int32_t axis = 0; axis < 3; ++axis)
            if (d[axis] == 0.0f)
                d[axis] = 1.0f;
        Box3F box;
        if (symmetricBox(d, box))
            setObjBox(box);
    }
}

void Ribbon::retire()
{
    // Only marks the ribbon; processTick does the fading and the deletion. The fade settings are
    // copied now, so later edits to the datablock do not change the pace of a fade already under
    // way.
    mDeleteOnEnd = true;
    if (mRibbonData)
    {
        mUseFadeOut = mRibbonData->useFadeOut;
        mFadeAwayStep = mRibbonData->fadeAwayStep;
    }
}

// ---- Geometry and drawing -------------------------------------------------------------------

void Ribbon::writeStripIndices(std::uint16_t* out, std::size_t points)
{
    // Each point owns vertices 2k and 2k + 1, and each gap between points makes two triangles. For
    // k = 1 the indices are 0, 2, 1 and 1, 2, 3; for k = 2 they are 2, 4, 3 and 3, 4, 5. The
    // 16-bit type is why the number of points has to stay bounded.
    for (std::size_t k = 1; k < points; ++k, out += 6)
    {
        const auto b = static_cast<std::uint16_t>(2 * k);
        out[0] = static_cast<std::uint16_t>(b - 2);
        out[1] = b;
        out[2] = static_cast<std::uint16_t>(b - 1);
        out[3] = static_cast<std::uint16_t>(b - 1);
        out[4] = b;
        out[5] = static_cast<std::uint16_t>(b + 1);
    }
}

void Ribbon::buildGeometry(const Point3F& cameraPosition)
{
    GFXDevice* device = GFX();
    const std::size_t n = mSegmentPoints.size();
    // At least two points are needed: n - 1 is a divisor below, and a single point has no
    // direction. Returning here leaves mUpdateBuffers set, so a later frame tries again.
    if (!device || !mRibbonData || n < 2)
        return;
    const RibbonData& d = *mRibbonData;
    const auto vertexCount = static_cast<std::uint32_t>(2 * n);
    const auto indexCount = static_cast<std::uint32_t>(6 * (n - 1));
    mVerts.set(device, vertexCount, const_cast<GFXVertexLayout*>(getVertexLayout()), sizeof(RibbonVertex),
               DynamicBuffer);
    mPrimBuffer.set(device, indexCount, 0, DynamicBuffer, "");
    auto* vertices = mVerts ? static_cast<RibbonVertex*>(mVerts->lock(0, vertexCount)) : nullptr;
    std::uint16_t* indices = mPrimBuffer ? mPrimBuffer->lock(0, indexCount) : nullptr;
    if (!vertices || !indices)
    {
        // Either lock may have succeeded without the other, so each one held is released before
        // leaving. The update flag stays set here too.
        if (vertices)
            mVerts->unlock();
        if (indices)
            mPrimBuffer->unlock();
        return;
    }

    float total = 0.0f;
    if (d.texcoordsRelativeToDistance)
        for (std::size_t k = 1; k < n; ++k)
            total += (mSegmentPoints[k] - mSegmentPoints[k - 1]).length();

    float travelled = 0.0f;
    std::uint32_t wraps = 0;
    for (std::size_t k = 0; k < n; ++k)
    {
        const Point3F& p = mSegmentPoints[k];
        // Runs from 0 at the newest point to 1 at the oldest, and is matched against the key
        // positions.
        const float u = static_cast<float>(k) / static_cast<float>(n - 1);

        float size = d.sizes[0];
        ColorF color = d.colors[0];
        // Each key at or before u overwrites the previous result, so the last such key wins. With
        // positions 0, 0.5 and 1 and u = 0.75, the first pass gives t = 1.5, then the second
        // replaces it with t = 0.5 between keys 1 and 2. A negative position ends the search, and
        // if the first position is beyond u the first key is used unchanged.
        for (std::int32_t m = 0; m < RibbonData::KeyCount - 1; ++m)
        {
            if (d.positions[m] < 0.0f || d.positions[m] > u)
                break;
            const float span = d.positions[m + 1] - d.positions[m];
            // Equal positions take the later key.
            const float t = span != 0.0f ? (u - d.positions[m]) / span : 1.0f;
            size = d.sizes[m] + (d.sizes[m + 1] - d.sizes[m]) * t;
            color = ColorF(d.colors[m].red * (1.0f - t) + d.colors[m + 1].red * t,
                           d.colors[m].green * (1.0f - t) + d.colors[m + 1].green * t,
                           d.colors[m].blue * (1.0f - t) + d.colors[m + 1].blue * t,
                           d.colors[m].alpha * (1.0f - t) + d.colors[m + 1].alpha * t);
        }

        Point3F direction;
        float segment = 0.0f;
        if (k == 0)
            direction = mSegmentPoints[1] - mSegmentPoints[0];
        else if (k == n - 1)
        {
            direction = p - mSegmentPoints[k - 1];
            segment = direction.length();
        }
        else
        {
            // Inner points take the direction between both neighbours, which smooths the strip
            // through bends. The segment length is still measured to the newer neighbour alone,
            // because it feeds the running distance.
            direction = mSegmentPoints[k + 1] - mSegmentPoints[k - 1];
            segment = (p - mSegmentPoints[k - 1]).length();
        }
        // Unit length however short the cross product; a trail running
        // straight at the camera has none and stands up.
        Point3F side = mCross(direction, cameraPosition - p);
        side.normalize();

        // The fade is baked into the vertices, which is why processTick requests a rebuild after
        // each fade step.
        const float alpha = d.useFadeOut ? color.alpha * mFadeOut : color.alpha;

        float v = 1.0f - u;
        // This is the distance from the point to the tail plus all length already dropped. With
        // gaps of 1 and 2 the values are 3, 2 and 0; dropping the last point adds 2 to
        // mTravelledDistance, and the other two still get 3 and 2.
        if (d.texcoordsRelativeToDistance)
            v = total - (travelled + segment) + mTravelledDistance;
        else if (d.fixedTexcoords && d.ribbonLength > 0)
        {
            const auto length = static_cast<std::uint32_t>(d.ribbonLength);
            // With length 10 and 3 points dropped, r is 7, 8, 9 for the first points and 0 at k =
            // 3, where wraps becomes 1. So v goes 0.3, 0.2, 0.1, 0 and on to -0.1 without a jump.
            // A zero at k = 0 is the start of the strip and is not counted as a wrap.
            const std::uint32_t r = (length - mSegmentsDropped + static_cast<std::uint32_t>(k)) % length;
            if (r == 0 && k > 0)
                ++wraps;
            v = 1.0f - (static_cast<float>(r) / static_cast<float>(length) + static_cast<float>(wraps));
        }
        v *= d.tileScale;

        std::uint8_t bytes[4] = {colorByte(color.red), colorByte(color.green), colorByte(color.blue),
                                 colorByte(alpha)};
        // Puts the four channels in the byte order the device expects for vertex colours.
        GFXDevice::smGFXVertexColorSwizzle->applyInPlace(bytes, 4);

        RibbonVertex& left = vertices[2 * k];
        RibbonVertex& right = vertices[2 * k + 1];
        // side has unit length, so size is half the width of the strip.
        left.position = p - side * size;
        right.position = p + side * size;
        for (RibbonVertex* vertex : {&left, &right})
        {
            std::copy(bytes, bytes + 4, vertex->color);
            // The normal slot holds the trail direction, not normalised, rather than a surface
            // normal; a shader reading it has to treat it that way.
            vertex->normal = direction;
            vertex->texCoord0[1] = v;
            vertex->texCoord1[0] = u;
        }
        left.texCoord0[0] = 0.0f;
        right.texCoord0[0] = 1.0f;
        left.texCoord1[1] = 0.0f;
        right.texCoord1[1] = 1.0f;

        travelled += segment;
    }
    writeStripIndices(indices, n);
    // Read before the unlock: a locked pointer may name write-only memory
    // that is no longer ours afterwards.
    const Point3F span = vertices[2 * n - 1].position - vertices[0].position;
    mPrimBuffer->unlock();
    mVerts->unlock();

    Box3F box;
    if (symmetricBox(span, box))
        setObjBox(box);
    mUpdateBuffers = false;
}

void Ribbon::prepareRender(SceneRenderState* state)
{
    GFXDevice* device = GFX();
    // A ribbon retired without a fade disappears at once, before processTick has queued its
    // deletion. The order matters only for state, which is tested for null before its pass is
    // queried.
    if (mFadeOut == 0.0f || !mRibbonMat || (mDeleteOnEnd && !mUseFadeOut) || mDeleteScheduled || !state ||
        !state->isDiffusePass() || mSegmentPoints.size() < 2 || !device)
        return;
    RenderPassManager* pass = state->getRenderPass();
    if (!pass)
        return;
    const Point3F cameraPosition = state->getCameraFrustum().getPosition();
    GeometryRenderInst* inst = pass->allocMeshInst();
    inst->setType(RenderPassManager::RIT_Translucent);
    inst->isTranslucent = true;
    // Translucent instances are sorted by distance, and the newest point stands for the whole
    // strip.
    inst->sortDistSquared = (mSegmentPoints.front() - cameraPosition).lenSquared();

    // The trail points are already in world space, so the object matrix is identity and this
    // product takes them to the screen. The matrix comes from the pass's own memory because it
    // must outlive this function.
    MatrixF projection(true);
    projection.mul(device->getProjectionMatrix());
    projection.mul(device->getWorldMatrix());
    inst->projection = pass->allocMatrix(projection);
    inst->objectToWorld = &kRibbonIdentity;
    inst->worldToCamera = &kRibbonIdentity;

    // The instance borrows the material and, below, the addresses of the buffer members; the
    // ribbon keeps ownership of them all.
    inst->matInst = mRibbonMat.get();
    if (mUpdateBuffers)
        buildGeometry(cameraPosition);
    // An instance that never reaches addInst is not drawn, so leaving here just skips the frame.
    if (mVerts.isNull() || mPrimBuffer.isNull())
        return;
    inst->vertBuff = &mVerts;
    inst->primBuff = &mPrimBuffer;
    inst->visibility = 1.0f;

    const auto points = static_cast<std::uint32_t>(mSegmentPoints.size());
    auto* prim = static_cast<GFXPrimitiveRecord*>(pass->allocFrame(sizeof(GFXPrimitiveRecord)));
    prim->type = GFXTriangleList;
    prim->startVertex = 0;
    prim->minIndex = 0;
    prim->startIndex = 0;
    // Five points give 4 gaps, so 8 triangles over 10 vertices. The counts fit the buffers because
    // every change to the points sets mUpdateBuffers, which causes a rebuild above.
    prim->numPrims = 2 * points - 2;
    prim->numVertices = 2 * points;
    inst->prim = prim;

    // The keys only group draws, first by material and then by buffer. Cutting the address to 32
    // bits can at worst make two ribbons share a key.
    inst->primaryKey = mRibbonMat->getSortText().getHashCaseSensitive();
    inst->secondaryKey = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&mVerts));
    pass->addInst(inst);
}

void Ribbon::processTick(const Move*)
{
    if (!mDeleteOnEnd)
        return;
    if (mUseFadeOut && mFadeOut > 0.0f)
    {
        // Clamping at 0 gives the exact value that prepareRender tests for. From 1 with a step of
        // 0.25 the fade takes four ticks, and the fifth goes on to the deletion below.
        mFadeOut = std::max(mFadeOut - mFadeAwayStep, 0.0f);
        mUpdateBuffers = true;
        return;
    }
    if (mUseFadeOut)
        mFadeOut = 0.0f;
    // Clearing the flag makes later ticks return at the top, so the deletion is queued once. It
    // goes through an event one time unit ahead so that the object is not destroyed inside its own
    // tick.
    mDeleteOnEnd = false;
    // Nothing is drawn while the deletion is pending.
    mDeleteScheduled = true;
    (void)Sim::queueEvent(this, new SimObjectDeleteEvent, Sim::getCurrentTime() + 1);
}

ENGINE_EXPORT_CREATE(Ribbon);
ENGINE_EXPORT_STATIC_GET_TYPE(Ribbon);
ENGINE_EXPORT_CREATE(RibbonData);
ENGINE_EXPORT_STATIC_GET_TYPE(RibbonData);
