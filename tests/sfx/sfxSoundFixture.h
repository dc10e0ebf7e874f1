// The fixture of the tests of profiles, sounds, play lists and their
// controllers: the script engine, a mounted folder for sound files the
// tests write, the "SFX" pool running its reads at once, the WAV and Ogg
// readers, play timers on the virtual clock, the null provider and one
// that counts buffers asked for by file name, and the sound system; and
// play lists of a short sound with controllers made of them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "platform/platformTime.h"
#include "platform/threads/threadPool.h"
#include "sfx/media/sfxVorbisStream.h"
#include "sfx/media/sfxWavStream.h"
#include "sfx/null/sfxNullDevice.h"
#include "sfx/sfxController.h"
#include "sfx/sfxInternal.h"
#include "sfx/sfxPlayList.h"
#include "sfx/sfxProfile.h"
#include "sfx/sfxSound.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTestClips.h"
#include "sfx/sfxTestSupport.h"
#include "sim/netConnection.h"
#include "support/mountedFolder.h"

namespace test
{
inline std::uint32_t virtualTick()
{
    return Platform::getVirtualMilliseconds();
}

inline SFXStream* openWav(Stream* stream)
{
    return SFXWavStream::create(stream);
}

inline SFXStream* openVorbis(Stream* stream)
{
    return SFXVorbisStream::create(stream);
}

/// A null device that counts the buffers asked for by file name.
class FileCountingDevice : public SFXNullDevice
{
public:
    using SFXNullDevice::SFXNullDevice;
    SFXBuffer* createBuffer(const String& fileName, SFXDescription* description) override
    {
        ++fileBuffers;
        return SFXNullDevice::createBuffer(fileName, description);
    }
    using SFXNullDevice::createBuffer;
    int fileBuffers = 0;
};

class FileCountingProvider : public SFXProvider
{
public:
    FileCountingProvider() : SFXProvider("Counting") {}
    void init() override
    {
        auto* info = new SFXDeviceInfo;
        info->name = "Counting Device";
        mDeviceInfo.push_back(info);
        addToList(this);
    }
    SFXDevice* createDevice(const String&, bool useHardware, std::int32_t maxBuffers) override
    {
        return new FileCountingDevice("Counting Device", this, useHardware, maxBuffers);
    }
};

/// 16-bit mono silence of that many samples.
inline Bytes silence(std::uint32_t samples)
{
    return Bytes(samples * 2, 0);
}

class SFXSoundFixture : public ::testing::Test
{
protected:
    SFXScriptFixture mScript;
    MountedFolder mFolder{"sfxsounds"};
    ThreadPool mPool{"SFX", 1};
    bool mSavedForce = false;
    SFXNullProvider mNull;
    FileCountingProvider mCounting;

    SFXSoundFixture()
    {
        mSavedForce = ThreadPool::sForceAllMainThread;
        ThreadPool::sForceAllMainThread = true;
        SFXInternal::setThreadPool(&mPool);
        SFXFileStream::registerExtension(".wav", &openWav);
        SFXFileStream::registerExtension(".ogg", &openVorbis);
        SFXPlayClock::setTickFunction(&virtualTick);
        mNull.init();
        mCounting.init();
        SFXSystem::init();
    }
    ~SFXSoundFixture() override
    {
        SFXSystem::destroy();
        SFXPlayClock::setTickFunction(nullptr);
        SFXFileStream::unregisterExtension(".wav");
        SFXFileStream::unregisterExtension(".ogg");
        mPool.flushWorkItems();
        SFXInternal::setThreadPool(nullptr);
        ThreadPool::sForceAllMainThread = mSavedForce;
        NetConnection::setFilesWereDownloaded(false);
    }

    static SFXSystem& system() { return *SFXSystem::getSingleton(); }

    void writeWav(const std::string& name, std::uint32_t samples, std::uint32_t rate = 44100)
    {
        const Bytes wav = wavFile(1, 16, rate, silence(samples));
        mFolder.write(name, std::string(wav.begin(), wav.end()));
    }

    static SFXProfile* profile(const std::string& name, const std::string& fields)
    {
        return scriptObject<SFXProfile>("new SFXProfile(" + name + ") { " + fields + " };", name.c_str());
    }

    SFXSound* sound(SFXProfile* profile) { return dynamic_cast<SFXSound*>(system().createSource(profile)); }
};

/// Play lists of a 100 ms sound on the null device.
class SFXPlayListFixture : public SFXSoundFixture
{
protected:
    SFXPlayListFixture()
    {
        writeWav("slot.wav", 4410); // 100 ms
        Con::evaluateText(
            "new SFXDescription(ListDesc); new SFXDescription(LoopDesc) { isLooping = true; };");
    }

    SFXPlayList* list(const std::string& name, const std::string& fields)
    {
        if (!Sim::lookupObject("SlotSound"))
            profile("SlotSound", "description = ListDesc; filename = \"sfxsounds:/slot\";");
        return scriptObject<SFXPlayList>(
            "new SFXPlayList(" + name + ") { description = ListDesc; " + fields + " };", name.c_str());
    }

    /// A controller of a new list on the null device, played and updated once.
    SFXController* playedOnce(const std::string& name, const std::string& fields)
    {
        if (!system().getDevice() && !system().createDevice("Null", "", false, 8))
            return nullptr;
        SFXPlayList* playList = list(name, fields);
        auto* controller = playList ? dynamic_cast<SFXController*>(system().createSource(playList)) : nullptr;
        if (!controller)
            return nullptr;
        controller->play(0.0f);
        controller->update();
        return controller;
    }

    static std::vector<SFXController::EOp> ops(const SFXController& controller)
    {
        std::vector<SFXController::EOp> result;
        for (const SFXController::Insn& insn : controller.getInstructions())
            result.push_back(insn.mOpcode);
        return result;
    }
};
} // namespace test
