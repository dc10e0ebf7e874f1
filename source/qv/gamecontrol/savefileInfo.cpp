#include "qv/gamecontrol/savefileInfo.h"

#include <algorithm>
#include <cstring>

#include "console/sim/sim.h"
#include "core/stream/stream.h"
#include "module/moduleDefinition.h"
#include "module/moduleManager.h"

bool SaveFileHeader::read(Stream& stream)
{
    if (SaveStream::bytesLeft(stream) < Size)
        return false;
    SaveFileHeader words;
    if (!stream.read(&words.version) || !stream.read(&words.second) || !stream.read(&words.third))
        return false;
    *this = words;
    return true;
}

bool SaveFileHeader::write(Stream& stream) const
{
    return stream.write(version) && stream.write(second) && stream.write(third);
}

bool SaveStream::healthy(const Stream& stream)
{
    return stream.getStatus() == Stream::Ok || stream.getStatus() == Stream::EOS;
}

std::uint32_t SaveStream::bytesLeft(Stream& stream)
{
    const std::uint32_t size = stream.getStreamSize();
    return size - std::min(size, stream.getPosition());
}

namespace
{
using SaveStream::bytesLeft;
using SaveStream::healthy;

bool readShortText(Stream& stream, String& out)
{
    char buffer[256];
    if (!stream.readString(buffer) || !healthy(stream))
        return false;
    out = buffer;
    return true;
}

bool readText(Stream& stream, String& out)
{
    return stream.readString(out) && healthy(stream);
}

bool readFlag(Stream& stream, bool& out)
{
    std::uint8_t byte = 0;
    if (!stream.read(&byte))
        return false;
    out = byte != 0;
    return true;
}
} // namespace

bool SavefileInfo::saveToStream(Stream& stream, std::uint32_t version) const
{
    // The gates are those of loadFromStream, field by field.
    stream.writeString(title.c_str(), 255);
    if (version >= 96)
    {
        stream.write(saveKind);
        stream.write(gameId);
        stream.writeString(pcName);
    }
    stream.writeString(missionFile.c_str(), 255);
    if (version >= 217)
        stream.writeString(description);
    stream.write(std::uint8_t(0));
    if (version >= 209)
        stream.write(std::uint8_t(ironMan ? 1 : 0));
    if (version >= 211)
        stream.write(std::uint8_t(ironManFailed ? 1 : 0));
    if (version >= 209)
    {
        stream.write(difficulty);
        stream.write(std::uint8_t(soloMode ? 1 : 0));
    }
    if (version >= 217)
        stream.writeString(gameDescription);
    if (version >= 221)
    {
        stream.write(std::uint32_t(moduleIds.size()));
        for (const String& id : moduleIds)
            stream.writeString(id);
    }
    return healthy(stream);
}

bool SavefileInfo::loadFromStream(Stream& stream, std::uint32_t version)
{
    // Staged, so that a record cut short leaves this one whole.
    SavefileInfo read;
    read.time = time;
    read.fileName = fileName;
    read.status = status;
    std::uint8_t unused = 0;
    if (!readShortText(stream, read.title))
        return false;
    if (version >= 96 &&
        (!stream.read(&read.saveKind) || !stream.read(&read.gameId) || !readText(stream, read.pcName)))
        return false;
    if (!readShortText(stream, read.missionFile))
        return false;
    if (version >= 217 && !readText(stream, read.description))
        return false;
    if (!stream.read(&unused))
        return false;
    if (version >= 209 && !readFlag(stream, read.ironMan))
        return false;
    if (version >= 211 && !readFlag(stream, read.ironManFailed))
        return false;
    if (version >= 209 && (!stream.read(&read.difficulty) || !readFlag(stream, read.soloMode)))
        return false;
    if (version >= 217 && !readText(stream, read.gameDescription))
        return false;
    if (version >= 221)
    {
        std::uint32_t count = 0;
        // Every id takes at least its length byte.
        if (!stream.read(&count) || count > bytesLeft(stream))
            return false;
        read.moduleIds.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            String id;
            if (!readText(stream, id))
                return false;
            read.moduleIds.push_back(id);
        }
    }
    *this = std::move(read);
    return true;
}

std::vector<String> SavefileInfo::loadedModuleIds()
{
    std::vector<String> ids;
    auto* modules = dynamic_cast<ModuleManager*>(Sim::lookupObject("ModuleDatabase"));
    if (!modules)
        return ids;
    for (ModuleDefinition* definition : modules->allDefinitions())
        if (definition && definition->getLoadCount() != 0)
            ids.push_back(String(definition->getModuleId()));
    return ids;
}

void SavefileInfo::recordLoadedModules()
{
    moduleIds = loadedModuleIds();
}

void SavefileInfo::computeCompatibility(std::uint32_t version, const std::vector<String>& loadedModules)
{
    status = version <= 218 ? Old : Current;
    std::vector<String> recorded = moduleIds;
    std::vector<String> loaded = loadedModules;
    auto byText = [](const String& a, const String& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; };
    std::sort(recorded.begin(), recorded.end(), byText);
    std::sort(loaded.begin(), loaded.end(), byText);
    if (recorded != loaded)
        status = ModulesDiffer;
}
