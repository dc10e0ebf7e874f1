/*
 * Drives the mount system with small volumes mounted under names such as "game", then checks
 * returned references, the volumes' contents, the output vector and the captured log. The helpers
 * write straight into a volume by its own "mem:/" paths, so a test can prepare files first and
 * then reach them as "game:/...". Special volumes add what a plain memory volume lacks: a
 * read-only flag, a folder that links to itself, and entries with names no walk can use. Apart
 * from the check of the global instance, tests build their own mount system, so no mounts carry
 * over from one to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memVolume.h"
#include "core/mountSystem.h"
#include "support/logCapture.h"

using namespace Quenor;
using namespace Quenor::FS;
using Quenor::Mem::MemFileSystem;

namespace
{
// Several volumes in one test can share the name "mem:/" without clashing, because the mount
// decides which one is used: "game:/both.txt" becomes "mem:/both.txt" inside the chosen volume.
FileSystemRef memVolume(const char* text = "mem:/")
{
    return FileSystemRef(new MemFileSystem(String(text)));
}

class ReadOnlyMemFileSystem : public MemFileSystem
{
public:
    // The flag does not stop a create() made on the volume itself, which is how writeFsFile can
    // still fill it. The refusals tested below come from calls made through the mount system.
    ReadOnlyMemFileSystem() : MemFileSystem(String("ro:/")) { mReadOnly = true; }
};

// The path is in the volume's own naming, not the mount's, since the mount system is bypassed. An
// empty text leaves an empty file, which is enough for the pattern tests.
void writeFsFile(FileSystem* fs, const char* path, const char* text)
{
    FileRef file = asFile(fs->create(Path(path), NodeAttributes::File));
    // An ASSERT in a void helper leaves only the helper. The calling test records the failure and
    // runs on.
    ASSERT_FALSE(file.isNull()) << path;
    file->open(AccessMode::Write);
    file->write(text, static_cast<std::uint32_t>(std::strlen(text)));
}

// The file must be non-null and already open for reading, as openFile() hands it back in the
// tests.
std::string readFsText(const FileRef& file)
{
    std::string text;
    char buffer[64];
    std::uint32_t n;
    // A text longer than the buffer arrives in pieces, and a read of 0 bytes ends it. The count n
    // is passed on because the buffer holds no terminator.
    while ((n = file->read(buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    return text;
}

// Converted so that one EXPECT_EQ checks length, content and order together and prints both lists
// when they differ.
std::vector<std::string> toStd(const Vector<String>& strings)
{
    std::vector<std::string> out;
    for (const String& s : strings)
        out.emplace_back(s.c_str());
    return out;
}

/// A volume whose one folder lists a link back to itself, and a file.
class LoopVolume : public FileSystem
{
public:
    class LoopDirectory : public Directory
    {
    public:
        Path getName() const override { return Path("loop:/"); }
        NodeStatus getStatus() const override { return NodeStatus::Open; }
        bool getAttributes(FileNodeInfo* info) override
        {
            info->flags = NodeAttributes::Directory;
            return true;
        }
        std::uint32_t calculateChecksum() override { return 0; }
        bool open() override
        {
            // Each open starts the listing again. Without the reset, a second pass over the same
            // node would find no entries.
            mIndex = 0;
            return true;
        }
        bool close() override { return true; }
        bool read(FileNodeInfo* info) override
        {
            if (mIndex == 0)
            {
                // The entry carries both bits, so it looks like a folder a recursive walk should
                // enter; only the Link bit tells the walk to stay out.
                info->flags = NodeAttributes::Directory | NodeAttributes::Link;
                info->name = "loop";
            }
            else if (mIndex == 1)
            {
                info->flags = NodeAttributes::File;
                info->name = "a.cs";
            }
            else
                return false;
            ++mIndex;
            return true;
        }

    private:
        int mIndex = 0;
    };

    String getTypeName() const override { return String("Loop"); }
    // Every path gives a new directory with the same two entries, so a walk that followed "loop"
    // would go on to "loop:/loop/loop/" and never end.
    FileNodeRef resolve(const Path&) override { return FileNodeRef(new LoopDirectory); }
    FileNodeRef create(const Path&, std::uint32_t) override { return FileNodeRef(); }
    bool remove(const Path&) override { return false; }
    bool rename(const Path&, const Path&) override { return false; }
    Path mapTo(const Path& path) override { return path; }
    Path mapFrom(const Path& path) override { return path; }
};
} // namespace

// Lookup prefers the newest mount that holds the file and falls back to older ones, while creation
// goes the other way and picks the oldest mount.
TEST(MountSystem, LatestMountServesFilesBothHold)
{
    VirtualMountSystem mounts;
    FileSystemRef first = memVolume();
    FileSystemRef second = memVolume();
    writeFsFile(first, "mem:/only.txt", "first");
    writeFsFile(first, "mem:/both.txt", "first");
    writeFsFile(second, "mem:/both.txt", "second");
    mounts.mount(String("game"), first);
    // The different case is deliberate: "Game" and "game" must name one root, or the two volumes
    // would never overlap.
    mounts.mount(String("Game"), second);

    // Only the first volume has this file, so the newer mount is passed over.
    EXPECT_EQ(mounts.getFileSystem(Path("game:/only.txt")).getPointer(), first.getPointer());
    EXPECT_EQ(mounts.getFileSystem(Path("GAME:/both.txt")).getPointer(), second.getPointer());
    EXPECT_EQ(readFsText(mounts.openFile(Path("game:/only.txt"), AccessMode::Read)), "first");
    EXPECT_EQ(readFsText(mounts.openFile(Path("game:/both.txt"), AccessMode::Read)), "second");

    // A file neither holds is created in the first-mounted volume.
    FileRef created = mounts.openFile(Path("game:/new.txt"), AccessMode::Write);
    ASSERT_FALSE(created.isNull());
    // Both volumes are asked directly, since a lookup through the mounts would not show which of
    // them received the file.
    EXPECT_FALSE(first->resolve(Path("mem:/new.txt")).isNull());
    EXPECT_TRUE(second->resolve(Path("mem:/new.txt")).isNull());
    EXPECT_TRUE(mounts.getFileSystem(Path("other:/x.txt")).isNull());
}

// The same volume is mounted twice under one name. A single unmountRoot() must drop both entries
// and still return the volume, and a further call finds nothing and returns null.
TEST(MountSystem, UnmountRootRemovesEveryMount)
{
    VirtualMountSystem mounts;
    FileSystemRef fs = memVolume();
    EXPECT_TRUE(mounts.mount(String("game"), fs));
    EXPECT_TRUE(mounts.mount(String("game"), fs));
    EXPECT_EQ(mounts.unmountRoot(String("GAME")).getPointer(), fs.getPointer());
    EXPECT_TRUE(mounts.getFileSystem(Path("game:/a.txt")).isNull());
    EXPECT_TRUE(mounts.unmountRoot(String("game")).isNull());
}

// Unmounting by volume works across roots: a sits under both "game" and "data", and one call
// removes it from each while b stays.
TEST(MountSystem, UnmountFileSystemLeavesOtherVolumes)
{
    VirtualMountSystem mounts;
    FileSystemRef a = memVolume();
    FileSystemRef b = memVolume();
    mounts.mount(String("game"), a);
    mounts.mount(String("game"), b);
    mounts.mount(String("data"), a);
    EXPECT_TRUE(mounts.unmountFileSystem(a));
    // The volume is no longer mounted, so the result is false; a null reference gives the same
    // answer.
    EXPECT_FALSE(mounts.unmountFileSystem(a));
    EXPECT_FALSE(mounts.unmountFileSystem(FileSystemRef()));
    // No volume holds "x", yet the remaining mount is still returned. A non-null result therefore
    // says nothing about whether the file exists.
    EXPECT_EQ(mounts.getFileSystem(Path("game:/x")).getPointer(), b.getPointer());
    EXPECT_TRUE(mounts.getFileSystem(Path("data:/x")).isNull());
}

// Mounts leave in the order they were added, first a and then b, until the root is empty and the
// result is null.
TEST(MountSystem, RemoveFirstMountTakesTheOldest)
{
    VirtualMountSystem mounts;
    FileSystemRef a = memVolume();
    FileSystemRef b = memVolume();
    mounts.mount(String("game"), a);
    mounts.mount(String("game"), b);
    EXPECT_EQ(mounts.removeFirstMount(String("game")).getPointer(), a.getPointer());
    EXPECT_EQ(mounts.removeFirstMount(String("game")).getPointer(), b.getPointer());
    EXPECT_TRUE(mounts.removeFirstMount(String("game")).isNull());
}

TEST(MountSystem, MakeAbsoluteCompletesAgainstTheCwd)
{
    VirtualMountSystem mounts;
    ASSERT_TRUE(mounts.setCwd(Path("game:/")));
    struct Case
    {
        const char* in;
        const char* out;
    };
    // A path without a root takes the whole working directory. "GAME:rel/y.txt" has the working
    // directory's root, compared without case, so it is completed but keeps its own spelling.
    // "other:x/y.txt" names a different root and stays relative. Dot parts are folded as well: in
    // "a/../b/./c.txt" the ".." cancels "a" and the "." disappears.
    const Case cases[] = {
        {"scripts/main.cs", "game:/scripts/main.cs"}, {"other:x/y.txt", "other:x/y.txt"},
        {"game:/abs/y.txt", "game:/abs/y.txt"},       {"GAME:rel/y.txt", "GAME:/rel/y.txt"},
        {"a/../b/./c.txt", "game:/b/c.txt"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(mounts.makeAbsolute(Path(c.in)).getFullPath().c_str(), c.out) << c.in;

    // The last part counts as a file name and is dropped, so the working directory becomes
    // "game:/scripts" and later relative paths start there.
    ASSERT_TRUE(mounts.setCwd(Path("game:/scripts/ignored.cs")));
    EXPECT_STREQ(mounts.getCwd().getFullPath().c_str(), "game:/scripts");
    EXPECT_STREQ(mounts.makeAbsolute(Path("ui/a.gui")).getFullPath().c_str(), "game:/scripts/ui/a.gui");
}

// ".." stops at the root of the mount for every caller: no path names a
// file above a mounted folder.
TEST(MountSystem, DotDotStopsAtTheMountRoot)
{
    VirtualMountSystem mounts;
    ASSERT_TRUE(mounts.setCwd(Path("game:/scripts/")));
    struct Case
    {
        const char* in;
        const char* out;
    };
    // From "game:/scripts/", the first ".." of "../../x.txt" removes "scripts" and the second has
    // nothing left to remove, giving "game:/x.txt". The rule also holds for roots other than the
    // current one and for a relative path such as "other:../../x.txt", which stays relative. Only
    // a part that is exactly ".." climbs: ".hidden" and "b.." are ordinary names and must survive.
    const Case cases[] = {
        {"../../x.txt", "game:/x.txt"},
        {"../../../a/b.txt", "game:/a/b.txt"},
        {"game:/../../x.txt", "game:/x.txt"},
        {"game:/a/../../b/x.txt", "game:/b/x.txt"},
        {"other:/../x.txt", "other:/x.txt"},
        {"other:../../x.txt", "other:x.txt"},
        {"game:/a/..", "game:/"},
        {"../..", "game:/"},
        {"game:/a/.hidden/x.txt", "game:/a/.hidden/x.txt"},
        {"game:/a/b../x.txt", "game:/a/b../x.txt"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(mounts.makeAbsolute(Path(c.in)).getFullPath().c_str(), c.out) << c.in;
}

// A bare file name has no directory part to move to, so the call fails and the previous working
// directory stays in force.
TEST(MountSystem, SetCwdNeedsADirectoryPart)
{
    VirtualMountSystem mounts;
    ASSERT_TRUE(mounts.setCwd(Path("game:/")));
    EXPECT_FALSE(mounts.setCwd(Path("file.txt")));
    EXPECT_STREQ(mounts.getCwd().getFullPath().c_str(), "game:/");
}

// The access mode decides whether a missing file is made: Read returns null and leaves the volume
// unchanged, while Write creates the file and returns it already open. Relative paths go through
// the working directory in both cases.
TEST(MountSystem, OpenFileReadOfMissingFileCreatesNothing)
{
    VirtualMountSystem mounts;
    FileSystemRef fs = memVolume();
    mounts.mount(String("game"), fs);
    mounts.setCwd(Path("game:/"));
    EXPECT_TRUE(mounts.openFile(Path("missing.txt"), AccessMode::Read).isNull());
    EXPECT_FALSE(mounts.isFile(Path("missing.txt")));
    FileRef file = mounts.openFile(Path("missing.txt"), AccessMode::Write);
    ASSERT_FALSE(file.isNull());
    EXPECT_EQ(file->getStatus(), NodeStatus::Open);
    EXPECT_TRUE(mounts.isFile(Path("game:/missing.txt")));
    // A directory is not opened as a file.
    mounts.createDirectory(Path("game:/d"));
    EXPECT_TRUE(mounts.openFile(Path("game:/d"), AccessMode::Read).isNull());
    EXPECT_TRUE(mounts.isDirectory(Path("game:/d")));
    // The two open calls are strict about the node's kind: each returns null for a path that names
    // the other kind.
    EXPECT_FALSE(mounts.openDirectory(Path("game:/d")).isNull());
    EXPECT_TRUE(mounts.openDirectory(Path("game:/missing.txt")).isNull());
}

// The part after the last separator is taken as a file name, so the folders a, a/b and a/b/c are
// required and "file.txt" is not treated as one.
TEST(MountSystem, CreatePathMakesEveryMissingFolder)
{
    VirtualMountSystem mounts;
    FileSystemRef fs = memVolume();
    mounts.mount(String("game"), fs);
    EXPECT_TRUE(mounts.createPath(Path("game:/a/b/c/file.txt")));
    EXPECT_TRUE(mounts.isDirectory(Path("game:/a/b/c/")));
    EXPECT_TRUE(mounts.isDirectory(Path("game:/a/b")));
    // Folders that already exist are no error, so a caller may ask before every write.
    EXPECT_TRUE(mounts.createPath(Path("game:/a/b/c/file.txt")));
    // With no directory part there is nothing to make, which counts as success. An unknown root is
    // a failure, since no volume could hold the folders.
    EXPECT_TRUE(mounts.createPath(Path("nodir.txt")));
    EXPECT_FALSE(mounts.createPath(Path("nowhere:/x/y.txt")));
}

// Each changing call must fail, log its own message and leave the volume as it was; the last check
// confirms that the file outlived both the remove and the rename.
TEST(MountSystem, ReadOnlyVolumesRefuseChanges)
{
    VirtualMountSystem mounts;
    FileSystemRef fs(new ReadOnlyMemFileSystem);
    // Written before the mount and directly on the volume, since createFile() through the mount
    // would be refused.
    writeFsFile(fs, "ro:/a.txt", "x");
    mounts.mount(String("ro"), fs);
    // Must exist before the calls below, because it has to be in place when their messages are
    // logged.
    test::LogCapture log;
    EXPECT_TRUE(mounts.createFile(Path("ro:/b.txt")).isNull());
    EXPECT_TRUE(mounts.createDirectory(Path("ro:/d")).isNull());
    EXPECT_FALSE(mounts.removePath(Path("ro:/a.txt")));
    EXPECT_FALSE(mounts.renamePath(Path("ro:/a.txt"), Path("ro:/c.txt")));
    EXPECT_TRUE(mounts.isReadOnly(Path("ro:/a.txt")));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "VirtualMountSystem: Cannot create file ro:/b.txt, filesystem is read-only"));
    EXPECT_TRUE(log.contains("VirtualMountSystem: Cannot create directory ro:/d, filesystem is read-only"));
    EXPECT_TRUE(log.contains("VirtualMountSystem: Cannot remove path ro:/a.txt, filesystem is read-only"));
    EXPECT_TRUE(log.contains(
        "VirtualMountSystem: Cannot rename path ro:/a.txt; source or target filesystem is read-only"));
    EXPECT_TRUE(mounts.isFile(Path("ro:/a.txt")));
}

// Neither volume holds "x.txt", yet the message is about the different filesystems, so the refusal
// does not depend on the source file being there.
TEST(MountSystem, RenameAcrossVolumesIsRefused)
{
    VirtualMountSystem mounts;
    mounts.mount(String("a"), memVolume());
    mounts.mount(String("b"), memVolume());
    test::LogCapture log;
    EXPECT_FALSE(mounts.renamePath(Path("a:/x.txt"), Path("b:/x.txt")));
    EXPECT_TRUE(log.contains("VirtualMountSystem: Cannot rename path a:/x.txt to a different filesystem"));
    // A target root with no volume fails as well.
    EXPECT_FALSE(mounts.renamePath(Path("a:/x.txt"), Path("none:/x.txt")));
}

TEST(MountSystem, LogUsesTheClassPrefix)
{
    test::LogCapture log;
    MountSystem base;
    base.log(String("hello"));
    VirtualMountSystem refined;
    refined.log(String("hello"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "MountSystem: hello"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "VirtualMountSystem: hello"));
}

// Covers the search options on one small tree. The vector is cleared between searches because
// results are appended to it.
TEST(MountSystem, FindByPatternListsMatchesRecursively)
{
    VirtualMountSystem mounts;
    FileSystemRef fs = memVolume();
    fs->create(Path("mem:/dir"), NodeAttributes::Directory);
    fs->create(Path("mem:/dir/sub"), NodeAttributes::Directory);
    writeFsFile(fs, "mem:/dir/a.cs", "");
    writeFsFile(fs, "mem:/dir/b.txt", "");
    writeFsFile(fs, "mem:/dir/.hidden.cs", "");
    writeFsFile(fs, "mem:/dir/sub/c.CS", "");
    mounts.mount(String("game"), fs);

    Vector<String> out;
    // "sub" is not listed, as its name does not match, and ".hidden.cs" is left out although
    // "*.cs" would cover it.
    EXPECT_EQ(mounts.findByPattern(Path("game:/dir/"), String("*.cs"), false, out), 1);
    EXPECT_EQ(toStd(out), (std::vector<std::string>{"game:/dir/a.cs"}));

    out.clear();
    // The pattern filters what is listed, not what is entered: "sub" fails "*.cs" but is still
    // searched, and "c.CS" matches because case is ignored.
    EXPECT_EQ(mounts.findByPattern(Path("game:/dir/"), String("*.cs"), true, out), 2);
    EXPECT_EQ(toStd(out), (std::vector<std::string>{"game:/dir/a.cs", "game:/dir/sub/c.CS"}));

    out.clear();
    // The fifth argument adds a "DIR:" line, without the mount name, ahead of each visited
    // folder's entries. Matching folders appear with a trailing slash, and a folder's own entries
    // all come before the contents of its sub-folders.
    mounts.findByPattern(Path("game:/dir/"), String("*"), true, out, true);
    EXPECT_EQ(toStd(out),
              (std::vector<std::string>{"DIR:/dir", "game:/dir/sub/", "game:/dir/a.cs", "game:/dir/b.txt",
                                        "DIR:/dir/sub", "game:/dir/sub/c.CS"}));

    out.clear();
    // The last argument makes the tab separate several patterns. The result follows the listing,
    // not the pattern order: "a.cs" comes before "b.txt" although "*.txt" is named first.
    mounts.findByPattern(Path("game:/dir/"), String("*.txt\t*.cs"), false, out, false, true);
    EXPECT_EQ(toStd(out), (std::vector<std::string>{"game:/dir/a.cs", "game:/dir/b.txt"}));
}

// Folder searches do not hide older volumes as file lookup does: "x.cs" appears once for each
// volume that holds it, those of a before those of b.
TEST(MountSystem, FindByPatternOverSeveralVolumesKeepsMountOrder)
{
    VirtualMountSystem mounts;
    FileSystemRef a = memVolume();
    FileSystemRef b = memVolume();
    writeFsFile(a, "mem:/x.cs", "");
    writeFsFile(b, "mem:/x.cs", "");
    writeFsFile(b, "mem:/y.cs", "");
    mounts.mount(String("game"), a);
    mounts.mount(String("game"), b);
    Vector<String> out;
    EXPECT_EQ(mounts.findByPattern(Path("game:/"), String("*.cs"), false, out), 3);
    EXPECT_EQ(toStd(out), (std::vector<std::string>{"game:/x.cs", "game:/x.cs", "game:/y.cs"}));
}

TEST(MountSystem, FindByPatternWithNothingToListAddsNothing)
{
    VirtualMountSystem mounts;
    FileSystemRef fs = memVolume();
    writeFsFile(fs, "mem:/a.cs", "");
    mounts.mount(String("game"), fs);
    mounts.setCwd(Path("game:/"));
    Vector<String> out;
    // The entry already in the vector shows that the return value is the size of the whole vector,
    // not the number of matches added: each search adds nothing and still returns 1.
    out.push_back(String("kept"));
    for (const char* base : {"game:/a.cs", "game:/nofolder/", "/", "other:/"})
        EXPECT_EQ(mounts.findByPattern(Path(base), String("*"), true, out), 1) << base;
    // The base algorithm alone refuses a base that names a file.
    MountSystem base;
    EXPECT_EQ(base.findByPattern(Path("game:/a.cs"), String("*"), false, out), -1);
}

// "a?c" matches "ABC" because case is ignored and "?" stands for one character. "abcd" fails
// because the pattern must cover the name to its end.
TEST(MountSystem, PatternsIgnoreCaseAndMatchWholeNames)
{
    VirtualMountSystem mounts;
    FileSystemRef fs = memVolume();
    writeFsFile(fs, "mem:/ABC", "");
    writeFsFile(fs, "mem:/abcd", "");
    mounts.mount(String("game"), fs);
    Vector<String> out;
    mounts.findByPattern(Path("game:/"), String("a?c"), false, out);
    EXPECT_EQ(toStd(out), (std::vector<std::string>{"game:/ABC"}));
}

// The link is reported like any folder, as "loop:/loop/", but not entered. Following it would keep
// the test from ever finishing.
TEST(MountSystem, RecursiveSearchNeverFollowsLinks)
{
    VirtualMountSystem mounts;
    mounts.mount(String("loop"), FileSystemRef(new LoopVolume));
    Vector<String> out;
    EXPECT_EQ(mounts.findByPattern(Path("loop:/"), String("*"), true, out), 2);
    EXPECT_EQ(toStd(out), (std::vector<std::string>{"loop:/loop/", "loop:/a.cs"}));
}

// With nothing mounted, each query answers false or null. isReadOnly() does too, so a false from
// it does not mean that the path can be written.
TEST(MountSystem, AttributesAndReadOnlyWithoutAVolume)
{
    VirtualMountSystem mounts;
    FileNodeInfo info;
    EXPECT_FALSE(mounts.getFileAttributes(Path("none:/a"), &info));
    EXPECT_FALSE(mounts.isFile(Path("none:/a")));
    EXPECT_FALSE(mounts.isDirectory(Path("none:/a")));
    EXPECT_FALSE(mounts.isReadOnly(Path("none:/a")));
    EXPECT_TRUE(mounts.getFileNode(Path("none:/a")).isNull());
    EXPECT_TRUE(mounts.createFile(Path("none:/a")).isNull());
    EXPECT_FALSE(mounts.removePath(Path("none:/a")));
}

TEST(MountSystem, GlobalMountSystemIsOne)
{
    EXPECT_EQ(&getMountSystem(), &getMountSystem());
}

namespace
{
// Every folder of this volume lists the same entries, among them folders
// whose names (empty, holding a separator) would lead a walk back into the
// folder it lists, and one proper sub-folder that ends the tree.
class OddNamesDirectory : public Directory
{
public:
    explicit OddNamesDirectory(const Path& path) : mPath(path) {}
    Path getName() const override { return mPath; }
    NodeStatus getStatus() const override { return NodeStatus::Open; }
    bool getAttributes(FileNodeInfo* info) override
    {
        info->flags = NodeAttributes::Directory;
        info->name = mPath.getFullPath();
        return true;
    }
    std::uint32_t calculateChecksum() override { return 0; }
    bool open() override
    {
        // Rewinds the listing, so every open begins at the first name.
        mNext = 0;
        return true;
    }
    bool close() override { return true; }
    bool read(FileNodeInfo* info) override
    {
        static const char* const names[] = {"", "/", "x/..", "a\\b", "leaf.cs", "sub"};
        if (mNext >= std::size(names))
            return false;
        info->name = String(names[mNext]);
        info->flags =
            std::strcmp(names[mNext], "leaf.cs") == 0 ? NodeAttributes::File : NodeAttributes::Directory;
        ++mNext;
        return true;
    }

private:
    Path mPath;
    std::size_t mNext = 0;
};

class OddNamesVolume : public FileSystem
{
public:
    String getTypeName() const override { return String("Odd"); }
    FileNodeRef resolve(const Path& path) override
    {
        // Folders only down to "sub"; below it nothing resolves.
        if (std::strstr(path.getFullPath().c_str(), "sub/sub"))
            return FileNodeRef();
        // The queried path is kept only for the node's name and attributes; the entries do not
        // depend on it.
        return FileNodeRef(new OddNamesDirectory(path));
    }
    FileNodeRef create(const Path&, std::uint32_t) override { return FileNodeRef(); }
    bool remove(const Path&) override { return false; }
    bool rename(const Path&, const Path&) override { return false; }
    Path mapTo(const Path& path) override { return path; }
    Path mapFrom(const Path& path) override { return path; }
};
} // namespace

// The names "", "/", "x/.." and "a\b" are neither listed nor entered, which leaves "leaf.cs" and
// "sub" in each of the two folders, 4 results in all. "odd:/sub/sub/" is listed from its parent's
// entry even though it resolves to null and cannot be entered.
TEST(MountSystem, PatternSearchNeverReentersTheFolderItLists)
{
    VirtualMountSystem mounts;
    mounts.mount(String("odd"), FileSystemRef(new OddNamesVolume));
    Vector<String> found;
    EXPECT_EQ(mounts.findByPattern(Path("odd:/"), String("*"), true, found), 4);
    std::vector<std::string> names;
    for (const String& name : found)
        names.emplace_back(name.c_str());
    EXPECT_EQ(names,
              (std::vector<std::string>{"odd:/leaf.cs", "odd:/sub/", "odd:/sub/leaf.cs", "odd:/sub/sub/"}));
}
