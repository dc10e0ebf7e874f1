// The play view over the crypt the game ships: panning can bring every tile
// the party can stand on, the ossuary's too, to the middle of the screen,
// and never a point past the rooms' edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>

#include "core/stream/memStream.h"
#include "krn_common/gameMap.h"
#include "qv/camera/tacticalCamera.h"
#include "qv/gameSystems.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

namespace
{
/// The number a line "name = value;" of the level file gives, else the fallback.
float levelNumber(const std::string& level, const std::string& name, float fallback)
{
    std::smatch match;
    const std::regex line("\\b" + name + "\\s*=\\s*\"?(-?[0-9.]+)\"?\\s*;");
    return std::regex_search(level, match, line) ? std::stof(match[1].str()) : fallback;
}

/// The crypt's map as the game makes it: the level's size, its grid file
/// centred on it; published as the game's map while it lives.
struct CryptMap
{
    CryptMap()
    {
        const fs::path folder = test::builtGameFolder();
        const std::string level = test::fileBytes(folder / "levels/crypt.mis");
        modifier = levelNumber(level, "levelBoundsModifier", 0.0f);
        map.setGridSize(std::int32_t(levelNumber(level, "qel_w", 0.0f)),
                        std::int32_t(levelNumber(level, "qel_h", 0.0f)),
                        std::int32_t(levelNumber(level, "qel_z", 0.0f)));
        std::string grid = test::fileBytes(folder / "levels/crypt.grid");
        MemStream stream(std::uint32_t(grid.size()), grid.data());
        loaded = !grid.empty() && map.loadGridData(stream, "levels/crypt.grid");
        gGameMap = &map;
    }
    ~CryptMap() { gGameMap = before; }
    CryptMap(const CryptMap&) = delete;
    CryptMap& operator=(const CryptMap&) = delete;

    CGameMap* before = gGameMap;
    CGameMap map;
    float modifier = 0.0f;
    bool loaded = false;
};
} // namespace

TEST(GameContentCryptView, EveryTileThePartyCanStandOnCanBeCentredAndNothingPastTheRooms)
{
    CryptMap crypt;
    ASSERT_TRUE(crypt.loaded);
    ASSERT_GT(crypt.map.getWidth(), 0);
    const TacticalCamera::LevelRect rect = TacticalCamera::levelRect(crypt.modifier);
    std::int32_t standable = 0;
    std::int32_t inOssuary = 0;
    std::int32_t lowX = crypt.map.getWidth(), highX = -1, lowY = crypt.map.getHeight(), highY = -1;
    for (std::int32_t x = 0; x < crypt.map.getWidth(); ++x)
        for (std::int32_t y = 0; y < crypt.map.getHeight(); ++y)
            for (std::int32_t f = 0; f < crypt.map.getFloorCount(); ++f)
            {
                if (!crypt.map.isTilePassable({x, y}, f))
                    continue;
                ++standable;
                const Point3F centre = crypt.map.tileToWorld2D(x, y);
                inOssuary += centre.y > 10.0f ? 1 : 0;
                Point3F at = centre;
                EXPECT_FALSE(TacticalCamera::clampToRect(at, rect))
                    << "tile (" << x << ", " << y << ") floor " << f << " at " << centre.x << ", "
                    << centre.y;
                lowX = std::min(lowX, x);
                highX = std::max(highX, x);
                lowY = std::min(lowY, y);
                highY = std::max(highY, y);
            }
    // The crypt, its cellar and the ossuary's storeys.
    EXPECT_GT(standable, 100);
    EXPECT_GT(inOssuary, 10);

    // A tile's width past the outermost standable tiles on each side, and
    // the map's corners, are held back to the rooms' edge.
    const Point3F beyond[] = {
        crypt.map.tileToWorld2D(lowX - 1, (lowY + highY) / 2),
        crypt.map.tileToWorld2D(highX + 1, (lowY + highY) / 2),
        crypt.map.tileToWorld2D((lowX + highX) / 2, lowY - 1),
        crypt.map.tileToWorld2D((lowX + highX) / 2, highY + 1),
        crypt.map.tileToWorld2D(0, 0),
        crypt.map.tileToWorld2D(crypt.map.getWidth() - 1, crypt.map.getHeight() - 1),
    };
    const Point3F west = crypt.map.tileToWorld2D(lowX, lowY);
    const Point3F east = crypt.map.tileToWorld2D(highX, highY);
    for (const Point3F& point : beyond)
    {
        Point3F at = point;
        EXPECT_TRUE(TacticalCamera::clampToRect(at, rect)) << point.x << ", " << point.y;
        EXPECT_GE(at.x, west.x - 0.5f);
        EXPECT_LE(at.x, east.x + 0.5f);
        EXPECT_GE(at.y, west.y - 0.5f);
        EXPECT_LE(at.y, east.y + 0.5f);
    }
}
