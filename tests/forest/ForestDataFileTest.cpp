// The planting file: exact bytes written, round trips, unknown types,
// refused and damaged files, failed writes and the shared resource.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/resourceManager.h"
#include "core/stream/memStream.h"
#include "forest/forestDataFile.h"
#include "forest/forestFixture.h"
#include "platform/posixVolume.h"
#include "support/fullDisk.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Tests either save through the mounted folder and look at the bytes, or lay out bytes by hand and
// read them from memory with readBytes, which reaches damaged input that the writer would not
// produce.
class ForestDataFileTest : public test::ForestTypeTest
{
protected:
    ForestDataFileTest() : ForestTypeTest("forestFileTreeA") {}

    static bool readBytes(ForestData& data, const std::vector<std::uint8_t>& bytes)
    {
        // The stream wants a pointer it could write through, so it gets a copy and the caller's
        // bytes stay const. The copy outlives the stream, which uses its memory.
        std::vector<std::uint8_t> copy(bytes);
        MemStream stream(std::uint32_t(copy.size()), copy.data(), true, false);
        return ForestDataFile::read(data, stream);
    }

    test::MountedFolder mFolder{"forestfile"};
};
} // namespace

TEST_F(ForestDataFileTest, AnEmptyForestIsThirteenBytes)
{
    ForestData data;
    // Set by hand, so that the check after the write shows that a successful save clears the flag.
    data.isDirty = true;
    ASSERT_TRUE(ForestDataFile::write(data, mFolder.path("empty.forest").c_str()));
    EXPECT_FALSE(data.isDirty);
    // Four bytes of magic, one of version, four for the number of type names and four for the
    // number of items. The length is given because the text holds zero bytes, at the first of
    // which a plain C string would end.
    const std::string expected("FKDF\x01\0\0\0\0\0\0\0\0", 13);
    EXPECT_EQ(mFolder.read("empty.forest"), expected);
}

TEST_F(ForestDataFileTest, RandomItemsReadBackWithFreshKeys)
{
    // A second type makes the type index in the records vary, so a reader that ignored it would be
    // found out.
    test::BoxForestItemData* other = test::registeredBoxType("forestFileTreeB");
    ForestData data;
    // A fixed seed, so that a failure can be repeated.
    std::mt19937 random(200);
    std::uniform_real_distribution<float> coordinate(-5000.0f, 5000.0f), angle(0.0f, 6.2831853f),
        scale(0.5f, 3.0f);
    for (std::uint32_t i = 0; i < 10000; ++i)
    {
        MatrixF transform(true);
        QuaternionF rotation;
        rotation.setFromAxisAngle(Point3F(0.0f, 0.0f, 1.0f), angle(random));
        // The rotation is written into the matrix first and the position after it, so the rotation
        // cannot overwrite the position.
        rotation.setMatrix(transform);
        transform.setPosition(Point3F(coordinate(random), coordinate(random), coordinate(random) * 0.01f));
        (void)data.addItem(ForestItem::takeNextKey(), i % 3 ? mType : other, transform, scale(random));
    }
    ASSERT_TRUE(ForestDataFile::write(data, mFolder.path("random.forest").c_str()));
    // Each name takes a length byte and 15 characters. Each record takes 33 bytes: 1 for the type
    // index, 12 for the position, 16 for the rotation and 4 for the scale. In all 45 + 330000 =
    // 330045 bytes.
    EXPECT_EQ(mFolder.read("random.forest").size(), 13u + 1 + 15 + 1 + 15 + 33u * 10000);

    // Taken after all keys of the source forest were handed out and before the load, so any key
    // from here on must come from the reader.
    const std::uint32_t firstFresh = ForestItem::peekNextKey();
    Resource<ForestData> loaded = ResourceManager::get().load(mFolder.path("random.forest").c_str());
    ASSERT_FALSE(loaded.isNull());
    // Adding items while reading must not leave the forest marked as changed.
    EXPECT_FALSE(loaded->isDirty);
    std::vector<ForestItem> before, after;
    (void)data.getItems(&before);
    (void)loaded->getItems(&after);
    ASSERT_EQ(after.size(), before.size());
    // The file keeps the walk order, and the reader numbers the items anew.
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        // Position and scale are stored as plain floats and come back bit for bit, so exact
        // comparison is right.
        EXPECT_EQ(after[i].getPosition(), before[i].getPosition());
        EXPECT_EQ(after[i].scale, before[i].scale);
        EXPECT_EQ(after[i].dataBlock, before[i].dataBlock);
        EXPECT_GE(after[i].key, firstFresh);
        // The matrix is stored by rows, so the translation sits at the end of the first three: 3,
        // 7 and 11.
        for (std::uint32_t j = 0; j < 16; ++j)
        {
            // The translation is compared exactly above.
            if (j == 3 || j == 7 || j == 11)
                continue;
            // The rotation goes from matrix to quaternion and back, which rounds, so it is
            // compared with a tolerance.
            ASSERT_NEAR(after[i].transform[j], before[i].transform[j], 1e-5f) << i << " " << j;
        }
    }
    // Lets go of the loaded forest before its second type is deleted, since its items point at
    // that type.
    loaded = Resource<ForestData>();
    other->deleteObject();
}

TEST_F(ForestDataFileTest, AMissingTypeSkipsItsItemsWithWarnings)
{
    // Items 0 and 2 use name 1, which no registered type has. Item 1, between them, uses the known
    // type, so the reader must step over a skipped record in full to find it.
    const test::PlantingBytes file = test::PlantingBytes()
                                         .header()
                                         .names({"forestFileTreeA", "forestFileGone"})
                                         .u32(3)
                                         .record(1, 1, 1, 0)
                                         .record(0, 2, 2, 0)
                                         .record(1, 3, 3, 0);
    ForestData data;
    test::LogCapture log;
    // Missing types are no reason to refuse the file: the read succeeds with one item, and the log
    // tells what was left out.
    ASSERT_TRUE(readBytes(data, file.bytes()));
    EXPECT_EQ(data.getItems(nullptr), 1u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "ForestData::read - ForestItemData named forestFileGone was "
                             "not found."));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "Note this can occur if you have deleted or renamed datablocks prior to loading this "
                     "forest and is not an 'error' in this scenario."));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "ForestData::read - 2 items were skipped because their datablocks were not found."));
    // Saving again keeps only the type still in use.
    ASSERT_TRUE(ForestDataFile::write(data, mFolder.path("again.forest").c_str()));
    // Starts behind the magic and the version: the name count is 1, then come the length 15 and
    // the name. The two strings are joined at run time because the hex escape would otherwise take
    // in the "f" of "forest" as another digit.
    EXPECT_EQ(mFolder.read("again.forest").substr(5, 4 + 1 + 15),
              std::string("\x01\0\0\0\x0f", 5) + "forestFileTreeA");
}

TEST_F(ForestDataFileTest, ANearlyZeroQuaternionVectorGivesTheIdentity)
{
    // The vector part is as good as zero while w is 0.5, so the quaternion is not of unit length.
    // The file also carries version 0, which the reader accepts as well.
    const test::PlantingBytes file = test::PlantingBytes()
                                         .header(0)
                                         .names({"forestFileTreeA"})
                                         .u32(1)
                                         .record(0, 5, 5, 5, 1.0f, QuaternionF(1e-10f, 0.0f, 0.0f, 0.5f));
    ForestData data;
    ASSERT_TRUE(readBytes(data, file.bytes()));
    std::vector<ForestItem> items;
    (void)data.getItems(&items);
    ASSERT_EQ(items.size(), 1u);
    MatrixF expected(true);
    expected.setPosition(Point3F(5, 5, 5));
    // Exact comparison: the matrix must be the true identity with the position set, not a rotation
    // that merely comes close.
    for (std::uint32_t j = 0; j < 16; ++j)
        EXPECT_EQ(items[0].transform[j], expected[j]);
}

TEST_F(ForestDataFileTest, ALongNameIsCutTo255Characters)
{
    // A name's length is stored in one byte, so 255 characters are the most a file can hold. The
    // writer cuts the rest and still succeeds.
    const std::string longName(300, 'n');
    mType->setInternalName(longName.c_str());
    ForestData data;
    (void)data.addItem(ForestItem::takeNextKey(), mType, test::transformAt(1, 1), 1.0f);
    ASSERT_TRUE(ForestDataFile::write(data, mFolder.path("long.forest").c_str()));
    const std::string bytes = mFolder.read("long.forest");
    // 13 bytes of fixed fields, the length byte, 255 characters and one record of 33 bytes make
    // 302.
    ASSERT_EQ(bytes.size(), 13u + 1 + 255 + 33);
    // The first name's length byte follows the magic (4), the version (1) and the name count (4),
    // so it is at offset 9.
    EXPECT_EQ(std::uint8_t(bytes[9]), 255);
    EXPECT_EQ(bytes.substr(10, 255), std::string(255, 'n'));
}

TEST_F(ForestDataFileTest, DamagedFilesAreRefusedAndLeaveAnEmptyForest)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::string> one{"forestFileTreeA"};
    // Position, rotation and scale share one message, so the bad values below all expect this
    // text.
    const char* const kOutOfRange =
        "ForestDataFile::read() - Item 0 has a position, rotation or scale out of range!";
    struct Case
    {
        const char* what;
        test::PlantingBytes file;
        const char* error;
    };
    // Counts far beyond the data must fail where the data ends. In "huge name count" the first
    // name is "x"; then "y" is taken as a length of 121 with only two bytes left. In "huge item
    // count" record 0 is whole and record 1 is missing. The half record has 13 of its 33 bytes:
    // the index and the position.
    const Case cases[] = {
        {"wrong magic", test::PlantingBytes().raw("FKDG", 4).u8(1).u32(0).u32(0),
         "ForestDataFile::read() - This is not a Forest planting file!"},
        {"version 2", test::PlantingBytes().header(2).u32(0).u32(0),
         "ForestDataFile::read() - This file was created with an newer version of Forest!"},
        {"huge name count", test::PlantingBytes().header().u32(0xFFFFFFFFu).raw("\x01xyzw", 5),
         "ForestDataFile::read() - The planting file ends inside its item type names!"},
        {"huge item count", test::PlantingBytes().header().names(one).u32(0xFFFFFFFFu).record(0, 1, 1, 1),
         "ForestDataFile::read() - The planting file ends inside item 1!"},
        {"index past the names", test::PlantingBytes().header().names(one).u32(1).record(1, 1, 1, 1),
         "ForestDataFile::read() - Item 0 names item type 1 of 1!"},
        {"record cut in half",
         test::PlantingBytes().header().names(one).u32(2).record(0, 1, 1, 1).u8(0).f32(1).f32(2).f32(3),
         "ForestDataFile::read() - The planting file ends inside item 1!"},
        {"NaN position", test::PlantingBytes().header().names(one).u32(1).record(0, nan, 1, 1), kOutOfRange},
        {"infinite z", test::PlantingBytes().header().names(one).u32(1).record(0, 1, 1, inf), kOutOfRange},
        {"infinite scale", test::PlantingBytes().header().names(one).u32(1).record(0, 1, 1, 1, inf),
         kOutOfRange},
        {"x beyond the buckets", test::PlantingBytes().header().names(one).u32(1).record(0, 1e13f, 1, 1),
         kOutOfRange},
        {"no item count", test::PlantingBytes().header().names(one),
         "ForestDataFile::read() - The planting file ends before its item count!"},
    };
    for (const Case& c : cases)
    {
        // Every case starts from a forest with one item, so the counts below show whether the read
        // emptied it or left it alone.
        ForestData data;
        (void)data.addItem(ForestItem::takeNextKey(), mType, test::transformAt(1, 1), 1.0f);
        test::LogCapture log;
        EXPECT_FALSE(readBytes(data, c.file.bytes())) << c.what;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error)) << c.what;
        // A file that is not a planting file leaves the forest as it was.
        EXPECT_EQ(data.getItems(nullptr), std::string(c.what) == "wrong magic" ? 1u : 0u) << c.what;
        // The buckets have to go along with the items. This includes those made during the failed
        // read, as when item 0 was sound and item 1 cut short.
        EXPECT_EQ(data.getBucketCount(), std::string(c.what) == "wrong magic" ? 1u : 0u) << c.what;
    }
}

TEST_F(ForestDataFileTest, ItemsPiledOnOneSpotLoad)
{
    // 202 items are one more than a leaf takes, so loading has to split. They differ only in z,
    // which plays no part in choosing a quadrant, so the splitting must end by itself.
    test::PlantingBytes file = test::PlantingBytes().header().names({"forestFileTreeA"}).u32(202);
    for (int i = 0; i < 202; ++i)
        file.record(0, 42.5f, 42.5f, float(i));
    ForestData data;
    ASSERT_TRUE(readBytes(data, file.bytes()));
    EXPECT_EQ(data.getItems(nullptr), 202u);
}

TEST_F(ForestDataFileTest, WritingMoreTypesThanAnIndexCountsKeepsTheOldFile)
{
    ForestData data;
    (void)data.addItem(ForestItem::takeNextKey(), mType, test::transformAt(1, 1), 1.0f);
    // A good file has to be there first, so that the refused write has something it could spoil.
    ASSERT_TRUE(ForestDataFile::write(data, mFolder.path("many.forest").c_str()));
    const std::string old = mFolder.read("many.forest");
    std::vector<test::BoxForestItemData*> types;
    // With mType this makes 257 types. An index byte counts from 0 to 255, which is enough for 256
    // names.
    for (int i = 0; i < 256; ++i)
    {
        types.push_back(test::registeredBoxType(("forestFileMany" + std::to_string(i)).c_str()));
        (void)data.addItem(ForestItem::takeNextKey(), types.back(), test::transformAt(float(i), 5), 1.0f);
    }
    test::LogCapture log;
    EXPECT_FALSE(ForestDataFile::write(data, mFolder.path("many.forest").c_str()));
    // Nothing was saved, so the forest must still count as changed.
    EXPECT_TRUE(data.isDirty);
    EXPECT_TRUE(log.contains(
        ConsoleLogEntry::Error,
        "ForestDataFile::write() - The forest uses 257 item types; a planting file names at most 256!"));
    EXPECT_EQ(mFolder.read("many.forest"), old);
    // Deleting a type also takes its items out of the data, which leaves only the one item of
    // mType.
    for (test::BoxForestItemData* type : types)
        type->deleteObject();
    EXPECT_EQ(data.getItems(nullptr), 1u);
}

TEST_F(ForestDataFileTest, AWriteOntoAFullDiskFailsAndKeepsTheOldFile)
{
    test::FullDisk disk("forestfull");
    // Without the right to mount a small disk there is nothing to fill, so the test is skipped,
    // not failed.
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const Quenor::FS::FileSystemRef volume = Platform::createNativeFS(String(disk.folder().c_str()));
    ASSERT_TRUE(Quenor::FS::getMountSystem().mount(String("forestdisk"), volume));
    ForestData data;
    (void)data.addItem(ForestItem::takeNextKey(), mType, test::transformAt(1, 1), 1.0f);
    ASSERT_TRUE(ForestDataFile::write(data, "forestdisk:/level.forest"));
    // Reads the file directly from the disk's folder, past the engine's mounted volume, so the
    // check sees what is really stored there.
    auto readOld = [&]
    {
        std::ifstream in(disk.folder() / "level.forest", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string old = readOld();
    // The fixed 13 bytes, a name of 1 + 15 bytes and one record of 33, so 62 bytes.
    ASSERT_EQ(old.size(), 13u + 16 + 33);
    // Makes the next save need 13 + 16 + 33 * 1001 = 33062 bytes, far more than the old file, so
    // it cannot fit once the disk is full.
    for (int i = 0; i < 1000; ++i)
        (void)data.addItem(ForestItem::takeNextKey(), mType,
                           test::transformAt(float(i % 1000), float(i / 1000)), 1.0f);
    // Filled only now, since the first save needed room to succeed.
    ASSERT_TRUE(disk.fill());
    test::LogCapture log;
    EXPECT_FALSE(ForestDataFile::write(data, "forestdisk:/level.forest"));
    EXPECT_TRUE(data.isDirty);
    EXPECT_TRUE(log.contains(
        ConsoleLogEntry::Error,
        "ForestDataFile::write() - Failed writing forestdisk:/level.forest; the old file is kept."));
    EXPECT_EQ(readOld(), old);
    // The new content goes to a file with this suffix before it replaces the old one. After a
    // failure it must not stay behind and take up space.
    EXPECT_FALSE(std::filesystem::exists(disk.folder() / "level.forest.saving"));
    // With room again, the same forest saves and its flag clears, so the failure left nothing in
    // the way of another try.
    disk.empty();
    EXPECT_TRUE(ForestDataFile::write(data, "forestdisk:/level.forest"));
    EXPECT_FALSE(data.isDirty);
    // The mount name would otherwise stay in the mount system for later tests after the disk
    // itself is gone.
    Quenor::FS::getMountSystem().unmountFileSystem(volume);
}

TEST_F(ForestDataFileTest, OnePathLoadsOneSharedForest)
{
    ForestData data;
    (void)data.addItem(ForestItem::takeNextKey(), mType, test::transformAt(1, 1), 1.0f);
    ASSERT_TRUE(ForestDataFile::write(data, mFolder.path("shared.forest").c_str()));
    // The magic is right but the version is 2, so the file is found and opened and then refused by
    // the reader.
    mFolder.write("bad.forest", "FKDF\x02");
    EXPECT_EQ(Resource<ForestData>::signature(), 0x66646B66u);
    Resource<ForestData> first = ResourceManager::get().load(mFolder.path("shared.forest").c_str());
    Resource<ForestData> second = ResourceManager::get().load(mFolder.path("shared.forest").c_str());
    ASSERT_FALSE(first.isNull());
    // The second load gives the same object and does not read the file again, so a change made
    // through one handle shows in the other.
    EXPECT_EQ(first.getPointer(), second.getPointer());
    test::LogCapture log;
    Resource<ForestData> bad = ResourceManager::get().load(mFolder.path("bad.forest").c_str());
    // A file that was refused gives a null resource, just like the missing one below, so callers
    // need only one check.
    EXPECT_TRUE(bad.isNull());
    Resource<ForestData> missing = ResourceManager::get().load(mFolder.path("none.forest").c_str());
    EXPECT_TRUE(missing.isNull());
}
