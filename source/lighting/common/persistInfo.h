// PersistInfo: the chunks of a lighting cache file. A file holds the format
// version, the chunk count and the chunks, each a type word and a body: first
// the mission chunk (type 0), then one chunk per lit object in the order the
// lighting run collected them. Lighting systems define their own chunk kinds.
//
// Contract: main thread only. readFrom takes outside bytes: it checks every
// count and kind against the stream and fails (with a console error naming
// the reason) on the first mismatch, keeping the chunks read so far for the
// caller to delete. The PersistInfo owns its chunks.
#pragma once

#include <cstdint>
#include <vector>

class Stream;

class PersistInfo
{
public:
    /// The format the cache files are written in; files of any other
    /// version are stale.
    static constexpr std::uint32_t smFileVersion = 17;

    class PersistChunk
    {
    public:
        enum : std::uint32_t
        {
            MissionChunkType = 0,
            TerrainChunkType = 2,
        };

        virtual ~PersistChunk() = default;
        /// The body: the chunk CRC in the base.
        [[nodiscard]] virtual bool readFrom(Stream& stream);
        [[nodiscard]] virtual bool writeTo(Stream& stream);

        std::uint32_t mChunkType = 0;
        std::uint32_t mChunkCRC = 0;
    };

    /// The first chunk of every file: its CRC is the connection's mission
    /// CRC XOR 17.
    class MissionChunk : public PersistChunk
    {
    public:
        MissionChunk() { mChunkType = MissionChunkType; }
    };

    PersistInfo() = default;
    ~PersistInfo();
    PersistInfo(const PersistInfo&) = delete;
    PersistInfo& operator=(const PersistInfo&) = delete;

    /// Chunks are made by the active light manager's lighting systems; a
    /// type none of them knows fails the read, except the mission chunk.
    [[nodiscard]] bool readFrom(Stream& stream);
    [[nodiscard]] bool writeTo(Stream& stream);
    /// Deletes every chunk.
    void clear();

    std::vector<PersistChunk*> mChunks;
};
