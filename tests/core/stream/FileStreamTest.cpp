/*
 * Checks FileStream on files in a memory volume, with plain byte vectors as the reference for what
 * a file holds. A test that goes through the volume declares a MemRoot before its streams, so
 * these are destroyed while the volume is still mounted. Starting content is written through one
 * stream, closed, and then opened again by the stream under test. The last test goes round the
 * volume and hands the stream a file node whose seeks fail, to see what a failed flush leaves
 * behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/memVolume.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "core/volume.h"

using Quenor::FS::AccessMode;

namespace
{
// Mounts a fresh memory volume under "fst" for one test.
class MemRoot
{
public:
    MemRoot() : mFs(new Quenor::Mem::MemFileSystem(String("fst:/")))
    {
        Quenor::FS::getMountSystem().mount(String("fst"), mFs);
    }
    // Unmounting in the destructor frees the name "fst" even when a failed ASSERT returns early
    // from the test.
    ~MemRoot() { Quenor::FS::getMountSystem().unmountFileSystem(mFs); }

private:
    Quenor::FS::FileSystemRef mFs;
};

// The same size and seed give the same bytes on every run, because the output of std::mt19937 is
// fixed by the standard. With equal seeds a shorter result is also a prefix of a longer one.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint32_t seed = 7)
{
    std::vector<std::uint8_t> bytes(size);
    std::mt19937 random(seed);
    for (auto& b : bytes)
        b = std::uint8_t(random());
    return bytes;
}

// Has to return void for the ASSERT macros to compile. A failure in here ends only this helper, so
// the calling test runs on and meets the incomplete file itself.
void writeWhole(const char* path, const std::vector<std::uint8_t>& bytes)
{
    FileStream stream;
    ASSERT_TRUE(stream.open(String(path), AccessMode::Write));
    ASSERT_TRUE(stream.write(std::uint32_t(bytes.size()), bytes.data()));
    // Bytes may still sit in the stream's buffer after write returns, so a close that succeeds is
    // part of having written the file.
    ASSERT_TRUE(stream.close());
}
} // namespace

TEST(FileStream, ByteReadsUpToTheEnd)
{
    MemRoot root;
    writeWhole("fst:/ten.bin", pattern(10));
    FileStream stream;
    ASSERT_TRUE(stream.open(String("fst:/ten.bin"), AccessMode::Read));
    std::uint8_t byte = 0;
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_TRUE(stream.read(&byte)) << i;
        // Still Ok after the tenth read, which takes the last byte: only a read that finds too
        // little sets EOS.
        EXPECT_EQ(stream.getStatus(), Stream::Ok);
    }
    // Past the end nothing is delivered, and the read says so.
    EXPECT_FALSE(stream.read(&byte));
    EXPECT_EQ(stream.getStatus(), Stream::EOS);
    EXPECT_FALSE(stream.read(&byte));
    // A seek back makes the stream usable again.
    EXPECT_TRUE(stream.setPosition(0));
    EXPECT_TRUE(stream.read(&byte));
}

TEST(FileStream, ShortReadCopiesWhatIsThereAndFails)
{
    MemRoot root;
    const auto bytes = pattern(6);
    writeWhole("fst:/six.bin", bytes);
    FileStream stream;
    ASSERT_TRUE(stream.open(String("fst:/six.bin"), AccessMode::Read));
    std::uint32_t value = 0;
    // Takes four of the six bytes, so the read of eight below starts at offset 4, finds two and
    // must still deliver them.
    ASSERT_TRUE(stream.read(&value));
    std::uint8_t rest[8] = {};
    EXPECT_FALSE(stream.read(8, rest));
    EXPECT_EQ(stream.getStatus(), Stream::EOS);
    EXPECT_EQ(rest[0], bytes[4]);
    EXPECT_EQ(rest[1], bytes[5]);
}

TEST(FileStream, ReadsMatchTheFileAtBlockEdges)
{
    MemRoot root;
    const auto bytes = pattern(20000);
    writeWhole("fst:/big.bin", bytes);
    // The cases lie around offset 8192. 8100+200 ends at 8300 and crosses it, 8100+50 stops short
    // of it, 8191+1 takes the last byte before it and 8191+2 one byte on either side. 19990+10
    // ends exactly at the file size, which still counts as a full read.
    struct Case
    {
        std::uint32_t position;
        std::uint32_t size;
    } cases[] = {{8100, 200}, {8100, 50},   {0, 8192},   {8191, 1},
                 {8191, 2},   {100, 16000}, {19990, 10}, {12345, 7}};
    // One stream serves all the cases, so each seek starts from whatever the previous read left
    // buffered, backwards as well as forwards.
    FileStream stream;
    ASSERT_TRUE(stream.open(String("fst:/big.bin"), AccessMode::Read));
    EXPECT_EQ(stream.getStreamSize(), 20000u);
    for (const Case& c : cases)
    {
        std::vector<std::uint8_t> out(c.size);
        ASSERT_TRUE(stream.setPosition(c.position));
        ASSERT_TRUE(stream.read(c.size, out.data())) << c.position;
        EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + c.position, c.size))
            << c.position << "+" << c.size;
        EXPECT_EQ(stream.getPosition(), c.position + c.size);
    }
}

// Runs random seeks, writes and reads on the stream and on a vector side by side, comparing
// position and size as it goes and the whole content at the end.
TEST(FileStream, ReadWriteMatchesAPlainModel)
{
    MemRoot root;
    std::vector<std::uint8_t> model = pattern(30000, 3);
    writeWhole("fst:/rw.bin", model);
    FileStream stream;
    ASSERT_TRUE(stream.open(String("fst:/rw.bin"), AccessMode::ReadWrite));
    std::mt19937 random(11);
    std::uint32_t position = 0;
    for (int step = 0; step < 2000; ++step)
    {
        const std::uint32_t action = random() % 3;
        // About one draw in four allows sizes up to 9000 and the others stay within 1 to 13, so
        // runs of tiny transfers are mixed with large ones.
        const std::uint32_t size = 1 + random() % (random() % 4 == 0 ? 9000 : 13);
        if (action == 0)
        {
            // The remainder is below the size, so a seek lands on an existing byte; the end itself
            // is reached by reading or writing up to it.
            position = random() % std::uint32_t(model.size());
            ASSERT_TRUE(stream.setPosition(position)) << step;
        }
        else if (action == 1)
        {
            const auto bytes = pattern(size, std::uint32_t(step));
            ASSERT_TRUE(stream.write(size, bytes.data())) << step;
            // A write past the end extends the file. At position 29000 of 30000, 9000 bytes make
            // it 38000, and the model must grow before the copy below.
            if (position + size > model.size())
                model.resize(position + size);
            std::memcpy(model.data() + position, bytes.data(), size);
            position += size;
        }
        else
        {
            // Cut to what is left, because a read across the end would return false. The position
            // never exceeds the model's size, so the subtraction can't wrap.
            const std::uint32_t count = std::min<std::uint32_t>(size, std::uint32_t(model.size()) - position);
            if (count == 0)
                continue;
            std::vector<std::uint8_t> out(count);
            ASSERT_TRUE(stream.read(count, out.data())) << step;
            ASSERT_EQ(0, std::memcmp(out.data(), model.data() + position, count)) << step;
            position += count;
        }
        ASSERT_EQ(stream.getPosition(), position) << step;
        // The size has to include bytes written but not yet flushed.
        ASSERT_EQ(stream.getStreamSize(), model.size()) << step;
    }
    ASSERT_TRUE(stream.close());

    // A second stream sees only what reached the file, so this catches bytes lost between buffer
    // and close.
    FileStream check;
    ASSERT_TRUE(check.open(String("fst:/rw.bin"), AccessMode::Read));
    ASSERT_EQ(check.getStreamSize(), model.size());
    std::vector<std::uint8_t> out(model.size());
    ASSERT_TRUE(check.read(std::uint32_t(out.size()), out.data()));
    EXPECT_EQ(out, model);
}

TEST(FileStream, BufferedWritesReadBackAndCount)
{
    MemRoot root;
    FileStream stream;
    // The volume is empty, so this open has to create the file and the folders above it.
    ASSERT_TRUE(stream.open(String("fst:/new/sub/file.bin"), AccessMode::ReadWrite));
    ASSERT_TRUE(stream.write(5, "hello"));
    EXPECT_EQ(stream.getStreamSize(), 5u);
    ASSERT_TRUE(stream.write(5, "world"));
    ASSERT_TRUE(stream.setPosition(0));
    // One byte more than is read, left at zero to end the string.
    char text[11] = {};
    ASSERT_TRUE(stream.read(10, text));
    EXPECT_STREQ(text, "helloworld");
    EXPECT_TRUE(stream.close());
    EXPECT_EQ(stream.getStatus(), Stream::Closed);
    // Closing a closed stream succeeds again.
    EXPECT_TRUE(stream.close());
    EXPECT_FALSE(stream.hasCapability(Stream::CanRead));
}

TEST(FileStream, ModesGiveCapabilities)
{
    MemRoot root;
    writeWhole("fst:/m.bin", pattern(4));
    struct Case
    {
        AccessMode mode;
        std::uint32_t capabilities;
    } cases[] = {
        {AccessMode::Read, Stream::CanRead | Stream::CanPosition},
        {AccessMode::Write, Stream::CanWrite | Stream::CanPosition},
        {AccessMode::ReadWrite, Stream::CanRead | Stream::CanWrite | Stream::CanPosition},
        {AccessMode::WriteAppend, Stream::CanWrite | Stream::CanPosition},
    };
    for (const Case& c : cases)
    {
        FileStream stream;
        ASSERT_TRUE(stream.open(String("fst:/m.bin"), c.mode));
        // Testing the bits one at a time catches a capability too many as well as one missing.
        for (std::uint32_t bit : {Stream::CanRead, Stream::CanWrite, Stream::CanPosition})
            EXPECT_EQ(stream.hasCapability(bit), (c.capabilities & bit) != 0);
        std::uint8_t byte = 0;
        if (!(c.capabilities & Stream::CanRead))
        {
            EXPECT_FALSE(stream.read(&byte));
            EXPECT_EQ(stream.getStatus(), Stream::IllegalCall);
        }
    }
    FileStream missing;
    EXPECT_FALSE(missing.open(String("fst:/none.bin"), AccessMode::Read));
    // The failed open comes back as null, not as a closed stream.
    EXPECT_EQ(FileStream::createAndOpen(String("fst:/none.bin"), AccessMode::Read), nullptr);
}

TEST(FileStream, CloneSharesFileAndPosition)
{
    MemRoot root;
    const auto bytes = pattern(1000);
    writeWhole("fst:/c.bin", bytes);
    FileStream stream;
    ASSERT_TRUE(stream.open(String("fst:/c.bin"), AccessMode::Read));
    ASSERT_TRUE(stream.setPosition(123));
    Stream* copy = stream.clone();
    ASSERT_NE(copy, nullptr);
    // The clone starts at the original's position but moves on its own. After the first read the
    // original is at 133, while the copy still reads from 123; with a shared position the two
    // buffers would differ.
    EXPECT_EQ(copy->getPosition(), 123u);
    std::uint8_t a[10], b[10];
    ASSERT_TRUE(stream.read(10, a));
    ASSERT_TRUE(copy->read(10, b));
    EXPECT_EQ(0, std::memcmp(a, b, 10));
    EXPECT_EQ(0, std::memcmp(a, bytes.data() + 123, 10));
    delete copy;

    // Cloning a write-only stream keeps what the file holds.
    FileStream writer;
    ASSERT_TRUE(writer.open(String("fst:/c.bin"), AccessMode::WriteAppend));
    Stream* writerCopy = writer.clone();
    ASSERT_NE(writerCopy, nullptr);
    // Append mode starts at the end, and the size shows that making the clone didn't empty the
    // file.
    EXPECT_EQ(writerCopy->getPosition(), 1000u);
    EXPECT_EQ(writerCopy->getStreamSize(), 1000u);
    delete writerCopy;
}

namespace
{
// An open file whose seeks fail, as a file on a vanished medium's do.
class UnseekableFile : public Quenor::FS::File
{
public:
    Quenor::FS::NodeStatus status = Quenor::FS::NodeStatus::Open;
    std::uint32_t writes = 0;
    // Public, so that a test can move the node behind the stream's back.
    std::uint32_t position = 0;

    Path getName() const override { return Path("fake:/unseekable.bin"); }
    Quenor::FS::NodeStatus getStatus() const override { return status; }
    bool getAttributes(Quenor::FS::FileNodeInfo*) override { return false; }
    std::uint32_t calculateChecksum() override { return 0; }
    std::uint32_t getPosition() override { return position; }
    // Ignores its arguments, records the error in the node's status and returns the old position.
    std::uint32_t setPosition(std::int32_t, Quenor::FS::SeekMode) override
    {
        status = Quenor::FS::NodeStatus::UnknownError;
        return position;
    }
    bool open(AccessMode) override { return true; }
    bool close() override { return true; }
    std::uint32_t read(void*, std::uint32_t) override { return 0; }
    std::uint32_t write(const void*, std::uint32_t size) override
    {
        // Counts calls, not bytes. Write reports full success, so this counter is what reveals a
        // write that got through.
        ++writes;
        return size;
    }
};

// Takes a file node that is open already, as the volume's openers do.
class AdoptingFileStream : public FileStream
{
public:
    using FileStream::adoptOpenFile;
};
} // namespace

TEST(FileStream, AFlushWhoseSeekFailsKeepsTheStreamsStatusAndItsBytes)
{
    // The test holds its own reference, so the node can still be inspected after the stream has
    // taken it.
    StrongRef<UnseekableFile> file(new UnseekableFile);
    AdoptingFileStream stream;
    ASSERT_TRUE(stream.adoptOpenFile(Quenor::FS::FileRef(file.getPointer()), AccessMode::Write));
    const char bytes[] = "abc";
    ASSERT_TRUE(stream.write(3, bytes));
    // Another stream on the same node moved it.
    file->position = 50;
    // The three bytes belong at offset 0 and the node stands at 50, so flushing needs a seek,
    // which fails.
    EXPECT_FALSE(stream.flush());
    EXPECT_EQ(stream.getStatus(), Stream::Ok);
    // Writing without the seek would have put the bytes at offset 50.
    EXPECT_EQ(file->writes, 0u);
}
