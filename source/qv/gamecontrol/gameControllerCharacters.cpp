// The game controller's characters from the database: creating one on a
// tile, choosing the player character and spawning a marker's character.
#include <cstdint>
#include <memory>

#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "krn_common/charMarker.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"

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
    CCharacter* character = made.get();
    mOwnedCharacters.push_back(std::move(made));
    (void)addCharacter(*character, false);
    return character;
}

void CGC::setPC(std::int32_t id)
{
    for (CCharacterCommon* character : mCharacters)
        if (character->isPC())
        {
            if (character->getID() == id)
                return;
            break;
        }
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
    return marker->construct() != nullptr;
}

ConsoleFunction(createByCharMarker, bool, 2, 2, "(markerName) Spawns the character of the CharMarker.")
{
    CGC* controller = CGC::get();
    return controller && controller->createByCharMarker(argv[1].getText());
}

CCharacter* CGC::createCharacterFromStream(const CharacterState& state)
{
    constexpr const char* kOrigin = "CGC::createCharacterFromStream";
    if (!state.blob)
    {
        CIO::warning("%s - character %d has no recorded data.", kOrigin, state.charId);
        return nullptr;
    }
    // Copies share the stream: whoever read it last left its position anywhere.
    MemStream& blob = *state.blob;
    (void)blob.setPosition(0);
    std::uint32_t baseVersion = 0;
    auto made = std::make_unique<CCharacter>();
    if (!blob.read(&baseVersion) || !made->loadBaseRecord(blob, baseVersion) ||
        !made->loadFromStream(blob, static_cast<std::uint32_t>(state.charVersion)))
    {
        CIO::warning("%s - the recorded data of character %d is damaged.", kOrigin, state.charId);
        return nullptr;
    }
    // The unit's part is the new server unit's once units are spawned for
    // restored characters; the character itself is whole without it.
    made->setID(state.charId);
    if (state.partyIdOnRestore != -2)
        made->setPartyID(state.partyIdOnRestore);
    CCharacter* character = made.get();
    mOwnedCharacters.push_back(std::move(made));
    mCharacters.push_back(character);
    return character;
}
