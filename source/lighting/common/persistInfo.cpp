// Reading and writing the chunk list of a lighting cache file.
#include "lighting/common/persistInfo.h"

#include "console/console.h"
#include "core/stream/stream.h"
#include "lighting/common/sceneLighting.h"
#include "lighting/lightManager.h"

// Reads and writes a lighting cache as a version word, a chunk count and then, for each chunk, its
// type and its body. When reading, the lighting systems make the chunks, and each one joins
// mChunks before its body is read, so the list owns it even if that read fails. Both directions
// stop at the first stream call that fails.
bool PersistInfo::PersistChunk::readFrom(Stream& stream)
{
    return stream.read(&mChunkCRC);
}

bool PersistInfo::PersistChunk::writeTo(Stream& stream)
{
    return stream.write(mChunkCRC);
}

PersistInfo::~PersistInfo()
{
    clear();
}

void PersistInfo::clear()
{
    for (PersistChunk* chunk : mChunks)
        delete chunk;
    mChunks.clear();
}

namespace
{
/// A new chunk of that type from the active manager's lighting systems, the
/// mission chunk for type 0, else null.
PersistInfo::PersistChunk* makeChunkOfType(std::uint32_t type)
{
    // The systems are asked in order and the first one to return a chunk wins, even for type 0;
    // the plain MissionChunk is only the fallback.
    if (LightManager* manager = LightManager::findActive())
        for (SceneLightingInterface* system : manager->getLightingInterfaces()->systems())
            if (PersistInfo::PersistChunk* chunk = system->makeChunk(type))
                return chunk;
    if (type == PersistInfo::PersistChunk::MissionChunkType)
        return new PersistInfo::MissionChunk;
    return nullptr;
}

bool refuse(const char* reason)
{
    Con::errorLine("PersistInfo::readFrom - %s", reason);
    return false;
}
} // namespace

// New chunks are appended to whatever mChunks already holds, so clear a reused object first.
bool PersistInfo::readFrom(Stream& stream)
{
    std::uint32_t version = 0;
    if (!stream.read(&version))
        return refuse("truncated before the version");
    if (version != smFileVersion)
        return refuse("not a cache file of this version");
    std::uint32_t count = 0;
    if (!stream.read(&count))
        return refuse("truncated before the chunk count");
    if (count == 0)
        return refuse("no chunks");
    // The count is not trusted for any allocation: chunks are appended one
    // by one as their bytes arrive.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t type = 0;
        if (!stream.read(&type))
            return refuse("truncated before a chunk type");
        // Both tests must agree: type 2 at i = 0 gives true != false and is refused, and so is a
        // second type 0 at i = 3.
        if ((i == 0) != (type == PersistChunk::MissionChunkType))
            return refuse("the mission chunk is not the first and only one");
        PersistChunk* chunk = makeChunkOfType(type);
        if (!chunk)
            return refuse("unknown chunk type");
        // writeTo later writes this field, so it is set here whatever the maker left in it.
        chunk->mChunkType = type;
        mChunks.push_back(chunk);
        if (!chunk->readFrom(stream))
            return refuse("a chunk body is truncated or corrupt");
    }
    return true;
}

bool PersistInfo::writeTo(Stream& stream)
{
    if (!stream.write(smFileVersion) || !stream.write(std::uint32_t(mChunks.size())))
        return false;
    for (PersistChunk* chunk : mChunks)
        if (!stream.write(chunk->mChunkType) || !chunk->writeTo(stream))
            return false;
    return true;
}
