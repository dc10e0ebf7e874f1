// The game controller's start-up check of the folders the game writes into.
#include "console/runtime/consolePaths.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "platform/dialogs/platformMessageBox.h"
#include "qv/gameSystems.h"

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
    // A native absolute folder (the player's documents) lies on the native
    // drive, which the mount system knows as "C:".
    String userFile = Con::getUserDataPath() + "test.dat";
    if (Quenor::Path(userFile).getRoot() == String("/"))
        userFile = String("C:") + userFile;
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
