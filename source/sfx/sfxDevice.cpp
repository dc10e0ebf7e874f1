// Buffer and voice bookkeeping of the device base, its per-frame update and
// its teardown.
#include "sfx/sfxDevice.h"

#include <chrono>
#include <thread>

#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleVariables.h"
#include "sfx/sfxInternal.h"
#include "sfx/sfxVoice.h"

namespace
{
constexpr const char* BufferCountName = "SFX::Device::numBuffers";
constexpr const char* VoiceCountName = "SFX::Device::numVoices";
constexpr const char* BufferBytesName = "SFX::Device::numBufferBytes";

/// Per-frame budget of the main thread's update pass.
constexpr std::int32_t UpdateBudgetMs = 512;

void unbindCounter(const char* name)
{
    String global = "$";
    global += name;
    Con::removeVariable(global.c_str());
}

using VoiceSignal = Signal<void(SFXVoice*)>;
using BufferSignal = Signal<void(SFXBuffer*)>;
using BufferStatusSignal = Signal<void(SFXBuffer*, SFXBuffer::Status)>;
} // namespace

SFXDevice::SFXDevice(const String& name, SFXProvider* provider, bool useHardware, std::int32_t maxBuffers)
    : mName(name), mProvider(provider), mUseHardware(useHardware), mMaxBuffers(maxBuffers)
{
    SFXBuffer::destroyedSignal.subscribe(
        BufferSignal::DelegateSig::fromMethod<&SFXDevice::removeBuffer>(this), 0.5f);
    SFXVoice::destroyedSignal.subscribe(VoiceSignal::DelegateSig::fromMethod<&SFXDevice::removeVoice>(this),
                                        0.5f);
    // The console type reads the counters as 32-bit integers.
    Con::addVariable(BufferCountName, TypeS32, &mNumBuffers);
    Con::addVariable(VoiceCountName, TypeS32, &mNumVoices);
    Con::addVariable(BufferBytesName, TypeS32, &mNumBufferBytes);
}

SFXDevice::~SFXDevice()
{
    unbindCounter(BufferCountName);
    unbindCounter(VoiceCountName);
    unbindCounter(BufferBytesName);
    releaseAll();
}

SFXBuffer* SFXDevice::createBuffer(const String&, SFXDescription*)
{
    return nullptr;
}

void SFXDevice::addBuffer(SFXBuffer* buffer)
{
    const std::uint32_t bytes = buffer->memoryUsed();
    mBuffers.push_back(buffer);
    mBufferBytes.push_back(bytes);
    ++mNumBuffers;
    mNumBufferBytes += bytes;
    if (buffer->getStatus() == SFXBuffer::Unloaded)
        buffer->load();
}

void SFXDevice::removeBuffer(SFXBuffer* buffer)
{
    for (std::uint32_t i = 0; i < mBuffers.size(); ++i)
    {
        if (mBuffers[i] != buffer)
            continue;
        mNumBufferBytes -= mBufferBytes[i];
        --mNumBuffers;
        mBuffers.erase(i);
        mBufferBytes.erase(i);
        return;
    }
}

void SFXDevice::addVoice(SFXVoice* voice)
{
    SFXBuffer* buffer = voice->getBuffer();
    // Linked before the buffer learns of its voice: from then on the update
    // thread may change the status (and so notify) at any moment.
    if (buffer)
        buffer->subscribeStatus(
            BufferStatusSignal::DelegateSig::fromMethod<&SFXVoice::_onBufferStatus>(voice), 0.5f);
    if (buffer && buffer->isUnique())
    {
        buffer->setUniqueVoice(voice);
        SFXInternal::wakeUpdateThread();
    }
    SFXVoice::createdSignal.notify(voice);
    mVoices.push_back(voice);
    ++mNumVoices;
}

void SFXDevice::removeVoice(SFXVoice* voice)
{
    for (std::uint32_t i = 0; i < mVoices.size(); ++i)
    {
        if (mVoices[i] != voice)
            continue;
        --mNumVoices;
        mVoices.erase(i);
        return;
    }
}

void SFXDevice::update()
{
    if (SFXInternal::updateThread().isNull())
        SFXInternal::getUpdateList()->process(UpdateBudgetMs);
    SFXInternal::deleteRetiredBuffers();
}

void SFXDevice::releaseAll()
{
    // From here on no other thread updates buffers.
    ThreadSafeRef<AsyncUpdateThread> thread = SFXInternal::updateThread();
    SFXInternal::updateThread() = ThreadSafeRef<AsyncUpdateThread>();
    if (!thread.isNull())
    {
        thread->stopRequested = 1;
        thread->triggerUpdate();
        thread->join();
        thread = ThreadSafeRef<AsyncUpdateThread>();
    }

    // A voice nobody counts goes now; a counted one (a streamed buffer's own)
    // goes with its last holder.
    SFXVoice::destroyedSignal.removeDelegate(
        VoiceSignal::DelegateSig::fromMethod<&SFXDevice::removeVoice>(this));
    Vector<SFXVoice*> voices = mVoices;
    mVoices.clear();
    for (SFXVoice* voice : voices)
    {
        if (voice->getRefCount() == 0)
            delete voice;
    }

    SFXBuffer::destroyedSignal.removeDelegate(
        BufferSignal::DelegateSig::fromMethod<&SFXDevice::removeBuffer>(this));
    Vector<SFXBuffer*> buffers = mBuffers;
    mBuffers.clear();
    mBufferBytes.clear();
    for (SFXBuffer* buffer : buffers)
    {
        if (!buffer->isDead())
            buffer->destroySelf();
    }

    // No read may stay queued behind a buffer about to be deleted.
    if (ThreadPool* pool = SFXInternal::getThreadPool())
    {
        while (pool->getNumPendingItems() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    SFXInternal::getUpdateList()->process(-1);
    SFXInternal::deleteRetiredBuffers();

    mNumBuffers = 0;
    mNumVoices = 0;
    mNumBufferBytes = 0;
}
