// Every exit tile of every level the game ships is seen and named: a shape
// stands on it (the stairs' steps) and a volume over it carries the cursor
// text the pointer shows there. A player who finds the way out sees it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/stream/memStream.h"
#include "krn_common/gameMap.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace game_content_exit_tiles_test
{
namespace fs = std::filesystem;

/// One object of a level file that holds no other: its class and fields.
struct LevelObject
{
    std::string className;
    std::string name;
    std::map<std::string, std::string> fields;
};

/// The level file's innermost objects ("new Class(Name) { field = ...; };"
/// with no object inside), in file order.
std::vector<LevelObject> levelObjects(const std::string& level)
{
    std::vector<LevelObject> objects;
    const std::regex object(R"(new\s+(\w+)\s*\((\w*)\)\s*\{([^{}]*)\})");
    const std::regex field(R"((\w+)\s*=\s*\"([^\"]*)\"\s*;)");
    for (std::sregex_iterator it(level.begin(), level.end(), object), end; it != end; ++it)
    {
        LevelObject found{(*it)[1].str(), (*it)[2].str(), {}};
        const std::string body = (*it)[3].str();
        for (std::sregex_iterator f(body.begin(), body.end(), field); f != end; ++f)
            found.fields[(*f)[1].str()] = (*f)[2].str();
        objects.push_back(std::move(found));
    }
    return objects;
}

/// The numbers of a field's text, none when it is absent.
std::vector<float> numbers(const LevelObject& object, const std::string& field)
{
    std::vector<float> out;
    const auto found = object.fields.find(field);
    if (found == object.fields.end())
        return out;
    std::istringstream words(found->second);
    for (float value = 0; words >> value;)
        out.push_back(value);
    return out;
}

/// The number a line "name = value;" of the level file gives, else 0.
std::int32_t levelNumber(const std::string& level, const std::string& name)
{
    std::smatch match;
    const std::regex line("\\b" + name + "\\s*=\\s*\"?(-?[0-9]+)\"?\\s*;");
    return std::regex_search(level, match, line) ? std::stoi(match[1].str()) : 0;
}

/// Whether the world point lies over the tile, at its floor's height
/// (half a unit either way).
bool onTile(const CGameMap& map, const TilePos& tile, float x, float y, float z)
{
    const TilePoint under = map.worldToTile(x, y);
    return under.x == tile.x && under.y == tile.y && std::abs(z - map.getFloorHeight(tile.x, tile.y, tile.floor)) <= 0.5f;
}

TEST(GameContentExitTiles, EveryExitTileOfEveryLevelHasAShapeAndACursorText)
{
    const fs::path folder = test::builtGameFolder();
    std::int32_t levels = 0, exits = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "levels"))
    {
        if (entry.path().extension() != ".mis" || !fs::exists(fs::path(entry.path()).replace_extension(".grid")))
            continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ++levels;
        const std::string level = test::fileBytes(entry.path());
        CGameMap map;
        map.setGridSize(levelNumber(level, "qel_w"), levelNumber(level, "qel_h"), levelNumber(level, "qel_z"));
        std::string grid = test::fileBytes(fs::path(entry.path()).replace_extension(".grid"));
        MemStream stream(std::uint32_t(grid.size()), grid.data());
        ASSERT_TRUE(map.loadGridData(stream, name.c_str()));
        const std::vector<LevelObject> objects = levelObjects(level);
        for (const TilePos& tile : map.getExitTiles())
        {
            SCOPED_TRACE(std::to_string(tile.x) + "," + std::to_string(tile.y) + " floor " +
                         std::to_string(tile.floor));
            ++exits;
            bool shape = false, named = false;
            for (const LevelObject& object : objects)
            {
                const std::vector<float> at = numbers(object, "position");
                if (at.size() != 3)
                    continue;
                if (object.fields.count("shapeName") && !object.fields.at("shapeName").empty())
                    shape = shape || onTile(map, tile, at[0], at[1], at[2]);
                // The volume's box: its corner and three edges from the
                // position, the tile's middle inside it.
                const std::vector<float> box = numbers(object, "polyhedron");
                if (!object.fields.count("cursorText") || object.fields.at("cursorText").empty() ||
                    box.size() != 12)
                    continue;
                const Point3F middle = map.tileToWorld2D(tile.x, tile.y);
                const float low[2] = {at[0] + box[0], at[1] + box[1]};
                const float high[2] = {low[0] + box[3] + box[6] + box[9], low[1] + box[4] + box[7] + box[10]};
                named = named || (middle.x > low[0] && middle.x < high[0] && middle.y > low[1] &&
                                  middle.y < high[1] && onTile(map, tile, middle.x, middle.y, at[2] + box[2]));
            }
            EXPECT_TRUE(shape) << "no shape drawn on the exit";
            EXPECT_TRUE(named) << "no cursor text over the exit";
        }
    }
    EXPECT_GE(levels, 2) << "the crypt and the chapel";
    EXPECT_GE(exits, 1) << "the crypt's stairs down";
}
} // namespace game_content_exit_tiles_test
