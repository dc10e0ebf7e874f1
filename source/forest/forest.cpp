// The forest scene object: its script interface, life cycle, ghost update,
// the planting file it names, and the trees it hands to the wind.
#include "forest/forest.h"

#include <cstring>
#include <string>

#include "collision/convex.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "core/fileSystemFunctions.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "core/strings/stringTable.h"
#include "gui/core/guiCanvas.h"
#include "platform/platformPaths.h"
#include "qnr/shapes/tsStatic.h"
#include "scene/sceneManager.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "sim/netConnection.h"

namespace
{
// Puts a planting file into the scene as a networked object and ties the loaded ForestData to that
// object's life. onAdd settles the file name, loads the data through the resource cache, builds
// this side's physics bodies and, on a client, subscribes to the zoning and wind signals; onRemove
// takes these back. Beside the base's part, the ghost update carries only the file name and the
// reflection scalar, not the items. Wind requests and radial impulses both pick their trees
// through collectWindTrees.
constexpr const char* kForestDoc =
    "@brief A global-bounds scene object that provides collision and rendering for a \".forest\" data "
    "file.\n\n"
    "Forest is designed to render a large number of static meshes (trees, rocks, plants) that cannot move or "
    "animate at game time, but respond to wind through vertex-shader deformation guided by vertex colour, "
    "and to wind emitters or explosions.\n\n"
    "@ingroup Forest";

/// Trees whose type sways less than this are never handed to the wind.
constexpr float kMinWindScale = 0.001f;

using WindSignal = ForestWindMgr::TreeCollectionSignal;
using ZoningSignal = Signal<void(SceneZoneSpaceManager*)>;
} // namespace

std::int32_t TypeForestRef = -1;

namespace
{
SimObjectRefConsoleBaseType<Forest> gTypeForestRef(&TypeForestRef, "TypeForestRef");
} // namespace

ConcreteClassRep<Forest> Forest::sClassRep("Forest", "TypeForest", &SceneObject::sClassRep, "", kForestDoc,
                                           AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Forest::staticGetType()
{
    // Built on the first call, so the export scope and SceneObject's type are requested then and
    // do not depend on the order in which source files initialise their statics.
    static EngineAPI::Lasting<EngineClassTypeInfo<Forest, _Private::_ConcreteClassBase<Forest>>> sType(
        "Forest", &EngineExportScope::root(), kForestDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Forest::getType() const
{
    return staticGetType();
}

// These counters are static, so all Forest objects share them. handleCanvasFrame clears them when
// a frame begins, and consoleInit binds them to script variables by address, so they must keep
// static storage.
std::int32_t Forest::smTotalCells = 0;
std::int32_t Forest::smCellsRendered = 0;
std::int32_t Forest::smCellItemsRendered = 0;
std::int32_t Forest::smCellsBatched = 0;
std::int32_t Forest::smCellItemsBatched = 0;
float Forest::smAverageCellItems = 0.0f;
// Unlike the counters above, these debugging switches are not reset between frames; a script
// setting stays until it is changed.
bool Forest::smForceImposters = false;
bool Forest::smDisableImposters = false;
bool Forest::smDrawCells = false;
bool Forest::smDrawBounds = false;

// ---- Registration ----------------------------------------------------------------------

Forest::Forest() : mConvexList(std::make_unique<Convex>())
{
    // The bits are added to the mask the base class set, so its own type bits survive.
    setTypeMask(getTypeMask() | StaticObjectType | EnvironmentObjectType | StaticShapeObjectType);
    mNetFlags |= Ghostable | ScopeAlways;
}

Forest::~Forest()
{
    // onRemove empties the list too; doing it here covers an object destroyed without passing
    // through onRemove.
    mConvexList->deleteAll();
}

void Forest::initPersistFields()
{
    Parent::registerFields();
    // The guard applies the same length limit to a name assigned from script as setDataFile
    // applies to one assigned from code.
    addGuardedField("dataFile", TypeFilename, fieldOffset(&Forest::mDataFile), &Forest::setDataFileField,
                    nullptr, "The source forest data file.");
    beginFieldGroup("Lod");
    addTypedField("lodReflectScalar", TypeF32, fieldOffset(&Forest::mLodReflectScalar),
                  "Scalar applied to the farclip distance when Forest renders into a reflection.");
    endFieldGroup("Lod");
}

void Forest::consoleInit()
{
    Con::addVariable("$Forest::totalCells", TypeS32, &smTotalCells, "@internal");
    Con::addVariable("$Forest::cellsRendered", TypeS32, &smCellsRendered, "@internal");
    Con::addVariable("$Forest::cellItemsRendered", TypeS32, &smCellItemsRendered, "@internal");
    Con::addVariable("$Forest::cellsBatched", TypeS32, &smCellsBatched, "@internal");
    Con::addVariable("$Forest::cellItemsBatched", TypeS32, &smCellItemsBatched, "@internal");
    Con::addVariable("$Forest::averageCellItems", TypeF32, &smAverageCellItems, "@internal");
    Con::addVariable("$Forest::forceImposters", TypeBool, &smForceImposters,
                     "A debugging aid which will force all forest items to be rendered as imposters.\n"
                     "@ingroup Forest\n");
    Con::addVariable("$Forest::disableImposters", TypeBool, &smDisableImposters,
                     "A debugging aid which will disable rendering of all imposters in the forest.\n"
                     "@ingroup Forest\n");
    Con::addVariable("$Forest::drawCells", TypeBool, &smDrawCells,
                     "A debugging aid which renders the forest cell bounds.\n@ingroup Forest\n");
    Con::addVariable("$Forest::drawBounds", TypeBool, &smDrawBounds,
                     "A debugging aid which renders the forest bounds.\n@ingroup Forest\n");
    Con::addVariable("$pref::windEffectRadius", TypeF32, &ForestWindMgr::smWindEffectRadius,
                     "Radius to affect the wind.\n@ingroup Rendering\n");
    // Registration runs once per class table; a second subscription would count twice.
    GuiCanvas::frameSignal().removeDelegate(Signal<void(bool)>::DelegateSig(&Forest::handleCanvasFrame));
    GuiCanvas::frameSignal().subscribe(Signal<void(bool)>::DelegateSig(&Forest::handleCanvasFrame), 0.5f);
}

// The call that ends a frame is ignored, so the finished frame's counts stay readable until the
// next frame begins.
void Forest::handleCanvasFrame(bool beginning)
{
    if (!beginning)
        return;
    smTotalCells = 0;
    smCellsRendered = 0;
    smCellItemsRendered = 0;
    smCellsBatched = 0;
    smCellItemsBatched = 0;
    smAverageCellItems = 0.0f;
}

// Only checks the name and stores nothing. A null name passes, 255 characters pass and 256 are
// refused, which keeps the name within what packUpdate writes and the 256-byte buffer in
// unpackUpdate holds with its terminator.
bool Forest::setDataFileField(void* object, const char*, const char* data)
{
    if (data && std::strlen(data) > MaxDataFileLength)
    {
        Con::errorLine(
            "Forest::dataFile - a planting file name of %u characters is longer than %u; it is refused.",
            std::uint32_t(std::strlen(data)), MaxDataFileLength);
        return false;
    }
    (void)object;
    return true;
}

bool Forest::setDataFile(const char* path)
{
    if (!setDataFileField(this, nullptr, path))
        return false;
    // Null and empty paths both become a null interned string, so readers of mDataFile test for
    // null before they use its text.
    mDataFile = path && *path ? StringTable::get().insert(path) : InternedString();
    return true;
}

// The checks run from cheap to costly: the name itself is judged first, and the file system is
// asked only about a name that passed.
bool Forest::isSafeGhostDataFile(const char* path)
{
    // A name with a root or "..", or anything but a plain file (a FIFO would
    // block the reader), never reaches the file system's open.
    return path && *path && TSStatic::isSafeShapeName(path) && Quenor::FS::isFile(Quenor::Path(path));
}

// ---- Life cycle --------------------------------------------------------------------------

bool Forest::onAdd()
{
    if (!Parent::onAdd())
        return false;
    setGlobalBounds();
    updateWorldBox();
    addToScene();

    // Only a server may start without a name, and it then makes a new file. A client with an empty
    // name falls through to the failure below.
    const bool emptyName = mDataFile.isNull() || !*mDataFile.c_str();
    if (isServerObject() && emptyName)
        createNewFile();
    else
    {
        // The server loads the name as it is set; a client must first pass isSafeGhostDataFile,
        // because its name came over the network.
        const bool safe = isServerObject() || isSafeGhostDataFile(mDataFile.c_str());
        // This line is printed only when the name itself is unacceptable. A well-formed name whose
        // file is absent is reported through the connection's error text instead.
        if (!safe && !emptyName && !TSStatic::isSafeShapeName(mDataFile.c_str()))
            Con::errorLine("Forest::onAdd - the server's planting file %s is refused.",
                           NetConnection::printablePeerText(mDataFile.c_str()).c_str());
        if (safe && !emptyName)
            mData = ResourceManager::get().load(mDataFile.c_str());
        if (mData.isNull())
        {
            if (isClientObject())
                NetConnection::setLastErrorText("You are missing a file needed to play this mission: %s",
                                                NetConnection::printablePeerText(mDataFile.c_str()).c_str());
            // The object was already added to the scene above, so it must be taken out before
            // onAdd reports failure.
            removeFromScene();
            return false;
        }
    }

    if (!mData.isNull())
    {
        // The data may be shared with the other side of the same process; passing this object lets
        // each cell build the body for this side only.
        mData->buildPhysicsRep(this);
        if (isClientObject())
            mZoningDirty = true;
    }
    if (isClientObject())
    {
        mZoningDirty = true;
        // Both subscriptions hold a pointer to this object, so onRemove must remove exactly these
        // delegates or a later signal would call a dead object.
        SceneZoneSpaceManager::zoningChangedSignal().subscribe(
            ZoningSignal::DelegateSig::fromMethod<&Forest::handleZoningChanged>(this), 0.5f);
        ForestWindMgr::treeCollectionSignal().subscribe(
            WindSignal::DelegateSig::fromMethod<&Forest::collectWindTrees>(this), 0.5f);
    }
    return true;
}

void Forest::onRemove()
{
    Parent::onRemove();
    // The bodies live in the cells of data that the other side may still hold, so they have to be
    // cleared before this reference is dropped; releasing the reference alone could leave them
    // behind.
    if (!mData.isNull())
        mData->clearPhysicsRep(this);
    mData = Resource<ForestData>();
    if (isClientObject())
    {
        SceneZoneSpaceManager::zoningChangedSignal().removeDelegate(
            ZoningSignal::DelegateSig::fromMethod<&Forest::handleZoningChanged>(this));
        ForestWindMgr::treeCollectionSignal().removeDelegate(
            WindSignal::DelegateSig::fromMethod<&Forest::collectWindTrees>(this));
    }
    mConvexList->deleteAll();
    removeFromScene();
}

// Derives the name from the running mission. With no level folder set, "tools/levels/a.mis"
// becomes "levels/a.mis", and a unique name with the extension "forest" is then sought in that
// folder. When that name is too long, mData stays null and no file is written.
void Forest::createNewFile()
{
    mData = Resource<ForestData>();
    String mission(Con::getVariableText("$Client::MissionFile"));
    const char* levelFolder = Con::getVariableText("$pref::Directories::Level");
    if (!levelFolder || !*levelFolder)
        levelFolder = "levels";
    mission.replace(String("tools/levels"), String(levelFolder));
    const InternedString relative = Platform::makeRelativePath(mission.c_str(), nullptr);
    const Quenor::Path missionPath(relative.isNull() ? "" : relative.c_str());
    const String unique = Quenor::FS::makeUniquePath(missionPath.getRootAndPath().c_str(),
                                                     missionPath.getFileName().c_str(), "forest");
    if (!setDataFile(unique.c_str()))
        return;
    {
        // An empty planting is written first because the load below goes through the resource
        // manager and needs a file on disk. The braces end the temporary's life before that load.
        ForestData empty;
        (void)ForestDataFile::write(empty, mDataFile.c_str());
    }
    mData = ResourceManager::get().load(mDataFile.c_str());
    mZoningDirty = true;
}

// A null or empty path means saving under the current name. A new name is set before the data is
// checked, so it stays set even when there is nothing to write.
bool Forest::saveDataFile(const char* path)
{
    if (path && *path && !setDataFile(path))
        return false;
    if (mData.isNull())
        return false;
    return ForestDataFile::write(*mData, mDataFile.isNull() ? "" : mDataFile.c_str());
}

void Forest::inspectPostApply()
{
    Parent::inspectPostApply();
    // This marks the reflection scalar for sending; the file name is not marked here.
    markDirtyBits(LodMask);
}

void Forest::setTransform(const MatrixF& transform)
{
    // Moves only the object. The items keep their own transforms in the data and do not follow.
    Parent::setTransform(transform);
}

void Forest::handleZoningChanged(SceneZoneSpaceManager* zoneManager)
{
    // The signal reaches every subscribed forest, so changes in another scene's zone manager are
    // filtered out. Only a flag is set, which lets several changes lead to one recomputation.
    if (!mData.isNull() && getSceneManager() && getSceneManager()->getZoneManager() == zoneManager)
        mZoningDirty = true;
}

// ---- Ghost update ------------------------------------------------------------------------------

std::uint32_t Forest::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // The base part goes first, then one flag and optional value for each of the two masks.
    // unpackUpdate must read in the same order, or everything after the mismatch in the stream is
    // misread.
    const std::uint32_t retMask = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & DataFileMask) != 0))
        (void)stream->writeString(mDataFile.isNull() ? "" : mDataFile.c_str(), MaxDataFileLength);
    if (stream->writeFlag((mask & LodMask) != 0))
        stream->write(mLodReflectScalar);
    return retMask;
}

void Forest::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->readFlag())
    {
        // Room for MaxDataFileLength, 255 characters, and the terminator; raising that limit means
        // enlarging this buffer too.
        char name[256];
        // Only the name is stored here; checking and loading it are left to onAdd. A failed read
        // keeps the previous name.
        if (stream->readString(name))
            mDataFile = name[0] ? StringTable::get().insert(name) : InternedString();
    }
    if (stream->readFlag())
    {
        float scalar = 0.0f;
        // Reading into a local first keeps the old scalar when the read fails.
        if (stream->read(&scalar))
            mLodReflectScalar = scalar;
    }
}

// ---- Wind ------------------------------------------------------------------------------------------

void Forest::collectWindTrees(const Point3F& centre, float radius, std::vector<TreePlacementInfo>* out)
{
    if (mData.isNull() || !out)
        return;
    std::vector<ForestItem> items;
    (void)mData->getItems(centre, radius, &items);
    // The results are appended, so trees that earlier listeners put into the list are kept. The
    // reserved room is an upper bound, as types that hardly sway are left out below.
    out->reserve(out->size() + items.size());
    for (const ForestItem& item : items)
        if (item.dataBlock && item.dataBlock->windScale >= kMinWindScale)
            out->push_back(TreePlacementInfo{item.scale, item.getPosition(), item.key, item.dataBlock});
}

// Gives each swaying tree in the radius the full magnitude, with no falloff by distance. With the
// origin at (0, 0, 0), magnitude 10 and a tree at (3, 4, 0), the push is (6, 8, 0); mass 5 and
// scale 2 then add (0.6, 0.8) to the displacement, and the strength grows by 0.32.
void Forest::applyRadialImpulse(const Point3F& origin, float radius, float magnitude)
{
    ForestWindMgr* wind = ForestWindMgr::getInstance();
    if (isServerObject() || !wind)
        return;
    std::vector<TreePlacementInfo> trees;
    collectWindTrees(origin, radius, &trees);
    for (const TreePlacementInfo& tree : trees)
    {
        TreeWindState* state = wind->findTreeState(tree.key);
        // Trees for which the wind manager holds no state are passed over.
        if (!state)
            continue;
        Point3F push = tree.position - origin;
        const float length = push.length();
        // A tree exactly at the origin has no direction to be pushed in. The upward vector avoids
        // a division by zero and leaves x and y unmoved, while the strength still grows.
        push = length > 0.0f ? push / length : Point3F(0.0f, 0.0f, 1.0f);
        push *= magnitude;
        const float mass = state->itemData ? state->itemData->mass : 1.0f;
        const float divisor = mass * state->scale;
        // A zero mass or scale would divide by zero; such a tree gets no displacement but still
        // gains strength.
        if (divisor != 0.0f)
        {
            state->displacement.x += push.x / divisor;
            state->displacement.y += push.y / divisor;
        }
        state->strength += 0.032f * push.length();
    }
}

// ---- Script interface ----------------------------------------------------------------------------

namespace
{
// Script cannot see whether the save worked, because the result is dropped. An empty path keeps
// the current file name.
void forestSaveDataFile(Forest* forest, String path)
{
    (void)forest->saveDataFile(path.c_str());
}

bool forestIsDirty(Forest* forest)
{
    // The data can be null on a live server object, since onAdd also succeeds when createNewFile
    // ended without data; the functions below check for the same reason.
    return !forest->getData().isNull() && forest->getData()->isDirty;
}

void forestRegenCells(Forest* forest)
{
    if (!forest->getData().isNull())
        forest->getData()->regenCells();
}

void forestClear(Forest* forest)
{
    if (!forest->getData().isNull())
        forest->getData()->clear();
}
} // namespace

ENGINE_SCRIPT_METHOD(Forest, saveDataFile, forestSaveDataFile, "virtual void saveDataFile(const char* path)",
                     "saveDataFile( [path] )", "");
ENGINE_SCRIPT_METHOD0(Forest, isDirty, forestIsDirty, "virtual bool isDirty()", "()");
ENGINE_SCRIPT_METHOD0(Forest, regenCells, forestRegenCells, "virtual void regenCells()", "()");
ENGINE_SCRIPT_METHOD0(Forest, clear, forestClear, "virtual void clear()", "()");

ENGINE_EXPORT_CREATE(Forest);
ENGINE_EXPORT_STATIC_GET_TYPE(Forest);
