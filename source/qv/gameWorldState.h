// What the world remembers of districts the party is not in: one record per
// district, kept by the game controller for the length of a game, with the
// characters, blocked tiles, doors, containers, traps, parties and render
// states of the district as it was left, and its section of saved games.
//
// Contract: record names are unique ignoring case; every creator except the
// save reader looks the name up first. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/stream/iStreamable.h"
#include "core/util/str.h"
#include "krn_common/gameMap.h"
#include "krn_common/itemList.h"
#include "qv/partySystem.h"

class CCharacter;
class MemStream;
class Stream;

/// Items for a container of a district that is not loaded; they reach the
/// container when its district is entered.
struct ContainerDeposit
{
    String containerName;
    ItemList itemsToAdd;
    ItemList itemsToRemove;
};

/// An interactive volume (or the volume of a container or a trap).
struct VocState
{
    std::int32_t persistentId = 0;
    bool active = true;
    /// The cursor fields were recorded (saves older than the cursor fields
    /// have none).
    bool cursorSaved = false;
    std::int32_t cursor = -1;
    /// 0 when the volume uses cursorText.
    std::int32_t cursorTextId = 0;
    String cursorText;
};

struct DoorState
{
    std::int32_t persistentId = 0;
    bool open = false;
    bool locked = false;
    bool trapDiscovered = false;
    bool trapped = false;
};

struct ContainerState
{
    std::int32_t persistentId = 0;
    bool active = true;
    ItemList items;
    String reservedText;
    bool trapDiscovered = false;
    bool trapped = false;
    bool locked = false;
    /// A flag byte of the container, kept as it is.
    bool storedFlag = false;
};

struct TrapState
{
    std::int32_t persistentId = 0;
    bool trapDiscovered = false;
    bool armed = false;
};

struct BlockedTile
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t floor = 0;
    bool operator==(const BlockedTile&) const = default;
};

/// What a capture of the current district records; nine bytes in this order.
struct DistrictCaptureFlags
{
    bool characters = true;
    bool includeLivingParty = true;
    bool blockedTiles = true;
    bool vocs = true;
    bool doors = true;
    bool containers = true;
    /// Set by the callers; the capture does not read it.
    bool reserved6 = true;
    bool traps = true;
    /// Set by the callers; the capture does not read it.
    bool reserved8 = true;
};

/// One character of a district, kept as the bytes the game writes for it so
/// that it can be created again.
class CharacterState : public IStreamable
{
public:
    bool saveToStream(Stream& stream) override;
    /// False on a cut or damaged state; the state is then left at what was
    /// read and must not be used.
    [[nodiscard]] bool loadFromStream(Stream& stream, std::uint32_t version) override;
    /// The same, from a memory stream over exactly the bytes held by
    /// sharedBytes: the blob then views its bytes where they lie, and keeps
    /// them, instead of a copy. Any other stream is read as above.
    [[nodiscard]] bool loadFromStream(Stream& stream, std::uint32_t version,
                                      const std::shared_ptr<const std::uint8_t[]>& sharedBytes);
    /// Records the character: its liveness and, unless it is removed, a new
    /// blob of the value 23, its base record, its saved state and its client
    /// unit's state behind that state's length (0 without a client unit).
    void capture(CCharacter& character);

    std::int32_t charId = -1;
    /// 2 alive; 1 dead with its body on the map; 0 removed.
    std::int32_t liveness = 0;
    /// Shared by copies, stream position included; null when removed.
    std::shared_ptr<MemStream> blob;
    std::int32_t charVersion = -1;
    std::int32_t unitVersion = -1;
    /// The CharMarker at which the character is created again; empty keeps
    /// its recorded position.
    String markerName;
    /// -2 keeps the recorded party. Not saved.
    std::int32_t partyIdOnRestore = -2;
    /// Not saved.
    bool clearCommandsOnRestore = false;
};

struct DistrictState
{
    String name;
    std::vector<CharacterState> characters;
    std::vector<BlockedTile> blockedTiles;
    std::vector<VocState> vocs;
    std::vector<DoorState> doors;
    std::vector<ContainerState> containers;
    std::vector<ContainerDeposit> deposits;
    std::vector<CPartySystem::partyRecord> parties;
    std::vector<TrapState> traps;
    CGameMap::ObjectRenderStates objectRenderStates;

    /// Merges into the deposit for the same container (whole name, ignoring
    /// case), skipping empty slots; otherwise appends it.
    void addDeposit(const ContainerDeposit& deposit);
    /// Records the current district under its name; false, with the error
    /// and the record unchanged, without a GameWorld.
    bool capture(const DistrictCaptureFlags& flags);
    CharacterState* findCharacterState(std::int32_t id);
    void removeCharacterState(std::int32_t id);
};

class GameWorldState : public IStreamable
{
public:
    /// The current save version, the one saveToStream writes.
    static constexpr std::int32_t SaveVersion = 221;

    /// Writes every record; changes nothing.
    bool saveToStream(Stream& stream) override;
    /// Replaces the records with the section of a save of that version.
    /// False, with the state cleared, when the section is cut, damaged or
    /// holds counts or sizes the rest of the stream cannot hold.
    [[nodiscard]] bool loadFromStream(Stream& stream, std::uint32_t version) override;
    /// The same, with the characters' blobs viewing the bytes held by
    /// sharedBytes when stream is a memory stream over exactly them (a save
    /// read whole): see CharacterState::loadFromStream.
    [[nodiscard]] bool loadFromStream(Stream& stream, std::uint32_t version,
                                      const std::shared_ptr<const std::uint8_t[]>& sharedBytes);

    /// The record of that name (ignoring case), or null.
    DistrictState* getDistrictState(const String& name);
    /// Appends the record; a name already there is a warning and adds nothing.
    void addDistrictState(const DistrictState& state);
    void removeDistrictState(const String& name);
    void clear();
    /// Captures the current district into its record, appended when new;
    /// null, with the error, without a GameWorld.
    DistrictState* rememberDistrictState(const DistrictCaptureFlags& flags);
    /// Moves a character's state between districts, at most one of them
    /// loaded; each refusal is one warning and changes nothing.
    void moveCharState(std::int32_t id, const String& from, const String& to, const String& marker);

    std::vector<DistrictState> mDistricts;
    std::int32_t mLoadedVersion = -1;
};
