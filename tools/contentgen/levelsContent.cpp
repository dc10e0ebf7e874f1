// A level's files made from its tile layout: the grid data (walls, floor,
// spawn and exit tiles) and the empty decal file the decal editor fills;
// and the showcase's empty decal and planting files.
//
// Layout characters: '#' wall, '.' floor, 'D' door, 'C' chest, 'T' trap,
// 'S' spawn, 'X' exit. Line 1 is the tiles' row y = 0, its first
// character x = 0.
#include <filesystem>

#include "contentParts.h"
#include "core/stream/memStream.h"
#include "krn_common/gameMap.h"
#include "qnr/decal/decalDataFile.h"

namespace contentgen
{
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
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        const int lineNumber = int(i) + 1;
        if (!level.rows.empty() && line.size() != level.rows[0].size())
            errors.report(shownName, lineNumber,
                          "a row of " + std::to_string(line.size()) + " tiles, the first has " +
                              std::to_string(level.rows[0].size()));
        const std::size_t bad = line.find_first_not_of("#.DCTSX");
        if (bad != std::string::npos)
            errors.report(shownName, lineNumber, std::string("unknown tile '") + line[bad] + "'");
        hasSpawn = hasSpawn || line.find('S') != std::string::npos;
        level.rows.push_back(line);
    }
    if (level.rows.empty() || level.rows[0].empty())
        errors.report(shownName, 1, "an empty layout");
    else if (level.width() > CGameMap::MaxSide || level.height() > CGameMap::MaxSide)
        errors.report(shownName, 1,
                      "a layout larger than " + std::to_string(CGameMap::MaxSide) + " tiles a side");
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
    map.setGridSize(level.width(), level.height(), 1);
    for (std::int32_t y = 0; y < level.height(); ++y)
        for (std::int32_t x = 0; x < level.width(); ++x)
        {
            const char tile = level.rows[std::size_t(y)][std::size_t(x)];
            // A chest stands in the way; doors, traps and the rest are walked on.
            map.setTilePassable(x, y, 0, tile != '#' && tile != 'C');
            map.setSpawnTile(x, y, 0, tile == 'S');
            map.setExitTile(x, y, 0, tile == 'X');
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

/// An empty planting file: "FKDF", version 1, no item types and no items.
/// With the file there, a forest naming it does not make one in the game
/// folder.
void makeEmptyPlanting(const std::string& relative, ContentOutput& out)
{
    MemStream stream(64);
    const std::uint32_t none = 0;
    const bool written =
        stream.write(4, "FKDF") && stream.write(std::uint8_t(1)) && stream.write(none) && stream.write(none);
    if (!written)
    {
        out.fail("cannot make " + relative);
        return;
    }
    out.add(relative, stream);
}
} // namespace

void makeLevels(const Recipes& recipes, ContentOutput& out)
{
    for (const LevelLayout& level : recipes.levels)
    {
        makeGrid(level, out);
        makeDecals(level.name, out);
    }
    // The showcase places its decal and plants its firs from its script:
    // the decal manager and the forest find the level's files here instead
    // of making them in the game folder.
    makeDecals("showcase", out);
    makeEmptyPlanting("levels/showcase/showcase.forest", out);
}
} // namespace contentgen
