// The DirectSound provider, device, buffer and voice, and the "DirectSound"
// module.
#include "sfx/dsound/sfxDSDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "core/module.h"
#include "core/strings/unicode.h"
#include "platform/threads/threadPool.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxInternal.h"

namespace
{
/// The fewest voices a device offers when asked for its own limit.
constexpr std::int32_t kMinVoices = 8;
// The base flags SFXDSBuffer::createBuffer chooses between by mIs3D, before it adds where the
// buffer lives and, for streams, position notification.
constexpr DWORD kFlags3D = 0x380B2;
constexpr DWORD kFlags2D = 0x180E2;

// Takes the pointer by reference and clears it, so a second release does nothing and an object
// that was never created is accepted. This lets the destructors run on half-built objects.
template <class T>
void release(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// The converter returns an array made with new[], which is copied into the String and deleted
// here. Null text and a failed conversion both give an empty string.
String fromWide(const WCHAR* text)
{
    if (!text)
        return String();
    char* converted = utf16ToNewUtf8(text);
    String result(converted ? converted : "");
    delete[] converted;
    return result;
}

// Reads a console variable as a positive decimal number. An unset or empty variable, zero, a
// negative number or text without leading digits gives the fallback: "48000" is 48000, "-5" and
// "high" are not taken.
std::uint32_t variableOr(const char* name, std::uint32_t fallback)
{
    const char* text = Con::getVariableText(name);
    if (!text || !*text)
        return fallback;
    const long value = std::strtol(text, nullptr, 10);
    return value > 0 && value <= 0x7FFFFFFF ? static_cast<std::uint32_t>(value) : fallback;
}

// The callback of the notification positions set in createBuffer. It only wakes the update thread,
// so the refill does not run inside DirectSound's call; the context is null there and ignored.
void signalUpdateThread(void*)
{
    SFXInternal::wakeUpdateThread();
}

// Stereo at 16 bits a channel and 44100 Hz gives frames of 2 * 16 / 8 = 4 bytes and 176400 bytes a
// second. The zeroed structure leaves cbSize at 0: plain PCM has no extra data.
WAVEFORMATEX pcmFormat(std::uint32_t channels, std::uint32_t bitsPerChannel, std::uint32_t rate)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = static_cast<WORD>(bitsPerChannel);
    format.nBlockAlign = static_cast<WORD>(channels * bitsPerChannel / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}
} // namespace

// Turns a linear volume into DirectSound's attenuation, where 0 is full level and DSBVOLUME_MIN is
// silence. A volume of 0.5 gives -602 and 0.1 gives -2000; anything above 1 is held at 0, as
// DirectSound cannot amplify.
LONG sfxDSAttenuation(float volume)
{
    // Written as a negation so that NaN ends here too, along with zero and negative volumes,
    // before the division and the logarithm.
    if (!(volume > 0.0f))
        return DSBVOLUME_MIN;
    // Hundredths of a decibel: the same volume is heard at the same level
    // here as on the other devices.
    const double attenuation = std::trunc(-2000.0 * std::log10(1.0 / volume));
    if (attenuation > 0.0)
        return 0;
    if (attenuation < DSBVOLUME_MIN)
        return DSBVOLUME_MIN;
    return static_cast<LONG>(attenuation);
}

// Provider.

void SFXDSProvider::init()
{
    // The library is loaded and bound once; a later call skips to listing the devices again. After
    // a failed load mLoaded stays false, so the next call tries again.
    if (!mLoaded)
    {
        mLibrary = Platform::loadLibrary("dsound.dll");
        bool bound = !mLibrary.isNull();
        // Binding goes on after a failure, so the log names each function that is missing, while
        // bound remembers that one was.
        const auto bind = [&](const char* name) -> void*
        {
            void* address = mLibrary.isNull() ? nullptr : mLibrary->bind(name);
            if (!address)
            {
                Con::warnLine("DSound Loader: DLL bind failed for %s", name);
                bound = false;
            }
            return address;
        };
        mEnumerateA = reinterpret_cast<DirectSoundEnumerateAFunction>(bind("DirectSoundEnumerateA"));
        mEnumerateW = reinterpret_cast<DirectSoundEnumerateWFunction>(bind("DirectSoundEnumerateW"));
        mCreate = reinterpret_cast<DirectSoundCreate8Function>(bind("DirectSoundCreate8"));
        // A machine without the library runs with the other providers.
        if (!bound)
        {
            Con::errorLine("DirectSound failed to load.");
            mLibrary = nullptr;
            return;
        }
        mLoaded = true;
    }
    // The infos of an earlier run go first, or devices would be listed twice. The provider owns
    // them, so pointers to them do not survive another init.
    for (SFXDeviceInfo* info : mDeviceInfo)
        delete info;
    mDeviceInfo.clear();
    if (mEnumerateW(&SFXDSProvider::enumerate, this) != DS_OK)
    {
        Con::errorLine("SFXDSProvider - Device enumeration failed!");
        return;
    }
    if (mDeviceInfo.empty())
    {
        Con::errorLine("SFXDSProvider - No valid devices found!");
        return;
    }
    // Reached only with at least one usable device, so a provider that has nothing to offer does
    // not appear in the list.
    addToList(this);
}

// Called by DirectSound once for each device, with the provider as context. The device is opened
// briefly to read its capabilities; one that cannot be opened or asked is left out. Every path
// returns 1, since 0 would end the enumeration and hide the devices after it.
BOOL SFXDSProvider::enumerate(GUID* guid, const WCHAR* description, const WCHAR* module, void* context)
{
    auto* provider = static_cast<SFXDSProvider*>(context);
    IDirectSound8* directSound = nullptr;
    if (provider->mCreate(guid, &directSound, nullptr) != DS_OK || !directSound)
        return 1;
    auto* info = new DSDeviceInfo;
    // DirectSound requires the structure's size to be filled in before GetCaps.
    info->caps.dwSize = sizeof(DSCAPS);
    const HRESULT caps = directSound->GetCaps(&info->caps);
    directSound->Release();
    if (caps != DS_OK)
    {
        delete info;
        return 1;
    }
    info->name = fromWide(description);
    info->driver = fromWide(module);
    info->hasHardware = info->caps.dwMaxHw3DAllBuffers > 0;
    // The limit keeps a very large unsigned count from turning negative, which the device's
    // constructor would not expect.
    info->maxBuffers = static_cast<std::int32_t>(std::min<DWORD>(info->caps.dwMaxHw3DAllBuffers, 0x7FFFFFFF));
    // The default device comes with a null guid. For the others the value is copied, as the
    // pointer is good only during the callback, and guid then points to the copy inside the info.
    if (guid)
    {
        info->guidStorage = *guid;
        info->guid = &info->guidStorage;
    }
    provider->mDeviceInfo.push_back(info);
    return 1;
}

// The new device is the caller's to delete. Null means an unknown name or a failed start; the
// deletion then relies on the destructor accepting a device whose setup stopped at any step.
SFXDevice* SFXDSProvider::createDevice(const String& deviceName, bool useHardware, std::int32_t maxBuffers)
{
    auto* info = dynamic_cast<DSDeviceInfo*>(lookupDevice(deviceName));
    if (!info || !mCreate)
        return nullptr;
    auto* device = new SFXDSDevice(this, info, useHardware, maxBuffers);
    if (!device->initialize())
    {
        delete device;
        return nullptr;
    }
    return device;
}

// Device.

SFXDSDevice::SFXDSDevice(SFXDSProvider* provider, const SFXDSProvider::DSDeviceInfo* info, bool useHardware,
                         std::int32_t maxBuffers)
    : SFXDevice(info->name, provider, useHardware && info->caps.dwMaxHw3DAllBuffers != 0,
                maxBuffers < 0 ? std::max<std::int32_t>(kMinVoices, info->maxBuffers) : maxBuffers),
      mDSProvider(provider), mGuid(info->guid)
{
}

// Does the work that can fail, kept out of the constructor so that failure can be returned. mGuid
// points into the provider's info, which must therefore still exist here. Objects made before a
// failure stay in their members for the destructor.
bool SFXDSDevice::initialize()
{
    if (mDSProvider->getCreate()(mGuid, &mDirectSound, nullptr) != DS_OK || !mDirectSound)
    {
        Con::errorLine("SFXDSDevice::SFXDSDevice() - DirectSoundCreate8 failed");
        return false;
    }
    // The platform's main window: the mixer plays for the whole process.
    if (mDirectSound->SetCooperativeLevel(nullptr, DSSCL_PRIORITY) != DS_OK)
    {
        Con::errorLine("SFXDSDevice::SFXDSDevice() - SetCooperativeLevel failed");
        return false;
    }
    // A primary buffer must be described without size or format, which the zeroed structure
    // ensures; the format follows in SetFormat, which needs the priority level set above.
    // DSBCAPS_CTRL3D is what makes the listener available on it.
    DSBUFFERDESC primary{};
    primary.dwSize = sizeof(DSBUFFERDESC);
    primary.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    if (mDirectSound->CreateSoundBuffer(&primary, &mPrimary, nullptr) != DS_OK || !mPrimary)
    {
        Con::errorLine("SFXDSDevice::SFXDSDevice - Creating primary sound buffer failed");
        return false;
    }
    // The bitrate is bits a channel: the defaults give stereo frames of 32 / 4 = 8 bytes and
    // 352800 bytes a second.
    const std::uint32_t frequency = variableOr("$pref::SFX::frequency", 44100);
    const std::uint32_t bitrate = variableOr("$pref::SFX::bitrate", 32);
    WAVEFORMATEX format = pcmFormat(2, bitrate, frequency);
    format.nBlockAlign = static_cast<WORD>(bitrate / 4);
    format.nAvgBytesPerSec = frequency * format.nBlockAlign;
    if (mPrimary->SetFormat(&format) != DS_OK)
    {
        Con::errorLine("SFXDSDevice::SFXDSDevice() - Setting format of primary buffer failed");
        return false;
    }
    // A missing listener is reported but not fatal. The device then plays without 3D placement,
    // and each use of mListener tests for null.
    void* listener = nullptr;
    if (mPrimary->QueryInterface(IID_IDirectSound3DListener, &listener) == DS_OK && listener)
        mListener = static_cast<IDirectSound3DListener*>(listener);
    else
        Con::errorLine("SFXDSDevice::SFXDevice() - Querying the listener interface failed!");
    mCaps.dwSize = sizeof(DSCAPS);
    mDirectSound->GetCaps(&mCaps);
    // When all work is forced onto the main thread, no update thread exists, and createBuffer then
    // sets no notification positions.
    if (!ThreadPool::sForceAllMainThread)
    {
        ThreadSafeRef<AsyncUpdateThread> thread(
            new AsyncUpdateThread("DirectSound Update Thread", SFXInternal::getUpdateList()));
        // The thread goes into the shared slot that createBuffer reads to decide whether a stream
        // gets notifications, so it must be there before the first streaming buffer.
        SFXInternal::updateThread() = thread;
        thread->start();
    }
    return true;
}

SFXDSDevice::~SFXDSDevice()
{
    release(mListener);
    release(mPrimary);
    // The shared teardown stops the update thread and deletes the voices
    // and buffers, which release their DirectSound objects first.
    releaseAll();
    release(mDirectSound);
}

// Builds the buffer in two steps, since only createBuffer can report failure. The device keeps
// track of it only once it works.
SFXBuffer* SFXDSDevice::createBuffer(const SFXStreamRef& stream, SFXDescription* description)
{
    auto* buffer = new SFXDSBuffer(mDirectSound, stream, description, getUseHardware());
    if (!buffer->createBuffer())
    {
        // The format belongs to the buffer, so it is logged before destroySelf.
        const SFXFormat& format = buffer->getFormat();
        Con::errorLine(
            "SFXDSDevice::createBuffer - DirectSound made no buffer for %u channels, %u bits a frame",
            unsigned(format.getChannels()), unsigned(format.getBitsPerSample()));
        buffer->destroySelf();
        return nullptr;
    }
    addBuffer(buffer);
    return buffer;
}

// Null comes back for a buffer of another device type, at the voice limit, or when DirectSound
// gives no buffer. With a limit of 8, the ninth voice is refused.
SFXVoice* SFXDSDevice::createVoice(bool, SFXBuffer* buffer)
{
    auto* dsBuffer = dynamic_cast<SFXDSBuffer*>(buffer);
    if (!dsBuffer || std::int32_t(getVoiceCount()) >= getMaxBuffers())
        return nullptr;
    bool own = false;
    IDirectSoundBuffer8* voiceBuffer = dsBuffer->takeVoiceBuffer(own);
    if (!voiceBuffer)
        return nullptr;
    void* buffer3D = nullptr;
    // A buffer made without 3D control has no such interface. That is no error: the voice gets
    // null and ignores position, velocity, distance and cone.
    if (voiceBuffer->QueryInterface(IID_IDirectSound3DBuffer, &buffer3D) != DS_OK)
        buffer3D = nullptr;
    // The voice takes over both references obtained above and releases them in its destructor.
    auto* voice =
        new SFXDSVoice(this, dsBuffer, voiceBuffer, own, static_cast<IDirectSound3DBuffer*>(buffer3D));
    // The DirectSound buffer may have served an earlier voice or be a duplicate of one in use, and
    // would otherwise keep that one's volume and frequency.
    voice->setVolume(1.0f);
    voice->setPitch(1.0f);
    addVoice(voice);
    return voice;
}

void SFXDSDevice::setDistanceModel(SFXDistanceModel model)
{
    // DirectSound attenuates only its own (logarithmic) way: whoever asks
    // for the linear curve, a new device told the system's default included,
    // learns that it does not get it.
    if (model == SFXDistanceModelLinear)
        Con::errorLine("SFXDSDevice::setDistanceModel - 'linear' distance attenuation not supported by "
                       "DirectSound");
}

// Deferred, like the other listener settings here: nothing is heard until CommitDeferredSettings,
// which update calls, so changes take effect together and are computed once.
void SFXDSDevice::setDopplerFactor(float factor)
{
    if (mListener)
        mListener->SetDopplerFactor(factor, DS3D_DEFERRED);
}

void SFXDSDevice::setRolloffFactor(float factor)
{
    if (mListener)
        mListener->SetRolloffFactor(factor, DS3D_DEFERRED);
}

// There is one listener, so the index is ignored. The engine's z points up and DirectSound's y
// does, so y and z change places throughout: a position of (1, 2, 3) is passed as (1, 3, 2).
void SFXDSDevice::setListener(std::uint32_t, const SFXListenerProperties& listener)
{
    if (!mListener)
        return;
    const float* m = listener.transform.m;
    mListener->SetPosition(m[3], m[11], m[7], DS3D_DEFERRED);
    // The second column of the matrix is forward and the third is up. An unrotated listener gives
    // (0, 0, 1) and (0, 1, 0) after the exchange.
    mListener->SetOrientation(m[1], m[9], m[5], m[2], m[10], m[6], DS3D_DEFERRED);
    const Point3F& v = listener.velocity;
    mListener->SetVelocity(v.x, v.z, v.y, DS3D_DEFERRED);
}

void SFXDSDevice::update()
{
    // The base update comes first, so that the settings it defers are part of this commit. The
    // listener's commit covers the 3D buffers as well.
    SFXDevice::update();
    if (mListener)
        mListener->CommitDeferredSettings();
}

// Buffer.

SFXDSBuffer::SFXDSBuffer(IDirectSound8* directSound, const SFXStreamRef& stream, SFXDescription* description,
                         bool useHardware)
    : SFXWrapAroundBuffer(stream, description), mIs3D(description->mIs3D), mUseHardware(useHardware),
      mDirectSound(directSound)
{
    // The buffer keeps its own reference because takeVoiceBuffer duplicates through this object
    // later on.
    mDirectSound->AddRef();
}

SFXDSBuffer::~SFXDSBuffer()
{
    release(mBuffer);
    release(mDirectSound);
}

// Makes the DirectSound buffer and, for a stream, its wake-up positions. On false the caller
// destroys the object, and the destructor releases whatever was already made.
bool SFXDSBuffer::createBuffer()
{
    const SFXFormat& format = getFormat();
    if (format.getChannels() == 0)
        return false;
    // The format counts bits for a whole frame, DirectSound for one channel: 32 bits with 2
    // channels are 16 each. Zero channels were refused above, as they would divide by zero.
    const std::uint32_t bitsPerChannel = format.getBitsPerSample() / format.getChannels();
    WAVEFORMATEX wave = pcmFormat(format.getChannels(), bitsPerChannel, format.getSamplesPerSecond());
    DSBUFFERDESC description{};
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwFlags =
        (mUseHardware ? DSBCAPS_LOCHARDWARE : DSBCAPS_LOCSOFTWARE) | (mIs3D ? kFlags3D : kFlags2D);
    if (isStreaming())
        description.dwFlags |= DSBCAPS_CTRLPOSITIONNOTIFY;
    description.dwBufferBytes = getBufferSize();
    description.lpwfxFormat = &wave;
    // A 3D algorithm may be named only for a buffer with 3D control; the others must pass
    // GUID_NULL.
    description.guid3DAlgorithm = mIs3D ? DS3DALG_HRTF_FULL : GUID_NULL;

    IDirectSoundBuffer* created = nullptr;
    if (mDirectSound->CreateSoundBuffer(&description, &created, nullptr) != DS_OK || !created)
        return false;
    void* buffer8 = nullptr;
    const HRESULT query = created->QueryInterface(IID_IDirectSoundBuffer8, &buffer8);
    // The query added a reference of its own, so the first interface is let go whether it
    // succeeded or not.
    created->Release();
    if (query != DS_OK || !buffer8)
        return false;
    mBuffer = static_cast<IDirectSoundBuffer8*>(buffer8);

    if (isStreaming() && SFXInternal::updateThread())
    {
        void* notifyObject = nullptr;
        if (mBuffer->QueryInterface(IID_IDirectSoundNotify, &notifyObject) != DS_OK || !notifyObject)
            return false;
        auto* notify = static_cast<IDirectSoundNotify*>(notifyObject);
        // The ring is treated as three packets. Each position lies 5000 bytes past a packet's end,
        // when that packet has been played: a ring of 300000 bytes gives 105000, 205000 and,
        // wrapped round, 5000.
        const std::uint32_t packet = getBufferSize() / 3;
        const std::uint32_t size = getBufferSize();
        // The bytes of the whole sound, computed in 64 bits because the product soon outgrows 32.
        // The fourth position marks where the sound ends in the ring: 441000 bytes in a ring of
        // 300000 give 446000 % 300000 = 146000.
        const std::uint64_t data =
            std::uint64_t(getDuration()) * format.getBytesPerSample() * format.getSamplesPerSecond() / 1000u;
        DSBPOSITIONNOTIFY positions[4];
        for (std::uint32_t i = 0; i < 3; ++i)
            positions[i] = {static_cast<DWORD>((std::uint64_t(packet) * (i + 1) + 5000u) % size),
                            &signalUpdateThread, nullptr};
        positions[3] = {static_cast<DWORD>((data + 5000u) % size), &signalUpdateThread, nullptr};
        notify->SetNotificationPositions(4, positions);
        notify->Release();
    }
    return true;
}

// Lock returns two pieces when the range runs past the ring's end: 300 bytes at offset 900 of 1000
// are 100 at the end and 200 at the start. The second copy goes on in data where the first
// stopped.
bool SFXDSBuffer::copyData(std::uint32_t offset, const std::uint8_t* data, std::uint32_t length)
{
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    if (!mBuffer || mBuffer->Lock(offset, length, &first, &firstBytes, &second, &secondBytes, 0) != DS_OK)
        return false;
    std::memcpy(first, data, firstBytes);
    if (second)
        std::memcpy(second, data + firstBytes, std::min<DWORD>(secondBytes, length - firstBytes));
    // Unlock must get the same pointers and counts that Lock gave.
    return mBuffer->Unlock(first, firstBytes, second, secondBytes) == DS_OK;
}

void SFXDSBuffer::flush()
{
    SFXWrapAroundBuffer::flush();
    if (mBuffer)
        mBuffer->SetCurrentPosition(0);
}

// The first voice plays the buffer itself; while that one is held, others get duplicates, which
// share its sample memory but have their own cursor and settings. Either way the caller receives a
// reference to release. own tells it to call releaseOwn as well, so that a later voice can have
// the original.
IDirectSoundBuffer8* SFXDSBuffer::takeVoiceBuffer(bool& own)
{
    own = false;
    if (!mBuffer)
        return nullptr;
    if (!mHeld)
    {
        mHeld = true;
        own = true;
        mBuffer->AddRef();
        return mBuffer;
    }
    IDirectSoundBuffer* duplicate = nullptr;
    if (mDirectSound->DuplicateSoundBuffer(mBuffer, &duplicate) != DS_OK || !duplicate)
        return nullptr;
    void* buffer8 = nullptr;
    const HRESULT query = duplicate->QueryInterface(IID_IDirectSoundBuffer8, &buffer8);
    duplicate->Release();
    return query == DS_OK ? static_cast<IDirectSoundBuffer8*>(buffer8) : nullptr;
}

// Voice.

SFXDSVoice::SFXDSVoice(SFXDSDevice* device, SFXDSBuffer* buffer, IDirectSoundBuffer8* dsBuffer,
                       bool ownBuffer, IDirectSound3DBuffer* dsBuffer3D)
    : SFXVoice(buffer), mDevice(device), mDSBuffer(dsBuffer), mOwnBuffer(ownBuffer), mDSBuffer3D(dsBuffer3D)
{
}

SFXDSVoice::~SFXDSVoice()
{
    release(mDSBuffer3D);
    // The buffer object holds another reference to the original, so releasing alone would leave it
    // playing. A duplicate has no other holder here and ends with its last release.
    if (mOwnBuffer)
    {
        if (auto* buffer = dynamic_cast<SFXDSBuffer*>(getBuffer()))
            buffer->releaseOwn();
        mDSBuffer->Stop();
    }
    release(mDSBuffer);
}

// DirectSound knows only playing or not, so a paused voice also reads as stopped here.
SFXStatus SFXDSVoice::_deviceStatus() const
{
    DWORD status = 0;
    mDSBuffer->GetStatus(&status);
    return (status & DSBSTATUS_PLAYING) ? SFXStatusPlaying : SFXStatusStopped;
}

// Stop leaves the cursor where it is, so the rewind is what sets this apart from _pause, after
// which _play goes on from the same place.
void SFXDSVoice::_stop()
{
    mDSBuffer->Stop();
    mDSBuffer->SetCurrentPosition(0);
}

void SFXDSVoice::_play()
{
    mDSBuffer->Play(0, 0, mIsLooping ? DSBPLAY_LOOPING : 0);
}

void SFXDSVoice::_pause()
{
    mDSBuffer->Stop();
}

// DirectSound counts in bytes: sample 1000 with 4-byte frames is byte 4000.
void SFXDSVoice::_seekSample(std::uint32_t sample)
{
    const SFXBuffer* buffer = getBuffer();
    if (buffer)
        mDSBuffer->SetCurrentPosition(sample * buffer->getFormat().getBytesPerSample());
}

// The cursor tells only the place in the ring, so for a stream the position in the whole sound is
// worked out backwards from the bytes written so far.
std::uint32_t SFXDSVoice::_tellSample() const
{
    const auto* buffer = dynamic_cast<const SFXDSBuffer*>(getBuffer());
    if (!buffer)
        return 0;
    DWORD play = 0;
    mDSBuffer->GetCurrentPosition(&play, nullptr);
    const std::uint32_t size = buffer->getBufferSize();
    const std::uint32_t written = buffer->getWriteOffset();
    std::uint32_t position = play;
    if (size != 0)
    {
        if (written == 0)
            position = 0;
        else
        {
            // With 2300 bytes written to a ring of 1000, writing stands at 300. A cursor at 100
            // has 200 bytes ahead and is at 2100; one at 800 has 500 ahead, across the wrap, and
            // is at 1800.
            const std::uint32_t w = written % size;
            const std::uint32_t ahead = play < w ? w - play : w + size - play;
            position = written - ahead;
        }
    }
    const std::uint32_t bytes = buffer->getFormat().getBytesPerSample();
    return bytes ? position / bytes : 0;
}

SFXStatus SFXDSVoice::play(bool looping)
{
    // Settings made since the last update are committed now, or the sound would start at its old
    // place.
    if (mDSBuffer3D && mDevice->getListener())
        mDevice->getListener()->CommitDeferredSettings();
    const SFXBuffer* buffer = getBuffer();
    // A stream must run round its ring whatever the caller asked, or it would stop at the ring's
    // end. _play reads this flag, so it is set before the base call, which still gets the caller's
    // own wish.
    mIsLooping = (buffer && buffer->isStreaming()) || looping;
    return SFXVoice::play(looping);
}

// Exchanges y and z as setListener does; the cone points along the forward column. Takes effect at
// the next commit.
void SFXDSVoice::setTransform(const MatrixF& transform)
{
    if (!mDSBuffer3D)
        return;
    const float* m = transform.m;
    mDSBuffer3D->SetPosition(m[3], m[11], m[7], DS3D_DEFERRED);
    mDSBuffer3D->SetConeOrientation(m[1], m[9], m[5], DS3D_DEFERRED);
}

void SFXDSVoice::setVelocity(const Point3F& velocity)
{
    if (mDSBuffer3D)
        mDSBuffer3D->SetVelocity(velocity.x, velocity.z, velocity.y, DS3D_DEFERRED);
}

void SFXDSVoice::setMinMaxDistance(float minDistance, float maxDistance)
{
    if (!mDSBuffer3D)
        return;
    mDSBuffer3D->SetMinDistance(minDistance, DS3D_DEFERRED);
    mDSBuffer3D->SetMaxDistance(maxDistance, DS3D_DEFERRED);
}

// Applies at once, unlike the 3D settings, and to voices with and without 3D.
void SFXDSVoice::setVolume(float volume)
{
    mDSBuffer->SetVolume(sfxDSAttenuation(volume));
}

// Pitch scales the sample rate: 1.5 on 44100 Hz asks for 66150. The result is held to
// DirectSound's range of 100 to 200000, so a pitch of 0 plays at 100 Hz, as does one that is not
// finite.
void SFXDSVoice::setPitch(float pitch)
{
    const SFXBuffer* buffer = getBuffer();
    if (!buffer)
        return;
    const double frequency = std::floor(double(buffer->getFormat().getSamplesPerSecond()) * pitch);
    const double clamped = std::isfinite(frequency) ? std::clamp(frequency, 100.0, 200000.0) : 100.0;
    mDSBuffer->SetFrequency(static_cast<DWORD>(clamped));
}

void SFXDSVoice::setCone(float innerAngle, float outerAngle, float outerVolume)
{
    if (!mDSBuffer3D)
        return;
    // DirectSound takes whole degrees, so 45.7 becomes 45. An angle that is not finite becomes
    // 360, a cone open to all sides, and the clamp keeps negatives out of the unsigned conversion.
    const auto degrees = [](float angle)
    { return static_cast<DWORD>(std::isfinite(angle) ? std::clamp(angle, 0.0f, 360.0f) : 360.0f); };
    mDSBuffer3D->SetConeAngles(degrees(innerAngle), degrees(outerAngle), DS3D_DEFERRED);
    mDSBuffer3D->SetConeOutsideVolume(sfxDSAttenuation(outerVolume), DS3D_DEFERRED);
}

namespace _DirectSound
{
// Ties the provider's life to the sound system's: it is created before SFX initialises and deleted
// after SFX has shut down, since a device keeps a pointer to its provider.
struct _ModuleInst final : Module
{
    Dependency mBeforeSFX{this, ModeInitialize, Dependency::DependencyBefore, "SFX"};
    Dependency mAfterSFX{this, ModeShutdown, Dependency::DependencyAfter, "SFX"};

    const char* getName() const override { return "DirectSound"; }
    void initialize() override { mProvider = new SFXDSProvider; }
    void shutdown() override
    {
        delete mProvider;
        mProvider = nullptr;
    }

    SFXDSProvider* mProvider = nullptr;
} gInstance;
} // namespace _DirectSound
