/*
 * Checks how a file node derives its size, time and checksum from its attributes, and when it
 * computes the checksum again. FakeFile has no content: a test sets its fields, calls the getters
 * of the base class and reads the counter of computations, which makes the caching visible from
 * outside.
 */
#include <gtest/gtest.h>

#include "core/volume.h"

using namespace Quenor;
using namespace Quenor::FS;

namespace
{
/// A file whose attributes, content checksum and existence the test sets.
class FakeFile : public File
{
public:
    bool exists = true;
    Time modified;
    std::uint32_t checksum = 0x1234;
    // Rises with each call of calculateChecksum, so an answer from the cache leaves it unchanged.
    std::uint32_t computations = 0;

    Path getName() const override { return Path("fake:/a.txt"); }
    NodeStatus getStatus() const override { return NodeStatus::Closed; }
    bool getAttributes(FileNodeInfo* info) override
    {
        // A false answer is what the size and time getters turn into 0 and an empty Time.
        if (!exists)
            return false;
        info->flags = NodeAttributes::File;
        info->modifiedTime = modified;
        info->size = 42;
        return true;
    }
    std::uint32_t calculateChecksum() override
    {
        ++computations;
        return exists ? checksum : 0;
    }
    std::uint32_t getPosition() override { return 0; }
    std::uint32_t setPosition(std::int32_t, SeekMode) override { return 0; }
    bool open(AccessMode) override { return false; }
    bool close() override { return true; }
    std::uint32_t read(void*, std::uint32_t) override { return 0; }
    std::uint32_t write(const void*, std::uint32_t) override { return 0; }
};
} // namespace

TEST(FileNodeInfo, FreshRecordIsEmpty)
{
    FileNodeInfo info;
    EXPECT_EQ(info.flags, 0u);
    EXPECT_TRUE(info.name.isEmpty());
    EXPECT_EQ(info.modifiedTime, Time());
    EXPECT_EQ(info.lastAccessTime, Time());
    EXPECT_EQ(info.size, 0u);
}

TEST(FileNode, SizeAndTimeComeFromAttributes)
{
    StrongRef<FakeFile> file(new FakeFile);
    file->modified = Time(777);
    EXPECT_EQ(file->getSize(), 42u);
    EXPECT_EQ(file->getModifiedTime(), Time(777));

    file->exists = false; // deleted after it was resolved
    EXPECT_EQ(file->getSize(), 0u);
    EXPECT_EQ(file->getModifiedTime(), Time());
    EXPECT_EQ(file->getChecksum(), 0u);
}

TEST(FileNode, ChecksumIsCachedUntilTheFileChanges)
{
    StrongRef<FakeFile> file(new FakeFile);
    // Taken before the first computation, so the file does not look changed since then and the
    // second call is served from the cache.
    file->modified = Time::getCurrentTime();
    EXPECT_EQ(file->getChecksum(), 0x1234u);
    EXPECT_EQ(file->getChecksum(), 0x1234u);
    EXPECT_EQ(file->computations, 1u);

    // The modification time moves past the last computation: read again.
    file->modified = Time(Time::getCurrentTime().getUnits() + 10 * Time::OneSecond);
    file->checksum = 0x5678;
    EXPECT_EQ(file->getChecksum(), 0x5678u);
    EXPECT_EQ(file->computations, 2u);
}

// A result of 0 is not kept, so two calls make two computations even though the file stays the
// same.
TEST(FileNode, ZeroChecksumIsComputedOnEveryCall)
{
    StrongRef<FakeFile> file(new FakeFile);
    file->checksum = 0;
    EXPECT_EQ(file->getChecksum(), 0u);
    EXPECT_EQ(file->getChecksum(), 0u);
    EXPECT_EQ(file->computations, 2u);
}

TEST(FileNode, KindHelpersTellFilesFromDirectories)
{
    FileNodeRef node(new FakeFile);
    EXPECT_FALSE(asFile(node).isNull());
    EXPECT_TRUE(asDirectory(node).isNull());
    // A null node gives a null reference.
    EXPECT_TRUE(asFile(FileNodeRef()).isNull());
}
