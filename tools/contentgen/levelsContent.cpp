// A level's files made from its tile layout: the grid data (walls, floor,
// spawn and exit tiles) and the empty decal file the decal editor fills;
// and the showcase's empty decal file and its planting file.
//
// Layout characters: '#' wall, '.' floor, 'D' door, 'C' chest, 'T' trap,
// 'S' spawn, 'X' exit. Line 1 is the tiles' row y = 0, its first
// character x = 0.
#include <filesystem>

#include "contentParts.h"
#include "core/stream/memStream.h"
#include "krn_common/gameMap.h"
#include "math/mPoint3.h"
#include "math/mQuat.h"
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

/// The showcase's planting file: "FKDF", version 1, the fir's type, and 72
/// firs beyond the river in rows that reach far off, each turned about the
/// vertical and scaled a little differently. The level editor adds to it.
void makeShowcasePlanting(ContentOutput& out)
{
    const std::string relative = "levels/showcase/showcase.forest";
    constexpr std::uint32_t kFirs = 72;
    MemStream stream(64 + kFirs * 33);
    bool written = stream.write(4, "FKDF") && stream.write(std::uint8_t(1)) &&
                   stream.write(std::uint32_t(1)) && stream.writeString("FirTree") && stream.write(kFirs);
    for (std::uint32_t i = 0; written && i < kFirs; ++i)
    {
        const std::int32_t row = std::int32_t(i / 12);
        const float x =
            float(-66 + std::int32_t(i % 12) * 12 + std::int32_t((i * 7) % 5) - 2 + (row % 2) * 6);
        const float y = float(28 + row * 24 + std::int32_t((i * 3) % 7) - 3);
        const float turn = float((i * 37) % 360) * 3.14159265f / 180.0f;
        QuaternionF rotation;
        rotation.setFromAxisAngle(Point3F(0.0f, 0.0f, 1.0f), turn);
        const float scale = 0.9f + float(i % 4) * 0.1f;
        written = stream.write(std::uint8_t(0)) && stream.write(x) && stream.write(y) && stream.write(0.0f) &&
                  stream.write(rotation.x) && stream.write(rotation.y) && stream.write(rotation.z) &&
                  stream.write(rotation.w) && stream.write(scale);
    }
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
    // The showcase places its decal from its script: the decal manager
    // finds the level's file here instead of making one in the game folder.
    // Its forest's firs come planted.
    makeDecals("showcase", out);
    makeShowcasePlanting(out);
}
} // namespace contentgen
