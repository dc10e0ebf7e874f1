// Conversions between world positions and the tiles of the game map, and
// the tile distance, for scripts (texts) and for hosts of the engine
// interface (point structures). Both go through the map's own rule.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "krn_common/gameMap.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "math/mathTypes.h"
#include "qv/gridCoordinates.h"
#include "qv/saturate.h"

namespace GridCoordinates
{
Point2I worldToGrid(const Point3F& world)
{
    if (!gGameMap)
        return {};
    const TilePoint tile = gGameMap->worldToTile(world);
    return {tile.x, tile.y};
}

Point3F gridToWorld(const Point2I& tile)
{
    if (!gGameMap)
        return Point3F(0.0f, 0.0f, 0.0f);
    return gGameMap->gridToWorldCoord(TilePoint{tile.x, tile.y}, 0);
}

std::int32_t gridDist(const Point2I& a, const Point2I& b)
{
    // Tiles come from scripts: the difference of two ints needs 33 bits.
    return saturateToInt32(std::llabs(std::int64_t(a.x) - b.x) + std::llabs(std::int64_t(a.y) - b.y));
}
} // namespace GridCoordinates

namespace
{
Point3F gridArgPoint3F(ScriptValueRef value)
{
    Point3F point(0.0f, 0.0f, 0.0f);
    fromScriptText(point, value.getText());
    return point;
}

Point2I gridArgPoint2I(ScriptValueRef value)
{
    Point2I point;
    fromScriptText(point, value.getText());
    return point;
}

/// The function type record of an export over math structures.
template <class Signature, std::size_t Count>
const EngineTypeInfo* gridFunctionType(const EngineTypeInfo* result,
                                       const std::array<const EngineTypeInfo*, Count>& arguments)
{
    static const std::array<const EngineTypeInfo*, Count> sArguments = arguments;
    static const EngineArgumentTypeTable sTable{result, std::uint32_t(Count), sArguments.data()};
    static EngineAPI::Lasting<EngineFunctionTypeInfo<Signature>> sType("function", nullptr, &sTable);
    return &*sType;
}
} // namespace

ConsoleFunction(worldToGridCoord, const char*, 2, 2, "Convert world coords to grid coords.\n")
{
    return toScriptText(GridCoordinates::worldToGrid(gridArgPoint3F(argv[1])));
}

ConsoleFunction(gridToWorldCoord, const char*, 2, 2, "Convert grid coords to world coords.\n")
{
    return toScriptText(GridCoordinates::gridToWorld(gridArgPoint2I(argv[1])));
}

ConsoleFunction(gridDist, std::int32_t, 3, 3, "Grid distance between two Point2I coords")
{
    return GridCoordinates::gridDist(gridArgPoint2I(argv[1]), gridArgPoint2I(argv[2]));
}

// The exported forms take their points by reference and refuse before
// start-up, leaving a zero result.
QUENOR_EXPORT Point2I fnworldToGridCoord(const Point3F* world)
{
    if (!EngineAPI::checkInitialized("worldToGridCoord") || !world)
        return {};
    return GridCoordinates::worldToGrid(*world);
}

QUENOR_EXPORT Point3F fngridToWorldCoord(const Point2I* tile)
{
    if (!EngineAPI::checkInitialized("gridToWorldCoord") || !tile)
        return Point3F(0.0f, 0.0f, 0.0f);
    return GridCoordinates::gridToWorld(*tile);
}

// The engine's own record type, so that a host calling through the export's
// type names the same function type.
using GridDistRecord = EngineAPI::RecordOf<Point2I, Point2I>;

/// Two pointers make a record of 16 bytes, which travels by reference.
QUENOR_EXPORT std::int32_t fngridDist(const GridDistRecord* record)
{
    if (!EngineAPI::checkInitialized("gridDist") || !record)
        return 0;
    const Point2I* a = EngineAPI::packedGet<0>(*record);
    const Point2I* b = EngineAPI::packedGet<1>(*record);
    if (!a || !b)
        return 0;
    return GridCoordinates::gridDist(*a, *b);
}

namespace
{
EngineFunctionInfo gWorldToGridCoordExport(
    "worldToGridCoord", &EngineExportScope::root(), "Convert world coords to grid coords.\n",
    "Point2I worldToGridCoord( Point3F world )", "fnworldToGridCoord",
    gridFunctionType<Point2I(const Point3F*)>(&EngineTypes::point2IType(),
                                              std::array{&EngineTypes::point3FType()}),
    nullptr, reinterpret_cast<void*>(&fnworldToGridCoord), 0);
EngineFunctionInfo gGridToWorldCoordExport(
    "gridToWorldCoord", &EngineExportScope::root(), "Convert grid coords to world coords.\n",
    "Point3F gridToWorldCoord( Point2I grid )", "fngridToWorldCoord",
    gridFunctionType<Point3F(const Point2I*)>(&EngineTypes::point3FType(),
                                              std::array{&EngineTypes::point2IType()}),
    nullptr, reinterpret_cast<void*>(&fngridToWorldCoord), 0);
EngineFunctionInfo gGridDistExport("gridDist", &EngineExportScope::root(),
                                   "Grid distance between two Point2I coords",
                                   "S32 gridDist( Point2I a, Point2I b )", "fngridDist",
                                   gridFunctionType<std::int32_t(const GridDistRecord*)>(
                                       &EngineTypes::intType(),
                                       std::array{&EngineTypes::point2IType(), &EngineTypes::point2IType()}),
                                   nullptr, reinterpret_cast<void*>(&fngridDist), 0);
} // namespace
