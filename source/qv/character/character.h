// CCharacter: the game's character — every person and creature on the map.
// It adds to the common base the rules data of one character: stats and
// skills with their progression, hit, action and skill points, the body and
// portrait, relations, the equipment slots' usage modes and active weapon
// slot, the combat state record and the AI's per-character state.
//
// Contract: the game controller's character list owns characters. Index
// accessors never touch memory outside their arrays. Item kinds come from
// characterItemFacts(), progression values from characterProgression.h.
// Warnings go through CIO. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/util/str.h"
#include "krn_common/characterCommon.h"
#include "qv/attackData.h"
#include "qv/character/combatState.h"
#include "qv/combat/combatKit.h"
#include "qv/fullMapPath.h"
#include "qv/moveOptions.h"

class AttackObject;
class TrapObject;
struct TrapRecord;
class Stream;

/// One skill: the level every rule reads, the stored database value and the
/// training kept in saved games.
struct SkillEntry
{
    std::int32_t level = 0;
    std::int32_t raw = 0;
    std::int32_t training = 0;

    /// level = raw + 1 within 1..10.
    void recalcLevel();
    void setRaw(std::int32_t value)
    {
        raw = value;
        recalcLevel();
    }
    bool operator==(const SkillEntry&) const = default;
};

struct StatEntry
{
    std::int32_t current = 0;
    std::int32_t base = 5;
    std::int32_t derived = 0;
    std::int32_t penalty = 0;
    bool operator==(const StatEntry&) const = default;
};

/// Civil-AI awareness of one character.
struct CivilAiAwareness
{
    std::int32_t value = 0;
    std::int32_t detectionPoints = 0;
    std::uint32_t timeStamps[3] = {};
    float lastSeen[3] = {-1.0f, -1.0f, -1.0f};
    std::int32_t stateValues[2] = {};
    bool flag = false;
    /// The civil AI's idle count, 0..1000, and its behaviour: 0 funny,
    /// 1 serious, 2 passive, 3 watching, 4 talkative, 5 and 6 guards.
    std::int32_t idleCounter = 0;
    std::int32_t civilBehaviour = 0;
};

/// One hostile character and how much this character wants to fight it.
struct EnemyEntry
{
    std::int32_t charId = -1;
    float priority = 0.0f;
    bool operator==(const EnemyEntry&) const = default;
};

/// The combat AI's working state for one character.
struct CombatAiState
{
    std::int32_t plannedTargetId = -1;
    std::int32_t plannedAttack = -1;
    TilePos plannedMove;
    std::int32_t interruptCount = 0;
    std::int32_t opportunityCount = 0;
    std::vector<std::int32_t> opportunityTargets;
};

class CCharacter : public CCharacterCommon
{
public:
    static constexpr std::int32_t SkillCount = 13;
    static constexpr std::int32_t StatCount = 6;
    static constexpr std::int32_t BodySettingCount = 16;
    static constexpr std::int32_t PortraitSize = 32;
    static constexpr std::int32_t BaseVersion = 23;
    static constexpr std::uint32_t SaveVersion = 221;
    static constexpr std::int32_t CivilAiNameSize = 32;

    enum Stat : std::int32_t
    {
        StatStr = 0,
        StatDex = 1,
        StatCon = 2,
        StatPer = 3,
        StatInt = 4,
        StatCha = 5,
    };

    CCharacter();
    /// Made to be read whole from a saved record (loadBaseRecord, then
    /// readSavedState): nothing is derived until the record is read, the
    /// combat profile is the record's, and the stats are computed as the
    /// character enters the game (refreshStats).
    explicit CCharacter(FromRecord);
    ~CCharacter() override;

    /// Becomes a copy of source through its base record and saved state.
    void copyFrom(CCharacter& source);

    // ---- Virtual operations of the common base --------------------------------
    bool saveToStream(Stream& stream) override;
    /// readSavedState, then refreshStats: the character as it enters the game.
    [[nodiscard]] bool loadFromStream(Stream& stream, std::uint32_t version) override;
    /// The saved state's rows and nothing else: the stats are left to
    /// refreshStats, with its script export and turn order, so that a record
    /// can be read (a save checked) while another game runs. False (logged)
    /// for a cut or damaged state.
    [[nodiscard]] bool readSavedState(Stream& stream, std::uint32_t version);
    bool isAlive() const override { return mHitPoints > 0; }
    bool isDeadState() const override { return isDead(); }
    bool isDefeated() const { return isDeadState(); }
    void addInvItem(const CInvItem& item) override;
    void removeInvItem(const CInvItem& item) override;
    std::int32_t getItemCount(std::uint32_t itemId) const override;
    std::int32_t getItemCountExact(const CInvItem& item) const override;
    std::int32_t findItem(std::function<bool(const CInvItem&)> predicate) const override;
    std::int32_t findItemIndex(std::uint32_t itemId) const override;
    CInvItem* extIndexToItem(std::int32_t extIndex) override;
    bool isControlled() const override;
    bool isInPcParty() const override;
    void onRemoveCmd(const unitCmd& command, std::int32_t formerIndex) override;
    std::int32_t getMoveCostFactor() const override;
    void updateBuildingState(bool force) override;
    void updateVisibility() override;
    void refreshFollowCmds() override;
    /// Shows or hides this character's own unit by what the player's party sees.
    void updateUnitVisibility();
    std::int32_t getSightDistGrid() const override;
    float getViewAngle() const override;

    // ---- Small accessors ---------------------------------------------------------
    std::int32_t getDbId() const { return mDbId; }
    void setDbId(std::int32_t id) { mDbId = id; }
    std::int32_t getBodySetting(std::int32_t index) const;
    void setBodySetting(std::int32_t index, std::int32_t value);
    std::int32_t getGender() const { return mBodySettings[0]; }
    bool isMale() const { return mBodySettings[0] == 1; }
    SkillEntry* getSkillEntry(std::int32_t index);
    const SkillEntry* getSkillEntry(std::int32_t index) const;
    StatEntry* getStatEntry(std::int32_t index);
    const StatEntry* getStatEntry(std::int32_t index) const;
    std::int32_t getSkill(std::int32_t index) const { return mSkills[index].level; }
    std::int32_t getSkillPoints() const { return mSkillPoints; }
    void setSkillPoints(std::int32_t value);
    void addSkillPoints(std::int32_t amount);
    void spendSkillPoints(std::int32_t amount);
    std::int32_t getMoveInterruptState() const { return mMoveInterruptState; }
    void setMoveInterruptState(std::int32_t state) { mMoveInterruptState = state; }
    std::int32_t getMaxHpMod() const { return mMaxHpMod; }
    void setMaxHpMod(std::int32_t value) { mMaxHpMod = value; }
    std::int32_t getHpRegen() const { return mHpRegen; }
    void setHpRegen(std::int32_t value) { mHpRegen = value; }
    std::int32_t getMaxApMod() const { return mMaxApMod; }
    void setMaxApMod(std::int32_t value) { mMaxApMod = value; }
    std::int32_t getMaxHpBonus() const { return mMaxHpBonus; }
    void setMaxHpBonus(std::int32_t value) { mMaxHpBonus = value; }
    std::int32_t getHpRegenBonus() const { return mHpRegenBonus; }
    void setHpRegenBonus(std::int32_t value) { mHpRegenBonus = value; }
    /// -1 for the player's party, whose members stand outside the factions.
    std::int32_t getFactionId() const { return isInPcParty() ? -1 : mFactionId; }
    void setFactionId(std::int32_t id) { mFactionId = id; }
    float getSpRemainder() const { return mSpRemainder; }
    std::int32_t getActiveWeaponSlot() const { return mActiveWeaponSlot; }
    /// Only a slot holding an item becomes active; a change refreshes the stats.
    void setActiveWeaponSlot(std::int32_t slot);
    /// -1 with a warning for a slot outside 0..9.
    std::int32_t getSlotUsageMode(std::int32_t slot) const;
    /// For the controlled character in combat the play view's combat hint
    /// follows the new mode.
    void setSlotUsageMode(std::int32_t slot, std::int32_t mode);
    const String& getCombatProfile() const { return mCombatProfile; }
    void setCombatProfile(const char* name) { mCombatProfile = String(name ? name : ""); }
    bool isInvincible() const { return mInvincible; }
    void setInvincible(bool value) { mInvincible = value; }
    bool isNeverHostile() const { return mNeverHostile; }
    void setNeverHostile(bool value) { mNeverHostile = value; }
    /// What the character's marker gives it: the dialogue and bark names,
    /// whether its item list is finite, the dialogue start script and skin.
    const String& getDialogueName() const { return mDialogueName; }
    void setDialogueName(const String& name) { mDialogueName = name; }
    const String& getBarkName() const { return mBarkName; }
    void setBarkName(const String& name) { mBarkName = name; }
    bool isItemListFinite() const { return mItemListFinite; }
    void setItemListFinite(bool finite) { mItemListFinite = finite; }
    const String& getDlgStartScript() const { return mDlgStartScript; }
    void setDlgStartScript(const String& script) { mDlgStartScript = script; }
    std::int32_t getSkinNumber() const { return mSkinNumber; }
    void setSkinNumber(std::int32_t skin) { mSkinNumber = skin; }
    const char* getPortrait() const { return mPortrait; }
    /// Cut to 31 characters.
    void setPortrait(const char* portrait);
    String getPortraitPath() const;
    std::vector<std::pair<std::int32_t, std::int32_t>>& getPersonalRelations() { return mPersonalRelations; }
    CInvItem& getLastAmmo() { return mLastAmmo; }
    CivilAiAwareness& getCivilAi() { return mCivilAi; }
    CombatState& getCombatState() { return mCombatState; }
    const CombatState& getCombatState() const { return mCombatState; }
    /// The marker tile and facing a saved game keeps for the unit.
    TilePos& getMarkerTile() { return mMarkerTile; }
    float getMarkerFacing() const { return mMarkerFacing; }
    void setMarkerFacing(float facing) { mMarkerFacing = facing; }
    std::vector<TilePoint>& getMovePath() { return mMovePath; }
    FullMapPath& getFullMapPath() { return mFullMapPath; }
    /// Passable tiles, at most 5, in a straight line from the character's
    /// tile, by direction code; the combat AI fills them.
    std::int32_t getFreeSpace(std::int32_t code) const
    {
        return code >= 0 && code < 8 ? mFreeSpace[code] : 0;
    }
    void setFreeSpace(std::int32_t code, std::int32_t count)
    {
        if (code >= 0 && code < 8)
            mFreeSpace[code] = count;
    }
    /// The script object a loaded game brought, until a unit adopts it.
    SimObject* getLoadedAiData() const { return mSpareProxy; }
    void setCivilAiNames(const char* scheme, const char* function, const char* signalFunction);

    // ---- Database record ----------------------------------------------------------
    static std::int32_t getBaseVersion() { return BaseVersion; }
    /// Writes the base record in the current layout.
    bool saveBaseToDB(Stream& stream) const;
    /// Reads one base record of the given layout version; false on a short
    /// record or an impossible item count, the character then left as it was.
    /// The reason goes to reason when given (its caller names the file),
    /// else to a warning.
    [[nodiscard]] bool loadBaseRecord(Stream& stream, std::uint32_t version, const char** reason = nullptr);
    /// Finds the id in the database files and reads its record.
    bool loadBaseFromDB(std::int32_t id);
    enum DbFileResult : std::int32_t
    {
        NotInFile = -1,
        Damaged = 0,
        Found = 1,
    };
    /// One database file's part of the search: its index walked for the id
    /// and the record read from the offset found.
    std::int32_t loadBaseFromDbFile(Stream& stream, const char* path, std::int32_t id);

    // ---- Stats and skills ---------------------------------------------------------
    void recalcStats();
    void refreshStats();
    void setSkillValue(std::int32_t skill, std::int32_t value);
    std::int32_t getWeaponSynergy(std::int32_t weaponSkill) const;
    std::int32_t getBestWeaponSkill() const;
    static std::int32_t getWeaponStat(std::int32_t weaponClass);
    std::int32_t getWeaponStatValue(std::int32_t weaponClass) const;
    std::int32_t calcInitiative(std::int32_t hint);
    void applyIntBonusToSp(std::int32_t earned);
    void exportStatsAndSkills(const char* scriptNamespace) const;
    std::int32_t getMaxHP() const;
    std::int32_t getMaxAP() const;
    void spendAP(std::int32_t cost);

    // ---- Inventory and equipment ----------------------------------------------------
    /// The inventory this character uses: a party member's is the player
    /// character's. Never null.
    const ItemList* getInventoryConst() const;
    ItemList* getInventoryInUse() { return const_cast<ItemList*>(getInventoryConst()); }
    bool invCheckItemCompatibility(bool toInventory, std::int32_t toIndex, bool fromInventory,
                                   std::int32_t fromIndex, const CInvItem& item);
    CInvItem* getActiveWeapon(bool shieldCounts, std::int32_t* slotOut = nullptr);
    CInvItem* getShield(std::int32_t* slotOut = nullptr);
    static const std::vector<std::int32_t>& getWeaponSlots();
    static const std::vector<std::int32_t>& getHandSlots();
    static bool isWeaponSlot(std::int32_t slot);

    // ---- Chance formulas -----------------------------------------------------------------
    /// The defence a victim answers an attack with; ties block.
    struct DefenseResult
    {
        bool useDodge = false;
        std::int32_t defense = 0;
        std::int32_t dodge = 0;
        std::int32_t block = 0;
    };
    /// The script formula's chance that attacker hits victim with the
    /// attack from tile (fromX, fromY) (-1, -1 for its own), and whether the
    /// victim dodges. 0 with a warning without a victim or a weapon.
    static void getChanceToHit(CCharacter* attacker, CCharacter* victim, std::int32_t attackIndex,
                               std::int32_t& chance, bool& useDodge, std::int32_t fromX = -1,
                               std::int32_t fromY = -1, const CInvItem* weapon = nullptr);
    void calcDefense(DefenseResult& result, bool ranged, bool exportStats, bool hint);
    void setThcAttackerWeaponVars(const CInvItem* weapon, std::int32_t skill);
    /// Per free neighbouring tile on the own floor.
    std::int32_t getMobilityBonus() const;
    /// The largest armour penalty of the items worn where they count.
    std::int32_t getArmorPenalty() const;

    // ---- Weapon reach -------------------------------------------------------------------
    /// The active weapon slot's weapon or shield, else the first in the hand
    /// slots; its slot in slotOut (-1 without one).
    CInvItem* getWeaponInHand(std::int32_t* slotOut = nullptr);
    /// Whether the attack counts as melee for that item.
    static bool isMeleeAttack(const CInvItem& weapon, std::int32_t attack);
    /// Attack -1 chooses one: a given weapon not in hand its first allowed
    /// attack, else the hand slot's usage mode. No weapon: the one in hand.
    bool reachesWithWeaponDist(const TilePos& target, const TilePos& from, std::int32_t attack,
                               const CInvItem* weapon = nullptr);
    bool reachesWithWeapon(const TilePos& target, std::int32_t attack, const CInvItem* weapon = nullptr);
    /// The reach test plus a clear line of fire to the enemy.
    bool reachesWithWeaponDistCol(CCharacter* enemy, const TilePos& from, std::int32_t attack,
                                  const CInvItem* weapon = nullptr);
    bool reachesWithWeaponCol(CCharacter* enemy, std::int32_t attack, const CInvItem* weapon = nullptr);
    /// From the own tile, the line of fire to the tile passing through the
    /// ignored character's unit.
    bool reachesWithWeaponDistColExChar(const TilePos& target, CCharacter* ignore, std::int32_t attack,
                                        const CInvItem* weapon = nullptr);

    // ---- Creature rules -------------------------------------------------------------
    bool creatureIsBolasApplicable() const;
    bool creatureIsPushApplicable() const;
    bool creatureIsPoisonApplicable() const;
    bool creatureIsRunningFromFire() const;
    bool creatureIsWalkingOnly() const;
    bool creatureIsAttackEffectApplicable(std::int32_t effect) const;
    void setCreatureType(std::int32_t type) { mCreatureType = type; }
    /// The character the combat AI aims at now, or null.
    CCharacter* getCombatTarget() const;
    void setCombatTarget(std::int32_t characterId) { mCombatAi.plannedTargetId = characterId; }
    /// A turn toward the world point: mode 0 stops a walk first (the
    /// character stays on its tile), 1 always queues it, 2 only when no walk
    /// leads the queue; another mode queues nothing. Plants and the dead
    /// never turn.
    void rotateTo(float worldX, float worldY, std::int32_t mode = 1);

    // ---- Walking hooks of the combat rules --------------------------------------------
    /// True when a reaction the walk drew waits at the character's tile.
    bool checkTileEvents() { return hasMovementEventHere(); }
    /// Handles the first reaction waiting at the character's tile.
    void combatThinkEvents();
    /// The enemy that threatens the character most (the threat list is
    /// rebuilt and ranked first); null when none ranks above -1.
    CCharacter* combatGetThreat();
    /// Uses a map object or meets a character's unit now: doors,
    /// teleporters, containers, traps and characters.
    virtual void doInteract(SimObject* target);
    /// The smooth path from the tile path: the tiles where the walking
    /// direction turns, the kept tiles walked over, and the last tile.
    void buildSmoothPath();
    /// Searches a path to the tile and queues the walk along it. The path
    /// search's answer: 1 or 2 a walk was set (2 ends near the tile), 3
    /// already there, 0 or -1 none; 0 also for a walk refused out of turn.
    std::int32_t MoveTo(const TilePos& tile, const MoveOptions& options);
    std::int32_t MoveTo(const TilePos& tile) { return MoveTo(tile, MoveOptions()); }
    /// The world point's tile on the character's floor.
    std::int32_t MoveTo(float worldX, float worldY);
    static bool isWalkAnswer(std::int32_t answer) { return answer == 1 || answer == 2; }
    /// The player's walk order to a tile of the own floor, through its
    /// centre: MoveTo's answer.
    std::int32_t moveToTile(std::int32_t x, std::int32_t y);
    /// The player's attack order: a character, or a tile (-1s for none),
    /// and the direction toward a valid tile (0 otherwise). The combat
    /// behaviour carries it out.
    void setAttackTarget(CCharacter* target, const TilePos& tile);
    /// Walks the given tile path; true when a walk was queued or the one
    /// under way redirected. In combat a walk under way is not redirected.
    bool MoveByPath(const std::vector<TilePoint>& path);
    /// Turns toward the angle (degrees from +y about the vertical axis), or
    /// by the angle from the unit's facing; both stop a walk first.
    void rotateToAngle(float degrees);
    void rotateBy(float degrees);
    /// Walks or runs by the conditions, the run switch and the fight; a
    /// knockdown's fixed move state stays.
    void updateMoveState();
    /// While above 0 the character only walks.
    std::int32_t mForcedWalkCounter = 0;
    /// Whether a walk of the controlled character must wait: combat runs
    /// and its turn has not begun or belongs to another.
    bool isWalkRefusedOutOfTurn() const;
    /// Cleared by a caller right before one order that wants an uncut path
    /// or no steering around interrupts; every order sets them again.
    bool mCutPathToAP = true;
    bool mAvoidInterrupts = true;
    bool mWalkBackwards = false;
    bool mKeepTileCentre = false;
    /// A combat walk's path cut to the action points and steered around
    /// interrupt tiles while no detour costs more; false when nothing is
    /// left to walk.
    bool secureCombatPath();
    std::vector<std::int32_t> getCombatTargetIds() const;
    void removeCombatTarget(std::int32_t characterId);
    std::vector<std::pair<std::int32_t, std::int32_t>>& getCombatTargets() { return mCombatTargets; }

    // ---- Status-effect accessors -------------------------------------------------------
    bool isCrippled() const { return mCombatState.crippledTurns > 0; }
    bool isImmobilized() const { return mCombatState.immobilizedTurns > 0; }
    bool isChoking() const { return mCombatState.chokingTurns > 0; }
    bool isNetted() const { return mCombatState.nettedTurns > 0; }
    bool isImpaled() const { return mCombatState.impaledTurns > 0; }
    bool isKnockedDown() const { return mCombatState.knockdownTurns != 0; }
    bool isPoisoned() const { return !mCombatState.poison.empty(); }
    bool canDodge() const;
    bool canBlock() const;
    void setKnockdownTurns(std::int32_t turns) { mCombatState.knockdownTurns = turns; }
    void setKnockdownAnim(std::int32_t value) { mCombatState.knockdownAnim = value; }
    void setImpaledTurns(std::int32_t turns) { mCombatState.impaledTurns = turns; }
    void setBolasFlag(bool head) { mCombatState.bolasHead = head; }
    bool getBolasFlag() const { return mCombatState.bolasHead; }
    void setSlowedTurns(std::int32_t turns) { mCombatState.slowedTurns = turns; }
    /// A living character's status icons follow; a net also changes its model.
    void setCrippledTurns(std::int32_t turns);
    void setImmobilizedTurns(std::int32_t turns) { mCombatState.immobilizedTurns = turns; }
    void setChokingTurns(std::int32_t turns) { mCombatState.chokingTurns = turns; }
    void setNettedTurns(std::int32_t turns);
    void addBleeding(std::int32_t damage, std::int32_t turns, std::int32_t attackerId);
    void addSuccessfulDefence() { ++mCombatState.successfulDefences; }
    void addDamageDealt(std::int32_t damage) { mCombatState.damageDealt += damage; }
    void addApPenalty(std::int32_t points) { mCombatState.apPenalty += points; }
    /// The follow-up flag is the pending reaction; its kind says what the
    /// blow does to its victim (1 interrupt, 2 attack of opportunity).
    void setFollowUp(std::int32_t kind)
    {
        mCombatState.reactionPending = true;
        mCombatState.reactionKind = kind;
    }
    void setFollowUpDouble(std::int32_t kind) { setFollowUp(2 * kind); }
    bool hasFollowUp1() const { return mCombatState.reactionPending && mCombatState.reactionKind == 1; }
    bool hasFollowUp2() const { return mCombatState.reactionPending && mCombatState.reactionKind == 2; }
    bool getFollowUpFlag() const { return mCombatState.reactionPending; }
    void setFollowUpFlag(bool value) { mCombatState.reactionPending = value; }
    void setTurnMark(std::uint8_t mark) { mCombatState.turnMark = mark; }
    /// The character does nothing more this turn.
    void endActions() { mCombatState.lostTurn = true; }
    /// The object the character acts on, with its tile and the direction
    /// code toward that tile (0 when the tile is off the map); null, tile
    /// (-1, -1, -1) and 0 when none.
    SimObject* getInteractionTarget() const;
    const TilePos& getInteractionTile() const { return mInteractionTile; }
    std::int32_t getInteractionDirection() const { return mInteractionDirection; }
    void setInteractionTarget(SimObject* object, const TilePos& tile);
    void clearInteractionTarget();
    bool isInCombat() const { return mCombatState.inCombat; }
    void setInCombat(bool value) { mCombatState.inCombat = value; }

    /// What a planned action may change and must be able to undo.
    struct Snapshot
    {
        std::int32_t hitPoints = 0;
        std::int32_t actionPoints = 0;
        CombatState combatState;
        ItemList equipment;
        bool hasInventory = false;
        ItemList inventory;
    };
    Snapshot saveSnapshot(bool withInventory) const;
    void restoreSnapshot(const Snapshot& snapshot);

    // ---- Party and body lookups ---------------------------------------------------------
    /// The living characters of this character's party other than except.
    std::vector<CCharacter*> getOtherPartyMembers(const CCharacter* except) const;
    /// This character's place among the controlled character's other party
    /// members; -1 when it is not one of them.
    std::int32_t getFormationIndex() const;
    /// The unit of every dead character within the loot distance.
    std::vector<RTSUnit*> getCharsInLootDistance() const;
    /// The idle animation's state and value.
    std::pair<std::int32_t, std::int32_t> getIdleAnimState() const;

    // ---- Script-facing services -------------------------------------------------------
    /// Debug outcomes queued for the next weapon-passive, opportunity and
    /// defensive rolls; rolls, damage and criticals follow. First in, first
    /// taken; a few at most, and empty (costing nothing) in every character
    /// a script did not queue them for.
    std::vector<bool> mNextWeaponPassive;
    std::vector<bool> mNextOpportunity;
    std::vector<bool> mNextDefensive;
    std::vector<std::int32_t> mNextRoll;
    std::vector<std::int32_t> mNextDamage;
    std::vector<bool> mNextCritical;
    std::int32_t mCombatTargetPriority = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> mPerTargetPriorities;

    void exportToScriptObject() const { exportToScriptObjectAs(""); }
    void exportToScriptObjectC() const { exportToScriptObjectAs("c_"); }
    void dump() const;
    /// Whether the player may let this character wait in the current turn.
    bool isWaitAllowed() const;
    /// The wait command: when allowed, the character acts last in this turn
    /// and the turn passes on. Not allowed, nothing happens.
    void waitTurn();

    bool mAiAnalyzed = false;

    // ---- Combat values, status effects, hits and deaths --------------------------------
    /// The damage range of the attack with the weapon (the one in hand when
    /// null); (0, 0) without a weapon or attack. Fills the hit's effect
    /// fields when given.
    void getDamageOutput(std::int32_t attackIndex, std::int32_t& minDamage, std::int32_t& maxDamage,
                         const CInvItem* weapon = nullptr, HitData* hit = nullptr,
                         const CCharacter* victim = nullptr);
    std::int32_t getDamageReduction(std::int32_t attackIndex, bool shieldCounts);
    void getBodyAndHeadReduction(std::int32_t& body, std::int32_t& head) const;
    std::int32_t getVsCritical(std::int32_t attackIndex);
    void getVsCriticalParts(std::int32_t& armour, std::int32_t& shield, std::int32_t& helmet,
                            std::int32_t& natural);
    float getWeight() const;
    /// The script's carrying capacity, or 25 per strength point plus 25.
    float getMaxWeight() const;

    /// The critical formula's chance; 0 with a warning without a weapon,
    /// victim or attack.
    static std::int32_t getChanceToCritical(CCharacter* attacker, CCharacter* victim,
                                            std::int32_t attackIndex, const CInvItem* weapon = nullptr);
    void setCsAttackerVars(const CInvItem* weapon);
    /// 0..100, except a shield's, which follows strength alone.
    std::int32_t getChanceToWeaponPassiveEffect(std::int32_t attackIndex, const CInvItem* weapon = nullptr);
    /// The chance this character's armour piece is damaged by the blow.
    std::int32_t getArmourDamageChance(const CInvItem& weapon, const AttackData* attack, const HitData* hit,
                                       bool log);
    std::int32_t getElevationBonus(std::int32_t floor) const;

    // Equipment changes and reloading.
    std::int32_t getActiveSlotUsageMode() const;
    /// The slot's item's first allowed attack; -1 without a weapon or shield.
    void setAllowedUsageModeForSlot(std::int32_t slot);
    std::int32_t getDefaultSlot(const CInvItem& item) const;
    /// Moves an item between the inventory and a slot, or between slots;
    /// a two-handed weapon empties the other main hand.
    void placeItemInSlot(bool unequip, std::int32_t slot, bool fromInventory, std::int32_t otherIndex,
                         const CInvItem& item);
    void clearSlot(std::int32_t slot);
    /// One piece of the inventory entry into the slot (-1: its default one).
    bool _equipInvItem(std::int32_t inventoryIndex, std::int32_t slot, bool keepModel);
    void equipItem(const CInvItem& item, std::int32_t slot, bool keepModel);
    void _unequipInvItem(std::int32_t slot);
    void unequipItemSlot(std::int32_t slot);
    std::int32_t getInventoryAmmoCount(const CInvItem* ammo) const;
    /// The rounds loaded into the slot's weapon; 0 when nothing could be.
    std::int32_t reloadWeapon(const CInvItem& ammo, std::int32_t slot, bool takeFromInventory);
    void reloadWeaponWith(std::int32_t ammoKind, std::int32_t metal, std::int32_t slot);
    /// False when there is no weapon in hand or no ammunition to load.
    bool reloadWeaponAuto();
    /// Empties a crossbow's magazine into the inventory.
    void unloadWeapon(std::int32_t extIndex);

    // Using items: 1 when the item was used.
    std::int32_t useItem(std::int32_t extIndex, CInvItem* target = nullptr);
    bool onPotionUsed(const CInvItem& potion, CInvItem* target = nullptr);
    bool canUseItem(const CInvItem& item) const;
    /// The target, or the weapon in hand, sharpened by the party's best crafter.
    bool sharpenWith(const CInvItem& whetstone, CInvItem* target);

    // Status effects: each step ages one effect at a turn start; the damage
    // steps hit the character and handle a death they cause at once.
    void processPoison();
    void processAntidote();
    void processBleeding();
    void processBurning();
    void processKnockdown(bool turnStart);
    void processSlowed();
    void processCrippled();
    void processImpale();
    void processNetted();
    void processImmobilize();
    void processChoking();
    void processApPenalty();
    void processBerserk();
    void processNeurostimulant();
    /// Kinds 6 to-hit, 7 block, 8 dodge.
    void checkPenalty(std::int32_t kind);
    void processRegeneration();
    /// A character that is not the controlled one holding its shield
    /// active while a weapon slot holds a weapon makes that slot active.
    void checkActiveWeaponSlot();
    /// The effect steps of a turn start, in their fixed order.
    void processTurnStart();

    // Hits and deaths. onHit never kills: the caller runs onDeath when the
    // hit points fell to 0 or less.
    void onHit(HitData& hit, bool playReaction);
    void onDeath(HitData& hit, bool playAnimation, const String& deathAnimation);
    void combatDoArmorDamage(std::int32_t slot, std::int32_t amount);
    void combatAddPenalty(std::int32_t type, std::int32_t amount, std::int32_t turns);
    std::int32_t combatGetPenalty(std::int32_t type) const;
    /// The active weapon goes into the inventory and its slot is emptied.
    void disarm();
    /// Knocks the character down for the turns, away from the origin;
    /// nothing while it lies already.
    void Knockdown(const Point3F& origin, bool fromFront, std::int32_t distance, std::int32_t turns);
    /// Strikes back at attacker with the active weapon after a dodge: the
    /// character becomes the acting one for one counterattack.
    void counterAttack(CCharacter& attacker);
    /// Aims the current area attack at the character on its tile number
    /// victimIndex; no victim when the tile holds none.
    void setAreaAttackVictim(std::int32_t victimIndex);
    /// The attack this character is carrying out, or null; not owned.
    AttackObject* getCurrentAttack() const { return mCurrentAttack; }
    void setCurrentAttack(AttackObject* attack) { mCurrentAttack = attack; }
    AttackObject* mCurrentAttack = nullptr;

    // ---- Equipment by id, reloading a crossbow, inventory queries, hit records ----
    /// The first inventory entry with the id and property 16, into its default slot.
    void equipItem(std::uint32_t itemId, std::int32_t property16);
    /// The first slot holding the id, or an equal item, is emptied into the inventory.
    void unequipItem(std::uint32_t itemId);
    void unequipItem(const CInvItem& item);
    /// Whether an equipment slot, or else the inventory, holds such an item.
    bool hasRangedWeapon() const;
    bool hasRangedOrThrowingWeapon() const;
    bool hasMeleeWeapon() const;
    bool hasShield() const;
    bool hasThrowingWeapon() const;
    /// Loads one crossbow, from the inventory (an index) or a slot, with the
    /// inventory's ammunition entry; a stack gives up one crossbow for it.
    /// The rounds loaded.
    std::int32_t reloadWeaponXbow(std::int32_t crossbowIndex, bool crossbowInInventory,
                                  std::int32_t ammoIndex);
    /// Fills the hit record of this character as the victim of the attack.
    void gatherHitInfo(HitData& hit, AttackObject& attack);

    /// Whether the speaking delay has passed since the last speech and the
    /// character is not kept silent.
    bool canSpeak() const;
    void markSpoken();
    /// A random phrase of the type, as a bark over the character's unit.
    void SayPhraseType(const char* phraseType);
    /// A random entry of the phrase array (a "$" is put in front when
    /// missing) over the character's unit; an empty array is reported.
    void SayPhrase(const char* phraseName);
    /// The text over the character's unit and, as "<name> says: "<text>"",
    /// in the text box.
    void sayLine(const char* text);
    /// The text over the character's unit and as a log line.
    void say(const char* text);
    /// SayPhraseType when the chance (a percentage in the named global,
    /// else fallback) comes up; whether it did.
    bool barkWithChance(const char* chanceName, std::int32_t fallback, const char* phraseType);
    /// The good-attack and pain barks of a landed hit.
    void sayHitBarks(const HitData& hit);
    /// The clock of the last speech; speech mode 1 keeps the character silent.
    std::uint32_t mLastSpeechTime = 0;
    std::int32_t mSpeechMode = 0;

    // ---- Relations, detection and the enemy lists --------------------------------
    /// -2 hostile, -1 unfriendly, 0 neutral, 1 friendly, 2 allied: the
    /// factions (not counted for the player's party) plus the personal
    /// attitude, hostile outright for an enemy of this character's party.
    std::int32_t getFactionRelationsWith(const CCharacter& other) const;
    /// Attitudes lie in -10..10; an entry of 0 is removed.
    void setAttitude(std::int32_t characterId, std::int32_t value);
    /// Down by 10 (a new entry starts at -10); an entry of exactly 10 goes.
    void lowerAttitude(std::int32_t characterId);
    std::int32_t getAttitude(std::int32_t characterId) const;
    /// The civil AI's look at the controlled character: detection points
    /// from the scripts raise or lower the proximity; a hostile at 100
    /// starts combat, others turn toward and greet the intruder.
    void feelProximity();
    std::int32_t getProximity() const { return mCivilAi.value; }
    void setProximity(std::int32_t value) { mCivilAi.value = value; }

    /// Not null, not this one, and an enemy of this character's party or
    /// hostile by relation.
    bool combatIsEnemy(const CCharacter* other) const;
    /// Rebuilds the enemy list (a master whose fighters live has none) or
    /// the threat list from the living characters, priorities 0.
    void combatUpdateEnemies(bool forThreats);
    /// Each entry's priority from the script's getEnemyPriority, which reads
    /// the $pri_attacker:: and $pri_victim:: facts set for it; an answer
    /// that is no finite number counts 0. A threat on another floor loses 100.
    void combatSetEnemyPriorities(bool forThreats);
    /// Sets the combat target: a kept one, else the living enemy of highest
    /// priority not known unreachable (ties: the first pushed), else the
    /// first unreachable one on this floor (not for plants).
    bool combatChooseTarget();
    /// How many living characters are enemies; 0 for a master whose party's
    /// fighters live. With log each is reported.
    std::int32_t countEnemies(bool log) const;
    /// The victim's side of an attack: outside combat its attitude toward
    /// the attacker falls and it joins combat; its party marks the attacker.
    void onAttacked(CCharacter* attacker);
    /// The same reaction to an aggressor, when neither side is removed.
    void onAggression(CCharacter* aggressor);
    /// The enemy list cut to the enemies within sight distance and on the
    /// line of sight; empty for a character without a body on the map.
    void updateVisibleEnemies();
    /// Clears what the combat AI keeps for one turn; a reaction keeps the
    /// turn's own bookkeeping (taken, special weapon, waiting, saved points).
    void resetTurnAiState(bool reacting);
    std::vector<EnemyEntry> mEnemyList;
    std::vector<EnemyEntry> mThreatList;
    std::vector<std::int32_t> mUnreachableTargets;
    std::int32_t mKeptTargetId = -1;
    bool mApproachDirect = false;
    /// The time stamps of the last turn toward an intruder and the last walk
    /// toward it (game clock, ms).
    std::uint32_t mLastNoticeTime = 0;
    std::uint32_t mLastApproachTime = 0;

private:
    bool hasItemOfKind(bool (*kind)(const CInvItem&)) const;

public:
    // ---- Knockdown flight ----------------------------------------------------------
    /// How the unit moves: 0 walk, 1 run, 2 fixed by a knockdown's flight.
    static constexpr std::int32_t MoveStateFixed = 2;
    std::int32_t getMoveState() const { return mMoveState; }
    /// Where a push from the origin over the fly length (tiles) lands: the
    /// last passable tile stepping from this tile away from the origin,
    /// this tile when the first step is blocked or nothing pushes.
    TilePoint findKnockdownLanding(const Point3F& origin, std::int32_t flyLength) const;

    // ---- AI steps of the unit's tick ---------------------------------------------------
    /// The civil AI's step out of combat and the combat AI's step in it
    /// (qv/character/characterAi.cpp). The civil step delivers the queued AI
    /// signals, runs the civil script or one civil command, keeps party
    /// members following and lets the idle grumble.
    void civilAiUpdate();
    /// In combat only the character whose turn it is steps: it opens its
    /// turn, finishes a reaction or a cut move, else runs its tactics, and
    /// passes the turn on when it is finished.
    void combatAiUpdate();
    /// Simulation time (ms) of the last AI step.
    std::uint32_t mLastAiTime = 0;
    /// While above 0 an effect keeps the character's weapons put away.
    std::int32_t getWeaponsAwayCounter() const { return mWeaponsAwayCounter; }
    std::int32_t mWeaponsAwayCounter = 0;

    // ---- The combat AI: step, turn start and end, tactics, movement, the
    // attack-mode choice and the analyzer (qv/character/characterAi.cpp,
    // characterAiAnalyzer.cpp, qv/combat/combatTactics*.cpp,
    // combatMovement.cpp, attackModeChoice.cpp).
    /// One AI step when the AI is on and more than 333 ms passed since the last.
    void aiTick();
    /// The designers' tuning globals are read once per run, at their first
    /// use, and kept: a text (empty when absent), or a number (fallback
    /// when absent or empty). The game controller forgets them as it is
    /// made and ends; a test that changes one forgets them too.
    static String tuningTextOnce(const char* name);
    static std::int32_t tuningIntOnce(const char* name, std::int32_t fallback);
    static void forgetAiSettings();
    void combatStartTurn();
    /// Ends the turn when it is finished and the unit idle; hands a
    /// reaction back to the character whose turn it is.
    void combatEndStep();
    /// One decision each; they report through the finished flag and the
    /// unit commands they queue.
    void combatThinkTactics();
    void combatPlantThinkTactics();
    void combatSpecterCombatThinkTactics();
    void combatWormThinkTactics();
    /// The facts about combatTarget and the retreat facts (which need it).
    void combatAnalyzeTarget();
    void combatFindRetreatDir();
    /// True when the character may attack from where it stands now.
    bool combatMove();
    bool combatWormMove();
    void combatApproachDirect();
    /// The tile steps (1 or 2) away from the enemy; the own tile when none.
    TilePoint getRetreatTile(const CCharacter& enemy, std::int32_t steps);
    bool canKeepSpearDistance();
    /// Candidate attacks in order; a null target is combatTarget, a null
    /// weapon the fighting weapon.
    std::vector<std::int32_t> combatGetAvailablePriorityAttacksVec(CCharacter* target, CInvItem* weapon);
    std::vector<std::int32_t> combatGetAvailableWeaponExclusiveAttacksVec(CCharacter* target,
                                                                          CInvItem* weapon);
    std::vector<std::int32_t> combatGetAvailableNormalAttacksVec(CCharacter* target, CInvItem* weapon);
    /// The first attack of the list the budget pays for; -1 none.
    static std::int32_t firstAffordableAttack(const std::vector<std::int32_t>& attacks, std::int32_t budget,
                                              const CInvItem& weapon);
    /// Writes this character's AI values into the script panel "AI_Analyzer".
    void updateAIAnalyzer();
    /// Whether attack is the first of the table with one of the aimed tags.
    static bool isAimedAttack(std::int32_t attack);
    /// The worm's pick: a plain attack, or on an odd draw an area attack
    /// along the target's row or column that hits no other worm.
    bool wormSelectAttack(const CInvItem& weapon, CCharacter* target, std::int32_t slot);
    /// The melee and ranged halves of combatMove: each fills the path to
    /// walk or the tile to go to ((-1, -1) none).
    void meleeApproach(const std::vector<TilePoint>& path, CCharacter& target, std::int32_t attackCost,
                       std::int32_t range, std::int32_t enemyReach, bool reachesFromBack,
                       std::vector<TilePoint>& result, TilePoint& destination);
    void rangedApproach(CCharacter& target, CInvItem& weapon, std::int32_t attack, std::int32_t attackCost,
                        std::vector<TilePoint>& result, TilePoint& destination);
    /// The common base's query of the weapon in hand, which its line-of-fire
    /// tests use when no weapon is given.
    const CInvItem* getActiveWeapon(bool countShields) const override
    {
        return const_cast<CCharacter*>(this)->getActiveWeapon(countShields, nullptr);
    }
    bool mTurnTaken = false;
    bool mTargetHasShield = false;
    bool mTargetMeleeOnly = true;
    bool mTargetUnarmed = true;
    bool mTargetApAtLeastMine = false;
    std::int32_t mRetreatDir = -1;
    bool mAttackModeSelected = false;
    bool mEquipApPending = false;
    // ---- End of the combat AI.

    // ---- The AI's reload ------------------------------------------------------------
    /// Loads the active bow (bowShot) or empty crossbow (!bowShot) with the
    /// arrow kind the combat profile wants against the target's protection.
    /// enough turns false when the crossbow's reload cannot be paid.
    void reloadWeaponAI(bool& enough, bool bowShot);
    CombatAiState& getCombatAi() { return mCombatAi; }
    /// The protection of the target's body armour, noted by the AI's target
    /// analysis before each decision.
    std::int32_t mTargetArmourDR = 0;
    /// Set when the AI found no ammunition to load.
    bool mOutOfAmmo = false;

    // ---- Attacks carried out, reactions, interaction and the AI's kit
    // (qv/combat/characterAttack.cpp, characterReactions.cpp,
    // characterInteraction.cpp, characterBestWeapon.cpp,
    // characterWeaponChoice.cpp, characterPotions.cpp).
    /// Pays for and queues the chosen attack on combatTarget (or targetTile).
    /// attacked is false only when the attack cannot be paid or is unknown
    /// for a character that is not controlled.
    void combatAttack(bool& attacked);
    /// The active weapon goes into the inventory, the AI chooses again.
    void dropActiveWeapon();
    /// Sets currentAttack and the weapon slot's usage mode: a reaction's
    /// attack, the controlled character's slot usage mode, or the AI's
    /// choice within its action points (qv/combat/attackModeChoice.cpp).
    /// False when no attack fits.
    bool combatSelectAttackMode();
    /// The attack a reaction of reactionKind makes with the weapon; -1 none.
    std::int32_t getReactionAttack(const CInvItem& weapon) const;
    /// No combat target, no target tile, area direction 0.
    void clearCombatTarget();
    /// The chance of this character's attack of opportunity on the victim
    /// leaving tile; 0 none. Without preview the roll decides (chance or 0)
    /// and the count of attacks on the victim rises.
    std::int32_t opportunityOdds(CCharacter& victim, const TilePoint& tile, bool preview);
    /// The chance of this spear holder's interrupt on the victim entering tile.
    std::int32_t interruptOdds(CCharacter& victim, const TilePoint& tile, bool preview);
    /// Rolls the reactions of the current path into mMovementEvents.
    void scanPathForInterrupts();
    /// The same rules as a preview that rolls nothing.
    PossibleInterrupts getPossibleInterruptTiles(const TilePoint& start, const std::vector<TilePoint>& path);
    /// The path's cost with the move-cost factor, each tile on which an
    /// enemy could interrupt adding 4 while the walk steers around them
    /// (or when countDangers says so).
    std::int32_t getSafePathCost(const TilePoint& start, const std::vector<TilePoint>& path);
    std::int32_t getSafePathCost(const TilePoint& start, const std::vector<TilePoint>& path,
                                 bool countDangers);
    bool hasMovementEventHere();
    /// This character reacts on the victim: it becomes the acting combat
    /// character with exactly its attack's action points. False without a
    /// weapon or a fitting attack.
    bool startReaction(CCharacter& victim);
    /// Whether the object can be used from where the character stands;
    /// point is the clicked point unless every coordinate is FLT_MIN.
    bool isReachingToInteract(SimObject* object, const Point3F& point);
    /// Walks to where the object can be used and queues the use on arrival.
    /// A walk the search gave up on says "msg_too_far" and queues nothing.
    void moveToInteract(SimObject* object);
    /// Walks toward the trap, stopping on the last tile before it; false
    /// when no walk was queued.
    bool walkToTrap(TrapObject& trap);
    /// Walks to the nearest place from which the active weapon reaches the
    /// foe: 1 walking, 0 already there, -1 no such place to be had.
    std::int32_t walkToWeaponReach(CCharacter& foe);
    /// The trap of a door, container or trap object: found, fired or disarmed.
    void handleTrap(TrapRecord& trap, SimObject* owner);
    /// The best weapon under the query as an extended index; NoItem none.
    std::int32_t findBestWeapon(const WeaponQuery& query);
    /// The helmet whose protection is closest to the body armour's less 2.
    std::int32_t findBestHelmet() const;
    /// The living enemies within the distance the weapon in hand reaches.
    std::int32_t countEnemiesInReach(std::int32_t maxDistance);
    std::int32_t combatChooseWeapon();
    std::int32_t combatSelectSpecWeapon(std::int32_t choice);
    void combatEquipWeapon(std::int32_t extIndex, bool& ok, bool& apPending);
    void combatSelectArmor(bool& ok, bool& apPending);
    /// Queues at most one potion: antidote, healing, berserk, neurostimulant.
    bool combatUsePoiton();
    bool combatQueuePotion(std::int32_t extIndex);
    bool combatPotionPaysOff(std::int32_t extIndex);
    /// The active slot's weapon, else the first weapon of the weapon slots.
    CInvItem* getFightingWeapon(std::int32_t* slotOut = nullptr);
    /// Lines of fire aim by the item database's record of the weapon: its
    /// class, its first allowed attack and its animation and model words.
    bool getWeaponAim(const CInvItem& weapon, WeaponAim& aim) const override;

    std::int32_t mCurrentAttackIndex = -1;
    TilePos mTargetTile{-1, -1, -1};
    std::int32_t mAreaAttackDir = 0;
    std::int32_t mAreaVictimCount = 0;
    std::vector<std::int32_t> mAttacksThisTurn;
    bool mSpecialWeaponUsed = false;
    bool mActionWeaponSelected = false;
    bool mActionArmorSelected = false;
    bool mActionWeaponNotAvailable = false;
    bool mTargetChosen = false;
    /// What the tactics found out about the target before the choice.
    bool mCornered = false;
    bool mTargetHasRanged = false;
    std::int32_t mTargetDistance = 0;
    std::vector<MovementEvent> mMovementEvents;
    /// Attacks of opportunity rolled against each victim (by id) this turn.
    std::vector<std::pair<std::int32_t, std::int32_t>> mOpportunityCounts;
    bool mWaitingTurn = false;
    std::int32_t mSavedAP = 0;
    bool mSteppedBack = false;
    /// The attack this character prepares and its unit plays out.
    std::shared_ptr<AttackObject> mOwnAttack;
    // ---- End of attacks carried out, reactions, interaction and the AI's kit.

private:
    void exportToScriptObjectAs(const char* prefix) const;
    static bool readSkillRow(Stream& stream, std::uint32_t version, std::int32_t (&raw)[SkillCount]);
    bool readDynamicFields(Stream& stream);
    bool writeDynamicFields(Stream& stream) const;

    std::int32_t mDbId = -1;
    std::int32_t mBodySettings[BodySettingCount] = {};
    std::int32_t mMaxHpMod = 0;
    std::int32_t mHpRegen = 0;
    std::int32_t mMaxApMod = 0;
    std::int32_t mSkillPoints = 0;
    char mPortrait[PortraitSize] = {};
    SkillEntry mSkills[SkillCount];
    StatEntry mStats[StatCount];
    std::int32_t mFactionId = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> mPersonalRelations;
    std::vector<std::pair<std::int32_t, std::int32_t>> mCombatTargets;
    std::vector<std::pair<std::int32_t, std::int32_t>> mThreats;
    float mSpRemainder = 0.0f;
    std::int32_t mMaxHpBonus = 0;
    std::int32_t mHpRegenBonus = 0;
    mutable std::int32_t mSightPerception = -1;
    mutable std::int32_t mSightDistance = -1;
    std::int32_t mSlotUsageModes[EquipmentSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t mActiveWeaponSlot = 6;
    String mCombatProfile;
    CombatAiState mCombatAi;
    CInvItem mCarriedItem;
    CInvItem mLastAmmo;
    CivilAiAwareness mCivilAi;
    CombatState mCombatState;
    std::int32_t mMoveInterruptState = 3;
    std::vector<TilePoint> mSmoothCorners;
    std::vector<TilePoint> mKeptTiles;
    std::int32_t mFreeSpace[8] = {};
    String mSmoothPathName;
    bool mInvincible = false;
    bool mNeverHostile = false;
    String mDlgStartScript;
    std::int32_t mSkinNumber = 0;

    SimObjectId mInteractionTargetId = 0;
    TilePos mInteractionTile{-1, -1, -1};
    std::int32_t mInteractionDirection = 0;

    // Saved-game state the unit and map code keep on the character.
    std::vector<TilePoint> mMovePath;
    FullMapPath mFullMapPath;
    TilePos mMarkerTile = {-1, -1, -1};
    float mMarkerFacing = 0.0f;
};

/// The even direction code (0 +y, 2 +x, 4 -y, 6 -x) of the step from tile b
/// toward tile a.
std::int32_t tileDirectionCode(const TilePos& a, const TilePos& b);
/// The character of the game controller's list with the id and at least the
/// liveness; null when none or without a controller.
CCharacter* findCharacter(std::int32_t id, std::int32_t minLiveness);
class CGC;
/// The controller's characters that are game characters, in its order.
std::vector<CCharacter*> gameCharacters(const CGC& controller);
/// The first character of the list with the player-character flag, or null.
CCharacter* findPlayerCharacter();
