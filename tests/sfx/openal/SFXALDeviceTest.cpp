// The OpenAL back-end on OpenAL Soft's null output: the device list, the
// voice limit, rolloff across distance models, refused formats, resuming a
// paused voice at its sample and the update thread's period.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "platform/threads/threadPool.h"
#include "sfx/openal/sfxALDevice.h"
#include "sfx/openal/sfxALProvider.h"
#include "sfx/sfxAsyncStream.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxInternal.h"
#include "sfx/sfxTestSupport.h"
#include "support/logCapture.h"

namespace
{
class SFXALDeviceTest : public ::testing::Test
{
protected:
    test::SFXScriptFixture mScript;
    ThreadPool mPool{"SFX", 1};
    bool mSavedForce = false;
    std::unique_ptr<SFXALProvider> mProvider;

    SFXALDeviceTest()
    {
        setenv("ALSOFT_DRIVERS", "null", 1);
        mSavedForce = ThreadPool::sForceAllMainThread;
        ThreadPool::sForceAllMainThread = true;
        SFXInternal::setThreadPool(&mPool);
        mProvider = std::make_unique<SFXALProvider>();
        mProvider->init();
    }
    ~SFXALDeviceTest() override
    {
        mProvider.reset();
        mPool.flushWorkItems();
        SFXInternal::setThreadPool(nullptr);
        ThreadPool::sForceAllMainThread = mSavedForce;
    }

    std::unique_ptr<SFXALDevice> device(std::int32_t maxBuffers)
    {
        return std::unique_ptr<SFXALDevice>(
            static_cast<SFXALDevice*>(mProvider->createDevice("", false, maxBuffers)));
    }

    /// A whole buffer of a second of a rising 16-bit mono ramp at 8 kHz.
    static SFXBuffer* loadedBuffer(SFXALDevice& device, SFXDescription& description)
    {
        const SFXFormat format{1, 16, 8000};
        SFXBuffer* buffer =
            device.createBuffer(SFXStreamRef(new test::SilentStream(format, 8000)), &description);
        if (!buffer)
            return nullptr;
        SFXInternal::SFXStreamPacket* packet = SFXInternal::SFXStreamPacket::create(16000);
        for (std::uint32_t i = 0; i < 16000; ++i)
            packet->data[i] = static_cast<std::uint8_t>(i * 7);
        packet->actualSize = 16000;
        packet->format = format;
        buffer->write(&packet, 1);
        buffer->setStatus(SFXBuffer::Ready);
        return buffer;
    }
};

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
    for (const auto& [asked, allowed] : {std::pair{4, 8}, std::pair{32, 32}})
    {
        SCOPED_TRACE(asked);
        std::unique_ptr<SFXALDevice> al = device(asked);
        ASSERT_NE(al, nullptr);
        SFXDescription description;
        StrongRef<SFXBuffer> buffer(loadedBuffer(*al, description));
        ASSERT_FALSE(buffer.isNull());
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
    al->setDistanceModel(SFXDistanceModelLogarithmic);
    al->setRolloffFactor(2.0f);
    EXPECT_EQ(rolloffs(), (std::vector<float>{2.0f, 2.0f}));
    al->setDistanceModel(SFXDistanceModelLinear);
    EXPECT_EQ(rolloffs(), (std::vector<float>{1.0f, 1.0f}));
    EXPECT_TRUE(log.lines().empty());
    al->setDistanceModel(SFXDistanceModelLogarithmic);
    EXPECT_EQ(rolloffs(), (std::vector<float>{2.0f, 2.0f}));

    al->setDistanceModel(SFXDistanceModelLinear);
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
    for (const SFXFormat& format : {SFXFormat{1, 24, 44100}, SFXFormat{6, 96, 44100}})
    {
        test::LogCapture log;
        EXPECT_EQ(al->createBuffer(SFXStreamRef(new test::SilentStream(format, 100)), &description), nullptr);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "SFXALBuffer::create() - SFXFormat not supported by OpenAL"));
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
    for (int i = 0; i < 200 && paused == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        paused = voice->_tellSample();
    }
    ASSERT_GT(paused, 0u);
    voice->pause();
    paused = voice->_tellSample();
    ASSERT_EQ(voice->play(false), SFXStatusPlaying);
    const std::uint32_t resumed = voice->_tellSample();
    EXPECT_GE(resumed, paused);
    EXPECT_LT(resumed, paused + 4000u);
    voice->stop();
}

TEST_F(SFXALDeviceTest, UpdateIntervalIsAPositiveWholeNumberOr512)
{
    const struct
    {
        const char* text;
        std::uint32_t interval;
    } cases[] = {{"100", 100}, {"", 512}, {"0", 512}, {"-5", 512}, {"abc", 512}, {"12x", 512}};
    for (const auto& c : cases)
    {
        Con::setVariable("$pref::SFX::updateInterval", c.text);
        EXPECT_EQ(sfxALUpdateInterval(), c.interval) << c.text;
    }
}
} // namespace
