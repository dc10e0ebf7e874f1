/*
 * Tests the in-memory file system directly, without mounting it. Files and folders are created
 * through the volume and reached through reference-counted handles; content belongs to the file
 * and is shared by its handles, while each handle has its own position and status. The tests cover
 * growth, seeking, listings, checksums and path mapping, and what handles can still do once their
 * file, folder or volume is gone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memVolume.h"
#include "core/util/crc.h"

using namespace Quenor;
using namespace Quenor::FS;
using Quenor::Mem::MemFile;
using Quenor::Mem::MemFileSystem;

namespace
{
StrongRef<MemFileSystem> makeVolume()
{
    // "shadergen:/" is the text the volume puts in front of the names it reports, which the path
    // checks below rely on.
    return StrongRef<MemFileSystem>(new MemFileSystem(String("shadergen:/")));
}

FileRef createFile(MemFileSystem* fs, const char* path)
{
    // Null comes back both when creation fails and when the node found is not a file.
    return asFile(fs->create(Path(path), NodeAttributes::File));
}

std::vector<std::string> list(MemFileSystem* fs, const char* path)
{
    std::vector<std::string> names;
    DirectoryRef dir = asDirectory(fs->resolve(Path(path)));
    // A missing path, a file and an empty folder all give an empty list. open() must come before
    // the first read.
    if (dir.isNull() || !dir->open())
        return names;
    FileNodeInfo info;
    while (dir->read(&info))
        names.push_back(std::string(info.flags == NodeAttributes::Directory ? "D:" : "F:") +
                        info.name.c_str());
    return names;
}

} // namespace

TEST(MemVolume, NamesItsKind)
{
    EXPECT_STREQ(makeVolume()->getTypeName().c_str(), "Mem");
}

TEST(MemVolume, CreateNeedsTheParentFolder)
{
    auto fs = makeVolume();
    EXPECT_FALSE(createFile(fs, "shadergen:/a.txt").isNull());
    // Fails because the folder d does not exist yet; missing parents are not created on the way.
    // The same call succeeds once d is there.
    EXPECT_TRUE(createFile(fs, "shadergen:/d/b.txt").isNull());
    EXPECT_FALSE(asDirectory(fs->create(Path("shadergen:/d"), NodeAttributes::Directory)).isNull());
    EXPECT_FALSE(createFile(fs, "shadergen:/d/b.txt").isNull());
    EXPECT_FALSE(fs->resolve(Path("shadergen:/d/b.txt")).isNull());
    // The root folder exists, so here it is the kind value 7 that is refused.
    EXPECT_TRUE(fs->create(Path("shadergen:/x.txt"), 7).isNull());
}

TEST(MemVolume, CreateOfAnExistingPathReturnsTheExistingNode)
{
    auto fs = makeVolume();
    FileRef file = createFile(fs, "shadergen:/a.txt");
    file->open(AccessMode::Write);
    file->write("abc", 3);
    // A folder is asked for, but the path already holds a file, and that file comes back with its
    // 3 bytes intact. A caller must check the kind of node it gets.
    FileNodeRef again = fs->create(Path("shadergen:/a.txt"), NodeAttributes::Directory);
    ASSERT_FALSE(asFile(again).isNull());
    EXPECT_EQ(again->getSize(), 3u);
}

TEST(MemVolume, PathsAreCaseSensitive)
{
    auto fs = makeVolume();
    createFile(fs, "shadergen:/A.txt");
    EXPECT_FALSE(fs->resolve(Path("shadergen:/A.txt")).isNull());
    EXPECT_TRUE(fs->resolve(Path("shadergen:/a.txt")).isNull());
}

TEST(MemVolume, PathsAreTakenRelativeToTheVolume)
{
    // The root only chose the volume, so a memory volume serves any mount root.
    auto fs = makeVolume();
    createFile(fs, "game:/a.txt");
    EXPECT_FALSE(fs->resolve(Path("shadergen:/a.txt")).isNull());
    EXPECT_FALSE(fs->resolve(Path("a.txt")).isNull());
    // The node reports its name under the volume's own root, whatever root was used to look it up.
    EXPECT_STREQ(fs->resolve(Path("other:/a.txt"))->getName().getFullPath().c_str(), "shadergen:/a.txt");
}

TEST(MemVolume, WritesGrowTheBufferByDoubling)
{
    auto fs = makeVolume();
    FileRef file = createFile(fs, "shadergen:/a.bin");
    ASSERT_TRUE(file->open(AccessMode::Write));
    std::vector<char> bytes(2100, 'x');
    auto* entry = static_cast<MemFile*>(file.getPointer())->getEntry();
    // Opening for writing already reserves 1024 bytes. 1500 bytes need one doubling to 2048, and
    // 1500 + 600 = 2100 need another to 4096. Size counts the bytes written, not the capacity.
    EXPECT_EQ(entry->mCapacity, 1024u);
    EXPECT_EQ(file->write(bytes.data(), 1500), 1500u);
    EXPECT_EQ(entry->mCapacity, 2048u);
    EXPECT_EQ(file->write(bytes.data(), 600), 600u);
    EXPECT_EQ(entry->mCapacity, 4096u);
    EXPECT_EQ(file->getSize(), 2100u);
    file->setPosition(0, SeekMode::Begin);
    std::vector<char> back(2100);
    EXPECT_EQ(file->read(back.data(), 2100), 2100u);
    // Comparing the content shows that the first 1500 bytes survived the move to a larger buffer.
    EXPECT_EQ(back, bytes);
}

TEST(MemVolume, WriteInsideTheFileKeepsItsSize)
{
    auto fs = makeVolume();
    FileRef file = createFile(fs, "shadergen:/a.txt");
    file->open(AccessMode::ReadWrite);
    file->write("hello", 5);
    EXPECT_EQ(file->setPosition(2, SeekMode::Begin), 2u);
    // Replaces the byte at position 2 and ends at 3, still inside the 5 bytes, so the size does
    // not change.
    file->write("L", 1);
    EXPECT_EQ(file->getSize(), 5u);
    // One byte more than is read, zeroed in advance, so the text is terminated for the comparison.
    char text[6] = {};
    file->setPosition(0, SeekMode::Begin);
    file->read(text, 5);
    EXPECT_STREQ(text, "heLlo");
}

TEST(MemVolume, OpenModesSetSizeAndPosition)
{
    auto fs = makeVolume();
    FileRef file = createFile(fs, "shadergen:/ten.txt");
    file->open(AccessMode::Write);
    file->write("0123456789", 10);

    // The handle is reopened without a close. Appending keeps the 10 bytes and starts behind them;
    // Read starts at 0; Write empties the file.
    file->open(AccessMode::WriteAppend);
    EXPECT_EQ(file->getPosition(), 10u);

    file->open(AccessMode::Read);
    char buffer[20];
    // Asking for 20 bytes gives the 10 that exist and sets EndOfFile. The status stays until a
    // seek back into the file returns it to Open.
    EXPECT_EQ(file->read(buffer, 20), 10u);
    EXPECT_EQ(file->getStatus(), NodeStatus::EndOfFile);
    EXPECT_EQ(file->read(buffer, 20), 0u);
    EXPECT_EQ(file->getStatus(), NodeStatus::EndOfFile);
    EXPECT_EQ(file->setPosition(0, SeekMode::Begin), 0u);
    EXPECT_EQ(file->getStatus(), NodeStatus::Open);

    file->open(AccessMode::Write);
    EXPECT_EQ(file->getSize(), 0u);
}

TEST(MemVolume, ClosedFileDoesNothing)
{
    auto fs = makeVolume();
    FileRef file = createFile(fs, "shadergen:/a.txt");
    EXPECT_EQ(file->getStatus(), NodeStatus::Closed);
    char c = 'x';
    // On a closed handle, reads, writes and seeks report 0 instead of failing loudly. An open
    // handle also returns 0 for a write of no bytes, so 0 alone does not mean closed.
    EXPECT_EQ(file->write(&c, 1), 0u);
    EXPECT_EQ(file->read(&c, 1), 0u);
    EXPECT_EQ(file->setPosition(0, SeekMode::Begin), 0u);
    EXPECT_EQ(file->getPosition(), 0u);
    file->open(AccessMode::Write);
    EXPECT_EQ(file->write(&c, 0), 0u);
    EXPECT_TRUE(file->close());
    EXPECT_EQ(file->getStatus(), NodeStatus::Closed);
}

TEST(MemVolume, PositionsStayWithinTheFile)
{
    auto fs = makeVolume();
    FileRef file = createFile(fs, "shadergen:/a.txt");
    file->open(AccessMode::Write);
    file->write("abcde", 5);

    struct Case
    {
        std::int32_t offset;
        SeekMode mode;
        std::uint32_t expected;
    };
    // With End the offset counts backwards from the end: 1 gives 5 - 1 = 4, -7 would give 12 and
    // is held at 5, and 9 would give -4 and is held at 0. The largest positive offset must be
    // clamped too, not wrap around.
    const Case cases[] = {
        {3, SeekMode::Begin, 3},          {100, SeekMode::Begin, 5},
        {-1, SeekMode::Begin, 0},         {1, SeekMode::End, 4},
        {-7, SeekMode::End, 5},           {9, SeekMode::End, 0},
        {0x7FFFFFFF, SeekMode::Begin, 5},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(file->setPosition(c.offset, c.mode), c.expected) << c.offset;
        EXPECT_EQ(file->getPosition(), c.expected);
    }
    file->setPosition(2, SeekMode::Begin);
    // 2 + 10 is held at 5, and the next step starts from there: 5 - 10 is held at 0.
    EXPECT_EQ(file->setPosition(10, SeekMode::Current), 5u);
    EXPECT_EQ(file->setPosition(-10, SeekMode::Current), 0u);

    // Past the end nothing is read and a write appends at the end.
    file->setPosition(100, SeekMode::Begin);
    char c = 0;
    EXPECT_EQ(file->read(&c, 1), 0u);
    // The seek to 100 stopped at 5, so the write extends the file from 5 to 6 bytes and leaves no
    // gap.
    EXPECT_EQ(file->write("f", 1), 1u);
    EXPECT_EQ(file->getSize(), 6u);
}

TEST(MemVolume, HandlesShareContentButNotPosition)
{
    auto fs = makeVolume();
    FileRef writer = createFile(fs, "shadergen:/a.txt");
    writer->open(AccessMode::Write);
    writer->write("0123456789", 10);

    FileRef reader = asFile(fs->resolve(Path("shadergen:/a.txt")));
    reader->open(AccessMode::Read);
    reader->setPosition(8, SeekMode::Begin);

    // Another handle empties the file under the reader's position.
    writer->open(AccessMode::Write);
    char buffer[4];
    EXPECT_EQ(reader->read(buffer, 4), 0u);
    EXPECT_EQ(reader->getStatus(), NodeStatus::EndOfFile);
    // A write there fills the gap with zeros instead of leaving stale bytes.
    EXPECT_EQ(reader->write("z", 1), 1u);
    // The byte goes to position 8, so the size becomes 8 + 1 = 9, with zeros in positions 0 to 7.
    // The writer sees it because the content is shared.
    EXPECT_EQ(writer->getSize(), 9u);
    char content[9];
    writer->setPosition(0, SeekMode::Begin);
    EXPECT_EQ(writer->read(content, 9), 9u);
    EXPECT_EQ(std::memcmp(content, "\0\0\0\0\0\0\0\0z", 9), 0);
}

TEST(MemVolume, ListsFoldersFirstWithPlainNames)
{
    auto fs = makeVolume();
    fs->create(Path("shadergen:/d1"), NodeAttributes::Directory);
    createFile(fs, "shadergen:/f1.txt");
    fs->create(Path("shadergen:/d2"), NodeAttributes::Directory);
    createFile(fs, "shadergen:/f2.txt");
    createFile(fs, "shadergen:/f3.txt");
    EXPECT_EQ(list(fs, "shadergen:/"),
              (std::vector<std::string>{"D:d1", "D:d2", "F:f1.txt", "F:f2.txt", "F:f3.txt"}));

    // Removal moves the last entry into the hole.
    EXPECT_TRUE(fs->remove(Path("shadergen:/f1.txt")));
    // With f1 gone, f3 takes its slot and f2 stays where it was. The order of a listing is
    // therefore not stable across removals.
    EXPECT_EQ(list(fs, "shadergen:/"), (std::vector<std::string>{"D:d1", "D:d2", "F:f3.txt", "F:f2.txt"}));
}

TEST(MemVolume, ClosedListingReadsNothing)
{
    auto fs = makeVolume();
    createFile(fs, "shadergen:/a.txt");
    DirectoryRef dir = asDirectory(fs->resolve(Path("shadergen:/")));
    FileNodeInfo info;
    EXPECT_FALSE(dir->read(&info));
    ASSERT_TRUE(dir->open());
    EXPECT_TRUE(dir->read(&info));
    EXPECT_FALSE(dir->read(&info));
    // Opening again without a close rewinds the listing, so the single entry is returned once
    // more.
    EXPECT_TRUE(dir->open());
    EXPECT_TRUE(dir->read(&info));
    dir->close();
    EXPECT_FALSE(dir->read(&info));
}

TEST(MemVolume, AttributesOfFilesAndFolders)
{
    auto fs = makeVolume();
    FileRef file = createFile(fs, "shadergen:/a.txt");
    file->open(AccessMode::Write);
    file->write("abc", 3);
    FileNodeInfo info;
    ASSERT_TRUE(file->getAttributes(&info));
    EXPECT_EQ(info.flags, NodeAttributes::File);
    // Attributes asked of a node carry its full path, whereas entries read from a folder carry the
    // plain name.
    EXPECT_STREQ(info.name.c_str(), "shadergen:/a.txt");
    EXPECT_EQ(info.size, 3u);
    EXPECT_NE(info.modifiedTime, Time());

    FileNodeInfo dirInfo;
    ASSERT_TRUE(fs->resolve(Path("shadergen:/"))->getAttributes(&dirInfo));
    EXPECT_EQ(dirInfo.flags, NodeAttributes::Directory);
    EXPECT_STREQ(dirInfo.name.c_str(), "shadergen:/");
    // Folders have no content to sum and report 0. That differs from an empty file, which gives
    // 0xFFFFFFFF.
    EXPECT_EQ(fs->resolve(Path("shadergen:/"))->calculateChecksum(), 0u);
}

TEST(MemVolume, ChecksumIsTheUninvertedCrc)
{
    auto fs = makeVolume();
    FileRef file = createFile(fs, "shadergen:/a.txt");
    // With no bytes the result is the CRC's starting value. Callers who need the usual CRC-32 must
    // invert the result themselves.
    EXPECT_EQ(file->calculateChecksum(), 0xFFFFFFFFu);
    file->open(AccessMode::Write);
    file->write("123456789", 9);
    // 0xCBF43926 is the standard CRC-32 check value for the text "123456789".
    EXPECT_EQ(file->calculateChecksum() ^ 0xFFFFFFFFu, 0xCBF43926u);
}

TEST(MemVolume, RemovedFileKeepsItsOpenHandleUsable)
{
    auto fs = makeVolume();
    FileRef file = createFile(fs, "shadergen:/a.txt");
    file->open(AccessMode::Write);
    file->write("abc", 3);
    EXPECT_TRUE(fs->remove(Path("shadergen:/a.txt")));
    EXPECT_TRUE(fs->resolve(Path("shadergen:/a.txt")).isNull());
    // Removal takes the name out of the volume; the handle still holds the content and goes on at
    // position 3, giving 6 bytes.
    EXPECT_EQ(file->write("def", 3), 3u);
    EXPECT_EQ(file->getSize(), 6u);
    EXPECT_FALSE(fs->remove(Path("shadergen:/a.txt")));
}

TEST(MemVolume, RemovedFolderGoesWithItsTree)
{
    auto fs = makeVolume();
    fs->create(Path("shadergen:/d"), NodeAttributes::Directory);
    fs->create(Path("shadergen:/d/e"), NodeAttributes::Directory);
    FileRef deep = createFile(fs, "shadergen:/d/e/x.txt");
    // Taken before the removal, since resolve can no longer find the folder afterwards.
    DirectoryRef dir = asDirectory(fs->resolve(Path("shadergen:/d")));
    EXPECT_TRUE(fs->remove(Path("shadergen:/d")));
    EXPECT_TRUE(fs->resolve(Path("shadergen:/d/e/x.txt")).isNull());
    EXPECT_FALSE(fs->remove(Path("shadergen:/nothere/x.txt")));
    // Handles on the removed tree still work on their own copy.
    deep->open(AccessMode::Write);
    EXPECT_EQ(deep->write("x", 1), 1u);
    ASSERT_TRUE(dir->open());
    FileNodeInfo info;
    // The removed folder still lists its child e, so removal detaches the tree without emptying
    // it.
    EXPECT_TRUE(dir->read(&info));
    EXPECT_STREQ(info.name.c_str(), "e");
}

TEST(MemVolume, HandlesOutliveTheVolume)
{
    FileRef file;
    {
        auto fs = makeVolume();
        // The volume's last reference ends with this scope. The file must keep what it needs for
        // itself, or the open below would use freed memory.
        file = createFile(fs, "shadergen:/a.txt");
    }
    ASSERT_TRUE(file->open(AccessMode::Write));
    EXPECT_EQ(file->write("abc", 3), 3u);
}

TEST(MemVolume, RenameIsRefused)
{
    auto fs = makeVolume();
    createFile(fs, "shadergen:/a.txt");
    EXPECT_FALSE(fs->rename(Path("shadergen:/a.txt"), Path("shadergen:/b.txt")));
}

TEST(MemVolume, MapsToAndFromTheVolumeText)
{
    auto fs = makeVolume();
    EXPECT_STREQ(fs->mapTo(Path("game:/d/a.txt")).getFullPath().c_str(), "shadergen:/d/a.txt");
    // The root is matched without regard to case, unlike the names behind it, and is cut off
    // together with its slash.
    EXPECT_STREQ(fs->mapFrom(Path("ShaderGen:/d/a.txt")).getFullPath().c_str(), "d/a.txt");
    // The volume root and a path of a foreign root both map to an empty path, so empty does not
    // tell the two apart.
    EXPECT_TRUE(fs->mapFrom(Path("shadergen:/")).getFullPath().isEmpty());
    EXPECT_TRUE(fs->mapFrom(Path("game:/d/a.txt")).getFullPath().isEmpty());
}
