// The game controller's start-up check of the folders the game writes into.
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/stream/safeFileWrite.h"
#include "krn_common/gameIO.h"
#include "platform/dialogs/platformMessageBox.h"
#include "qv/gamecontrol/gameController.h"

namespace
{
/// Whether a file can be made in the test file's folder (made when
/// missing); the test file is removed again.
bool folderWritable(const String& testFile)
{
    const Quenor::Path path(testFile);
    (void)Quenor::FS::createPath(path);
    Quenor::FS::FileRef file = Quenor::FS::openFile(path, Quenor::FS::AccessMode::ReadWrite);
    if (file.isNull() || file->getStatus() != Quenor::FS::NodeStatus::Open)
        return false;
    file->close();
    file = Quenor::FS::FileRef();
    (void)Quenor::FS::removePath(path);
    return true;
}
} // namespace

void CGC::checkWritableFolders()
{
    const String userFile = userDataFile(String("test.dat"));
    const struct
    {
        String testFile;
        const char* message;
    } targets[] = {
        {userFile, "Can't access user data directory."},
        {String("./shaders/procedural/test.dat"), "Can't access procedural shaders directory."},
        {String("./core/fonts/test.dat"), "Can't access cached fonts directory."},
    };
    for (const auto& target : targets)
        if (!folderWritable(target.testFile))
            Platform::showInfoBox("Error", target.message);
}

void CGC::lockSaveFolder()
{
    if (mSaveFolderLock.held())
        return;
    const String folder = userDataFile(String());
    Quenor::Path native;
    // A folder of no native volume (a test's memory volume) is this process's alone.
    if (folder.isEmpty() || !Quenor::FS::getNativePath(Quenor::Path(folder), native))
        return;
    const bool wasInUse = mSaveFolderInUse;
    mSaveFolderInUse =
        mSaveFolderLock.acquire(native.getFullPath().c_str()) == Platform::FolderLock::Result::InUse;
    if (mSaveFolderLock.held())
    {
        // No other game writes here now: a temporary file left is one a
        // killed save never finished.
        Vector<String> left;
        (void)Quenor::FS::findByPattern(Quenor::Path(folder), String("*.saving"), false, left);
        for (const String& file : left)
            if (Quenor::FS::removePath(Quenor::Path(file)))
                CIO::info("%s - removed %s, left by a save that did not finish.", "CGC::lockSaveFolder",
                          SafeFileWrite::shownPath(file).c_str());
        return;
    }
    if (!mSaveFolderInUse || wasInUse)
        return;
    CIO::warning("%s - the save folder %s is in use by another running game; this game will not save.",
                 "CGC::lockSaveFolder", SafeFileWrite::shownPath(folder).c_str());
    Platform::showInfoBox("Error", "The save folder is in use by another running game. This game will not "
                                   "save until that one ends and this one starts again.");
}
