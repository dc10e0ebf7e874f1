// The game controller: the game's characters, the combat turn and the
// per-game state, entered and left with each location. One of the game's
// managers (qv/gameSystems.h holds it); main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "krn_common/characterCommon.h"
#include "krn_common/itemlistDatabase.h"
#include "krn_common/scriptVars.h"
#include "platform/platformInstance.h"
#include "qv/attackData.h"
#include "qv/combat/combatProfile.h"
#include "qv/combat/combatTurn.h"
#include "qv/gameWorldState.h"
#include "qv/gamecontrol/savefileInfo.h"
#include "qv/publishedManager.h"

class CCharacter;
class GameBase;
class GameWorld;
class CombatSettings;
class Prefab;
class StaticShape;
class RTSUnit;
class Stream;
class TimeObject;
struct StagedSave;
struct DecodedCharacter;
class MemStream;

/// A fire placed on a tile for a number of combat turn starts. The prefab
/// is held weakly: a script may delete it first.
struct GridFireRecord
{
    SimObjectPtr<Prefab> prefab;
    TilePos tile;
    std::int32_t turnsLeft = 0;
};

class CGC : public PublishedManager<CGC>
{
public:
    /// Checks the folders the game writes, takes the save folder, loads the
    /// game's item lists and publishes the stat and skill names. For a plain
    /// script, not the game, the save folder and the item lists are left.
    explicit CGC(bool startsGame = true);
    /// Deletes the characters, the grid fires' prefabs and the game clock.
    virtual ~CGC();

    // ---- Combat log reports: texts of the combat log and the damage lines
    // (qv/gamecontrol/combatLog*.cpp). Lines are picked from numbered script
    // variants and written as literal text.
    using AppliedEffects = std::map<std::int32_t, std::pair<float, float>>;
    virtual void reportDamage(CCharacterCommon* attacker, CCharacterCommon& victim, const HitData& hit,
                              const AppliedEffects& applied);
    virtual void reportPotionDamage(CCharacterCommon& victim, std::int32_t potionType, std::int32_t damage);
    virtual void reportApPenalty(CCharacterCommon& victim, std::int32_t amount);
    virtual void reportAttackEffect(CCharacterCommon* attacker, CCharacterCommon& victim, const char* effect,
                                    const std::vector<AttackEffect>& effects, const HitData& hit,
                                    std::int32_t amount);
    virtual void reportArmorDamage(CCharacterCommon* attacker, CCharacterCommon& victim, const char* piece,
                                   std::int32_t amount);
    virtual void reportDeath(CCharacterCommon& killer, CCharacterCommon& victim);
    virtual void reportBleedingDeath(CCharacterCommon& victim);
    virtual void reportPotionDeath(CCharacterCommon& victim, std::int32_t potionType);
    virtual void reportRegeneration(CCharacterCommon& character, std::int32_t amount);
    /// The outcome of a blow as the unit plays it out: a dodge (expert: the
    /// dodger's skill made it), a miss, and a block of amount against dr.
    virtual void reportDodge(CCharacterCommon* attacker, CCharacterCommon* dodger, bool expert);
    virtual void reportMiss(CCharacterCommon* attacker, CCharacterCommon* victim);
    virtual void reportBlock(CCharacterCommon* attacker, CCharacterCommon* blocker, std::int32_t amount,
                             std::int32_t dr, bool expert);
    /// The character tags of a log text replaced; a null side keeps its tags.
    static String replaceMessageTags(const char* text, const CCharacterCommon* attacker,
                                     const CCharacterCommon* victim);
    /// The text with "<eff_val1>"/"<eff_val2>" (index -1) or
    /// "<eff_val<index>_1>"/"..._2>" replaced by the entry's values.
    void replaceEffectValueTags(String& out, const char* text, const AttackEffect& entry, const HitData& hit,
                                std::int32_t index) const;
    // ---- Grid fire of liquid-fire impacts.
    /// Sets the tile on fire with the prefab turned by rotation (radians).
    virtual void addGridFire(const TilePos& tile, const String& prefab, float rotation)
    {
        addGridFire(tile.x, tile.y, tile.floor, prefab, rotation);
    }

    /// Rewrites the ironman save as a failed game (gameControllerSaveSlots.cpp):
    /// its title and failed flag change, every other byte stays, and the
    /// record keeps the form of the file's version. A missing file becomes
    /// three zero words and the record; a damaged one is left as it was.
    virtual void ironManSaveGameFailed();

    bool mIronMan = false;
    bool mIronManFailed = false;
    /// The cheats that spare the player's party, or everybody, hit-point loss.
    bool mCheatImmortal = false;
    bool mCheatAllImmortal = false;

    /// The game's characters in the order they were added. The controller
    /// owns those it made (createCharacter, createCharacterFromStream) and
    /// deletes them with deleteAllCharacters; one listed from outside stays
    /// its lister's.
    std::vector<CCharacterCommon*> mCharacters;
    // ---- The attack table, the weapons' passive effects and the combat
    // profiles (qv/combat/attackTable.cpp, combatProfiles.cpp).
    static constexpr std::int32_t WeaponClassCount = 8;
    /// The attack records by attack index, in the order scripts defined them.
    std::vector<AttackData> mAttacks;
    /// The record of the attack index, or null (logged) for an index out of range.
    const AttackData* getAttackData(std::int32_t attackIndex) const;
    /// The lowest attack index below the item database's attack count that
    /// the item allows (any with no item) and that has the tag; -1 for none.
    std::int32_t getFirstAttackWithTag(std::int32_t tagBit, const CInvItem* item) const;
    /// Appends the effects of a ";"-separated list; bad parts are reported
    /// (or, for a few forms, skipped silently) and the rest kept.
    static void parseEffects(const char* text, std::vector<AttackEffect>& effects);
    /// Passive weapon effects by weapon class 0..7.
    std::vector<AttackEffect> mPassiveEffects[WeaponClassCount];
    /// The weapon class's passive entry of the effect code, or null.
    const AttackEffect* findPassiveEffect(std::int32_t weaponClass, std::int32_t effectType) const;
    const AttackEffect* findWeaponPassiveEffect(std::int32_t weaponClass, std::int32_t effectType) const
    {
        return findPassiveEffect(weaponClass, effectType);
    }
    /// Replaces the class's list; an unknown class name changes nothing.
    void setWeaponPassiveEffects(const char* weaponClassName, const char* effects);

    /// The profiles in load order. A deque, so that a profile held across a
    /// script formula that loads another stays where it is.
    std::deque<CombatProfile> mCombatProfiles;
    /// The first profile of the name (compared with case); else, with the
    /// fall-back and a warning, the one named "default"; else null.
    const CombatProfile* getCombatProfile(const String& name, bool fallbackToDefault) const;
    /// Reads the $combat_profile_* variables into a new profile of the name
    /// and clears them; a name already loaded is refused with a warning.
    void loadCombatProfile(const String& name);
    /// Attack modes the hand-slot menus never offer.
    std::vector<std::int32_t> mDisabledAttackModes;
    /// Counts attacks started, for the attack numbers of the logs.
    std::uint32_t mAttackCounter = 0;

    /// Recomputes whether the player may act now (free out of combat with a
    /// living controlled character; in combat only on its own turn or in
    /// the placement phase, with nothing queued and no disabling
    /// condition), then the cursor.
    void updateInputState();
    /// Counts recomputations, for the callers' tests.
    std::uint32_t mInputStateUpdates = 0;

    /// The first character of the list with that id when it has at least
    /// that liveness, else null.
    CCharacterCommon* getCharacter(std::int32_t id, std::int32_t minLiveness) const;
    /// The first character with the player-character flag; null when there
    /// is none, after an error line when asked.
    CCharacterCommon* GetPC(bool warn = true) const;
    /// Visits the listed characters of at least that liveness, in order;
    /// the list must not change while it is walked.
    CharacterIterator iterateCharacters(std::int32_t minLiveness) const;
    std::int32_t mControlledCharId = -1;
    /// The controlled character when it is alive, else null.
    CCharacterCommon* getControlledChar() const
    {
        return getCharacter(mControlledCharId, CCharacterCommon::Alive);
    }
    /// Spawns the character's server unit "sc<id>" with its creature type's
    /// datablock and links it; unless alreadyListed the character joins the
    /// list and takes its tile. Null (logged) without creature type or unit.
    RTSUnit* addCharacter(CCharacterCommon& character, bool alreadyListed);
    /// Characters from the database (qv/gameControllerCharacters.cpp).
    /// A new character of the record dbId as gameId on the tile, listed and
    /// spawned; null (logged) for a busy id above 0 or a record not found.
    /// The controller owns it.
    CCharacter* createCharacter(const char* name, std::int32_t dbId, std::int32_t gameId, std::int32_t x,
                                std::int32_t y, std::int32_t floor);
    /// Makes the living character of the id the player character.
    void setPC(std::int32_t id);
    /// Spawns the character of the named CharMarker; false when none was.
    bool createByCharMarker(const char* markerName);
    /// Moves the joiner's own items into the party inventory the player
    /// character holds: once in the party, the joiner uses only that list,
    /// so anything left in its own would be out of every reach. An invalid
    /// item is warned about under the origin and dropped.
    static void moveToPartyInventory(CCharacterCommon& joiner, CCharacterCommon& pc, const char* origin);
    /// Every living member of the player's party but the player character
    /// gives its own items to the party inventory; nothing without a player
    /// character or its party.
    void gatherPartyInventory(const char* origin);
    /// A character of the loaded district made from a recorded state (its
    /// blob read from the first byte); null, logged, for a damaged blob.
    CCharacter* createCharacterFromStream(const CharacterState& state);
    /// A character read from a saved record (base version, base record, own
    /// state, unit size, unit bytes) and placed at the placement's marker
    /// when it names one. With unit bytes its unit is spawned and handed
    /// them; without, or when the unit does not spawn, it is listed unless
    /// its id is. Null (logged) for a cut or damaged record, nothing made.
    CCharacter* createCharacterFromStream(Stream& stream, std::uint32_t saveVersion, std::int32_t unitVersion,
                                          const CharacterState* placement);
    /// Decodes a recorded state's blob as createCharacterFromStream reads
    /// it, with nothing of the running game made or changed: a save is
    /// checked by it before the running game is let go, and the record is
    /// kept (keepDecodedCharacters) so that the level's start makes the
    /// character from it instead of decoding the bytes again. False (logged)
    /// for a cut or damaged record; a removed character (no blob) has
    /// nothing to decode and passes, decoded null.
    static bool decodeCharacterRecord(const CharacterState& state,
                                      std::shared_ptr<DecodedCharacter>& decoded);
    /// The records a load decoded, each taken by the one creation from a
    /// state holding the bytes it was decoded from; those kept before go.
    void keepDecodedCharacters(std::vector<std::shared_ptr<DecodedCharacter>> decoded);
    /// Drops the decoded records no creation took (those of the districts
    /// the level did not populate: they are read when the party gets there).
    void dropDecodedCharacters();
    /// Deletes the listed characters the controller owns, except the kept
    /// ones, and empties the list (kept ones stay owned, unlisted).
    void deleteAllCharacters(const std::vector<CCharacterCommon*>* keep);
    /// Whether every present character's body is ready: its server unit,
    /// the unit's shape, its id and its client twin with a shape instance.
    bool checkCharactersReady() const;
    /// Shows or hides the units of the dead (and, when asked, living) characters.
    void showCharacterUnits(bool show, bool includeLiving);
    /// The largest party the player character may lead: 2 without the script
    /// function "getMaxAllies", else its answer for the sixth stat plus 1
    /// within 1..4; 0 (logged) without a player character.
    std::int32_t getMaxPcPartyMembers() const;
    std::vector<std::unique_ptr<CCharacterCommon>> mOwnedCharacters;
    /// By the bytes each was decoded from, in the order of their addresses
    /// (a load's list is made again for every load, with no allocation once
    /// it has grown); one its creation took is left empty.
    std::vector<std::pair<const MemStream*, std::shared_ptr<DecodedCharacter>>> mDecodedCharacters;
    /// Places a read character in the game (createCharacterFromStream): its
    /// stats refreshed, at the placement's marker, with its unit's bytes.
    CCharacter* enterCharacter(std::unique_ptr<CCharacter> made, std::unique_ptr<MemStream> unitBytes,
                               std::uint32_t unitSize, std::int32_t unitVersion,
                               const CharacterState* placement);
    // ---- The controlled character and the cursor (gameControllerControl.cpp).
    /// Stores the id; for a living character the party's formation, the
    /// floors shown and the camera follow it. Out of combat with the party
    /// following, the two swap tiles when both lie on the map.
    void setControlledChar(std::int32_t id);
    /// Gives control to the next living member of the player character's
    /// party after the controlled one (before it when reverse), wrapping;
    /// nothing in combat outside the placement phase.
    void setNextControlledChar(bool reverse = false);
    /// Shows cursor slot index on the canvas; an index outside the slots is
    /// refused.
    void setCursor(std::int32_t index);
    // ---- End of the controlled character and the cursor.
    /// Passes the combat turn to the next living character of the turn
    /// order; a member of the player's party takes control. False, with
    /// the position left at the last entry, when nobody is left to act or
    /// nobody has an enemy left. With reRankCurrent the previous character
    /// takes its place in the next turn's order, or leaves the combat queue
    /// strip when dead.
    bool nextCombatChar(bool reRankCurrent);
    bool mInCombat = false;
    // ---- Combat start and end, for the map's interactive volumes.
    /// Sets the in-combat flag; the map's floor volumes then recompute
    /// whether they are interactive.
    void setInCombat(bool inCombat);
    /// The combat's placement phase: the party is being set on its tiles.
    bool mCombatPlacement = false;
    std::int32_t mCombatStarterId = -1;
    /// The combat turn (its order, its number, whose turn it is), and
    /// whether the controller is busy with an action.
    CombatTurn mCombatTurn;
    bool mBusy = false;
    /// The cheat under which the player's party spends no action points.
    bool mFreeActionPoints = false;
    /// Debug switches: no character's AI steps, or no civil (out-of-combat)
    /// AI steps.
    bool aiDisabled = false;
    bool civilAiDisabled = false;
    /// 0 normal, 1 easy, 2 very easy.
    std::int32_t mDifficulty = 0;
    /// Party members follow the controlled character as it walks.
    bool mPartyFollowMode = false;
    /// Every unit is shown to the player, seen or not.
    bool mRevealAll = false;
    /// Combat tile markers: 0 none, 1 the active character's and the one
    /// under the mouse, any other value all of them.
    std::int32_t mCharacterMarkersMode = 2;

    // ---- Grid fires (gameControllerGridFires.cpp).
    /// Places a fire prefab on the tile, counted on the map's tile, for the
    /// grid fire duration. A tile off the map is refused (logged).
    void addGridFire(std::int32_t x, std::int32_t y, std::int32_t floor, const String& prefabFile,
                     float angle);
    /// One combat turn start: a fire with turns left loses one, one without
    /// is removed.
    void ageGridFires();
    /// Removes every fire and empties the list.
    void removeAllGridFires();
    /// The turn starts a new fire lasts: "$combat_napalm_duration" (3 when
    /// unset), read at the first fire and kept for the run.
    static std::int32_t getGridFireDuration();
    std::vector<GridFireRecord> mGridFires;

    // ---- Container files (gameControllerContainers.cpp); the databases
    // are with the item lists below.
    /// Replaces the container lists by the current level's ".citems" file.
    void loadContainerItems();
    /// The current level's container file, "<mission folder>/<base>.citems"
    /// ("levels/<base>.citems" for a mission in "levels/"), without the
    /// language's ".<language>" parts when the game is not in English.
    static String getContainerItemsPath();
    /// The party's global stash.
    ItemList mGlobalStash;

    // ---- Start-up (gameControllerFolders.cpp).
    /// Tries a test file in each folder the game writes (user data,
    /// procedural shaders, cached fonts); each that fails is told in an
    /// "Error" box. Logs nothing, remembers nothing.
    static void checkWritableFolders();
    /// Takes the user data folder for this game, at each game start until
    /// held: while another running game holds it, the player is told once
    /// (an "Error" box) and this game writes no save there; once held, the
    /// temporary files killed saves left there are removed.
    void lockSaveFolder();
    /// Another running game holds the save folder.
    bool isSaveFolderInUse() const { return mSaveFolderInUse; }
    /// Resets the values every location entry starts from and publishes the
    /// stat and skill names ($stat<Name>, $statName[i], $skill<Name>, $skillName[i]).
    void exportStatSkillNames();

    // ---- Locations (gameControllerLocations.cpp).
    /// Enters the current location; nothing while "Qel::GameRunning" is
    /// set. The map takes the level's size (theLevelInfo's qel_w and qel_h
    /// within 1..512, qel_z within 1..5), a district left earlier is put
    /// back as it was, the location is populated and the controlled
    /// character chosen. A loaded game first puts in place the save
    /// loadGame read and checked (or reads it, started another way).
    void startGame();
    /// Leaves the location; nothing unless "Qel::GameRunning" is set. The
    /// location is cleared ("Qel::MissionSwitch" keeps the party), every
    /// screen closes and "Qel::GameRunning" becomes "0".
    void endGame();
    /// Deletes the location's characters (on a mission switch the living
    /// party stays listed, reset for travel) and empties the per-location
    /// state: map, parties, waiting texts, grid fires, container lists,
    /// persistent ids.
    void clearLocation(bool missionSwitch);
    /// Places the player character at its spawn sphere and its party
    /// around it, then the district's saved characters and the markers'.
    void populateGame();

    // ---- Deferred commands: script texts that wait for gameplay to start.
    /// Appends the text; an empty one is ignored.
    void add(const String& command);
    /// Sets "Qel::GameRunning" to "1", lets the followers held for the
    /// start go, autosaves unless "Qel::NoAutoSave", then evaluates the
    /// waiting texts in order and clears the list. The first call creates
    /// the game clock; later ones set its turn mark to 0.
    void startGameplay();
    const std::vector<String>& getDeferredCommands() const { return mDeferredCommands; }
    TimeObject* getGameClock() const;

    // ---- The per-game state and the saved games that keep it.
    /// Clears what belongs to one game: lists, district records, the stash,
    /// the game variables, the modes. Keeps the item lists, the attack
    /// table, the profiles, the passive effects and the marker modes.
    void resetGame();
    /// The next quick save slot of this game ("Quicksave %d", kind 2); the
    /// ironman save in an ironman game. Nothing while not running, in combat
    /// or behind a game screen (the main menu and context menus aside).
    virtual void quickSave();
    /// Loads this game's newest loadable quick save; nothing in an ironman
    /// game, while not running or behind a game screen.
    virtual void quickLoad();
    /// Writes the container item lists that hold items to the level's
    /// container file, whole or not at all.
    virtual void saveContainerItems();
    bool mTravelAllowed = true;
    std::int32_t mTravelBlockCount = 0;
    bool mCombatAllowed = true;
    /// The playthrough's number (0: none); saves are grouped by it.
    std::uint32_t mPlaythroughId = 0;
    /// Ids that joined the player's party; their markers spawn them no more.
    std::vector<std::int32_t> mJoinedCharacterIds;
    /// One flag per crafting technique, 1 = available.
    std::uint8_t mCraftingTechniques[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    /// Schematic ids the party knows, each once, in the order learnt.
    std::vector<std::int32_t> mKnownSchematics;
    void addKnownSchematic(std::int32_t id);
    bool hasKnownSchematic(std::int32_t id) const;
    /// Removes the id, keeping the order of the others.
    void removeKnownSchematic(std::int32_t id);
    std::vector<std::int32_t> mHiddenAttacks;
    /// Mission names of the locations entered in this game.
    std::vector<String> mVisitedLocations;
    /// Saved and cleared with the game; nothing else reads them.
    std::vector<String> mReservedTextLists[5];
    std::vector<std::int32_t> mReservedIdList;
    bool mSoloMode = false;
    std::int32_t mDifficultyChangeCount = 0;
    /// 1: the character under the mouse is highlighted in the combat queue.
    std::int32_t mQueueMarkersMode = 1;
    /// Gets control back when a combat ends; -1 none.
    std::int32_t mPreferredControlledCharId = -1;
    String mCombatSettingsName;
    std::uint32_t mAttackSerial = 0;
    /// 0 the player may act, 1 input blocked.
    std::int32_t mInputState = 0;
    std::int32_t mCurrentCursor = 0;
    /// Ordered, compared byte for byte.
    std::vector<String> mRevealedMapLocations;
    std::vector<String> mBlockedMapLocations;
    /// The registered GameWorld; the controller deletes it at the end.
    GameWorld* mGameWorld = nullptr;
    GameWorldState mWorldState;
    /// Slot 0 is the game's script-variable store.
    ScriptVarsContainer mScriptVars;

    // ---- Item lists: the global named lists and the level's container contents.
    ItemlistDatabase mItemlistDatabase;
    ItemlistDatabase mContainerItemlists;
    /// The container database's list named by the object's persistent
    /// integer id as "%u" (without case), or null.
    ItemList* getContainerItemlist(GameBase* object);

    // ---- Player input, cursors and the start of a fight, as the tactical
    // grid and the GUI script functions need them (gameControllerInput.cpp).
    /// One cursor object per VcoCursor value; a slot is null when its
    /// script names no object.
    static constexpr std::int32_t CursorCount = 19;
    SimObjectPtr<SimObject> mCursors[CursorCount];
    /// Fills the slots from $krnCursor[0..18], warning once per empty slot.
    void initCursors();
    /// The values of mInputState.
    static constexpr std::int32_t InputFree = 0;
    static constexpr std::int32_t InputBlocked = 1;
    /// Stores the state and shows its cursor; a state other than the two is
    /// refused with a warning.
    void setInputState(std::int32_t state);
    /// Free input over the play view lets the view pick its cursor, over
    /// anything else shows the default one; blocked input shows the loading
    /// cursor while a controlled character lives.
    void updateCursor();
    bool controlledCharMayAct() const;
    // ---- Starting and ending combat (gameControllerCombatTurn.cpp).
    /// Starts a fight opened by the initiator; nothing while one runs or
    /// without a living player character. withAutosave (outside ironman)
    /// defers the statement that starts the same fight again and makes the
    /// combat autosave, which keeps it for a load.
    void startCombat(std::int32_t initiatorId, bool withAutosave, const String& combatSettingsName);
    /// Ends the fight; during the placement phase only the placement ends.
    void endCombat();
    /// The combat area the fight's settings name, or null.
    CombatSettings* findCombatSettings() const;
    /// Moves the player's party onto the area's nearest free tiles and the
    /// locked characters onto theirs (tiles off the map are skipped with a
    /// warning), and opens the placement phase.
    void placeInCombatArea(CombatSettings& area);
    /// Sets the placement phase: the placement marker is no longer drawn,
    /// and the placement text shows while it lasts.
    void setPlacementMode(bool on);
    /// The "CombatPosMarker" shape, made first when asked; null when none.
    StaticShape* createPlacementMarker(bool create);
    /// The id of the character at the turn position; -1, warned, out of range.
    std::int32_t getCombatActiveCharOrdered() const;
    /// A character acts out of the order (a reaction) in a running turn.
    bool isInterruptActing() const;
    /// Closes the used-up turn and opens the next.
    void restartCombatTurn();
    /// A character joins the running fight (its card shown in the queue)
    /// or leaves it.
    void addToCombat(CCharacter& character);
    void removeFromCombat(CCharacter& character);
    /// Makes the character the one whose turn it is: the previous one's
    /// marker is recomputed, the new one shows the active marker.
    void setActiveCombatChar(std::int32_t id);
    /// A character's turn begins (not a reaction's): the queue strip leads
    /// with it, the play view says whose turn it is, and the combat button
    /// waits a moment before it ends this turn (a press meant for the turn
    /// before must not end it).
    /// The turn's start rebuilds the strip itself: it passes false.
    void announceTurn(std::int32_t id, bool rebuildQueue = true);
    /// Whether the turn began less than EndTurnGuardMs of game time ago.
    bool turnJustBegan() const;
    static constexpr std::uint32_t EndTurnGuardMs = 1000;
    /// setControlledChar for the member whose turn has come: in a fight the
    /// view glides to it, or stays, as "$pref::Game::viewFollowsTurns"
    /// chooses (any other change of control turns the view at once).
    void takeControlForTurn(std::int32_t id);
    bool mControlByTurn = false;
    /// When the last announced turn began (game time), and whether one was.
    std::uint32_t mTurnBeganAt = 0;
    bool mTurnAnnounced = false;
    /// While control returns at the end of a fight, a following party does
    /// not swap tiles with the character that takes control.
    static bool smSuppressPartySwap;
    /// Every unit in combat shows the marker its character calls for now.
    void refreshCombatMarkers();
    void setCombatMarkersMode(std::int32_t mode);
    /// True when the highlight under the mouse was just switched off; in
    /// combat every highlighted unit then loses its highlight.
    bool setCombatQueueMarkersMode(std::int32_t mode);
    // ---- End of the combat start and end block.

    // ---- Saved games: file names and the travel and combat permissions
    // (gameControllerSaveNames.cpp, gameControllerPermissions.cpp).
    /// "quick", "auto" or "auto_combat", alone or with a trailing number,
    /// compared without case.
    static bool isReservedSlotName(const String& name);
    /// The player character's name, the playthrough id and "_"; empty
    /// without a player character or with playthrough id 0.
    String makeSavePrefix() const;
    /// The prefix and the slot name made a valid file name with ".sav"; a
    /// typed reserved name gets "_custom". Empty (logged) when the folder and
    /// prefix leave no room.
    String makeSaveFileName(const String& slotName, bool isSlot) const;
    /// The file's path in the user data folder, as the mount system names it.
    static String userDataFile(const String& name);
    /// The listed save's file name without its ".sav" ending (any case) and
    /// without its own prefix at its start, each taken off once.
    static String getSaveSlotName(const SavefileInfo& info);
    /// Saves by playthrough id, each list newest first.
    using SaveListing = std::map<std::int32_t, std::vector<SavefileInfo>>;
    /// Fills the listing with every ".sav" file (any case) of the user data
    /// folder, readable or not.
    static void getAllSavefileInfos(SaveListing& listing);
    /// Reads the save's description; false for a file that cannot be opened
    /// (the record as it was) or read ("Incompatible savegame." in "Unknown lands.").
    static bool getSavefileInfo(const String& fileName, SavefileInfo& info);
    /// Writes the running game to the user data folder, whole or not at all
    /// (the old file stays on any failure); false, logged, when not running
    /// or when the write failed. Moves the combat restarts the save code
    /// queued into the file; other deferred commands stay for gameplay.
    bool writeSaveGame(const String& fileName, const String& title, std::int32_t saveKind);
    /// Reads the save into the controller, its camera and the world state:
    /// the file's version, or 0 (logged, nothing changed) for a file that
    /// stageSaveGame refuses.
    std::uint32_t readSaveGame(const String& fileName);
    /// Reads and checks the whole save, changing nothing: null, with the
    /// reason, for a file that cannot be opened, is too short, of a version
    /// outside those this build reads, fails its checksum, is cut short,
    /// holds impossible counts or statements the game never writes.
    static std::shared_ptr<StagedSave> stageSaveGame(const String& fileName, String& reason);
    /// Reads a save's header: false, with the reason, when the stream is too
    /// short for it or its version is not one this build reads.
    static bool readLoadableHeader(Stream& stream, SaveFileHeader& header, String& reason);
    /// Puts a staged save into the controller, its camera and the world
    /// state; the save's version.
    std::uint32_t applyStagedSave(StagedSave& staged);
    /// The next autosave slot ("Autosave %d", kind 3) when running out of combat.
    void autoSave();
    /// "auto_combat" (kind 4) with the queued combat restart; an ironman
    /// game drops the restart and writes nothing.
    void autoSaveCombat();
    /// The one "ironman" file of an ironman game (kind 5).
    void ironManSave();
    /// Starts the level change into the save once the whole file is read
    /// and checked; a mission that is empty, holds "/", "\" or "..", or
    /// names no level file, and a save that stageSaveGame refuses, are
    /// refused (logged, and told in a message box naming the file and the
    /// reason) with the running game kept as it is.
    void loadGame(const String& fileName, const String& missionName);
    /// The newest save on disk (the newest of the game whose newest save is
    /// newest), whatever its game or state; false when there is none.
    static bool findNewestSave(SavefileInfo* newest = nullptr);
    /// Loads the newest save on disk; nothing when there is none.
    void continueGame();
    /// Each change refreshes the HUD buttons.
    void setTravelingAllowed(bool allowed);
    /// Adds a block for true, takes one away for false (no lower bound).
    void blockTraveling(bool block);
    /// Out of combat, allowed, and no block open.
    bool canTravel() const;
    void setCombatAllowed(bool allowed);
    bool isCombatAllowed() const { return mCombatAllowed; }
    /// The script's permission text: "true" in any case, or a non-zero number.
    static bool readCombatAllowedArgument(const char* text);

private:
    /// Tells the player that the save cannot be loaded and why.
    static void refuseLoad(const String& fileName, const String& reason);
    /// Tells the player in the text box that a save failed and why.
    static void tellSaveFailed(const char* reason);

    std::vector<String> mDeferredCommands;
    Platform::FolderLock mSaveFolderLock;
    bool mSaveFolderInUse = false;
    /// The save loadGame read and checked, for startGame to put in place.
    std::shared_ptr<StagedSave> mStagedLoad;
    String mStagedLoadFile;
    SimObjectPtr<TimeObject> mGameClock;
};