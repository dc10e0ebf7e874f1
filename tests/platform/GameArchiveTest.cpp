/*
 * Mounts a temporary folder as a volume, lets the platform code find the .qel archives below it,
 * and reads files back through the mounted paths. The archives are built with the zip program from
 * a second folder that is not mounted itself. The folder has to be mounted before its archives,
 * both because they are looked for under that root and because later mounts answer first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/util/zip/zipTestUtil.h"
#include "platform/platformGameArchive.h"
#include "platform/posixVolume.h"
#include "support/logCapture.h"

using namespace ziptest;

namespace
{
// Returns a marker text on failure, so a comparison shows an unreadable file as such. The caller
// owns the buffer that readFile allocates, hence the delete[] after copying.
std::string readText(const char* path)
{
    void* buffer = nullptr;
    std::uint32_t size = 0;
    if (!Quenor::FS::readFile(Quenor::Path(path), buffer, size))
        return "<unreadable>";
    std::string text(static_cast<char*>(buffer), size);
    delete[] static_cast<char*>(buffer);
    return text;
}

class GameArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // readme.txt exists in both the game folder and the archive source with different text, so
        // the text read tells which mount answered.
        writeFile(mGame / "main.cs", std::string("folder main\n"));
        writeFile(mGame / "readme.txt", std::string("folder readme\n"));
        writeFile(mSource / "pack/scripts/a.cs", std::string("packed a\n"));
        writeFile(mSource / "top/readme.txt", std::string("archive readme\n"));
    }
    void TearDown() override { Quenor::FS::getMountSystem().unmountRoot(String("gametest")); }

    void makeArchive(const std::string& folder, const std::string& archive)
    {
        std::filesystem::create_directories(std::filesystem::path(mGame / archive).parent_path());
        // zip runs inside the source folder on ".", so member names are relative to it. The ASSERT
        // leaves only this helper on failure, not the calling test.
        ASSERT_EQ(runIn(mSource / folder, "zip -q -r '" + (mGame / archive) + "' ."), 0);
    }
    void mountFolder()
    {
        Quenor::FS::FileSystemRef volume = Platform::createNativeFS(String(mGame.path().c_str()));
        ASSERT_FALSE(volume.isNull());
        ASSERT_TRUE(Quenor::FS::mount(String("gametest"), volume));
    }

    TempDir mGame;
    TempDir mSource;
};
} // namespace

TEST_F(GameArchiveTest, FolderWithoutArchivesMountsOnlyTheFolder)
{
    mountFolder();
    EXPECT_TRUE(Platform::mountGameArchives(String("gametest")));
    EXPECT_EQ(readText("gametest:/main.cs"), "folder main\n");
    EXPECT_FALSE(Quenor::FS::isReadOnly(Quenor::Path("gametest:/main.cs")));
}

TEST_F(GameArchiveTest, ArchivesBelowTheFolderServeTheirFilesReadOnly)
{
    makeArchive("pack", "sub/deeper/pack.qel");
    makeArchive("top", "TOP.QEL");
    mountFolder();
    EXPECT_TRUE(Platform::mountGameArchives(String("gametest")));

    // An archive's path without its extension acts as a folder: sub/deeper/pack.qel with member
    // scripts/a.cs is read as sub/deeper/pack/scripts/a.cs.
    EXPECT_EQ(readText("gametest:/sub/deeper/pack/scripts/a.cs"), "packed a\n");
    EXPECT_EQ(readText("gametest:/TOP/readme.txt"), "archive readme\n");
    // Neither the archive's name nor the member's matches in case here, and the file must still be
    // found.
    EXPECT_EQ(readText("gametest:/top/README.TXT"), "archive readme\n");
    EXPECT_TRUE(Quenor::FS::isReadOnly(Quenor::Path("gametest:/TOP/readme.txt")));
    EXPECT_EQ(readText("gametest:/main.cs"), "folder main\n") << "the folder still serves its own files";
    // The latest mount answers: an archive's top-level member stands above the
    // folder's file of the same name.
    EXPECT_EQ(readText("gametest:/readme.txt"), "archive readme\n");
}

TEST_F(GameArchiveTest, AnUnreadableArchiveTurnsTheResultFalse)
{
    makeArchive("top", "good.qel");
    // One broken archive makes the result false but must not keep good.qel from being mounted.
    writeFile(mGame / "broken.qel", std::string("no zip here"));
    mountFolder();
    test::LogCapture log;
    EXPECT_FALSE(Platform::mountGameArchives(String("gametest")));
    EXPECT_EQ(readText("gametest:/good/readme.txt"), "archive readme\n");
    // The archive is named as the system names it.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "ZipFileSystem: failed to open zip archive " + std::string(mGame / "broken.qel")));
}

TEST_F(GameArchiveTest, GameFolderIsTheExecutablesFolder)
{
    Quenor::FS::VirtualMountSystem& mounts = Quenor::FS::getMountSystem();
    EXPECT_TRUE(Platform::mountGameFolder());
    EXPECT_FALSE(mounts.getFileSystem(Quenor::Path("game:/")).isNull());
    // This root is not the "gametest" one that TearDown removes, so the test has to unmount it
    // itself.
    mounts.unmountRoot(String("game"));
}
