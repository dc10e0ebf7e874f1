/*
 * Turns the live district into plain records, writes and reads them as one section of a saved
 * game, and moves single characters between districts. A capture starts at rememberDistrictState,
 * which finds or appends a record and lets DistrictState::capture fill it from the controller, the
 * map and the object registry. Saving writes the fields in a fixed order; loading follows the same
 * order through SectionReader, whose version decides which fields to expect. Character data
 * travels as a blob shared by copies of a state. Record pointers point into vectors, so they last
 * only until the vector changes.
 */
#include "qv/gameWorldState.h"

#include "core/stream/memStream.h"
#include "krn_common/gameIO.h"
#include "krn_common/itemContainer.h"
#include "krn_common/krnRegistry.h"
#include "krn_common/mapDoor.h"
#include "krn_common/mapDoorQel.h"
#include "krn_common/trapObject.h"
#include "qv/character/character.h"
#include "qv/gameWorld.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/units/rtsUnit.h"

namespace
{
constexpr const char* kMoveOrigin = "GameWorldState::moveCharState";
/// The version of the base record at the head of a character blob.
constexpr std::uint32_t kBlobBaseVersion = 23;
/// The blob grows in steps of about one character's bytes.
constexpr std::uint32_t kBlobGrowth = 3312;

// District and container names are both matched here, so lookup, removal and merging agree on what
// counts as the same name: "A.mis" and "a.mis" are one record.
bool sameName(const String& a, const String& b)
{
    return a.equal(b, String::NoCase);
}

void mergeItems(ItemList& into, const ItemList& items)
{
    for (const CInvItem& item : items.mItems)
        if (!item.isEmpty())
            (void)into.addInvItem(item);
}

/// The map objects a capture records: registered, and never a client ghost.
template <class T>
std::vector<T*> recordedObjects()
{
    // The result is a list of its own, built before the caller's loop starts, so that loop does
    // not walk the registry. The pointers in it are borrowed.
    std::vector<T*> objects;
    for (T* object : KrnRegistry::getTypedVec<T>())
        if (object->isProperlyAdded() && object->isServerObject())
            objects.push_back(object);
    return objects;
}

// ---- Writing --------------------------------------------------------------------

bool writeBool(Stream& stream, bool value)
{
    // One byte, 0 or 1, whatever the size of bool; readBool takes any other nonzero byte as true
    // as well.
    return stream.write(std::uint8_t(value ? 1 : 0));
}

// Counts go out as 32 bits on every platform, since readCount reads exactly that width.
bool writeCount(Stream& stream, std::size_t count)
{
    return stream.write(static_cast<std::uint32_t>(count));
}

// The flag passed here has to match the one in SectionReader::readItemList, or the two sides would
// disagree on the form of the list.
bool writeItemList(Stream& stream, const ItemList& list)
{
    return list.saveToStream(stream, true);
}

bool writeParties(Stream& stream, const std::vector<CPartySystem::partyRecord>& parties)
{
    // The party system writes its own form; a stand-in publishes itself over
    // the game's for the length of the write, so the game's table is never
    // touched.
    CPartySystem codec;
    codec.setParties(parties);
    return codec.saveToStream(stream);
}

// The order of these writes is the file format: nothing in the stream names a field, so
// readDistrict must consume the same order. The newest form is written throughout; a new field
// needs a matching version test in the reader. Once a write fails, ok stays false and the short
// circuit skips all later writes. VocState::cursorSaved is not written, because the reader derives
// it from the version.
bool writeDistrict(Stream& stream, DistrictState& district)
{
    bool ok = stream.writeString(district.name) && writeCount(stream, district.characters.size());
    for (CharacterState& character : district.characters)
        ok = ok && character.saveToStream(stream);
    ok = ok && writeCount(stream, district.blockedTiles.size());
    for (const BlockedTile& tile : district.blockedTiles)
        ok = ok && stream.write(tile.x) && stream.write(tile.y) && stream.write(tile.floor);
    ok = ok && writeCount(stream, district.vocs.size());
    for (const VocState& voc : district.vocs)
        ok = ok && stream.write(voc.persistentId) && writeBool(stream, voc.active) && stream.write(voc.cursor) &&
             stream.write(voc.cursorTextId) && stream.writeString(voc.cursorText);
    ok = ok && writeCount(stream, district.doors.size());
    for (const DoorState& door : district.doors)
        ok = ok && stream.write(door.persistentId) && writeBool(stream, door.open) &&
             writeBool(stream, door.locked) && writeBool(stream, door.trapDiscovered) &&
             writeBool(stream, door.trapped);
    ok = ok && writeCount(stream, district.containers.size());
    for (const ContainerState& container : district.containers)
        ok = ok && stream.write(container.persistentId) && writeBool(stream, container.active) &&
             writeItemList(stream, container.items) && stream.writeString(container.reservedText) &&
             writeBool(stream, container.trapDiscovered) && writeBool(stream, container.trapped) &&
             writeBool(stream, container.locked) && writeBool(stream, container.storedFlag);
    ok = ok && writeCount(stream, district.deposits.size());
    for (const ContainerDeposit& deposit : district.deposits)
        ok = ok && stream.writeString(deposit.containerName) && writeItemList(stream, deposit.itemsToAdd) &&
             writeItemList(stream, deposit.itemsToRemove);
    ok = ok && writeParties(stream, district.parties);
    ok = ok && writeCount(stream, district.objectRenderStates.size());
    for (const auto& [objectName, rendered] : district.objectRenderStates)
        ok = ok && stream.writeString(objectName) && writeBool(stream, rendered);
    ok = ok && writeCount(stream, district.traps.size());
    for (const TrapState& trap : district.traps)
        ok = ok && stream.write(trap.persistentId) && writeBool(stream, trap.trapDiscovered) &&
             writeBool(stream, trap.armed);
    return ok;
}

// ---- Reading --------------------------------------------------------------------

/// A saved section carries no framing: every count and size is checked
/// against the bytes that are left before anything is allocated for it.
class SectionReader
{
public:
    // The version is that of the save being read, not the current one. Without sharedBytes,
    // character blobs are copied out of the stream.
    SectionReader(Stream& stream, std::uint32_t version,
                  std::shared_ptr<const std::uint8_t[]> sharedBytes = nullptr)
        : mStream(stream), mVersion(version), mSharedBytes(std::move(sharedBytes))
    {
    }

    // Asks whether the save is new enough to hold a field introduced in firstVersion. A field that
    // fails the test must not be read at all, since that would consume the bytes of the next one.
    bool from(std::uint32_t firstVersion) const { return mVersion >= firstVersion; }
    std::uint32_t version() const { return mVersion; }
    Stream& stream() { return mStream; }
    /// The bytes the stream reads, when they are shared (a save read whole).
    const std::shared_ptr<const std::uint8_t[]>& sharedBytes() const { return mSharedBytes; }

    // A position at or past the end gives 0; the bare unsigned subtraction would wrap to a huge
    // number and let any count through.
    std::uint64_t bytesLeft()
    {
        const std::uint32_t size = mStream.getStreamSize();
        const std::uint32_t position = mStream.getPosition();
        return size > position ? size - position : 0;
    }
    bool readInt(std::int32_t& value) { return mStream.read(&value); }
    bool readBool(bool& value)
    {
        std::uint8_t byte = 0;
        if (!mStream.read(&byte))
            return false;
        value = byte != 0;
        return true;
    }
    bool readText(String& text) { return mStream.readString(text); }
    /// A count of records of at least minBytes each that the stream can hold.
    bool readCount(std::uint32_t& count, std::uint64_t minBytes)
    {
        // The count is read first, so bytesLeft no longer includes its four bytes. The product is
        // taken in 64 bits: 1073741824 records of 12 bytes would wrap to 0 in 32 bits and pass,
        // but here it is 12884901888 and is refused.
        return mStream.read(&count) && std::uint64_t(count) * minBytes <= bytesLeft();
    }
    bool readItemList(ItemList& list) { return list.loadFromStream(mStream, true); }

private:
    // Held by reference, so the stream must outlive the reader, and whatever reads through
    // stream() moves the same position.
    Stream& mStream;
    std::uint32_t mVersion;
    std::shared_ptr<const std::uint8_t[]> mSharedBytes;
};

// The smallest saved form of each record, by which counts are checked.
constexpr std::uint64_t kMinCharacter = 12;
// Three 32-bit coordinates. These sizes are lower bounds across all save versions: one set too
// high would refuse a good old save, while one set too low merely weakens the check on the count.
constexpr std::uint64_t kMinTile = 12;
// The id and the active byte, which is all a volume has before version 30.
constexpr std::uint64_t kMinVoc = 5;
constexpr std::uint64_t kMinDoor = 5;
constexpr std::uint64_t kMinContainer = 9;
constexpr std::uint64_t kMinDeposit = 11;
// At least one byte for the name and one for the flag.
constexpr std::uint64_t kMinRenderState = 2;
constexpr std::uint64_t kMinTrap = 4;
// At least 17 bytes a district, so a count of 10 with 160 bytes left is refused before the first
// record is made.
constexpr std::uint64_t kMinDistrict = 1 + 4 * 4;

// Three layouts: before version 30 the id and the active flag; from 30 also the cursor and its
// text; from 103 the text id between those two. A save of version 50 therefore leaves cursorTextId
// at its default of 0.
bool readVoc(SectionReader& in, VocState& voc)
{
    if (!in.readInt(voc.persistentId) || !in.readBool(voc.active))
        return false;
    if (!in.from(30))
        return true;
    voc.cursorSaved = true;
    if (!in.readInt(voc.cursor))
        return false;
    if (in.from(103) && !in.readInt(voc.cursorTextId))
        return false;
    return in.readText(voc.cursorText);
}

// Doors saved before version 107 keep the default false for both trap flags.
bool readDoor(SectionReader& in, DoorState& door)
{
    if (!in.readInt(door.persistentId) || !in.readBool(door.open) || !in.readBool(door.locked))
        return false;
    return !in.from(107) || (in.readBool(door.trapDiscovered) && in.readBool(door.trapped));
}

// The reserved text came with version 29 and the four flags with 107; older saves leave these at
// the defaults of a new ContainerState.
bool readContainer(SectionReader& in, ContainerState& container)
{
    if (!in.readInt(container.persistentId) || !in.readBool(container.active) || !in.readItemList(container.items))
        return false;
    if (in.from(29) && !in.readText(container.reservedText))
        return false;
    return !in.from(107) || (in.readBool(container.trapDiscovered) && in.readBool(container.trapped) &&
                             in.readBool(container.locked) && in.readBool(container.storedFlag));
}

bool readParties(SectionReader& in, std::vector<CPartySystem::partyRecord>& parties)
{
    // Read by a stand-in, so that the game's own table stays as it was.
    CPartySystem codec;
    // The save's version goes along because the party system reads its own form and has to choose
    // the layout itself.
    if (!codec.loadFromStream(in.stream(), in.version()))
        return false;
    codec.copyPartiesTo(parties);
    return true;
}

/// Reads count records of at least minBytes each with readOne.
template <class T, class ReadOne>
bool readRecords(SectionReader& in, std::vector<T>& records, std::uint64_t minBytes, ReadOne readOne)
{
    std::uint32_t count = 0;
    if (!in.readCount(count, minBytes))
        return false;
    // Reserving is bounded here: readCount has shown that count times minBytes fits in the rest of
    // the stream, so a damaged count cannot ask for an arbitrary amount of memory.
    records.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The record is made with its defaults and then filled in place, so fields that the save's
        // version lacks keep those defaults. On failure the half-filled record stays in the
        // vector, and the caller has to discard the whole result.
        records.emplace_back();
        if (!readOne(records.back()))
            return false;
    }
    return true;
}

// Mirrors writeDistrict field by field. Sections are skipped by version: deposits before 16,
// parties before 73, render states before 91 and traps before 107. Any false return leaves the
// district partly filled and the stream at an arbitrary point, so reading cannot go on with the
// next district.
bool readDistrict(SectionReader& in, DistrictState& district)
{
    if (!in.readText(district.name))
        return false;
    if (!readRecords(in, district.characters, kMinCharacter,
                     [&](CharacterState& state)
                     { return state.loadFromStream(in.stream(), in.version(), in.sharedBytes()); }))
        return false;
    if (!readRecords(in, district.blockedTiles, kMinTile, [&](BlockedTile& tile) {
            return in.readInt(tile.x) && in.readInt(tile.y) && in.readInt(tile.floor);
        }))
        return false;
    if (!readRecords(in, district.vocs, kMinVoc, [&](VocState& voc) { return readVoc(in, voc); }) ||
        !readRecords(in, district.doors, kMinDoor, [&](DoorState& door) { return readDoor(in, door); }) ||
        !readRecords(in, district.containers, kMinContainer,
                     [&](ContainerState& container) { return readContainer(in, container); }))
        return false;
    if (in.from(16) && !readRecords(in, district.deposits, kMinDeposit, [&](ContainerDeposit& deposit) {
            return in.readText(deposit.containerName) && in.readItemList(deposit.itemsToAdd) &&
                   in.readItemList(deposit.itemsToRemove);
        }))
        return false;
    if (in.from(73) && !readParties(in, district.parties))
        return false;
    if (in.from(91))
    {
        // Read by hand rather than through readRecords, because the target is a map keyed by name
        // and not a vector.
        std::uint32_t count = 0;
        if (!in.readCount(count, kMinRenderState))
            return false;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            String objectName;
            bool rendered = false;
            if (!in.readText(objectName) || !in.readBool(rendered))
                return false;
            // A name met twice keeps its later value.
            district.objectRenderStates.insert_or_assign(objectName, rendered);
        }
    }
    // For a save older than 107 this is true without reading anything, and the trap list stays
    // empty.
    return !in.from(107) || readRecords(in, district.traps, kMinTrap, [&](TrapState& trap) {
        return in.readInt(trap.persistentId) && in.readBool(trap.trapDiscovered) && in.readBool(trap.armed);
    });
}

// ---- Capture of map objects -------------------------------------------------------

void captureDoors(std::vector<DoorState>& doors)
{
    for (MapDoor* door : recordedObjects<MapDoor>())
    {
        DoorState state;
        state.persistentId = door->getPersistentIntId();
        state.open = door->isOpen();
        state.locked = door->isLocked();
        // A door that is not a MapDoorQel has no trap to ask, so both flags stay false.
        if (const auto* qel = dynamic_cast<const MapDoorQel*>(door))
        {
            state.trapDiscovered = qel->mTrap.isTrapDiscovered;
            state.trapped = qel->mTrap.isTrapped;
        }
        doors.push_back(state);
    }
}

// Shared by plain volumes, containers and traps, which are all recorded as volumes too.
// cursorSaved is set because the values come from the live object, unlike those of a save older
// than version 30.
VocState volumeState(VirtualObjectCollision& volume)
{
    VocState state;
    state.persistentId = volume.getPersistentIntId();
    state.active = volume.mActive;
    state.cursorSaved = true;
    state.cursor = volume.getCursorIndex();
    state.cursorTextId = volume.getCursorTextId();
    return state;
}

// The registry lists each volume under its most-derived class only, so the
// plain volumes, the containers and the traps are three lists; the volume
// states of the last two follow the plain ones.
void captureVolumes(std::vector<VocState>& vocs)
{
    for (VirtualObjectCollision* volume : recordedObjects<VirtualObjectCollision>())
        vocs.push_back(volumeState(*volume));
}

// A null vocs means that volume states were not asked for; the container records are made either
// way.
void captureContainers(std::vector<ContainerState>& containers, std::vector<VocState>* vocs)
{
    CGC* controller = CGC::get();
    for (ItemContainer* container : recordedObjects<ItemContainer>())
    {
        if (vocs)
            vocs->push_back(volumeState(*container));
        ContainerState state;
        state.persistentId = container->getPersistentIntId();
        state.active = container->mActive;
        // Without a controller, or without a list for this container, the record keeps an empty
        // item list.
        if (const ItemList* items = controller ? controller->getContainerItemlist(container) : nullptr)
            state.items = *items;
        state.trapDiscovered = container->mTrap.isTrapDiscovered;
        state.trapped = container->mTrap.isTrapped;
        state.locked = container->mContainerLocked;
        state.storedFlag = container->mStoredFlag;
        containers.push_back(state);
    }
}

void captureTraps(std::vector<TrapState>& traps, std::vector<VocState>* vocs)
{
    for (TrapObject* trap : recordedObjects<TrapObject>())
    {
        if (vocs)
            vocs->push_back(volumeState(*trap));
        // Positional initialisation: the order must stay that of TrapState's members, as two
        // swapped bools would still compile.
        traps.push_back({trap->getPersistentIntId(), trap->mTrap.isTrapDiscovered, trap->mTrap.isTrapped});
    }
}

// Visits every tile on every floor and records just those whose occupant is the script-blocked id;
// tiles held by other occupants are not part of this list. Without a map the list stays empty.
void captureBlockedTiles(std::vector<BlockedTile>& tiles)
{
    if (!gGameMap)
        return;
    for (std::int32_t x = 0; x < gGameMap->getWidth(); ++x)
        for (std::int32_t y = 0; y < gGameMap->getHeight(); ++y)
            for (std::int32_t floor = 0; floor < gGameMap->getFloorCount(); ++floor)
                if (gGameMap->getTileOccupantId(x, y, floor) == CGameMap::ScriptBlockedId)
                    tiles.push_back({x, y, floor});
}
} // namespace

// ---- CharacterState --------------------------------------------------------------

bool CharacterState::saveToStream(Stream& stream)
{
    // A state without a blob, such as a removed-mark, is written with size 0 and no blob bytes;
    // loading turns that back into a null blob.
    const std::uint32_t size = blob ? blob->getStreamSize() : 0;
    bool ok = stream.write(charId) && stream.write(liveness) && stream.write(size);
    // From the first byte, wherever a reader left the shared stream.
    if (ok && size != 0)
        ok = stream.write(size, blob->getBuffer());
    return ok && stream.write(charVersion) && stream.write(unitVersion) && stream.writeString(markerName);
}

bool CharacterState::loadFromStream(Stream& stream, std::uint32_t version)
{
    // With no shared bytes the blob is copied, so the caller's stream may go away afterwards.
    return loadFromStream(stream, version, nullptr);
}

namespace
{
/// A blob that views bytes of a save read whole, read-only, and keeps them.
class SharedBytesView : public MemStream
{
public:
    // The cast only satisfies the base constructor's parameter type; the last two arguments allow
    // reading and forbid writing, so the shared bytes stay unchanged.
    SharedBytesView(std::shared_ptr<const std::uint8_t[]> owner, const std::uint8_t* at, std::uint32_t size)
        : MemStream(size, const_cast<std::uint8_t*>(at), true, false), mOwner(std::move(owner))
    {
    }

private:
    // Shared ownership of the entire save: a single remaining view keeps all of its bytes in
    // memory, not just its own part.
    std::shared_ptr<const std::uint8_t[]> mOwner;
};
} // namespace

bool CharacterState::loadFromStream(Stream& stream, std::uint32_t version,
                                    const std::shared_ptr<const std::uint8_t[]>& sharedBytes)
{
    std::uint32_t size = 0;
    if (!stream.read(&charId) || !stream.read(&liveness) || !stream.read(&size))
        return false;
    // Drops what a reused state held before, so that size 0 really ends with no blob.
    blob.reset();
    if (size != 0)
    {
        const std::uint32_t position = stream.getPosition();
        const std::uint32_t streamSize = stream.getStreamSize();
        // The position is tested first so that the subtraction cannot wrap, and size is compared
        // with the remainder because position + size could overflow. In a stream of 100 bytes at
        // position 60, size 40 passes and 41 is refused.
        if (position > streamSize || size > streamSize - position)
            return false;
        const auto* memory = sharedBytes ? dynamic_cast<const MemStream*>(&stream) : nullptr;
        // The stream position serves as an offset into sharedBytes, which holds only if the
        // stream's buffer starts at the same address. Any other stream falls through to the copy.
        if (memory && memory->getBuffer() == sharedBytes.get())
        {
            // Nothing writes a blob: it may stay where the save's bytes lie.
            if (!stream.setPosition(position + size))
                return false;
            blob = std::make_shared<SharedBytesView>(sharedBytes, sharedBytes.get() + position, size);
        }
        else
        {
            // The stream owns its new buffer; the bytes go straight into it.
            auto made = std::make_shared<MemStream>(size, nullptr);
            // A buffer smaller than size would be overrun by the read, so the capacity is checked
            // first.
            if (made->getCapacity() < size ||
                !stream.read(size, const_cast<std::uint8_t*>(made->getBuffer())))
                return false;
            blob = std::move(made);
        }
    }
    const std::int32_t saveVersion = static_cast<std::int32_t>(version);
    // Older saves lack these versions, so each has a fallback: a version 17 save gives 17 for
    // both; a version 50 save that stores 40 gives 40 for both, as the unit's own version starts
    // at 69. The versions tell how the blob was written, which can be earlier than the save around
    // it.
    charVersion = saveVersion;
    if (version >= 18 && !stream.read(&charVersion))
        return false;
    unitVersion = charVersion;
    if (version >= 69 && !stream.read(&unitVersion))
        return false;
    // Before version 206 nothing is read here and markerName keeps the value it had, which is
    // empty in a new state.
    return version < 206 || stream.readString(markerName);
}

void CharacterState::capture(CCharacter& character)
{
    // Alive is asked first, then removed; what is neither is dead with its body still on the map.
    liveness = character.isAlive() ? CCharacterCommon::Alive
               : character.isRemoved() ? CCharacterCommon::Removed
                                       : CCharacterCommon::Present;
    blob.reset();
    if (liveness == CCharacterCommon::Removed)
    {
        // Taken off the map, the character keeps its last id there.
        charId = character.getPrevGridPos().x;
        // A removed character gets no blob and its versions are left as they were: the record
        // serves as a mark and not as data to create a character from.
        return;
    }
    charId = character.getID();
    auto made = std::make_shared<MemStream>(kBlobGrowth);
    (void)made->write(kBlobBaseVersion);
    (void)character.saveBaseToDB(*made);
    (void)character.saveToStream(*made);
    // The body the player sees, or, before its ghost arrived (a save made as
    // play starts), the server's: a character saved without one would come
    // back with no body at all.
    RTSUnit* unit = character.getClientUnit(false);
    if (!unit)
        unit = character.getServerUnit(false);
    if (unit)
    {
        // The length of the unit's part is known only after it is written, so a 0 holds its place
        // and is overwritten afterwards. With lengthAt 1000 and 200 bytes of unit data, end is
        // 1204 and the stored length is 1204 - 1000 - 4 = 200.
        const std::uint32_t lengthAt = made->getPosition();
        (void)made->write(std::uint32_t(0));
        unit->saveToStream(*made);
        const std::uint32_t end = made->getPosition();
        (void)made->setPosition(lengthAt);
        (void)made->write(end - lengthAt - 4);
        (void)made->setPosition(end);
    }
    else
        (void)made->write(std::uint32_t(0));
    (void)made->setPosition(0);
    // The blob is stored rewound to its start. Copies of the state share the stream and its
    // position, so a reader cannot rely on finding it there after another has read it.
    blob = std::move(made);
    // Both parts have just been written in the current form, whatever version the game was loaded
    // from.
    charVersion = unitVersion = GameWorldState::SaveVersion;
}

// ---- DistrictState ---------------------------------------------------------------

void DistrictState::addDeposit(const ContainerDeposit& deposit)
{
    // Additions and removals are merged separately and are not set off against each other, so an
    // item in both lists stays in both.
    for (ContainerDeposit& held : deposits)
        if (sameName(held.containerName, deposit.containerName))
        {
            mergeItems(held.itemsToAdd, deposit.itemsToAdd);
            mergeItems(held.itemsToRemove, deposit.itemsToRemove);
            return;
        }
    deposits.push_back(deposit);
}

// The pointer points into characters and is invalid once that vector grows or loses an element.
// Removed-marks are found too, so callers must look at liveness.
CharacterState* DistrictState::findCharacterState(std::int32_t id)
{
    for (CharacterState& state : characters)
        if (state.charId == id)
            return &state;
    return nullptr;
}

void DistrictState::removeCharacterState(std::int32_t id)
{
    for (auto it = characters.begin(); it != characters.end(); ++it)
        if (it->charId == id)
        {
            // Erasing invalidates the iterator, so the loop must end here; one match is removed at
            // most.
            characters.erase(it);
            return;
        }
}

// Refreshes the record in place. The deposits are not touched, because they wait for the district
// and are not something its live objects could supply.
bool DistrictState::capture(const DistrictCaptureFlags& flags)
{
    const CGC* controller = CGC::get();
    if (!controller || !controller->mGameWorld)
    {
        CIO::error("%s", "GameWorld object doesn't exist!");
        return false;
    }
    name = getCurrentDistrictName();
    if (flags.characters)
    {
        // Removed-marks outlive the capture: they keep a moved character
        // from being created again by the district's markers.
        std::erase_if(characters, [](const CharacterState& state) { return state.liveness != 0; });
        for (CCharacterCommon* common : controller->mCharacters)
        {
            auto* character = dynamic_cast<CCharacter*>(common);
            if (!character)
                continue;
            // Done before the party test below, so an old mark for this id goes even when the
            // character itself is then skipped. Without it, a character that came back would have
            // both a mark and a state.
            removeCharacterState(character->getID());
            // The living party travels with the player.
            if (!flags.includeLivingParty && character->isInPcParty() && character->isAlive())
                continue;
            characters.emplace_back();
            characters.back().capture(*character);
        }
    }
    else
        characters.clear();
    // The lists are cleared whether or not their flag is set: a section that was not asked for
    // ends up empty instead of keeping values from an earlier visit.
    blockedTiles.clear();
    if (flags.blockedTiles)
        captureBlockedTiles(blockedTiles);
    // Must come before the container and trap captures, which append their own volume states to
    // this list.
    vocs.clear();
    if (flags.vocs)
        captureVolumes(vocs);
    doors.clear();
    if (flags.doors)
        captureDoors(doors);
    containers.clear();
    if (flags.containers)
        captureContainers(containers, flags.vocs ? &vocs : nullptr);
    traps.clear();
    if (flags.traps)
        captureTraps(traps, flags.vocs ? &vocs : nullptr);
    // Parties and render states have no flag and are taken on each capture; without a party system
    // the parties end up empty.
    parties.clear();
    if (const CPartySystem* partySystem = CPartySystem::get())
        partySystem->copyPartiesTo(parties);
    objectRenderStates = CGameMap::objectRenderStates();
    return true;
}

// ---- GameWorldState --------------------------------------------------------------

bool GameWorldState::saveToStream(Stream& stream)
{
    bool ok = writeCount(stream, mDistricts.size());
    for (DistrictState& district : mDistricts)
        ok = ok && writeDistrict(stream, district);
    return ok;
}

bool GameWorldState::loadFromStream(Stream& stream, std::uint32_t version)
{
    return loadFromStream(stream, version, nullptr);
}

bool GameWorldState::loadFromStream(Stream& stream, std::uint32_t version,
                                    const std::shared_ptr<const std::uint8_t[]>& sharedBytes)
{
    // The old records go first, so a failed load leaves an empty state and not the previous game's
    // districts.
    clear();
    SectionReader in(stream, version, sharedBytes);
    std::uint32_t count = 0;
    bool ok = in.readCount(count, kMinDistrict);
    for (std::uint32_t i = 0; ok && i < count; ++i)
    {
        // Names are taken as saved, duplicates included.
        mDistricts.emplace_back();
        ok = readDistrict(in, mDistricts.back());
    }
    if (!ok)
    {
        // A half-read section is never reported as read.
        clear();
        return false;
    }
    // Set only after the whole section was read, so -1 means that no load has succeeded since the
    // last clear.
    mLoadedVersion = static_cast<std::int32_t>(version);
    return true;
}

// Returns the first match; the pointer holds only until mDistricts gains or loses a record, so
// look the record up again after adding one.
DistrictState* GameWorldState::getDistrictState(const String& name)
{
    for (DistrictState& state : mDistricts)
        if (sameName(state.name, name))
            return &state;
    return nullptr;
}

void GameWorldState::addDistrictState(const DistrictState& state)
{
    if (getDistrictState(state.name))
    {
        CIO::warning("%s - district state %s already exists.", "GameWorldState::addDistrictState",
                     state.name.c_str());
        return;
    }
    // Stores a copy: later changes to the caller's record do not reach it, and a pointer to the
    // stored one has to come from getDistrictState.
    mDistricts.push_back(state);
}

void GameWorldState::removeDistrictState(const String& name)
{
    for (auto it = mDistricts.begin(); it != mDistricts.end(); ++it)
        if (sameName(it->name, name))
        {
            mDistricts.erase(it);
            return;
        }
}

void GameWorldState::clear()
{
    mDistricts.clear();
    mLoadedVersion = -1;
}

DistrictState* GameWorldState::rememberDistrictState(const DistrictCaptureFlags& flags)
{
    const CGC* controller = CGC::get();
    if (!controller || !controller->mGameWorld)
    {
        CIO::error("%s", "GameWorld object doesn't exist!");
        return nullptr;
    }
    // An existing record is refreshed rather than replaced, which keeps its deposits and, when
    // characters are captured, its removed-marks.
    if (DistrictState* existing = getDistrictState(getCurrentDistrictName()))
    {
        (void)existing->capture(flags);
        return existing;
    }
    // The new record gets its name inside capture, from the same function used for the lookup
    // above; the conditions capture tests have already been met here.
    mDistricts.emplace_back();
    DistrictState& added = mDistricts.back();
    (void)added.capture(flags);
    return &added;
}

// Works in three stages: check everything, build the moved state, then change the districts. A
// loaded district is changed through the controller and the live character, any other through its
// record. Moving character 7 between two recorded districts puts its state with liveness 2 in the
// target and leaves a mark with id 7 and liveness 0 in the source.
void GameWorldState::moveCharState(std::int32_t id, const String& from, const String& to, const String& marker)
{
    if (id <= 0)
    {
        CIO::warning("%s - incorrect charID (%d).", kMoveOrigin, id);
        return;
    }
    if (to.isEmpty() || sameName(from, to))
    {
        CIO::warning("%s - incorrect district(s). From \"%s\" to \"%s\".", kMoveOrigin, from.c_str(), to.c_str());
        return;
    }
    CGC* controller = CGC::get();
    const GameWorld* world = controller ? controller->mGameWorld : nullptr;
    if (!world)
    {
        CIO::warning("%s - gameworld object not found.", kMoveOrigin);
        return;
    }
    const String current = getCurrentDistrictName();
    // An empty source name stands for the district that is loaded now.
    const bool fromLoaded = from.isEmpty() || sameName(from, current);
    const bool toLoaded = sameName(to, current);

    // Every check comes before the target record is added, so a refused
    // move changes nothing.
    DistrictState* target = getDistrictState(to);
    // A district never visited has no record yet; it is accepted when a Location of the world
    // lists it, and its record is made further down.
    if (!target && !world->findLocation(to.c_str()))
    {
        CIO::warning("%s - target district (%s) is not registered within gameworld.", kMoveOrigin, to.c_str());
        return;
    }
    if (toLoaded)
    {
        if (controller->getCharacter(id, CCharacterCommon::Present))
        {
            CIO::warning("%s - target (current) district already has a character with such ID (%d).", kMoveOrigin,
                         id);
            return;
        }
    }
    else if (const CharacterState* held = target ? target->findCharacterState(id) : nullptr;
             held && held->liveness != 0)
    {
        CIO::warning("%s - target district already has a character with such ID (%d).", kMoveOrigin, id);
        return;
    }
    CCharacter* leaving = nullptr;
    DistrictState* source = nullptr;
    CharacterState* moving = nullptr;
    if (fromLoaded)
    {
        // Only a living character can move, here and in the recorded case below; bodies stay where
        // they are.
        leaving = dynamic_cast<CCharacter*>(controller->getCharacter(id, CCharacterCommon::Alive));
        if (!leaving)
        {
            CIO::warning("%s - alive character %d is not found in current district.", kMoveOrigin, id);
            return;
        }
    }
    else
    {
        source = getDistrictState(from);
        if (!source)
        {
            CIO::warning("%s - source district state object (%s) not found.", kMoveOrigin, from.c_str());
            return;
        }
        moving = source->findCharacterState(id);
        if (!moving || moving->liveness != CCharacterCommon::Alive)
        {
            CIO::warning("%s - alive character %d is not found in source district (%s).", kMoveOrigin, id,
                         from.c_str());
            return;
        }
    }

    // A copy independent of the source record, so changes to the vectors below cannot affect it;
    // the blob itself is shared and not duplicated.
    CharacterState moved;
    if (leaving)
    {
        // Captured while the character is still on the map: after removeFromMap it could count as
        // removed, and the capture would then hold no blob.
        moved.capture(*leaving);
        // The character leaves its party.
        moved.partyIdOnRestore = -1;
    }
    else
        moved = *moving;
    // An empty marker brings the character back at its recorded position.
    moved.markerName = marker;
    moved.clearCommandsOnRestore = true;

    // A character whose recorded data cannot be read stays where it was
    // rather than being lost to both districts.
    if (toLoaded && !controller->createCharacterFromStream(moved))
        return;
    if (!target)
    {
        DistrictState added;
        added.name = to;
        addDistrictState(added);
        // addDistrictState stores a copy, so the target has to be looked up in the vector; added
        // itself ends with this block.
        target = getDistrictState(to);
        // The source pointer may have moved with the vector.
        if (!fromLoaded)
            source = getDistrictState(from);
    }
    // In a loaded target the character already exists on the map, so no state is stored; the next
    // capture of its characters will record it.
    if (!toLoaded)
    {
        // The old mark is replaced by the state, since findCharacterState returns the first match
        // and would otherwise keep finding the mark.
        if (const CharacterState* held = target->findCharacterState(id); held && held->liveness == 0)
            target->removeCharacterState(id);
        target->characters.push_back(moved);
    }
    // The source is changed last, once the character exists in its new place.
    if (leaving)
        leaving->removeFromMap(true);
    else
    {
        source->removeCharacterState(id);
        // The mark takes the place of the state in the source record, so the district still knows
        // that this character has gone.
        CharacterState mark;
        mark.charId = id;
        mark.liveness = CCharacterCommon::Removed;
        mark.partyIdOnRestore = -1;
        mark.clearCommandsOnRestore = true;
        source->characters.push_back(mark);
    }
}
