// The one way files are replaced: a temporary file of the writer's own
// beside the target, put in its place by the volume once complete.
#include "core/stream/safeFileWrite.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "core/fileSystemFunctions.h"
#include "core/log/log.h"
#include "core/mountSystem.h"
#include "platform/platformRandom.h"
#include "platform/posixVolume.h"

namespace
{
/// Tries this many names before giving up, each only after the one before
/// was taken: a name is taken only when some writer left or made that file.
constexpr int kTemporaryNameTries = 16;

SafeFileWrite::Failure failureOf(Quenor::FS::WriteRefusal refusal)
{
    using Quenor::FS::WriteRefusal;
    switch (refusal)
    {
    case WriteRefusal::None:
        return SafeFileWrite::Failure::None;
    case WriteRefusal::LeadsOutside:
        return SafeFileWrite::Failure::LeadsOutside;
    case WriteRefusal::ReadOnly:
        return SafeFileWrite::Failure::ReadOnly;
    case WriteRefusal::NoFolder:
        return SafeFileWrite::Failure::NoFolder;
    case WriteRefusal::DiskFull:
        return SafeFileWrite::Failure::DiskFull;
    case WriteRefusal::NotAFile:
        return SafeFileWrite::Failure::NotAFile;
    case WriteRefusal::NameTaken:
    case WriteRefusal::Other:
        break;
    }
    return SafeFileWrite::Failure::CannotCreate;
}

/// A name part of random bytes, so that no other writer, of this process or
/// another (a forked copy of this one too), picks it at the same moment; the
/// exclusive create settles the rare meeting.
String temporarySuffix()
{
    static std::atomic<std::uint64_t> sCount{0};
    std::uint64_t random = 0;
    if (!Platform::fillRandomBytes(&random, sizeof(random)))
        random = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    random ^= ++sCount;
    char text[48];
    std::snprintf(text, sizeof(text), ".%016llx.saving", static_cast<unsigned long long>(random));
    return String(text);
}
} // namespace

SafeFileWrite::SafeFileWrite(const String& path, Folders folders) : mPath(path), mFolders(folders) {}

namespace
{
/// A name on the drive ("c:/home/...") without its drive; others as given.
String withoutDrive(const String& path)
{
    const char* text = path.c_str();
    if (path.length() > 2 && (text[0] == 'c' || text[0] == 'C') && text[1] == ':' && text[2] == '/')
        return String(text + 2);
    return path;
}
} // namespace

String SafeFileWrite::shownPath(const String& path)
{
    // A name on the drive ("c:/home/...") is told as the system names it,
    // and so is one on a mounted native folder ("game:/saves/a.sav", a
    // relative name): a player knows the folders of the system, not the
    // game's roots. Names of other volumes (archives, memory) stay as given.
    if (path.isEmpty())
        return path;
    Quenor::FS::MountSystem& mounts = Quenor::FS::getMountSystem();
    const Quenor::Path absolute = mounts.makeAbsolute(Quenor::Path(path));
    const Quenor::FS::FileSystemRef volume = Quenor::FS::getServingFileSystem(absolute);
    const auto* native = dynamic_cast<const Quenor::Posix::PosixFileSystem*>(volume.getPointer());
    if (!native)
        return withoutDrive(path);
    String shown = withoutDrive(native->getNativeName(absolute));
    // A folder's name keeps its final '/'.
    if (path.c_str()[path.length() - 1] == '/' && (shown.isEmpty() || shown.c_str()[shown.length() - 1] != '/'))
        shown += "/";
    return shown;
}

void SafeFileWrite::report(const char* format, ...) const
{
    if (mQuiet)
        return;
    va_list arguments;
    va_start(arguments, format);
    char line[2048];
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    Log::errorLine("%s", line);
}

SafeFileWrite::~SafeFileWrite()
{
    if (!mOpened || mCommitted)
        return;
    (void)mStream.close();
    mVolume->remove(mTemporary);
}

bool SafeFileWrite::open()
{
    Quenor::FS::MountSystem& mounts = Quenor::FS::getMountSystem();
    const Quenor::Path given(mPath);
    const bool native = mNativeFolder && given.getRoot() == String("/");
    mTarget = native ? given : mounts.makeAbsolute(given);
    if (mPath.isEmpty() || mTarget.getFullFileName().isEmpty())
    {
        report("SafeFileWrite - no file name in '%s'", mPath.c_str());
        mFailure = Failure::NoTarget;
        return false;
    }
    if (native)
    {
        // The folder must exist: a name the player typed makes no folders.
        mVolume = Platform::createNativeFS(mTarget.getRootAndPath());
        mTarget = Quenor::Path(mTarget.getFullFileName());
    }
    else
        mVolume = Quenor::FS::getServingFileSystem(mTarget);
    if (mVolume.isNull())
    {
        report("SafeFileWrite - no volume serves '%s'", shownPath(mPath).c_str());
        mFailure = Failure::NoTarget;
        return false;
    }

    // What the volume can tell before anything is written: a link leading
    // the target out, a read-only file or volume.
    if (const Quenor::FS::WriteRefusal refusal = mVolume->refusesReplacing(mTarget);
        refusal != Quenor::FS::WriteRefusal::None)
    {
        mFailure = failureOf(refusal);
        report("SafeFileWrite - could not write '%s' (%s); it is left as it was", shownPath(mPath).c_str(),
               describe(mFailure));
        return false;
    }
    Quenor::FS::FileRef file;
    Quenor::FS::WriteRefusal why = Quenor::FS::WriteRefusal::None;
    bool foldersMade = false;
    for (int attempt = 0; attempt < kTemporaryNameTries && !file; ++attempt)
    {
        mTemporary = Quenor::Path(mTarget.getFullPath() + temporarySuffix());
        file = mVolume->createNewFile(mTemporary, &why);
        // The folders are made on the volume the file goes to, the drive's
        // too when nothing mounts it (a cache in a fresh home folder); they
        // are looked for only when the file cannot be made, as nearly every
        // write goes to a folder that is there.
        if (!file && why == Quenor::FS::WriteRefusal::NoFolder && !foldersMade && !native &&
            mFolders == Folders::Create)
        {
            foldersMade = true;
            if (mounts.createPath(mTarget, mVolume))
                file = mVolume->createNewFile(mTemporary, &why);
        }
        // Only a name taken is worth another: any other reason holds for every name.
        if (!file && why != Quenor::FS::WriteRefusal::NameTaken)
            break;
    }
    if (!file || !mStream.adoptOpenFile(file, Quenor::FS::AccessMode::Write))
    {
        mFailure = file ? Failure::CannotCreate : failureOf(why);
        report("SafeFileWrite - cannot create a temporary file beside '%s' (%s)", shownPath(mPath).c_str(),
               describe(mFailure));
        if (file)
        {
            file->close();
            mVolume->remove(mTemporary);
        }
        return false;
    }
    mFile = file;
    mOpened = true;
    return true;
}

SafeFileWrite::Failure SafeFileWrite::writeFailure() const
{
    return mFile && mFile->getStatus() == Quenor::FS::NodeStatus::FileSystemFull ? Failure::DiskFull
                                                                                 : Failure::WriteFailed;
}

bool SafeFileWrite::commit()
{
    if (!mOpened || mCommitted)
        return mCommitted;
    const bool written = mStream.getStatus() == Stream::Ok && mStream.flush();
    const Failure writing = written ? Failure::None : writeFailure();
    const bool closed = mStream.close();
    if (!written || !closed)
    {
        mFailure = written ? Failure::WriteFailed : writing;
        report("SafeFileWrite - could not write '%s' whole (%s); it is left as it was", shownPath(mPath).c_str(),
               describe(mFailure));
        return false;
    }
    if (!mVolume->replace(mTemporary, mTarget))
    {
        mFailure = Failure::ReplaceFailed;
        report("SafeFileWrite - could not replace '%s'; it is left as it was", shownPath(mPath).c_str());
        return false;
    }
    mCommitted = true;
    return true;
}

bool SafeFileWrite::writeFile(const String& path, const void* data, std::uint32_t size, Folders folders,
                              Failure* failure, bool quiet)
{
    SafeFileWrite file(path, folders);
    file.setQuiet(quiet);
    bool done = file.open();
    if (done && size > 0 && !file.stream().write(size, data))
    {
        file.mFailure = file.writeFailure();
        file.report("SafeFileWrite - could not write '%s' whole (%s); it is left as it was",
                    shownPath(path).c_str(), describe(file.mFailure));
        done = false;
    }
    done = done && file.commit();
    if (failure)
        *failure = file.failure();
    return done;
}

const char* SafeFileWrite::describe(Failure failure)
{
    switch (failure)
    {
    case Failure::None:
        return "no failure";
    case Failure::NoTarget:
        return "no folder of the game reaches the file";
    case Failure::ReadOnly:
        return "the file is read-only";
    case Failure::CannotCreate:
        return "the folder takes no new file";
    case Failure::DiskFull:
        return "the disk is full";
    case Failure::WriteFailed:
        return "the disk did not take the bytes";
    case Failure::ReplaceFailed:
        return "the old file could not be replaced";
    case Failure::LeadsOutside:
        return "a link leads it out of its folder";
    case Failure::NoFolder:
        return "its folder does not exist";
    case Failure::NotAFile:
        return "a folder holds its name";
    }
    return "unknown failure";
}
