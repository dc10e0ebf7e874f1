// The game controller's characters from the database: creating one on a
// tile, choosing the player character and spawning a marker's character.
#include <cstdint>
#include <memory>

#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "krn_common/charMarker.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"

// Builds characters from database records and keeps one of them marked as the player's. Creation
// gives ownership to mOwnedCharacters, then passes the same object to addCharacter. setPC moves
// the player flag among the entries of mCharacters, and createByCharMarker reads that flag before
// it leaves the spawning to the marker's construct().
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
    // On failure the unique_ptr frees the half-built character; nothing else refers to it yet.
    if (!made->loadBaseFromDB(dbId))
        return nullptr;
    // The id and name follow the load, so the caller's values replace any the load has set; a null
    // name leaves the name alone.
    made->setID(gameId);
    if (name)
        made->setName(name);
    for (std::int32_t slot : CCharacter::getWeaponSlots())
        made->setAllowedUsageModeForSlot(slot);
    made->setGridPosRaw(TilePos{x, y, floor});
    // Taken before the move, which leaves made null.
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
            // Asking for the current player character again ends here, without touching flags or
            // refreshing the interface.
            if (character->getID() == id)
                return;
            break;
        }
    CCharacterCommon* chosen = nullptr;
    for (CCharacterCommon* character : mCharacters)
    {
        // Characters below Alive cannot be chosen, and their flag stays as it was.
        if (character->getLiveness() < CCharacterCommon::Alive)
            continue;
        character->setPC(character->getID() == id);
        // With duplicate ids, the first living match becomes the controlled one.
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
    // The cast gives null for an object of another class too, so both cases get the same warning.
    auto* marker = dynamic_cast<CharMarker*>(Sim::lookupObject(markerName));
    if (!marker)
    {
        CIO::warning("%s - CharMarker(%s) not found.", "ccreateByCharMarker", markerName ? markerName : "");
        return false;
    }
    // A player marker is refused silently while any listed character, living or not, has the flag.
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
