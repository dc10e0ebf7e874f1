// Mission markers: class records, joining and leaving the scene with the
// editor, the named way points and the editor's camera bookmarks.
#include "qnr/shapes/missionMarker.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "scene/sceneManager.h"
#include "scene/simPath.h"

// Four class types share one pattern here: a class record, a type object built on demand, script
// fields and a pair of network routines. A marker joins the scene only while the mission is being
// edited, with mAddedToScene recording whether it is there. Changes on the server mark mask bits,
// packUpdate turns those bits into flags and values after the parent's part, and unpackUpdate
// reads them back in the same order. Way points and camera bookmarks build on the base marker by
// adding a name; way points also send their hidden state, and bookmarks call script methods at
// stages of their life.
static_assert(MissionMarker::PositionMask == 0x800000u, "the marker's position bit follows the shape's bits");
// These must stay distinct single bits, also from PositionMask, because packUpdate tests one
// shared mask word: two fields on the same bit would always be sent together.
static_assert(WayPoint::NameMask == 0x1000000u && WayPoint::HiddenMask == 0x4000000u, "way point bits");

namespace
{
// The text goes to both the class record and the engine type object below, so it is kept once as a
// constant to stop the two from drifting apart.
constexpr const char* kMissionMarkerDataDoc =
    "@brief A very basic class containing information used by MissionMarker objects for rendering\n\n"
    "MissionMarkerData, is an extremely barebones class derived from ShapeBaseData. It is solely used by "
    "MissionMarker classes (such as SpawnSphere), so that you can see the object while editing a level.\n\n"
    "@tsexample\n"
    "datablock MissionMarkerData(SpawnSphereMarker)\n"
    "{\n"
    "   category = \"Misc\";\n"
    "   shapeFile = \"core/art/shapes/octahedron.dts\";\n"
    "};\n"
    "@endtsexample\n\n"
    "@ingroup enviroMisc\n";
constexpr const char* kMissionMarkerDoc =
    "This is a base class for all \"marker\" related objets. It is a 3D representation of a point in the "
    "level.\n\nThe main use of a MissionMarker is to represent a point in 3D space with a mesh and basic "
    "ShapeBase information. If you simply need to mark a spot in your level, with no overhead from "
    "additional "
    "fields, this is a useful class.\n\n@see WayPoint\n@see SpawnSphere\n@see ShapeBase\n\n"
    "@ingroup enviroMisc\n";
constexpr const char* kWayPointDoc =
    "@brief Special type of marker, distinguished by a name\n\n"
    "Client copies of every way point are gathered in the set WayPointSet.\n\n@tsexample\n"
    "new WayPoint()\n"
    "{\n"
    "   dataBlock = \"WayPointMarker\";\n"
    "   position = \"-0.0224786 1.53471 2.93219\";\n"
    "   rotation = \"1 0 0 0\";\n"
    "   scale = \"1 1 1\";\n"
    "   canSave = \"1\";\n"
    "   canSaveDynamicFields = \"1\";\n"
    "};\n"
    "@endtsexample\n\n"
    "@ingroup enviroMisc\n";
constexpr const char* kCameraBookmarkDoc = "@brief A marker holding a camera position for the editor.\n\n"
                                           "@internal Editor use only.\n\n@ingroup enviroMisc\n";
} // namespace

// The -1 is a constant initialiser, so it is in place before the constructors of the registrar
// objects below run and receive the addresses of these ids.
std::int32_t TypeMissionMarkerDataRef = -1;
std::int32_t TypeMissionMarkerRef = -1;
std::int32_t TypeWayPointRef = -1;
std::int32_t TypeCameraBookmarkRef = -1;

namespace
{
SimObjectRefConsoleBaseType<MissionMarkerData> gTypeMissionMarkerDataRef(&TypeMissionMarkerDataRef,
                                                                         "TypeMissionMarkerDataRef");
SimObjectRefConsoleBaseType<MissionMarker> gTypeMissionMarkerRef(&TypeMissionMarkerRef,
                                                                 "TypeMissionMarkerRef");
SimObjectRefConsoleBaseType<WayPoint> gTypeWayPointRef(&TypeWayPointRef, "TypeWayPointRef");
SimObjectRefConsoleBaseType<CameraBookmark> gTypeCameraBookmarkRef(&TypeCameraBookmarkRef,
                                                                   "TypeCameraBookmarkRef");
} // namespace

// ---- Class records -------------------------------------------------------------------

ConcreteClassRep<MissionMarkerData> MissionMarkerData::sClassRep("MissionMarkerData", "TypeMissionMarkerData",
                                                                 &ShapeBaseData::sClassRep, "",
                                                                 kMissionMarkerDataDoc,
                                                                 AbstractClassRep::GameGroupMask,
                                                                 AbstractClassRep::DataBlockKind);

const EngineTypeInfo* MissionMarkerData::staticGetType()
{
    // Built on the first call and reused afterwards. The parent's staticGetType is evaluated as an
    // argument, so asking for a derived type first still creates its ancestors before it.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<MissionMarkerData, _Private::_ConcreteClassBase<MissionMarkerData>>>
        sType("MissionMarkerData", &EngineExportScope::root(), kMissionMarkerDataDoc,
              ShapeBaseData::staticGetType());
    return &*sType;
}

// Being virtual, this gives the type of the actual object even through a base pointer, whereas
// staticGetType names the class it is called on. Each class therefore needs its own override.
const EngineTypeInfo* MissionMarkerData::getType() const
{
    return staticGetType();
}

ConcreteClassRep<MissionMarker> MissionMarker::sClassRep("MissionMarker", "TypeMissionMarker",
                                                         &ShapeBase::sClassRep, "", kMissionMarkerDoc,
                                                         AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::NetObjectKind);

const EngineTypeInfo* MissionMarker::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<MissionMarker, _Private::_ConcreteClassBase<MissionMarker>>>
        sType("MissionMarker", &EngineExportScope::root(), kMissionMarkerDoc, ShapeBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* MissionMarker::getType() const
{
    return staticGetType();
}

ConcreteClassRep<WayPoint> WayPoint::sClassRep("WayPoint", "TypeWayPoint", &MissionMarker::sClassRep, "",
                                               kWayPointDoc, AbstractClassRep::GameGroupMask,
                                               AbstractClassRep::NetObjectKind);

const EngineTypeInfo* WayPoint::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<WayPoint, _Private::_ConcreteClassBase<WayPoint>>> sType(
        "WayPoint", &EngineExportScope::root(), kWayPointDoc, MissionMarker::staticGetType());
    return &*sType;
}

const EngineTypeInfo* WayPoint::getType() const
{
    return staticGetType();
}

ConcreteClassRep<CameraBookmark> CameraBookmark::sClassRep("CameraBookmark", "TypeCameraBookmark",
                                                           &MissionMarker::sClassRep, "", kCameraBookmarkDoc,
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::NetObjectKind);

const EngineTypeInfo* CameraBookmark::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<CameraBookmark, _Private::_ConcreteClassBase<CameraBookmark>>>
        sType("CameraBookmark", &EngineExportScope::root(), kCameraBookmarkDoc,
              MissionMarker::staticGetType());
    return &*sType;
}

const EngineTypeInfo* CameraBookmark::getType() const
{
    return staticGetType();
}

// ---- MissionMarker -------------------------------------------------------------------

MissionMarker::MissionMarker()
{
    // Both masks are extended with OR so that the bits set by the base constructors survive; a
    // plain assignment would drop them.
    setTypeMask(getTypeMask() | StaticObjectType);
    mNetFlags |= ScopeAlways | Ghostable;
}

// mMarkerData is filled by onNewDataBlock, so a marker whose data block is absent or of another
// class is refused here. Outside the editor the marker registers but stays out of the scene.
bool MissionMarker::onAdd()
{
    if (!Parent::onAdd() || !mMarkerData)
        return false;
    if (gEditingMission)
        onEditorEnable();
    return true;
}

void MissionMarker::onRemove()
{
    // Leaves the scene before the parent tears the object down. The call does nothing if the
    // marker was never added, as when the editor was not open.
    onEditorDisable();
    Parent::onRemove();
}

// Can be called repeatedly: the flag keeps addToScene and removeFromScene strictly paired, whether
// the call comes from onAdd, onRemove or a switch of the editor.
void MissionMarker::onEditorEnable()
{
    if (mAddedToScene)
        return;
    addToScene();
    mAddedToScene = true;
}

void MissionMarker::onEditorDisable()
{
    if (!mAddedToScene)
        return;
    removeFromScene();
    mAddedToScene = false;
}

bool MissionMarker::onNewDataBlock(GameBaseData* data, bool reload)
{
    // A null block or one of the wrong class gives null here, and the short circuit below then
    // skips the parent call. The pointer is replaced before the parent has accepted the block.
    mMarkerData = dynamic_cast<MissionMarkerData*>(data);
    if (!mMarkerData || !Parent::onNewDataBlock(data, reload))
        return false;
    // The data block is told of its new user on the server only, and only once the parent has
    // accepted it.
    if (isServerObject())
        mMarkerData->onNewDataBlock(this);
    return true;
}

void MissionMarker::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    markDirtyBits(PositionMask);
}

void MissionMarker::inspectPostApply()
{
    Parent::inspectPostApply();
    // An edit in the inspector may change the placement without passing through setTransform, so
    // the bit is marked here as well.
    markDirtyBits(PositionMask);
}

std::uint32_t MissionMarker::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    // The flag is written even when nothing moved, since the reader always expects it. The bits
    // returned are just those the parent left over; the placement has gone out in this call, so
    // its bit is not added.
    if (stream->writeFlag((mask & PositionMask) != 0))
        writePlacement(stream);
    return left;
}

void MissionMarker::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    // The parent's part must be read first, matching packUpdate. With a clear flag no placement
    // follows in the stream and the current one stays.
    if (stream->readFlag())
        (void)readPlacement(stream);
}

// ---- WayPoint ------------------------------------------------------------------------

WayPoint::WayPoint() : markerName(StringTable::get().insert("")) {}

void WayPoint::initPersistFields()
{
    beginFieldGroup("Misc");
    // Script writes straight to the member, with no setter named here; NameMask is marked by onAdd
    // and inspectPostApply.
    addTypedField("markerName", TypeCaseString, fieldOffset(&WayPoint::markerName),
                  "Unique name representing this waypoint");
    endFieldGroup("Misc");
    Parent::registerFields();
}

bool WayPoint::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (isClientObject())
    {
        // Only client copies join the set. If no object has that name, or it is not a SimSet, the
        // cast gives null and the way point is still added successfully.
        if (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("WayPointSet")))
            set->addObject(this);
    }
    else
        markDirtyBits(NameMask);
    return true;
}

void WayPoint::inspectPostApply()
{
    Parent::inspectPostApply();
    // Puts an interned string in place of a null or zero-length name before the name is marked for
    // sending.
    if (markerName.isNull() || !*markerName.c_str())
        markerName = StringTable::get().insert("");
    markDirtyBits(NameMask);
}

// Marks the bit on the server only, because unpackUpdate calls this same method on the receiving
// side, where the change must not be queued again.
void WayPoint::setHidden(bool hidden)
{
    SceneObject::setHidden(hidden);
    if (isServerObject())
        markDirtyBits(HiddenMask);
}

std::uint32_t WayPoint::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & NameMask) != 0))
        stream->writeString(markerName.isNull() ? "" : markerName.c_str());
    // Two separate flags: the first says whether the state is included, the second is the state.
    // For a hidden way point with mask 0x4000000, the bits after the ShapeBase part are 0
    // (placement), 0 (name), 1 (state follows), 1 (hidden).
    if (stream->writeFlag((mask & HiddenMask) != 0))
        stream->writeFlag(isHidden());
    return left;
}

void WayPoint::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    // Name first, then hidden state, as packed. The name is copied from the local buffer into the
    // string table, so it outlives this call.
    if (stream->readFlag())
    {
        char name[256] = {};
        if (stream->readString(name))
            markerName = StringTable::get().insert(name, true);
    }
    if (stream->readFlag())
        setHidden(stream->readFlag());
}

// ---- CameraBookmark -----------------------------------------------------------------

CameraBookmark::CameraBookmark() : bookmarkName(StringTable::get().insert("")) {}

void CameraBookmark::initPersistFields()
{
    // The inherited fields have to be registered first, as nameTag can only be removed once it is
    // in the list.
    Parent::registerFields();
    (void)removeField("nameTag");
}

// Runs a script method on this object if one is defined and otherwise returns quietly. The result
// is discarded, so a script cannot veto the adding or removal that triggered it.
void CameraBookmark::raiseHook(const char* name)
{
    if (!isMethod(name))
        return;
    const char* argv[] = {name, ""};
    (void)Con::executeTexts(this, 2, argv);
}

bool CameraBookmark::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (isServerObject())
    {
        // Marks the name for sending, then runs the script hook, which comes last so that it sees
        // a marker that has been fully added.
        markDirtyBits(NameMask);
        raiseHook("onAdd");
    }
    return true;
}

void CameraBookmark::onRemove()
{
    // Raised before the parent's removal, while the object is still registered and script can
    // still use it.
    if (isServerObject())
        raiseHook("onRemove");
    Parent::onRemove();
}

void CameraBookmark::onGroupAdd()
{
    if (isServerObject())
        raiseHook("onGroupAdd");
}

void CameraBookmark::onGroupRemove()
{
    if (isServerObject())
        raiseHook("onGroupRemove");
}

void CameraBookmark::inspectPostApply()
{
    Parent::inspectPostApply();
    if (bookmarkName.isNull() || !*bookmarkName.c_str())
        bookmarkName = StringTable::get().insert("");
    markDirtyBits(NameMask);
    // Comes after the name has been tidied and marked, so script sees the final value. Unlike the
    // other hooks, this one is not limited to server objects.
    raiseHook("onInspectPostApply");
}

std::uint32_t CameraBookmark::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    // Same layout as the way point's name, but with no hidden state after it; a field added here
    // must be read at the same place in unpackUpdate.
    if (stream->writeFlag((mask & NameMask) != 0))
        stream->writeString(bookmarkName.isNull() ? "" : bookmarkName.c_str());
    return left;
}

void CameraBookmark::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->readFlag())
    {
        char name[256] = {};
        if (stream->readString(name))
            bookmarkName = StringTable::get().insert(name, true);
    }
}

// Every class in this file has a pair of exports, one to create an object and one to fetch its
// type; a new class needs both beside its class record.
ENGINE_EXPORT_CREATE(MissionMarkerData);
ENGINE_EXPORT_STATIC_GET_TYPE(MissionMarkerData);
ENGINE_EXPORT_CREATE(MissionMarker);
ENGINE_EXPORT_STATIC_GET_TYPE(MissionMarker);
ENGINE_EXPORT_CREATE(WayPoint);
ENGINE_EXPORT_STATIC_GET_TYPE(WayPoint);
ENGINE_EXPORT_CREATE(CameraBookmark);
ENGINE_EXPORT_STATIC_GET_TYPE(CameraBookmark);
