// The start-up mount of the game folder and its game archives.
#include "platform/platformGameArchive.h"

#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/util/path.h"
#include "core/util/tVector.h"
#include "core/util/zip/zipVolume.h"
#include "platform/posixVolume.h"

namespace Platform
{
bool mountGameArchives(const String& root)
{
    Quenor::Path base;
    base.setRoot(root);

    Vector<String> archives;
    Quenor::FS::getMountSystem().findByPattern(base, String("*.qel"), true, archives, false, false);
    if (archives.empty())
        return true;

    std::uint32_t mounted = 0;
    for (const String& archive : archives)
    {
        // An archive that cannot be read is not mounted: it would only stand
        // as an empty volume above the folder.
        auto* zip = new Quenor::ZipFileSystem(archive, true);
        Quenor::FS::FileSystemRef volume(zip);
        if (zip->isArchiveOpen() && Quenor::FS::mount(root, volume))
            ++mounted;
    }
    return mounted == archives.size();
}

bool mountGameFolder(const String& folder)
{
    Quenor::FS::FileSystemRef volume = createNativeFS(folder);
    if (volume.isNull() || !Quenor::FS::mount(String("game"), volume))
        return false;
    return mountGameArchives(String("game"));
}

bool mountGameFolder()
{
    return mountGameFolder(getStartupDirectory());
}
} // namespace Platform
