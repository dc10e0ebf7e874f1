// Traps: the datablock with its model, the fields, the discovery cube, the
// finding and setting off by party members, path cropping and the ghost
// update.
#include "krn_common/trapObject.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "core/fileSystemFunctions.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "krn_common/gameMap.h"
#include "krn_common/mapObjectDrawing.h"
#include "krn_common/unitCmd.h"
#include "krn_common/virtualShapes.h"
#include "qnr/level/triggerPolyhedron.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"
#include "scene/sceneRenderState.h"
#include "scene/simPath.h"
#include "sim/netConnection.h"
#include "ts/tsMaterialList.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

namespace
{
// The class rep and the type info below take the same text, so the two descriptions of a class
// cannot drift apart.
constexpr const char* kTrapDataDoc = "@brief The model of a trap.\n\n";
constexpr const char* kTrapDoc = "@brief A hidden trap that goes off when a party member walks into it.\n\n";

/// The character a trap is handling now, shared by all traps: a script run
/// by one trap that moves the character into another is not handled again.
const CCharacterCommon* gTrapCharacter = nullptr;

/// Perception is a rule of the game's characters; any other kind has none.
std::int32_t trapPerception(const CCharacterCommon& character)
{
    // A character that is no CCharacter, or has no such stat, counts as 0, so it can find just
    // those traps whose findPerception is 0 or less.
    const auto* full = dynamic_cast<const CCharacter*>(&character);
    const StatEntry* stat = full ? full->getStatEntry(CCharacter::StatPer) : nullptr;
    return stat ? stat->current : 0;
}

/// Overlap with touching faces counted.
bool boxesTouch(const Box3F& a, const Box3F& b)
{
    // A gap on one axis is enough to keep two boxes apart. The comparisons are strict: x ranges
    // 0..1 and 1..2 touch, 0..1 and 1.1..2 do not.
    for (std::uint32_t i = 0; i < 3; ++i)
        if (a.maxExtents[i] < b.minExtents[i] || b.maxExtents[i] < a.minExtents[i])
            return false;
    return true;
}
} // namespace

// ---- Datablock ------------------------------------------------------------------------

std::int32_t TypeTrapObjectRef = -1;
// Both ids are set from constants, which C++ does before any constructor in this file runs. The
// two type objects below take their addresses, so the -1 cannot overwrite an id written later.
std::int32_t TypeTrapObjectDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<TrapObject> gTypeTrapObjectRef(&TypeTrapObjectRef, "TypeTrapObjectRef");
SimObjectRefConsoleBaseType<TrapObjectData> gTypeTrapObjectDataRef(&TypeTrapObjectDataRef, "TypeTrapObjectDataRef");
} // namespace

ConcreteClassRep<TrapObjectData> TrapObjectData::sClassRep("TrapObjectData", "TypeTrapObjectData",
                                                           &TriggerData::sClassRep, "", kTrapDataDoc,
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::DataBlockKind);

const EngineTypeInfo* TrapObjectData::staticGetType()
{
    // Built on the first call and kept in a function static. The parent's staticGetType() is an
    // argument here, so the parent's type info exists before this one is made.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<TrapObjectData, _Private::_ConcreteClassBase<TrapObjectData>>>
        sType("TrapObjectData", &EngineExportScope::root(), kTrapDataDoc, TriggerData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* TrapObjectData::getType() const
{
    return staticGetType();
}

void TrapObjectData::initPersistFields()
{
    Parent::registerFields();
    beginFieldGroup("Render");
    addTypedField("shapeFile", TypeShapeFilename, fieldOffset(&TrapObjectData::shapeFile),
                  "The DTS or DAE model to use for this object.");
    endFieldGroup("Render");
}

void TrapObjectData::packData(BitStream* stream)
{
    // The parent's part goes first, and unpackData reads in the same order. The length limit of
    // 255 matches the 256 byte buffer there, which leaves one byte for the terminator.
    Parent::packData(stream);
    (void)stream->writeString(shapeFile.c_str(), 255);
}

void TrapObjectData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    char name[256];
    // A failed read leaves the buffer undefined, so it is made an empty name, which preload
    // accepts as a trap without a model.
    if (!stream->readString(name))
        name[0] = '\0';
    shapeFile = StringTable::get().insert(name);
}

bool TrapObjectData::preload(bool server, String& errorText)
{
    // A datablock without a model is valid: shape stays null, onNewDataBlock makes no instance and
    // prepareRender draws no model.
    if (!shapeFile.c_str() || !shapeFile.c_str()[0])
        return true;
    const Quenor::Path path(shapeFile.c_str());
    // A client loads only what lies inside the mounted roots, whatever name
    // the server sent.
    if (server || Quenor::FS::getFileSystem(path) != nullptr)
        shape = ResourceManager::get().load(path);
    // Reached both when loading failed and when a client passed over a file that no mounted root
    // holds, so the two cases give the same error text.
    if (shape.isNull())
    {
        errorText = String::format("TrapObjectData: Couldn't load shape \"%s\"", shapeFile.c_str());
        return false;
    }
    // Only a client draws, so only there is the material list pointed at the model's own folder to
    // look its materials up.
    if (!server && shape->materialList)
        shape->materialList->setLookupPath(shape.getPath().getRootAndPath());
    return true;
}

// ---- Trap object ------------------------------------------------------------------------

ConcreteClassRep<TrapObject> TrapObject::sClassRep("TrapObject", "TypeTrapObject", &VirtualObjectCollision::sClassRep,
                                                   "", kTrapDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

const EngineTypeInfo* TrapObject::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<TrapObject, _Private::_ConcreteClassBase<TrapObject>>>
        sType("TrapObject", &EngineExportScope::root(), kTrapDoc, VirtualObjectCollision::staticGetType());
    return &*sType;
}

const EngineTypeInfo* TrapObject::getType() const
{
    return staticGetType();
}

void TrapObject::initPersistFields()
{
    using M = TrapObject;
    // Offset of the record inside the object. Adding a member's offset inside TrapRecord gives the
    // field's place: with mTrap at 1000 and findTraps at 8, the field lies at 1008. A member moved
    // out of the record needs its offset here changed.
    const std::int32_t trap = fieldOffset(&M::mTrap);
    beginFieldGroup("Trap");
    addGuardedField("isTrapDiscovered", TypeBool, trap + fieldOffset(&TrapRecord::isTrapDiscovered), &setTrapDirty,
                    nullptr);
    addGuardedField("discoverRadius", TypeF32, fieldOffset(&M::mDiscoverRadius), &setDiscoverRadius, nullptr);
    addGuardedField("FindTraps", TypeS32, trap + fieldOffset(&TrapRecord::findTraps), &setTrapDirty, nullptr);
    addGuardedField("FindPerception", TypeS32, trap + fieldOffset(&TrapRecord::findPerception), &setTrapDirty,
                    nullptr);
    addGuardedField("DisarmTraps", TypeS32, trap + fieldOffset(&TrapRecord::disarmTraps), &setTrapDirty, nullptr);
    addGuardedField("trapScript", TypeCommand, trap + fieldOffset(&TrapRecord::trapScript), &setTrapDirty, nullptr);
    endFieldGroup("Trap");
    // The parent's fields must be registered before the removals below, which would otherwise find
    // nothing to remove. "polyhedron" is taken out and added again so that an edit passes through
    // setPolyhedronDirty.
    Parent::registerFields();
    (void)removeField("polyhedron");
    addGuardedField(
        "polyhedron", TypeTriggerPolyhedron, fieldOffset(&Trigger::mPolyhedron), &setPolyhedronDirty, nullptr,
        "@brief Defines a non-rectangular area for the trigger.\n\nRather than the standard rectangular "
        "bounds, this optional parameter defines a quadrilateral trigger area.  The quadrilateral is "
        "defined as a corner point followed by three vectors representing the edges extending from "
        "the corner.\n");
    // Inherited fields that a trap does not offer. They go from this class's field list; the
    // members behind them stay.
    for (const char* field : {"script", "active", "mountPID", "mountNode", "mountPos", "mountRot"})
        (void)removeField(field);
}

// KrnRegistryObject is a virtual base, so the most derived class constructs it. For a class
// derived from TrapObject this initialiser is skipped, and the registerAs call in the body does
// the listing.
TrapObject::TrapObject() : KrnRegistryObject(typeid(TrapObject), this)
{
    // A derived class without a key of its own made the mix-in unlisted.
    registerAs(typeid(TrapObject), this);
    setTypeMask(TrapTypeMask);
    // A new trap starts armed. Once this flag is cleared, potentialEnterObject returns at its
    // first test and the model is drawn only while the mission is edited.
    mTrap.isTrapped = true;
}

TrapObject::~TrapObject() = default;

// Null when there is no server object to reach, or when it is not a TrapObject, so callers must
// test the result.
TrapObject* TrapObject::serverTrap()
{
    return dynamic_cast<TrapObject*>(serverSide());
}

bool TrapObject::setTrapDirty(void* object, const char*, const char*)
{
    // The guard stores nothing itself. It marks the server object, so that the next ghost update
    // carries the whole trap record, and returns true to accept the value.
    static_cast<TrapObject*>(object)->markServerDirty(TrapMask);
    return true;
}

bool TrapObject::setPolyhedronDirty(void* object, const char*, const char*)
{
    static_cast<TrapObject*>(object)->markServerDirty(PolyhedronMask);
    return true;
}

bool TrapObject::setDiscoverRadius(void* object, const char*, const char* data)
{
    // Text that is no number reads as 0 and is refused too. NaN needs its own test, because NaN <=
    // 0.0 is false and would slip through the first one. "0.5" passes; "0", "-1" and "abc" do not.
    if (!data || std::atof(data) <= 0.0 || std::isnan(std::atof(data)))
    {
        (void)Con::evaluateText("MessageBoxOK(\"Can't be zero or less.\");");
        return false;
    }
    static_cast<TrapObject*>(object)->markServerDirty(RadiusMask);
    return true;
}

bool TrapObject::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Comes after the parent's onAdd so that the discovery cube is the object box in the end,
    // whatever box the parent set up.
    setupDiscoverBox();
    return true;
}

void TrapObject::inspectPostApply()
{
    Parent::inspectPostApply();
    // An edit may have changed discoverRadius, so the cube is built again from the new value.
    setupDiscoverBox();
}

void TrapObject::setupDiscoverBox()
{
    // A negative radius would turn the box inside out, with minimum above maximum, so it becomes
    // an empty cube at the origin. A radius of 2 gives a cube from -2 to 2 on each axis, 4 units
    // wide.
    const float r = std::max(mDiscoverRadius, 0.0f);
    setObjBox(Box3F(-r, -r, -r, r, r, r));
    onScaleChanged();
}

bool TrapObject::onNewDataBlock(GameBaseData* data, bool reload)
{
    auto* trapData = dynamic_cast<TrapObjectData*>(data);
    // The type is tested first, so the parent does not get to take a datablock of another class.
    // mTrapData changes only after both have agreed.
    if (!trapData || !Parent::onNewDataBlock(data, reload))
        return false;
    mTrapData = trapData;
    // Dropped before the new model is looked at: a datablock without a shape must not leave the
    // previous model on show.
    mShapeInstance.reset();
    if (!trapData->shape.isNull())
    {
        mShapeInstance = std::make_unique<TSShapeInstance>(trapData->shape, isClientObject());
        if (isClientObject())
            mShapeInstance->cloneMaterialList();
    }
    // The datablock's script hears of the object again, now with its model.
    if (isServerObject())
        mDataBlock->onNewDataBlock(this);
    return true;
}

// ---- Areas -------------------------------------------------------------------------------

Box3F TrapObject::getTrapBox() const
{
    // The polyhedron is the trap area; the object box is the discovery cube and usually a
    // different size. Only when there are no points do the two areas fall together.
    const Vector<Point3F>& points = mPolyhedron.getPoints();
    if (points.empty())
        return getWorldBox();
    const MatrixF& transform = getTransform();
    const Point3F& scale = getScale();
    Box3F box;
    for (std::uint32_t i = 0; i < points.size(); ++i)
    {
        // Points are stored in the object's own space: scaled first, then moved and turned into
        // the world. The result is axis-aligned, so a turned trap gets a larger box: a 1 by 1
        // square turned by 45 degrees spans about 1.41 by 1.41.
        Point3F point(points[i].x * scale.x, points[i].y * scale.y, points[i].z * scale.z);
        transform.mulP(point);
        if (i == 0)
            box = Box3F(point, point);
        else
            box.extend(Box3F(point, point));
    }
    return box;
}

float TrapObject::getDistanceToTrapBox(const Point3F& point) const
{
    return std::sqrt(getTrapBox().squaredDistanceTo(point));
}

Point3F TrapObject::getClosestPointOnTrapBox(const Point3F& point) const
{
    const Box3F box = getTrapBox();
    // Each coordinate is clamped on its own, so a point inside the box comes back unchanged. With
    // x from 2 to 4, a point at x = 7 gives 4 and one at x = 3 stays 3.
    return Point3F(std::clamp(point.x, box.minExtents.x, box.maxExtents.x),
                   std::clamp(point.y, box.minExtents.y, box.maxExtents.y),
                   std::clamp(point.z, box.minExtents.z, box.maxExtents.z));
}

std::vector<bool> TrapObject::pathOverlaps(const std::vector<TilePoint>& path, std::int32_t floor) const
{
    VirtualShapesParams params;
    params.floor = floor;
    params.extendVertically = true;
    // The parameters hold the address of the caller's path, not a copy, so the path must stay
    // unchanged until the shapes have been built and read.
    params.path = &path;
    const VirtualShapes shapes(VirtualShapesType::TilePath, params);
    const Box3F trapBox = getTrapBox();
    std::vector<bool> overlaps(path.size(), false);
    for (std::size_t i = 0; i < shapes.size(); ++i)
    {
        const VirtualShape* shape = shapes.getShape(std::int32_t(i));
        // A shape names the path tile it belongs to by index, which need not equal i. Indexes
        // outside the path are passed over, and a tile without a shape keeps false.
        if (shape && shape->index >= 0 && std::size_t(shape->index) < overlaps.size())
            overlaps[std::size_t(shape->index)] = boxesTouch(shape->box, trapBox);
    }
    return overlaps;
}

void TrapObject::cropPathAtTrap(std::vector<TilePoint>& path, std::int32_t floor) const
{
    // Worked out once for the full path. Only tiles at the end are removed, so the remaining
    // indexes still match the flags. With overlaps at tiles 3 and 4 of 0..4, three tiles remain;
    // with an overlap at tile 2 alone, nothing is removed. The path can end up empty.
    const std::vector<bool> overlaps = pathOverlaps(path, floor);
    while (!path.empty() && overlaps[path.size() - 1])
        path.pop_back();
}

// ---- Finding and setting off ----------------------------------------------------------

void TrapObject::potentialEnterObject(GameBase* object)
{
    // Only the side that runs the trigger logic decides, so a trap goes off
    // once and not again on its client copy.
    if (!mTrap.isTrapped || !runsLogic())
        return;
    // Anything but a unit with a client object is ignored. A unit without a character passes the
    // next test as well: it cannot find the trap, but can still set it off.
    auto* unit = dynamic_cast<RTSUnit*>(object);
    if (!unit || !unit->getClientMe(false))
        return;
    CCharacterCommon* character = unit->getCharacter();
    if (character && (!character->isInPcParty() || character == gTrapCharacter))
        return;
    // Kept so that nested calls unwind properly. If the script of one trap moves a second
    // character into another trap, that inner call puts the first character back when it ends.
    const CCharacterCommon* previous = gTrapCharacter;
    gTrapCharacter = character;
    // The trap script may delete the trap or the unit.
    SimObjectPtr<TrapObject> self(this);
    SimObjectPtr<GameBase> entered(object);

    if (character && !mTrap.isTrapDiscovered)
    {
        // The cube only brings the unit here; finding goes by straight distance. With a radius of
        // 2, an offset of (1.5, 1.5, 0) lies inside the cube but is about 2.12 long, so the trap
        // stays hidden.
        const Point3F offset = getPosition() - object->getPosition();
        if (offset.length() <= mDiscoverRadius && trapPerception(*character) >= mTrap.findPerception)
        {
            mTrap.isTrapDiscovered = true;
            markDirtyBits(TrapMask);
            // Every tile still to walk, not only where the walk turns: a
            // trap across the middle of a straight stretch is crossed too.
            bool crossing = false;
            auto* walker = dynamic_cast<CCharacter*>(character);
            const std::vector<TilePoint>& path = walker ? walker->getMovePath() : character->getSmoothPath();
            if (!path.empty())
                for (bool overlap : pathOverlaps(path, character->getFloor()))
                    crossing = crossing || overlap;
            // A walk that would cross the trap ends where the walker stands,
            // and the order it carried (a door, a chest) with it: the player
            // is told to give it again.
            bool ordered = false;
            // The orders are read before StopMove below, because stopping the walk ends them. The
            // loop does not run at all when the walk would not cross the trap.
            for (std::uint32_t i = 0; i < character->getCmdCount() && crossing; ++i)
                ordered = ordered || character->getCmd(i).getCode() == unitCmd::CodeInteract;
            character->StopMove(crossing ? 0 : 1);
            const String found(Con::getVariableText("$msg_trap_discovered_per"));
            if (CWindowManager* windows = CWindowManager::get())
            {
                windows->addTextboxMessage(found);
                if (ordered)
                    windows->addTextboxMessage(String(Con::getVariableText("$msg_order_stopped_by_trap")));
            }
            if (GuiRTSTSCtrl* view = getPlayGui())
                view->setOverheadText(unit->getClientMe(false), found);
        }
    }
    // Not an alternative to the finding above: a unit that already stands in the trap area can
    // find the trap and set it off in one call. self and entered are tested first, since the calls
    // above may have deleted either object. A trap with an empty script stays armed.
    if (self && entered && overlapsObject(object) && !mTrap.trapScript.isEmpty())
    {
        // Copied, because running the script may delete the trap and its record with it.
        const String script = mTrap.trapScript;
        // While the game runs, the script is evaluated at once with the entering object's id in
        // %obj: for id 1234 the text starts with "%obj = 1234;". Otherwise the script alone is
        // handed to the game controller.
        if (Con::getVariableBool("Qel::GameRunning", false))
            (void)Con::evaluateText(
                (String("%obj = ") + String(object->getIdString()) + ";" + script).c_str(), false, nullptr);
        else if (CGC* game = CGC::get())
            game->add(script);
        if (self)
        {
            // Disarmed only after the script has run, so during it the trap still counts as armed
            // and gTrapCharacter is what keeps the same character from setting it off again.
            // Marking it discovered as well means no later search for it takes place.
            mTrap.isTrapped = false;
            mTrap.isTrapDiscovered = true;
            markDirtyBits(TrapMask);
        }
    }
    gTrapCharacter = previous;
}

void TrapObject::syncTraps()
{
    // On the server object the record goes out with the next ghost update. On a client copy it is
    // written straight into the server object, if there is one to reach; without one nothing
    // happens.
    if (!isClientObject())
        markDirtyBits(TrapMask);
    else if (TrapObject* server = serverTrap())
        server->mTrap = mTrap;
}

bool TrapObject::intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    const Vector<Point3F>& points = mPolyhedron.getPoints();
    if (points.empty())
        return false;
    // The points are taken as stored, without the scale and transform that getTrapBox applies, so
    // the ray's start and end count in the object's own space.
    Box3F bounds(points[0], points[0]);
    for (std::uint32_t i = 1; i < points.size(); ++i)
        bounds.extend(Box3F(points[i], points[i]));
    float t = 0.0f;
    Point3F normal;
    if (!bounds.collideLine(start, end, &t, &normal))
        return false;
    // A caller that only wants to know whether the ray hits may pass null.
    if (info)
    {
        normal.normalizeSafe();
        getTransform().mulV(normal);
        info->normal = normal;
        info->object = this;
        info->t = t;
        info->point = start + (end - start) * t;
        info->material = nullptr;
    }
    return true;
}

// ---- Editor display ------------------------------------------------------------------

void TrapObject::prepareRender(SceneRenderState* state)
{
    Parent::prepareRender(state);
    if (!state || !state->isDiffusePass())
        return;
    MapObjectDrawing::submitEditorDrawing(state,
                                          RenderDelegate::fromMethod<&TrapObject::renderEditorDisplay>(this));
    // The model appears for a trap that is found and still armed. A trap that has gone off is
    // disarmed and vanishes again, except while the mission is edited.
    if (!mShapeInstance || !((mTrap.isTrapDiscovered && mTrap.isTrapped) || gEditingMission))
        return;
    const Point3F& scale = getScale();
    const float largest = std::max({scale.x, scale.y, scale.z});
    // A model squashed to nothing has no size to choose a detail by.
    if (!(largest > 0.0f))
        return;
    const Point3F camera = state->getCameraTransform().getPosition();
    // Distance to the nearest part of the world box, not to the centre. It is kept at 0.01 or more
    // so that a camera at the box does not give zero. Dividing by the largest scale picks detail
    // by apparent size: a model scaled by 2 and seen from 10 units is treated like an unscaled one
    // at 5.
    const float distance = std::sqrt(getWorldBox().squaredDistanceTo(camera));
    (void)mShapeInstance->chooseDetailForDistance(state, std::max(distance, 0.01f) / largest);
    // A negative detail means that none was chosen for this distance, and then nothing is drawn.
    if (mShapeInstance->getCurrentDetail() >= 0)
        renderShape(state);
}

void TrapObject::renderShape(SceneRenderState* state)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !mShapeInstance)
        return;
    GFXTransformGuard guard;
    MatrixF world = getRenderTransform();
    // The scale is applied on the model's side of the transform, so the model is stretched along
    // its own axes before it is turned and placed.
    world.scale(getScale());
    device->setWorldMatrix(world);
    mShapeInstance->updateAnimation(mShapeInstance->getCurrentDetail());
    mShapeInstance->setAlphaAlways(1.0f);
    ShapeRenderState bundle(state);
    mShapeInstance->drawCurrentDetail(bundle);
}

void TrapObject::renderEditorDisplay(DelegateRenderInst*, SceneRenderState*, BaseMatInstance* overrideMaterial)
{
    GFXDevice* device = GFXDevice::get();
    // A pass that forces its own material on everything gets no editor marks, since these are
    // drawn with a state of their own.
    if (overrideMaterial || !device)
        return;
    const GFXStateBlockSpec spec = MapObjectDrawing::translucentSpec();
    // The discovery disc, flat in the trap's own space.
    Point3F base(0.0f, 0.0f, -0.05f);
    // The two ends lie 0.1 apart along the trap's own z axis, so the cylinder looks like a disc
    // and tilts with the trap.
    Point3F top(0.0f, 0.0f, 0.05f);
    getTransform().mulP(base);
    getTransform().mulP(top);
    device->getDrawHelper()->drawCylinder(spec, base, top, mDiscoverRadius, ColorI(255, 255, 255, 32));
    if (!gGameMap)
        return;
    const Box3F box = getTrapBox();
    const TilePoint low = gGameMap->worldToTile(box.minExtents);
    const TilePoint high = gGameMap->worldToTile(box.maxExtents);
    // One floor, taken from the height of the box's centre, serves for all tiles, even when the
    // box reaches into another floor. Both loops include their upper bound: x from 3 to 5 gives
    // three columns.
    const std::int32_t floor = gGameMap->getFloorByHeight(box.getCenter());
    for (std::int32_t x = low.x; x <= high.x; ++x)
        for (std::int32_t y = low.y; y <= high.y; ++y)
        {
            const TilePos tile{x, y, floor};
            if (!gGameMap->isTileInside(tile))
                continue;
            // A tile is one world unit wide, hence half a unit to each side of its centre. The
            // square lies 0.05 above the tile's height so that it does not fight with the ground
            // for the same depth.
            const Point3F centre = gGameMap->tileToWorld2D(x, y);
            device->getDrawHelper()->drawRectAtZ(spec, Point2F(centre.x - 0.5f, centre.y - 0.5f),
                                                 Point2F(centre.x + 0.5f, centre.y + 0.5f),
                                                 gGameMap->getTileHeight(tile) + 0.05f, ColorI(255, 128, 36, 69));
        }
}

// ---- Ghost update ----------------------------------------------------------------------

std::uint32_t TrapObject::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // Fixed order: the parent's part, radius flag and value, trap flag and record, polyhedron
    // flag. unpackUpdate must read the same sequence, or everything after the first difference is
    // misread.
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & RadiusMask) != 0))
        stream->write(mDiscoverRadius);
    if (stream->writeFlag((mask & TrapMask) != 0))
        mTrap.pack(*stream);
    // A bare flag without data of its own: it tells the client to build its discovery cube again.
    stream->writeFlag((mask & PolyhedronMask) != 0);
    // Only the parent's leftover bits are returned. The three masks of this class are written in
    // full here and ask for no second try.
    return left;
}

void TrapObject::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError())
        return;
    bool rebuild = false;
    if (stream->readFlag())
    {
        float radius = 0.0f;
        // Infinity or NaN would spread from the radius into the object box, so such a packet is
        // refused before mDiscoverRadius changes.
        if (!stream->read(&radius) || !std::isfinite(radius))
        {
            NetConnection::setLastErrorText("Invalid packet (trap radius).");
            return;
        }
        mDiscoverRadius = radius;
        rebuild = true;
    }
    // The record is unpacked only if its flag was set; an absent record is no error.
    if (stream->readFlag() && !mTrap.unpack(*stream))
    {
        NetConnection::setLastErrorText("Invalid packet (trap).");
        return;
    }
    // readFlag() must stand on the left. With the operands swapped, a rebuild already asked for
    // would skip the read and leave the bit in the stream for the next reader.
    rebuild = stream->readFlag() || rebuild;
    if (rebuild && !stream->hasError())
        setupDiscoverBox();
}

ENGINE_EXPORT_CREATE(TrapObjectData);
ENGINE_EXPORT_STATIC_GET_TYPE(TrapObjectData);
ENGINE_EXPORT_CREATE(TrapObject);
ENGINE_EXPORT_STATIC_GET_TYPE(TrapObject);
