// CGameMap: the tactical tile grid of the location being played. Every tile
// has up to five floors, and each floor records its occupant, its passable,
// exit and spawn flags, a count of blocking prefabs and its walking height.
// Ray casts that leave chosen objects out live here too.
//
// Contract: one map per process, reached through gGameMap; main thread only,
// no locks. Tile accessors check their coordinates (floor included) first:
// outside the map they report through CIO::error, write nothing and read 0,
// false or -1. Whole-map operations loop over the map without checks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "collision/rayHitInfo.h"
#include "core/util/str.h"
#include "core/util/tDictionary.h"
#include "krn_common/gameSystemsOnFirstUse.h"
#include "krn_common/tilePos.h"
#include "math/mPoint3.h"

class CCharacterCommon;
class GameBase;
class GameBuilding;
class SceneObject;
class RTSUnit;
class RayCastState;
class MapTeleportersGraph;
class MapTeleporter;
class Stream;
struct MoveOptions;
struct Editor3DMouseEvent;

/// A node of a route through the map's teleporters: an entrance is a
/// teleporter's entry tile, reached by walking; a node that is not is the
/// exit tile of the teleporter entered at the node before it.
struct TeleporterGraphNode
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t floor = 0;
    std::int32_t teleporterId = 0;
    bool entrance = false;
    bool operator==(const TeleporterGraphNode&) const = default;
};

/// Teleporter id (unsigned), then entrance, then x, y, floor.
struct TeleporterGraphNodeLess
{
    bool operator()(const TeleporterGraphNode& a, const TeleporterGraphNode& b) const
    {
        const auto key = [](const TeleporterGraphNode& n)
        { return std::tuple(std::uint32_t(n.teleporterId), n.entrance, n.x, n.y, n.floor); };
        return key(a) < key(b);
    }
};

/// What a ray cast takes part in: the side it runs on, one unit whose
/// collision is suspended (not used with the excluded list), the object
/// types it may hit, and whether the excluded-object list is left out.
struct RayExclusion
{
    bool serverSide = false;
    const SceneObject* skip = nullptr;
    std::uint32_t typeMask = DefaultRayMask;
    bool useExcludedList = false;

    /// Static | Terrain | StaticShape | GameBase | ShapeBase | Player.
    static constexpr std::uint32_t DefaultRayMask = 0x5505;
};
using RayCastRequest = RayExclusion;

/// A side's scene as ray casts see it. The cast skips objects whose
/// collision is suspended and whose type shares no bit with the mask; it
/// fills the hit of the nearest accepted object.
class SceneRayCaster
{
public:
    virtual ~SceneRayCaster() = default;
    virtual bool castRay(const Point3F& start, const Point3F& end, std::uint32_t typeMask,
                         RayHitInfo& hit) = 0;
};

/// One tile's record: five floor slots in every field.
struct MapTile
{
    static constexpr std::int32_t MaxFloors = 5;
    std::int32_t occupantType[MaxFloors] = {};
    std::int32_t occupantId[MaxFloors] = {};
    std::int32_t tileFlags[MaxFloors] = {};
    std::int32_t prefabCount[MaxFloors] = {};
    float height[MaxFloors] = {};
    float smoothHeight[MaxFloors] = {};
};

class CGameMap
{
public:
    static constexpr std::int32_t MaxFloors = MapTile::MaxFloors;
    /// The largest side Create accepts.
    static constexpr std::int32_t MaxSide = 512;

    static constexpr std::int32_t OccupantNone = 0;
    static constexpr std::int32_t OccupantDoor = 1;
    static constexpr std::int32_t OccupantCharacter = 2;
    /// Occupant ids with a meaning of their own.
    static constexpr std::int32_t FreeId = -1;
    static constexpr std::int32_t ScriptBlockedId = -2;

    static constexpr std::int32_t TilePassableFlag = 1;
    static constexpr std::int32_t TileExitFlag = 2;
    static constexpr std::int32_t TileSpawnFlag = 4;

    enum PassTestMode : std::int32_t
    {
        PassTestDefault = 0,
        PassTestIgnoreOccupants = 1,
        PassTestDoors = 2,
        PassTestIgnorePrefabs = 3,
    };

    struct Occupant
    {
        std::int32_t type = OccupantNone;
        std::int32_t id = FreeId;
    };

    CGameMap();
    virtual ~CGameMap();
    CGameMap(const CGameMap&) = delete;
    CGameMap& operator=(const CGameMap&) = delete;

    /// Object names in natural order: blanks ignored, digit runs compared
    /// as numbers, case counting.
    struct NaturalNameLess
    {
        bool operator()(const String& a, const String& b) const;
    };
    using ObjectRenderStates = std::map<String, bool, NaturalNameLess>;

    /// Looks the name up as an object: a scene object has its rendering
    /// switched and the flag recorded under the name; a group only has the
    /// flag recorded; anything else is left alone.
    static void setObjectVisibility(const char* objectName, bool visible);
    /// The recorded flag; false, with a warning, when none was recorded.
    static bool getObjectVisibility(const char* objectName);
    /// Forgets the name's flag; nothing when none was recorded.
    static void removeObjectRenderState(const char* objectName);
    /// What scripts and the game controller recorded, emptied by Destroy.
    static ObjectRenderStates& objectRenderStates();
    /// The ids of the live server objects of the first listed class whose
    /// name contains className, each followed by a blank; "" for none.
    static String getMapObjIds(const char* className);
    /// Hides every server building's roof meshes.
    static void hideBuildingRoofs();
    /// Writes the tile's heights and passable flags as warnings; nothing
    /// off the map.
    void dumpTile(std::int32_t x, std::int32_t y) const;
    /// Blocks (by script) or frees every tile of the rectangle between two
    /// corners, both included; the part off the map is reported once.
    void setGroupPassability(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                             std::int32_t floor, bool passable);

    // ---- Lifecycle.
    /// Makes the location's tiles: from its grid file when one opens, else
    /// generated from the scene; occupancy always starts empty. An existing
    /// map is destroyed first. Sides outside 1..512 stop it after the report;
    /// more than five floors become five.
    void Create(std::int32_t width, std::int32_t height, std::int32_t floors);
    /// Frees the tiles; nothing when the map does not exist.
    void Destroy();
    /// Fills the existing map's tiles and the teleporter graphs from an open
    /// grid file. A file that cannot be this map's grid (cut, counts beyond
    /// its bytes, sides outside 1..1024, floors outside 1..5, an edge to no
    /// node) is refused whole, with one error line naming fileName and the
    /// reason, and false; the map is then untouched.
    bool loadGridData(Stream& stream, const char* fileName = "");
    /// A blank grid (every flag and height 0, tiles free) without the file
    /// look-up, generation or grid display of Create; sizes below 1 give an
    /// empty grid.
    void setGridSize(std::int32_t width, std::int32_t height, std::int32_t floors);
    std::int32_t getWidth() const { return mWidth; }
    std::int32_t getHeight() const { return mHeight; }
    std::int32_t getFloorCount() const { return mFloorCount; }
    bool isCreated() const { return mCreated; }
    /// 0..3 for a loaded grid file's version, -1 for generated tiles.
    std::int32_t getGridVersion() const { return mGridVersion; }

    // ---- Coordinates.
    TilePoint worldToTile(float x, float y) const;
    TilePoint worldToTile(const Point3F& point) const { return worldToTile(point.x, point.y); }
    /// The tile centre on the map's plane (z 0).
    Point3F tileToWorld2D(std::int32_t x, std::int32_t y) const;
    /// The tile centre at the floor's height there.
    Point3F gridToWorldCoord(const TilePoint& tile, std::int32_t floor) const;
    Point3F tileToWorldCoord(const TilePos& tile) const
    {
        return gridToWorldCoord({tile.x, tile.y}, tile.floor);
    }

    // ---- Range checks.
    /// False, reported, when the tile or the floor lies outside the map.
    bool checkRange(std::int32_t x, std::int32_t y, std::int32_t floor) const;
    bool checkRange(const TilePos& tile) const { return checkRange(tile.x, tile.y, tile.floor); }
    bool isTileInside(const TilePoint& tile) const;
    bool isTileInside(const TilePos& tile) const;
    bool isOnGrid(std::int32_t x, std::int32_t y, std::int32_t floor) const
    {
        return isTileInside(TilePos{x, y, floor});
    }
    void clampTile(TilePoint& tile) const;

    // ---- Tile accessors (range-checked).
    /// A copy of the tile; an empty record outside the map.
    MapTile getTile(std::int32_t x, std::int32_t y) const;
    float getFloorHeight(std::int32_t x, std::int32_t y, std::int32_t floor) const;
    float getFloorHeightAt(const TilePoint& tile, std::int32_t floor) const
    {
        return getFloorHeight(tile.x, tile.y, floor);
    }
    float getFloorHeightAt(std::int32_t x, std::int32_t y, std::int32_t floor) const
    {
        return getFloorHeight(x, y, floor);
    }
    float getTileHeight(const TilePos& tile) const { return getFloorHeight(tile.x, tile.y, tile.floor); }
    float getSmoothHeightAt(const TilePoint& tile, std::int32_t floor) const;
    void setFloorHeight(std::int32_t x, std::int32_t y, std::int32_t floor, float height);
    void setFloorHeightAt(std::int32_t x, std::int32_t y, std::int32_t floor, float height)
    {
        setFloorHeight(x, y, floor, height);
    }
    bool isTilePassable(const TilePoint& tile, std::int32_t floor) const
    {
        return hasFlag(tile, floor, TilePassableFlag);
    }
    void setTilePassable(std::int32_t x, std::int32_t y, std::int32_t floor, bool on)
    {
        setFlag(x, y, floor, TilePassableFlag, on);
    }
    bool isExitTile(const TilePoint& tile, std::int32_t floor) const
    {
        return hasFlag(tile, floor, TileExitFlag);
    }
    void setExitTile(std::int32_t x, std::int32_t y, std::int32_t floor, bool on)
    {
        setFlag(x, y, floor, TileExitFlag, on);
    }
    bool isSpawnTile(const TilePoint& tile, std::int32_t floor) const
    {
        return hasFlag(tile, floor, TileSpawnFlag);
    }
    void setSpawnTile(std::int32_t x, std::int32_t y, std::int32_t floor, bool on)
    {
        setFlag(x, y, floor, TileSpawnFlag, on);
    }
    bool isTileOccupied(std::int32_t x, std::int32_t y, std::int32_t floor) const;
    bool isTileOccupied(const TilePos& tile) const { return isTileOccupied(tile.x, tile.y, tile.floor); }
    void setTileOccupant(std::int32_t x, std::int32_t y, std::int32_t floor, std::int32_t type,
                         std::int32_t id);
    void setTileOccupant(const TilePos& tile, std::int32_t type, std::int32_t id)
    {
        setTileOccupant(tile.x, tile.y, tile.floor, type, id);
    }
    /// Frees the tile floor; the occupant type stays.
    void clearTileOccupant(std::int32_t x, std::int32_t y, std::int32_t floor);
    void clearTileOccupant(const TilePos& tile) { clearTileOccupant(tile.x, tile.y, tile.floor); }
    std::int32_t getTileOccupantType(std::int32_t x, std::int32_t y, std::int32_t floor) const;
    std::int32_t getTileOccupantId(std::int32_t x, std::int32_t y, std::int32_t floor) const;
    std::int32_t getPrefabCount(const TilePos& tile) const;
    void addTilePrefabCount(const TilePos& tile, std::int32_t delta);
    /// No range check: the path search asks only for tiles on the map.
    std::int32_t getPathCost(std::int32_t x, std::int32_t y) const
    {
        return mPathCost[std::size_t(x) * std::size_t(mHeight) + std::size_t(y)];
    }
    /// The character standing there with at least that liveness, or null.
    CCharacterCommon* getCharacterAtTile(const TilePos& tile, std::int32_t minLiveness) const;

    /// The occupant as one record, without a report: an empty one off the
    /// map (the unit and character code test tiles near the edges freely).
    Occupant getOccupant(std::int32_t x, std::int32_t y, std::int32_t floor) const;
    /// Ignored off the map.
    void setOccupant(std::int32_t x, std::int32_t y, std::int32_t floor, const Occupant& occupant);
    /// Frees the tile floor and forgets its occupant's kind; ignored off the map.
    void clearOccupant(std::int32_t x, std::int32_t y, std::int32_t floor) { setOccupant(x, y, floor, {}); }

    // ---- Whole-map operations.
    void fillPassable(std::int32_t floor, bool on);
    void clearExitTiles(std::int32_t floor);
    void clearSpawnTiles(std::int32_t floor);
    /// Sets the floor's height on every tile, then smooths it.
    void setHeightToAll(std::int32_t floor, float height);
    void clearAllOccupants();
    void clearPathCosts();
    /// Every script-blocked tile floor, in x, y, floor order.
    std::vector<TilePos> getBlockedTiles() const;
    void updateExitTiles();
    void updateSpawnTiles();
    const std::vector<TilePos>& getExitTiles() const { return mExitTiles; }
    const std::vector<TilePos>& getSpawnTiles() const { return mSpawnTiles; }

    // ---- Passability and paths.
    void setPassabilityTestingMode(std::int32_t mode) { mPassabilityTestingMode = mode; }
    std::int32_t getPassabilityTestingMode() const { return mPassabilityTestingMode; }
    /// Whether a character may step there under the current testing mode;
    /// false (reported) off the map or under an unknown mode.
    virtual bool getPassability(std::int32_t x, std::int32_t y, std::int32_t floor) const;
    bool getPassability(const TilePos& tile) const { return getPassability(tile.x, tile.y, tile.floor); }
    /// What getPassability answers on a floor the map has, as one byte per
    /// tile (element x * height + y): a tile passes when its byte holds
    /// every bit of passMask(). Null under the door mode, which asks the
    /// doors, and for a floor the map lacks. Valid until the next mutator.
    const std::uint8_t* passLayer(std::int32_t floor) const
    {
        if (passMask() == 0 || floor < 0 || floor >= mFloorCount)
            return nullptr;
        return mPassBits.data() + std::size_t(floor) * mTiles.size();
    }
    /// The bits a tile's byte needs under the testing mode; 0 under the door
    /// mode or an unknown one.
    std::uint8_t passMask() const
    {
        switch (mPassabilityTestingMode)
        {
        case PassTestDefault:
            return PassFlagBit | NoPrefabBit | FreeBit;
        case PassTestIgnoreOccupants:
            return PassFlagBit | NoPrefabBit;
        case PassTestIgnorePrefabs:
            return PassFlagBit | FreeBit;
        default:
            return 0;
        }
    }
    /// Cuts the path after its first tile that is not passable, copying that
    /// tile's record to tileOut: true then. False, path unchanged, when every
    /// tile passes; false (reported) for a null path.
    virtual bool cropPathToFirstUnpassableTile(std::vector<TilePoint>* path, MapTile* tileOut,
                                               std::int32_t floor) const;
    /// Up to maxCount passable tiles connected to the start on its floor
    /// through passable tiles (four neighbours), nearest steps first; never
    /// the start itself.
    std::vector<TilePoint> findConnectedFreeTiles(const TilePos& start, std::uint32_t maxCount) const;
    /// The route's nodes in travel order, start and destination left out;
    /// empty when there is none. Searches (and repairs) the working graph.
    virtual std::vector<TeleporterGraphNode>
    findTeleporterPath(const TilePos& start, const TilePos& destination, const MoveOptions* options) const;
    /// The graph read with the grid file, and the one play changes.
    MapTeleportersGraph& storedGraph() const { return *mStoredGraph; }
    MapTeleportersGraph& workingGraph() const { return *mWorkingGraph; }
    /// Switches the teleporter in the working graph.
    void setTeleporterEnabled(const MapTeleporter& teleporter, bool enabled);
    /// Writes "levels/<mission base>.grid".
    void saveGridData();
    /// Writes the grid file's bytes of the current map.
    void writeGridData(Stream& stream);

    // ---- Heights and floors.
    /// Two passes of a 3 x 3 filter over the floor's heights (every floor for
    /// -1) into the smoothed heights; strength is clamped to 0..1.
    void smoothHeights(float strength, std::int32_t floor);
    /// The mean height of every floor: all tiles on floor 0, the passable
    /// ones above it.
    void updateMidFloorHeights();
    /// 0, with a warning, for a floor the map lacks.
    float getMidFloorHeight(std::int32_t floor) const;
    /// The floor a world point is on; 0, with a warning, outside the map.
    std::int32_t getFloorByHeight(const Point3F& point) const;
    std::int32_t getFloorByHeight(const TilePoint& tile, float z) const;
    /// The ground height under a moving point: the plane through the
    /// smoothed heights of its tile and the two neighbours of its 45-degree
    /// sector. Off the map the nearest edge tile's height; 0 for a floor the
    /// map lacks.
    float interpolateHeightByTiles(const Point3F& point, std::int32_t floor) const;
    /// Sets the passable flags from the scene: floor 0 where the nearest thing
    /// under the sky is terrain, upper floors where a building's floor lies.
    void buildPassMap();
    /// Sets the heights from the scene: building floors first, then terrain;
    /// 0 (and one warning) where nothing is hit.
    void buildHeightMap();

    // ---- Floor objects.
    /// Moves the object's floor entry; -1 takes it off. While no map exists
    /// the entry waits for Create. The map never owns the objects.
    void assignObjectToFloor(GameBase* object, std::int32_t floor);
    /// Shows the objects of shownFloor, then hides those of hiddenFloor; a
    /// floor the map lacks is skipped.
    void showFloorObjects(std::int32_t shownFloor, std::int32_t hiddenFloor);
    /// With a controlled character: every floor's objects shown, or only
    /// those of the character's floor and the others hidden. Nothing without
    /// one.
    void setFloorObjectsVisible(bool allFloors);
    /// The floors' interactive volumes recompute whether they are
    /// interactive (combat started or ended).
    void refreshFloorVolumes();
    /// The objects assigned to a floor, in assignment order.
    std::vector<GameBase*> getFloorObjects(std::int32_t floor) const;
    /// The containers on the seer's floor are in reach when they lie within
    /// its sight distance (tiles, Manhattan) and in the building it stands
    /// in (or, like it, outside); those on other floors keep their reach.
    /// A null seer is warned about and changes nothing.
    void updateContainerProximityCollisions(const CCharacterCommon* seer);
    /// Every container in reach: the editor's view of the level.
    void enableAllContainers();
    /// Doors, teleporters and interactive volumes; a character's unit while
    /// its character is dead or has something to say (a dialogue or bark).
    bool isInteractiveObject(const GameBase* object) const;

    /// The first listed building of the side, added to the simulation,
    /// whose world box holds the point and whose floor collision holds it on
    /// the floor its height gives; null when none does.
    GameBuilding* findBuildingAtPoint(const Point3F& point, bool clientSide = false) const;
    /// Gives each named server building its interior and exterior object
    /// groups from under the level's "BuildingFloorsInfo" and refreshes them.
    void bindBuildingObjectGroups();

    /// The world height of the tiles' surface that the sight geometry uses
    /// where no floor height applies.
    float getTileHeight() const { return mTileHeight; }
    void setTileHeight(float height) { mTileHeight = height; }

    /// The scene the server (or client) side's rays are cast through instead
    /// of the side's scene container; null to use the container.
    void setRayCaster(bool serverSide, SceneRayCaster* caster) { mRayCasters[serverSide ? 1 : 0] = caster; }
    SceneRayCaster* getRayCaster(bool serverSide) const { return mRayCasters[serverSide ? 1 : 0]; }

private:
    using FloorObjects = std::multimap<std::int32_t, GameBase*>;

    static constexpr std::uint8_t PassFlagBit = 1;
    static constexpr std::uint8_t NoPrefabBit = 2;
    static constexpr std::uint8_t FreeBit = 4;
    /// The tile's bytes of the passability layer from its record, every floor.
    void refreshPassBits(std::int32_t x, std::int32_t y);
    /// The whole layer from the records, after a change of many tiles.
    void rebuildPassBits();

    void allocateTiles(std::int32_t width, std::int32_t height, std::int32_t floors);
    MapTile& tileAt(std::int32_t x, std::int32_t y)
    {
        return mTiles[std::size_t(x) * std::size_t(mHeight) + std::size_t(y)];
    }
    const MapTile& tileAt(std::int32_t x, std::int32_t y) const
    {
        return mTiles[std::size_t(x) * std::size_t(mHeight) + std::size_t(y)];
    }
    bool hasFlag(const TilePoint& tile, std::int32_t floor, std::int32_t flag) const;
    void setFlag(std::int32_t x, std::int32_t y, std::int32_t floor, std::int32_t flag, bool on);
    /// Runs fn(x, y, floor) for every tile floor in x, y, floor order.
    template <class Fn>
    void forEachTileFloor(Fn&& fn) const
    {
        for (std::int32_t x = 0; x < mWidth; ++x)
            for (std::int32_t y = 0; y < mHeight; ++y)
                for (std::int32_t f = 0; f < mFloorCount; ++f)
                    fn(x, y, f);
    }
    void collectFlagged(std::int32_t flag, std::vector<TilePos>& list) const;
    /// Runs fn(tile) on every tile for a floor the map has; nothing else.
    template <class Fn>
    void forEachTileOfFloor(std::int32_t floor, Fn&& fn)
    {
        if (floor < 0 || floor >= mFloorCount)
            return;
        for (MapTile& tile : mTiles)
            fn(tile);
    }
    /// A hidden floor's shapes stop catching rays and clicks through their
    /// client twins' collision; other objects are left alone.
    static void setFloorObjectShown(GameBase* object, bool shown);
    /// Passable flags and heights from the scene, exit and spawn flags cleared.
    void generateTiles();

    /// Reads the file into the map; false, with the reason, when it is
    /// refused (the map is left for the caller to generate).
    bool readGridData(Stream& stream, const char* fileName);

    std::unique_ptr<MapTeleportersGraph> mStoredGraph;
    std::unique_ptr<MapTeleportersGraph> mWorkingGraph;
    std::int32_t mGridVersion = -1;
    /// Column-major: tile (x, y) is element x * mHeight + y.
    std::vector<MapTile> mTiles;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    std::int32_t mFloorCount = 0;
    std::vector<float> mMidFloorHeights;
    std::vector<std::int32_t> mPathCost;
    /// Per floor (floor-major, then as mTiles) the tile floor's passable
    /// flag, no blocking prefab and no occupant as bits: the path search
    /// reads these few bytes instead of the whole records. Every mutator of
    /// those fields keeps it current.
    std::vector<std::uint8_t> mPassBits;
    FloorObjects mFloorObjects;
    FloorObjects mPendingFloorObjects;
    bool mCreated = false;
    std::int32_t mPassabilityTestingMode = PassTestDefault;
    std::vector<TilePos> mExitTiles;
    std::vector<TilePos> mSpawnTiles;
    /// The exit tiles' warning has been given this run.
    bool mExitTilesWarned = false;

    float mTileHeight = 0.0f;
    SceneRayCaster* mRayCasters[2] = {nullptr, nullptr};
};

/// Where the game systems' tile map member is reached: a pointer that a
/// plain script's first read builds the managers for.
class GameMapPointer
{
public:
    GameMapPointer& operator=(CGameMap* map)
    {
        mMap = map;
        return *this;
    }
    operator CGameMap*() const
    {
        if (!mMap)
            startGameSystemsOnFirstUse();
        return mMap;
    }
    CGameMap* operator->() const { return *this; }
    CGameMap& operator*() const { return *static_cast<CGameMap*>(*this); }

private:
    CGameMap* mMap = nullptr;
};

/// The game systems' tile map member (a class of static services) while it
/// exists.
extern GameMapPointer gGameMap;

/// Casts from start to end through the scene of the request's side (the
/// side's container unless the map was given another scene). With the
/// excluded list the state's objects (their counterparts on the cast's side)
/// are left out, otherwise the request's one object. True when an accepted
/// object was hit; hit then describes the nearest. A miss leaves hit empty
/// (no object, fraction 2).
bool castRayExcludingObjects(RayCastState* state, const Point3F& start, const Point3F& end,
                             const RayCastRequest& request, RayHitInfo& hit);
/// The same through the one game-wide state.
bool castRayExcludingObjects(const Point3F& start, const Point3F& end, const RayCastRequest& request,
                             RayHitInfo& hit);
/// A cast against the client side's terrain only.
bool castTerrainRay(const Point3F& start, const Point3F& end, RayHitInfo& hit);
/// How far a ray under the mouse reaches into the scene.
inline constexpr float MouseRayLength = 500.0f;
/// The terrain cast along the mouse ray, from the camera MouseRayLength
/// units along its direction.
bool castMouseTerrainRay(const Editor3DMouseEvent& event, RayHitInfo& hit);
