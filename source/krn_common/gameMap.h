// CGameMap: the game's tile map. Only the visibility record of named objects
// that the object model's set operations use, the grid's size and tile
// occupancy that characters keep up to date, and the passability test a
// knockdown's flight asks, are here so far.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/util/str.h"
#include "core/util/tDictionary.h"
#include "math/mPoint3.h"

class GameBuilding;
class SceneObject;

/// What a ray cast leaves out: the side it runs on, one object to skip and
/// the object types it may hit.
struct RayExclusion
{
    bool serverSide = false;
    const SceneObject* skip = nullptr;
    std::uint32_t typeMask = 0;
};

/// The first object a ray hit, the fraction of the way along it and where.
struct RayHit
{
    SceneObject* object = nullptr;
    float t = 0.0f;
    Point3F point;
};

/// A side's scene as ray casts see it. The cast skips objects whose
/// collision is suspended, whose type shares no bit with the mask, and the
/// one object to skip.
class SceneRayCaster
{
public:
    virtual ~SceneRayCaster() = default;
    virtual bool castRay(const Point3F& start, const Point3F& end, std::uint32_t typeMask,
                         const SceneObject* skip, RayHit& hit) = 0;
};

class SceneContainer;

/// Whether a character may stand on a tile, as the path finder's walk data
/// tells; the map asks it for tiles on its grid only.
class TilePassability
{
public:
    virtual ~TilePassability() = default;
    virtual bool isPassable(std::int32_t x, std::int32_t y, std::int32_t floor) const = 0;
};

/// Casts through a scene container (the server's or the client's).
class ContainerRayCaster final : public SceneRayCaster
{
public:
    explicit ContainerRayCaster(SceneContainer& container) : mContainer(container) {}
    bool castRay(const Point3F& start, const Point3F& end, std::uint32_t typeMask, const SceneObject* skip,
                 RayHit& hit) override;

private:
    SceneContainer& mContainer;
};

class CGameMap
{
public:
    /// Looks the name up as an object: a scene object has its rendering
    /// switched and the flag recorded under the name; a group only has the
    /// flag recorded; anything else is left alone.
    static void setObjectVisibility(const char* objectName, bool visible);
    /// The recorded flag; true when none was recorded.
    static bool getObjectVisibility(const char* objectName);

    static constexpr std::int32_t OccupantNone = 0;
    static constexpr std::int32_t OccupantCharacter = 2;
    struct Occupant
    {
        std::int32_t type = OccupantNone;
        std::int32_t id = -1;
    };

    /// A grid of width x height tiles on each floor, all unoccupied.
    void setGridSize(std::int32_t width, std::int32_t height, std::int32_t floors);
    std::int32_t getWidth() const { return mWidth; }
    std::int32_t getHeight() const { return mHeight; }
    bool isOnGrid(std::int32_t x, std::int32_t y, std::int32_t floor) const;
    /// The occupant; an empty one off the grid.
    Occupant getOccupant(std::int32_t x, std::int32_t y, std::int32_t floor) const;
    /// Ignored off the grid.
    void setOccupant(std::int32_t x, std::int32_t y, std::int32_t floor, const Occupant& occupant);
    void clearOccupant(std::int32_t x, std::int32_t y, std::int32_t floor) { setOccupant(x, y, floor, {}); }
    /// The floor the player sees changed from oldFloor to newFloor.
    void setActiveFloor(std::int32_t newFloor, std::int32_t oldFloor);
    /// False off the grid; on it, the walk data's answer, or true while the
    /// map has none (nothing blocks an empty grid).
    bool getPassability(std::int32_t x, std::int32_t y, std::int32_t floor) const;
    /// Passable and without any occupant (a reserved tile counts as taken).
    bool isFreeTile(std::int32_t x, std::int32_t y, std::int32_t floor) const;
    /// Up to maxCount free tiles connected to (x, y) through free tiles
    /// (eight neighbours), nearest steps first; the start itself first when free.
    std::vector<std::pair<std::int32_t, std::int32_t>>
    findConnectedFreeTiles(std::int32_t x, std::int32_t y, std::int32_t floor, std::size_t maxCount) const;
    /// The walk data the passability test asks; never owned, null for none.
    void setPassabilitySource(const TilePassability* source) { mPassability = source; }
    std::int32_t getActiveFloor() const { return mActiveFloor; }
    std::int32_t getFloorCount() const { return mFloors; }

    /// The world height of a floor's surface at a tile; 0 off the grid or
    /// where none was set.
    float getFloorHeightAt(std::int32_t x, std::int32_t y, std::int32_t floor) const;
    /// Ignored off the grid.
    void setFloorHeightAt(std::int32_t x, std::int32_t y, std::int32_t floor, float height);
    /// Moves the object to the object list of that floor; -1 (or any floor
    /// off the map) takes it off every list. The map never owns the objects.
    void setObjectFloor(SceneObject* object, std::int32_t floor);
    /// The objects registered on a floor, in the order they came.
    const std::vector<SceneObject*>& getFloorObjects(std::int32_t floor) const;

    /// The buildings of the location; the map never owns them.
    void addBuilding(GameBuilding* building);
    void removeBuilding(GameBuilding* building);
    /// The first building whose world box holds the point, or null.
    GameBuilding* findBuildingAt(const Point3F& point) const;

    /// The world height of the tiles' surface.
    float getTileHeight() const { return mTileHeight; }
    void setTileHeight(float height) { mTileHeight = height; }

    /// The scene the server (or client) side's rays are cast through; null
    /// while that side has none.
    void setRayCaster(bool serverSide, SceneRayCaster* caster) { mRayCasters[serverSide ? 1 : 0] = caster; }
    SceneRayCaster* getRayCaster(bool serverSide) const { return mRayCasters[serverSide ? 1 : 0]; }

private:
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    std::int32_t mFloors = 0;
    std::int32_t mActiveFloor = 0;
    float mTileHeight = 0.0f;
    SceneRayCaster* mRayCasters[2] = {nullptr, nullptr};
    const TilePassability* mPassability = nullptr;
    std::vector<Occupant> mOccupants;
    std::vector<float> mFloorHeights;
    std::vector<std::vector<SceneObject*>> mFloorObjects;
    std::vector<GameBuilding*> mBuildings;
};

/// Casts from start to end through the game map's scene of the exclusion's
/// side (the side's scene container unless the map was given another
/// scene), leaving out the exclusion's object. True when something was hit;
/// the hit names the first object. False without a map.
bool castRayExcludingObjects(const Point3F& start, const Point3F& end, const RayExclusion& exclusion,
                             RayHit& hit);
