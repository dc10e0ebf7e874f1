// Helpers of the sound tests: a running kernel with the script engine for
// the length of one test, field access by script text, a device of the
// tests' own with its buffers, voices and a silent stream, and fixtures
// that run the "SFX" pool's reads on its workers or at once.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "core/strings/stringTable.h"
#include "platform/threads/threadPool.h"
#include "sfx/sfxBuffer.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxDevice.h"
#include "sfx/sfxInternal.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxVoice.h"

namespace test
{
class SFXScriptFixture
{
public:
    SFXScriptFixture()
    {
        Con::initScriptEngine();
        Sim::init();
    }
    ~SFXScriptFixture()
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }
    SFXScriptFixture(const SFXScriptFixture&) = delete;
    SFXScriptFixture& operator=(const SFXScriptFixture&) = delete;
};

/// The text of a field of the object, as script reads it.
inline std::string fieldText(SimObject* object, const char* field, const char* index = nullptr)
{
    const char* text = object->getDataField(StringTable::get().insert(field), index);
    return text ? text : "";
}

inline float fieldFloat(SimObject* object, const char* field, const char* index = nullptr)
{
    return std::strtof(fieldText(object, field, index).c_str(), nullptr);
}

/// Evaluates script and returns the object of that name (null when none).
template <class T>
T* scriptObject(const std::string& script, const char* name)
{
    Con::evaluateText(script.c_str());
    return dynamic_cast<T*>(Sim::lookupObject(name));
}

/// A registered plain source of that name (a group of sources), with a
/// description of its own named "<name>Desc" made of the field text.
inline SFXSource* plainSource(const std::string& name, const std::string& fields = "")
{
    Con::evaluateText(("new SFXDescription(" + name + "Desc) { " + fields + " }; new SFXSource(" + name +
                       ") { description = " + name + "Desc; };")
                          .c_str());
    return dynamic_cast<SFXSource*>(Sim::lookupObject(name.c_str()));
}

/// Zero samples of a given format and count.
class SilentStream : public SFXStream
{
public:
    SilentStream(const SFXFormat& format, std::uint32_t samples) : mFormat(format), mSamples(samples) {}

    std::uint32_t read(std::uint8_t* buffer, std::uint32_t count) override
    {
        const std::uint32_t bytesPerSample = std::max(mFormat.getBytesPerSample(), 1u);
        const std::uint32_t now = std::min(count / bytesPerSample, mSamples - mPosition);
        std::memset(buffer, 0, now * bytesPerSample);
        mPosition += now;
        return now * bytesPerSample;
    }
    void reset() override { mPosition = 0; }
    const SFXFormat& getFormat() const override { return mFormat; }
    std::uint32_t getSampleCount() const override { return mSamples; }
    std::uint32_t getDataLength() const override { return mSamples * mFormat.getBytesPerSample(); }
    std::uint32_t getDuration() const override { return mFormat.getDuration(mSamples); }
    bool isEOS() const override { return mPosition >= mSamples; }

private:
    SFXFormat mFormat;
    std::uint32_t mSamples;
    std::uint32_t mPosition = 0;
};

/// Counts what reaches the device and frees the packets.
class TestBuffer : public SFXBuffer
{
public:
    TestBuffer(const SFXStreamRef& stream, SFXDescription* description, std::uint32_t bytes,
               bool createStreamState = true)
        : SFXBuffer(stream, description, createStreamState), mBytes(bytes)
    {
    }

    void write(SFXInternal::SFXStreamPacket* const* packets, std::uint32_t count) override
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            lastIndex = packets[i]->index;
            SFXInternal::SFXStreamPacket::destroy(packets[i]);
            ++writes;
        }
    }
    void flush() override { ++flushes; }
    std::uint32_t memoryUsed() const override { return mBytes; }

    std::atomic<std::uint32_t> writes{0};
    std::atomic<std::uint32_t> flushes{0};
    std::atomic<std::uint32_t> lastIndex{0};

private:
    std::uint32_t mBytes;
};

/// A voice over a device of the test's own: its output operations are
/// counted, the played samples are what the test sets (or what a seek
/// moved them to), and the device reports the state the last output
/// operation left.
class TestVoice : public SFXVoice
{
public:
    explicit TestVoice(SFXBuffer* buffer, std::uint32_t offset = 0) : SFXVoice(buffer) { mOffset = offset; }

    SFXStatus _deviceStatus() const override { return deviceStatus.load(); }
    void _stop() override
    {
        ++stops;
        position = 0;
        deviceStatus = SFXStatusStopped;
    }
    void _play() override
    {
        ++plays;
        deviceStatus = SFXStatusPlaying;
    }
    void _pause() override
    {
        ++pauses;
        deviceStatus = SFXStatusPaused;
    }
    void _seekSample(std::uint32_t sample) override
    {
        ++seeks;
        position = sample;
    }
    std::uint32_t _tellSample() const override { return position.load(); }
    void _onBufferStatus(SFXBuffer* buffer, SFXBuffer::Status status) override
    {
        SFXVoice::_onBufferStatus(buffer, status);
        lastStatus = status;
    }
    void setTransform(const MatrixF&) override {}
    void setVelocity(const Point3F&) override {}
    void setMinMaxDistance(float, float) override {}
    void setVolume(float) override {}
    void setPitch(float) override {}
    void setCone(float, float, float) override {}

    std::atomic<std::uint32_t> position{0};
    std::atomic<SFXBuffer::Status> lastStatus{SFXBuffer::Unloaded};
    std::atomic<SFXStatus> deviceStatus{SFXStatusStopped};
    std::atomic<std::uint32_t> plays{0};
    std::atomic<std::uint32_t> pauses{0};
    std::atomic<std::uint32_t> stops{0};
    std::atomic<std::uint32_t> seeks{0};
};

class TestDevice : public SFXDevice
{
public:
    TestDevice() : SFXDevice("TestDevice", nullptr, false, 16) {}

    SFXBuffer* createBuffer(const SFXStreamRef& stream, SFXDescription* description) override
    {
        auto* buffer = new TestBuffer(stream, description, nextBufferBytes);
        if (!buffer->isValid())
        {
            delete buffer;
            return nullptr;
        }
        addBuffer(buffer);
        return buffer;
    }
    using SFXDevice::createBuffer;
    SFXVoice* createVoice(bool, SFXBuffer* buffer) override
    {
        auto* voice = new TestVoice(buffer);
        addVoice(voice);
        return voice;
    }

    /// Lists a buffer made elsewhere, as a back-end does.
    void adopt(SFXBuffer* buffer) { addBuffer(buffer); }

    std::uint32_t nextBufferBytes = 0;
};

/// Where the "SFX" pool's reads run: on its workers, or each at once on the
/// thread that queues it ($_forceAllMainThread).
enum class SFXReadMode
{
    Pool,
    MainThread,
};

inline std::string sfxReadModeName(const ::testing::TestParamInfo<SFXReadMode>& param)
{
    return param.param == SFXReadMode::Pool ? "Pool" : "MainThread";
}

/// Installs the "SFX" pool for one test in the parameter's mode; the pool's
/// work is flushed and the mode restored afterwards.
class SFXPoolTest : public ::testing::TestWithParam<SFXReadMode>
{
protected:
    SFXPoolTest()
    {
        mSavedForce = ThreadPool::sForceAllMainThread;
        ThreadPool::sForceAllMainThread = GetParam() == SFXReadMode::MainThread;
        SFXInternal::setThreadPool(&mPool);
    }
    ~SFXPoolTest() override
    {
        mPool.flushWorkItems();
        SFXInternal::setThreadPool(nullptr);
        ThreadPool::sForceAllMainThread = mSavedForce;
    }

    ThreadPool mPool{"SFX", 2};
    bool mSavedForce = false;
};

/// The pool, the script engine and a TestDevice, deleted first.
class SFXDeviceTest : public SFXPoolTest
{
protected:
    ~SFXDeviceTest() override { mDevice.reset(); }

    /// A description the fixture keeps: packets of one second.
    SFXDescription* description(bool streaming, bool looping = false, std::int32_t readAhead = 3)
    {
        auto owned = std::make_unique<SFXDescription>();
        owned->mIsStreaming = streaming;
        owned->mIsLooping = looping;
        owned->mStreamPacketSize = 1;
        owned->mStreamReadAhead = readAhead;
        mDescriptions.push_back(std::move(owned));
        return mDescriptions.back().get();
    }

    /// Runs device updates until done() holds; false after 10 s.
    template <class Done>
    bool pumpUntil(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            mDevice->update();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    SFXScriptFixture mScript;
    std::unique_ptr<TestDevice> mDevice = std::make_unique<TestDevice>();
    std::vector<std::unique_ptr<SFXDescription>> mDescriptions;
};
} // namespace test
