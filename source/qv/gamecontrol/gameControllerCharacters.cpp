// The game controller's characters from the database: creating one on a
// tile, choosing the player character and spawning a marker's character.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "krn_common/charMarker.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/partySystem.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"
#include "ts/tsShapeInstance.h"

CCharacter* CGC::createCharacter(const char* name, std::int32_t dbId, std::int32_t gameId, std::int32_t x,
                                 std::int32_t y, std::int32_t floor)
{
    // Ids of 0 or less are never refused, even when another character has one.
    if (gameId > 0 && getCharacter(gameId, CCharacterCommon::Removed))
    {
        CIO::warning(
            "CGC::createCharacter() - charID is busy or incorrect, skipping this character: name=%s, "
            "id=%d.",
            name ? name : "unset", gameId);
        return nullptr;
    }
    auto made = std::make_unique<CCharacter>();
    if (!made->loadBaseFromDB(dbId))
        return nullptr;
    made->setID(gameId);
    if (name)
        made->setName(name);
    for (std::int32_t slot : CCharacter::getWeaponSlots())
        made->setAllowedUsageModeForSlot(slot);
    made->setGridPosRaw(TilePos{x, y, floor});
    // A character whose body did not spawn is listed nowhere: kept, it would
    // be a character nobody owns.
    if (!addCharacter(*made, false))
        return nullptr;
    CCharacter* character = made.get();
    mOwnedCharacters.push_back(std::move(made));
    return character;
}

void CGC::setPC(std::int32_t id)
{
    const CCharacterCommon* previous = nullptr;
    for (CCharacterCommon* character : mCharacters)
        if (character->isPC())
        {
            if (character->getID() == id)
                return;
            previous = character;
            break;
        }
    const std::int32_t previousFloor = previous ? previous->getGridPos().floor : -1;
    CCharacterCommon* chosen = nullptr;
    for (CCharacterCommon* character : mCharacters)
    {
        if (character->getLiveness() < CCharacterCommon::Alive)
            continue;
        character->setPC(character->getID() == id);
        if (character->getID() == id && !chosen)
        {
            chosen = character;
            mControlledCharId = id;
        }
    }
    if (!chosen)
    {
        CIO::warning("CGC::setPC() - living character with such ID wasn't found: %d", id);
        return;
    }
    if (CWindowManager* windows = CWindowManager::get())
        windows->updateInterface(true, true);
    if (const auto* rules = dynamic_cast<const CCharacter*>(chosen);
        rules && mScriptVars.exists(ScriptVarsGame))
        rules->exportToScriptObject();
    chosen->updateBuildingState(true);
    // A player character on another floor than the last one: every floor's
    // objects are shown, the new floor's among them.
    const std::int32_t floor = chosen->getGridPos().floor;
    if (gGameMap && !(previous && previousFloor == floor))
    {
        gGameMap->setFloorObjectsVisible(true);
        gGameMap->showFloorObjects(floor, -1);
    }
}

bool CGC::createByCharMarker(const char* markerName)
{
    auto* marker = dynamic_cast<CharMarker*>(Sim::lookupObject(markerName));
    if (!marker)
    {
        CIO::warning("%s - CharMarker(%s) not found.", "ccreateByCharMarker", markerName ? markerName : "");
        return false;
    }
    if (marker->mIsPC)
        for (const CCharacterCommon* character : mCharacters)
            if (character->isPC())
                return false;
    if (!marker->construct())
        return false;
    // A marker that names the player's party makes a member whose own items
    // only the party inventory can hold.
    gatherPartyInventory("ccreateByCharMarker");
    return true;
}

void CGC::moveToPartyInventory(CCharacterCommon& joiner, CCharacterCommon& pc, const char* origin)
{
    const ItemList items = joiner.getInventory();
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        if (items[i].isValid())
            pc.addInvItem(items[i]);
        else
            CIO::warning("%s - invalid item %d skipped while moving to party inventory.", origin,
                         static_cast<std::int32_t>(items[i].id));
    }
    joiner.getInventory().resize(0);
}

void CGC::gatherPartyInventory(const char* origin)
{
    CCharacterCommon* pc = GetPC(false);
    const CPartySystem* parties = CPartySystem::get();
    if (!pc || !parties || pc->getPartyID() == -1)
        return;
    for (CCharacterCommon* member : parties->getPartyMembers(pc->getPartyID(), CCharacterCommon::Alive, true))
        if (member != pc && member->getInventory().size() != 0)
            moveToPartyInventory(*member, *pc, origin);
}

// createByCharMarker(markerName) Spawns the character of the CharMarker.
ConsoleFunction(createByCharMarker, bool, 2, 2, "")
{
    CGC* controller = CGC::get();
    return controller && controller->createByCharMarker(argv[1].getText());
}

/// A character record decoded and checked before the game it belongs to
/// starts, kept for the level's start to make the character from.
struct DecodedCharacter
{
    /// The bytes it was decoded from: a state holding them is its state.
    std::shared_ptr<MemStream> blob;
    std::unique_ptr<CCharacter> character;
    /// Where its unit's bytes lie in the blob: checked to fit, and copied
    /// only for the unit that is made from them.
    std::uint32_t unitOffset = 0;
    std::uint32_t unitSize = 0;
};

namespace
{
/// A stream of its own holding a copy of a unit's bytes, for the unit to read and drop.
std::unique_ptr<MemStream> copyUnitBytes(const std::uint8_t* bytes, std::uint32_t size)
{
    if (size == 0)
        return nullptr;
    auto copy = std::make_unique<MemStream>(size, nullptr);
    std::memcpy(const_cast<std::uint8_t*>(copy->getBuffer()), bytes, size);
    return copy;
}
} // namespace

CCharacter* CGC::createCharacterFromStream(const CharacterState& state)
{
    if (!state.blob)
    {
        CIO::warning("%s - character %d has no recorded data.", "CGC::createCharacterFromStream", state.charId);
        return nullptr;
    }
    // The record the load's check decoded from these very bytes.
    const MemStream* bytes = state.blob.get();
    const auto kept = std::lower_bound(mDecodedCharacters.begin(), mDecodedCharacters.end(), bytes,
                                       [](const auto& entry, const MemStream* key)
                                       { return std::less<const MemStream*>()(entry.first, key); });
    if (kept != mDecodedCharacters.end() && kept->first == bytes && kept->second)
    {
        const std::shared_ptr<DecodedCharacter> decoded = std::move(kept->second);
        return enterCharacter(std::move(decoded->character),
                              copyUnitBytes(decoded->blob->getBuffer() + decoded->unitOffset, decoded->unitSize),
                              decoded->unitSize, state.unitVersion, &state);
    }
    // Copies share the stream: whoever read it last left its position anywhere.
    MemStream& blob = *state.blob;
    (void)blob.setPosition(0);
    CCharacter* character = createCharacterFromStream(blob, static_cast<std::uint32_t>(state.charVersion),
                                                      state.unitVersion, &state);
    if (!character)
        CIO::warning("%s - the recorded data of character %d is damaged.", "CGC::createCharacterFromStream",
                     state.charId);
    return character;
}

namespace
{
/// Reads a character record into character: its base version and record,
/// its own saved state, then the size of its unit's bytes, which is checked
/// to fit in the record; the stream is left at the first of them. False
/// (logged) for a cut or damaged record. Nothing of the running game is
/// touched: the stats are refreshed as the character enters the game.
bool readCharacterRecord(Stream& stream, std::uint32_t saveVersion, CCharacter& character, std::uint32_t& unitSize)
{
    std::uint32_t baseVersion = 0;
    if (!stream.read(&baseVersion) || !character.loadBaseRecord(stream, baseVersion) ||
        !character.readSavedState(stream, saveVersion))
        return false;
    if (!stream.read(&unitSize))
        return false;
    const std::uint32_t size = stream.getStreamSize();
    const std::uint32_t position = stream.getPosition();
    if (unitSize > (size > position ? size - position : 0))
    {
        CIO::warning("%s - the unit data of character %d (%u bytes) exceeds the record.",
                     "CGC::createCharacterFromStream", character.getID(), unitSize);
        return false;
    }
    return true;
}
} // namespace

bool CGC::decodeCharacterRecord(const CharacterState& state, std::shared_ptr<DecodedCharacter>& decoded)
{
    decoded.reset();
    if (!state.blob)
        return true;
    // A stream of its own over the bytes: the state's keeps its position for others.
    MemStream& blob = *state.blob;
    MemStream stream(blob.getStreamSize(), const_cast<std::uint8_t*>(blob.getBuffer()), true, false);
    auto made = std::make_shared<DecodedCharacter>();
    made->character = std::make_unique<CCharacter>(CCharacter::FromRecord{});
    if (!readCharacterRecord(stream, static_cast<std::uint32_t>(state.charVersion), *made->character,
                             made->unitSize))
        return false;
    made->unitOffset = stream.getPosition();
    made->blob = state.blob;
    decoded = std::move(made);
    return true;
}

void CGC::keepDecodedCharacters(std::vector<std::shared_ptr<DecodedCharacter>> decoded)
{
    mDecodedCharacters.clear();
    mDecodedCharacters.reserve(decoded.size());
    for (std::shared_ptr<DecodedCharacter>& record : decoded)
        if (record)
            mDecodedCharacters.emplace_back(record->blob.get(), std::move(record));
    // Of records decoded from the same bytes the last one counts.
    const auto byBytes = [](const auto& a, const auto& b)
    { return std::less<const MemStream*>()(a.first, b.first); };
    std::stable_sort(mDecodedCharacters.begin(), mDecodedCharacters.end(), byBytes);
    const auto last = std::unique(mDecodedCharacters.rbegin(), mDecodedCharacters.rend(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; });
    mDecodedCharacters.erase(mDecodedCharacters.begin(), last.base());
}

void CGC::dropDecodedCharacters()
{
    mDecodedCharacters.clear();
}

namespace
{
/// The tile, floor and facing of a CharMarker's place on the game map.
struct MarkerPlace
{
    TilePos tile;
    float facing = 0.0f;
};

bool markerPlace(const String& markerName, MarkerPlace& place)
{
    if (markerName.isEmpty() || !gGameMap)
        return false;
    const auto* marker = dynamic_cast<const CharMarker*>(Sim::lookupObject(markerName.c_str()));
    if (!marker)
        return false;
    const Point3F position = marker->getPosition();
    const Point3F forward = marker->getForwardVector();
    // The map's centre is the world's origin; a negative coordinate belongs
    // to the tile below it.
    const auto tileOf = [](float world, std::int32_t size)
    { return size / 2 + std::int32_t(world < 0.0f ? world - 1.0f : world); };
    place.tile = TilePos{tileOf(position.x, gGameMap->getWidth()), tileOf(position.y, gGameMap->getHeight()), 0};
    for (std::int32_t floor = 1; floor < gGameMap->getFloorCount(); ++floor)
    {
        if (position.z < gGameMap->getFloorHeightAt(place.tile.x, place.tile.y, floor))
            break;
        place.tile.floor = floor;
    }
    place.facing = std::atan2(forward.x, forward.y);
    if (place.facing < 0.0f)
        place.facing += 6.2831855f;
    return true;
}
} // namespace

CCharacter* CGC::createCharacterFromStream(Stream& stream, std::uint32_t saveVersion, std::int32_t unitVersion,
                                           const CharacterState* placement)
{
    auto made = std::make_unique<CCharacter>(CCharacter::FromRecord{});
    std::uint32_t unitSize = 0;
    if (!readCharacterRecord(stream, saveVersion, *made, unitSize))
        return nullptr;
    std::unique_ptr<MemStream> unitBytes;
    if (unitSize > 0)
    {
        unitBytes = std::make_unique<MemStream>(unitSize, nullptr);
        if (!stream.read(unitSize, const_cast<std::uint8_t*>(unitBytes->getBuffer())))
            return nullptr;
    }
    return enterCharacter(std::move(made), std::move(unitBytes), unitSize, unitVersion, placement);
}

CCharacter* CGC::enterCharacter(std::unique_ptr<CCharacter> made, std::unique_ptr<MemStream> unitBytes,
                                std::uint32_t unitSize, std::int32_t unitVersion,
                                const CharacterState* placement)
{
    // What reading the saved state ends with, now that the character is
    // this game's: its stats, their script export and its place in a turn.
    made->refreshStats();
    MarkerPlace place;
    const bool placed = placement && markerPlace(placement->markerName, place);
    if (placement)
    {
        if (placement->partyIdOnRestore != -2)
            made->setPartyID(placement->partyIdOnRestore);
        if (placement->clearCommandsOnRestore)
            made->clearCmds();
    }
    // The restored follower waits for gameplay to start before it follows.
    if (made->getCmdCount() > 0)
    {
        unitCmd& first = made->getCmd(0);
        if (first.getCode() == unitCmd::CodeShadowFollow && first.getCategory() == unitCmd::CategoryMovement)
            first.setParam(unitCmd::KeyShadowFollow, 1);
    }
    if (placed)
    {
        made->setSpawnTile(place.tile);
        made->setSpawnFacing(place.facing);
        made->setGridPosRaw(place.tile);
        made->setPrevGridPos(place.tile);
        made->getSmoothPath().clear();
        made->getHandedOverPath().clear();
    }

    CCharacter* character = made.get();
    mOwnedCharacters.push_back(std::move(made));
    RTSUnit* unit = unitSize > 0 ? addCharacter(*character, false) : nullptr;
    if (unitSize > 0 && !unit)
        CIO::warning("%s - could not find corresponding server unit for character %s (%d).",
                     "CCharacterCommon::getServerUnit", character->getName(), character->getID());
    if (unit)
    {
        delete unit->mPendingRestore;
        unit->mPendingRestore = unitBytes.release();
        unit->mPendingRestoreSize = unitSize;
        unit->mPendingRestoreVersion = static_cast<std::uint32_t>(unitVersion);
        unit->mPendingRestoreHasOrigin = true;
        unit->mPendingRestoreOrigin = unit->getPosition();
        character->addCmd(unitCmd(unitCmd::CodeUpdateBounds, unitCmd::CategoryOther));
    }
    // Without a body it is listed all the same, so that it is owned and saved again.
    else if (std::find(mCharacters.begin(), mCharacters.end(), character) == mCharacters.end() &&
             !getCharacter(character->getID(), CCharacterCommon::Removed))
        mCharacters.push_back(character);
    return character;
}

// ---- The list's lifetime, readiness and visibility ---------------------------------------

void CGC::deleteAllCharacters(const std::vector<CCharacterCommon*>* keep)
{
    // Taken out first: no lookup made while a character goes sees a deleted one.
    std::vector<CCharacterCommon*> listed;
    listed.swap(mCharacters);
    const auto kept = [keep](const CCharacterCommon* character)
    { return keep && std::find(keep->begin(), keep->end(), character) != keep->end(); };
    std::unordered_set<const CCharacterCommon*> deleted;
    for (CCharacterCommon* character : listed)
    {
        if (kept(character))
            continue;
        if (!deleted.insert(character).second)
        {
            CIO::warning("%s - tried to delete same character multiple times!", "CGC::deleteAllCharacters");
            continue;
        }
    }
    // Owned characters that are not kept go, listed or not; one listed from
    // outside is only dropped from the list.
    std::vector<std::unique_ptr<CCharacterCommon>> going;
    for (auto& owned : mOwnedCharacters)
        if (!kept(owned.get()))
            going.push_back(std::move(owned));
    std::erase(mOwnedCharacters, nullptr);
    going.clear();
}

bool CGC::checkCharactersReady() const
{
    CIO::test("%s", "CGC::checkCharactersReady");
    for (const CCharacterCommon* character : mCharacters)
    {
        if (character->getLiveness() < CCharacterCommon::Present)
            continue;
        const RTSUnit* unit = character->getServerUnit(false);
        if (!unit || !unit->getShapeBaseData() || unit->getShapeBaseData()->shapeResource.isNull() ||
            unit->mCharId == -1)
            return false;
        const RTSUnit* twin = character->getClientUnit(false);
        if (!twin || !twin->getShapeInstance())
            return false;
        // What the scripts wait for before they show the units: their own
        // materials, an animation playing and the combat marker ghosted.
        const SceneObject* marker = twin->getCombatMarkerObject();
        if (!twin->getShapeInstance()->ownMaterialList() || twin->mPrimarySequence == -1 || !marker ||
            !marker->getClientObject())
            return false;
    }
    return true;
}

void CGC::showCharacterUnits(bool show, bool includeLiving)
{
    for (CCharacterCommon* character : mCharacters)
    {
        const std::int32_t liveness = character->getLiveness();
        if (liveness < CCharacterCommon::Present || (liveness == CCharacterCommon::Alive && !includeLiving))
            continue;
        RTSUnit* unit = character->getServerUnit(false);
        if (unit && unit->isHidden() == show)
            unit->setHidden(!show);
    }
}

std::int32_t CGC::getMaxPcPartyMembers() const
{
    const CCharacter* pc = nullptr;
    for (const CCharacterCommon* character : mCharacters)
        if (character->isPC())
        {
            pc = dynamic_cast<const CCharacter*>(character);
            break;
        }
    if (!pc)
    {
        CIO::warning("%s - PC not found.", "CGC::getMaxPcPartyMembers");
        return 0;
    }
    if (!Con::functionExists("getMaxAllies"))
        return 2;
    const StatEntry* stat = pc->getStatEntry(CCharacter::StatCha);
    const std::int32_t allies =
        std::int32_t(Con::evaluateFormatted("return getMaxAllies(%d);", stat ? stat->current : 0).getInt());
    return std::clamp(allies + 1, 1, 4);
}
