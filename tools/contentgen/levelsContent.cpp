// A level's files made from its tile layout: the grid data (walls, floor,
// spawn and exit tiles, each floor's height) and the empty decal file the
// decal editor fills; and the showcase's empty decal file.
//
// Layout characters: '#' wall, '.' floor, 'D' door, 'C' chest, 'T' trap,
// 'S' spawn, 'X' exit, '_' no floor there. Line 1 is the tiles' row y = 0,
// its first character x = 0. A line "~ <height>" starts the next floor
// (floor 1, 2, ...), whose rows follow, as many and as wide as floor 0's,
// at that height in world units (floor 0 lies at 0).
#include <cstdlib>
#include <filesystem>

#include "contentParts.h"
#include "core/stream/memStream.h"
#include "krn_common/gameMap.h"
#include "qnr/decal/decalDataFile.h"

namespace contentgen
{
namespace
{
/// Where a floor has no tile above the floors that have one there, its
/// height lies far above them, so that the map's floor of a point is always
/// the floor the point stands on; below the lowest floor there (a floor 0
/// over a cellar) the floor keeps the ground's height, which the search for
/// a point's floor never reads and the map's mean height of the floor keeps.
constexpr float kAbsentBelow = 0.0f;
constexpr float kAbsentAbove = 100.0f;

bool parseFloorLine(const std::string& line, float& height)
{
    const std::string text = line.substr(1);
    char* end = nullptr;
    height = std::strtof(text.c_str(), &end);
    return end != text.c_str() && std::string(end).find_first_not_of(' ') == std::string::npos;
}
} // namespace

void readLevelLayout(const std::string& path, const std::string& shownName, Recipes& recipes,
                     RecipeErrors& errors)
{
    LevelLayout level;
    level.name = std::filesystem::path(path).stem().string();
    std::vector<std::string> lines;
    if (!readLines(path, lines))
    {
        errors.report(shownName, 0, "cannot read the layout");
        return;
    }
    bool hasSpawn = false;
    std::vector<std::string>* rows = &level.rows;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        const int lineNumber = int(i) + 1;
        if (!line.empty() && line[0] == '~')
        {
            LevelLayout::Floor floor;
            if (!parseFloorLine(line, floor.height))
                errors.report(shownName, lineNumber, "a floor line without its height");
            if (rows->size() != level.rows.size())
                errors.report(shownName, lineNumber,
                              "a floor of " + std::to_string(rows->size()) + " rows, floor 0 has " +
                                  std::to_string(level.rows.size()));
            level.upperFloors.push_back(std::move(floor));
            rows = &level.upperFloors.back().rows;
            continue;
        }
        if (!level.rows.empty() && line.size() != level.rows[0].size())
            errors.report(shownName, lineNumber,
                          "a row of " + std::to_string(line.size()) + " tiles, the first has " +
                              std::to_string(level.rows[0].size()));
        const std::size_t bad = line.find_first_not_of("#.DCTSX_");
        if (bad != std::string::npos)
            errors.report(shownName, lineNumber, std::string("unknown tile '") + line[bad] + "'");
        hasSpawn = hasSpawn || line.find('S') != std::string::npos;
        rows->push_back(line);
    }
    if (rows->size() != level.rows.size())
        errors.report(shownName, int(lines.size()),
                      "a floor of " + std::to_string(rows->size()) + " rows, floor 0 has " +
                          std::to_string(level.rows.size()));
    if (level.rows.empty() || level.rows[0].empty())
        errors.report(shownName, 1, "an empty layout");
    else if (level.width() > CGameMap::MaxSide || level.height() > CGameMap::MaxSide)
        errors.report(shownName, 1,
                      "a layout larger than " + std::to_string(CGameMap::MaxSide) + " tiles a side");
    else if (level.floorCount() > CGameMap::MaxFloors)
        errors.report(shownName, 1, "more than " + std::to_string(CGameMap::MaxFloors) + " floors");
    else if (!hasSpawn)
        errors.report(shownName, int(lines.size()), "no spawn tile 'S'");
    // Kept when faulty too, so that rows naming the level are not reported
    // again; nothing is made after an error.
    recipes.levels.push_back(std::move(level));
}

namespace
{
void makeGrid(const LevelLayout& level, ContentOutput& out)
{
    CGameMap map;
    const std::int32_t floors = level.floorCount();
    map.setGridSize(level.width(), level.height(), floors);
    for (std::int32_t y = 0; y < level.height(); ++y)
        for (std::int32_t x = 0; x < level.width(); ++x)
        {
            std::int32_t lowest = floors;
            for (std::int32_t f = 0; f < floors && lowest == floors; ++f)
                if (level.tile(x, y, f) != '_')
                    lowest = f;
            for (std::int32_t f = 0; f < floors; ++f)
            {
                const char tile = level.tile(x, y, f);
                // A chest stands in the way; doors, traps and the rest are walked on.
                map.setTilePassable(x, y, f, tile != '#' && tile != 'C' && tile != '_');
                map.setSpawnTile(x, y, f, tile == 'S');
                map.setExitTile(x, y, f, tile == 'X');
                const float height = tile != '_' ? level.floorHeight(f)
                                                 : (f < lowest ? kAbsentBelow : kAbsentAbove + float(f));
                map.setFloorHeight(x, y, f, height);
            }
        }
    MemStream stream(64 * 1024);
    map.writeGridData(stream);
    out.add("levels/" + level.name + ".grid", stream);
}

void makeDecals(const std::string& level, ContentOutput& out)
{
    DecalDataFile decals;
    MemStream stream(256);
    if (!decals.write(stream))
    {
        out.fail("cannot make the decal file of " + level);
        return;
    }
    out.add("levels/" + level + ".mis.decals", stream);
}
} // namespace

void makeLevels(const Recipes& recipes, ContentOutput& out)
{
    for (const LevelLayout& level : recipes.levels)
    {
        makeGrid(level, out);
        makeDecals(level.name, out);
    }
    // The showcase places its decal from its script: the decal manager finds
    // the level's file here instead of making one in the game folder.
    makeDecals("showcase", out);
}
} // namespace contentgen
