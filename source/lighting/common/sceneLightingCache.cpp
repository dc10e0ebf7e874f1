// The lighting cache of scene lighting: file names, the mission CRC, loading
// and saving the chunks, and cleaning the cache folder.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/util/crc.h"
#include "core/volume.h"
#include "lighting/common/sceneLighting.h"
#include "platform/platformFile.h"
#include "platform/platformPaths.h"
#include "platform/posixVolume.h"

namespace
{
// An empty text means no override, and purgeCacheFolder then falls back to the executable's
// folder.
String& cacheFolderOverride()
{
    static String sFolder;
    return sFolder;
}

/// Deletes the chunks of a list when it goes.
struct ChunkList
{
    // loadCache and saveCache leave early at many points; because a local ChunkList holds the
    // chunks, each of those returns frees what was read or made so far.
    ~ChunkList() { info.clear(); }
    PersistInfo info;
};

/// "<name>_<hex>.ml": the only files the cleaning may delete.
bool isCacheFileName(const char* fileName)
{
    const std::size_t length = std::strlen(fileName);
    // An underscore, one digit and the ending already take five characters; the test also keeps
    // the subtraction below from wrapping.
    if (length < 5 || strcasecmp(fileName + length - 3, ".ml") != 0)
        return false;
    std::size_t digits = 0;
    std::size_t at = length - 3;
    // Walks back over the lower-case hex digits that getCacheFileName writes with %x. strchr also
    // finds the terminating zero of its own text, hence the second test on the character.
    while (at > 0 && std::strchr("0123456789abcdef", fileName[at - 1]) && fileName[at - 1] != '\0')
    {
        --at;
        ++digits;
    }
    // In "base_1f.ml" the walk stops at 5 with two digits and an underscore before them, so the
    // name passes. "_1f.ml" stops at 1 and fails, because something must stand before the
    // underscore.
    return digits > 0 && at > 1 && fileName[at - 1] == '_';
}

/// "$sceneLighting::cacheSize" in kilobytes; -1 (no limit) when it is unset
/// or -1. Any other value that is no whole number of 0 or more would delete
/// every cache file: it is refused and counts as no limit.
std::int64_t cacheQuota()
{
    if (!Con::findGlobalVariable("$sceneLighting::cacheSize"))
        return -1;
    const char* text = Con::getVariableText("$sceneLighting::cacheSize");
    if (!text || !*text || std::strcmp(text, "-1") == 0)
        return -1;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // strtoll stops at the first character it cannot use, so "500k" leaves end on the 'k' and is
    // refused, as is "-5". "0" passes and is a real quota.
    if (*end != '\0' || value < 0)
    {
        Con::warnLine("SceneLighting::purgeCacheFolder - '%s' is no cache size in kilobytes; no limit", text);
        return -1;
    }
    return value;
}

// A cache file the cleaning may delete. The times are filled in just for the orders that compare
// times, and timesKnown tells a failed query from a genuine time of 0.
struct CacheCandidate
{
    std::string path;
    std::uint32_t size = 0;
    bool timesKnown = false;
    Platform::FileTime created = 0;
    Platform::FileTime written = 0;
};

/// The first word of a native file; false when it cannot be read.
bool readFirstWord(const std::string& path, bool& opened, std::uint32_t& word)
{
    // Separates two failures for the caller: the format check leaves a file that cannot be opened
    // in place, while one that opens but is shorter than a word counts as another format.
    opened = false;
    Quenor::FS::FileSystemRef volume = Platform::createNativeFS(String("C:/"));
    Quenor::FS::FileNodeRef node = volume->resolve(Quenor::Path(String("C:") + path.c_str()));
    auto* file = dynamic_cast<Quenor::FS::File*>(node.getPointer());
    if (!file || !file->open(Quenor::FS::AccessMode::Read))
        return false;
    opened = true;
    const bool read = file->read(&word, sizeof(word)) == sizeof(word);
    file->close();
    return read;
}
} // namespace

// Mission "base" with CRC 0x1f gives "base_1f.ml". The digits are lower-case and unpadded, and
// isCacheFileName depends on this form to recognise the files later.
void SceneLighting::getCacheFileName(const char* missionName, std::uint32_t crc, std::uint32_t size,
                                     char* out) const
{
    if (size == 0 || !out)
        return;
    std::snprintf(out, size, "%s_%x.ml", missionName ? missionName : "", crc);
}

// Sorting makes the result independent of the order in which the proxies were made; equal CRCs
// stay in the list and count. The proxies' mChunkCRC must hold their values beforehand.
std::uint32_t SceneLighting::missionCRC() const
{
    std::vector<std::uint32_t> values;
    values.reserve(mSceneObjects.size() + 1);
    for (const ObjectProxy* proxy : mSceneObjects)
        values.push_back(proxy->mChunkCRC);
    // saveCache stores this same mix of mission CRC and format version in the mission chunk and
    // loadCache tests it, so the three places must stay alike.
    values.push_back(connectionMissionCRC() ^ PersistInfo::smFileVersion);
    std::sort(values.begin(), values.end());
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint32_t value : values)
    {
        // A fixed byte order, lowest first, gives the same CRC on hosts of either endianness:
        // 0x11223344 is fed as 44 33 22 11.
        const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8),
                                       std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
        crc = calculateCrc32(bytes, sizeof(bytes), crc);
    }
    return crc;
}

// The checks narrow from the whole file to the single chunk: mission CRC, the systems' own checks,
// the count, then one match per proxy. Chunk 0 belongs to the mission and chunk j + 1 to proxy j,
// so the proxies must come in the order they had when the file was saved.
bool SceneLighting::loadCache(const char* fileName)
{
    FileStream stream;
    if (!fileName || !stream.open(String(fileName), Quenor::FS::AccessMode::Read))
        return false;
    ChunkList chunks;
    const bool read = chunks.info.readFrom(stream);
    stream.close();
    if (!read)
        return false;
    const std::vector<PersistInfo::PersistChunk*>& list = chunks.info.mChunks;
    auto* mission = dynamic_cast<PersistInfo::MissionChunk*>(list.front());
    if (!mission || mission->mChunkCRC != (connectionMissionCRC() ^ PersistInfo::smFileVersion))
        return false;
    // Systems get the chunks by non-const reference and list refers to the same vector, so the
    // count below is taken after whatever a system did to it.
    for (SceneLightingInterface* system : mInterfaces->systems())
        if (!system->checkLoadedCache(chunks.info, mSceneObjects))
            return false;
    if (list.size() != mSceneObjects.size() + 1)
        return false;
    // Every chunk is matched before any object changes.
    for (std::size_t j = 0; j < mSceneObjects.size(); ++j)
        if (!mSceneObjects[j]->matchesChunk(list[j + 1]))
            return false;
    for (std::size_t j = 0; j < mSceneObjects.size(); ++j)
        if (!mSceneObjects[j]->restoreFromChunk(list[j + 1]))
            return false;
    return true;
}

bool SceneLighting::saveCache(const char* fileName)
{
    if (!fileName || !*fileName)
        return false;
    // The old cache stays whole until the new one is written.
    SafeFileWrite file{String(fileName)};
    if (!file.open())
        return false;
    ChunkList chunks;
    auto* mission = new PersistInfo::MissionChunk;
    mission->mChunkCRC = connectionMissionCRC() ^ PersistInfo::smFileVersion;
    chunks.info.mChunks.push_back(mission);
    for (ObjectProxy* proxy : mSceneObjects)
    {
        // Systems are asked in registration order and the first to make a chunk wins; the break
        // keeps a second system from adding another chunk for the same proxy, which would upset
        // the count in loadCache.
        for (SceneLightingInterface* system : mInterfaces->systems())
        {
            PersistInfo::PersistChunk* chunk = nullptr;
            if (system->makeChunkForProxy(proxy, chunk) && chunk)
            {
                chunks.info.mChunks.push_back(chunk);
                break;
            }
            // Reached when the system declined: a chunk it made all the same is freed, and
            // deleting null does nothing.
            delete chunk;
        }
        if (!proxy->storeToChunk(chunks.info.mChunks.back()))
            return false;
    }
    // commit runs only after writeTo succeeded, so a failed write does not replace the existing
    // cache.
    return chunks.info.writeTo(file.stream()) && file.commit();
}

void SceneLighting::setCacheFolder(const char* nativeFolder)
{
    cacheFolderOverride() = nativeFolder ? nativeFolder : "";
}

void SceneLighting::purgeCacheFolder()
{
    const std::int64_t quota = cacheQuota();

    const char* executableFolder = Platform::getExecutableDirectory().c_str();
    std::string folder = !cacheFolderOverride().isEmpty() ? cacheFolderOverride().c_str()
                         : executableFolder               ? executableFolder
                                                          : "";
    // A lone "/" survives because the loop needs more than one character.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    Vector<Platform::FileInfo> files;
    if (folder.empty() || !Platform::listFiles(folder.c_str(), files, -1))
        return;

    std::uint64_t total = 0;
    std::vector<CacheCandidate> candidates;
    for (const Platform::FileInfo& info : files)
    {
        const char* name = info.fileName.c_str();
        if (!name || !isCacheFileName(name))
            continue;
        CacheCandidate candidate;
        candidate.path = info.path.c_str() ? info.path.c_str() : "";
        if (!candidate.path.empty() && candidate.path.back() != '/')
            candidate.path += '/';
        candidate.path += name;
        candidate.size = info.fileSize;
        // The current run's own cache file is exempt from both rounds of deletion, yet its size
        // still counts against the quota.
        if (!mFileName.isEmpty() && candidate.path.find(mFileName.c_str()) != std::string::npos)
        {
            total += candidate.size;
            continue;
        }
        candidates.push_back(std::move(candidate));
    }

    // Files of another format go whatever the quota: they can never load.
    for (std::size_t i = candidates.size(); i-- > 0;)
    {
        bool opened = false;
        std::uint32_t version = 0;
        const bool read = readFirstWord(candidates[i].path, opened, version);
        if (!opened)
            continue;
        if (read && version == PersistInfo::smFileVersion)
            continue;
        Con::warnLine("Removing old lighting file '%s'.", candidates[i].path.c_str());
        if (candidates[i].path.find("..") == std::string::npos)
            (void)Platform::deletePath(candidates[i].path.c_str());
        candidates.erase(candidates.begin() + std::ptrdiff_t(i));
    }
    if (quota == -1 || candidates.empty())
        return;
    for (const CacheCandidate& candidate : candidates)
        total += candidate.size;
    // Whole kilobytes are compared: with a quota of 1000, 1,024,500 bytes count as 1000 and
    // nothing is deleted, since the loop at the end needs more than the quota.
    if (std::int64_t(total / 1024) < quota)
        return;

    // Sorted so that the files to delete first come last.
    const char* method = Con::getVariableText("$sceneLighting::purgeMethod");
    method = method ? method : "";
    if (strcasecmp(method, "minSize") == 0)
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const CacheCandidate& a, const CacheCandidate& b) { return a.size > b.size; });
    else if (strcasecmp(method, "maxSize") == 0)
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const CacheCandidate& a, const CacheCandidate& b) { return a.size < b.size; });
    else
    {
        // Another method text, the empty one included, sorts by the time of the last write.
        const bool byCreation = strcasecmp(method, "lastCreated") == 0;
        for (CacheCandidate& candidate : candidates)
            candidate.timesKnown =
                Platform::getFileTimes(candidate.path.c_str(), &candidate.created, &candidate.written);
        std::stable_sort(candidates.begin(), candidates.end(),
                         [byCreation](const CacheCandidate& a, const CacheCandidate& b)
                         {
                             // Files of unknown times sort last and so go first, then the rest
                             // from the lowest time up. Two unknowns compare as equal, which
                             // stable_sort needs for a valid ordering.
                             if (a.timesKnown != b.timesKnown)
                                 return a.timesKnown;
                             if (!a.timesKnown)
                                 return false;
                             return byCreation ? a.created > b.created : a.written > b.written;
                         });
    }
    while (std::int64_t(total / 1024) > quota && !candidates.empty())
    {
        // A reference into the vector, so pop_back has to come after its last use.
        const CacheCandidate& last = candidates.back();
        total -= std::min<std::uint64_t>(total, last.size);
        Con::warnLine("Removing lighting file '%s'.", last.path.c_str());
        if (last.path.find("..") == std::string::npos)
            (void)Platform::deletePath(last.path.c_str());
        candidates.pop_back();
    }
}
