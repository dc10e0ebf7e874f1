// Map doors: class records, fields, tile lists and occupancy, the open and
// close transitions, the ghost update, sight points and hit-box rays.
#include "krn_common/mapDoor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "krn_common/gameIO.h"
#include "krn_common/mapObjectDrawing.h"
#include "math/mathUtils.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Shared by the class record and the engine type info below, so both report the same text. Being
// constexpr, it is ready before the static constructors that take it run.
constexpr const char* kMapDoorDataDoc = "@brief The datablock of a MapDoor.\n\n@see MapDoor\n";
constexpr const char* kMapDoorDoc =
    "@brief A door on the game map that blocks one set of tiles while closed and another while open.\n\n"
    "@see MapDoorData\n";
} // namespace

// Constant-initialised, so -1 is in place before the reference type object below is constructed
// with this variable's address; the constructor cannot have its write overwritten by a late
// initialiser here.
std::int32_t TypeMapDoorRef = -1;
std::int32_t TypeMapDoorDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<MapDoor> gTypeMapDoorRef(&TypeMapDoorRef, "TypeMapDoorRef");
SimObjectRefConsoleBaseType<MapDoorData> gTypeMapDoorDataRef(&TypeMapDoorDataRef, "TypeMapDoorDataRef");
} // namespace

ConcreteClassRep<MapDoorData> MapDoorData::sClassRep("MapDoorData", "TypeMapDoorData",
                                                     &StaticShapeData::sClassRep, "", kMapDoorDataDoc,
                                                     AbstractClassRep::GameGroupMask,
                                                     AbstractClassRep::DataBlockKind);

const EngineTypeInfo* MapDoorData::staticGetType()
{
    // Built on the first call rather than at program start. The parent's staticGetType is
    // evaluated as a constructor argument, so the parent's type info exists before this one
    // regardless of the order in which source files are initialised.
    static EngineAPI::Lasting<EngineClassTypeInfo<MapDoorData, _Private::_ConcreteClassBase<MapDoorData>>>
        sType("MapDoorData", &EngineExportScope::root(), kMapDoorDataDoc, StaticShapeData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* MapDoorData::getType() const
{
    return staticGetType();
}

ConcreteClassRep<MapDoor> MapDoor::sClassRep("MapDoor", "TypeMapDoor", &StaticShape::sClassRep, "",
                                             kMapDoorDoc, AbstractClassRep::GameGroupMask,
                                             AbstractClassRep::NetObjectKind);

const EngineTypeInfo* MapDoor::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<MapDoor, _Private::_ConcreteClassBase<MapDoor>>> sType(
        "MapDoor", &EngineExportScope::root(), kMapDoorDoc, StaticShape::staticGetType());
    return &*sType;
}

const EngineTypeInfo* MapDoor::getType() const
{
    return staticGetType();
}

void MapDoor::initPersistFields()
{
    beginFieldGroup("Door");
    // The field writes the text alone. The parsed lists that the occupancy code works from stay as
    // they were until parseTiles runs, so code that sets this text directly has to call it
    // afterwards.
    addTypedField("tiles", TypeRealString, fieldOffset(&MapDoor::mTiles));
    addTypedField("tilesOpenState", TypeRealString, fieldOffset(&MapDoor::mTilesOpenState));
    // A plain bool with no setter: writing it starts no transition. The tiles, the sequence and
    // the command follow when applyState runs, as inspectPostApply does after an edit.
    addTypedField("open", TypeBool, fieldOffset(&MapDoor::mOpen));
    addTypedField("doorLocked", TypeBool, fieldOffset(&MapDoor::mDoorLocked));
    addGuardedField("onOpenScript", TypeCommand, fieldOffset(&MapDoor::mOnOpenScript), &setScriptField,
                    nullptr, "The command to execute when player opens the door.");
    addGuardedField("onCloseScript", TypeCommand, fieldOffset(&MapDoor::mOnCloseScript), &setScriptField,
                    nullptr, "The command to execute when player closes the door.");
    endFieldGroup("Door");
    Parent::registerFields();
}

bool MapDoor::setScriptField(void* object, const char*, const char*)
{
    auto* door = static_cast<MapDoor*>(object);
    if (door->isClientObject())
    {
        if (MapDoor* server = door->serverDoor())
            server->markDirtyBits(ScriptsMask);
    }
    else
        door->markDirtyBits(ScriptsMask);
    return true;
}

// This initialiser takes effect only when MapDoor is the most-derived class; a class derived from
// it has to initialise the virtual base itself. The pointer handed over is a MapDoor pointer
// turned into void*, which is what makes the static_cast back in findByPersistentId valid.
MapDoor::MapDoor() : KrnRegistryObject(typeid(MapDoor), this)
{
    mGameType = DoorObjectKind;
    setTypeMask(getTypeMask() | InteractiveObjectType);
}

MapDoor::~MapDoor() = default;

// A linear walk over the registry. Client and server copies share one list, and a door is listed
// from its constructor on, before it has been added to the simulation, so the tests below are
// needed to skip ghosts and half-made doors.
MapDoor* MapDoor::findByPersistentId(std::int32_t persistentId)
{
    for (void* listed : KrnRegistry::getOrCreateVec(typeid(MapDoor)))
    {
        auto* door = static_cast<MapDoor*>(listed);
        // The id is compared last, after hasPersistentId has confirmed there is one, so a door
        // without an id cannot match by whatever number it would return.
        if (door->isProperlyAdded() && door->isServerObject() && door->hasPersistentId() &&
            door->getPersistentIntId() == persistentId)
            return door;
    }
    return nullptr;
}

MapDoor* MapDoor::serverDoor() const
{
    // Null in three cases: this is already the server copy, no server object is linked, or the
    // linked object is not a MapDoor. Callers therefore use the result itself as the test.
    return isClientObject() ? dynamic_cast<MapDoor*>(getServerObject()) : nullptr;
}

bool MapDoor::runsCommands() const
{
    return isClientObject() && serverDoor() != nullptr;
}

// ---- Adding and removing -----------------------------------------------------------

bool MapDoor::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (isServerObject())
    {
        addToMapObjPersistentIdControl();
        // On the server this fills the parsed lists and leaves the map untouched, since parseTiles
        // applies tiles for a client copy. The lists must exist here because applyOpen and
        // onRemove walk them later.
        parseTiles();
    }
    if (mDoorData && mDoorData->hasHitBoxes && mShapeInstance)
    {
        const std::size_t meshes = mShapeInstance->getMeshObjects().size();
        // The indexes come from the datablock while the mesh count comes from the loaded shape, so
        // both ends are checked: -1 marks an absent hit box, and an index past the shape's meshes
        // is skipped.
        for (std::int32_t index : mDoorData->hitBoxObjects)
            if (index >= 0 && std::size_t(index) < meshes)
                setMeshHiddenByIndex(index, true);
    }
    return true;
}

void MapDoor::onRemove()
{
    // Every tile of either list that carries the door's id goes free: a
    // door that is gone holds no tile.
    if (isServerObject() && gGameMap && gGameMap->isCreated())
        releaseMapTiles();
    Parent::onRemove();
}

bool MapDoor::onNewDataBlock(GameBaseData* data, bool reload)
{
    // A datablock of another class leaves mDoorData null, and the short-circuit below then refuses
    // it before the parent sees it. The pointer is set first, so it is already valid while the
    // parent's handler runs.
    mDoorData = dynamic_cast<MapDoorData*>(data);
    return mDoorData && Parent::onNewDataBlock(data, reload);
}

// ---- Tile lists ----------------------------------------------------------------------

// tileList -> entry? (';' entry?)* ; entry -> int ',' int ',' int
void MapDoor::parseList(const String& text, std::vector<TilePos>& out)
{
    out.clear();
    for (const String& entry : CIO::splitString(text.c_str(), ";"))
    {
        if (entry.isEmpty())
            continue;
        const std::vector<String> parts = CIO::splitString(entry.c_str(), ",");
        if (parts.size() != 3)
        {
            CIO::warning("%s - wrong number of coords per tile!", "MapDoor::parseTiles");
            continue;
        }
        // Base-10 conversion as the level files are written; the map
        // range-checks every tile it is asked about.
        const auto component = [](const String& part)
        { return std::int32_t(std::strtol(part.c_str(), nullptr, 10)); };
        // strtol gives 0 for text that does not start with a number and stops at the first foreign
        // character, so "x,4,0" yields (0,4,0) without a warning.
        out.push_back(TilePos{component(parts[0]), component(parts[1]), component(parts[2])});
    }
}

// The inverse of parseList: tiles (3,4,0) and (5,6,1) give "3,4,0;5,6,1;". The trailing semicolon
// is harmless, as the parser skips empty entries, and it lets addTiles append directly.
String MapDoor::listText(const std::vector<TilePos>& tiles)
{
    String text;
    for (const TilePos& tile : tiles)
        text += String::format("%d,%d,%d;", tile.x, tile.y, tile.floor);
    return text;
}

// For a ghost on an existing map the order is release, reparse, filter, claim. The release has to
// use the old lists, because after parsing nothing remembers which tiles were dropped.
void MapDoor::parseTiles()
{
    const bool onMap = isClientObject() && gGameMap && gGameMap->isCreated();
    // Tiles that leave the lists would stay held by the door otherwise.
    if (onMap)
        releaseMapTiles();
    parseList(mTiles, mClosedTiles);
    parseList(mTilesOpenState, mOpenTiles);
    if (onMap)
    {
        // A ghost's tiles come from the server: one off this client's map
        // is its data's fault, not a broken invariant, and is left out.
        std::size_t dropped = 0;
        for (std::vector<TilePos>* list : {&mClosedTiles, &mOpenTiles})
            dropped +=
                std::erase_if(*list, [](const TilePos& tile) { return !gGameMap->isTileInside(tile); });
        if (dropped)
            CIO::warning("%s - %u tiles of the server's door lie off the map and are left out.",
                         "MapDoor::parseTiles", unsigned(dropped));
        // Uses the state known now. In unpackUpdate the tile block comes before the state block,
        // so this may claim the list of the previous state; the applyState that follows a state
        // block then moves the occupancy to the right one.
        updateMapTiles(!mOpen);
    }
}

// Covers both lists, not just the one of the current state, so no tile is missed whatever mOpen
// says. The caller must have checked that the map exists, as releaseTile uses gGameMap without a
// test.
void MapDoor::releaseMapTiles()
{
    const std::int32_t id = getPersistentIntId();
    for (const std::vector<TilePos>* list : {&mClosedTiles, &mOpenTiles})
        for (const TilePos& tile : *list)
            releaseTile(tile, id);
}

// Extends the text and the parsed list together, keeping the existing text as it stands. The map
// is not touched here; TilesMask sends the texts to the ghost, whose parseTiles applies them.
bool MapDoor::addTiles(std::vector<TilePos> tiles, bool openList)
{
    std::vector<TilePos>& list = openList ? mOpenTiles : mClosedTiles;
    String& text = openList ? mTilesOpenState : mTiles;
    std::erase_if(tiles, [&list](const TilePos& tile)
                  { return std::find(list.begin(), list.end(), tile) != list.end(); });
    if (tiles.empty())
        return false;
    String added = text;
    // Without a separator the last old entry and the first new one would run together: "3,4,0"
    // plus "5,6,1;" must become "3,4,0;5,6,1;". An empty text gains a leading semicolon, which the
    // parser skips.
    if (added.isEmpty() || added.c_str()[added.length() - 1] != ';')
        added += ";";
    for (const TilePos& tile : tiles)
    {
        added += String::format("%d,%d,%d;", tile.x, tile.y, tile.floor);
        list.push_back(tile);
    }
    text = added;
    markDirtyBits(TilesMask);
    return true;
}

bool MapDoor::removeTiles(const std::vector<TilePos>& tiles, bool openList)
{
    std::vector<TilePos>& list = openList ? mOpenTiles : mClosedTiles;
    const std::size_t before = list.size();
    std::erase_if(list, [&tiles](const TilePos& tile)
                  { return std::find(tiles.begin(), tiles.end(), tile) != tiles.end(); });
    (openList ? mTilesOpenState : mTiles) = listText(list);
    markDirtyBits(TilesMask);
    return list.size() != before;
}

// Both the occupant type and the id must match. The id alone would not do, because another kind of
// occupant may carry the same number.
void MapDoor::releaseTile(const TilePos& tile, std::int32_t id)
{
    if (gGameMap->getTileOccupantType(tile.x, tile.y, tile.floor) == CGameMap::OccupantDoor &&
        gGameMap->getTileOccupantId(tile.x, tile.y, tile.floor) == id)
        gGameMap->clearTileOccupant(tile);
}

// Claiming passes over an occupied tile, so a tile held by a unit stays with that unit and the
// door does not come back for it until its occupancy is next applied. Because both steps test the
// tile first, repeating the call for the same state takes nothing from other occupants.
void MapDoor::updateMapTiles(bool closing)
{
    if (!gGameMap)
        return;
    const std::int32_t id = getPersistentIntId();
    const auto claim = [id](const TilePos& tile)
    {
        if (!gGameMap->isTileOccupied(tile))
            gGameMap->setTileOccupant(tile, CGameMap::OccupantDoor, id);
    };
    const auto release = [id](const TilePos& tile) { releaseTile(tile, id); };
    const std::vector<TilePos>& held = closing ? mClosedTiles : mOpenTiles;
    const std::vector<TilePos>& left = closing ? mOpenTiles : mClosedTiles;
    if (closing)
    {
        for (const TilePos& tile : held)
            claim(tile);
        for (const TilePos& tile : left)
            release(tile);
    }
    else
    {
        for (const TilePos& tile : left)
            release(tile);
        for (const TilePos& tile : held)
            claim(tile);
    }
}

// A locked door answers false before a tile is looked at. With no map there is no occupancy to
// object, so an unlocked door counts as free, as it does with an empty open list.
bool MapDoor::tilesFree() const
{
    if (isLocked())
        return false;
    for (const TilePos& tile : mOpenTiles)
        if (gGameMap && gGameMap->isTileOccupied(tile))
            return false;
    return true;
}

bool MapDoor::canClose() const
{
    for (const TilePos& tile : mClosedTiles)
        if (gGameMap && gGameMap->isTileOccupied(tile))
            return false;
    return true;
}

// ---- Transitions ---------------------------------------------------------------------

void MapDoor::applyOpen(bool opening)
{
    mOpen = opening;
    // The map is shared by both copies and the server's orders read it at
    // once: a walk given in the tick a door opens would otherwise meet the
    // tiles the closed leaf held until the ghost's update arrives. Moving
    // the occupancy is the same on both copies (a door only claims free
    // tiles and only releases its own), so the ghost's later move is a no-op.
    if (isServerObject() && gGameMap && gGameMap->isCreated())
        updateMapTiles(!opening);
    // A ghost without a created map records the flag and nothing more: no sequence, no command,
    // and mSkipAnimation stays set for a later application.
    if (isClientObject() && gGameMap && gGameMap->isCreated())
    {
        updateMapTiles(!opening);
        (void)setScriptThreadSequenceByName(0, opening ? "open" : "close");
        // The flag serves one application. The sequence is still selected, then placed at its end,
        // so the door shows its final pose at once; clearing the flag lets the next transition
        // animate normally.
        if (mSkipAnimation)
        {
            (void)setScriptThreadPosition(0, 1.0f);
            mSkipAnimation = false;
        }
        // The server's flag is written directly, without marking it dirty and without calling its
        // open or close, so a ghost's transition does not bounce back as another state update.
        if (MapDoor* server = serverDoor())
            server->mOpen = mOpen;
        const String& command = opening ? mOnOpenScript : mOnCloseScript;
        if (!command.isEmpty() && runsCommands())
        {
            // The command may delete the door; nothing of it is touched after.
            SimObjectPtr<MapDoor> self(this);
            (void)Con::evaluateText(command.c_str(), false, nullptr);
            if (!self)
                return;
        }
    }
    markDirtyBits(StateMask);
}

void MapDoor::open()
{
    applyOpen(true);
}

void MapDoor::close()
{
    applyOpen(false);
}

// Checks neither the lock nor the tiles; canToggle gives that answer. It goes through the virtual
// open and close, so a derived door's overrides take part.
void MapDoor::toggle()
{
    if (mOpen)
        close();
    else
        open();
}

// Runs the whole transition for the state already stored, even if nothing changed. On a ghost that
// means the sequence restarts and the command may run again, so callers who want a still picture
// set mSkipAnimation first.
void MapDoor::applyState()
{
    if (mOpen)
        open();
    else
        close();
}

void MapDoor::setDoorLocked(bool locked)
{
    mDoorLocked = locked;
    // Written straight into the server copy, so both copies in this process agree at once. The
    // dirty bit is set on the copy the call was made on.
    if (MapDoor* server = serverDoor())
        server->mDoorLocked = locked;
    markDirtyBits(StateMask);
}

void MapDoor::lockScripted(bool locked)
{
    // Must come before the state is packed. Locking an open server door sends the bytes 1, 1, 1;
    // the ghost re-applies "open" on receipt and, thanks to the third byte, jumps to the end
    // instead of replaying the opening.
    mSkipAnimation = true;
    setDoorLocked(locked);
}

// ---- Inspector -----------------------------------------------------------------------

void MapDoor::inspectPreApply()
{
    Parent::inspectPreApply();
    // The snapshot that inspectPostApply compares against. The edit writes the fields directly, so
    // afterwards there would be no other way to tell which of them changed.
    mPrevOpen = mOpen;
    mPrevDoorLocked = mDoorLocked;
    mPrevTiles = mTiles;
    mPrevTilesOpenState = mTilesOpenState;
}

void MapDoor::inspectPostApply()
{
    // A lock change only has to reach the ghost, whereas a changed open flag has to be carried out
    // through applyState, since the edit has merely set the bool.
    if (mDoorLocked != mPrevDoorLocked)
        markDirtyBits(StateMask);
    if (mOpen != mPrevOpen)
    {
        mSkipAnimation = true;
        applyState();
    }
    if (mTiles != mPrevTiles || mTilesOpenState != mPrevTilesOpenState)
    {
        // The grid editor is looked up by name and may not exist, in which case the tile change
        // simply goes unmarked there.
        if (SimObject* editor = Sim::lookupObject("GridEditorGui"))
            (void)editor->setDataField(StringTable::get().insert("isDirty"), nullptr, "1");
        parseTiles();
        markDirtyBits(TilesMask);
    }
    Parent::inspectPostApply();
}

// ---- Ghost update --------------------------------------------------------------------

std::uint32_t MapDoor::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    // A new client copy shows the state it receives without animation.
    // Only with the state block of the same update, so that a bare initial
    // bit leaves no stale flag for the next transition.
    if (stream->writeFlag((mask & InitialUpdateMask) != 0) && (mask & StateMask) != 0)
        mSkipAnimation = true;
    if (stream->writeFlag((mask & TilesMask) != 0))
    {
        (void)stream->writeString(mTiles);
        (void)stream->writeString(mTilesOpenState);
    }
    if (stream->writeFlag((mask & StateMask) != 0))
    {
        stream->write(std::uint8_t(mOpen ? 1 : 0));
        stream->write(std::uint8_t(mDoorLocked ? 1 : 0));
        stream->write(std::uint8_t(mSkipAnimation ? 1 : 0));
        mSkipAnimation = false;
    }
    if (stream->writeFlag((mask & ScriptsMask) != 0))
    {
        (void)stream->writeString(mOnOpenScript);
        (void)stream->writeString(mOnCloseScript);
    }
    return left;
}

void MapDoor::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError())
        return;
    (void)stream->readFlag();
    if (stream->readFlag())
    {
        String tiles;
        String tilesOpen;
        // Each block is read into locals and copied to the fields after the whole block has
        // arrived, so a packet cut off in the middle leaves the previous texts and tiles in force.
        if (!stream->readString(tiles) || !stream->readString(tilesOpen) || stream->hasError())
        {
            NetConnection::setLastErrorText("Invalid packet (door tiles).");
            return;
        }
        mTiles = tiles;
        mTilesOpenState = tilesOpen;
        parseTiles();
    }
    if (stream->readFlag())
    {
        std::uint8_t state[3] = {};
        if (!stream->read(&state[0]) || !stream->read(&state[1]) || !stream->read(&state[2]) ||
            stream->hasError())
        {
            NetConnection::setLastErrorText("Invalid packet (door state).");
            return;
        }
        mOpen = state[0] != 0;
        mDoorLocked = state[1] != 0;
        mSkipAnimation = state[2] != 0;
        // Every state block re-applies tiles, animation and command, even
        // when only the lock changed: map creation and restored districts
        // rely on it.
        SimObjectPtr<MapDoor> self(this);
        // The command block is read after this, so a transition uses the command texts known
        // before this update. A new ghost still has empty ones, and its first state therefore runs
        // no command.
        applyState();
        // The command run by applyState may have deleted the door, so the members must not be
        // written any more; the remaining blocks of the packet are left unread.
        if (!self)
            return;
    }
    if (stream->readFlag())
    {
        String onOpen;
        String onClose;
        if (!stream->readString(onOpen) || !stream->readString(onClose) || stream->hasError())
        {
            NetConnection::setLastErrorText("Invalid packet (door commands).");
            return;
        }
        mOnOpenScript = onOpen;
        mOnCloseScript = onClose;
    }
}

// ---- Sight points and rays -----------------------------------------------------------

void MapDoor::getCollisionPoints(std::vector<Point3F>& points) const
{
    points.clear();
    if (isServerObject())
    {
        CIO::warning("%s - try to get col points from server object.", "MapDoor::getCollisionPoints");
        return;
    }
    if (mShapeInstance && mDoorData && mDoorData->hasHitBoxes)
    {
        // The node transforms are read just below, so the animation is brought up to date first;
        // the points then follow the leaf's current pose.
        mShapeInstance->updateAnimation(mShapeInstance->getCurrentDetail());
        const TSShape* shape = mShapeInstance->getShape();
        const std::vector<MatrixF>& transforms = mShapeInstance->getNodeTransforms();
        // Radians to degrees, for instance 1.5708 to about 90. Only the turn about the vertical
        // axis is applied to the node offsets, so a tilted door's points ignore its tilt.
        const float yaw = getTransform().toEuler().z * 180.0f / 3.14159265f;
        for (std::int32_t i = 0; i < ShapeBaseData::NumHitBoxes; ++i)
        {
            if (mDoorData->hitBoxObjects[i] == -1 || !shape)
                continue;
            char name[16];
            (void)std::snprintf(name, sizeof(name), "los_door%c", char('A' + i));
            // Hit box 0 pairs with "los_doorA", box 1 with "los_doorB" and so on. A box whose node
            // is missing from the shape contributes no point.
            const std::int32_t node = shape->findNode(String(name));
            if (node < 0)
                continue;
            // If the node has no transform entry, the offset stays zero and the point is the
            // door's own position.
            Point3F offset(0.0f, 0.0f, 0.0f);
            if (std::size_t(node) < transforms.size())
                offset = transforms[std::size_t(node)].getPosition();
            MathUtils::rotateAroundZ(offset, yaw);
            points.push_back(offset + getPosition());
        }
    }
    if (points.empty())
    {
        CIO::warning("%s - no collision points found.", "MapDoor::getCollisionPoints");
        points.push_back(getWorldBox().getCenter());
    }
}

bool MapDoor::intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    // Slab test of the segment against the object box.
    float enter = 0.0f;
    float exit = 1.0f;
    for (std::int32_t axis = 0; axis < 3; ++axis)
    {
        const float from = start[axis];
        const float delta = end[axis] - from;
        const float low = getObjBox().minExtents[axis];
        const float high = getObjBox().maxExtents[axis];
        // A segment parallel to this pair of faces has no crossing and would divide by zero. It
        // misses if it lies outside the slab; otherwise this axis sets no limit.
        if (delta == 0.0f)
        {
            if (from < low || from > high)
                return false;
            continue;
        }
        // Fractions of the segment at which it crosses the two faces. From -2 to 2 through a slab
        // of -0.5 to 0.5 they are 0.375 and 0.625; in the reverse direction they come out swapped,
        // hence the exchange below.
        float t0 = (low - from) / delta;
        float t1 = (high - from) / delta;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        // The segment is inside the box only where the ranges of the three axes overlap. An empty
        // overlap rejects the ray before the costlier mesh tests.
        if (enter > exit)
            return false;
    }
    if (!mShapeInstance || !mDoorData || !mDoorData->hasHitBoxes || !mShapeInstance->getShape())
        return false;
    const std::int32_t detail = std::int32_t(mShapeInstance->getShape()->details.size()) - 1;
    RayHitInfo nearest;
    // Larger than a fraction along the segment can be, so the first mesh hit replaces it. Later
    // hits win only when strictly nearer, so on a tie the lower letter stays.
    nearest.t = 1e8f;
    std::int32_t nearestBox = -1;
    for (std::int32_t letter = 0; letter < ShapeBaseData::NumHitBoxes; ++letter)
    {
        const std::int32_t index = mDoorData->hitBoxObjects[letter];
        if (index == -1)
            continue;
        RayHitInfo candidate;
        if (mShapeInstance->castRayOnObject(start, end, &candidate, detail, index) && candidate.t < nearest.t)
        {
            nearest = candidate;
            nearestBox = letter;
        }
    }
    if (nearestBox < 0)
        return false;
    if (info)
    {
        *info = nearest;
        info->object = this;
        // Part numbers start at 1: a hit on box A, index 0, is reported as 1.
        info->partIndex = nearestBox + 1;
        info->point = start + (end - start) * nearest.t;
    }
    return true;
}

// ---- Editor drawing ------------------------------------------------------------------

void MapDoor::prepareRender(SceneRenderState* state)
{
    Parent::prepareRender(state);
    MapObjectDrawing::submitEditorDrawing(state,
                                          RenderDelegate::fromMethod<&MapDoor::renderEditorTiles>(this));
}

void MapDoor::renderEditorTiles(DelegateRenderInst*, SceneRenderState*, BaseMatInstance* overrideMaterial)
{
    GFXDevice* device = GFXDevice::get();
    // A pass that brings its own override material is skipped, so the tile squares do not appear
    // in it.
    if (overrideMaterial || !device || !gGameMap)
        return;
    const GFXStateBlockSpec spec = MapObjectDrawing::translucentSpec();
    for (const std::vector<TilePos>* list : {&mClosedTiles, &mOpenTiles})
        for (const TilePos& tile : *list)
        {
            // A tile off the map has no square; the map reported it when
            // the door took its tiles.
            if (!gGameMap->isTileInside(tile))
                continue;
            const Point3F centre = gGameMap->tileToWorld2D(tile.x, tile.y);
            // Draws a one-unit square around the tile's point, so 10.5 spans 10 to 11. It is
            // raised 0.05 above the tile height to keep it from flickering against the ground.
            device->getDrawHelper()->drawRectAtZ(
                spec, Point2F(centre.x - 0.5f, centre.y - 0.5f), Point2F(centre.x + 0.5f, centre.y + 0.5f),
                gGameMap->getTileHeight(tile) + 0.05f, ColorI(255, 255, 0, 45));
        }
}

// ---- Script methods ------------------------------------------------------------------

ConsoleMethod(MapDoor, open, void, 2, 2, "")
{
    static_cast<MapDoor*>(object)->open();
}

ConsoleMethod(MapDoor, close, void, 2, 2, "")
{
    static_cast<MapDoor*>(object)->close();
}

ConsoleMethod(MapDoor, toggle, void, 2, 2, "")
{
    static_cast<MapDoor*>(object)->toggle();
}

// Goes through lockScripted rather than setDoorLocked, because the state update that carries the
// lock re-applies the door's pose and would otherwise replay its animation.
ConsoleMethod(MapDoor, lock, void, 2, 2, "")
{
    static_cast<MapDoor*>(object)->lockScripted(true);
}

ConsoleMethod(MapDoor, unlock, void, 2, 2, "")
{
    static_cast<MapDoor*>(object)->lockScripted(false);
}

ENGINE_EXPORT_CREATE(MapDoorData);
ENGINE_EXPORT_STATIC_GET_TYPE(MapDoorData);
ENGINE_EXPORT_CREATE(MapDoor);
ENGINE_EXPORT_STATIC_GET_TYPE(MapDoor);
