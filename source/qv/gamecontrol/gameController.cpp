/*
 * Keeps the game's character list and its per-game state, and passes the combat turn from one
 * character to the next. Turn order, current turn and control are stored as character ids and
 * resolved through getCharacter when needed, so a dead character drops out of the turn without the
 * order being edited. nextCombatChar finds the next living entry, setActiveCombatChar moves the
 * markers to it, and control and the announcement follow. addCharacter gives a character its
 * server unit and, unless it is listed already, its place in the list. exportStatSkillNames resets
 * the per-location values, resetGame those of one whole game.
 */
#include "qv/gamecontrol/gameController.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "krn_common/gameIO.h"
#include "krn_common/virtualObjectCollision.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/gameWorld.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/timeObject.h"
#include "qv/units/rtsUnit.h"

const AttackData* CGC::getAttackData(std::int32_t index) const
{
    if (index < 0 || std::size_t(index) >= mAttacks.size())
    {
        CIO::warning("%s - Incorrect attack index", "CGC::getAttackData");
        return nullptr;
    }
    // Points into a vector, so the record's address holds only until another attack is added to
    // the table.
    return &mAttacks[std::size_t(index)];
}

const CombatProfile* CGC::getCombatProfile(const String& name, bool fallbackToDefault) const
{
    const auto find = [this](const char* wanted) -> const CombatProfile*
    {
        for (const CombatProfile& profile : mCombatProfiles)
            if (std::strcmp(profile.name.c_str(), wanted) == 0)
                return &profile;
        return nullptr;
    };
    if (const CombatProfile* found = find(name.c_str()))
        return found;
    if (!fallbackToDefault)
        return nullptr;
    CIO::warning("%s - %s profile is not found. Trying to get the default profile...",
                 "CGC::getCombatProfile", name.c_str());
    // Still null when no profile is named "default", so callers that ask for the fall-back must
    // check the result too.
    return find("default");
}

void CGC::add(const String& command)
{
    if (!command.isEmpty())
        mDeferredCommands.push_back(command);
}

// Null before the first startGameplay creates the clock, and again once the clock object is
// deleted, because the member is a weak pointer.
TimeObject* CGC::getGameClock() const
{
    return mGameClock;
}

CGC::CGC(bool startsGame)
{
    // A run of the game reads the designers' tuning globals afresh.
    CCharacter::forgetAiSettings();
    // The caches' folders serve any script that draws; the item lists are
    // the game's. The save folder is taken when a game starts, so that a
    // tool run beside a game keeps it from no save.
    checkWritableFolders();
    if (startsGame)
        mItemlistDatabase.loadItemlistFile(String("scripts/data/core/itemlists.dat"));
    exportStatSkillNames();
}

CGC::~CGC()
{
    deleteAllCharacters(nullptr);
    removeAllGridFires();
    // The controller owns the world as it owns the clock.
    if (GameWorld* world = mGameWorld)
        world->deleteObject();
    // The weak pointer reads null if the clock was deleted earlier, which keeps it from being
    // deleted twice.
    if (TimeObject* clock = mGameClock)
        clock->deleteObject();
    VirtualObjectCollision::freeCursorIcons();
    CCharacter::forgetAiSettings();
}

void CGC::exportStatSkillNames()
{
    mTravelAllowed = true;
    mTravelBlockCount = 0;
    mCombatAllowed = true;
    mPartyFollowMode = true;
    mInCombat = false;
    mAttackSerial = 0;
    // Written directly instead of through setInputState, so no cursor is shown from here; 0 is
    // InputFree.
    mInputState = 0;
    mCurrentCursor = 0;
    // "$stat<Name>" is the index of a name and "$statName[i]" the name of an
    // index; the same for skills. The names are the converter's fixed tables.
    const auto publish = [](const std::vector<String>& names, const char* prefix)
    {
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            const char* name = names[i].c_str();
            // Only a name that can stand in a variable's name gets the first form. With prefix
            // "stat", a name "Strength" at index 0 gives $statStrength = 0 and $statName[0] =
            // "Strength"; a name with a space gets only the second, where quoting makes it a valid
            // string.
            if (Con::isScriptName(name))
                (void)Con::evaluateFormatted("$%s%s = %d;", prefix, name, std::int32_t(i));
            (void)Con::evaluateFormatted("$%sName[%d] = %s;", prefix, std::int32_t(i),
                                         Con::quoteScriptString(name).c_str());
        }
    };
    // Without a converter no names are published, but the values above and below are reset all the
    // same.
    if (const CConverter* converter = CConverter::get())
    {
        publish(converter->mStatNames, "stat");
        publish(converter->mSkillNames, "skill");
    }
    mControlledCharId = -1;
    mPreferredControlledCharId = -1;
    mCombatSettingsName = String();
    mCombatPlacement = false;
}

void CGC::resetGame()
{
    mKnownSchematics.clear();
    mVisitedLocations.clear();
    mRevealedMapLocations.clear();
    mBlockedMapLocations.clear();
    for (std::vector<String>& list : mReservedTextLists)
        list.clear();
    mReservedIdList.clear();
    mWorldState.clear();
    // Records kept for a load are dropped here too, so a load has to reset first and call
    // keepDecodedCharacters afterwards, or its characters are decoded a second time.
    dropDecodedCharacters();
    mTravelAllowed = true;
    mTravelBlockCount = 0;
    mCombatAllowed = true;
    mHiddenAttacks.clear();
    mGlobalStash.mItems.clear();
    std::fill(std::begin(mCraftingTechniques), std::end(mCraftingTechniques), std::uint8_t(1));
    mScriptVars.destroyAll();
    // With id 0 makeSavePrefix gives an empty text, so a new game needs its own id before its
    // saves can be named.
    mPlaythroughId = 0;
    mIronMan = false;
    mIronManFailed = false;
    mDifficulty = 0;
    mDifficultyChangeCount = 0;
    mSoloMode = false;
    mPreferredControlledCharId = -1;
    mJoinedCharacterIds.clear();
}

const AttackEffect* CGC::findPassiveEffect(std::int32_t weaponClass, std::int32_t effectType) const
{
    // The bounds match the eight lists of mPassiveEffects and must change together with
    // WeaponClassCount.
    if (weaponClass < 0 || weaponClass > 7)
        return nullptr;
    // When a class lists the same effect type twice, the first entry decides.
    for (const AttackEffect& effect : mPassiveEffects[weaponClass])
        if (effect.type == effectType)
            return &effect;
    return nullptr;
}

CCharacterCommon* CGC::getCharacter(std::int32_t id, std::int32_t minLiveness) const
{
    // Ids may repeat (created ones of id 0 or less): the first listed
    // decides, even when a later one would qualify.
    for (CCharacterCommon* character : mCharacters)
        if (character->getID() == id)
            return minLiveness == 0 || character->getLiveness() >= minLiveness ? character : nullptr;
    return nullptr;
}

CharacterIterator CGC::iterateCharacters(std::int32_t minLiveness) const
{
    // The iterator walks raw pointers into the list's storage. Adding a character during the walk,
    // as addCharacter does, may move that storage and leave them dangling.
    CCharacterCommon* const* first = mCharacters.data();
    return CharacterIterator(first, first + mCharacters.size(), minLiveness);
}

CCharacterCommon* CGC::GetPC(bool warn) const
{
    for (CCharacterCommon* character : mCharacters)
        if (character->isPC())
            return character;
    if (warn)
        CIO::error("%s", "CGC::GetPC - could not find playable character.");
    return nullptr;
}

void CGC::addKnownSchematic(std::int32_t id)
{
    if (!hasKnownSchematic(id))
        mKnownSchematics.push_back(id);
}

bool CGC::hasKnownSchematic(std::int32_t id) const
{
    return std::find(mKnownSchematics.begin(), mKnownSchematics.end(), id) != mKnownSchematics.end();
}

void CGC::removeKnownSchematic(std::int32_t id)
{
    const auto found = std::find(mKnownSchematics.begin(), mKnownSchematics.end(), id);
    // Erasing one match is enough because addKnownSchematic does not add an id that is already
    // there.
    if (found != mKnownSchematics.end())
        mKnownSchematics.erase(found);
}

bool CGC::nextCombatChar(bool reRankCurrent)
{
    if (mCombatTurn.isCombatOver(false))
        return false;
    std::vector<InitiativeEntry>& order = mCombatTurn.mInitiativeOrder;
    // A reference, so each step of the search is stored in the turn itself, even when the search
    // ends with false.
    std::int32_t& index = mCombatTurn.mActiveIndex;
    const CCharacterCommon* next = nullptr;
    while (!next)
    {
        // With 3 entries, index 2 is the last and ends the search. An empty order ends it at once,
        // since -1 is not below -1.
        if (index >= std::int32_t(order.size()) - 1)
            return false;
        // A negative index means that nobody has acted yet, so the search starts at entry 0.
        // Entries whose character is no longer alive give null and are stepped over.
        index = index < 0 ? 0 : index + 1;
        next = getCharacter(order[std::size_t(index)].charId, CCharacterCommon::Alive);
    }
    CWindowManager* windows = CWindowManager::get();
    // Read before setActiveCombatChar below overwrites it with the new character's id.
    const std::int32_t previousId = mCombatTurn.mCurrentCharId;
    if (reRankCurrent && previousId != -1)
    {
        if (auto* previous = dynamic_cast<CCharacter*>(getCharacter(previousId, CCharacterCommon::Alive)))
            mCombatTurn.setNextTurnInitiative(previousId,
                                              previous->calcInitiative(mCombatTurn.mTurnNumber + 1));
        else if (windows)
            windows->combatQueueRemoveChar(previousId);
    }
    setActiveCombatChar(next->getID());
    if (next->isInPcParty())
    {
        takeControlForTurn(next->getID());
        if (windows)
            windows->updateInterface(true, true);
    }
    // setActiveCombatChar already recomputed this, but before control changed hands. The input
    // state depends on the controlled character, so it is computed again.
    updateInputState();
    announceTurn(next->getID());
    return true;
}

void CGC::setActiveCombatChar(std::int32_t id)
{
    // The outgoing character must be found before the next line replaces its id.
    CCharacterCommon* previous = getCharacter(mCombatTurn.mCurrentCharId, CCharacterCommon::Present);
    mCombatTurn.mCurrentCharId = id;
    updateInputState();
    // The markers show through the client units, which the server units'
    // updates link to the markers.
    if (RTSUnit* unit = previous ? previous->getClientUnit(false) : nullptr)
        unit->setCombatMarker(unit->getCombatMarkerType());
    // Marked after the outgoing character, so when both are the same one it ends with the active
    // marker.
    if (CCharacterCommon* current = getCharacter(id, CCharacterCommon::Alive))
        if (RTSUnit* unit = current->getClientUnit(false))
            unit->setCombatMarker(1);
    // A hover's highlights were set against the old active character.
    if (GuiRTSTSCtrl* view = getPlayGui())
        view->setHoveredUnit(nullptr);
}

// ---- Spawning units ------------------------------------------------------------------

RTSUnit* CGC::addCharacter(CCharacterCommon& character, bool alreadyListed)
{
    const CConverter* converter = CConverter::get();
    const CConverterCommon::CreatureType* type =
        converter ? converter->findCreatureType(character.getCreatureType()) : nullptr;
    if (!type)
    {
        CIO::warning("%s - failed to find a creature type %d.", "CGC::addCharacter",
                     character.getCreatureType());
        return nullptr;
    }
    // A character with no id of the game's own (the database editor's
    // preview mirror, -2) gets an unnamed unit: "sc-2" is no object name,
    // and the spawn would refuse it.
    char name[32] = "";
    // Id 12 gives "sc12". The longest name, "sc" with ten digits and the end mark, takes 13 of the
    // 32 bytes.
    if (character.getID() >= 0)
        (void)std::snprintf(name, sizeof(name), "sc%d", character.getID());
    // The creature table's third column names the body's datablock.
    SimObject* spawned = Sim::spawnObject("RTSUnit", type->skinPrefix, name, "", "");
    // The cast gives null both for a failed spawn and for an object of another class; the latter
    // is deleted below so that it does not linger without an owner.
    auto* unit = dynamic_cast<RTSUnit*>(spawned);
    if (!unit)
    {
        if (spawned)
            spawned->deleteObject();
        CIO::warning("%s - failed to spawn an RTSUnit for character %s.", "CGC::addCharacter",
                     character.getName());
        return nullptr;
    }
    unit->mCharId = character.getID();
    unit->markDirtyBits(Player::InitialUpdateBit);
    character.setServerUnit(unit);
    // Listing happens only after the unit exists, so a failure above leaves the list unchanged. It
    // does not hand over ownership: mOwnedCharacters is not touched.
    if (!alreadyListed)
    {
        mCharacters.push_back(&character);
        // Passing the character's own position back is not idle: now that its unit is linked, this
        // is where it takes its tile. A character listed before gets neither this nor the trigger
        // query, so its caller has to place it.
        character.setPos(character.getGridPos(), true);
        unit->queryTriggerVolumes();
    }
    return unit;
}
