// Sound streams: sample formats, opening sound files by trying the
// registered extensions, cloning file streams and memory streams fed block
// by block.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/stream/memStream.h"
#include "core/stream/stream.h"
#include "sfx/sfxStream.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
/// Factory calls in order, as "<factory>:<name written in the file>".
std::vector<std::string> gFactoryCalls;

// 26 bytes: magic, name, format and sample count. It has to agree with what soundFile() writes and
// _readHeader() reads, since reading and resetting both count from here.
constexpr std::uint32_t kHeaderSize = 4 + 12 + 6 + 4;

/// A test sound file: 4 bytes of magic, 12 of name, the format (channels,
/// bits per frame, rate) and the sample count, then the sample bytes.
std::string soundFile(const char* magic, const std::string& name, std::uint8_t channels, std::uint8_t bits,
                      std::uint32_t rate, const std::string& samples)
{
    std::string bytes(magic, 4);
    std::string padded = name;
    // Pads short names with zero bytes and cuts longer ones, so the fields after the name keep
    // their places.
    padded.resize(12, '\0');
    bytes += padded;
    bytes += static_cast<char>(channels);
    bytes += static_cast<char>(bits);
    // Written in the machine's own byte order and read back the same way, so these files are meant
    // for the machine that made them.
    bytes.append(reinterpret_cast<const char*>(&rate), 4);
    // The bits cover a whole frame with all its channels: 88200 bytes at 32 bits make 22050
    // samples. Below 8 bits the division gives 0, and the check avoids dividing by it.
    const std::uint32_t count = bits / 8 ? static_cast<std::uint32_t>(samples.size() / (bits / 8)) : 0;
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    return bytes + samples;
}

class TestReader : public SFXFileStream
{
public:
    explicit TestReader(const char* magic) : mMagic(magic) {}
    // Copying runs the copy constructor of SFXFileStream, which clones the source stream. clone()
    // relies on this.
    TestReader(const TestReader& other) = default;
    // Closed here and not left to the base destructor, because by then the virtual _close() of
    // this class can no longer be reached.
    ~TestReader() override { close(); }

    std::uint32_t read(std::uint8_t* buffer, std::uint32_t count) override
    {
        // The end comes from the sample count in the header, not from the file's size. With 3 data
        // bytes, a request for 8 at position 26 is cut to 29 - 26 = 3.
        const std::uint32_t end = kHeaderSize + getDataLength();
        const std::uint32_t position = mStream->getPosition();
        // The comparison comes before the subtraction because both values are unsigned: a position
        // past the end would wrap round to a huge count.
        const std::uint32_t now = std::min(count, end > position ? end - position : 0u);
        return now && mStream->read(now, buffer) ? now : 0;
    }
    void reset() override { (void)mStream->setPosition(kHeaderSize); }
    SFXStream* clone() const override { return new TestReader(*this); }
    std::string mName;

protected:
    bool _readHeader() override
    {
        char magic[4] = {};
        // One byte more than the field, so a name that fills all 12 bytes still ends in zero.
        char name[13] = {};
        std::uint8_t channels = 0;
        std::uint8_t bits = 0;
        std::uint32_t rate = 0;
        if (!mStream->read(4, magic) || !mStream->read(12, name) || !mStream->read(1, &channels) ||
            !mStream->read(1, &bits) || !mStream->read(4, &rate) || !mStream->read(4, &mSamples))
            return false;
        mName = name;
        mFormat.set(channels, bits, rate);
        // The magic is judged last, after the name is stored, so the factory can log which file it
        // was given even when it turns it down.
        return std::memcmp(magic, mMagic, 4) == 0;
    }
    void _close() override {}

private:
    const char* mMagic;
};

// Extensions are registered with a plain function pointer, so tag and magic have to be template
// arguments. Each pair yields a function of its own.
template <const char* Tag, const char* Magic>
SFXStream* testFactory(Stream* stream)
{
    auto* reader = new TestReader(Magic);
    const bool opened = reader->open(stream);
    // Logged before the result is looked at, so refused files appear in the list of calls as well.
    gFactoryCalls.push_back(std::string(Tag) + ":" + reader->mName);
    if (opened)
        return reader;
    delete reader;
    return nullptr;
}

// Arrays with static storage, as pointer template arguments require; a string literal could not be
// passed directly.
constexpr char kWavTag[] = "wav";
constexpr char kOggTag[] = "ogg";
constexpr char kWavMagic[] = "WAV_";
constexpr char kOggMagic[] = "OGG_";

class SFXFileStreamTest : public ::testing::Test
{
protected:
    SFXFileStreamTest()
    {
        gFactoryCalls.clear();
        // The order of registration is the order in which extensions are tried, and the tests
        // depend on ".wav" coming before ".ogg".
        SFXFileStream::registerExtension(".wav", &testFactory<kWavTag, kWavMagic>);
        SFXFileStream::registerExtension(".ogg", &testFactory<kOggTag, kOggMagic>);
    }
    ~SFXFileStreamTest() override
    {
        // The registrations outlive a single test, so they are taken back here and the next test
        // starts with its own two.
        SFXFileStream::unregisterExtension(".wav");
        SFXFileStream::unregisterExtension(".ogg");
        gFactoryCalls.clear();
    }

    test::MountedFolder mFolder{"sfxstreams"};
};

TEST_F(SFXFileStreamTest, OpenTriesEveryRegisteredExtensionInOrder)
{
    struct File
    {
        const char* name;
        const char* magic;
    };
    struct Case
    {
        std::vector<File> files;
        const char* path;
        std::vector<std::string> calls;
        const char* opened;
    };
    // A registered extension is removed from the path, whatever its case, and the registered ones
    // are tried in turn. "a.OGG" therefore tries a.wav first, whose factory refuses the wrong
    // magic, and "b.ogg" ends up opening b.wav. An unregistered ending such as ".mp3" remains part
    // of the name. A file that does not exist never reaches a factory, as "d" shows.
    const Case cases[] = {
        {{{"a.wav", "OGG_"}, {"a.ogg", "OGG_"}}, "a.OGG", {"wav:a.wav", "ogg:a.ogg"}, "a.ogg"},
        {{{"b.wav", "WAV_"}, {"b.ogg", "OGG_"}}, "b.ogg", {"wav:b.wav"}, "b.wav"},
        {{{"c.mp3.wav", "OGG_"}, {"c.mp3.ogg", "OGG_"}},
         "c.mp3",
         {"wav:c.mp3.wav", "ogg:c.mp3.ogg"},
         "c.mp3.ogg"},
        {{{"d.ogg", "OGG_"}}, "d", {"ogg:d.ogg"}, "d.ogg"},
        {{{"e.wav", "XXXX"}}, "e.wav", {"wav:e.wav"}, nullptr},
        {{}, "missing.wav", {}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        gFactoryCalls.clear();
        for (const File& file : c.files)
            mFolder.write(file.name, soundFile(file.magic, file.name, 1, 8, 8000, "abc"));
        SFXStreamRef stream = SFXFileStream::openFile(String(mFolder.path(c.path).c_str()));
        EXPECT_EQ(gFactoryCalls, c.calls);
        if (!c.opened)
        {
            EXPECT_EQ(stream.ptr(), nullptr);
            continue;
        }
        ASSERT_NE(stream.ptr(), nullptr);
        EXPECT_EQ(static_cast<TestReader*>(stream.ptr())->mName, c.opened);
        std::uint8_t bytes[8] = {};
        // Asks for 8 bytes and gets the 3 that the file holds.
        EXPECT_EQ(stream->read(bytes, sizeof(bytes)), 3u);
        EXPECT_EQ(std::memcmp(bytes, "abc", 3), 0);
    }
}

TEST_F(SFXFileStreamTest, ExistenceAndUnregistering)
{
    mFolder.write("only.ogg", soundFile("OGG_", "only.ogg", 1, 8, 8000, "a"));
    // A folder with a fitting name must not count as a sound file.
    std::filesystem::create_directories(mFolder.native("folder.wav"));
    EXPECT_TRUE(SFXFileStream::fileExists(String(mFolder.path("only.WAV").c_str())));
    EXPECT_TRUE(SFXFileStream::fileExists(String(mFolder.path("only").c_str())));
    EXPECT_FALSE(SFXFileStream::fileExists(String(mFolder.path("folder").c_str())));
    EXPECT_FALSE(SFXFileStream::fileExists(String(mFolder.path("nothing").c_str())));

    // The second extension keeps its own factory.
    SFXFileStream::unregisterExtension(".WAV");
    EXPECT_EQ(SFXFileStream::getExtensionCount(), 1u);
    SFXStreamRef stream = SFXFileStream::openFile(String(mFolder.path("only").c_str()));
    EXPECT_NE(stream.ptr(), nullptr);
    // ".wav" is no extension of a sound file any more.
    EXPECT_FALSE(SFXFileStream::fileExists(String(mFolder.path("only.wav").c_str())));
    // One call in the whole test: the existence checks find files without running a factory.
    EXPECT_EQ(gFactoryCalls, std::vector<std::string>{"ogg:only.ogg"});
    // Removing an extension that was never registered changes nothing.
    SFXFileStream::unregisterExtension(".flac");
    EXPECT_EQ(SFXFileStream::getExtensionCount(), 1u);
}

TEST_F(SFXFileStreamTest, FormatsSizesAndDurations)
{
    struct Case
    {
        std::uint8_t channels;
        std::uint8_t bits;
        std::uint32_t rate;
        std::uint32_t dataBytes;
        std::uint32_t samples;
        std::uint32_t ms;
    };
    // 22050 samples at 44100 per second last 500 ms. 44099 samples last 999.97 ms, which is cut to
    // 999 and not rounded up.
    const Case cases[] = {
        {2, 32, 44100, 88200, 22050, 500},
        {1, 8, 44100, 44099, 44099, 999},
        {1, 16, 22050, 0, 0, 0},
        // A frame below a byte or a rate of 0 sizes and times nothing.
        {1, 4, 8000, 10, 0, 0},
        {1, 8, 0, 10, 10, 0},
    };
    std::int32_t index = 0;
    for (const Case& c : cases)
    {
        const std::string name = "format" + std::to_string(index++) + ".wav";
        mFolder.write(name,
                      soundFile("WAV_", name, c.channels, c.bits, c.rate, std::string(c.dataBytes, 'x')));
        SFXStreamRef stream = SFXFileStream::openFile(String(mFolder.path(name).c_str()));
        ASSERT_NE(stream.ptr(), nullptr) << name;
        EXPECT_EQ(stream->getSampleCount(), c.samples) << name;
        // Worked out from whole samples: the 10 bytes of the 4-bit file give a length of 0.
        EXPECT_EQ(stream->getDataLength(), c.samples * (c.bits / 8u)) << name;
        EXPECT_EQ(stream->getDuration(), c.ms) << name;
        EXPECT_EQ(stream->getFormat().getChannels(), c.channels) << name;
        // Holds for the files without samples too, since nothing has been read from them yet.
        EXPECT_FALSE(stream->isEOS()) << name;
    }
    const SFXFormat cd(2, 32, 44100);
    EXPECT_EQ(cd.getSampleCount(500), 22050u);
    EXPECT_EQ(cd.getDataLength(500), 88200u);
    EXPECT_EQ(cd.getDuration(441000), 10000u);
    EXPECT_FALSE(SFXFormat(1, 8, 0).isValid());
    EXPECT_FALSE(SFXFormat(1, 4, 8000).isValid());
}

TEST_F(SFXFileStreamTest, ClonesReadIndependentlyAndAFailedCloneHasNoFile)
{
    mFolder.write("clone.wav", soundFile("WAV_", "clone.wav", 1, 8, 8000, "0123456789"));
    SFXStreamRef stream = SFXFileStream::openFile(String(mFolder.path("clone.wav").c_str()));
    ASSERT_NE(stream.ptr(), nullptr);
    std::uint8_t bytes[4] = {};
    ASSERT_EQ(stream->read(bytes, 4), 4u);
    // The copy starts where the original stands, after four bytes, so it reads "4567" first.
    SFXStreamRef copy = stream->clone();
    ASSERT_NE(copy.ptr(), nullptr);
    EXPECT_EQ(copy->getSampleCount(), 10u);
    ASSERT_EQ(copy->read(bytes, 4), 4u);
    EXPECT_EQ(std::memcmp(bytes, "4567", 4), 0);
    // Rewinds the copy alone. The original then still reads "4567", so the two do not share a
    // position.
    copy->reset();
    ASSERT_EQ(copy->read(bytes, 4), 4u);
    EXPECT_EQ(std::memcmp(bytes, "0123", 4), 0);
    ASSERT_EQ(stream->read(bytes, 4), 4u);
    EXPECT_EQ(std::memcmp(bytes, "4567", 4), 0);

    // Memory streams cannot be cloned.
    const std::string image = soundFile("WAV_", "mem", 1, 8, 8000, "xy");
    // MemStream works directly on this memory, so the buffer is declared before the reader and
    // outlives it.
    std::vector<char> buffer(image.begin(), image.end());
    TestReader reader("WAV_");
    ASSERT_TRUE(
        reader.open(new MemStream(static_cast<std::uint32_t>(buffer.size()), buffer.data(), true, false)));
    test::LogCapture log;
    // A clone is returned even though its source could not be copied. It reports the end of the
    // stream at once, and the failure itself shows up in the log.
    SFXStreamRef failed = reader.clone();
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "SFXFileStream::SFXFileStream() - Failed to clone source stream"));
    EXPECT_TRUE(failed->isEOS());
    reader.close();
    EXPECT_TRUE(reader.isEOS());
    EXPECT_EQ(reader.getSampleCount(), 0u);
}

/// Hands out queued blocks; none when the queue is empty.
class BlockSource : public IInputStream<RawData*>
{
public:
    // Deletes the blocks that were never handed out. Those already read have left the queue and
    // belong to the reader.
    ~BlockSource() override
    {
        for (RawData* block : blocks)
            delete block;
    }
    // Gives one block per call, however many are asked for, and 0 means nothing is ready at the
    // moment.
    std::uint32_t read(RawData** out, std::uint32_t count) override
    {
        if (!count || blocks.empty())
            return 0;
        *out = blocks.front();
        blocks.pop_front();
        return 1;
    }
    void add(const std::string& bytes)
    {
        auto* block = new RawData;
        // ASSERT_TRUE returns from the function when it fails, which is why add() returns nothing.
        ASSERT_TRUE(block->alloc(static_cast<std::uint32_t>(bytes.size())));
        std::memcpy(block->data, bytes.data(), bytes.size());
        blocks.push_back(block);
    }
    std::deque<RawData*> blocks;
};

// Resetting is a separate interface that a source may lack. The two memory stream tests cover a
// source with it and one without.
class ResettableSource : public BlockSource, public IResettable
{
public:
    void reset() override { ++resets; }
    std::int32_t resets = 0;
};

TEST(SFXMemoryStream, ReadsWholeSamplesAcrossBlocksAndNeverWaits)
{
    BlockSource source;
    SFXMemoryStream stream(SFXFormat(2, 32, 44100), &source);
    std::uint8_t bytes[16] = {};
    // An empty source is not the end of the stream: the read returns 0 without waiting, and blocks
    // added later are still delivered. That is also why the length is unknown.
    EXPECT_EQ(stream.read(bytes, sizeof(bytes)), 0u);
    EXPECT_FALSE(stream.isEOS());
    EXPECT_EQ(stream.getSampleCount(), SFXStream::Unknown);
    EXPECT_EQ(stream.getDuration(), SFXStream::Unknown);
    EXPECT_EQ(stream.getDataLength(), SFXStream::Unknown);

    source.add("abcdef");
    source.add("ghij");
    // A frame has 4 bytes, so the request for 7 is cut to 4. The next request for 16 already fits
    // whole frames and returns what is there: "ef" left from the first block and "ghij" from the
    // second, 6 bytes in all.
    EXPECT_EQ(stream.read(bytes, 7), 4u);
    EXPECT_EQ(std::memcmp(bytes, "abcd", 4), 0);
    EXPECT_EQ(stream.read(bytes, 16), 6u);
    EXPECT_EQ(std::memcmp(bytes, "efghij", 6), 0);
    EXPECT_EQ(stream.read(bytes, 16), 0u);

    test::LogCapture log;
    // This source cannot be reset, so the call logs an error and the stream keeps its source.
    stream.reset();
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "SFXMemoryStream - cannot reset source stream"));
    EXPECT_EQ(stream.getSourceStream(), &source);
}

TEST(SFXMemoryStream, ResetAndFormatsWithoutWholeBytes)
{
    ResettableSource source;
    SFXMemoryStream stream(SFXFormat(1, 8, 8000), &source);
    source.add("abc");
    std::uint8_t bytes[4] = {};
    // Takes the whole block off the queue but uses one byte of it, so "bc" is held inside the
    // stream.
    EXPECT_EQ(stream.read(bytes, 1), 1u);
    stream.reset();
    EXPECT_EQ(source.resets, 1);
    // The partly read block went with the reset.
    EXPECT_TRUE(source.blocks.empty());
    EXPECT_EQ(stream.read(bytes, 4), 0u);

    BlockSource other;
    other.add("zz");
    SFXMemoryStream narrow(SFXFormat(1, 4, 8000), &other);
    // At 4 bits a frame has no whole byte, so no request can be met. The read gives up before it
    // fetches a block, and the queue still holds its one entry.
    EXPECT_EQ(narrow.read(bytes, 4), 0u);
    EXPECT_EQ(other.blocks.size(), 1u);
}
} // namespace
