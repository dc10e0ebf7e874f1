// The saves on disk as the save screen, the slot rotation and the quick load
// see them: grouped by game, newest first.
#include <algorithm>
#include <cstring>

#include "console/runtime/consolePaths.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/util/timeClass.h"
#include "krn_common/gameIO.h"
#include "qv/gamecontrol/gameController.h"

namespace
{
constexpr std::size_t MaxPatternLength = 260;

std::int64_t unixSeconds(const Time& time)
{
    return (time.getUnits() - Time::fromUnixSeconds(0).getUnits()) / Time::OneSecond;
}
} // namespace

bool CGC::getSavefileInfo(const String& fileName, SavefileInfo& info)
{
    const String path = userDataFile(fileName);
    FileStream stream;
    if (!stream.open(path, Quenor::FS::AccessMode::Read))
    {
        CIO::warning("%s - error opening save game file %s.", "CGC::getSavefileInfo",
                     SafeFileWrite::shownPath(path).c_str());
        return false;
    }
    info.fileName = fileName;
    SaveFileHeader header;
    if (header.loadFromStream(stream) && header.version >= SavefileInfo::OldestReadable &&
        header.version <= SavefileInfo::CurrentVersion && info.loadFromStream(stream, header.version))
    {
        // A body that no longer matches its checksum would be refused by the
        // load: the player sees it marked so, under its own game and title.
        std::uint32_t crc = 0;
        if (SaveFileHeader::hasChecksum(header.version) &&
            (!stream.setPosition(SaveFileHeader::sizeFor(header.version)) ||
             !SaveStream::checksumToEnd(stream, crc) || crc != header.checksum))
        {
            info.status = SavefileInfo::Unreadable;
            return false;
        }
        SavefileInfo::checkCompatibility(info, header);
        return true;
    }
    // A description cut short counts as unreadable too, rather than as a
    // game the player could pick and fail to load.
    info.title = "Incompatible savegame.";
    info.missionFile = "Unknown lands.";
    info.description = "Unknown lands.";
    info.status = SavefileInfo::Unreadable;
    return false;
}

void CGC::getAllSavefileInfos(SaveListing& listing)
{
    if (Con::getUserDataPath().length() + std::strlen("*.sav") > MaxPatternLength)
    {
        CIO::warning("%s - filespec path is too long.", "CGC::getAllSavefileInfos");
        return;
    }
    const String folder = userDataFile(String());
    Vector<String> found;
    // The pattern is matched without case, as the names of saves copied
    // from another system may be written.
    Quenor::FS::findByPattern(Quenor::Path(folder.isEmpty() ? String(".") : folder), String("*.sav"), false,
                              found);
    for (const String& entry : found)
    {
        const Quenor::Path path(entry);
        Quenor::FS::FileNodeInfo attributes;
        if (!Quenor::FS::getFileAttributes(path, &attributes) ||
            (attributes.flags & Quenor::FS::NodeAttributes::File) == 0)
            continue;
        SavefileInfo info;
        info.time = unixSeconds(attributes.modifiedTime);
        (void)getSavefileInfo(path.getFullFileName(), info);
        listing[info.gameId].push_back(std::move(info));
    }
    for (auto& [id, saves] : listing)
        std::stable_sort(saves.begin(), saves.end(),
                         [](const SavefileInfo& a, const SavefileInfo& b)
                         { return a.time > b.time; });
}
