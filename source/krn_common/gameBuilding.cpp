// GameBuilding: class records, lifecycle, the ghost update and the floor
// display; the floor object groups and the script methods.
#include "krn_common/gameBuilding.h"

#include <cstdio>
#include <limits>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "qv/gameSystems.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// Shows a building floor by floor, switching its meshes by name prefix and its object groups by
// floor number, and sends its collision display settings to the ghosts. showFloor and
// showAllFloors first switch the meshes, then shift mCurrentFloor into mPreviousFloor, and last
// run the two group updates, which compare these numbers to find the floors that change. Scripts
// and floor groups count floors from 0, while mCurrentFloor counts from 1 and uses 0 for the whole
// building. Hiding a group's objects also enters their ids in the ray cast exclusion list, so
// onRemove has to take them out again.
std::int32_t TypeGameBuildingRef = -1;
std::int32_t TypeGameBuildingDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<GameBuilding> gTypeGameBuildingRef(&TypeGameBuildingRef, "TypeGameBuildingRef");
SimObjectRefConsoleBaseType<GameBuildingData> gTypeGameBuildingDataRef(&TypeGameBuildingDataRef,
                                                                       "TypeGameBuildingDataRef");

// The values index the word table in floorPartPrefix, so the order here and there must stay the
// same.
enum class FloorPart
{
    Base,
    Interior,
    Exterior,
};

/// The mesh prefix of one part of floor number n ("FLOOR1_BASE").
String floorPartPrefix(std::int32_t n, FloorPart part)
{
    static const char* const kWords[] = {"BASE", "INTERIOR", "EXTERIOR"};
    char prefix[128];
    // For example, n = 2 with Interior gives "FLOOR2_INTERIOR", which selects the meshes whose
    // names begin that way.
    std::snprintf(prefix, sizeof(prefix), "FLOOR%d_%s", n, kWords[static_cast<int>(part)]);
    return String(prefix);
}

/// Resets every character's building check; forgetting also drops the
/// building they recorded.
void resetCharacterBuildingChecks(bool forget)
{
    // Without a controller there are no characters to reset. Empty entries and characters already
    // removed are passed over.
    if (const CGC* controller = CGC::get())
        for (CCharacterCommon* character : controller->mCharacters)
            if (character && !character->isRemoved())
                character->resetBuildingCheck(forget);
}
} // namespace

// ---- Class records ---------------------------------------------------------------

std::int32_t TypeBuildingObjectsRef = -1;
std::int32_t TypeBuildingFloorObjectsRef = -1;

namespace
{
SimObjectRefConsoleBaseType<BuildingObjects> gTypeBuildingObjectsRef(&TypeBuildingObjectsRef, "TypeBuildingObjectsRef");
SimObjectRefConsoleBaseType<BuildingFloorObjects> gTypeBuildingFloorObjectsRef(&TypeBuildingFloorObjectsRef, "TypeBuildingFloorObjectsRef");
} // namespace

ConcreteClassRep<GameBuilding> GameBuilding::sClassRep("GameBuilding", "TypeGameBuilding",
                                                       &StaticShape::sClassRep, "", "",
                                                       AbstractClassRep::GameGroupMask,
                                                       AbstractClassRep::NetObjectKind);

const EngineTypeInfo* GameBuilding::staticGetType()
{
    // Built on the first call, which also fetches the parent's type, so the result does not depend
    // on the order in which source files initialise their globals.
    static EngineAPI::Lasting<EngineClassTypeInfo<GameBuilding, _Private::_ConcreteClassBase<GameBuilding>>>
        sType("GameBuilding", &EngineExportScope::root(), "", StaticShape::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GameBuilding::getType() const
{
    return staticGetType();
}

void GameBuilding::initPersistFields()
{
    // Calls the parent's registerFields by name: this class's own registerFields forwards here and
    // would recurse.
    Parent::registerFields();
    beginFieldGroup("Virtual Collision");
    // This field and the next reach a ghost only in an update that has VirtualCollisionMask set.
    addTypedField("renderVco", TypeBool, fieldOffset(&GameBuilding::renderVco), "");
    addTypedField("renderVcoFloor", TypeS32, fieldOffset(&GameBuilding::renderVcoFloor), "");
    endFieldGroup("Virtual Collision");
}

// Numbered as network objects of the game group although the groups are
// never sent: the class tables of both ends must match.
ConcreteClassRep<BuildingObjects> BuildingObjects::sClassRep("BuildingObjects", "TypeBuildingObjects",
                                                             &SimGroup::sClassRep, "", nullptr,
                                                             AbstractClassRep::GameGroupMask,
                                                             AbstractClassRep::NetObjectKind);

const EngineTypeInfo* BuildingObjects::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<BuildingObjects, _Private::_ConcreteClassBase<BuildingObjects>>>
        sType("BuildingObjects", &EngineExportScope::root(), "", SimGroup::staticGetType());
    return &*sType;
}

const EngineTypeInfo* BuildingObjects::getType() const
{
    return staticGetType();
}

ConcreteClassRep<BuildingFloorObjects>
    BuildingFloorObjects::sClassRep("BuildingFloorObjects", "TypeBuildingFloorObjects", &SimGroup::sClassRep, "",
                                    nullptr, AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* BuildingFloorObjects::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<BuildingFloorObjects, _Private::_ConcreteClassBase<BuildingFloorObjects>>>
        sType("BuildingFloorObjects", &EngineExportScope::root(), "", SimGroup::staticGetType());
    return &*sType;
}

const EngineTypeInfo* BuildingFloorObjects::getType() const
{
    return staticGetType();
}

void BuildingFloorObjects::initPersistFields()
{
    Parent::registerFields();
    // Index from 0, one less than the numbers in mCurrentFloor and in the mesh names. It stays -1
    // until set.
    addTypedField("floor", TypeS32, fieldOffset(&BuildingFloorObjects::floor), "");
}

// ---- Lifecycle -------------------------------------------------------------------

GameBuilding::GameBuilding() : KrnRegistryObject(typeid(GameBuilding), this) {}

GameBuilding::~GameBuilding()
{
    // Detaching clears the back pointer of each group that still names this building.
    setInteriorObjectsGroup(nullptr);
    setExteriorObjectsGroup(nullptr);
    // Only characters that still record this building are reset, unlike the resets on add and
    // remove, which reach every character not yet removed.
    if (const CGC* controller = CGC::get())
        for (CCharacterCommon* character : controller->mCharacters)
            if (character && character->getMyBuilding(true) == this)
                character->resetBuildingCheck(true);
}

bool GameBuilding::onNewDataBlock(GameBaseData* data, bool reload)
{
    // The cast comes first so that a datablock of another class leaves mDataBlock null and never
    // reaches the parent.
    mDataBlock = dynamic_cast<GameBuildingData*>(data);
    if (!mDataBlock || !Parent::onNewDataBlock(data, reload))
        return false;
    if (isServerObject())
        mDataBlock->onNewDataBlock(this);
    return true;
}

bool GameBuilding::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Has to follow the parent's add: floors are counted from the shape instance, and without one
    // the count is 0 and no floor mesh is switched.
    showAllFloors();
    // False keeps the building a character has recorded and resets only its check; onRemove passes
    // true because this building is going away.
    resetCharacterBuildingChecks(false);
    return true;
}

void GameBuilding::onRemove()
{
    resetCharacterBuildingChecks(true);
    // Runs while the groups are still attached. Otherwise the ids of objects on hidden floors
    // would stay excluded from ray casts after the building has gone.
    releaseExcludedIds(getInteriorObjectsGroup());
    releaseExcludedIds(getExteriorObjectsGroup());
    Parent::onRemove();
}

void GameBuilding::onSelected()
{
    // The variable counts as false when it is not set, so selecting a building outside the editor
    // opens no dialog. onUnselected makes the same test before it pops the dialog.
    if (Con::getVariableBool("$editorIsOpened", false))
        (void)Con::evaluateText("Canvas.pushDialog(BuildingFloorUnhider);");
}

void GameBuilding::onUnselected()
{
    if (Con::getVariableBool("$editorIsOpened", false))
        (void)Con::evaluateText("Canvas.popDialog(BuildingFloorUnhider);");
}

void GameBuilding::inspectPostApply()
{
    Parent::inspectPostApply();
    // Marks both collision display fields for sending, whichever of them was edited.
    markDirtyBits(VirtualCollisionMask);
}

std::uint32_t GameBuilding::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t result = Parent::packUpdate(connection, mask, stream);
    // The flag is written even when nothing follows, since the reader needs it to know whether the
    // two values are there. Their order, flag then number, must match unpackUpdate.
    if (stream->writeFlag((mask & VirtualCollisionMask) != 0))
    {
        stream->writeFlag(renderVco);
        stream->write(renderVcoFloor);
    }
    return result;
}

void GameBuilding::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    // The static shape places the ghost without the virtual setTransform.
    dropWorldShapes();
    if (stream->hasError() || !stream->readFlag())
        return;
    // Both values go into locals first, so a packet that breaks off leaves the members as they
    // were.
    const bool render = stream->readFlag();
    std::int32_t floor = -1;
    if (!stream->read(&floor) || stream->hasError())
    {
        NetConnection::setLastErrorText("Invalid packet (building virtual collision).");
        return;
    }
    renderVco = render;
    renderVcoFloor = floor;
}

void GameBuilding::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    // The kept boxes are in world space and would stay at the old placement.
    dropWorldShapes();
}

void GameBuilding::prepareRender(SceneRenderState* state)
{
    RenderPassManager* pass = state ? state->getRenderPass() : nullptr;
    // The collision display needs a render pass; the building itself is handed to
    // prepareShapeRender in either case.
    if (renderVco && pass)
    {
        DelegateRenderInst* inst = pass->allocObjectInst();
        inst->setType(RenderPassManager::RIT_ObjectTranslucent);
        // The delegate holds this object's pointer, so the building must still exist when the pass
        // draws the instance.
        inst->renderDelegate = RenderDelegate::fromMethod<&GameBuilding::renderVirtualCollisionInst>(this);
        inst->isTranslucent = true;
        inst->objectIndex = -1;
        pass->addInst(inst);
    }
    prepareShapeRender(state, true, true);
}

void GameBuilding::renderVirtualCollisionInst(DelegateRenderInst*, SceneRenderState*, BaseMatInstance*)
{
    // Fits the drawing method to the delegate's signature; none of the arguments is needed.
    renderVirtualCollision();
}

// ---- Floor display ---------------------------------------------------------------

std::int32_t GameBuilding::countDisplayFloors() const
{
    const TSShapeInstance* instance = getShapeInstance();
    const TSShape* shape = instance ? instance->getShape() : nullptr;
    if (!shape)
        return 0;
    // Counts up from floor 1 and stops at the first missing marker or at MaxShownFloors. The first
    // name looked up is "FLOOR1_BASE1_"; a shape with markers for floors 1, 2 and 4 counts as 2.
    std::int32_t count = 0;
    while (count < MaxShownFloors &&
           shape->findNameIndex(String::format("FLOOR%d_%s1_", count + 1, "BASE")) >= 0)
        ++count;
    return count;
}

void GameBuilding::showFloor(std::int32_t floor)
{
    // The floor number is the index plus one.
    if (floor == std::numeric_limits<std::int32_t>::max())
    {
        CIO::warning("%s - floor %d is out of range.", "GameBuilding::showFloor", floor);
        return;
    }
    hideMeshesByPrefix("ROOF");
    const std::int32_t floors = countDisplayFloors();
    // n counts from 1 and floor from 0. With three floors and showFloor(1), floor 1 keeps its base
    // and exterior, floor 2 is shown whole and floor 3 is hidden. An index past the last floor,
    // such as 7, shows every base and exterior but no interior.
    for (std::int32_t n = 1; n <= floors; ++n)
    {
        const String base = floorPartPrefix(n, FloorPart::Base);
        const String interior = floorPartPrefix(n, FloorPart::Interior);
        const String exterior = floorPartPrefix(n, FloorPart::Exterior);
        if (n <= floor)
        {
            showMeshesWithPrefix(base.c_str());
            hideMeshesByPrefix(interior.c_str());
            showMeshesWithPrefix(exterior.c_str());
        }
        else if (n == floor + 1)
        {
            showMeshesWithPrefix(base.c_str());
            showMeshesWithPrefix(interior.c_str());
            showMeshesWithPrefix(exterior.c_str());
        }
        else
        {
            hideMeshesByPrefix(base.c_str());
            hideMeshesByPrefix(interior.c_str());
            hideMeshesByPrefix(exterior.c_str());
        }
    }
    // The shift must come before the group updates, which work from this pair. Showing the same
    // floor twice makes both numbers equal, and the updates then return early unless floors are
    // marked dirty.
    mPreviousFloor = mCurrentFloor;
    mCurrentFloor = floor + 1;
    updateInteriorObjects();
    updateExteriorObjects();
}

void GameBuilding::showAllFloors()
{
    showMeshesWithPrefix("ROOF");
    const std::int32_t floors = countDisplayFloors();
    for (std::int32_t n = 1; n <= floors; ++n)
    {
        showMeshesWithPrefix(floorPartPrefix(n, FloorPart::Base).c_str());
        hideMeshesByPrefix(floorPartPrefix(n, FloorPart::Interior).c_str());
        showMeshesWithPrefix(floorPartPrefix(n, FloorPart::Exterior).c_str());
    }
    mPreviousFloor = mCurrentFloor;
    // 0 stands for the whole building; isFloorDisplayActive then returns false and getShownFloor
    // returns -1.
    mCurrentFloor = 0;
    updateInteriorObjects();
    updateExteriorObjects();
}

// ---- Floor object groups -----------------------------------------------------------

void BuildingFloorObjects::applyVisibility(bool visible)
{
    // Without a ray cast state only the rendering is switched.
    RayCastState* rays = RayCastState::get();
    for (std::uint32_t i = 0; i < size(); ++i)
    {
        // Only direct members count: an object inside a nested group is not reached.
        auto* object = dynamic_cast<SceneObject*>(at(i));
        if (!object)
            continue;
        object->setRenderEnabled(visible);
        if (!rays)
            continue;
        // Drawing and ray exclusion change together, so a hidden object's id is on the list and a
        // shown one's is off it.
        if (visible)
            rays->removeExcludedId(object->getId());
        else
            rays->addExcludedId(object->getId());
    }
}

BuildingObjects::~BuildingObjects()
{
    // The building compares this group with each of its slots, so the call does no harm when
    // setBuilding named a building that never attached the group.
    if (GameBuilding* building = mBuilding.getPointer())
        building->forgetGroup(this);
    mBuilding = nullptr;
}

void BuildingObjects::setBuilding(GameBuilding* building)
{
    mBuilding = building;
}

void GameBuilding::attachGroup(SimObjectPtr<BuildingObjects>& slot, BuildingObjects* group, bool interior)
{
    BuildingObjects* previous = slot.getPointer();
    // The replaced group is let go only if it still points here; setBuilding may have given it
    // another building in the meantime, and that link must stay.
    if (previous && previous != group && previous->mBuilding.getPointer() == this)
        previous->mBuilding = nullptr;
    slot = group;
    if (!group)
        return;
    group->mBuilding = this;
    // The last attachment decides the flag, for a group that is put into one slot and later into
    // the other.
    group->mIsInterior = interior;
}

void GameBuilding::setInteriorObjectsGroup(BuildingObjects* group)
{
    attachGroup(mInteriorObjects, group, true);
}

void GameBuilding::setExteriorObjectsGroup(BuildingObjects* group)
{
    attachGroup(mExteriorObjects, group, false);
}

void GameBuilding::forgetGroup(const BuildingObjects* group)
{
    // Both slots are checked, because the same group can be attached as interior and exterior.
    if (group && mInteriorObjects.getPointer() == group)
        mInteriorObjects = nullptr;
    if (group && mExteriorObjects.getPointer() == group)
        mExteriorObjects = nullptr;
}

void GameBuilding::markAllFloorsDirty()
{
    // Appends the indices 0 to 4 without looking for entries already there; the list is only
    // searched by value, so repeats change nothing.
    for (std::int32_t floor = 0; floor <= LastGroupFloor; ++floor)
        mDirtyFloors.push_back(floor);
}

namespace
{
bool isDirtyFloor(const std::vector<std::int32_t>& dirty, std::int32_t floor)
{
    for (std::int32_t entry : dirty)
        if (entry == floor)
            return true;
    return false;
}

/// Runs fn on every floor group of the group, in member order.
template <class Fn>
void forEachFloorGroup(BuildingObjects& group, Fn&& fn)
{
    for (std::uint32_t i = 0; i < group.size(); ++i)
        if (auto* floorGroup = dynamic_cast<BuildingFloorObjects*>(group.at(i)))
            fn(*floorGroup);
}
} // namespace

void GameBuilding::updateInteriorObjects()
{
    BuildingObjects* group = getInteriorObjectsGroup();
    if (!group || (mCurrentFloor == mPreviousFloor && mDirtyFloors.empty()))
        return;
    forEachFloorGroup(*group,
                      [this](BuildingFloorObjects& floorGroup)
                      {
                          const std::int32_t number = floorGroup.floor + 1;
                          // Only the floor left, the floor entered and the dirty ones are touched.
                          // Going from number 2 to 3 hides the group of index 1 and shows that of
                          // index 2. Going to 0 hides the floor left, and an interior group of
                          // index 0 or more is not shown with the whole building.
                          if (isDirtyFloor(mDirtyFloors, floorGroup.floor) || number == mPreviousFloor ||
                              number == mCurrentFloor)
                              floorGroup.applyVisibility(number == mCurrentFloor);
                      });
    mDirtyFloors.clear();
}

void GameBuilding::updateExteriorObjects()
{
    BuildingObjects* group = getExteriorObjectsGroup();
    const std::int32_t prev = mPreviousFloor;
    const std::int32_t cur = mCurrentFloor;
    if (!group || (cur == prev && mDirtyFloors.empty()))
        return;
    // Inclusive ranges of floor indices; [-1, -1] where nothing but a
    // floor group of index -1 changes.
    std::int32_t showFirst = -1, showLast = -1, hideFirst = -1, hideLast = -1;
    // Exterior objects show on the current floor and those below it. Leaving number 2 for the
    // whole building has indices 0 and 1 visible already, so 2 to 5 are shown.
    if (cur == 0)
    {
        showFirst = prev;
        showLast = 5;
    }
    else if (prev == 0)
    {
        // The reverse step: from the whole building to number 2, indices 2 to 5 are hidden while 0
        // and 1 stay as they are.
        hideFirst = cur;
        hideLast = 5;
    }
    else if (cur > prev)
    {
        // Going up adds the floors in between: from number 1 to 3, indices 1 and 2 are shown.
        showFirst = prev;
        showLast = cur - 1;
    }
    else
    {
        // Going down from number 3 to 1 hides indices 1 and 2. Equal numbers also end here when
        // floors are dirty; 2 and 2 give the range 2 to 1, which is empty, so only dirty floors
        // change.
        hideFirst = cur;
        hideLast = prev - 1;
    }
    forEachFloorGroup(*group,
                      [&](BuildingFloorObjects& floorGroup)
                      {
                          const std::int32_t f = floorGroup.floor;
                          // A dirty floor gets its state from the current number alone, since its
                          // objects may not match what the step from the previous floor assumes.
                          // At number 2, index 1 is shown and index 2 hidden.
                          if (isDirtyFloor(mDirtyFloors, f))
                              floorGroup.applyVisibility(cur > 0 ? f <= cur - 1 : f <= 5);
                          else if (f >= showFirst && f <= showLast)
                              floorGroup.applyVisibility(true);
                          else if (f >= hideFirst && f <= hideLast)
                              floorGroup.applyVisibility(false);
                      });
    mDirtyFloors.clear();
}

void GameBuilding::releaseExcludedIds(const BuildingObjects* group)
{
    RayCastState* rays = RayCastState::get();
    if (!group || !rays)
        return;
    // Does not look at which floors are hidden: the id of every scene object in the floor groups
    // is taken off the list. Whether the objects are drawn is left unchanged.
    for (std::uint32_t i = 0; i < group->size(); ++i)
    {
        const auto* floorGroup = dynamic_cast<const BuildingFloorObjects*>(group->at(i));
        if (!floorGroup)
            continue;
        for (std::uint32_t k = 0; k < floorGroup->size(); ++k)
            if (dynamic_cast<const SceneObject*>(floorGroup->at(k)))
                rays->removeExcludedId(floorGroup->at(k)->getId());
    }
}

// ---- Script methods ------------------------------------------------------------------

// Shows the building up to the floor; -1 all of it.
ConsoleMethod(GameBuilding, showFloor, void, 3, 3, "")
{
    auto* building = static_cast<GameBuilding*>(object);
    const std::int32_t floor = static_cast<std::int32_t>(argv[2].getInt());
    // -1 has to be caught here. showFloor(-1) would hide the roof and every floor, yet set
    // mCurrentFloor to 0, the number for the whole building.
    if (floor == -1)
        building->showAllFloors();
    else
        building->showFloor(floor);
}

ConsoleMethod(GameBuilding, setInteriorObjectsGroup, void, 3, 3, "")
{
    auto* group = dynamic_cast<BuildingObjects*>(Sim::lookupObject(argv[2].getText()));
    // A name that is not found, or an object of another class, gives null. After the warning the
    // null is still passed on and detaches the present group.
    if (!group)
        CIO::warning("%s - invalid object.", "cGameBuildingsetInteriorObjectsGroup");
    static_cast<GameBuilding*>(object)->setInteriorObjectsGroup(group);
}

ConsoleMethod(GameBuilding, setExteriorObjectsGroup, void, 3, 3, "")
{
    // Works as for the interior group, including the detaching on null. The new group's objects
    // keep their visibility until a later update reaches them.
    auto* group = dynamic_cast<BuildingObjects*>(Sim::lookupObject(argv[2].getText()));
    if (!group)
        CIO::warning("%s - invalid object.", "cGameBuildingsetExteriorObjectsGroup");
    static_cast<GameBuilding*>(object)->setExteriorObjectsGroup(group);
}

ConsoleMethod(GameBuilding, markFloorDirty, void, 3, 3, "")
{
    // Takes an index from 0 and does not check its range; one that no floor group carries simply
    // matches nothing.
    static_cast<GameBuilding*>(object)->markFloorDirty(static_cast<std::int32_t>(argv[2].getInt()));
}

ConsoleMethod(GameBuilding, refreshFloorObjects, void, 2, 2, "")
{
    auto* building = static_cast<GameBuilding*>(object);
    building->markAllFloorsDirty();
    building->updateInteriorObjects();
    building->updateExteriorObjects();
}

ConsoleMethod(BuildingObjects, setBuilding, void, 3, 3, "")
{
    // An unknown name or an object of another class clears the group's building, without a
    // warning.
    static_cast<BuildingObjects*>(object)->setBuilding(
        dynamic_cast<GameBuilding*>(Sim::lookupObject(argv[2].getText())));
}

ENGINE_EXPORT_CREATE(GameBuilding);
ENGINE_EXPORT_STATIC_GET_TYPE(GameBuilding);
ENGINE_EXPORT_CREATE(BuildingObjects);
ENGINE_EXPORT_STATIC_GET_TYPE(BuildingObjects);
ENGINE_EXPORT_CREATE(BuildingFloorObjects);
ENGINE_EXPORT_STATIC_GET_TYPE(BuildingFloorObjects);
