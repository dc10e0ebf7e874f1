// FullMapPath: a character's route over the whole map as a chain of chunks:
// straight walks on one floor, doors to open and teleporters to use, each
// chunk a ref to its entry in that kind's list. The four search settings
// travel with the record and are saved with it.
//
// Contract: every ref of a record built through the add operations, +=
// or a successful load addresses an existing payload entry. A load that
// meets a count the bytes left cannot hold, or a ref outside its payload,
// empties the record (settings kept) and answers false; it never allocates
// more than the bytes left justify. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/iStreamable.h"
#include "krn_common/characterCommon.h"

class FullMapPath : public IStreamable
{
public:
    enum ChunkType : std::int32_t
    {
        Straight = 0,
        Door = 1,
        Teleport = 2,
    };
    struct PathChunkRef
    {
        std::int32_t type = Straight;
        std::int32_t index = 0;
        bool operator==(const PathChunkRef&) const = default;
    };
    /// A walk from the start tile (on the floor of the preceding position)
    /// over the tiles, start excluded, the last one where it ends.
    struct StraightChunk
    {
        std::int32_t startX = 0;
        std::int32_t startY = 0;
        std::vector<TilePoint> tiles;
        bool operator==(const StraightChunk&) const = default;
    };
    struct TeleportChunk
    {
        std::int32_t teleporterId = 0;
        TilePos entrance{-1, -1, -1};
        TilePos exit{-1, -1, -1};
        bool operator==(const TeleportChunk&) const = default;
    };

    /// inCombat from the game controller's in-combat flag.
    FullMapPath();

    bool operator==(const FullMapPath& other) const;

    bool empty() const { return chunks.empty(); }
    std::size_t size() const { return chunks.size(); }
    /// Empties the chunks; the settings stay.
    void clear();
    void addStraight(const TilePoint& start, const std::vector<TilePoint>& tiles);
    void addDoor(std::int32_t doorId);
    void addTeleport(const TeleportChunk& teleport);
    /// Appends copies of the other record's chunks in its order; a ref of
    /// an unknown type (or outside its payload) is warned about and skipped.
    FullMapPath& operator+=(const FullMapPath& other);

    bool saveToStream(Stream& stream) override;
    /// The same form in every save version, so the version is not read.
    [[nodiscard]] bool loadFromStream(Stream& stream, std::uint32_t version) override;

    // The search settings.
    bool inCombat = false;
    std::int32_t maxExpansions = 0;
    bool searchSameTile = false;
    bool avoidLockedDoors = true;

    std::vector<PathChunkRef> chunks;
    std::vector<StraightChunk> straightChunks;
    std::vector<TeleportChunk> teleportChunks;
    std::vector<std::int32_t> doorChunks;
};
