// CGameMap: the game's tile map. Only the visibility record of named objects
// that the object model's set operations use, and the grid's size and tile
// occupancy that characters keep up to date, are here so far.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "core/util/tDictionary.h"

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
    std::int32_t getActiveFloor() const { return mActiveFloor; }

private:
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    std::int32_t mFloors = 0;
    std::int32_t mActiveFloor = 0;
    std::vector<Occupant> mOccupants;
};
