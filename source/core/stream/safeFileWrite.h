// Files written whole or not at all: every writer of saves, settings, level
// and declaration files goes through one SafeFileWrite.
//
// Contract: the bytes go to "<target>.saving" beside the target; the target
// is replaced only once every write, the flush and the close succeeded, and
// then in one step by the volume (which keeps the old file's permissions and
// writes through a link to the file it names). A read-only target is refused
// before anything is written. Any failure leaves the old file byte for byte
// and removes the partial file. Failures are console error lines naming the
// file. A "c:/" path is served natively even while no "C" root is mounted.
// Main thread only.
#pragma once

#include <cstdint>

#include "core/stream/fileStream.h"
#include "core/util/path.h"
#include "core/util/str.h"
#include "core/volume.h"

class SafeFileWrite
{
public:
    /// Whether the missing folders of the target are made (as a file stream
    /// opened for writing makes them) or the write fails without them (as a
    /// plain open of the file system does).
    enum class Folders
    {
        Create,
        MustExist,
    };

    /// path: as the file layer takes it (absolute, or relative to its cwd).
    explicit SafeFileWrite(const String& path, Folders folders = Folders::Create);
    /// Removes the partial file when commit did not succeed.
    ~SafeFileWrite();
    SafeFileWrite(const SafeFileWrite&) = delete;
    SafeFileWrite& operator=(const SafeFileWrite&) = delete;

    /// Opens the partial file; false (with an error line) for a read-only
    /// target or when it cannot be created.
    [[nodiscard]] bool open();
    /// The stream to write into; valid after a successful open.
    FileStream& stream() { return mStream; }
    /// Checks the stream, flushes and closes it, then replaces the target.
    /// False (with an error line) when any of it failed; the target is then
    /// as it was.
    [[nodiscard]] bool commit();

    /// The whole file in one call: open, one write, commit.
    [[nodiscard]] static bool writeFile(const String& path, const void* data, std::uint32_t size,
                                        Folders folders = Folders::Create);

private:
    String mPath;
    Quenor::Path mTarget;
    Quenor::Path mTemporary;
    Quenor::FS::FileSystemRef mVolume;
    FileStream mStream;
    Folders mFolders;
    bool mOpened = false;
    bool mCommitted = false;
};
