// Prefabs: loading and unloading their file, placing the children, the file
// watch, finding a child's prefab, exploding, and the editor-only ghost.
#include "qnr/level/prefab.h"

#include <cmath>
#include <limits>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/fileSystemChangeNotifier.h"
#include "core/mountSystem.h"
#include "core/stream/bitStream.h"
#include "core/stream/fileStream.h"
#include "platform/platformPaths.h"
#include "qnr/physics/physicsShape.h"
#include "scene/simPath.h"

namespace
{
constexpr const char* kPrefabDoc =
    "@brief A collection of arbitrary objects which can be allocated and manipulated as a group.\n\n"
    "Prefab always points to a (.prefab) file which defines its objects. In fact more than one Prefab can "
    "reference this file and both will update if the file is modified.\n\n"
    "Prefab is a very simple object and only exists on the server. When it is created it allocates children "
    "objects by reading the (.prefab) file like a list of instructions. It then sets their transform "
    "relative to the Prefab and ordinary ghosting brings them to clients.\n\n"
    "@ingroup enviroMisc\n";
constexpr const char* kExplodePrefabUndoActionDoc = "@brief Turns a prefab back into plain level objects.\n\n"
                                                    "@internal";

/// Every scene object below group (nested sets' contents first), then the
/// group itself when it is one.
void collectSceneObjects(SimSet* set, std::vector<SceneObject*>& out)
{
    for (std::uint32_t i = 0; i < set->size(); ++i)
    {
        SimObject* member = set->at(i);
        // A nested set is entered here and adds itself at the end of its own call when it is also
        // a scene object. The else keeps such an object from being listed a second time by its
        // parent.
        if (auto* nested = dynamic_cast<SimSet*>(member))
            collectSceneObjects(nested, out);
        else if (auto* placed = dynamic_cast<SceneObject*>(member))
            out.push_back(placed);
    }
    if (auto* self = dynamic_cast<SceneObject*>(set))
        out.push_back(self);
}

// A null group gives an empty list, so callers can pass mChildGroup.getPointer() without testing
// it.
std::vector<SceneObject*> sceneObjectsBelow(SimGroup* group)
{
    std::vector<SceneObject*> found;
    if (group)
        collectSceneObjects(group, found);
    return found;
}

/// Whether the object's class is className or derives from it.
bool isOfClass(SimObject* object, const char* className)
{
    // The walk starts at the object's own class and goes up through its parents, so a class
    // derived from a refused one is refused too. Names are compared without regard to case.
    for (AbstractClassRep* rep = object->getClassRep(); rep; rep = rep->getParentClass())
    {
        if (strcasecmp(rep->getClassName().c_str(), className) == 0)
            return true;
    }
    return false;
}

bool allFinite(const float* values, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

const Box3F kUnloadedBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);

/// Whether the group is one of the groups the object sits in, at any depth.
bool groupHoldsObject(const SimGroup* group, const SimObject* object)
{
    for (const SimGroup* parent = object->getGroup(); parent; parent = parent->getGroup())
        if (parent == group)
            return true;
    return false;
}
} // namespace

// Maps a child's id to the id of its prefab. loadFile adds the entries; closeFile and explode take
// them out. Ids are kept instead of pointers, so an entry that outlives its prefab fails the
// lookup in getPrefabByChild instead of dangling.
std::unordered_map<SimObjectId, SimObjectId> Prefab::smChildToPrefabMap;
std::vector<String> Prefab::smFileStack;

std::int32_t TypePrefabRef = -1;

namespace
{
SimObjectRefConsoleBaseType<Prefab> gTypePrefabRef(&TypePrefabRef, "TypePrefabRef");
} // namespace

ConcreteClassRep<Prefab> Prefab::sClassRep("Prefab", "TypePrefab", &SceneObject::sClassRep, "", kPrefabDoc,
                                           AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Prefab::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<Prefab, _Private::_ConcreteClassBase<Prefab>>> sType(
        "Prefab", &EngineExportScope::root(), kPrefabDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Prefab::getType() const
{
    return staticGetType();
}

ENGINE_CALLBACK(Prefab, onLoad, void, "virtual void onLoad( SimGroup *children )",
                "Called when the prefab file is loaded and children objects are created.\n@param children "
                "SimGroup containing all children objects.\n",
                SimGroup*);

namespace
{
// Setter for the filename field. setFile stores the name and reloads when needed, so the false
// returned tells the field code not to write the value itself. Null data and a null relative path
// both become an empty name, which loadFile treats as nothing to load.
bool setPrefabFile(void* object, const char*, const char* data)
{
    const InternedString relative = Platform::makeRelativePath(data ? data : "", nullptr);
    static_cast<Prefab*>(object)->setFile(String(relative.isNull() ? "" : relative.c_str()));
    return false;
}
} // namespace

void Prefab::initPersistFields()
{
    beginFieldGroup("Prefab");
    addGuardedField("filename", TypePrefabFilename, fieldOffset(&Prefab::mFilename), &setPrefabFile, nullptr,
                    "(.prefab) File describing objects within this prefab.");
    endFieldGroup("Prefab");
    Parent::registerFields();
}

// ---- Life ----------------------------------------------------------------------------

Prefab::Prefab()
{
    // Ghosted only while the editor is open.
    mNetFlags &= ~Ghostable;
    setTypeMask(getTypeMask() | StaticObjectType);
}

Prefab::~Prefab() = default;

void Prefab::resetObjectBox()
{
    setObjBox(kUnloadedBox);
}

bool Prefab::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // A client copy keeps the box its first update brought.
    if (isServerObject())
        resetObjectBox();
    // A prefab added while the editor is open makes itself visible at once; onEditorEnable returns
    // without effect on a client copy.
    if (gEditingMission)
        onEditorEnable();
    if (isServerObject())
    {
        // loadFile has placed the children already. The second pass also moves client objects
        // linked to them in this process, which loadFile does not touch.
        loadFile(true);
        updateChildren();
    }
    return true;
}

void Prefab::onRemove()
{
    if (isServerObject())
        closeFile(true);
    removeFromScene();
    Parent::onRemove();
}

void Prefab::onEditorEnable()
{
    // The container doubles as the state: a prefab in a scene is taken as enabled, so a repeated
    // call does nothing. onEditorDisable tests the opposite.
    if (!isServerObject() || getContainer())
        return;
    mNetFlags |= Ghostable;
    setScopeAlways();
    addToScene();
}

void Prefab::onEditorDisable()
{
    if (!isServerObject() || !getContainer())
        return;
    removeFromScene();
    mNetFlags &= ~Ghostable;
    clearScopeAlways();
}

// ---- The file ------------------------------------------------------------------------

Quenor::Path Prefab::absoluteFile() const
{
    return Quenor::FS::getMountSystem().makeAbsolute(Quenor::Path(mFilename));
}

void Prefab::setFile(const String& file)
{
    if (!isProperlyAdded())
    {
        mFilename = file;
        return;
    }
    if (isClientObject())
    {
        Con::errorLine("Prefab::setFile( %s ) - Should not be called on a client-side Prefab.", file.c_str());
        return;
    }
    // The watch has to be dropped along with the children, because loadFile registers a new one
    // only while mWatching is false; keeping it would leave the prefab watching the old file.
    closeFile(true);
    mFilename = file;
    markDirtyBits(FileMask);
    // Asked again because deleting the old children runs their removal code, which may have
    // unregistered this prefab.
    if (isProperlyAdded())
        loadFile(true);
}

// Runs the file as a script and adopts the group it leaves in $ThisPrefab. A missing file, a
// recursive one and one without a usable group are logged and adopt nothing. Call closeFile first
// where an older group may exist: mChildGroup is overwritten here without being deleted.
void Prefab::loadFile(bool watch)
{
    if (mFilename.isEmpty())
        return;
    {
        FileStream probe;
        if (!probe.open(mFilename, Quenor::FS::AccessMode::Read))
        {
            Con::errorLine("Prefab::_loadFile() - file %s was not found.", mFilename.c_str());
            return;
        }
    }
    // Compared in the mount system's complete form, so that "./a.prefab"
    // and "a.prefab" are one file.
    const Quenor::Path absolute = absoluteFile();
    const String key = absolute.getFullPath();
    // Example: a.prefab creates a prefab of b.prefab, which creates one of a.prefab. The stack
    // then holds a and b, the innermost load finds a and returns without children, and the two
    // outer loads carry on.
    for (const String& loading : smFileStack)
    {
        if (loading == key)
        {
            Con::errorLine("Prefab::_loadFile - failed loading prefab file (%s). \nFile was referenced "
                           "recursively by both a Parent and Child prefab.",
                           mFilename.c_str());
            return;
        }
    }
    // Pushed before the script runs, since running it is what creates nested prefabs, whose onAdd
    // comes back into loadFile. Each way out below has to pop the key, or later loads of this file
    // would be refused as recursive.
    smFileStack.push_back(key);
    // The name is an argument, never part of a script text; the variable
    // starts empty so that a file that sets nothing adopts no other group.
    Con::setVariableText("$ThisPrefab", "");
    // With the ids taken around the script, a group it made lies in a half-open range. If the next
    // id is 5000 before and 5012 after, 5000 to 5011 pass, and an existing group 4200 is refused.
    const SimObjectId firstNewId = Sim::getNextObjectId();
    const char* argv[] = {"exec", mFilename.c_str()};
    (void)Con::executeFunctionTexts(2, argv);
    // Nested prefabs share this one global and clear it when they load, so the file must assign
    // its group after the prefabs inside it have been created.
    auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject(Con::getVariableText("$ThisPrefab")));
    // The prefab deletes the group it adopts: only a group the file itself
    // made, and never one that holds the prefab, may be taken (a file naming
    // the root or the mission group would take the level with it).
    if (group && (group->getId() < firstNewId || group->getId() >= Sim::getNextObjectId() ||
                  static_cast<SimObject*>(group) == this || groupHoldsObject(group, this)))
        group = nullptr;
    if (!group)
    {
        Con::errorLine("Prefab::_loadFile() - file %s did not create $ThisPrefab.", mFilename.c_str());
        smFileStack.pop_back();
        return;
    }
    // Reached only once a group has been adopted. onFileChanged passes false and keeps the
    // existing registration; mWatching guards against a second one. On a file system without a
    // change notifier the prefab still loads, but unwatched.
    if (watch && !mWatching)
    {
        Quenor::FS::FileSystemRef fs = Quenor::FS::getMountSystem().getFileSystemFor(absolute);
        if (!fs.isNull() && fs->getChangeNotifier())
        {
            (void)fs->getChangeNotifier()->addNotification(
                absolute,
                Quenor::FS::FileSystemChangeNotifier::ChangeDelegate::fromMethod<&Prefab::onFileChanged>(
                    this));
            mWatchedFile = absolute;
            mWatching = true;
        }
    }
    mChildGroup = group;
    const std::vector<SceneObject*> children = sceneObjectsBelow(group);
    if (!children.empty())
    {
        // An inside-out box: the first extend replaces each corner with the child's, and no
        // invented point such as the origin gets into the result.
        const float big = std::numeric_limits<float>::max();
        Box3F bounds(big, big, big, -big, -big, -big);
        for (SceneObject* child : children)
        {
            // The script has created the child in prefab space, so its present transform and scale
            // are the placement to keep. They have to be recorded before updateChildTransform
            // overwrites them with world values.
            mChildMap[child->getId()] = ChildPlacement{child->getTransform(), child->getScale()};
            // emplace leaves an existing entry alone: a child that a nested prefab claimed while
            // the script ran stays mapped to that inner prefab.
            smChildToPrefabMap.emplace(child->getId(), getId());
            updateChildTransform(child);
            bounds.extend(child->getWorldBox());
        }
        // The children's world bounds in the prefab's own space.
        MatrixF(getWorldTransform()).mul(bounds);
        const Point3F& scale = getScale();
        for (std::int32_t i = 0; i < 3; ++i)
        {
            // The object box is kept unscaled, so the prefab's scale is divided out: with scale 2,
            // extents of -4 to 4 become -2 to 2. An axis scaled to almost nothing is left
            // undivided, which avoids dividing by zero.
            const float axis = std::fabs(scale[i]) > 1e-6f ? scale[i] : 1.0f;
            bounds.minExtents[i] /= axis;
            bounds.maxExtents[i] /= axis;
        }
        setObjBox(bounds);
    }
    smFileStack.pop_back();
    // Raised last, with the children placed and the guard popped, so a handler works on finished
    // objects and may create another prefab of this file.
    onLoad(group);
}

void Prefab::closeFile(bool unwatch)
{
    mChildMap.clear();
    if (SimGroup* group = mChildGroup.getPointer())
    {
        // The ids are needed to clear the shared map, so this runs before the group and its
        // children are deleted.
        for (SceneObject* child : sceneObjectsBelow(group))
            smChildToPrefabMap.erase(child->getId());
        group->deleteObject();
        mChildGroup = nullptr;
    }
    if (unwatch && mWatching)
    {
        // Path and delegate must equal those given to addNotification, hence mWatchedFile and the
        // same member function on the same object.
        Quenor::FS::FileSystemRef fs = Quenor::FS::getMountSystem().getFileSystemFor(mWatchedFile);
        if (!fs.isNull() && fs->getChangeNotifier())
            (void)fs->getChangeNotifier()->removeNotification(
                mWatchedFile,
                Quenor::FS::FileSystemChangeNotifier::ChangeDelegate::fromMethod<&Prefab::onFileChanged>(
                    this));
        mWatching = false;
    }
    resetObjectBox();
}

void Prefab::onFileChanged(const Quenor::Path&)
{
    // Passing false to both calls keeps the registration, so the next change is noticed even if
    // this reload fails, for example on a half-written file.
    closeFile(false);
    loadFile(false);
    markDirtyBits(0xFFFFFFFFu);
}

void Prefab::onLoad(SimGroup* children)
{
    Prefab_onLoad_callback.raise(this, children);
}

// ---- Placing the children -----------------------------------------------------------

void Prefab::updateChildTransform(SceneObject* child)
{
    // Works from the recorded placement, not from where the child now stands, so calling it
    // repeatedly gives the same result. A child without a record is left alone.
    const auto found = mChildMap.find(child->getId());
    if (found == mChildMap.end())
        return;
    MatrixF local = found->second.transform;
    const Point3F& scale = getScale();
    Point3F offset = local.getPosition();
    // Example: recorded position (1, 2, 0), prefab scale 2 on each axis and an unrotated prefab at
    // (10, 0, 0) give the offset (2, 4, 0) and the world position (12, 4, 0). A recorded scale of
    // 3 becomes 6 below.
    offset.x *= scale.x;
    offset.y *= scale.y;
    offset.z *= scale.z;
    local.setPosition(offset);
    MatrixF world;
    world.mul(getTransform(), local);
    child->setTransform(world);
    const Point3F& recorded = found->second.scale;
    child->setScale(Point3F(scale.x * recorded.x, scale.y * recorded.y, scale.z * recorded.z));
    // A physics reset puts a physics shape back where the prefab placed it.
    if (auto* shape = dynamic_cast<PhysicsShape*>(child))
        shape->setRestoreTransform(shape->getTransform());
}

void Prefab::updateChildren()
{
    // The group is null until a file is loaded, which makes the loop empty, so the setters may be
    // called before that.
    for (SceneObject* child : sceneObjectsBelow(mChildGroup.getPointer()))
    {
        updateChildTransform(child);
        // When client and server share the process, the client's copy is moved directly and does
        // not wait for a network update.
        if (auto* ghost = dynamic_cast<SceneObject*>(child->getClientObject()))
        {
            ghost->setTransform(child->getTransform());
            ghost->setScale(child->getScale());
        }
    }
}

void Prefab::setTransform(const MatrixF& transform)
{
    // The base class has to store the new transform first, because updateChildTransform reads it
    // back with getTransform.
    Parent::setTransform(transform);
    if (isServerObject())
    {
        markDirtyBits(TransformMask);
        updateChildren();
    }
}

void Prefab::setScale(const Point3F& scale)
{
    Parent::setScale(scale);
    if (isServerObject())
    {
        markDirtyBits(TransformMask);
        updateChildren();
    }
}

// ---- Finding, checking and exploding -------------------------------------------------

Prefab* Prefab::getPrefabByChild(SimObject* child)
{
    if (!child)
        return nullptr;
    const auto found = smChildToPrefabMap.find(child->getId());
    if (found == smChildToPrefabMap.end())
        return nullptr;
    auto* prefab = dynamic_cast<Prefab*>(Sim::lookupObjectById(found->second));
    if (!prefab)
        Con::errorLine("Prefab::getPrefabByChild - child object mapped to a prefab that no longer exists.");
    return prefab;
}

bool Prefab::isValidChild(SimObject* object)
{
    if (!object)
        return false;
    const char* name = object->getName();
    if (name && String(name).equal(String("MissionGroup"), String::NoCase))
    {
        Con::warnLine("MissionGroup is not valid within a Prefab.");
        return false;
    }
    // This class and the next are tested ahead of the SceneObject cast, so that the reason is
    // logged even for an object the cast would turn away in silence.
    if (isOfClass(object, "LevelInfo"))
    {
        Con::warnLine("LevelInfo objects are not valid within a Prefab");
        return false;
    }
    if (isOfClass(object, "TimeOfDay"))
    {
        Con::warnLine("TimeOfDay objects are not valid within a Prefab");
        return false;
    }
    auto* placed = dynamic_cast<SceneObject*>(object);
    if (!placed)
        return false;
    if (placed->isGlobalBounds())
    {
        Con::warnLine("SceneObject's with global bounds are not valid within a Prefab.");
        return false;
    }
    for (const char* refused : {"TerrainBlock", "Player", "DecalRoad"})
    {
        if (isOfClass(object, refused))
        {
            Con::warnLine("%s objects are not valid within a Prefab", refused);
            return false;
        }
    }
    return true;
}

SimGroup* Prefab::explode()
{
    auto* missionGroup = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup"));
    if (!missionGroup)
    {
        Con::errorLine("Prefab::explode, MissionGroup was not found.");
        return nullptr;
    }
    SimGroup* group = mChildGroup.getPointer();
    if (!group)
        return nullptr;
    const std::vector<SceneObject*> children = sceneObjectsBelow(group);
    if (children.empty())
        return nullptr;
    // Each child is put in its final place while mChildMap still holds its record; the map is
    // cleared further down.
    for (SceneObject* child : children)
    {
        updateChildTransform(child);
        smChildToPrefabMap.erase(child->getId());
    }
    // Ownership passes to MissionGroup. Clearing mChildGroup keeps a later closeFile from deleting
    // the group; the prefab itself stays registered.
    missionGroup->addObject(group);
    mChildGroup = nullptr;
    mChildMap.clear();
    return group;
}

// ---- Network -------------------------------------------------------------------------

std::uint32_t Prefab::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    // The box goes out with each update, ahead of the flagged parts and whatever the mask, and
    // unpackUpdate reads six floats unconditionally to match.
    const Box3F& box = getObjBox();
    stream->write(box.minExtents.x);
    stream->write(box.minExtents.y);
    stream->write(box.minExtents.z);
    stream->write(box.maxExtents.x);
    stream->write(box.maxExtents.y);
    stream->write(box.maxExtents.z);
    if (stream->writeFlag((mask & FileMask) != 0))
    {
        Stream& text = *stream;
        text.writeString(mFilename);
    }
    if (stream->writeFlag((mask & TransformMask) != 0))
    {
        const MatrixF& transform = getTransform();
        for (std::uint32_t i = 0; i < 16; ++i)
            stream->write(transform[i]);
        const Point3F& scale = getScale();
        stream->write(scale.x);
        stream->write(scale.y);
        stream->write(scale.z);
    }
    return left;
}

void Prefab::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    float corners[6] = {};
    for (float& value : corners)
    {
        // A short read ends the update with the old values kept. A complete box with a bad number
        // is dropped too, but reading goes on, because its six floats have left the stream.
        if (!stream->read(&value))
            return;
    }
    // Values that are not numbers would poison the container's bins.
    if (allFinite(corners, 6))
        setObjBox(Box3F(corners[0], corners[1], corners[2], corners[3], corners[4], corners[5]));
    if (stream->readFlag())
    {
        Stream& text = *stream;
        String file;
        if (!text.readString(file))
            return;
        // Stored directly, since setFile refuses once a client copy is registered.
        mFilename = file;
    }
    if (stream->readFlag())
    {
        float values[19] = {};
        for (float& value : values)
        {
            if (!stream->read(&value))
                return;
        }
        // One bad number rejects scale and transform together, so the ghost keeps its last good
        // placement.
        if (!allFinite(values, 19))
            return;
        MatrixF transform;
        for (std::uint32_t i = 0; i < 16; ++i)
            transform[i] = values[i];
        setScale(Point3F(values[16], values[17], values[18]));
        setTransform(transform);
    }
}

// ---- Exploding as an undoable step -------------------------------------------------

ConcreteClassRep<ExplodePrefabUndoAction> ExplodePrefabUndoAction::sClassRep("ExplodePrefabUndoAction",
                                                                             "TypeExplodePrefabUndoAction",
                                                                             &UndoAction::sClassRep, "",
                                                                             kExplodePrefabUndoActionDoc);

ExplodePrefabUndoAction::ExplodePrefabUndoAction(Prefab* prefab) : UndoAction("Explode Prefab")
{
    if (!prefab)
        return;
    // redo finds the prefab by this id, so it is set first. Without a prefab it stays 0 and
    // nothing is exploded.
    mPrefabId = prefab->getId();
    redo();
}

void ExplodePrefabUndoAction::redo()
{
    auto* prefab = dynamic_cast<Prefab*>(Sim::lookupObjectById(mPrefabId));
    if (!prefab)
    {
        Con::errorLine("ExplodePrefabUndoAction::redo - Prefab (%i) not found.", static_cast<int>(mPrefabId));
        return;
    }
    SimGroup* group = prefab->explode();
    mGroup = group;
    if (!group)
        return;
    const char* name = prefab->getName();
    // A prefab named tower gives tower_exploded and an unnamed one prefab_exploded; getUniqueName
    // then settles a clash with a name in use.
    String base = (name && *name) ? String(name) : String("prefab");
    base += "_exploded";
    const String unique = Sim::getUniqueName(base.c_str());
    group->assignName(unique.c_str());
}

void ExplodePrefabUndoAction::undo()
{
    // Null when explode had nothing to move, after an earlier undo, or when the group was deleted
    // by other means.
    SimGroup* group = mGroup.getPointer();
    if (!group)
    {
        Con::errorLine("ExplodePrefabUndoAction::undo - NULL Group");
        return;
    }
    group->deleteObject();
    mGroup = nullptr;
}

ENGINE_EXPORT_CREATE(Prefab);
ENGINE_EXPORT_STATIC_GET_TYPE(Prefab);
