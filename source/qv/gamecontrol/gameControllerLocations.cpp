// Entering and leaving a location: the map made to the level's size, what
// the party left behind on an earlier visit put back, the party placed at a
// spawn point and the level's characters spawned; on leaving, the
// location's characters and per-location state cleared.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "gui/core/guiControl.h"
#include "krn_common/charMarker.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/itemContainer.h"
#include "krn_common/krnRegistry.h"
#include "krn_common/mapDoorQel.h"
#include "krn_common/trapObject.h"
#include "krn_common/unitCmd.h"
#include "krn_common/virtualObjectCollision.h"
#include "qnr/shapes/spawnSphere.h"
#include "qv/character/character.h"
#include "qv/combat/combatSettings.h"
#include "qv/gameSystems.h"
#include "qv/gameWorld.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/mapObjPersistentIds.h"
#include "qv/timeObject.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Also heads the warnings of findPersistent below, which runs while startGame puts a district
// back.
constexpr const char* kStartGame = "CGC::startGame";
constexpr const char* kPopulateGame = "CGC::populateGame";
// populateGame looks the saved party up by this name to empty it and adds the party under the same
// name, so both uses have to share one spelling.
constexpr const char* kPcPartyName = "PC_party";
/// The follow command's integer parameter that keeps a follower off its
/// formation tile until gameplay starts.
constexpr std::int32_t kHeldFollowerKey = 32;
/// The item ids that stand for "no item" in a removal list.
constexpr std::uint32_t kNoItemIds[] = {0, 10500};

// Runs a script function that a level may or may not define. The existence test makes a missing
// one a silent no-op instead of a failed call, so no caller needs to check first.
void callLocationCallback(const char* function)
{
    if (Con::functionExists(function))
        (void)Con::evaluateFormatted("%s();", function);
}

/// The mission the world is in; empty, with the error, without a world.
String currentDistrictOf(const CGC& controller)
{
    if (!controller.mGameWorld)
    {
        CIO::error("%s", "GameWorld object doesn't exist!");
        return String();
    }
    return getCurrentDistrictName();
}

// Letter case is ignored, so a mission name that comes back in another case still counts as the
// same location and does not get its first-visit set-up twice.
bool wasVisited(const std::vector<String>& names, const String& name)
{
    return std::any_of(names.begin(), names.end(),
                       [&name](const String& each) { return each.equal(name, String::NoCase); });
}

/// The persistent object of the id as a T; each miss is one warning naming
/// what was looked for.
template <class T>
T* findPersistent(std::int32_t id, const char* kind, const char* wrongKind)
{
    // Ids are kept signed in the saved states and looked up unsigned, hence the cast.
    SimObject* object = MapObjPersistentIds::findUnit(std::uint32_t(id));
    if (!object)
    {
        CIO::warning("%s - %s not found by persistent ID!", kStartGame, kind);
        return nullptr;
    }
    T* typed = dynamic_cast<T*>(object);
    // An object of another type gives null just like a missing one, so the restore functions test
    // once and go on with the next record.
    if (!typed)
        CIO::warning("%s - object found by persistent ID is not %s!", kStartGame, wrongKind);
    return typed;
}

// ---- Putting a district back --------------------------------------------------------

void restoreVolumes(const std::vector<VocState>& states)
{
    // May be null; a saved cursor text is then put back as an override instead of being looked up.
    const GameLanguage* language = GameLanguage::get();
    for (const VocState& state : states)
    {
        auto* volume = findPersistent<VirtualObjectCollision>(state.persistentId, "VCO", "a VCO");
        if (!volume)
            continue;
        // The active flag is restored for each volume found, but cursor and text only when the
        // record says they were saved; otherwise the volume keeps what it has.
        volume->setActive(state.active);
        if (!state.cursorSaved)
            continue;
        volume->setCursorIndex(state.cursor);
        // An empty text means the cursor text was saved by its id. A text that differs from the
        // volume's own is turned back into an id where possible, and a text already equal is left
        // alone.
        if (state.cursorText.isEmpty())
            volume->setCursorTextId(state.cursorTextId);
        else if (state.cursorText != volume->mCursorText)
        {
            const std::vector<String>* texts =
                language ? &language->getStringCollection(String("VCO Cursor text")).entries : nullptr;
            // The end iterator exists only with a collection, so the test below asks for texts
            // before it compares. The id is the position in the collection: a text found as the
            // third entry gives 2. A text not found there is kept word for word in
            // mCursorTextOverride.
            const auto found = texts ? std::find(texts->begin(), texts->end(), state.cursorText)
                                     : std::vector<String>::const_iterator();
            if (texts && found != texts->end())
                volume->setCursorTextId(std::int32_t(found - texts->begin()));
            else
                volume->mCursorTextOverride = state.cursorText;
        }
    }
}

// Open state, lock and trap are set on the object first, and only then is the door moved to match.
// A record whose door is gone is skipped after its warning.
void restoreDoors(const std::vector<DoorState>& states)
{
    for (const DoorState& state : states)
    {
        auto* door = findPersistent<MapDoor>(state.persistentId, "door", "a MapDoor");
        if (!door)
            continue;
        door->mOpen = state.open;
        door->setDoorLocked(state.locked);
        door->markDirtyBits(MapDoor::StateMask);
        // Trap state goes only to doors of this derived class; a plain MapDoor gets just its open
        // and locked state.
        if (auto* qel = dynamic_cast<MapDoorQel*>(door))
        {
            qel->mTrap.isTrapDiscovered = state.trapDiscovered;
            qel->mTrap.isTrapped = state.trapped;
        }
        // Put back as it was left, without playing the way there.
        door->setSkipAnimation();
        // Has to follow setSkipAnimation, or the party would see doors swing as it enters.
        if (state.open)
            door->open();
        else
            door->close();
    }
}

// Puts back both the container objects and their contents. The contents go into the lists by the
// container's key, not into the object, so this must run before applyDeposits, which changes those
// lists.
void restoreContainers(const std::vector<ContainerState>& states, ItemlistDatabase& lists)
{
    for (const ContainerState& state : states)
    {
        auto* container = findPersistent<ItemContainer>(state.persistentId, "container", "a container");
        if (!container)
            continue;
        container->setActive(state.active);
        container->mTrap.isTrapDiscovered = state.trapDiscovered;
        container->mTrap.isTrapped = state.trapped;
        container->mContainerLocked = state.locked;
        // The object found by id can be the client's copy. The lock is then written to its server
        // object as well; a container that is not a client object marks its state as changed
        // instead.
        if (container->isClientObject())
        {
            if (auto* server = dynamic_cast<ItemContainer*>(container->getServerObject()))
                server->mContainerLocked = state.locked;
        }
        else
            container->markDirtyBits(ItemContainer::StateMask);
        container->mStoredFlag = state.storedFlag;
        container->markDirtyBits(ItemContainer::NamesMask);
        // The whole saved list is added, including an empty one, so that an emptied container has
        // a list of its own.
        lists.addList(state.items);
    }
}

// Carries out item changes recorded for containers by object name. Unlike the saved states, a
// container missing here is passed over without a warning.
void applyDeposits(std::vector<ContainerDeposit>& deposits, ItemlistDatabase& lists)
{
    for (const ContainerDeposit& deposit : deposits)
    {
        auto* container = dynamic_cast<ItemContainer*>(Sim::lookupObject(deposit.containerName.c_str()));
        if (!container)
            continue;
        const String key = container->getListKey();
        ItemList* list = lists.getList(key);
        // Without a list there is nothing to take items from, so the items to add become the new
        // list and the removals are not looked at. The list must be named with the container's
        // key, since that is how getList finds it.
        if (!list)
        {
            ItemList made = deposit.itemsToAdd;
            made.setName(key);
            lists.addList(made);
            continue;
        }
        for (const CInvItem& item : deposit.itemsToAdd.mItems)
            (void)list->addInvItem(item);
        // Removals come after the additions, so they work on the list with the new items already
        // in it. Entries with an id from kNoItemIds are skipped.
        for (const CInvItem& item : deposit.itemsToRemove.mItems)
            if (std::find(std::begin(kNoItemIds), std::end(kNoItemIds), item.id) == std::end(kNoItemIds))
                list->removeInvItem(item);
    }
    // The deposits belong to the stored district, so they are emptied once applied; otherwise each
    // later visit would add the same items again.
    deposits.clear();
}

/// A group's own scene objects, as showObjects and hideObjects left them: a
/// group inside it keeps what was recorded under its own name.
void setGroupRendered(SimSet& group, bool rendered)
{
    for (SimObject* member : group)
        if (auto* sceneObject = dynamic_cast<SceneObject*>(member))
            sceneObject->setRenderEnabled(rendered);
}

void restoreRenderStates(const CGameMap::ObjectRenderStates& saved)
{
    // The live record is replaced as a whole, so names recorded for another location do not
    // linger. The address test skips the copy when the caller passes the live record itself.
    CGameMap::ObjectRenderStates& states = CGameMap::objectRenderStates();
    if (&states != &saved)
        states = saved;
    for (const auto& [name, rendered] : states)
    {
        // A name may belong to a scene object, to a group or to nothing in the level any more; in
        // the last case both casts give null and the entry has no effect.
        SimObject* object = Sim::lookupObject(name.c_str());
        if (auto* sceneObject = dynamic_cast<SceneObject*>(object))
            sceneObject->setRenderEnabled(rendered);
        else if (auto* group = dynamic_cast<SimGroup*>(object))
            setGroupRendered(*group, rendered);
    }
}

void restoreTraps(const std::vector<TrapState>& states)
{
    for (const TrapState& state : states)
    {
        auto* trap = findPersistent<TrapObject>(state.persistentId, "trap object", "a TrapObject");
        if (!trap)
            continue;
        trap->mTrap.isTrapDiscovered = state.trapDiscovered;
        trap->mTrap.isTrapped = state.armed;
        trap->markDirtyBits(TrapObject::TrapMask);
    }
}

// The order matters in two places: the map must have been created before tiles can be blocked, and
// the container lists must be back before the deposits are applied to them.
void restoreDistrict(DistrictState& district, ItemlistDatabase& containerLists)
{
    // ScriptBlockedId marks the tile as taken by a script's block rather than by a character.
    if (gGameMap && gGameMap->isCreated())
        for (const BlockedTile& tile : district.blockedTiles)
            gGameMap->setTileOccupant(tile.x, tile.y, tile.floor, 0, CGameMap::ScriptBlockedId);
    restoreVolumes(district.vocs);
    restoreDoors(district.doors);
    restoreContainers(district.containers, containerLists);
    applyDeposits(district.deposits, containerLists);
    restoreRenderStates(district.objectRenderStates);
    restoreTraps(district.traps);
}

// ---- Placing the party ------------------------------------------------------------------

/// The sphere the player character starts at: the last one named as asked,
/// else the first whose condition holds, else the first plain one, else the
/// first of the set. Null without spheres.
SpawnSphere* chooseSpawnSphere()
{
    auto* points = dynamic_cast<SimSet*>(Sim::lookupObject("PlayerDropPoints"));
    if (!points)
        return nullptr;
    // An empty name turns the search by name off. populateGame deletes the variable after placing
    // the party, so a request holds for one entry only.
    const String wanted(Con::getVariableText("Qel::SpawnSphereToUse"));
    SpawnSphere* byName = nullptr;
    SpawnSphere* byCondition = nullptr;
    SpawnSphere* plain = nullptr;
    SpawnSphere* first = nullptr;
    // Copied first: a condition is script and may change the set.
    std::vector<SimObjectPtr<SpawnSphere>> spheres;
    for (SimObject* member : *points)
        if (auto* sphere = dynamic_cast<SpawnSphere*>(member))
            spheres.emplace_back(sphere);
    // The whole set is walked even after a match by name, because a later sphere of that name
    // replaces an earlier one. Say A is named "North", B has a condition that holds and C has
    // neither: asking for "north" gives A, asking for nothing gives B, and if B's condition fails
    // it gives C.
    for (const SimObjectPtr<SpawnSphere>& held : spheres)
    {
        // Null when a condition run earlier in this walk has deleted the sphere.
        SpawnSphere* sphere = held.getPointer();
        if (!sphere)
            continue;
        if (!first)
            first = sphere;
        const char* name = sphere->getName();
        const bool named = name && *name;
        const bool conditional = !sphere->spawnCondition.isEmpty();
        if (named && !wanted.isEmpty() && String(name).equal(wanted, String::NoCase))
            byName = sphere;
        // Conditions are run only until the first one holds, so those of later spheres are not
        // evaluated. The pointer is read from the handle again afterwards, because the script just
        // run may have deleted this very sphere; byCondition then stays null and the search goes
        // on.
        if (conditional && !byCondition &&
            Con::evaluateFormatted("if (%s) return true; else return false;", sphere->spawnCondition.c_str())
                .getBool())
            byCondition = held.getPointer();
        if (!named && !conditional && !plain)
            plain = sphere;
    }
    if (byName)
        return byName;
    if (byCondition)
        return byCondition;
    return plain ? plain : first;
}

/// A character listed, placed on the tile and facing the way asked.
void placeCharacter(CGC& controller, CCharacterCommon& character, const TilePos& tile, bool hasFacing,
                    float degrees)
{
    // The tile is set before the character is listed, so that whatever addCharacter does with it
    // already sees the new position.
    character.setGridPosRaw(tile);
    (void)controller.addCharacter(character, false);
    if (hasFacing)
        if (auto* turning = dynamic_cast<CCharacter*>(&character))
        {
            // rotateTo takes a point to look at, so one is made a unit away from the tile's
            // centre. Zero degrees looks along +y and 90 along +x: for 90 the sine is 1 and the
            // cosine 0, which gives (centre.x + 1, centre.y). The factor turns degrees into
            // radians.
            const Point3F centre = turning->getTileCentre();
            const float radians = degrees * 0.017453292f;
            turning->rotateTo(centre.x + std::sin(radians), centre.y + std::cos(radians));
        }
    // Leaves the character without a party; populateGame adds it to the player's party right after
    // this call.
    character.setPartyID(-1);
}

/// Puts the character back to what it is between two locations: off every
/// tile, outside any building, without units. Its queued commands stay.
void resetForTravel(CCharacterCommon& character)
{
    character.getSmoothPath().clear();
    character.getHandedOverPath().clear();
    character.setPrevGridPos({-1, -1, 0});
    character.setGridPosRaw({-1, -1, 0});
    character.setSpawnTile({-1, -1, -1});
    character.setSpawnFacing(0.0f);
    character.resetBuildingCheck(true);
    // Each command gets its removal notice while it stays in the queue, so the loop's count and
    // indices remain those of the full queue.
    for (std::uint32_t i = 0; i < character.getCmdCount(); ++i)
        character.onRemoveCmd(character.getCmd(i), std::int32_t(i));
    character.clearUnits();
}

// The pointers are borrowed, in the order of mCharacters. Dead members are left out, so they
// neither travel nor are kept when the other characters are deleted.
std::vector<CCharacterCommon*> livingPcParty(const CGC& controller)
{
    std::vector<CCharacterCommon*> party;
    for (CCharacterCommon* character : controller.mCharacters)
        if (character->isAlive() && character->isInPcParty())
            party.push_back(character);
    return party;
}

bool containsId(const std::vector<std::int32_t>& ids, std::int32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
} // namespace

// ---- Entering ---------------------------------------------------------------------------

void CGC::startGame()
{
    // The variable is set by startGameplay, not here, so it is still off through the whole of this
    // function.
    if (Con::getVariableBool("Qel::GameRunning", false))
        return;
    CIO::test("%s - begin.", kStartGame);
    // A game is played from here on: it takes its save folder (once held,
    // kept; a folder another game held is tried again at each start).
    lockSaveFolder();
    exportStatSkillNames();
    if (CAudioSystem* audio = CAudioSystem::get())
        audio->stopMusic(-1.0f);
    // Made only when absent, so game variables set in an earlier location are kept.
    if (!mScriptVars.exists(ScriptVarsGame))
        mScriptVars.create(ScriptVarsGame);
    // The level's size, within what the map and the path search hold.
    const auto levelValue = [](const char* expression, std::int32_t most)
    { return std::clamp(std::int32_t(Con::evaluateText(expression).getInt()), 1, most); };
    // A level that gives 0 or a negative size gets 1, and one that asks for more than the limit
    // gets the limit, so the map is never created with an empty side.
    const std::int32_t width = levelValue("return theLevelInfo.qel_w;", CGameMap::MaxSide);
    const std::int32_t height = levelValue("return theLevelInfo.qel_h;", CGameMap::MaxSide);
    const std::int32_t floors = levelValue("return theLevelInfo.qel_z;", CGameMap::MaxFloors);
    // Comes before the restore and the spawning, both of which work on the map's tiles and size.
    if (gGameMap)
        gGameMap->Create(width, height, floors);
    if (mGameWorld)
        mGameWorld->updateCurrentLocation();
    else
        CIO::error("%s", "GameWorld object doesn't exist!");
    (void)Con::evaluateText("if (!isObject(ClientMissionCleanup))\tnew SimGroup(ClientMissionCleanup);");
    (void)Con::evaluateText("execCampaignFiles();");

    // With neither variable set the start counts as a new game, since the defaults are false here
    // and true below.
    const bool loadedGame = Con::getVariableBool("Qel::LoadedGame", false);
    const bool newGame = Con::getVariableBool("Qel::NewGame", true);
    std::uint32_t saveVersion = 0;
    if (loadedGame)
    {
        // The save loadGame read and checked; a loaded game started another
        // way reads its file now.
        const String file(Con::getVariableText("Qel::Savefile"));
        // Moving the pointer out empties mStagedLoad, so a staged save is used for one start at
        // most and then released, even when it turns out to be for another file.
        std::shared_ptr<StagedSave> staged = std::move(mStagedLoad);
        saveVersion = staged && mStagedLoadFile == file ? applyStagedSave(*staged) : readSaveGame(file);
    }
    const String district = currentDistrictOf(*this);
    // Asked only after a save has been applied, so that the answer rests on the loaded list of
    // visited places. A district that cannot be named counts as a first visit.
    const bool firstVisit = district.isEmpty() || !wasVisited(mVisitedLocations, district);
    if (district.isEmpty())
        CIO::warning("%s - couldn't determine current mission file.", kStartGame);
    if (newGame && loadedGame)
        CIO::warning("%s - both new game and loaded game. Nonsense.", kStartGame);
    // Container contents are read from the level's own data only on the first visit. On a return
    // they come from the saved district below, and reading them afresh would undo what the party
    // took or left.
    if (firstVisit)
    {
        if (loadedGame)
            CIO::warning("%s", "Loaded game and you haven't been here before? No way.");
        callLocationCallback("onInitLocation");
        mVisitedLocations.push_back(district);
        loadContainerItems();
    }
    else if (newGame)
        CIO::warning("%s", "A new game and you've been here before? No way.");
    // Done before populateGame so that tiles blocked by scripts are already marked when it looks
    // for free tiles for the party. A district without a saved state keeps the level as it was
    // made.
    if (!district.isEmpty())
        if (DistrictState* saved = mWorldState.getDistrictState(district))
            restoreDistrict(*saved, mContainerItemlists);

    populateGame();
    // The load's decoded records of other districts are read again when the
    // party gets there.
    dropDecodedCharacters();

    CCharacterCommon* chosen = nullptr;
    if (loadedGame)
    {
        // Stays null when the saved character is not alive; the steps below that need a character
        // are then skipped.
        chosen = getCharacter(mControlledCharId, CCharacterCommon::Alive);
        (void)Con::evaluateFormatted("onAnySaveLoaded(%u);", saveVersion);
    }
    else if ((chosen = GetPC(false)) != nullptr)
        setControlledChar(chosen->getID());
    if (chosen)
    {
        chosen->updateBuildingState(true);
        if (gGameMap && gGameMap->isCreated())
        {
            gGameMap->setFloorObjectsVisible(true);
            gGameMap->showFloorObjects(chosen->getFloor(), -1);
        }
    }
    // Runs at each entry, after the characters are in place, whereas onInitLocation runs on the
    // first visit only and before there are any.
    callLocationCallback("onLoadLocation");
    GuiRTSTSCtrl* const playView = getPlayGui();
    if (playView)
        playView->mActive = true;
    for (CombatSettings* settings : KrnRegistry::getTypedVec<CombatSettings>())
        if (settings->isProperlyAdded())
            settings->updateBounds();
    // Keeps a changed game speed from carrying over into this location.
    Con::setVariableFloat("timeScale", 1.0f);
    if (chosen)
        if (CWindowManager* windows = CWindowManager::get())
        {
            windows->updateInterface(true, true);
            // A start without a play screen (a headless run) has no queue
            // strip to show or hide; refreshing it would only warn.
            if (playView)
                windows->combatQueueUpdateAll();
        }
    (void)Con::evaluateFormatted("updateButtons(%d);", mInCombat ? 1 : 0);
    CIO::test("%s - end.", kStartGame);
    // The population of every object list once the location is entered.
    KrnRegistry::printStats();
}

// Fills the level from three sources in turn: the party that travelled here, the characters saved
// with the district, then the level's markers. Each source skips whoever an earlier one brought,
// so the order decides which version of a character is used.
void CGC::populateGame()
{
    const String district = currentDistrictOf(*this);
    if (district.isEmpty())
    {
        CIO::warning("%s - couldn't determine current district.", kPopulateGame);
        return;
    }
    CCharacterCommon* pc = GetPC(false);
    CPartySystem* parties = CPartySystem::get();
    if (parties)
        parties->clearParties(false);
    // The companions who travel along, without the player character, who is placed separately and
    // first. It stays empty when there is no player character yet.
    std::vector<CCharacterCommon*> members;
    if (pc)
    {
        members = livingPcParty(*this);
        deleteAllCharacters(&members);
        std::erase(members, pc);
    }
    DistrictState* saved = mWorldState.getDistrictState(district);
    if (saved && parties)
    {
        // The saved parties still list who was in the player's party at the last visit. With a
        // player character present those entries are cleared, as the party that arrives now takes
        // their place.
        parties->setParties(saved->parties);
        if (pc)
            parties->clearMembers(parties->getPartyIDByName(kPcPartyName));
    }
    const std::int32_t pcParty = parties ? parties->addParty(kPcPartyName, 0) : -1;

    // Ids dealt with so far; the markers below consult it so as not to make the same character
    // twice.
    std::vector<std::int32_t> spawned;
    if (pc)
    {
        // Used as it stands when the level has no spawn sphere.
        TilePos tile{0, 0, 0};
        bool hasFacing = false;
        float facing = 0.0f;
        if (SpawnSphere* sphere = chooseSpawnSphere())
        {
            const Point3F at = sphere->getPosition();
            const std::int32_t halfWidth = gGameMap ? gGameMap->getWidth() / 2 : 0;
            const std::int32_t halfHeight = gGameMap ? gGameMap->getHeight() / 2 : 0;
            // The world's origin lies at the middle of the map, so half the width is added. The
            // cast cuts toward zero, and without the extra -1 tiles on both sides of the origin
            // would merge: at width 100, 0.5 gives 50 + 0 = 50, and -0.5 becomes -1.5, cut to -1,
            // which gives 49.
            tile.x = halfWidth + std::int32_t(at.x < 0.0f ? at.x - 1.0f : at.x);
            tile.y = halfHeight + std::int32_t(at.y < 0.0f ? at.y - 1.0f : at.y);
            // A height that belongs to no floor comes out as the ground floor instead of a
            // negative index.
            tile.floor = gGameMap ? std::max(gGameMap->getFloorByHeight(at), 0) : 0;
            if (!sphere->spawnDirection.isEmpty())
            {
                hasFacing = true;
                facing = float(CConverterCommon::dirStrToDegrees(sphere->spawnDirection.c_str()));
            }
        }
        else
            CIO::warning("%s - spawn point wasn't found, creating PC at (0;0)", kPopulateGame);
        placeCharacter(*this, *pc, tile, hasFacing, facing);
        if (parties)
            parties->addMemberToParty(pc->getID(), pcParty, 0);
        if (!members.empty())
        {
            // The search starts from the player character's tile, so that character must be placed
            // before it.
            const std::vector<TilePoint> free =
                gGameMap
                    ? gGameMap->findConnectedFreeTiles(pc->getGridPos(), std::uint32_t(members.size() + 1))
                    : std::vector<TilePoint>();
            for (std::size_t i = 0; i < members.size(); ++i)
            {
                // With three companions four tiles are asked for. If only two come back, the first
                // two companions are placed and the third ends the loop; everyone not placed is
                // removed at the end of this function.
                if (i >= free.size())
                {
                    CIO::warning("%s - couldn't find a spawn tile for a party member. Character %d is not "
                                 "spawned!.",
                                 kPopulateGame, members[i]->getID());
                    break;
                }
                CCharacterCommon& member = *members[i];
                placeCharacter(*this, member, {free[i].x, free[i].y, pc->getFloor()}, hasFacing, facing);
                if (parties)
                    parties->addMemberToParty(member.getID(), pcParty, 0);
                // Listing it offered the unit to the triggers; only its absence is told.
                (void)member.getServerUnit(true);
                spawned.push_back(member.getID());
            }
        }
    }
    (void)Con::evaluateText("deleteVariables(\"$Qel::SpawnSphereToUse\");");

    if (saved)
        for (CharacterState& state : saved->characters)
        {
            // Travelling companions are compared separately, so that one who found no tile is not
            // brought back from an old record of this district.
            const bool member =
                std::any_of(members.begin(), members.end(),
                            [&state](const CCharacterCommon* each) { return each->getID() == state.charId; });
            if (getCharacter(state.charId, CCharacterCommon::Removed) || member)
                continue;
            // Noted even when there is no data to rebuild the character from: the district knows
            // this character, so its marker must not make a fresh one either.
            spawned.push_back(state.charId);
            if (state.blob)
                (void)createCharacterFromStream(state);
        }

    for (CharMarker* marker : KrnRegistry::getTypedVec<CharMarker>())
    {
        if (!marker->isProperlyAdded() || marker->isClientObject())
            continue;
        const std::int32_t id = marker->mGameId;
        // A marker is passed over when its character is already here, when it would make a second
        // player character, when it is not meant for level start, or when its character joined the
        // party before and so no longer belongs at the marker.
        if (containsId(spawned, id) || (marker->mIsPC && pc) || getCharacter(id, CCharacterCommon::Present) ||
            !marker->mConstructOnLevelStart || containsId(mJoinedCharacterIds, id))
            continue;
        if (CCharacter* made = marker->construct())
        {
            spawned.push_back(made->getID());
            // From here on further player markers are skipped, so the first one that succeeds
            // decides who the player character is.
            if (made->isPC())
                pc = made;
        }
    }
    // Needed for a player character made by a marker; one who travelled here was already added to
    // the party when placed.
    if (pc && parties && pc->getPartyID() != pcParty)
        parties->addMemberToParty(pc->getID(), pcParty, 0);
    // Members the markers placed in the party brought their own items, which
    // the party inventory alone makes reachable; those who travelled or were
    // saved with the party gave theirs already.
    gatherPartyInventory(kPopulateGame);
    // Whoever got no tile is dropped from the game, not just from the level: erasing the owning
    // pointer destroys the character. The warning comes first because it still reads the id.
    for (CCharacterCommon* member : members)
        if (!containsId(spawned, member->getID()))
        {
            CIO::warning("%s - ally character %d wasn't spawned!", kPopulateGame, member->getID());
            std::erase(mCharacters, member);
            std::erase_if(mOwnedCharacters, [member](const std::unique_ptr<CCharacterCommon>& owned)
                          { return owned.get() == member; });
        }
}

void CGC::startGameplay()
{
    CIO::info("%s", "CGC::startGameplay");
    Con::setVariableText("Qel::GameRunning", "1");
    // Followers of the controlled character's party were held in place while the location was set
    // up; taking the parameter off their follow command lets them move.
    if (CCharacterCommon* controlled = getControlledChar())
        if (const CPartySystem* parties = CPartySystem::get(); parties && controlled->getPartyID() != -1)
            for (CCharacterCommon* member :
                 parties->getPartyMembers(controlled->getPartyID(), CCharacterCommon::Alive, false))
                if (member != controlled)
                    if (unitCmd* follow = member->findCmd(unitCmd::CodeShadowFollow,
                                                          unitCmd::CategoryMovement, kHeldFollowerKey))
                        follow->removeParam(kHeldFollowerKey);
    if (!Con::getVariableBool("Qel::NoAutoSave", false))
        autoSave();
    callLocationCallback("globalOnGameplayStart");
    callLocationCallback("onGameplayStart");
    if (TimeObject* clock = mGameClock)
        clock->mTurnMark = 0;
    else
    {
        // The clock is kept only if it could be registered; otherwise it is deleted and mGameClock
        // stays as it was, so the next start tries again.
        auto* created = new TimeObject;
        if (created->addToSim())
            mGameClock = created;
        else
            delete created;
    }
    // Taken out first: a text that queues another cannot grow the walk.
    std::vector<String> commands;
    // Commands queued while these run go into the emptied member list and are not part of this
    // walk.
    commands.swap(mDeferredCommands);
    for (const String& command : commands)
        (void)Con::evaluateText(command.c_str(), false, nullptr);
}

// ---- Leaving ----------------------------------------------------------------------------

void CGC::endGame()
{
    if (!Con::getVariableBool("Qel::GameRunning", false))
        return;
    CIO::info("%s", "CGC::endGame");
    // Cleared before the leave callback, so scripts run there find the fight already over.
    mInCombat = false;
    KrnRegistry::printStats();
    // Called while the characters, the map and the containers still exist, since clearLocation
    // takes them away next.
    callLocationCallback("onLeaveLocation");
    if (CAudioSystem* audio = CAudioSystem::get())
        audio->stopMusic(-1.0f);
    // The flag is read here and handed over because clearLocation resets the variable itself.
    clearLocation(Con::getVariableBool("Qel::MissionSwitch", false));
    Con::setVariableText("Qel::GameRunning", "0");
    if (CWindowManager* windows = CWindowManager::get())
        windows->closeAllScreens();
    // Must come after GameRunning is set to 0: the input state then becomes free whoever is
    // controlled, and the cursor does not stay on the waiting one.
    updateInputState();
}

void CGC::clearLocation(bool missionSwitch)
{
    if (missionSwitch)
    {
        // The travelling party outlives the location; everybody else goes.
        const std::vector<CCharacterCommon*> party = livingPcParty(*this);
        // The list is taken beforehand, as the reset and the deletion below both need the same
        // members.
        for (CCharacterCommon* member : party)
            resetForTravel(*member);
        deleteAllCharacters(&party);
        // The members kept are listed again because livingPcParty walks mCharacters to find them
        // when the next location is filled.
        mCharacters.insert(mCharacters.end(), party.begin(), party.end());
    }
    else
        deleteAllCharacters(nullptr);
    // Reset so that a later plain end of the game is not taken for travel, which would keep the
    // party alive.
    Con::setVariableText("Qel::MissionSwitch", "0");
    mCombatSettingsName = String();
    mCombatPlacement = false;
    if (auto* marker = dynamic_cast<SceneObject*>(Sim::lookupObject("CombatPosMarker")))
        marker->setRenderEnabled(false);
    if (auto* text = dynamic_cast<GuiControl*>(Sim::lookupObject("PG_PlacementText")))
        text->setVisible(false);
    // Statements the traps and triggers queued belong to this location.
    mDeferredCommands.clear();
    // Has to come before the map is destroyed: each fire takes its count off its tile through
    // gGameMap.
    removeAllGridFires();
    mContainerItemlists.clear();
    if (RayCastState* casts = RayCastState::get())
        casts->mExcludedIds.clear();
    if (gGameMap)
        gGameMap->Destroy();
    if (CPartySystem* parties = CPartySystem::get())
        parties->clearParties(missionSwitch);
    if (GuiRTSTSCtrl* view = getPlayGui())
        view->clearLocationState();
    if (mGameWorld)
        mGameWorld->clearCurrentLocation();
    else
        CIO::error("%s", "GameWorld object doesn't exist!");
    // Forgets this location's ids, so that a lookup in the next one cannot find an object left
    // over from here.
    MapObjPersistentIds::clear();
}
