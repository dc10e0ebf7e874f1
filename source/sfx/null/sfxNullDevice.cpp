// The null provider, device, buffer and voice, and the "SFXNull" module.
#include "sfx/null/sfxNullDevice.h"

#include <algorithm>

#include "core/module.h"

namespace
{
/// The fewest voices a null device offers.
constexpr std::int32_t kMinVoices = 8;
} // namespace

void SFXNullProvider::init()
{
    addToList(this);
    // The record is made once: a later init finds the list filled and adds no duplicate.
    if (!mDeviceInfo.empty())
        return;
    auto* info = new SFXDeviceInfo;
    info->name = "SFX Null Device";
    info->driver = "Null";
    info->hasHardware = false;
    info->maxBuffers = kMinVoices;
    mDeviceInfo.push_back(info);
}

SFXDevice* SFXNullProvider::createDevice(const String& deviceName, bool useHardware, std::int32_t maxBuffers)
{
    SFXDeviceInfo* info = lookupDevice(deviceName);
    if (!info)
        return nullptr;
    // The record's own name is passed on, since an empty deviceName finds it too. A request for 4
    // voices is raised to 8; one for 32 stays 32.
    return new SFXNullDevice(info->name, this, useHardware, std::max(maxBuffers, kMinVoices));
}

SFXNullBuffer::SFXNullBuffer(const SFXStreamRef& stream, SFXDescription* description)
    : SFXBuffer(stream, description, false)
{
}

// Takes over the packets and destroys them unplayed, so the caller must not use them afterwards.
// The array itself is not freed.
void SFXNullBuffer::write(SFXInternal::SFXStreamPacket* const* packets, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        SFXInternal::SFXStreamPacket::destroy(packets[i]);
}

SFXStatus SFXNullVoice::_deviceStatus() const
{
    const SFXBuffer* buffer = getBuffer();
    // Expiry is found here, before the state is read. A paused voice is left alone, and a started,
    // non-looping voice without a buffer stops at once.
    if (!mIsLooping && mPlayTimer.isStarted() && !mPlayTimer.isPaused() &&
        (!buffer || mPlayTimer.getPosition() >= buffer->getDuration()))
        mPlayTimer.stop();
    if (mPlayTimer.isPaused())
        return SFXStatusPaused;
    if (!mPlayTimer.isStarted())
        return SFXStatusStopped;
    return SFXStatusPlaying;
}

void SFXNullVoice::_seekSample(std::uint32_t sample)
{
    const SFXBuffer* buffer = getBuffer();
    const std::uint32_t rate = buffer ? buffer->getFormat().getSamplesPerSecond() : 0;
    // The product needs 64 bits: 32 would overflow from sample 4,294,968, about 97 seconds at
    // 44,100 Hz. At that rate sample 22,050 gives 500 ms; fractions of a millisecond are dropped.
    if (rate)
        mPlayTimer.setPosition(static_cast<std::uint32_t>(std::uint64_t(sample) * 1000u / rate));
}

std::uint32_t SFXNullVoice::_tellSample() const
{
    const SFXBuffer* buffer = getBuffer();
    if (!buffer)
        return 0;
    const std::uint64_t bytes = buffer->getFormat().getBytesPerSample();
    if (bytes == 0)
        return 0;
    const std::uint64_t ms = mPlayTimer.getPosition();
    // The inverse of _seekSample: at 44,100 Hz and 4 bytes per sample, 500 ms gives 88,200 bytes
    // and so 22,050 samples. Nothing wraps the result, so a looping voice counts on past its
    // buffer's length.
    const std::uint64_t played = buffer->getFormat().getSamplesPerSecond() * bytes * ms / 1000u / bytes;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(played, 0xFFFFFFFFu));
}

SFXStatus SFXNullVoice::play(bool looping)
{
    mIsLooping = looping;
    mPlayTimer.start();
    setStatusWord(SFXStatusPlaying);
    return SFXStatusPlaying;
}

SFXBuffer* SFXNullDevice::createBuffer(const SFXStreamRef& stream, SFXDescription* description)
{
    auto* buffer = new SFXNullBuffer(stream, description);
    // No sample data will arrive to make the buffer ready, so its state is set here before the
    // device takes it.
    buffer->setStatus(SFXBuffer::Ready);
    addBuffer(buffer);
    return buffer;
}

SFXVoice* SFXNullDevice::createVoice(bool, SFXBuffer* buffer)
{
    if (std::int32_t(getVoiceCount()) >= getMaxBuffers())
        return nullptr;
    auto* voice = new SFXNullVoice(buffer);
    addVoice(voice);
    return voice;
}

namespace _SFXNull
{
struct _ModuleInst final : Module
{
    Dependency mBeforeSFX{this, ModeInitialize, Dependency::DependencyBefore, "SFX"};
    Dependency mAfterSFX{this, ModeShutdown, Dependency::DependencyAfter, "SFX"};

    const char* getName() const override { return "SFXNull"; }
    void initialize() override { mProvider = new SFXNullProvider; }
    void shutdown() override
    {
        delete mProvider;
        mProvider = nullptr;
    }

    SFXNullProvider* mProvider = nullptr;
} gInstance;
} // namespace _SFXNull
