// Files written whole or not at all: every writer of saves, settings, level
// and declaration files goes through one SafeFileWrite.
//
// Contract: the bytes go to a temporary file of this writer's own beside the
// target ("<target>.<random>.saving", made exclusively, so two writers, in
// one process or two, never share one); the target is replaced only once
// every write, the flush and the close succeeded, and then in one step by
// the volume (which keeps the old file's permissions and writes through a
// link to the file it names). A read-only target is refused before anything
// is written. Any failure leaves the old file byte for byte and removes the
// temporary file. A failure is one console error line naming the file (as
// the system names it) and why, the volume's reason, and a reason a caller
// can tell the player (failure()). Another temporary name is tried only when
// the one tried is taken. A "c:/" path is served natively even while no "C"
// root is mounted. Main thread only.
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

    /// Why a write did not replace its target.
    enum class Failure
    {
        None,
        /// No file name, or no volume serves the path.
        NoTarget,
        /// The target or its volume is read-only.
        ReadOnly,
        /// The temporary file could not be made beside the target.
        CannotCreate,
        /// The disk (or the user's quota) has no room for the bytes.
        DiskFull,
        /// A write, the flush or the close failed for another reason.
        WriteFailed,
        /// The complete file could not be put in the target's place.
        ReplaceFailed,
        /// A link leads the target (or its folder) out of the folder that
        /// serves it, or nowhere.
        LeadsOutside,
        /// The target's folder does not exist (and is not to be made).
        NoFolder,
        /// A folder, or another thing that is no plain file, holds the name.
        NotAFile,
    };

    /// path: as the file layer takes it (absolute, or relative to its cwd).
    explicit SafeFileWrite(const String& path, Folders folders = Folders::Create);
    /// Removes the temporary file when commit did not succeed.
    ~SafeFileWrite();
    SafeFileWrite(const SafeFileWrite&) = delete;
    SafeFileWrite& operator=(const SafeFileWrite&) = delete;

    /// Opens the temporary file; false (with an error line) for a read-only
    /// target or when it cannot be created.
    [[nodiscard]] bool open();
    /// The stream to write into; valid after a successful open.
    FileStream& stream() { return mStream; }
    /// Checks the stream, flushes and closes it, then replaces the target.
    /// False (with an error line) when any of it failed; the target is then
    /// as it was.
    [[nodiscard]] bool commit();
    /// Why open or commit failed; None while neither did.
    Failure failure() const { return mFailure; }
    /// No error lines: for caches a folder may refuse, whose writers say
    /// themselves what a failure means (or nothing).
    void setQuiet(bool quiet) { mQuiet = quiet; }
    /// A native absolute path ("/home/...") is written on its own folder,
    /// which the mount system does not serve: for files the player names
    /// outside the game's folders (screenshots). Set before open.
    void setNativeFolder(bool native) { mNativeFolder = native; }

    /// The whole file in one call: open, one write, commit. The reason of a
    /// failure goes to failure when it is given.
    [[nodiscard]] static bool writeFile(const String& path, const void* data, std::uint32_t size,
                                        Folders folders = Folders::Create, Failure* failure = nullptr,
                                        bool quiet = false);
    /// A short text for the player: "the disk is full", ...
    static const char* describe(Failure failure);
    /// A path as messages name it: one on the drive ("c:/home/...") or on a
    /// mounted native folder ("game:/saves/a.sav", or a name relative to
    /// the current folder) as the system names it ("/home/..."); names of
    /// other volumes (archives, memory) as given.
    static String shownPath(const String& path);

private:
    /// An error line, unless quiet.
    void report(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    /// The failure of the temporary file's last write: a full disk, or another.
    Failure writeFailure() const;

    String mPath;
    Quenor::Path mTarget;
    Quenor::Path mTemporary;
    Quenor::FS::FileSystemRef mVolume;
    Quenor::FS::FileRef mFile;
    FileStream mStream;
    Folders mFolders;
    Failure mFailure = Failure::None;
    bool mOpened = false;
    bool mCommitted = false;
    bool mQuiet = false;
    bool mNativeFolder = false;
};
