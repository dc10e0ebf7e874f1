// Paths and their markers: sequence numbers, knot lists for the server path
// manager and the markers' editor-only presence in the scene.
#include "scene/simPath.h"

#include <algorithm>
#include <cstring>

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxTransformSaver.h"
#include "gfx/gfxVertexBuffer.h"
#include "renderInstance/renderPassManager.h"
#include "scene/pathManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

// Read by the markers when they are added or removed, and by SceneSpace::prepareRender to decide
// whether to draw.
bool gEditingMission = false;

using Path = SimPath::Path;

ConcreteClassRep<Path> Path::sClassRep("Path", "TypePath", &SimGroup::sClassRep);
ConcreteClassRep<Marker> Marker::sClassRep("Marker", "TypeMarker", &SceneObject::sClassRep, "", nullptr,
                                           AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

// Both start at -1 and are handed by address to the console type objects further down.
// Marker::initPersistFields passes their values on as field types, so it must run after those
// types have their ids.
std::int32_t TypeMarkerKnotType = -1;
std::int32_t TypeMarkerSmoothingType = -1;

namespace
{
std::int32_t gTypePathRefId = -1;
SimObjectRefConsoleBaseType<Path> gTypePathRef(&gTypePathRefId, "TypePathRef");
std::int32_t gTypeMarkerRefId = -1;
SimObjectRefConsoleBaseType<Marker> gTypeMarkerRef(&gTypeMarkerRefId, "TypeMarkerRef");

constexpr EnumTable::Value kKnotTypeValues[] = {
    {Marker::KnotTypeNormal, "Normal", "Knot will have a smooth camera translation/rotation effect.\n"},
    {Marker::KnotTypePositionOnly, "Position Only",
     "Will do the same for translations, leaving rotation un-touched.\n"},
    {Marker::KnotTypeKink, "Kink",
     "The rotation will take effect immediately for an abrupt rotation change.\n"},
};
// The count is given by hand and has to match the number of entries in the array above; the same
// goes for the smoothing table.
constexpr EnumTable kKnotTypeTable{3, kKnotTypeValues};
constexpr EnumTable::Value kSmoothingValues[] = {
    {Marker::SmoothingTypeSpline, "Spline",
     "Marker will cause the movements of the pathed object to be smooth.\n"},
    {Marker::SmoothingTypeLinear, "Linear", "Marker will have no smoothing effect.\n"},
};
constexpr EnumTable kSmoothingTable{2, kSmoothingValues};

// Markers hold a quarter-unit cube whatever their shape.
const Box3F kMarkerBox(-0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f);

/// Non-markers first, then markers by ascending sequence number; compared
/// directly so that far-apart numbers cannot overflow a difference.
bool knotOrder(SimObject* a, SimObject* b)
{
    const auto* ma = dynamic_cast<Marker*>(a);
    const auto* mb = dynamic_cast<Marker*>(b);
    // Only a non-marker before a marker counts as less. Two non-markers, or a marker before a
    // non-marker, give false, which keeps the strict ordering a sort relies on. Markers with equal
    // sequence numbers also compare as equal, so neither is required to come first.
    if (!ma || !mb)
        return !ma && mb;
    return ma->mSeqNum < mb->mSeqNum;
}
} // namespace

// The argument only selects the overload and its value is ignored. The type info is a
// function-local static, built on the first call, so the file-level console types below can ask
// for it during their own initialisation.
const EngineTypeInfo& engineEnumType(Marker::KnotType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<Marker::KnotType>> sType(
        "MarkerKnotType", &EngineExportScope::root(),
        "The type of knot that this marker will be.\n"
        "@ingroup enviroMisc\n\n",
        EngineTypeKindEnum, &kKnotTypeTable);
    return *sType;
}

const EngineTypeInfo& engineEnumType(Marker::SmoothingType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<Marker::SmoothingType>> sType(
        "MarkerSmoothingType", &EngineExportScope::root(),
        "The type of smoothing this marker will have for pathed objects.\n@ingroup enviroMisc\n\n",
        EngineTypeKindEnum, &kSmoothingTable);
    return *sType;
}

namespace
{
EnumConsoleBaseType gTypeMarkerKnotType(&TypeMarkerKnotType, "TypeMarkerKnotType", "MarkerKnotType",
                                        &engineEnumType(Marker::KnotTypeNormal));
EnumConsoleBaseType gTypeMarkerSmoothingType(&TypeMarkerSmoothingType, "TypeMarkerSmoothingType",
                                             "MarkerSmoothingType",
                                             &engineEnumType(Marker::SmoothingTypeSpline));
} // namespace

// ---- Path ----------------------------------------------------------------------

const EngineTypeInfo* Path::staticGetType()
{
    // Built on first use. The parent's type is fetched as a constructor argument, so it exists
    // before this one does.
    static EngineAPI::Lasting<EngineClassTypeInfo<Path, _Private::_ConcreteClassBase<Path>>> sType(
        "Path", &EngineExportScope::root(),
        "@brief A spline along which various objects can move along.\n\nThe path contains Marker objects "
        "as its knots. It may be closed into a loop, and its markers are of the knot types Normal, "
        "Position Only and Kink.\n\n@ingroup enviroMisc\n",
        SimGroup::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Path::getType() const
{
    return staticGetType();
}

void Path::initPersistFields()
{
    addTypedField("isLooping", TypeBool, fieldOffset(&Path::mIsLooping),
                  "If this is true, the loop is closed, otherwise it is open.\n");
    SimObject::registerFields();
}

// Until updatePath has given the path an index, adding markers publishes nothing. That way a
// mission can load its markers one by one and have each path built once by pathOnMissionLoadDone.
// Afterwards each added marker rebuilds the knot list, once the parent has put it in the group.
void Path::addObject(SimObject* object)
{
    Parent::addObject(object);
    if (mPathIndex != NoPathIndex && dynamic_cast<Marker*>(object))
        updatePath();
}

void Path::removeObject(SimObject* object)
{
    // The kind of object is settled before the parent lets go of it, so the object is not touched
    // after the removal.
    const bool wasMarker = dynamic_cast<Marker*>(object) != nullptr;
    Parent::removeObject(object);
    if (mPathIndex != NoPathIndex && wasMarker)
        updatePath();
}

// Sends the complete knot list to the server path manager each time, rather than a change to it.
// Without a manager nothing happens and the path keeps its present index.
void Path::updatePath()
{
    if (!gServerPathManager)
        return;
    // The index is allocated once and then reused, so later updates replace the same path and the
    // id handed to scripts stays valid.
    if (mPathIndex == NoPathIndex)
        mPathIndex = static_cast<std::int32_t>(gServerPathManager->allocatePath());

    // This reorders the group's own member list, not a copy, so callers must not be iterating over
    // the group at the time.
    mObjectList.sort(knotOrder);

    Vector<Point3F> positions;
    Vector<QuaternionF> rotations;
    Vector<std::uint32_t> times;
    Vector<std::uint32_t> smoothing;
    // The four arrays run in parallel: entry i of each belongs to the same marker. Members in the
    // order 5, 2, a non-marker, 9 are sorted to the non-marker, 2, 5, 9 and give three entries
    // each. Gaps in the sequence numbers do not matter, only their order.
    for (SimObject* member : mObjectList)
    {
        const auto* marker = dynamic_cast<Marker*>(member);
        if (!marker)
            continue;
        const MatrixF& transform = marker->getTransform();
        positions.push_back(transform.getPosition());
        rotations.push_back(QuaternionF(transform));
        times.push_back(static_cast<std::uint32_t>(marker->mMSToNext));
        smoothing.push_back(static_cast<std::uint32_t>(marker->mSmoothingType));
    }
    gServerPathManager->updatePath(static_cast<std::uint32_t>(mPathIndex), positions, rotations, times,
                                   smoothing);
}

// ---- Marker --------------------------------------------------------------------

const EngineTypeInfo* Marker::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<Marker, _Private::_ConcreteClassBase<Marker>>> sType(
        "Marker", &EngineExportScope::root(),
        "@brief A single joint, or knot, along a path.\n\nShould be stored inside a Path container object. "
        "A path markers can be one of three types: Normal, Kink or Position Only.\n\n@ingroup enviroMisc\n",
        SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Marker::getType() const
{
    return staticGetType();
}

void Marker::initPersistFields()
{
    beginFieldGroup("Misc");
    addTypedField("seqNum", TypeS32, fieldOffset(&Marker::mSeqNum),
                  "Marker position in sequence of markers on this path.\n");
    addTypedField(
        "type", TypeMarkerKnotType, fieldOffset(&Marker::mKnotType),
        "Type of this marker/knot. A \"normal\" knot will have a smooth camera translation/rotation "
        "effect.\nA \"Position Only\" will do the same for translations, leaving rotation "
        "un-touched.\nLastly, a \"Kink\" means the rotation will take effect immediately for an "
        "abrupt rotation change.\n");
    addTypedField("msToNext", TypeS32, fieldOffset(&Marker::mMSToNext),
                  "Milliseconds to next marker in sequence.\n");
    addTypedField("smoothingType", TypeMarkerSmoothingType, fieldOffset(&Marker::mSmoothingType),
                  "Path smoothing at this marker/knot. \"Linear\" means no smoothing, while \"Spline\" means "
                  "to smooth.\n");
    endFieldGroup("Misc");
    SceneObject::registerFields();
}

Marker::Marker()
{
    // Markers are not sent to clients in normal play. onEditorOpened sets the flag again and
    // onEditorClosed clears it.
    mNetFlags &= ~static_cast<std::uint32_t>(Ghostable);
    setTypeMask(getTypeMask() | MarkerObjectType);
}

bool Marker::onAdd()
{
    if (!Parent::onAdd())
        return false;
    setObjBox(kMarkerBox);
    // The world box follows from the object box just set, and has to be current before the marker
    // may be registered with a scene below.
    updateWorldBox();
    // A marker added while the editor is already open takes the step that others take when it
    // opens.
    if (gEditingMission)
        onEditorOpened();
    return true;
}

namespace
{
// What every marker draws with, made on first render.
struct MarkerVertex
{
    // Three floats followed by four colour bytes, 16 bytes per vertex. The locked buffer is
    // written through this struct, so its layout must stay in line with the position and colour
    // format allocated below.
    float x, y, z;
    std::uint8_t color[4];
};
// Shared by the markers and not owned by a single one. They are null until a marker renders, and
// null again after a marker is removed.
GFXVertexBufferRef gMarkerVertices;
GFXPrimitiveBufferRef gMarkerLines;

// Returns true only when both buffers are ready. A buffer that could not be allocated or locked is
// reset to null, so the next render tries again instead of drawing from unfilled memory.
bool makeMarkerGeometry(GFXDevice* device)
{
    // Buffers of a device that went are made again on this one.
    if (gMarkerVertices && gMarkerVertices->getOwningDevice() != device)
        gMarkerVertices = nullptr;
    if (gMarkerLines && gMarkerLines->getOwningDevice() != device)
        gMarkerLines = nullptr;
    if (!gMarkerVertices)
    {
        gMarkerVertices.allocPositionColor(device, 4, StaticBuffer);
        auto* out = gMarkerVertices ? static_cast<MarkerVertex*>(gMarkerVertices->lock(0, 4)) : nullptr;
        if (!out)
        {
            gMarkerVertices = nullptr;
            return false;
        }
        ColorI green(0, 255, 0, 255);
        // Puts the colour bytes into the order the device expects. It is done once, before the
        // loop copies the result to the four vertices; inside the loop it would swap them again on
        // each round.
        GFXDevice::smGFXVertexColorSwizzle->applyInPlace(&green, 4);
        // A flat arrowhead: corners 0, 1 and 2 lie in the plane z = 0 with corner 1 as the tip
        // towards +y, and corner 3 is raised by 0.125 near the rear edge. This shows which way the
        // marker faces.
        const Point3F corners[4] = {Point3F(-0.25f, -0.25f, 0.0f), Point3F(0.0f, 0.25f, 0.0f),
                                    Point3F(0.25f, -0.25f, 0.0f), Point3F(0.0f, -0.1875f, 0.125f)};
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            out[i] = MarkerVertex{corners[i].x, corners[i].y, corners[i].z, {}};
            std::memcpy(out[i].color, &green, 4);
        }
        gMarkerVertices->unlock();
    }
    if (!gMarkerLines)
    {
        // The edges of the tetrahedron's four faces.
        static constexpr std::uint16_t kIndices[24] = {0, 3, 3, 1, 1, 0, 3, 1, 1, 2, 2, 3,
                                                       0, 3, 3, 2, 2, 0, 0, 2, 2, 1, 1, 0};
        // The 24 indices form 12 lines. A tetrahedron has six edges, but each belongs to two faces
        // and so appears twice. The draw call in renderObject relies on these counts.
        gMarkerLines.set(device, 24, 12, StaticBuffer, "Marker lines");
        std::uint16_t* indices = gMarkerLines ? gMarkerLines->lock(0, 24) : nullptr;
        if (!indices)
        {
            gMarkerLines = nullptr;
            return false;
        }
        std::memcpy(indices, kIndices, sizeof(kIndices));
        gMarkerLines->unlock();
    }
    return gMarkerVertices && gMarkerLines;
}
} // namespace

void Marker::onRemove()
{
    // Done before the parent's onRemove, so the marker leaves the scene and loses its network
    // flags while it is still fully registered.
    if (gEditingMission)
        onEditorClosed();
    Parent::onRemove();
    // The next render makes them again, on whatever device is there then.
    gMarkerVertices = nullptr;
    // Other markers lose the shared buffers as well, which costs them one rebuild at their next
    // render.
    gMarkerLines = nullptr;
}

void Marker::prepareRender(SceneRenderState* state)
{
    // A null state is treated like a state without a pass: nothing is queued.
    RenderPassManager* pass = state ? state->getRenderPass() : nullptr;
    if (!pass)
        return;
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_Editor);
    // The instance refers to this marker by pointer, so the marker must still exist when the pass
    // renders its bins.
    inst->renderDelegate = RenderDelegate::fromMethod<&Marker::renderObject>(this);
    pass->addInst(inst);
}

void Marker::renderObject(DelegateRenderInst*, SceneRenderState*, BaseMatInstance*)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !makeMarkerGeometry(device))
        return;
    // Textures left bound by earlier draws are cleared from each sampler, since this draw uses
    // vertex colour alone.
    for (std::uint32_t stage = 0; stage < device->samplerCount(); ++stage)
        device->bindTexture(stage, nullptr);
    // Restores the device's transforms when it goes out of scope, so the multiplication below does
    // not carry over into later draws.
    GFXTransformSaver saver;
    MatrixF transform = getRenderTransform();
    // Scales the local copy; the marker's own transform is unchanged.
    transform.scale(getScale());
    device->multiplyWorldMatrix(transform);
    // The device keeps one block per description: asked each time, it is
    // always the current device's.
    GFXStateBlockSpec spec;
    spec.cullDefined = true;
    spec.cullMode = GFXCullNone;
    device->setStateBlockBySpec(spec);
    device->bindVertexBuffer(gMarkerVertices, 0);
    device->bindPrimitiveBuffer(gMarkerLines);
    device->useGenericShaders(GFXDevice::GSColor);
    // Four vertices and 12 lines, matching the buffers filled in makeMarkerGeometry.
    device->drawIndexedPrimitive(GFXLineList, 0, 0, 4, 0, 12);
}

void Marker::onGroupAdd()
{
    // The size counts members of any kind, so a group that now holds three gives number 2 even if
    // one of them is not a marker. A marker without a group keeps its number.
    if (SimGroup* group = getGroup())
        mSeqNum = static_cast<std::int32_t>(group->size()) - 1;
}

void Marker::inspectPostApply()
{
    // An edited sequence number, time or smoothing type reaches the path manager only through this
    // rebuild. It also gives the path an index if it had none. A marker in a plain group has
    // nothing to update.
    if (auto* path = dynamic_cast<Path*>(getGroup()))
        path->updatePath();
}

void Marker::onEditorOpened()
{
    mNetFlags |= Ghostable;
    setScopeAlways();
    // A marker that already has a scene is not registered twice, so opening the editor again is
    // harmless. The scene graph is picked by the marker's side, and if that graph does not exist
    // yet the marker simply stays out of it.
    if (!getSceneManager())
    {
        SceneManager* scene = isClientObject() ? gClientSceneGraph : gServerSceneGraph;
        if (scene)
            scene->registerSceneObject(this);
    }
}

void Marker::onEditorClosed()
{
    // The scene is null when registration never took place; the network flags are cleared either
    // way.
    if (SceneManager* scene = getSceneManager())
        scene->unregisterSceneObject(this);
    mNetFlags &= ~static_cast<std::uint32_t>(Ghostable);
    clearScopeAlways();
}

std::uint32_t Marker::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    // Written on each update without a mask test or a flag. unpackUpdate therefore reads it
    // unconditionally straight after the parent's data, and a condition added on one side needs
    // its match on the other.
    stream->writeTransform(getTransform());
    return left;
}

void Marker::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    MatrixF transform(true);
    stream->readTransform(&transform);
    setTransform(transform);
}

// ---- Mission load --------------------------------------------------------------

void pathOnMissionLoadDone()
{
    // A missing group and an object of another type both end here with no path updated.
    auto* mission = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup"));
    if (!mission)
        return;
    Vector<SimGroup*> groups;
    groups.push_back(mission);
    // Collects the group tree level by level. If the mission M holds A and B, and A holds the path
    // P, the list grows from M to M, A, B and then M, A, B, P, with the ranges 0 to 1, 1 to 3 and
    // 3 to 4. A level that adds nothing leaves levelStart equal to the size, which ends the loop.
    for (std::uint32_t levelStart = 0; levelStart < groups.size();)
    {
        // Fixed before the level is walked, because the pushes below extend the list. The inner
        // loop iterates over a group object rather than the vector's storage, so it survives a
        // reallocation.
        const std::uint32_t levelEnd = groups.size();
        for (std::uint32_t i = levelStart; i < levelEnd; ++i)
            for (SimObject* member : *groups[i])
                if (auto* group = dynamic_cast<SimGroup*>(member))
                    groups.push_back(group);
        levelStart = levelEnd;
    }
    // Paths are groups themselves, so the walk has found them. Publishing waits until the walk is
    // over, since updatePath sorts the member lists that were being iterated. New paths get their
    // indices in this order, upper levels first.
    for (SimGroup* group : groups)
        if (auto* path = dynamic_cast<Path*>(group))
            path->updatePath();
}

// ---- Script interface ----------------------------------------------------------

namespace
{
const ConsoleExportHeader<std::int32_t()> kGetPathId{"S32", "()", ""};
const ConsoleExportHeader<void()> kMissionLoadDone{"void", "()", ""};
} // namespace

ConsoleMethod(Path, getPathId, std::int32_t, 2, 2,
              "@brief Returns the PathID (not the object ID) of this path.\n\n@return PathID (not the object "
              "ID) of this path.\n@tsexample\n// Acquire the PathID of this path object.\n%pathID = "
              "%thisPath.getPathId();\n\n@endtsexample\n\n",
              Exported, &kGetPathId)
{
    auto* path = dynamic_cast<Path*>(object);
    // Scripts see NoPathIndex until the path has been published for the first time.
    return path ? path->getPathIndex() : Path::NoPathIndex;
}

ConsoleFunction(pathOnMissionLoadDone, void, 1, 1,
                "@brief Load all Path information from the mission.\n\nThe server calls this function after "
                "the mission file has loaded (from the second stage of mission loading). From then on the "
                "paths are ready for transmission to the clients.\n\n@see NetConnection::transmitPaths\n"
                "@see NetConnection::clearPaths\n",
                Exported, &kMissionLoadDone)
{
    // Calling this again is possible: paths that have an index keep it and only send their knots
    // anew.
    pathOnMissionLoadDone();
}

ENGINE_EXPORT_CREATE(Path);
ENGINE_EXPORT_STATIC_GET_TYPE(Path);
ENGINE_EXPORT_CREATE(Marker);
ENGINE_EXPORT_STATIC_GET_TYPE(Marker);
