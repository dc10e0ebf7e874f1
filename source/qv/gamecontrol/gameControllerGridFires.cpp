// The fires that burning projectiles leave on tiles: prefabs placed for a
// number of combat turn starts, counted on the game map's tiles.
#include "console/runtime/consoleVariables.h"
#include "krn_common/gameIO.h"
#include "math/mMatrix.h"
#include "qnr/level/prefab.h"
#include "qv/gamecontrol/gameController.h"

namespace
{
/// Takes the fire's count off its tile and deletes its prefab while that exists.
void removeGridFire(GridFireRecord& record)
{
    if (gGameMap)
        gGameMap->addTilePrefabCount(record.tile, -1);
    if (Prefab* prefab = record.prefab)
        prefab->deleteObject();
    record.prefab = nullptr;
}
} // namespace

std::int32_t CGC::getGridFireDuration()
{
    static const std::int32_t duration = Con::getVariableInt("$combat_napalm_duration", 3);
    return duration;
}

void CGC::addGridFire(std::int32_t x, std::int32_t y, std::int32_t floor, const String& prefabFile, float angle)
{
    const TilePos tile{x, y, floor};
    if (!gGameMap || !gGameMap->isTileInside(tile))
    {
        CIO::warning("%s - tile (%d, %d, %d) is off the map.", "CGC::addGridFire", x, y, floor);
        return;
    }
    gGameMap->addTilePrefabCount(tile, 1);
    // The engine's allocator ends the process when it runs out of memory.
    auto* prefab = new Prefab;
    prefab->setFile(prefabFile);
    // A fire stands on its tile's centre.
    prefab->setTransform(MatrixF(Point3F(0.0f, 0.0f, angle), gGameMap->gridToWorldCoord({x, y}, floor)));
    GridFireRecord record;
    record.tile = tile;
    record.turnsLeft = getGridFireDuration();
    if (prefab->addToSim())
        record.prefab = prefab;
    else
        delete prefab;
    mGridFires.push_back(record);
}

void CGC::ageGridFires()
{
    for (std::size_t i = 0; i < mGridFires.size();)
    {
        GridFireRecord& record = mGridFires[i];
        if (record.turnsLeft > 0)
        {
            --record.turnsLeft;
            ++i;
            continue;
        }
        removeGridFire(record);
        mGridFires.erase(mGridFires.begin() + std::ptrdiff_t(i));
    }
}

void CGC::removeAllGridFires()
{
    // Taken out first: a prefab's removal may run scripts that add fires.
    std::vector<GridFireRecord> fires;
    fires.swap(mGridFires);
    for (GridFireRecord& record : fires)
        removeGridFire(record);
}
