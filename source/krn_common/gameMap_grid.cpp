// The game map's grid file: the designer's flags, heights and teleporter
// graph of a level, written by the editor and read when the level is made.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "core/stream/safeFileWrite.h"
#include "core/stream/stream.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/mapTeleporter.h"
#include "krn_common/mapTeleportersGraph.h"

namespace
{
// Loads and saves a level's grid as one sequence of little-endian values. A load runs in two
// stages: the whole stream is first parsed and checked into a plain record, and only then are the
// map's tiles, mean heights and teleporter graphs filled from it, so a refusal costs the map
// nothing. Saving writes the same sequence in the newest layout, so reader and writer must change
// together. Two graphs are kept apart: the stored one goes to and from the file, while route
// searches and teleporter switches work on the copy made from it.
constexpr std::int32_t CurrentGridVersion = 3;
constexpr std::int32_t MaxFileSide = 1024;
// 21 bytes: three coordinates, a one-byte entrance flag, the teleporter id and the node's index.
constexpr std::uint32_t NodeRecordBytes = 4 * 3 + 1 + 4 + 4;
// 28 bytes: six coordinates and the point count. The points follow at 8 bytes each, so this is the
// least a path can take.
constexpr std::uint32_t PathRecordBytes = 4 * 7;

/// Reads little-endian values and answers false at the first one the
/// stream cannot give, so a cut file is found rather than read on.
class GridReader
{
public:
    explicit GridReader(Stream& stream) : mStream(stream) {}
    bool get(std::int32_t& value) { return mStream.read(&value); }
    bool get(float& value) { return mStream.read(&value); }
    bool get(std::uint8_t& value) { return mStream.read(&value); }
    std::uint32_t left() const
    {
        const std::uint32_t size = mStream.getStreamSize();
        const std::uint32_t at = mStream.getPosition();
        // A position at or past the end gives 0; a plain unsigned subtraction would wrap to a huge
        // remainder.
        return size > at ? size - at : 0;
    }
    /// Whether count records of recordBytes each can still be in the file.
    bool fits(std::int64_t count, std::uint32_t recordBytes) const
    {
        // Asked before each resize, so a damaged count is refused before memory is taken for it.
        // The product is formed in 64 bits because a large 32-bit count times the record size
        // would overflow.
        return count >= 0 && count * std::int64_t(recordBytes) <= std::int64_t(left());
    }

private:
    Stream& mStream;
};

struct StoredPath
{
    TilePos from;
    TilePos to;
    std::vector<TilePoint> tiles;
};

struct GridFile
{
    std::int32_t version = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t floors = 0;
    // From version 3 on, one word per tile floor; before that, one word per tile whose bit f is
    // the passable flag of floor f.
    std::vector<std::int32_t> flags;
    std::vector<float> heights;
    std::vector<std::vector<MapTeleportersGraph::Edge>> edges;
    std::vector<std::pair<TeleporterGraphNode, std::int32_t>> nodes;
    std::vector<StoredPath> paths;

    std::size_t cell(std::int32_t x, std::int32_t y, std::int32_t f) const
    {
        // Same order as forEachTileFloor: x outermost, floor innermost. With height 10 and 2
        // floors, tile (1, 3) on floor 1 is element (1 * 10 + 3) * 2 + 1 = 27.
        return (std::size_t(x) * std::size_t(height) + std::size_t(y)) * std::size_t(floors) + std::size_t(f);
    }
    /// The passable, exit and spawn bits the file gives the tile floor.
    std::int32_t flagBits(std::int32_t x, std::int32_t y, std::int32_t f) const
    {
        if (version >= 3)
            return flags[cell(x, y, f)] & 7;
        // An older word of 5 (binary 101) makes floors 0 and 2 passable and floor 1 not. The
        // result is 0 or 1, so these files never yield an exit or spawn bit.
        return (flags[std::size_t(x) * std::size_t(height) + std::size_t(y)] >> f) & 1;
    }
};

/// The reason the file is refused, or none.
std::optional<const char*> readGraph(GridReader& in, GridFile& file)
{
    std::int32_t lists = 0;
    // Even an empty list takes 4 bytes for its own count, which bounds how many lists the rest of
    // the file can hold.
    if (!in.get(lists) || !in.fits(lists, 4))
        return "edge list count beyond the file";
    file.edges.resize(std::size_t(lists));
    for (auto& list : file.edges)
    {
        std::int32_t count = 0;
        if (!in.get(count) || !in.fits(count, 8))
            return "edge count beyond the file";
        list.resize(std::size_t(count));
        // Targets index the edge lists directly, so each is checked here, before anything can
        // follow it.
        for (auto& edge : list)
            if (!in.get(edge.target) || !in.get(edge.cost))
                return "cut in the edge lists";
            else if (edge.target < 0 || edge.target >= std::max(lists, 2))
                return "edge target outside the graph";
    }
    std::int32_t nodeCount = 0;
    if (!in.get(nodeCount) || !in.fits(nodeCount, NodeRecordBytes))
        return "node count beyond the file";
    file.nodes.resize(std::size_t(nodeCount));
    for (auto& [node, index] : file.nodes)
    {
        std::uint8_t entrance = 0;
        if (!in.get(node.x) || !in.get(node.y) || !in.get(node.floor) || !in.get(entrance) ||
            !in.get(node.teleporterId) || !in.get(index))
            return "cut in the nodes";
        node.entrance = entrance != 0;
        // Node indices run two short of the edge lists: with 5 lists, 0 to 2 pass and 3 is
        // refused. With two lists or fewer, no node is accepted.
        if (index < 0 || index >= std::max(lists, 2) - 2)
            return "node index outside the graph";
    }
    std::int32_t pathCount = 0;
    if (!in.get(pathCount) || !in.fits(pathCount, PathRecordBytes))
        return "path count beyond the file";
    file.paths.resize(std::size_t(pathCount));
    for (StoredPath& path : file.paths)
    {
        std::int32_t points = 0;
        if (!in.get(path.from.x) || !in.get(path.from.y) || !in.get(path.from.floor) || !in.get(path.to.x) ||
            !in.get(path.to.y) || !in.get(path.to.floor) || !in.get(points) || !in.fits(points, 8))
            return "path beyond the file";
        path.tiles.resize(std::size_t(points));
        for (TilePoint& tile : path.tiles)
            if (!in.get(tile.x) || !in.get(tile.y))
                return "cut in the paths";
    }
    return std::nullopt;
}

std::optional<const char*> readFile(Stream& stream, GridFile& file)
{
    GridReader in(stream);
    // Kept because the header may have to be read twice, and the stream need not begin at position
    // 0.
    const std::uint32_t start = stream.getPosition();
    std::int32_t marker[3] = {};
    if (!in.get(marker[0]) || !in.get(marker[1]) || !in.get(marker[2]))
        return "cut in the header";
    // Three zero words announce a version number. They cannot be mistaken for the sizes of an
    // unversioned file, since a zero side is refused further down.
    if (marker[0] == 0 && marker[1] == 0 && marker[2] == 0)
    {
        if (!in.get(file.version))
            return "cut in the header";
    }
    else
    {
        // Without the marker, the three words just read were already width, height and floors, so
        // they are read again as such.
        if (!stream.setPosition(start))
            return "cannot go back to the start";
        file.version = 0;
    }
    // Only a warning: older layouts are still read, with the version choosing the flag layout and
    // whether a graph follows.
    if (file.version != CurrentGridVersion)
        CIO::warning("%s - grid data version mismatch.", "CGameMap::loadGridData");
    if (!in.get(file.width) || !in.get(file.height) || !in.get(file.floors))
        return "cut in the header";
    // Only the floors the map has are taken, so a file of more floors than
    // any map holds is still read.
    if (file.floors > CGameMap::MaxFloors)
        CIO::dataError("CGameMap::loadGridData() - wrong map height, too many floors.");
    // The sides are bounded before any product is formed from them, which keeps the 64-bit sizes
    // below from overflowing.
    if (file.width < 1 || file.width > MaxFileSide || file.height < 1 || file.height > MaxFileSide ||
        file.floors < 1)
        return "dimensions outside the map's limits";
    const std::int64_t tiles = std::int64_t(file.width) * file.height;
    const std::int64_t flagCount = file.version >= 3 ? tiles * file.floors : tiles;
    // Flags and heights are checked together. For 100 x 80 tiles and 2 floors, version 3 needs
    // 16000 + 16000 values, or 128000 bytes; an older file needs 8000 + 16000 values, or 96000
    // bytes.
    if (!in.fits(flagCount + tiles * file.floors, 4))
        return "tiles beyond the file";
    file.flags.resize(std::size_t(flagCount));
    for (std::int32_t& word : file.flags)
        if (!in.get(word))
            return "cut in the flags";
    file.heights.resize(std::size_t(tiles * file.floors));
    for (float& value : file.heights)
        if (!in.get(value))
            return "cut in the heights";
    // Files below version 2 end with the heights and carry no graph.
    if (file.version >= 2)
        return readGraph(in, file);
    return std::nullopt;
}

/// The start of the overlap on the map (dx) and in the file (sx): the file's
/// grid centred, the larger half of the margin on the low side.
void centre(std::int32_t mapSide, std::int32_t fileSide, std::int32_t& dx, std::int32_t& sx)
{
    // At most one of the two becomes nonzero. A file side of 7 on a map side of 10 gives dx = 3 /
    // 2 + 3 % 2 = 2, leaving two free tiles on the low side and one on the high side. A file side
    // of 13 gives sx = 2 instead, cutting two low and one high.
    dx = sx = 0;
    if (fileSide < mapSide)
        dx = (mapSide - fileSide) / 2 + (mapSide - fileSide) % 2;
    else if (fileSide > mapSide)
        sx = (fileSide - mapSide) / 2 + (fileSide - mapSide) % 2;
}
} // namespace

bool CGameMap::loadGridData(Stream& stream, const char* fileName)
{
    if (!readGridData(stream, fileName ? fileName : ""))
        return false;
    // Tiles are filled through tileAt, past the mutators that keep the passability layer current,
    // so the layer is rebuilt once at the end.
    rebuildPassBits();
    return true;
}

bool CGameMap::readGridData(Stream& stream, const char* fileName)
{
    GridFile file;
    // The parse touches only the local record; the first map member changes after this check.
    if (const std::optional<const char*> reason = readFile(stream, file))
    {
        // A damaged file breaks no invariant: the map is generated instead.
        CIO::dataError("%s - %s%sgrid data refused: %s.", "CGameMap::loadGridData", fileName,
                       *fileName ? ": " : "", *reason);
        return false;
    }
    mGridVersion = file.version;
    const std::int32_t shared = std::min(file.floors, mFloorCount);
    const double tiles = double(file.width) * file.height;
    mMidFloorHeights.assign(std::size_t(mFloorCount), 0.0f);
    for (std::int32_t f = 0; f < shared; ++f)
    {
        // Summed in double because a floor can have over a million tiles, too many for a float sum
        // to stay exact enough. The mean covers the file's whole floor, including tiles that a
        // smaller map cuts off.
        double sum = 0.0;
        for (std::int32_t x = 0; x < file.width; ++x)
            for (std::int32_t y = 0; y < file.height; ++y)
                sum += file.heights[file.cell(x, y, f)];
        mMidFloorHeights[std::size_t(f)] = float(sum / tiles);
    }
    const auto setTile =
        [&](std::int32_t mx, std::int32_t my, std::int32_t fx, std::int32_t fy, std::int32_t f)
    {
        // Replaces the three designer bits and keeps every other bit of the word.
        MapTile& tile = tileAt(mx, my);
        tile.tileFlags[f] = (tile.tileFlags[f] & ~7) | file.flagBits(fx, fy, f);
        tile.height[f] = file.heights[file.cell(fx, fy, f)];
    };
    if (file.width == mWidth && file.height == mHeight && file.floors == mFloorCount)
    {
        forEachTileFloor([&](std::int32_t x, std::int32_t y, std::int32_t f) { setTile(x, y, x, y, f); });
    }
    else
    {
        for (std::int32_t f = 0; f < mFloorCount; ++f)
        {
            // The first floor the file lacks takes the mean height of the floor beneath it. The
            // index cannot go below 0, because the file has at least one floor and floor 0 is
            // therefore shared.
            const float level = mMidFloorHeights[std::size_t(f < shared ? f : f - 1)];
            for (MapTile& tile : mTiles)
            {
                // The whole floor is levelled and its designer bits cleared first, so tiles
                // outside the overlap end up flat and impassable.
                tile.height[f] = level;
                tile.tileFlags[f] &= ~7;
            }
            smoothHeights(1.0f, f);
        }
        std::int32_t dx, sx, dy, sy;
        // Each axis is centred separately, so a file may be padded in width and cut in height.
        centre(mWidth, file.width, dx, sx);
        centre(mHeight, file.height, dy, sy);
        for (std::int32_t i = 0; dx + i < mWidth && sx + i < file.width; ++i)
            for (std::int32_t j = 0; dy + j < mHeight && sy + j < file.height; ++j)
                for (std::int32_t f = 0; f < shared; ++f)
                    setTile(dx + i, dy + j, sx + i, sy + j, f);
    }
    // Older files hold only the passable bit, so they have no exit or spawn tiles to collect.
    if (file.version >= 3)
    {
        updateExitTiles();
        updateSpawnTiles();
    }
    if (file.version >= 2)
    {
        MapTeleportersGraph& stored = *mStoredGraph;
        stored.clear();
        // The lists must exist before edges are moved into them by position. Nodes follow, then
        // the floor nodes are rebuilt from them, and the working graph is copied last so that it
        // receives the finished result.
        stored.resize(std::int32_t(file.edges.size()));
        for (std::size_t i = 0; i < file.edges.size(); ++i)
            stored.mEdges[i] = std::move(file.edges[i]);
        for (const auto& [node, index] : file.nodes)
            (void)stored.addStoredNode(node, index);
        stored.rebuildFloorNodes();
        for (const StoredPath& path : file.paths)
            stored.mPaths[{path.from.x, path.from.y, path.from.floor, path.to.x, path.to.y, path.to.floor}] =
                path.tiles;
        *mWorkingGraph = stored;
    }
    // The file holds only raw heights, so the smoothed ones are derived again for every floor once
    // all tiles are set.
    smoothHeights(1.0f, -1);
    return true;
}

void CGameMap::writeGridData(Stream& stream)
{
    // The three zeros are the marker readFile looks for; the version, sides and floor count
    // follow.
    for (std::int32_t word : {0, 0, 0, CurrentGridVersion, mWidth, mHeight, mFloorCount})
        stream.write(word);
    // All flags go out before the first height, as the reader expects. Whole words are written,
    // and flagBits takes only the lowest three bits back.
    forEachTileFloor([&](std::int32_t x, std::int32_t y, std::int32_t f)
                     { stream.write(tileAt(x, y).tileFlags[f]); });
    forEachTileFloor([&](std::int32_t x, std::int32_t y, std::int32_t f)
                     { stream.write(tileAt(x, y).height[f]); });

    MapTeleportersGraph& graph = *mStoredGraph;
    // Built before the first size is written, so the counts and the records after them describe
    // the same graph.
    graph.build();
    stream.write(std::int32_t(graph.mEdges.size()));
    for (const auto& list : graph.mEdges)
    {
        stream.write(std::int32_t(list.size()));
        for (const MapTeleportersGraph::Edge& edge : list)
        {
            stream.write(edge.target);
            stream.write(edge.cost);
        }
    }
    stream.write(std::int32_t(graph.mNodeIndices.size()));
    for (const auto& [node, index] : graph.mNodeIndices)
    {
        for (std::int32_t value : {node.x, node.y, node.floor})
            stream.write(value);
        // One byte, not four: the 21-byte node record depends on it.
        stream.write(std::uint8_t(node.entrance ? 1 : 0));
        stream.write(node.teleporterId);
        stream.write(index);
    }
    stream.write(std::int32_t(graph.mPaths.size()));
    for (const auto& [key, tiles] : graph.mPaths)
    {
        // The key's six values are the start tile and then the destination tile, x, y, floor each.
        for (std::int32_t value : key)
            stream.write(value);
        stream.write(std::int32_t(tiles.size()));
        for (const TilePoint& tile : tiles)
        {
            stream.write(tile.x);
            stream.write(tile.y);
        }
    }
}

void CGameMap::saveGridData()
{
    const String base(Con::evaluateText("return fileBase($Server::MissionFile);").getText());
    const String path = String("levels/") + base + ".grid";
    if (path.length() > 255)
    {
        CIO::error("CGameMap::saveGridData - can't open file.");
        return;
    }
    SafeFileWrite file(path);
    if (!file.open())
    {
        CIO::error("CGameMap::saveGridData - can't open file.");
        return;
    }
    writeGridData(file.stream());
    // writeGridData returns no result, so commit is the only outcome checked once the file is
    // open.
    if (!file.commit())
        CIO::error("CGameMap::saveGridData - can't write file.");
}

std::vector<TeleporterGraphNode> CGameMap::findTeleporterPath(const TilePos& start,
                                                              const TilePos& destination,
                                                              const MoveOptions* options) const
{
    // The method is const, yet the search may change the working graph: constness of the map does
    // not extend through the pointer.
    return mWorkingGraph->findPath(*mStoredGraph, start, destination, options);
}

void CGameMap::setTeleporterEnabled(const MapTeleporter& teleporter, bool enabled)
{
    // Only the working graph is switched. A save writes the stored graph, so the switch never
    // reaches the file, and loading a grid with a graph replaces it.
    if (enabled)
        mWorkingGraph->enableTeleporter(teleporter, false);
    else
        mWorkingGraph->disableTeleporter(teleporter);
}
