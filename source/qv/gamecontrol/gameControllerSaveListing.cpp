// The saves on disk as the save screen, the slot rotation and the quick load
// see them: grouped by game, newest first.
#include <strings.h>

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

/// The description of the save open in stream, as getSavefileInfo reads it.
bool readSavefileInfo(FileStream& stream, const String& fileName, SavefileInfo& info);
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
    return readSavefileInfo(stream, fileName, info);
}

namespace
{
bool readSavefileInfo(FileStream& stream, const String& fileName, SavefileInfo& info)
{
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
} // namespace

void CGC::getAllSavefileInfos(SaveListing& listing)
{
    if (Con::getUserDataPath().length() + std::strlen("*.sav") > MaxPatternLength)
    {
        CIO::warning("%s - filespec path is too long.", "CGC::getAllSavefileInfos");
        return;
    }
    const String folder = userDataFile(String());
    // The folder is resolved, and checked for links leading out of it, once;
    // each save opens through it. A save that is itself a link is resolved
    // and checked on its own, and one leading out is refused.
    Quenor::FS::DirectoryRef saveFolder =
        Quenor::FS::getMountSystem().openDirectory(Quenor::Path(folder.isEmpty() ? String(".") : folder));
    if (saveFolder.isNull() || saveFolder->getStatus() != Quenor::FS::NodeStatus::Open)
        return;
    Quenor::FS::FileNodeInfo entry;
    while (saveFolder->read(&entry))
    {
        // As the pattern search lists them: names matched without case (saves
        // copied from another system may be written so), hidden files passed over.
        const char* name = entry.name.c_str();
        const std::size_t length = entry.name.length();
        if (name[0] == '.' || length < 4 || (entry.flags & Quenor::FS::NodeAttributes::File) == 0 ||
            strcasecmp(name + length - 4, ".sav") != 0)
            continue;
        SavefileInfo info;
        info.time = unixSeconds(entry.modifiedTime);
        FileStream stream;
        if (stream.openEntry(*saveFolder, entry.name))
            (void)readSavefileInfo(stream, entry.name, info);
        else if ((entry.flags & Quenor::FS::NodeAttributes::Link) != 0)
            continue; // refused where it was resolved
        else
            (void)getSavefileInfo(entry.name, info);
        listing[info.gameId].push_back(std::move(info));
    }
    saveFolder->close();
    for (auto& [id, saves] : listing)
        std::stable_sort(saves.begin(), saves.end(),
                         [](const SavefileInfo& a, const SavefileInfo& b)
                         { return a.time > b.time; });
}
