// The OpenAL back-end on OpenAL Soft's null output: the device list, the
// voice limit, rolloff across distance models, refused formats, resuming a
// paused voice at its sample, moving a voice before its data arrived and
// the update thread's period.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "platform/threads/threadPool.h"
#include "sfx/media/sfxWavStream.h"
#include "sfx/openal/sfxALDevice.h"
#include "sfx/openal/sfxALProvider.h"
#include "sfx/sfxAsyncStream.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxInternal.h"
#include "sfx/sfxTestClips.h"
#include "sfx/sfxTestSupport.h"
#include "support/logCapture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
// Sets up a provider on OpenAL Soft's null output, which mixes without a sound card, and puts the
// process-wide settings back afterwards. Devices, buffers and voices are locals of each test, so
// they are gone before this destructor runs. Inside a test the device is declared first, then the
// buffer, then the voices, and they are released in the reverse order.
class SFXALDeviceTest : public ::testing::Test
{
protected:
    test::SFXScriptFixture mScript;
    ThreadPool mPool{"SFX", 1};
    // sForceAllMainThread is static and shared with other tests of the process, so its earlier
    // value is kept here and restored at the end.
    bool mSavedForce = false;
    std::unique_ptr<SFXALProvider> mProvider;

    SFXALDeviceTest()
    {
        // Has to be set before the provider starts OpenAL, because OpenAL Soft chooses its output
        // from this variable when it initialises.
        setenv("ALSOFT_DRIVERS", "null", 1);
        mSavedForce = ThreadPool::sForceAllMainThread;
        ThreadPool::sForceAllMainThread = true;
        SFXInternal::setThreadPool(&mPool);
        mProvider = std::make_unique<SFXALProvider>();
        mProvider->init();
    }
    ~SFXALDeviceTest() override
    {
        // The provider goes first, then the work still queued is run, and only then is the pool
        // taken away. SFXInternal holds a plain pointer to mPool, which ends with this fixture, so
        // the pointer must not stay behind.
        mProvider.reset();
        mPool.flushWorkItems();
        SFXInternal::setThreadPool(nullptr);
        ThreadPool::sForceAllMainThread = mSavedForce;
    }

    // The cast is unchecked, as this provider creates the devices. A failed creation passes
    // through as null, and the tests assert on that.
    std::unique_ptr<SFXALDevice> device(std::int32_t maxBuffers)
    {
        return std::unique_ptr<SFXALDevice>(
            static_cast<SFXALDevice*>(mProvider->createDevice("", false, maxBuffers)));
    }

    /// A whole buffer of a second of 16-bit mono at 8 kHz, its data not
    /// yet loaded.
    static SFXBuffer* emptyBuffer(SFXALDevice& device, SFXDescription& description)
    {
        return device.createBuffer(SFXStreamRef(new test::SilentStream(SFXFormat{1, 16, 8000}, 8000)),
                                   &description);
    }
    /// Its data arrives as the loader delivers it: a rising ramp.
    static void load(SFXBuffer& buffer)
    {
        // 16000 bytes are the 8000 samples of emptyBuffer at 2 bytes each, so one packet fills the
        // buffer completely.
        SFXInternal::SFXStreamPacket* packet = SFXInternal::SFXStreamPacket::create(16000);
        for (std::uint32_t i = 0; i < 16000; ++i)
            packet->data[i] = static_cast<std::uint8_t>(i * 7);
        packet->actualSize = 16000;
        packet->format = buffer.getFormat();
        buffer.write(&packet, 1);
        // The status changes after the data is written, since a voice already waiting for this
        // buffer starts to play once the data is there.
        buffer.setStatus(SFXBuffer::Ready);
    }
    static SFXBuffer* loadedBuffer(SFXALDevice& device, SFXDescription& description)
    {
        SFXBuffer* buffer = emptyBuffer(device, description);
        // The device returns null for a buffer it refuses; that null is passed on for the caller
        // to assert on.
        if (buffer)
            load(*buffer);
        return buffer;
    }
};

// The strings are compared exactly, including the space at the end of the driver text. The 256 is
// the limit in the device record; the limit of an opened device depends on what was asked for, as
// the next test shows.
TEST_F(SFXALDeviceTest, OneSoftwareDeviceWithAFullSourceLimit)
{
    const Vector<SFXDeviceInfo*>& devices = mProvider->getDeviceInfo();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(std::string(devices[0]->name.c_str()), "OpenAL Soft");
    EXPECT_EQ(std::string(devices[0]->driver.c_str()), "OpenAL v1.1 ");
    EXPECT_FALSE(devices[0]->hasHardware);
    EXPECT_EQ(devices[0]->maxBuffers, 256);
    EXPECT_EQ(SFXProvider::findByName("openal"), mProvider.get());
    EXPECT_EQ(mProvider->createDevice("No Such Device", false, 8), nullptr);
}

TEST_F(SFXALDeviceTest, VoiceLimitIsAtLeastEight)
{
    // Four is raised to the minimum of eight, while 32 is granted as it is.
    for (const auto& [asked, allowed] : {std::pair{4, 8}, std::pair{32, 32}})
    {
        SCOPED_TRACE(asked);
        std::unique_ptr<SFXALDevice> al = device(asked);
        ASSERT_NE(al, nullptr);
        SFXDescription description;
        StrongRef<SFXBuffer> buffer(loadedBuffer(*al, description));
        ASSERT_FALSE(buffer.isNull());
        // Holding a reference to each voice keeps all of them in use, so the creation after the
        // loop really is one too many.
        std::vector<StrongRef<SFXVoice>> voices;
        for (int i = 0; i < allowed; ++i)
        {
            SFXVoice* voice = al->createVoice(false, buffer.getPointer());
            ASSERT_NE(voice, nullptr) << i;
            voices.emplace_back(voice);
        }
        EXPECT_EQ(al->createVoice(false, buffer.getPointer()), nullptr);
    }
}

TEST_F(SFXALDeviceTest, RolloffFollowsTheDistanceModel)
{
    std::unique_ptr<SFXALDevice> al = device(8);
    ASSERT_NE(al, nullptr);
    SFXDescription description;
    description.mIs3D = true;
    StrongRef<SFXBuffer> buffer(loadedBuffer(*al, description));
    ASSERT_FALSE(buffer.isNull());
    StrongRef<SFXVoice> first(al->createVoice(true, buffer.getPointer()));
    StrongRef<SFXVoice> second(al->createVoice(true, buffer.getPointer()));
    ASSERT_FALSE(first.isNull() || second.isNull());
    const OpenALFnTable& table = al->getTable();
    // Asks the OpenAL sources themselves, not the device, so a factor that the device noted but
    // did not pass on to its voices would show up. Both voices are read, as a change has to reach
    // each of them.
    auto rolloffs = [&]
    {
        std::vector<float> values;
        for (SFXVoice* voice : {first.getPointer(), second.getPointer()})
        {
            float value = 0.0f;
            table.alGetSourcef(static_cast<SFXALVoice*>(voice)->getALSource(), AL_ROLLOFF_FACTOR, &value);
            values.push_back(value);
        }
        return values;
    };

    test::LogCapture log;
    // The 2.0 reaches the sources under the logarithmic model. Switching to linear puts them at
    // 1.0 without a log line, and switching back brings the 2.0 again, so the device has to
    // remember the factor apart from what the sources hold.
    al->setDistanceModel(SFXDistanceModelLogarithmic);
    al->setRolloffFactor(2.0f);
    EXPECT_EQ(rolloffs(), (std::vector<float>{2.0f, 2.0f}));
    al->setDistanceModel(SFXDistanceModelLinear);
    EXPECT_EQ(rolloffs(), (std::vector<float>{1.0f, 1.0f}));
    EXPECT_TRUE(log.lines().empty());
    al->setDistanceModel(SFXDistanceModelLogarithmic);
    EXPECT_EQ(rolloffs(), (std::vector<float>{2.0f, 2.0f}));

    al->setDistanceModel(SFXDistanceModelLinear);
    // A factor other than 1 under the linear model is logged as an error and does not reach the
    // sources. It is still remembered: they stay at 1.0 now and get 0.5 once the logarithmic model
    // is back.
    al->setRolloffFactor(0.5f);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "SFXALDevice::setRolloffFactor - rolloff factor <> 1.0f ignored in linear distance "
                     "model"));
    EXPECT_EQ(rolloffs(), (std::vector<float>{1.0f, 1.0f}));
    al->setDistanceModel(SFXDistanceModelLogarithmic);
    EXPECT_EQ(rolloffs(), (std::vector<float>{0.5f, 0.5f}));
}

TEST_F(SFXALDeviceTest, FormatsWithoutAnOpenALFormatAreRefused)
{
    std::unique_ptr<SFXALDevice> al = device(8);
    ASSERT_NE(al, nullptr);
    SFXDescription description;
    // Mono of 24 bits, and six channels of 16 bits each, which the format gives as 96 bits a
    // frame.
    for (const SFXFormat& format : {SFXFormat{1, 24, 44100}, SFXFormat{6, 96, 44100}})
    {
        // A new capture for each format, so the message of the first cannot satisfy the check for
        // the second.
        test::LogCapture log;
        EXPECT_EQ(al->createBuffer(SFXStreamRef(new test::SilentStream(format, 100)), &description),
                  nullptr);
        // The channel count is converted to unsigned because a small integer type may print as a
        // character.
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "SFXALBuffer::create() - SFXFormat not supported by OpenAL"))
            << unsigned(format.getChannels()) << " channels";
    }
}

TEST_F(SFXALDeviceTest, APausedVoiceResumesAtItsSample)
{
    std::unique_ptr<SFXALDevice> al = device(8);
    ASSERT_NE(al, nullptr);
    SFXDescription description;
    StrongRef<SFXBuffer> buffer(loadedBuffer(*al, description));
    ASSERT_FALSE(buffer.isNull());
    StrongRef<SFXVoice> voice(al->createVoice(false, buffer.getPointer()));
    ASSERT_FALSE(voice.isNull());

    ASSERT_EQ(voice->play(false), SFXStatusPlaying);
    std::uint32_t paused = 0;
    // OpenAL plays in real time here, not on the virtual clock, so the test polls until the voice
    // has moved. It waits 200 times 10 ms, about two seconds, at most.
    for (int i = 0; i < 200 && paused == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        paused = voice->_tellSample();
    }
    ASSERT_GT(paused, 0u);
    voice->pause();
    // Read again after the pause, as the voice may have played on between the last poll and the
    // call.
    paused = voice->_tellSample();
    ASSERT_EQ(voice->play(false), SFXStatusPlaying);
    const std::uint32_t resumed = voice->_tellSample();
    // A voice that started over would report a sample before the paused one. It may have moved on
    // a little since play, so up to 4000 samples, half a second at 8 kHz, are allowed.
    EXPECT_GE(resumed, paused);
    EXPECT_LT(resumed, paused + 4000u);
    voice->stop();
}

TEST_F(SFXALDeviceTest, AVoiceMovedBeforeItsDataArrivedPlaysTheDataFromThere)
{
    // A sound whose play timer already runs moves its new voice at once,
    // often before the loader has delivered the buffer's data; the voice
    // may also start waiting for the data first.
    for (const bool playFirst : {false, true})
    {
        SCOPED_TRACE(playFirst ? "played, then moved" : "moved, then played");
        std::unique_ptr<SFXALDevice> al = device(8);
        ASSERT_NE(al, nullptr);
        SFXDescription description;
        StrongRef<SFXBuffer> buffer(emptyBuffer(*al, description));
        ASSERT_FALSE(buffer.isNull());
        StrongRef<SFXVoice> voice(al->createVoice(false, buffer.getPointer()));
        ASSERT_FALSE(voice.isNull());

        if (playFirst)
        {
            // Without data the voice cannot start. It reports that it is blocked and begins by
            // itself when load delivers the data.
            EXPECT_EQ(voice->play(false), SFXStatusBlocked);
        }
        voice->setPosition(2000);
        // The voice has to keep the requested sample on its own, as there is no data yet in which
        // to seek.
        EXPECT_EQ(voice->_tellSample(), 2000u);
        load(*buffer);
        if (!playFirst)
        {
            EXPECT_EQ(voice->play(false), SFXStatusPlaying);
        }

        ALint size = 0;
        // The whole second must be in the OpenAL buffer, 8000 samples of 2 bytes. Starting at
        // sample 2000 is a matter of the voice's offset, not of cutting the data.
        al->getTable().alGetBufferi(static_cast<SFXALBuffer*>(buffer.getPointer())->getALBuffer(), AL_SIZE,
                                    &size);
        EXPECT_EQ(size, 16000);
        EXPECT_EQ(voice->getStatus(), SFXStatusPlaying);
        const std::uint32_t at = voice->_tellSample();
        // A lost position would show as a sample near 0. The upper bound is the length of the
        // buffer; from sample 2000 there is 0.75 s left, ample time for these checks.
        EXPECT_GE(at, 2000u);
        EXPECT_LT(at, 8000u);
        voice->stop();
    }
}

TEST_F(SFXALDeviceTest, UpdateIntervalIsAPositiveWholeNumberOr512)
{
    const struct
    {
        const char* text;
        std::uint32_t interval;
    } cases[] = {{"100", 100}, {"", 512}, {"0", 512}, {"-5", 512}, {"abc", 512}, {"12x", 512}};
    // The text has to be a number as a whole: "12x" falls back to 512 and does not count as 12.
    // The variable is read on each call, so a new value takes effect without a restart.
    for (const auto& c : cases)
    {
        Con::setVariable("$pref::SFX::updateInterval", c.text);
        EXPECT_EQ(sfxALUpdateInterval(), c.interval) << c.text;
    }
}
} // namespace

namespace
{
// Tells the child process from a normal run. The child test skips itself when this is missing, and
// the parent test skips itself when it is set, so the parent cannot start itself again.
constexpr const char* kChildVariable = "QUENOR_AL_WAVE_CHILD";

/// A 0.5 s 440 Hz tone, 16-bit mono at 22,050 Hz.
test::Bytes toneSamples()
{
    // Half a second is 11,025 samples or 22,050 bytes. The peak of 12000 stays well below the
    // 16-bit limit of 32767, so the tone is not clipped.
    constexpr std::uint32_t kRate = 22050;
    test::Bytes data;
    for (std::uint32_t i = 0; i < kRate / 2; ++i)
    {
        const auto sample = static_cast<std::int16_t>(12000.0 * std::sin(2.0 * M_PI * 440.0 * i / kRate));
        // WAV data is stored low byte first.
        data.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        data.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
    return data;
}

// Reads four bytes, low byte first; the caller makes sure that they exist. The top byte is widened
// to unsigned before the shift, because shifting it as an int could reach the sign bit.
std::uint32_t readU32(const test::Bytes& bytes, std::size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (std::uint32_t(bytes[at + 3]) << 24);
}

// Run only as the child of the test below, with OpenAL Soft writing its
// output into a wave file: plays the tone on a 3D voice to the listener's
// right and closes the device.
TEST(SFXALPlayback, ChildPlaysTheToneIntoTheWaveFile)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs as the child of PlayedForRealReachesTheRightChannel";
    test::SFXScriptFixture script;
    // The same set-up as in SFXALDeviceTest, done by hand because that fixture would select the
    // null output. Nothing has to be restored, since this process runs just the one test.
    ThreadPool pool{"SFX", 1};
    ThreadPool::sForceAllMainThread = true;
    SFXInternal::setThreadPool(&pool);
    {
        // The inner scope ends the voice, buffer, device and provider before the pool is flushed
        // and withdrawn. Closing the device also finishes the wave file that the parent reads.
        SFXALProvider provider;
        provider.init();
        std::unique_ptr<SFXALDevice> device(static_cast<SFXALDevice*>(provider.createDevice("", false, 8)));
        ASSERT_NE(device, nullptr);
        device->setListener(0, SFXListenerProperties());
        device->setDistanceModel(SFXDistanceModelLogarithmic);

        const test::Bytes wav = test::wavFile(1, 16, 22050, toneSamples());
        SFXStreamRef stream(SFXWavStream::create(new test::SharedMemStream(wav)));
        ASSERT_TRUE(stream);
        SFXDescription description;
        description.mIs3D = true;
        StrongRef<SFXBuffer> buffer(device->createBuffer(stream, &description));
        ASSERT_FALSE(buffer.isNull());
        const std::uint32_t bytes = stream->getDataLength();
        SFXInternal::SFXStreamPacket* packet = SFXInternal::SFXStreamPacket::create(bytes);
        // Rewound so that the packet starts at the first sample, wherever the stream stood after
        // the buffer was created from it.
        stream->reset();
        // The size is what the read delivered, not what was asked for.
        packet->actualSize = stream->read(packet->data, bytes);
        packet->format = stream->getFormat();
        buffer->write(&packet, 1);
        buffer->setStatus(SFXBuffer::Ready);

        StrongRef<SFXVoice> voice(device->createVoice(true, buffer.getPointer()));
        ASSERT_FALSE(voice.isNull());
        MatrixF at(true);
        // Five units along x, which is to the right of a listener with default properties. The
        // parent looks for the sound in the right channel because of this.
        at.setPosition(Point3F(5.0f, 0.0f, 0.0f));
        voice->setTransform(at);
        voice->setMinMaxDistance(1.0f, 100.0f);
        ASSERT_EQ(voice->play(false), SFXStatusPlaying);
        // Longer than the 500 ms of the tone, so all of it is played and followed by silence,
        // which lets the parent measure its length.
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        voice->stop();
    }
    pool.flushWorkItems();
    SFXInternal::setThreadPool(nullptr);
}

TEST(SFXALPlayback, PlayedForRealReachesTheRightChannel)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP();
    const std::filesystem::path folder = test::freshFolder("openal_wave");
    const std::filesystem::path output = folder / "out.wav";
    const std::filesystem::path conf = folder / "alsoft.conf";
    {
        // The inner scope closes the file, so its text is on disk before the child reads it.
        std::ofstream file(conf);
        file << "[general]\ndrivers=wave\n[wave]\nfile=" << output.string() << "\n";
    }
    // Runs this same test program again. A new process is needed for OpenAL Soft to start with the
    // wave output and this configuration.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The variables stand before the program name, so they apply to the child alone. The quotes
    // keep paths with spaces in one piece.
    const std::string command = std::string(kChildVariable) + "=1 ALSOFT_DRIVERS=wave ALSOFT_CONF='" +
                                conf.string() + "' '" + self +
                                "' --gtest_filter=SFXALPlayback.ChildPlaysTheToneIntoTheWaveFile";
    const test::ProgramRun run = test::runCommand(command);
    ASSERT_EQ(run.status, 0) << run.output;

    std::ifstream in(output, std::ios::binary);
    // The extra parentheses make this a variable; without them the line would declare a function.
    const test::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 12u);
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    ASSERT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE");
    std::uint32_t channels = 0, rate = 0, bits = 0, format = 0;
    std::size_t dataAt = 0, dataSize = 0;
    // Each pass needs the 8 bytes of a chunk header, which the condition checks. The walk ends at
    // the data chunk, so the format has to come before it.
    for (std::size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
        const std::uint32_t size = readU32(bytes, at + 4);
        if (id == "fmt ")
        {
            format = bytes[at + 8] | (bytes[at + 9] << 8);
            channels = bytes[at + 10] | (bytes[at + 11] << 8);
            rate = readU32(bytes, at + 12);
            bits = bytes[at + 22] | (bytes[at + 23] << 8);
        }
        else if (id == "data")
        {
            dataAt = at + 8;
            // Cut to the bytes that are really there, so the sample loop stays inside the file
            // even if the header claims more.
            dataSize = std::min<std::size_t>(size, bytes.size() - dataAt);
            break;
        }
        // Chunks start at even offsets: a chunk of 3 bytes takes 8 + 3 + 1 = 12.
        at += 8 + size + (size & 1);
    }
    ASSERT_EQ(format, 0xFFFEu);
    ASSERT_EQ(channels, 2u);
    ASSERT_EQ(bits, 32u);
    ASSERT_GT(rate, 0u);
    ASSERT_GT(dataSize, 0u);

    // Two channels of 32-bit samples make 8 bytes a frame, as asserted above; left comes first,
    // then right.
    const std::size_t frames = dataSize / 8;
    // Starting first at the end and last at 0 means that a silent file leaves first equal to
    // frames, which the assertion after the loop catches.
    std::size_t first = frames, last = 0;
    double left = 0.0, right = 0.0;
    for (std::size_t i = 0; i < frames; ++i)
    {
        float l = 0.0f, r = 0.0f;
        std::memcpy(&l, &bytes[dataAt + i * 8], 4);
        std::memcpy(&r, &bytes[dataAt + i * 8 + 4], 4);
        left += double(l) * l;
        right += double(r) * r;
        // Smaller values count as silence. The sums above take in every frame, while first and
        // last mark the part that can be heard.
        if (std::fabs(l) > 1e-3f || std::fabs(r) > 1e-3f)
        {
            first = std::min(first, i);
            last = i;
        }
    }
    ASSERT_LT(first, frames);
    // The audible stretch is counted with both ends and divided by the output's own rate, which
    // need not be the 22,050 Hz of the tone. The 0.03 s leave room for its edges.
    EXPECT_NEAR(double(last - first + 1) / rate, 0.5, 0.03);
    // The sums are of squares, so a factor of 10 means that the right channel is about 3.2 times
    // as loud in amplitude.
    EXPECT_GE(right, 10.0 * left);
    std::filesystem::remove_all(folder);
}
} // namespace

namespace
{
constexpr const char* kStartChildVariable = "QUENOR_AL_START_CHILD";

/// What the process writes on file descriptor 2 while body runs.
template <class Body>
std::string stderrOf(Body body)
{
    // Flushed so that text written earlier goes to the real stderr and not into the file.
    std::fflush(stderr);
    const std::filesystem::path folder = test::freshFolder("openal_stderr");
    const std::string path = (folder / "err.txt").string();
    // Swapping the descriptor, not the C++ stream, also catches what a library writes by itself.
    // The copy made here is what later puts descriptor 2 back.
    const int saved = dup(2);
    const int file = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    dup2(file, 2);
    close(file);
    body();
    // Flushed again while descriptor 2 still points to the file, or the last text of body would
    // appear on the real stderr.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(folder);
    return text;
}

TEST(SFXALProviderStart, AMissingLibraryOrEntryPointLeavesOpenALUnavailable)
{
    test::SFXScriptFixture script;
    const struct
    {
        const char* library;
        // The whole text expected on descriptor 2, so an empty string demands silence and any
        // further message fails the test. With libm the search must stop at the first entry point
        // it misses.
        const char* debuggerOutput;
    } cases[] = {{"libquenor-no-such-openal.so.1", ""},
                 // A library without any of the entry points fails at the first.
                 {"libm.so.6", "Failed to retrieve 'alEnable' function address\n"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.library);
        test::LogCapture log;
        SFXALProvider provider(c.library);
        EXPECT_EQ(stderrOf([&] { provider.init(); }), c.debuggerOutput);
        EXPECT_TRUE(log.contains("SFXALProvider - OpenAL not available."));
        EXPECT_TRUE(provider.getDeviceInfo().empty());
        EXPECT_EQ(SFXProvider::findByName("OpenAL"), nullptr);
        // Both cases give the same reason, even though libm itself can be loaded: a library
        // without the entry points counts as one that could not be loaded.
        EXPECT_STREQ(SFXProvider::whyUnavailable("OpenAL").c_str(),
                     String::format("the library '%s' could not be loaded", c.library).c_str());
        EXPECT_EQ(provider.createDevice("", false, 8), nullptr);
    }
}

// Run only as the child of the test below, in a process whose OpenAL Soft
// was told its outputs.
TEST(SFXALProviderStart, ChildListsTheDevices)
{
    if (!std::getenv(kStartChildVariable))
        GTEST_SKIP() << "runs as the child of NoUsableDeviceIsReportedQuietly";
    test::SFXScriptFixture script;
    test::LogCapture log;
    SFXALProvider provider;
    provider.init();
    // Here the library loads and has its entry points, unlike in the test above, but no output
    // opens. The log line and the reason therefore differ from those of a missing library.
    EXPECT_TRUE(log.contains("SFXALProvider - No valid devices found!"));
    EXPECT_TRUE(provider.getDeviceInfo().empty());
    EXPECT_EQ(SFXProvider::findByName("OpenAL"), nullptr);
    EXPECT_STREQ(SFXProvider::whyUnavailable("OpenAL").c_str(), "'openal32.dll' opened no device");
}

TEST(SFXALProviderStart, NoUsableDeviceIsReportedQuietly)
{
    if (std::getenv(kStartChildVariable))
        GTEST_SKIP();
    // An output that does not exist, and ALSA told to open a device it does
    // not know: both fail, and only the provider's own line tells so.
    const std::filesystem::path folder = test::freshFolder("openal_start");
    const std::filesystem::path conf = folder / "alsoft.conf";
    {
        std::ofstream file(conf);
        file << "[alsa]\ndevice=quenor_no_such_pcm\n";
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The first name is no output at all, so the configuration file matters just for "alsa", where
    // it names the device that cannot be opened.
    for (const char* drivers : {"quenor_no_such_output", "alsa"})
    {
        SCOPED_TRACE(drivers);
        // Any log level set in the surrounding environment is removed, as it could make OpenAL
        // Soft print the lines that the checks below forbid.
        const std::string command = std::string("env -u ALSOFT_LOGLEVEL ") + kStartChildVariable +
                                    "=1 ALSOFT_DRIVERS=" + drivers + " ALSOFT_CONF='" + conf.string() +
                                    "' '" + self + "' --gtest_filter=SFXALProviderStart.ChildListsTheDevices";
        const test::ProgramRun run = test::runCommand(command);
        EXPECT_EQ(run.status, 0) << run.output;
        // A skipped test also exits with 0. This line proves that the child really ran and passed.
        EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
        // Messages from OpenAL Soft and from ALSA start with these words. The output is searched
        // for both, since either library could report the failed opening by itself.
        EXPECT_EQ(run.output.find("AL lib"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("ALSA lib"), std::string::npos) << run.output;
    }
    std::filesystem::remove_all(folder);
}
} // namespace
