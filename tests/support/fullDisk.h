// A small tmpfs mounted on a fresh folder for the length of a test, and a
// way to fill it to the last byte: writers are tried on a disk that is full.
// Mounting needs root (as in CI); without it the test skips.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/tempFolder.h"

namespace test
{
class FullDisk
{
public:
    explicit FullDisk(const std::string& tag, const char* size = "size=64k") : mFolder(tag)
    {
        mMounted = ::mount("tmpfs", mFolder.c_str(), "tmpfs", 0, size) == 0;
    }
    ~FullDisk()
    {
        if (mMounted)
            ::umount2(mFolder.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return mMounted; }
    const std::filesystem::path& folder() const { return mFolder.path(); }

    /// Writes a filler file until the disk refuses more; true when it did.
    bool fill() const
    {
        const int handle = ::open((mFolder / ".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (handle < 0)
            return false;
        char block[512] = {};
        bool full = false;
        for (int i = 0; i < 1 << 16 && !full; ++i)
        {
            const ssize_t put = ::write(handle, block, sizeof(block));
            if (put < 0)
                full = errno == ENOSPC;
            else if (put < ssize_t(sizeof(block)))
                full = ::write(handle, block, 1) < 0 && errno == ENOSPC;
        }
        // The last bytes of a partial page.
        while (full && ::write(handle, block, 1) == 1)
        {
        }
        ::close(handle);
        return full;
    }
    /// Frees the filler's space again.
    void empty() const { std::filesystem::remove(mFolder / ".filler"); }

private:
    TempFolder mFolder;
    bool mMounted = false;
};
} // namespace test
