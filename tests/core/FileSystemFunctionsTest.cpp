/*
 * Runs the path-based file functions against a memory volume, so no test touches the disk. Each
 * test mounts a fresh volume and makes it the current directory, which is why relative paths such
 * as "ten.txt" reach it. Helpers create files and set their times directly; the tests then check
 * results, output parameters and the answers for missing paths. The mount system is shared by the
 * process, so the fixture must put it back afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/fileSystemFunctions.h"
#include "core/memVolume.h"
#include "core/mountSystem.h"

using namespace Quenor;
using namespace Quenor::FS;
using Quenor::Mem::MemFile;
using Quenor::Mem::MemFileSystem;

namespace
{
/// Mounts a memory volume as "fsf" on the process's mount system, with
/// "fsf:/" as the current directory, for the length of a test.
class FileSystemFunctions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before anything can fail, because TearDown runs even after a failed ASSERT in
        // SetUp and restores this value.
        mSavedCwd = getCwd();
        volume = FileSystemRef(new MemFileSystem(String("fsf:/")));
        // The mount must come before setCwd, which needs "fsf:/" to lead to a volume.
        ASSERT_TRUE(mount(String("fsf"), volume));
        ASSERT_TRUE(setCwd(Path("fsf:/")));
    }
    void TearDown() override
    {
        unmount(String("fsf"));
        getMountSystem().setCwd(mSavedCwd);
    }

    void writeFile(const char* path, const char* text)
    {
        FileRef file = openFile(Path(path), AccessMode::Write);
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_FALSE(file.isNull()) << path;
        // strlen leaves out the terminator, so "abc" makes a file of 3 bytes and "" an empty one.
        file->write(text, static_cast<std::uint32_t>(std::strlen(text)));
    }
    void setTime(const char* path, std::int64_t units)
    {
        FileRef file = asFile(getFileNode(Path(path)));
        // Writes the stored time itself, so comparisons do not depend on the clock. The cast is
        // unchecked: the path must name an existing file on the memory volume.
        static_cast<MemFile*>(file.getPointer())->getEntry()->mModifiedTime = Time(units);
    }

    FileSystemRef volume;

private:
    Path mSavedCwd;
};
} // namespace

TEST_F(FileSystemFunctions, ReadFileReturnsATerminatedCopy)
{
    writeFile("ten.txt", "0123456789");
    void* buffer = nullptr;
    std::uint32_t size = 0;
    ASSERT_TRUE(readFile(Path("ten.txt"), buffer, size));
    EXPECT_EQ(size, 10u);
    ASSERT_NE(buffer, nullptr);
    // Comparing 11 bytes includes the zero behind the ten digits, while the reported size of 10
    // leaves it out.
    EXPECT_EQ(std::memcmp(buffer, "0123456789", 11), 0);
    // The buffer belongs to the caller and has to be released as a char array.
    delete[] static_cast<char*>(buffer);
}

TEST_F(FileSystemFunctions, ReadFileOfEmptyOrMissingFiles)
{
    writeFile("empty.txt", "");
    // A fake pointer and 99 stand in for stale values, so the checks prove that the call
    // overwrites both. An empty file succeeds with a null buffer, so callers must look at the
    // return value, not the pointer, to tell it from a missing file.
    void* buffer = reinterpret_cast<void*>(1);
    std::uint32_t size = 99;
    EXPECT_TRUE(readFile(Path("empty.txt"), buffer, size));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0u);

    size = 99;
    EXPECT_FALSE(readFile(Path("missing.txt"), buffer, size));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(FileSystemFunctions, CompareModifiedTimes)
{
    writeFile("old.txt", "a");
    writeFile("new.txt", "b");
    writeFile("same.txt", "c");
    setTime("old.txt", 100);
    setTime("new.txt", 200);
    setTime("same.txt", 100);
    EXPECT_EQ(compareModifiedTimes(Path("old.txt"), Path("new.txt")), -1);
    EXPECT_EQ(compareModifiedTimes(Path("new.txt"), Path("old.txt")), 1);
    EXPECT_EQ(compareModifiedTimes(Path("old.txt"), Path("same.txt")), 0);
    // A missing file on either side gives -1, the same value as "older", so -1 alone does not
    // prove that both files exist.
    EXPECT_EQ(compareModifiedTimes(Path("missing.txt"), Path("old.txt")), -1);
    EXPECT_EQ(compareModifiedTimes(Path("new.txt"), Path("missing.txt")), -1);
}

TEST_F(FileSystemFunctions, IsFileOrCompiled)
{
    writeFile("a.cs.dso", "compiled");
    writeFile("b.cs", "source");
    // createPath makes the folders before the last slash, here folder.cs; the trailing x is taken
    // as a file name and not created.
    createPath(Path("folder.cs/x"));
    // There is no a.cs, only a.cs.dso, and that is enough. A folder called folder.cs does not
    // count.
    EXPECT_TRUE(isFileOrCompiled(Path("a.cs")));
    EXPECT_TRUE(isFileOrCompiled(Path("b.cs")));
    EXPECT_FALSE(isFileOrCompiled(Path("c.cs")));
    EXPECT_TRUE(isDirectory(Path("folder.cs/")));
    EXPECT_FALSE(isFileOrCompiled(Path("folder.cs")));
}

TEST_F(FileSystemFunctions, MakeUniquePathFindsTheNextFreeNumber)
{
    EXPECT_STREQ(makeUniquePath("shots", "x", "txt").c_str(), "shots/x.txt");
    createPath(Path("shots/x.txt"));
    writeFile("shots/x.txt", "");
    EXPECT_STREQ(makeUniquePath("shots", "x", "txt").c_str(), "shots/x2.txt");
    writeFile("shots/x2.txt", "");
    EXPECT_STREQ(makeUniquePath("shots", "x", "txt").c_str(), "shots/x3.txt");
    // The gap at 3 lies below the doubling step and is not seen.
    writeFile("shots/x4.txt", "");
    // With x, x2 and x4 taken the answer is x5, although x3 is free. The result is an unused name
    // but not necessarily the lowest one, so it cannot serve as a count of the files.
    EXPECT_STREQ(makeUniquePath("shots", "x", "txt").c_str(), "shots/x5.txt");
    // A folder of the name counts as free; backslashes become slashes.
    createPath(Path("shots/y.txt/z"));
    EXPECT_STREQ(makeUniquePath("shots\\", "y", "txt").c_str(), "shots/y.txt");
}

TEST_F(FileSystemFunctions, ForwardingFunctions)
{
    writeFile("a.txt", "abc");
    EXPECT_TRUE(isFile(Path("fsf:/a.txt")));
    EXPECT_FALSE(isDirectory(Path("a.txt")));
    EXPECT_FALSE(isReadOnly(Path("a.txt")));
    EXPECT_EQ(getFileSystem(Path("a.txt")).getPointer(), volume.getPointer());
    FileNodeInfo info;
    ASSERT_TRUE(getFileAttributes(Path("a.txt"), &info));
    EXPECT_EQ(info.size, 3u);
    EXPECT_STREQ(getCwd().getFullPath().c_str(), "fsf:/");

    Path native;
    ASSERT_TRUE(getNativePath(Path("a.txt"), native));
    // A memory volume has no disk location; its native path is spelled with the volume's own text,
    // "fsf:/".
    EXPECT_STREQ(native.getFullPath().c_str(), "fsf:/a.txt");
    EXPECT_FALSE(getNativePath(Path("none:/a.txt"), native));

    // The memory volume refuses renames, so a.txt is still there for removePath to delete.
    EXPECT_FALSE(renamePath(Path("a.txt"), Path("b.txt")));
    EXPECT_TRUE(removePath(Path("a.txt")));
    EXPECT_FALSE(isFile(Path("a.txt")));
}

TEST_F(FileSystemFunctions, FindByPatternNeverAddsDirEntries)
{
    createPath(Path("scripts/ui/x"));
    writeFile("scripts/main.cs", "");
    writeFile("scripts/ui/menu.cs", "");
    writeFile("scripts/ui/menu.gui", "");
    Vector<String> out;
    // The returned number matches the entries added: main.cs and the menu.cs one folder down. The
    // pattern drops menu.gui, and the folder ui is searched but not listed.
    EXPECT_EQ(findByPattern(Path("fsf:/scripts/"), String("*.cs"), true, out), 2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_STREQ(out[0].c_str(), "fsf:/scripts/main.cs");
    EXPECT_STREQ(out[1].c_str(), "fsf:/scripts/ui/menu.cs");
}
