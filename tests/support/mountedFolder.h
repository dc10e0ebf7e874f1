// A fresh folder on disk mounted under a root name and made the current
// directory for the length of a test, so that engine paths ("root:/a.txt"
// or plain relative names) and native paths (native("a.txt")) meet.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/mountSystem.h"
#include "platform/posixVolume.h"
#include "support/tempFolder.h"

namespace test
{
class MountedFolder
{
public:
    explicit MountedFolder(const std::string& root)
        : mRoot(root), mFolder(root), mSavedCwd(Quenor::FS::getMountSystem().getCwd()),
          mFs(new Quenor::Posix::PosixFileSystem(String(mFolder.string().c_str())))
    {
        Quenor::FS::getMountSystem().mount(String(root.c_str()), mFs);
        Quenor::FS::getMountSystem().setCwd(Quenor::Path(String((root + ":/").c_str())));
    }
    ~MountedFolder()
    {
        Quenor::FS::getMountSystem().unmountFileSystem(mFs);
        Quenor::FS::getMountSystem().setCwd(mSavedCwd);
    }
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    /// The engine path of a file in the folder.
    std::string path(const std::string& relative) const { return mRoot + ":/" + relative; }
    std::filesystem::path native(const std::string& relative) const { return mFolder / relative; }

    void write(const std::string& relative, const std::string& bytes) const
    {
        writeFile(native(relative), bytes);
    }
    std::string read(const std::string& relative) const
    {
        std::ifstream in(native(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string mRoot;
    TempFolder mFolder;
    Quenor::Path mSavedCwd;
    Quenor::FS::FileSystemRef mFs;
};
} // namespace test
