// FullMapPath: a character's route over the whole map as a chain of chunks:
// straight runs of tiles, doors to pass and teleporters to use. Each chunk
// names its kind and its entry in that kind's list.
//
// Contract: a plain value; clear() empties every list. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "krn_common/characterCommon.h"

struct FullMapPath
{
    enum Kind : std::int32_t
    {
        Straight = 0,
        Door = 1,
        Teleporter = 2,
    };
    struct Chunk
    {
        std::int32_t kind = Straight;
        std::int32_t index = 0;
    };
    struct Teleport
    {
        std::int32_t id = -1;
        TilePos source;
        TilePos destination;
    };

    std::vector<Chunk> chunks;
    std::vector<std::vector<TilePos>> straights;
    std::vector<std::int32_t> doors;
    std::vector<Teleport> teleports;

    bool empty() const { return chunks.empty(); }
    std::size_t size() const { return chunks.size(); }
    void clear()
    {
        chunks.clear();
        straights.clear();
        doors.clear();
        teleports.clear();
    }
    void addStraight(std::vector<TilePos> tiles)
    {
        chunks.push_back({Straight, std::int32_t(straights.size())});
        straights.push_back(std::move(tiles));
    }
    void addDoor(std::int32_t persistentId)
    {
        chunks.push_back({Door, std::int32_t(doors.size())});
        doors.push_back(persistentId);
    }
    void addTeleport(const Teleport& teleport)
    {
        chunks.push_back({Teleporter, std::int32_t(teleports.size())});
        teleports.push_back(teleport);
    }
    /// The tiles of the straight runs in order.
    std::vector<TilePos> straightTiles() const
    {
        std::vector<TilePos> tiles;
        for (const Chunk& chunk : chunks)
            if (chunk.kind == Straight && chunk.index >= 0 && std::size_t(chunk.index) < straights.size())
                tiles.insert(tiles.end(), straights[std::size_t(chunk.index)].begin(),
                             straights[std::size_t(chunk.index)].end());
        return tiles;
    }
};
