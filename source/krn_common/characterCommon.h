// CCharacterCommon: what every character of the game has — identity, tile
// position, hit and action points, equipment and inventory, party
// membership, the queue of unit commands, tags and trace switches — and the
// operations on it. The concrete character derives from it and supplies the
// pure operations (liveness, move costs, sight, visibility, saving).
//
// Contract: the character list owns characters; a character owns its items,
// queues and texts. The server unit is a registered simulation object that
// the character deletes only in removeFromMap; the client unit is never
// owned. Warnings and traces go through CIO. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "console/sim/simEvents.h"
#include "console/sim/simObject.h"
#include "core/stream/iStreamable.h"
#include "core/util/fifoQueue.h"
#include "core/util/str.h"
#include "krn_common/itemList.h"
#include "krn_common/tilePos.h"
#include "krn_common/unitCmd.h"
#include "math/mPoint3.h"
#include "qv/civilAiCmd.h"

class GameBase;
class GameBuilding;
class RTSUnit;
class SimObject;

/// What line-of-fire queries read of a weapon: its class, the first attack
/// it allows (-1 for none) and the item database's keywords that name its
/// attack animations and its aim nodes.
struct WeaponAim
{
    bool melee = true;
    std::int32_t firstAllowedAttack = -1;
    String animationKeyword;
    String modelKeyword;
};

class CCharacterCommon : public IStreamable
{
public:
    static constexpr std::int32_t NameSize = 32;
    static constexpr std::int32_t EquipmentSlots = 10;
    /// The equipment slot of the body armour.
    static constexpr std::int32_t ArmourSlot = 3;
    static constexpr std::uint32_t MaxCommands = 32;
    /// Extended item index meaning "no item".
    static constexpr std::int32_t NoItem = -11;
    /// An id that gets no script object when a server unit is set.
    static constexpr std::int32_t NoProxyId = -2;

    /// The extended index of an inventory position, or of an equipment slot
    /// (its bitwise complement).
    static constexpr std::int32_t makeExtIndex(std::int32_t index, bool isInventory)
    {
        return isInventory ? index : ~index;
    }
    static constexpr bool isExtIndexInventory(std::int32_t extIndex) { return extIndex >= 0; }
    /// The slot or inventory position and whether it is the inventory's;
    /// either output may be null.
    static void splitExtIndex(std::int32_t extIndex, std::int32_t* index, bool* isInventory)
    {
        if (index)
            *index = isExtIndexInventory(extIndex) ? extIndex : ~extIndex;
        if (isInventory)
            *isInventory = isExtIndexInventory(extIndex);
    }

    enum Liveness : std::int32_t
    {
        Removed = 0,
        Present = 1,
        Alive = 2,
    };

    CCharacterCommon();
    /// A character made only to be read whole from a saved record, which
    /// gives it its equipment slots: it starts without any, and is dropped
    /// when its record is refused.
    struct FromRecord
    {
    };
    explicit CCharacterCommon(FromRecord) {}
    ~CCharacterCommon() override;
    CCharacterCommon(const CCharacterCommon&) = delete;
    CCharacterCommon& operator=(const CCharacterCommon&) = delete;

    // ---- Virtual operations (slot order is part of the interface) ----------
    bool saveToStream(Stream& stream) override = 0;
    [[nodiscard]] bool loadFromStream(Stream& stream, std::uint32_t version) override = 0;
    virtual bool isAlive() const = 0;
    virtual bool isDead() const { return !isAlive(); }
    /// Dead and without any unit.
    virtual bool isRemoved() const;
    virtual bool isDeadState() const = 0;
    /// Adds to the inventory and raises "onAddItem" with "id, count".
    virtual void addInvItem(const CInvItem& item);
    virtual void removeInvItem(const CInvItem& item);
    virtual std::int32_t getItemCount(std::uint32_t itemId) const;
    virtual std::int32_t getItemCountExact(const CInvItem& item) const;
    /// Equipment slots 0 to 9 first, then the inventory; NoItem when the
    /// predicate accepts none. The predicate is consumed.
    virtual std::int32_t findItem(std::function<bool(const CInvItem&)> predicate) const;
    virtual std::int32_t findItemIndex(std::uint32_t itemId) const;
    /// -1..-10 equipment slots 0..9, 0 and up the inventory; null with a
    /// warning otherwise.
    virtual CInvItem* extIndexToItem(std::int32_t extIndex);
    virtual bool sameInventory(const CCharacterCommon& other) const;
    virtual bool isControlled() const { return mIsPC; }
    virtual bool isInPcParty() const { return mIsPC; }
    /// Every command that leaves the queue arrives here with its former index.
    virtual void onRemoveCmd(const unitCmd& command, std::int32_t formerIndex);
    virtual std::int32_t getMoveCostFactor() const = 0;
    virtual void updateBuildingState(bool floorChanged) = 0;
    virtual void updateVisibility() = 0;
    virtual void refreshFollowCmds() = 0;
    virtual std::int32_t getSightDistGrid() const = 0;
    virtual float getViewAngle() const = 0;
    virtual void onCharacterHook() {}
    /// The active weapon, shields counted when asked; the concrete character
    /// answers from its equipment.
    virtual const CInvItem* getActiveWeapon(bool countShields) const { return nullptr; }
    /// What aiming reads of a weapon's database record; false for an item
    /// the database does not know.
    virtual bool getWeaponAim(const CInvItem& weapon, WeaponAim& aim) const { return false; }
    /// The display name of one of the weapon's attacks.
    virtual String getAttackName(const CInvItem& weapon, std::int32_t attackIndex) const { return String(); }
    /// 1 for male, 0 for female: the concrete character's first body option.
    virtual std::int32_t getGender() const { return 1; }

    // ---- Identity and liveness ---------------------------------------------
    std::int32_t getID() const { return mId; }
    void setID(std::int32_t id) { mId = id; }
    bool isPC() const { return mIsPC; }
    void setPC(bool pc) { mIsPC = pc; }
    const char* getName() const { return mName; }
    /// Cut to 31 characters.
    void setName(const char* name);
    std::int32_t getHP() const { return mHitPoints; }
    void setHP(std::int32_t hp) { mHitPoints = hp; }
    std::int32_t getAP() const { return mActionPoints; }
    void setAP(std::int32_t ap) { mActionPoints = ap; }
    std::int32_t getCreatureType() const { return mCreatureType; }
    std::int32_t getLiveness() const;

    // ---- Units ---------------------------------------------------------------
    RTSUnit* getServerUnit(bool report = true) const;
    RTSUnit* getClientUnit(bool report = true) const;
    RTSUnit* getAnyUnit(bool report = true) const;
    void setServerUnit(RTSUnit* unit);
    void setClientUnit(RTSUnit* unit) { mClientUnit = unit; }
    void clearUnits()
    {
        mServerUnit = nullptr;
        mClientUnit = nullptr;
    }
    /// Redoes visibility and follow commands after a change of position,
    /// party or units.
    void refreshUnit();
    /// Takes the character off the map: frees its tile, kills it, deletes
    /// the server unit, keeps the old id in the previous tile's x.
    void removeFromMap(bool forgetId);
    void resetMapState();

    // ---- Party and small state ---------------------------------------------
    std::int32_t getPartyID() const { return mPartyId; }
    void setPartyID(std::int32_t id) { mPartyId = id; }
    bool hasParty() const { return mPartyId != -1; }
    /// The character's role in its party; -1 without a party, and -1 with
    /// the party system's warning when the party or the entry is missing.
    std::int32_t getPartyRole() const;
    bool isInBuilding() const { return mBuilding != nullptr; }
    /// The building the character stands in as its last check found it.
    const GameBuilding* getBuilding() const { return mBuilding; }
    /// Computes the building state afresh at the next check; forgets the
    /// building too when asked.
    void resetBuildingCheck(bool forgetBuilding)
    {
        mLastBuildingCheck = {-1, -1};
        if (forgetBuilding)
            mBuilding = nullptr;
    }
    /// The server building the character is in, or (client side) its ghost;
    /// null outside, and null with a warning when the ghost is missing.
    GameBuilding* getMyBuilding(bool serverSide) const;
    void setSpawnTile(const TilePos& tile) { mSpawnTile = tile; }
    const TilePos& getSpawnTile() const { return mSpawnTile; }
    void setSpawnFacing(float facing) { mSpawnFacing = facing; }
    float getSpawnFacing() const { return mSpawnFacing; }

    std::int32_t getKeyedValue(std::int32_t key) const;
    /// The index of the replaced pair, or of the appended one.
    std::int32_t setKeyedValue(std::int32_t key, std::int32_t value);
    void clearKeyedValues();

    // ---- Items ---------------------------------------------------------------
    bool hasItem(std::uint32_t itemId) const;
    bool hasItemExact(const CInvItem& item) const;
    static bool listHasItem(const ItemList& list, std::uint32_t itemId);
    static bool listHasItemExact(const ItemList& list, const CInvItem& item);
    ItemList& getEquipment() { return mEquipment; }
    ItemList& getInventory() { return mInventory; }
    const ItemList& getEquipment() const { return mEquipment; }
    const ItemList& getInventory() const { return mInventory; }

    // ---- Command queue -------------------------------------------------------
    void addCmd(const unitCmd& command);
    void insertCmd(std::int32_t position, const unitCmd& command);
    void moveCmd(std::int32_t position);
    void popFirstCmd();
    void removeAnimCmds();
    void removeCmdsOfType(std::int32_t code, std::int32_t category);
    void removeCmdAt(std::int32_t index);
    void clearCmds();
    /// The first command with the code, the category (unless -1) and an
    /// integer parameter under key (unless unitCmd::ReservedKey); null and
    /// index -1 when none.
    unitCmd* findCmd(std::int32_t code, std::int32_t category, std::int32_t key,
                     std::int32_t* index = nullptr);
    bool hasCmdOfCategory(std::int32_t category) const;
    void addCmdOfType(std::int32_t code, std::int32_t category) { addCmd(unitCmd(code, category)); }
    std::uint32_t getCmdCount() const { return mCmdCount; }
    const unitCmd& getCmd(std::uint32_t index) const { return mCmds[index < MaxCommands ? index : 0]; }
    /// The handlers count their ticks in the queued command itself.
    unitCmd& getCmd(std::uint32_t index) { return mCmds[index < MaxCommands ? index : 0]; }
    SimTime getIdleSince() const { return mIdleSince; }

    // ---- Tile position and movement ------------------------------------------
    void setPos(const TilePos& tile, bool moveUnits);
    void setPos2D(std::int32_t x, std::int32_t y, bool moveUnits) { setPos({x, y, mTile.floor}, moveUnits); }
    void TeleportTo(const TilePos& tile);
    void StopMove(std::int32_t mode);
    void ceaseActivity();
    void truncatePathByAP(std::vector<TilePoint>& path) const;
    void truncateSmoothPathByAP() { truncatePathByAP(mSmoothPath); }
    bool isWalking() const;
    const TilePos& getGridPos() const { return mTile; }
    /// Move state: 0 walk, 1 run, 2 special move, 3 stopped.
    std::int32_t getMovementState() const { return mMoveState; }
    void setMovementState(std::int32_t state) { mMoveState = state; }
    bool isMovingBackwards() const { return mMoveFlags[1]; }
    bool isBeingPushed() const { return mMoveFlags[2]; }
    bool isRunning() const { return mMoveFlags[3]; }
    void setMovingBackwards(bool on) { mMoveFlags[1] = on; }
    void setBeingPushed(bool on) { mMoveFlags[2] = on; }
    void setRunning(bool on) { mMoveFlags[3] = on; }
    TilePoint getGridPos2D() const { return {mTile.x, mTile.y}; }
    std::int32_t getFloor() const { return mTile.floor; }
    TilePoint getPrevGridPos2D() const { return {mPrevTile.x, mPrevTile.y}; }
    const TilePos& getPrevGridPos() const { return mPrevTile; }
    void setGridPosRaw(const TilePos& tile) { mTile = tile; }
    void setPrevGridPos(const TilePos& tile) { mPrevTile = tile; }
    std::int32_t getTileDistToChar(const CCharacterCommon& other) const;
    std::int32_t getTileDistToTile(std::int32_t x, std::int32_t y) const;
    float getTileDistEuclidToChar(const CCharacterCommon& other) const;
    float getTileDistEuclidToTile(std::int32_t x, std::int32_t y) const;
    bool isAdjacentTile(std::int32_t x, std::int32_t y) const;
    /// World x, y of the tile's centre (z 0).
    Point3F getTileCentre() const;
    /// Manhattan distance to the tile under the centre of the unit's world box.
    std::int32_t getTileDistToUnit(const RTSUnit& unit) const;
    /// The tile in front of the unit's facing; the current tile (with
    /// warnings) without a unit.
    TilePoint getFrontTile() const;
    /// The tile behind; a diagonal step keeps only its y part for side
    /// choice 1, its x part otherwise (0 picks at random).
    TilePoint getBackTile(std::int32_t sideChoice, std::int32_t* sideOut = nullptr) const;
    std::vector<TilePoint>& getSmoothPath() { return mSmoothPath; }
    std::vector<TilePoint>& getHandedOverPath() { return mHandedOverPath; }
    /// What walking the smooth path from the current tile costs: 2 a straight
    /// and 4 a diagonal step, times the move-cost factor; 0 for no path.
    std::int32_t getFullMapPathCost() const;

    // ---- Sight ---------------------------------------------------------------------
    /// Which parts of a view query to answer.
    struct viewQuery
    {
        bool checkDistance = false;
        bool checkViewCone = false;
        bool checkLOS = false;
        bool losOnlyInDistance = false;
        bool losOnlyInCone = false;
    };
    /// Where a line starts: the unit's position or a given point, and
    /// whether the start node is placed for the unit's facing or for the
    /// direction of the line.
    struct rayOrigin
    {
        bool useUnitPosition = true;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        bool useUnitFacing = true;
    };
    /// Each answer false when its check was not asked for.
    struct viewResult
    {
        bool inSightDistance = false;
        bool inViewCone = false;
        bool onLOS = false;
        bool reserved1 = true;
        bool reserved2 = true;
    };
    /// Degrees between the client unit's facing and the direction to the
    /// point: 0 to 180 when absolute, else in (-180, 180]. 0 with a warning
    /// without a client unit.
    float getAngleDiffToPoint(const Point3F& point, bool absolute) const;
    float getAngleDiffToPointAbs(const Point3F& point) const { return getAngleDiffToPoint(point, true); }
    bool isPointInFront(const Point3F& point) const { return getAngleDiffToPointAbs(point) <= 45.0f; }
    bool isPointBehind(const Point3F& point) const { return getAngleDiffToPointAbs(point) > 135.0f; }
    /// Side 6 when the point is to the negative side, else 2.
    bool isPointAtSide(const Point3F& point, std::int32_t* side) const;
    /// 0 front, 4 behind, 2 or 6 at a side.
    std::int32_t getDirToPoint(const Point3F& point) const;
    std::int32_t getDirToTile(const TilePos& tile) const;
    bool isFrontChar(const CCharacterCommon& other) const;
    bool isTileBehind(const TilePos& tile) const;
    viewResult charInView(const CCharacterCommon* other, const viewQuery& query) const;

    /// The types of object that stop sight and fire lines.
    static constexpr std::uint32_t SightRayMask = 0x5505;
    static constexpr std::uint32_t PlayerObjectType = 0x4000;
    /// Whether a line from the source node of this character's unit reaches
    /// the target's unit first. Other characters' client units do not stop
    /// it, except living ones when livingBlock is set.
    bool charOnLine(const CCharacterCommon* target, const rayOrigin& origin, std::int32_t sourceNode,
                    std::int32_t targetNode, bool livingBlock) const;
    bool charOnLOS(const CCharacterCommon* target, const rayOrigin& origin) const;
    bool charOnLOSDefault(const CCharacterCommon* target) const { return charOnLOS(target, rayOrigin{}); }
    /// Whether a line from the eye, else the torso, to the point meets the
    /// target's unit first.
    bool charOnLOSToPoint(const CCharacterCommon* target, const Point3F& point) const;
    /// Sight and, from the weapon's aim node, fire with living characters
    /// in the way blocking. No weapon: the active one; attack -1: the
    /// weapon's first allowed attack.
    bool charOnLOF(const CCharacterCommon* target, const rayOrigin& origin, const CInvItem* weapon,
                   std::int32_t attackIndex) const;
    /// Whether a line from the source node reaches the map object (its
    /// counterpart on the unit's side) first, at any of its aim points.
    /// Living characters stop it.
    bool objOnLine(const GameBase* object, const rayOrigin& origin, std::int32_t sourceNode) const;
    bool objOnLOS(const GameBase* object, const rayOrigin& origin) const;
    bool objOnLOSDefault(const GameBase* object) const { return objOnLOS(object, rayOrigin{}); }
    /// Whether the line to the tile's centre is free; leaveOut removes
    /// object types from the ones that stop it.
    bool tileOnLine(const TilePos& tile, const rayOrigin& origin, std::int32_t sourceNode,
                    std::uint32_t leaveOut = 0) const;
    bool tileOnLOS(const TilePos& tile, const rayOrigin& origin, std::uint32_t leaveOut = 0) const;
    bool tileOnLOF(const TilePos& tile, const rayOrigin& origin, const CInvItem* weapon,
                   std::int32_t attackIndex) const;

    // ---- Tags and script -------------------------------------------------------
    /// Raises method on the character's namespaces in order: char<id>, else
    /// PC (for the player character); every tag; Ally (in the player's
    /// party). "$callbackCharID" holds the id meanwhile.
    void callCharCallback(const char* method, const char* arguments);
    String getCharTag(std::int32_t index) const;
    std::int32_t getCharTagCount() const { return static_cast<std::int32_t>(mTags.size()); }
    void setCharTags(const std::vector<String>& tags) { mTags = tags; }
    void removeCharTag(const char* tag);
    /// Gives the character a registered script object (the spare one when
    /// kept) in the level's cleanup group, without binding a unit.
    void createScriptObject();
    SimObject* getScriptObject() const { return mProxy; }
    /// Points the script object's "path" field at the named path object.
    void setScriptPath(const char* pathName);
    /// The scheme and its "%sAi" and "%sAiOnSignal" functions, each cut to
    /// 31 characters; a function name stays empty when no such function exists.
    void setCivilAiScheme(const char* scheme);
    const char* getCivilAiScheme() const { return mCivilAiScheme; }
    const char* getAiFunction() const { return mAiFunction; }
    const char* getAiSignalFunction() const { return mAiSignalFunction; }

    // ---- Character database ------------------------------------------------------
    static constexpr std::uint32_t CharacterDbVersion = 23;
    static constexpr const char* DefaultCharacterDb = "scripts/data/core/chars.dat";
    struct LoadedCharacter
    {
        std::int32_t databaseId = -1;
        std::unique_ptr<CCharacterCommon> character;
    };
    /// Reads one base record into a new character and its database id; false
    /// on a damaged record, with the reason in reason.
    using BaseRecordReader =
        std::function<bool(Stream&, std::uint32_t version, LoadedCharacter&, const char** reason)>;
    /// The registered files, the most recently added first.
    static std::vector<String>& characterDbPaths();
    static void addCharactersDbPath(const char* fileName);
    /// Reads every registered file in list order; a record replaces one of
    /// the same database id read before. A bad file is skipped whole, with
    /// one warning naming it.
    static void loadAll(std::vector<LoadedCharacter>& out, const BaseRecordReader& reader);

    // ---- Civilian AI -------------------------------------------------------------
    /// Transforms and appends the command; a command of unknown type is refused.
    void addAiCmd(const CivilAiCmd& command);
    void addAiSignal(const char* signal, const char* param);
    void clearAiCmds();
    std::int32_t getAiCmdCount() const { return static_cast<std::int32_t>(mAiCmds.size()); }
    FifoQueue<CivilAiCmd>& getAiCmds() { return mAiCmds; }
    FifoQueue<AiSignal>& getAiSignals() { return mAiSignals; }

    bool mTraceAnim = false;
    bool mTraceCmds = false;
    bool mTraceAi = false;
    /// Path searches and smooth paths report what they do.
    bool mDebugMovement = false;

protected:
    /// The units a line query between two characters works on.
    struct UnitPair
    {
        RTSUnit* source = nullptr;
        RTSUnit* target = nullptr;
        bool serverSide = false;
    };
    bool chooseUnits(const CCharacterCommon& target, const char* query, UnitPair& units) const;
    /// The weapon and attack a fire query uses; false (warned) without one.
    bool resolveWeapon(const char* query, const CInvItem*& weapon, std::int32_t& attackIndex,
                       WeaponAim& aim) const;
    /// The node a ranged weapon shoots from, the torso node when the shape
    /// has no aim node for the attack.
    std::int32_t findAimNode(const char* query, const CInvItem& weapon, std::int32_t attackIndex,
                             const WeaponAim& aim, std::int32_t torsoNode) const;

    /// The one step of the queue's removals: hands the command over, closes the gap.
    void removeCmdSlot(std::uint32_t index);
    void afterQueueChange();
    std::int32_t stepCost(const TilePoint& from, const TilePoint& to) const;

    std::int32_t mId = -1;
    bool mIsPC = false;
    char mName[NameSize] = {};
    std::int32_t mHitPoints = 0;
    std::int32_t mActionPoints = 0;
    // What the derived character's marker gives it and its save carries:
    // the dialogue and bark names and whether its item list is finite.
    String mDialogueName;
    String mBarkName;
    bool mItemListFinite = false;
    std::int32_t mCreatureType = 0;
    ItemList mEquipment;
    ItemList mInventory;
    std::int32_t mPartyId = -1;
    std::vector<String> mTags;
    std::vector<std::int32_t> mDerivedList1;
    std::vector<std::int32_t> mDerivedList2;
    std::vector<std::int32_t> mDerivedList3;
    std::vector<std::pair<std::int32_t, std::int32_t>> mKeyedValues;
    std::int32_t mKeyedWord = 0;
    RTSUnit* mServerUnit = nullptr;
    RTSUnit* mClientUnit = nullptr;
    std::vector<TilePoint> mSmoothPath;
    std::vector<TilePoint> mHandedOverPath;
    std::int32_t mMoveState = 0;
    std::int32_t mMoveCounter = 0;
    bool mMoveFlags[4] = {true, false, false, true};
    TilePoint mLastBuildingCheck = {-1, -1};
    /// The server-side building the character stands in; never owned.
    GameBuilding* mBuilding = nullptr;
    TilePos mTile;
    TilePos mPrevTile;
    TilePos mSpawnTile = {-1, -1, -1};
    float mSpawnFacing = 0.0f;
    unitCmd mCmds[MaxCommands];
    std::uint32_t mCmdCount = 0;
    SimTime mIdleSince = 0;
    // The script object lives in the level's cleanup group: a party member
    // that travels on outlives it, so it is held by a weak reference.
    SimObjectPtr<SimObject> mProxy;
    SimObject* mSpareProxy = nullptr;
    char mCivilAiScheme[NameSize] = {};
    char mAiFunction[NameSize] = {};
    char mAiSignalFunction[NameSize] = {};
    SimTime mLastAiThink = 0;
    FifoQueue<CivilAiCmd> mAiCmds;
    FifoQueue<AiSignal> mAiSignals;
};

/// Absolute degrees between the yaws of two directions.
float angleBetweenDirections(const Point3F& a, const Point3F& b);

/// Walks a range of the character list, skipping characters below a
/// minimum liveness.
class CharacterIterator
{
public:
    using Position = CCharacterCommon* const*;

    CharacterIterator(Position first, Position end, std::int32_t minLiveness);
    bool next();
    bool prev();
    void reset();
    void setMode(std::int32_t mode) { mMode = mode; }
    CCharacterCommon* getCurrent() const { return mCurrentChar; }
    Position getPosition() const { return mCurrent; }

private:
    bool qualifies(Position at) const { return (*at)->getLiveness() >= mMinLiveness; }

    bool mEnd = false;
    std::int32_t mMinLiveness = 0;
    Position mFirst = nullptr;
    Position mCurrent = nullptr;
    Position mEndPos = nullptr;
    CCharacterCommon* mCurrentChar = nullptr;
    std::int32_t mMode = 0;
    bool mStarted = false;
};
