/*
 * Builds, joins, compares and streams a path made of straight, door and teleport pieces. The
 * chunks list holds the order of the pieces, and each entry names a type and a position in that
 * type's own list, so both must grow together. The add methods see to that, and operator+= goes
 * through them so that appended pieces are numbered anew. Saving and loading share one field
 * order, and loading accepts the refs only after all the lists are in.
 */
#include "qv/fullMapPath.h"

#include "core/stream/stream.h"
#include "krn_common/gameIO.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/saveStreamReading.h"

namespace
{
// Smallest saved sizes of one list element, against which every count is
// checked before anything is sized from it.
constexpr std::uint32_t RefBytes = 8;
// Start x, start y and the tile count; the tiles that follow are checked against their own count.
constexpr std::uint32_t StraightHeadBytes = 12;
constexpr std::uint32_t TileBytes = 8;
// The teleporter id and two positions of three values each: 4 + 12 + 12 = 28.
constexpr std::uint32_t TeleportBytes = 28;
constexpr std::uint32_t DoorBytes = 4;

/// A count whose elements of at least elementBytes each fit in the bytes left.
bool readPathCount(Stream& stream, std::uint32_t elementBytes, std::uint32_t& count)
{
    return stream.read(&count) && SaveRead::fits(stream, count, elementBytes);
}

// The order x, y, floor must match readTilePos, or saved positions come back with their values
// exchanged.
bool writeTilePos(Stream& stream, const TilePos& tile)
{
    return stream.write(tile.x) && stream.write(tile.y) && stream.write(tile.floor);
}

bool readTilePos(Stream& stream, TilePos& tile)
{
    return stream.read(&tile.x) && stream.read(&tile.y) && stream.read(&tile.floor);
}
} // namespace

FullMapPath::FullMapPath()
{
    // Without a controller the record counts as out of combat. The state is sampled once, here,
    // and does not follow the controller later.
    const CGC* controller = CGC::get();
    inCombat = controller && controller->mInCombat;
}

bool FullMapPath::operator==(const FullMapPath& other) const
{
    // The lists are compared as stored, refs included, so the search settings, the order of the
    // pieces and their positions must all agree.
    return inCombat == other.inCombat && maxExpansions == other.maxExpansions &&
           searchSameTile == other.searchSameTile && avoidLockedDoors == other.avoidLockedDoors &&
           chunks == other.chunks && straightChunks == other.straightChunks &&
           teleportChunks == other.teleportChunks && doorChunks == other.doorChunks;
}

void FullMapPath::clear()
{
    // Only the pieces go; the combat flag, the expansion limit and the two search flags keep their
    // values.
    chunks.clear();
    straightChunks.clear();
    teleportChunks.clear();
    doorChunks.clear();
}

void FullMapPath::addStraight(const TilePoint& start, const std::vector<TilePoint>& tiles)
{
    // The ref is made before the piece is stored, so the list's size is the new piece's index:
    // with two straights present, the third gets index 2.
    chunks.push_back({Straight, std::int32_t(straightChunks.size())});
    straightChunks.push_back({start.x, start.y, tiles});
}

void FullMapPath::addDoor(std::int32_t doorId)
{
    chunks.push_back({Door, std::int32_t(doorChunks.size())});
    doorChunks.push_back(doorId);
}

void FullMapPath::addTeleport(const TeleportChunk& teleport)
{
    chunks.push_back({Teleport, std::int32_t(teleportChunks.size())});
    teleportChunks.push_back(teleport);
}

FullMapPath& FullMapPath::operator+=(const FullMapPath& other)
{
    // Appending a record to itself reads the refs as they were.
    const std::vector<PathChunkRef> refs = other.chunks;
    for (const PathChunkRef& ref : refs)
    {
        // A negative index turns into a huge number here, which is why each branch also tests
        // ref.index itself. The index serves only to find the piece in other: its straight 0
        // becomes straight 2 when this record already has two.
        const std::size_t index = std::size_t(ref.index);
        if (ref.type == Straight && ref.index >= 0 && index < other.straightChunks.size())
        {
            // Copied first, because when other is this very record addStraight would otherwise get
            // a reference into the list it is growing.
            const StraightChunk chunk = other.straightChunks[index];
            addStraight({chunk.startX, chunk.startY}, chunk.tiles);
        }
        else if (ref.type == Door && ref.index >= 0 && index < other.doorChunks.size())
            addDoor(other.doorChunks[index]);
        else if (ref.type == Teleport && ref.index >= 0 && index < other.teleportChunks.size())
            addTeleport(TeleportChunk(other.teleportChunks[index]));
        else
            CIO::warning("%s - unknown chunk type.", "FullMapPath::operator +=");
    }
    return *this;
}

bool FullMapPath::saveToStream(Stream& stream)
{
    // Once a write fails, ok stays false and the later steps write nothing, though the bytes
    // already written remain in the stream.
    bool ok = stream.write(std::uint8_t(inCombat ? 1 : 0)) && stream.write(maxExpansions) &&
              stream.write(std::uint8_t(searchSameTile ? 1 : 0)) &&
              stream.write(std::uint8_t(avoidLockedDoors ? 1 : 0)) &&
              stream.write(std::uint32_t(chunks.size()));
    // The type goes out as its plain number, so renumbering the chunk types would change the
    // meaning of existing saves.
    for (const PathChunkRef& ref : chunks)
        ok = ok && stream.write(ref.type) && stream.write(ref.index);
    ok = ok && stream.write(std::uint32_t(straightChunks.size()));
    for (const StraightChunk& chunk : straightChunks)
    {
        ok = ok && stream.write(chunk.startX) && stream.write(chunk.startY) &&
             stream.write(std::uint32_t(chunk.tiles.size()));
        for (const TilePoint& tile : chunk.tiles)
            ok = ok && stream.write(tile.x) && stream.write(tile.y);
    }
    ok = ok && stream.write(std::uint32_t(teleportChunks.size()));
    for (const TeleportChunk& chunk : teleportChunks)
        ok = ok && stream.write(chunk.teleporterId) && writeTilePos(stream, chunk.entrance) &&
             writeTilePos(stream, chunk.exit);
    ok = ok && stream.write(std::uint32_t(doorChunks.size()));
    for (std::int32_t id : doorChunks)
        ok = ok && stream.write(id);
    return ok;
}

bool FullMapPath::loadFromStream(Stream& stream, std::uint32_t /*version*/)
{
    // Each failure leaves through here, so a refused record ends with no pieces rather than
    // half-filled lists. Settings read before the failure are not put back.
    const auto refuse = [this](const char* reason)
    {
        clear();
        CIO::warning("%s - %s.", "FullMapPath::loadFromStream", reason);
        return false;
    };
    const char* const truncated = "truncated";
    const char* const tooMany = "count exceeds data";
    // A typed read stores what it got even when it fails: the limit is
    // taken only whole, so a cut record keeps the one there was.
    std::int32_t expansions = 0;
    if (!SaveRead::readFlag(stream, inCombat) || !stream.read(&expansions))
        return refuse(truncated);
    maxExpansions = expansions;
    if (!SaveRead::readFlag(stream, searchSameTile) || !SaveRead::readFlag(stream, avoidLockedDoors))
        return refuse(truncated);
    clear();
    std::uint32_t count = 0;
    if (!readPathCount(stream, RefBytes, count))
        return refuse(tooMany);
    chunks.resize(count);
    for (PathChunkRef& ref : chunks)
        if (!stream.read(&ref.type) || !stream.read(&ref.index))
            return refuse(truncated);
    if (!readPathCount(stream, StraightHeadBytes, count))
        return refuse(tooMany);
    straightChunks.resize(count);
    for (StraightChunk& chunk : straightChunks)
    {
        std::uint32_t tiles = 0;
        if (!stream.read(&chunk.startX) || !stream.read(&chunk.startY))
            return refuse(truncated);
        // The earlier count check allowed for 12 bytes a chunk and no tiles, so each tile count is
        // measured against what is left at this point.
        if (!readPathCount(stream, TileBytes, tiles))
            return refuse(tooMany);
        chunk.tiles.resize(tiles);
        for (TilePoint& tile : chunk.tiles)
            if (!stream.read(&tile.x) || !stream.read(&tile.y))
                return refuse(truncated);
    }
    // Teleports come before doors in the stream, as saveToStream writes them, although the type
    // numbers run the other way.
    if (!readPathCount(stream, TeleportBytes, count))
        return refuse(tooMany);
    teleportChunks.resize(count);
    for (TeleportChunk& chunk : teleportChunks)
        if (!stream.read(&chunk.teleporterId) || !readTilePos(stream, chunk.entrance) ||
            !readTilePos(stream, chunk.exit))
            return refuse(truncated);
    if (!readPathCount(stream, DoorBytes, count))
        return refuse(tooMany);
    doorChunks.resize(count);
    for (std::int32_t& id : doorChunks)
        if (!stream.read(&id))
            return refuse(truncated);
    // The refs are read before the lists they point into, so their check has to wait until all the
    // sizes are known.
    for (const PathChunkRef& ref : chunks)
    {
        // Entries stand in the order of the type values, since ref.type picks the one to compare
        // with.
        const std::size_t sizes[] = {straightChunks.size(), doorChunks.size(), teleportChunks.size()};
        // The type range is tested before it is used as a subscript. With two doors, a door ref of
        // index 1 passes and index 2 refuses the whole record.
        if (ref.type < Straight || ref.type > Teleport || ref.index < 0 ||
            std::size_t(ref.index) >= sizes[ref.type])
            return refuse("a chunk ref lies outside its list");
    }
    return true;
}
