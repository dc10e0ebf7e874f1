/*
 * Reads archives through ZipFileSystem and checks path lookup, listings, attributes, seeking,
 * checksums and the behaviour on damaged or absent archives. Before each test the fixture writes
 * three source files and packs them into data.zip with the zip tool; file contents come from
 * patterned(), so a test calls it again with the same size and seed to get the expected bytes.
 * Some tests call resolve() on a volume directly, while others go through the mount system and
 * unmount the volume before they end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/fileSystemFunctions.h"
#include "core/util/zip/zipVolume.h"
#include "support/logCapture.h"
#include "zipFixture.h"
#include "zipTestUtil.h"

using namespace ziptest;
using namespace Quenor;
using namespace Quenor::FS;

namespace
{
// Names are sorted after the loop, but flags and sizes stay in the order read() gave them, so
// their indices need not match the names. A null node or a directory that won't open gives an
// empty list, the same as an empty directory.
std::vector<std::string> listing(const FileNodeRef& node, std::vector<std::uint32_t>* flags = nullptr,
                                 std::vector<std::uint64_t>* sizes = nullptr)
{
    std::vector<std::string> names;
    DirectoryRef directory = asDirectory(node);
    if (directory.isNull() || !directory->open())
        return names;
    FileNodeInfo info;
    while (directory->read(&info))
    {
        names.emplace_back(info.name.c_str());
        if (flags)
            flags->push_back(info.flags);
        if (sizes)
            sizes->push_back(info.size);
    }
    directory->close();
    std::sort(names.begin(), names.end());
    return names;
}

// Reads from the file's current position until read() returns 0, so the caller must have opened
// it.
Bytes readAll(const FileRef& file)
{
    Bytes out;
    // 777 does not divide the test sizes, so chunks end at odd offsets: 40000 bytes are 51 full
    // buffers and a last one of 373.
    std::uint8_t buffer[777];
    std::uint32_t n;
    while ((n = file->read(buffer, sizeof(buffer))) > 0)
        out.insert(out.end(), buffer, buffer + n);
    return out;
}

class ZipVolumeTest : public MountedTempDir
{
protected:
    void SetUp() override
    {
        MountedTempDir::SetUp();
        writeFile(mDir / "src/readme.txt", patterned(40000, 4));
        writeFile(mDir / "src/art/sky.png", patterned(3000, 8));
        writeFile(mDir / "src/art/deep/x.txt", std::string("x\n"));
        // Running inside src keeps "src/" out of the member names. readme.txt is named first so
        // that it becomes the first member, which UnreadableArchivesGiveEmptyVolumes relies on
        // when it patches fixed offsets.
        ASSERT_EQ(runIn(mDir / "src", "zip -q -r ../data.zip readme.txt art"), 0);
    }
};
} // namespace

TEST_F(ZipVolumeTest, ArchiveShowsAsADirectoryNamedAfterItsFile)
{
    // With true, the contents appear below a directory named after the archive without its
    // extension: data.zip gives zipped:/data.
    FileSystemRef volume(new ZipFileSystem(String(enginePath("data.zip").c_str()), true));
    EXPECT_STREQ(volume->getTypeName().c_str(), "Zip");
    EXPECT_TRUE(volume->isReadOnly());

    FileNodeRef root = volume->resolve(Path("zipped:/"));
    ASSERT_FALSE(root.isNull());
    std::vector<std::uint32_t> flags;
    EXPECT_EQ(listing(root, &flags), std::vector<std::string>{"data"});
    EXPECT_EQ(flags, std::vector<std::uint32_t>{NodeAttributes::Directory | NodeAttributes::Archived});

    EXPECT_EQ(listing(volume->resolve(Path("zipped:/data"))),
              (std::vector<std::string>{"art", "readme.txt"}));
    FileRef file = asFile(volume->resolve(Path("zipped:/data/readme.txt")));
    ASSERT_FALSE(file.isNull());
    ASSERT_TRUE(file->open(AccessMode::Read));
    EXPECT_EQ(readAll(file), patterned(40000, 4));
    EXPECT_EQ(file->getStatus(), NodeStatus::EndOfFile);
    // Lookup ignores case, both in the fake root and in the member's own path.
    EXPECT_FALSE(asFile(volume->resolve(Path("zipped:/DATA/ART/deep/X.TXT"))).isNull());

    // Only the whole name counts as the fake root: data2 is not data.
    EXPECT_TRUE(volume->resolve(Path("zipped:/data2/readme.txt")).isNull());
    // Outside the fake root the archive's own root answers.
    EXPECT_FALSE(volume->resolve(Path("zipped:/readme.txt")).isNull());
    EXPECT_TRUE(volume->resolve(Path("zipped:/data/missing.txt")).isNull());
}

TEST_F(ZipVolumeTest, WithoutTheFlagTheRootIsTheArchiveRoot)
{
    FileSystemRef volume(new ZipFileSystem(String(enginePath("data.zip").c_str()), false));
    std::vector<std::uint32_t> flags;
    std::vector<std::uint64_t> sizes;
    EXPECT_EQ(listing(volume->resolve(Path("zipped:/")), &flags, &sizes),
              (std::vector<std::string>{"art", "readme.txt"}));
    for (std::uint32_t f : flags)
        EXPECT_EQ(f & NodeAttributes::ReadOnly, 0u) << "listings carry no read-only bit";
    // Even readme.txt with its 40000 bytes is listed with size 0; the real size has to be asked of
    // the node, as below.
    for (std::uint64_t size : sizes)
        EXPECT_EQ(size, 0u);
    EXPECT_EQ(listing(volume->resolve(Path("zipped:/art"))), (std::vector<std::string>{"deep", "sky.png"}));

    FileNodeInfo info;
    FileNodeRef file = volume->resolve(Path("zipped:/art/sky.png"));
    // Asked of the node itself, the size and the read-only bit are filled in, and the name is the
    // whole path inside the archive, where the listing of art gave just sky.png.
    ASSERT_TRUE(file->getAttributes(&info));
    EXPECT_EQ(info.flags, NodeAttributes::File | NodeAttributes::ReadOnly | NodeAttributes::Archived);
    EXPECT_EQ(info.size, 3000u);
    EXPECT_STREQ(info.name.c_str(), "art/sky.png");
    FileNodeRef directory = volume->resolve(Path("zipped:/art"));
    ASSERT_TRUE(directory->getAttributes(&info));
    EXPECT_EQ(info.flags, NodeAttributes::Directory | NodeAttributes::ReadOnly | NodeAttributes::Archived);
}

TEST_F(ZipVolumeTest, MembersAreReadOnlyAndSeekFromTheStart)
{
    FileSystemRef volume(new ZipFileSystem(String(enginePath("data.zip").c_str()), false));
    FileRef file = asFile(volume->resolve(Path("zipped:/readme.txt")));
    ASSERT_FALSE(file.isNull());
    {
        test::LogCapture log;
        EXPECT_FALSE(file->open(AccessMode::Write));
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error, "ZipFileSystem: Write access denied for file readme.txt"));
    }
    EXPECT_TRUE(volume->create(Path("zipped:/new.txt"), NodeAttributes::File).isNull());
    EXPECT_FALSE(volume->remove(Path("zipped:/readme.txt")));

    ASSERT_TRUE(file->open(AccessMode::Read));
    const Bytes expected = patterned(40000, 4);
    std::uint8_t byte = 0;
    EXPECT_EQ(file->setPosition(30000, SeekMode::Begin), 30000u);
    ASSERT_EQ(file->read(&byte, 1), 1u);
    EXPECT_EQ(byte, expected[30000]);
    // The position is 30001 after the read above. A deflate stream can't be stepped back, so
    // reaching byte 10 means decompressing again from the member's start.
    EXPECT_EQ(file->setPosition(10, SeekMode::Begin), 10u) << "backwards in a deflated member";
    ASSERT_EQ(file->read(&byte, 1), 1u);
    EXPECT_EQ(byte, expected[10]);
    // The position is 11 here, so a working relative seek would return 16, and one to the end
    // 40000. The 0 is the refusal: only SeekMode::Begin is supported.
    EXPECT_EQ(file->setPosition(5, SeekMode::Current), 0u);
    EXPECT_EQ(file->setPosition(0, SeekMode::End), 0u);

    // Two nodes of one member read independently.
    FileRef other = asFile(volume->resolve(Path("zipped:/readme.txt")));
    // The first node stands at 11 and is still open, so getting byte 0 here shows that the
    // position is not shared.
    ASSERT_TRUE(other->open(AccessMode::Read));
    ASSERT_EQ(other->read(&byte, 1), 1u);
    EXPECT_EQ(byte, expected[0]);
    EXPECT_TRUE(file->close());
    EXPECT_EQ(file->getStatus(), NodeStatus::Closed);
}

TEST_F(ZipVolumeTest, UnreadableArchivesGiveEmptyVolumes)
{
    // The std::string argument selects the readFile of ziptest, which returns the bytes; the
    // overload taking a Path, a buffer and a size is the engine's.
    Bytes bytes = readFile(nativePath("data.zip"));
    // An unknown method for the first member (readme.txt).
    bytes[8] = 12;
    // The end record takes 22 bytes when the archive has no comment, as here, and holds the
    // central directory's offset at byte 16.
    const std::size_t end = bytes.size() - 22;
    // The offset is little-endian, so bytes 0x34 0x12 mean 0x1234. Two of its four bytes are
    // enough because this archive stays below 65536 bytes.
    const std::size_t central = std::size_t(bytes[end + 16]) | std::size_t(bytes[end + 17]) << 8;
    // The method is stored twice, at byte 8 of the local header and byte 10 of the central record,
    // and both copies are changed so that they agree.
    bytes[central + 10] = 12;
    writeFile(nativePath("method.zip"), bytes);
    FileSystemRef methods(new ZipFileSystem(String(enginePath("method.zip").c_str())));
    EXPECT_TRUE(methods->resolve(Path("zipped:/readme.txt")).isNull());
    // One unusable member is left out without costing the others.
    EXPECT_FALSE(methods->resolve(Path("zipped:/art/sky.png")).isNull());

    writeFile(nativePath("junk.zip"), std::string("not an archive at all"));
    // Capturing starts before the volume is constructed, so the error is caught whether the
    // archive is opened there or at the first resolve().
    test::LogCapture log;
    auto* junk = new ZipFileSystem(String(enginePath("junk.zip").c_str()));
    // The reference owns the volume; the raw pointer stays for calls on the concrete type and must
    // not be deleted.
    FileSystemRef junkRef(junk);
    EXPECT_TRUE(junk->resolve(Path("zipped:/readme.txt")).isNull());
    EXPECT_FALSE(junk->isArchiveOpen());
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "ZipFileSystem: failed to open zip archive " +
                                                 std::string(nativePath("junk.zip"))));

    FileSystemRef missing(new ZipFileSystem(String(enginePath("missing.zip").c_str())));
    // Without an archive even the root resolves to null, not to an empty directory.
    EXPECT_TRUE(missing->resolve(Path("zipped:/")).isNull());
}

TEST_F(ZipVolumeTest, MountedArchiveServesFiles)
{
    auto* zip = new ZipFileSystem(String(enginePath("data.zip").c_str()), true);
    FileSystemRef volume(zip);
    ASSERT_TRUE(mount(String("zipped"), volume));
    void* buffer = nullptr;
    std::uint32_t size = 0;
    ASSERT_TRUE(readFile(Path("zipped:/data/art/sky.png"), buffer, size));
    EXPECT_EQ(Bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + size),
              patterned(3000, 8));
    // The engine's readFile allocates the buffer and leaves it to the caller, who must release it
    // as a char array.
    delete[] static_cast<char*>(buffer);
    EXPECT_TRUE(isReadOnly(Path("zipped:/data/art/sky.png")));
    // TearDown unmounts just the fixture's own volume, so a test has to remove what it mounted
    // itself.
    getMountSystem().unmountFileSystem(volume);
}

// A member's checksum is the CRC its central record holds, in the form a
// native file of the same bytes gives, kept like any node's.
TEST_F(ZipVolumeTest, MemberChecksumComesFromItsRecord)
{
    FileSystemRef volume(new ZipFileSystem(String(enginePath("data.zip").c_str()), true));
    ASSERT_TRUE(mount(String("zipcrc"), volume));
    for (const char* member : {"readme.txt", "art/sky.png", "art/deep/x.txt"})
    {
        FileNodeRef node =
            getMountSystem().getFileNode(Path(("zipcrc:/data/" + std::string(member)).c_str()));
        ASSERT_FALSE(node.isNull()) << member;
        FileNodeRef native =
            getMountSystem().getFileNode(Path(enginePath("src/" + std::string(member)).c_str()));
        ASSERT_FALSE(native.isNull()) << member;
        // Two checksums of 0 would pass the comparison below, so a missing value is ruled out
        // first.
        EXPECT_NE(node->getChecksum(), 0u) << member;
        EXPECT_EQ(node->getChecksum(), native->getChecksum()) << member;
    }
    getMountSystem().unmountFileSystem(volume);
}

// Member names with doubled separators ("a//b.cs", "a\\b\\") are listed and
// searched like their single-separator forms, and a search over the mounted
// archive ends.
TEST_F(ZipVolumeTest, PatternSearchOverDoubledSeparatorsEnds)
{
    // Backslashes are escaped for C++ and again for Python: four here are two in make.py and one
    // in the member name, giving a\c\d.cs. A script writes the archive because such names can't be
    // had from ordinary files on disk.
    writeFile(mDir / "make.py", std::string("import zipfile\n"
                                            "with zipfile.ZipFile('odd.zip', 'w') as z:\n"
                                            "    z.writestr('a//b.cs', 'b')\n"
                                            "    z.writestr('a\\\\c\\\\', '')\n"
                                            "    z.writestr('a\\\\c\\\\d.cs', 'd')\n"
                                            "    z.writestr('top.cs', 't')\n"
                                            "    z.writestr('//lead.cs', 'l')\n"));
    ASSERT_EQ(runIn(mDir.path(), "python3 make.py"), 0);
    FileSystemRef volume(new ZipFileSystem(String(enginePath("odd.zip").c_str()), true));
    ASSERT_TRUE(mount(String("zipodd"), volume));
    Vector<String> found;
    getMountSystem().findByPattern(Path("zipodd:/"), String("*.cs"), true, found);
    std::vector<std::string> names;
    for (const String& name : found)
        names.emplace_back(name.c_str());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"zipodd:/odd/a/b.cs", "zipodd:/odd/a/c/d.cs", "zipodd:/odd/top.cs"}));
    void* buffer = nullptr;
    std::uint32_t size = 0;
    // The path the search returned also opens the member, although the archive stores its name
    // with backslashes.
    ASSERT_TRUE(readFile(Path("zipodd:/odd/a/c/d.cs"), buffer, size));
    EXPECT_EQ(std::string(static_cast<char*>(buffer), size), "d");
    delete[] static_cast<char*>(buffer);
    getMountSystem().unmountFileSystem(volume);
}
