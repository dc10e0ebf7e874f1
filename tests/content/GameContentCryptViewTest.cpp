// The play view over the crypt the game ships: the camera keeps to the
// map's rectangle, and the map leaves room around the crypt for the camera
// to bring every tile the party can stand on to the middle of the screen,
// the ossuary's too, from three of the four ways the view can face (its
// northmost rows lie too near the map's edge to be looked at from the
// north).
#include <gtest/gtest.h>

#include <cmath>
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
    bool loaded = false;
};
} // namespace

TEST(GameContentCryptView, EveryTileThePartyCanStandOnCanBeCentredFromThreeSidesAtLeast)
{
    CryptMap crypt;
    ASSERT_TRUE(crypt.loaded);
    ASSERT_GT(crypt.map.getWidth(), 0);
    const TacticalCamera::LevelRect rect = TacticalCamera::mapRect(0.0f);
    // The camera's start: tilted 45 degrees down, 10 back from the point
    // it looks at.
    const float zoom = 10.0f;
    const float tilt = float(M_PI) / 4.0f;
    std::int32_t standable = 0;
    std::int32_t inOssuary = 0;
    for (std::int32_t x = 0; x < crypt.map.getWidth(); ++x)
        for (std::int32_t y = 0; y < crypt.map.getHeight(); ++y)
            for (std::int32_t f = 0; f < crypt.map.getFloorCount(); ++f)
            {
                if (!crypt.map.isTilePassable({x, y}, f))
                    continue;
                ++standable;
                const Point3F centre = crypt.map.tileToWorld2D(x, y);
                inOssuary += centre.y > 10.0f ? 1 : 0;
                std::int32_t facings = 0;
                for (const float facing : {0.0f, 90.0f, 180.0f, 270.0f})
                {
                    const Point3F forward =
                        TacticalCamera::rotation(facing * float(M_PI) / 180.0f, tilt).getColumn3F(1);
                    Point3F camera = centre - forward * zoom;
                    const bool centred = !TacticalCamera::clampToRect(camera, rect);
                    facings += centred ? 1 : 0;
                    // The crypt's own floor from every side.
                    if (f == 0)
                    {
                        EXPECT_TRUE(centred) << "tile (" << x << ", " << y << ") facing " << facing;
                    }
                }
                EXPECT_GE(facings, 3) << "tile (" << x << ", " << y << ") floor " << f;
            }
    // The crypt, its cellar and the ossuary's storeys.
    EXPECT_GT(standable, 100);
    EXPECT_GT(inOssuary, 10);
}
