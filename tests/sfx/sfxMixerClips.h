// Sound clips of the mixer-backed device tests, and a fixture that puts the
// software mixer on its manual clock with the "SFX" pool and the script
// engine for one test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/threads/threadPool.h"
#include "sfx/sfxDevice.h"
#include "sfx/sfxInternal.h"
#include "sfx/sfxStream.h"
#include "sfx/sfxTestSupport.h"
#include "shim/audiomix/audioMixer.h"

namespace test
{
/// 16-bit samples whose value is 1000 × (1 + the whole second they lie in),
/// so that the mix tells which second of the sound plays.
class StepStream : public SilentStream
{
public:
    StepStream(std::uint32_t channels, std::uint32_t rate, std::uint32_t seconds)
        : SilentStream(
              SFXFormat(static_cast<std::uint8_t>(channels), static_cast<std::uint8_t>(16 * channels), rate),
              rate * seconds)
    {
    }

    static float valueOfSecond(std::uint32_t second) { return 1000.0f * (1 + second) / 32768.0f; }

    std::uint32_t read(std::uint8_t* buffer, std::uint32_t count) override
    {
        const std::uint32_t bytes = SilentStream::read(buffer, count);
        const SFXFormat& format = getFormat();
        const std::uint32_t frameBytes = format.getBytesPerSample();
        for (std::uint32_t i = 0; i < bytes / frameBytes; ++i, ++mPosition)
        {
            const auto value =
                static_cast<std::int16_t>(1000 * (1 + mPosition / format.getSamplesPerSecond()));
            for (std::uint32_t c = 0; c < format.getChannels(); ++c)
                std::memcpy(buffer + i * frameBytes + c * 2, &value, 2);
        }
        return bytes;
    }
    void reset() override
    {
        SilentStream::reset();
        mPosition = 0;
    }

private:
    std::uint32_t mPosition = 0;
};

class SFXMixerFixture : public ::testing::Test
{
protected:
    SFXMixerFixture()
    {
        mSavedForce = ThreadPool::sForceAllMainThread;
        ThreadPool::sForceAllMainThread = true;
        SFXInternal::setThreadPool(&mPool);
        AudioMix::Mixer::setManualClock(true);
    }
    ~SFXMixerFixture() override
    {
        mPool.flushWorkItems();
        SFXInternal::setThreadPool(nullptr);
        ThreadPool::sForceAllMainThread = mSavedForce;
        AudioMix::Mixer::setManualClock(false);
    }

    /// A description the fixture keeps: packets of one second.
    SFXDescription* description(bool streaming, bool is3D = false, bool looping = false)
    {
        mDescriptions.push_back(std::make_unique<SFXDescription>());
        SFXDescription* made = mDescriptions.back().get();
        made->mIsStreaming = streaming;
        made->mIs3D = is3D;
        made->mIsLooping = looping;
        made->mStreamPacketSize = 1;
        return made;
    }

    /// Runs device updates until the buffer is ready; false after 10 s.
    static bool waitReady(SFXDevice& device, SFXBuffer* buffer)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!buffer->isReady() && std::chrono::steady_clock::now() < deadline)
        {
            device.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return buffer->isReady();
    }

    /// Mixes frames of the newest mixer's output.
    static std::vector<float> render(std::uint32_t frames)
    {
        std::vector<float> out(std::size_t(frames) * 2);
        if (AudioMix::Mixer* mixer = AudioMix::Mixer::latest())
            mixer->render(out.data(), frames);
        return out;
    }

    SFXScriptFixture mScript;
    ThreadPool mPool{"SFX", 1};
    bool mSavedForce = false;
    std::vector<std::unique_ptr<SFXDescription>> mDescriptions;
};
} // namespace test
