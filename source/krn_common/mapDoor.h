// MapDoor: a door placed on the game map's tiles, and MapDoorData, its
// datablock. A door holds one list of tiles while closed ("tiles") and
// another while open ("tilesOpenState"); opening or closing moves its
// occupancy from one list to the other, plays the shape's "open" or "close"
// sequence, runs the designer's command for the transition and sends the
// state to the client copy.
//
// Contract: the server copy holds the fields and sends them; the client copy
// (the ghost) changes the map's tiles, animates and runs the commands, and
// writes a few flags straight into its server copy when one lives in this
// process. A door never takes a tile another occupant holds and releases
// only tiles that carry its own persistent id. Every door, MapDoorQel
// included, is listed in KrnRegistry under MapDoor for its lifetime. Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "krn_common/gameMap.h"
#include "krn_common/krnRegistry.h"
#include "qnr/shapes/staticShape.h"

class MapDoorData : public StaticShapeData
{
    using Parent = StaticShapeData;

public:
    static ConcreteClassRep<MapDoorData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields() { Parent::registerFields(); }
    static void registerFields() { initPersistFields(); }
};

class MapDoor : public StaticShape, public virtual KrnRegistryObject
{
    using Parent = StaticShape;

public:
    static ConcreteClassRep<MapDoor> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Dirty bits of the ghost update beside StaticShape's.
    enum : std::uint32_t
    {
        TilesMask = 1u << 24,
        StateMask = 1u << 25,
        ScriptsMask = 1u << 26,
    };
    /// The map object kind the interaction code switches on.
    static constexpr std::int32_t DoorObjectKind = 1;
    /// The scene type bit of objects the play view can use.
    static constexpr std::uint32_t InteractiveObjectType = 1u << 23;

    MapDoor();
    ~MapDoor() override;

    /// The live server door with that persistent id, or null.
    static MapDoor* findByPersistentId(std::int32_t persistentId);

    /// Server: records the persistent id and parses the tile lists. Both
    /// copies hide the hit-box meshes.
    bool onAdd() override;
    /// Server, while the map exists: releases every tile of both lists that
    /// carries the door's id.
    void onRemove() override;
    /// False for a datablock that is not a MapDoorData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    void inspectPreApply() override;
    void inspectPostApply() override;
    bool isLocked() const override { return mDoorLocked; }
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// Only the hit-box meshes answer; object space.
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    /// Client copy: the "los_door" nodes paired with the hit boxes, else the
    /// world box centre (warned). Server copy: none (warned).
    void getCollisionPoints(std::vector<Point3F>& points) const override;

    /// True when no tile of the open-state list is occupied and the door is
    /// not locked: whether the closed door could be opened now.
    bool tilesFree() const;
    /// True when no tile of the closed-state list is occupied; the lock does
    /// not count.
    virtual bool canClose() const;
    bool canToggle() const { return mOpen ? canClose() : tilesFree(); }
    virtual void open();
    virtual void close();
    void toggle();
    /// The walk's door step: the same as toggle.
    void use() { toggle(); }
    /// Re-applies the current state (open or close).
    void applyState();
    void setSkipAnimation() { mSkipAnimation = true; }
    bool getSkipAnimation() const { return mSkipAnimation; }
    /// Sets the lock (the server copy's too) without touching skipAnimation.
    void setDoorLocked(bool locked);
    /// "lock" and "unlock": the next state application jumps to its end.
    void lockScripted(bool locked);

    /// Rebuilds both parsed lists from their texts; a client copy then
    /// applies them to the map when it exists.
    void parseTiles();
    /// Adds the tiles not in the list yet (list false: closed, true: open);
    /// false when none is new.
    bool addTiles(std::vector<TilePos> tiles, bool openList);
    /// Removes the tiles from the list and rewrites its text; false when
    /// none was there.
    bool removeTiles(const std::vector<TilePos>& tiles, bool openList);
    /// Moves the door's occupancy to the closed (closing) or open list.
    void updateMapTiles(bool closing);

    bool isOpen() const { return mOpen; }
    const std::vector<TilePos>& getClosedTiles() const { return mClosedTiles; }
    const std::vector<TilePos>& getOpenTiles() const { return mOpenTiles; }
    MapDoorData* getDoorData() const { return mDoorData; }

    String mTiles;
    String mTilesOpenState;
    bool mOpen = false;
    bool mDoorLocked = false;
    String mOnOpenScript;
    String mOnCloseScript;

protected:
    /// The server copy of a client copy in this process, or null.
    MapDoor* serverDoor() const;
    /// The state step shared by open and close.
    void applyOpen(bool opening);
    /// A client copy runs a transition's command only when its server copy
    /// lives in this process: text that arrived from a remote peer is kept
    /// but never run.
    bool runsCommands() const;

    MapDoorData* mDoorData = nullptr;
    bool mSkipAnimation = false;

private:
    static bool setScriptField(void* object, const char* index, const char* data);
    static void parseList(const String& text, std::vector<TilePos>& out);
    static String listText(const std::vector<TilePos>& tiles);
    /// Frees the tile when the door of that id holds it.
    static void releaseTile(const TilePos& tile, std::int32_t id);

    std::vector<TilePos> mClosedTiles;
    std::vector<TilePos> mOpenTiles;
    String mPrevTiles;
    String mPrevTilesOpenState;
    bool mPrevOpen = false;
    bool mPrevDoorLocked = false;
};

extern std::int32_t TypeMapDoorRef;
extern std::int32_t TypeMapDoorDataRef;
