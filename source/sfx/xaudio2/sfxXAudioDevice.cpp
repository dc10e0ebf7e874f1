// The XAudio2 provider, device, buffer and voice, and the "XAudio" module.
#include "sfx/xaudio2/sfxXAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "core/module.h"
#include "core/strings/unicode.h"
#include "platform/threads/threadPool.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxInternal.h"

namespace
{
constexpr std::int32_t kDefaultVoices = 64;
constexpr float kSpeedOfSound = 343.5f;
constexpr float kMinPitch = 1.0f / 1024.0f;
constexpr float kMaxPitch = 2.0f;

// The caller owns the returned reference and must release it. COM has to be initialized on the
// calling thread before the object can be made, and an object whose Initialize fails is released
// here, so a non-null result is an engine ready to use.
IXAudio2* createXAudio()
{
    CoInitialize(nullptr);
    void* object = nullptr;
    if (CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, &object) != Com::Ok ||
        !object)
        return nullptr;
    auto* xaudio = static_cast<IXAudio2*>(object);
    if (xaudio->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR) != Com::Ok)
    {
        xaudio->Release();
        return nullptr;
    }
    return xaudio;
}

/// An engine transform's axes and position in X3DAudio's space.
void convertTransform(const MatrixF& transform, X3DAUDIO_VECTOR& front, X3DAUDIO_VECTOR& top,
                      X3DAUDIO_VECTOR& position)
{
    // The matrix is read by columns: 1 is the forward axis, 2 the up axis and 3 the position. A
    // position of (1, 2, 3) becomes (1, 2, -3); convertVector must negate the same component, or
    // velocities would disagree with positions.
    const float* m = transform.m;
    front = {m[1], m[5], -m[9]};
    top = {m[2], m[6], -m[10]};
    position = {m[3], m[7], -m[11]};
}

X3DAUDIO_VECTOR convertVector(const Point3F& v)
{
    return {v.x, v.y, -v.z};
}
} // namespace

// Provider.

void SFXXAudioProvider::init()
{
    IXAudio2* xaudio = createXAudio();
    if (!xaudio)
    {
        Con::errorLine("SFXXAudioProvider::init() - XAudio2 failed to load!");
        return;
    }
    if (mX3DAudio.isNull())
    {
        mX3DAudio = Platform::loadLibrary("X3DAudio1_7.dll");
        if (!mX3DAudio.isNull())
        {
            mX3DInitialize =
                reinterpret_cast<X3DAudioInitializeFunction>(mX3DAudio->bind("X3DAudioInitialize"));
            mX3DCalculate = reinterpret_cast<X3DAudioCalculateFunction>(mX3DAudio->bind("X3DAudioCalculate"));
        }
    }
    // Without X3DAudio no 3D sound could be placed: the provider stays out.
    if (!mX3DInitialize || !mX3DCalculate)
    {
        xaudio->Release();
        mX3DAudio = nullptr;
        Con::errorLine("SFXXAudioProvider::init() - X3DAudio failed to load!");
        return;
    }
    for (SFXDeviceInfo* info : mDeviceInfo)
        delete info;
    mDeviceInfo.clear();
    UINT32 count = 0;
    xaudio->GetDeviceCount(&count);
    for (UINT32 i = 0; i < count; ++i)
    {
        XAUDIO2_DEVICE_DETAILS details{};
        if (xaudio->GetDeviceDetails(i, &details) != Com::Ok)
            continue;
        auto* info = new XADeviceInfo;
        info->driver = "XAudio";
        details.DisplayName[255] = 0;
        char* name = utf16ToNewUtf8(details.DisplayName);
        info->name = name ? name : "";
        delete[] name;
        info->hasHardware = false;
        info->maxBuffers = kDefaultVoices;
        // XAudio2's own index, not the place in mDeviceInfo: when the details of device 0 cannot
        // be read, device 1 becomes entry 0 but must still be opened as 1.
        info->deviceIndex = i;
        info->role = details.Role;
        info->format = details.OutputFormat;
        mDeviceInfo.push_back(info);
    }
    xaudio->Release();
    if (mDeviceInfo.empty())
    {
        Con::errorLine("SFXXAudioProvider::init() - No valid XAudio2 devices found!");
        return;
    }
    addToList(this);
}

SFXDevice* SFXXAudioProvider::createDevice(const String& deviceName, bool, std::int32_t maxBuffers)
{
    auto* info = dynamic_cast<XADeviceInfo*>(lookupDevice(deviceName));
    if (!info || !mX3DInitialize)
        return nullptr;
    IXAudio2* xaudio = createXAudio();
    if (!xaudio)
    {
        Con::errorLine("SFXXAudioProvider::createDevice() - XAudio2 failed to load!");
        return nullptr;
    }
    // The device takes over the reference to xaudio and releases it in its destructor, so deleting
    // a device without output also lets the engine go.
    auto* device = new SFXXAudioDevice(this, info->name, xaudio, info->deviceIndex,
                                       info->format.dwChannelMask, maxBuffers, mX3DInitialize, mX3DCalculate);
    // A device without output would play nothing while reporting success.
    if (!device->hasOutput())
    {
        delete device;
        return nullptr;
    }
    return device;
}

// Device.

SFXXAudioDevice::SFXXAudioDevice(SFXXAudioProvider* provider, const String& name, IXAudio2* xaudio,
                                 UINT32 deviceIndex, DWORD channelMask, std::int32_t maxBuffers,
                                 X3DAudioInitializeFunction x3dInitialize,
                                 X3DAudioCalculateFunction x3dCalculate)
    : SFXDevice(name, provider, false, maxBuffers < 0 ? kDefaultVoices : maxBuffers), mXAudio(xaudio),
      mX3DCalculate(x3dCalculate)
{
    if (mXAudio->CreateMasteringVoice(&mMasterVoice, XAUDIO2_DEFAULT_CHANNELS, XAUDIO2_DEFAULT_SAMPLERATE, 0,
                                      deviceIndex, nullptr) != Com::Ok ||
        !mMasterVoice)
    {
        mMasterVoice = nullptr;
        Con::errorLine("SFXXAudioDevice - Failed creating master voice!");
        return;
    }
    XAUDIO2_VOICE_DETAILS details{};
    mMasterVoice->GetVoiceDetails(&details);
    mOutputChannels = details.InputChannels;
    x3dInitialize(channelMask, kSpeedOfSound, mX3DHandle);
    if (!ThreadPool::sForceAllMainThread)
    {
        ThreadSafeRef<AsyncUpdateThread> thread(
            new AsyncUpdateThread("XAudio Update Thread", SFXInternal::getUpdateList()));
        SFXInternal::updateThread() = thread;
        thread->start();
    }
}

SFXXAudioDevice::~SFXXAudioDevice()
{
    // The order matters: XAudio2 does not destroy a mastering voice while source voices still send
    // to it, and the voices must be gone before the engine is released.
    releaseAll();
    if (mMasterVoice)
        mMasterVoice->DestroyVoice();
    mXAudio->Release();
}

SFXBuffer* SFXXAudioDevice::createBuffer(const SFXStreamRef& stream, SFXDescription* description)
{
    auto* buffer = new SFXXAudioBuffer(stream, description);
    addBuffer(buffer);
    return buffer;
}

SFXVoice* SFXXAudioDevice::createVoice(bool is3D, SFXBuffer* buffer)
{
    auto* xaBuffer = dynamic_cast<SFXXAudioBuffer*>(buffer);
    if (!xaBuffer || std::int32_t(getVoiceCount()) >= getMaxBuffers())
        return nullptr;
    SFXXAudioVoice* voice = SFXXAudioVoice::create(mXAudio, is3D, xaBuffer);
    if (!voice)
    {
        const SFXFormat& format = buffer->getFormat();
        Con::errorLine(
            "SFXXAudioDevice::createVoice - XAudio2 made no voice for %u channels, %u bits a frame",
            unsigned(format.getChannels()), unsigned(format.getBitsPerSample()));
        return nullptr;
    }
    voice->setDevice(this);
    mVoices.push_back(voice);
    addVoice(voice);
    return voice;
}

void SFXXAudioDevice::removeVoice(SFXVoice* voice)
{
    // update dereferences the plain pointers in mVoices, so a voice has to leave this list as well
    // as the base's.
    mVoices.erase(std::remove(mVoices.begin(), mVoices.end(), voice), mVoices.end());
    SFXDevice::removeVoice(voice);
}

void SFXXAudioDevice::setListener(std::uint32_t, const SFXListenerProperties& listener)
{
    convertTransform(listener.transform, mListener.OrientFront, mListener.OrientTop, mListener.Position);
    mListener.Velocity = convertVector(listener.velocity);
}

void SFXXAudioDevice::calculate(const X3DAUDIO_EMITTER& emitter, X3DAUDIO_DSP_SETTINGS& settings) const
{
    mX3DCalculate(mX3DHandle, &mListener, &emitter, X3DAUDIO_CALCULATE_MATRIX | X3DAUDIO_CALCULATE_DOPPLER,
                  &settings);
}

void SFXXAudioDevice::update()
{
    SFXDevice::update();
    // The playing 3D voices write their matrix and pitch into one operation set, and a single
    // CommitChanges applies them together. Voices that are not playing are skipped; play positions
    // a voice again before it starts.
    for (SFXXAudioVoice* voice : mVoices)
        if (voice->is3D() && voice->getStatus() == SFXStatusPlaying)
            voice->calculate3D(kSFXXAudio3DOperationSet);
    mXAudio->CommitChanges(kSFXXAudio3DOperationSet);
}

// Buffer.

SFXXAudioBuffer::SFXXAudioBuffer(const SFXStreamRef& stream, SFXDescription* description)
    : SFXBuffer(stream, description)
{
}

SFXXAudioBuffer::~SFXXAudioBuffer()
{
    // The source voice reads packet memory in place, so it has to be stopped and its queue flushed
    // before the packets are destroyed.
    if (SFXXAudioVoice* owner = voice())
        owner->_stop();
    freeEntries();
}

SFXXAudioVoice* SFXXAudioBuffer::voice() const
{
    return dynamic_cast<SFXXAudioVoice*>(getUniqueVoice());
}

void SFXXAudioBuffer::freeEntries()
{
    std::lock_guard<std::mutex> lock(mLock);
    for (Entry& entry : mQueue)
        SFXInternal::SFXStreamPacket::destroy(entry.packet);
    mQueue.clear();
}

// Hands out a copy so that _play can set the play and loop range without altering the queued
// entry, which a later play starts from again.
bool SFXXAudioBuffer::firstEntry(XAUDIO2_BUFFER& entry)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mQueue.empty())
        return false;
    entry = mQueue.front().buffer;
    return true;
}

// Streamed packets are queued and submitted to the voice at once; a non-streamed buffer keeps its
// packets until _play submits the first one. The buffer owns the packets from here on, and without
// a voice it destroys streamed ones immediately.
void SFXXAudioBuffer::write(SFXInternal::SFXStreamPacket* const* packets, std::uint32_t count)
{
    SFXXAudioVoice* owner = isStreaming() ? voice() : nullptr;
    if (isStreaming() && !owner)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            SFXInternal::SFXStreamPacket::destroy(packets[i]);
        return;
    }
    if (owner)
    {
        // Lock order is the voice's mutex first, then mLock, as in _play, which holds the mutex
        // while firstEntry takes mLock.
        std::lock_guard<std::recursive_mutex> section(owner->section());
        XAUDIO2_VOICE_STATE state{};
        owner->getSourceVoice()->GetState(&state);
        std::lock_guard<std::mutex> lock(mLock);
        // XAudio2 plays its queue in order, so the entries it no longer counts are the oldest:
        // with 5 entries here and 2 still queued, the first 3 are destroyed. A voice that counts
        // more than mQueue holds gives 0 instead of wrapping round.
        std::size_t finished = mQueue.size() > state.BuffersQueued ? mQueue.size() - state.BuffersQueued : 0;
        for (; finished > 0; --finished)
        {
            SFXInternal::SFXStreamPacket::destroy(mQueue.front().packet);
            mQueue.pop_front();
        }
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        SFXInternal::SFXStreamPacket* packet = packets[i];
        Entry entry{};
        // The flag on the last packet is what makes XAudio2 call OnStreamEnd.
        entry.buffer.Flags = packet->isLast ? XAUDIO2_END_OF_STREAM : 0;
        entry.buffer.AudioBytes = packet->actualSize;
        entry.buffer.pAudioData = packet->data;
        entry.packet = packet;
        if (owner)
        {
            // Entry and submission go together under the voice's mutex, so _stop cannot flush
            // between them. The entry is queued first, so its packet is already recorded when the
            // voice starts to read it.
            std::lock_guard<std::recursive_mutex> section(owner->section());
            {
                std::lock_guard<std::mutex> lock(mLock);
                mQueue.push_back(entry);
            }
            owner->getSourceVoice()->SubmitSourceBuffer(&entry.buffer);
        }
        else
        {
            std::lock_guard<std::mutex> lock(mLock);
            mQueue.push_back(entry);
        }
    }
}

void SFXXAudioBuffer::flush()
{
    if (SFXXAudioVoice* owner = voice())
        owner->_stop();
    freeEntries();
}

// Voice.

SFXXAudioVoice::SFXXAudioVoice(SFXXAudioBuffer* buffer, bool is3D) : SFXVoice(buffer), mIs3D(is3D)
{
    mEmitter.ChannelCount = buffer->getFormat().getChannels();
    mEmitter.DopplerScaler = 1.0f;
}

SFXXAudioVoice* SFXXAudioVoice::create(IXAudio2* xaudio, bool is3D, SFXXAudioBuffer* buffer)
{
    const SFXFormat& format = buffer->getFormat();
    const std::uint32_t channels = format.getChannels();
    if (channels == 0)
        return nullptr;
    WAVEFORMATEX wave{};
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nChannels = static_cast<WORD>(channels);
    wave.nSamplesPerSec = format.getSamplesPerSecond();
    // The format's bits cover all channels, hence the division: stereo with 32 bits gives 16 bits
    // a channel, a block of 4 bytes and, at 44100 Hz, 176400 bytes a second.
    wave.wBitsPerSample = static_cast<WORD>(format.getBitsPerSample() / channels);
    wave.nBlockAlign = static_cast<WORD>(channels * wave.wBitsPerSample / 8);
    wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
    auto* voice = new SFXXAudioVoice(buffer, is3D);
    if (xaudio->CreateSourceVoice(&voice->mSourceVoice, &wave, 0, kMaxPitch, voice, nullptr, nullptr) !=
            Com::Ok ||
        !voice->mSourceVoice)
    {
        voice->mSourceVoice = nullptr;
        delete voice;
        return nullptr;
    }
    return voice;
}

SFXXAudioVoice::~SFXXAudioVoice()
{
    mEmitter.pVolumeCurve = nullptr;
    mEmitter.pCone = nullptr;
    mCone.reset();
    // Waits for a callback in progress; none comes after it.
    if (mSourceVoice)
        mSourceVoice->DestroyVoice();
}

bool SFXXAudioVoice::isStreamed() const
{
    const SFXBuffer* buffer = getBuffer();
    return buffer && buffer->isStreaming();
}

SFXStatus SFXXAudioVoice::_deviceStatus() const
{
    // mEnded is tested first because OnStreamEnd sets it for a streamed sound while mStarted and
    // mRunning are still true.
    if (mEnded.load() || !mStarted.load())
        return SFXStatusStopped;
    return mRunning.load() ? SFXStatusPlaying : SFXStatusPaused;
}

void SFXXAudioVoice::_play()
{
    auto* buffer = dynamic_cast<SFXXAudioBuffer*>(getBuffer());
    // Streamed data is submitted by write instead. mSubmitted stays true through a pause, so
    // resuming does not queue the sound a second time; _stop clears it.
    if (buffer && !buffer->isStreaming() && !mSubmitted)
    {
        std::lock_guard<std::recursive_mutex> section(mSection);
        if (buffer->firstEntry(mBuffer))
        {
            const SFXFormat& format = buffer->getFormat();
            const std::uint32_t bytes = std::max(format.getBytesPerSample(), 1u);
            // The shorter of the nominal duration and the data really in the packet. The product
            // is taken in 64 bits: 48000 Hz times 120000 ms is 5760000000, beyond 32 bits.
            const std::uint32_t samples = std::min<std::uint64_t>(
                std::uint64_t(format.getSamplesPerSecond()) * buffer->getDuration() / 1000u,
                mBuffer.AudioBytes / bytes);
            // Of 88200 samples, a seek to 22050 plays the last 66150, and the base grows by 22050
            // so that _tellSample starts at the target. A seek at or past the end is dropped; a
            // PlayLength of 0 would mean the whole buffer to XAudio2.
            if (mPendingSeek && mPendingSeek < samples)
            {
                mBuffer.PlayBegin = mPendingSeek;
                mBuffer.PlayLength = samples - mPendingSeek;
                mBaseOffset += mPendingSeek;
            }
            mPendingSeek = 0;
            if (mLooping)
            {
                // The loop covers the whole sound from sample 0, so after a seek just the first
                // pass starts late.
                mBuffer.LoopCount = XAUDIO2_LOOP_INFINITE;
                mBuffer.LoopLength = samples;
            }
            mSourceVoice->SubmitSourceBuffer(&mBuffer);
            mSubmitted = true;
        }
    }
    mSourceVoice->Start(0, XAUDIO2_COMMIT_NOW);
    mStarted = true;
    mRunning = true;
    mEnded = false;
}

void SFXXAudioVoice::_pause()
{
    mSourceVoice->Stop(0, XAUDIO2_COMMIT_NOW);
    mRunning = false;
}

void SFXXAudioVoice::_stop()
{
    // The mutex keeps the flush and the new base apart from a submission in write and a reading in
    // _tellSample.
    std::lock_guard<std::recursive_mutex> section(mSection);
    mSourceVoice->Stop(0, XAUDIO2_COMMIT_NOW);
    mSourceVoice->FlushSourceBuffers();
    mSubmitted = false;
    mStarted = false;
    mRunning = false;
    mEnded = true;
    XAUDIO2_VOICE_STATE state{};
    mSourceVoice->GetState(&state);
    // The base cancels the count read here, so _tellSample gives 0 until more is played: with a
    // count of 30000 the base is -30000, and a count of 30500 then reads as 500.
    mBaseOffset = -static_cast<std::int64_t>(state.SamplesPlayed);
}

void SFXXAudioVoice::_seekSample(std::uint32_t sample)
{
    mPendingSeek = sample;
    // Read before _stop clears it. _stop also clears mSubmitted, which makes _play submit the
    // buffer again from mPendingSeek; a voice that was not running keeps the target until its next
    // _play.
    const bool wasRunning = mRunning.load();
    _stop();
    if (wasRunning)
        _play();
}

std::uint32_t SFXXAudioVoice::_tellSample() const
{
    // The mixer's stream end (_stop) moves the base with the count it read.
    std::lock_guard<std::recursive_mutex> section(mSection);
    XAUDIO2_VOICE_STATE state{};
    mSourceVoice->GetState(&state);
    return static_cast<std::uint32_t>(mBaseOffset + static_cast<std::int64_t>(state.SamplesPlayed));
}

SFXStatus SFXXAudioVoice::play(bool looping)
{
    if (mIs3D && mDevice)
    {
        calculate3D(kSFXXAudio3DOperationSet);
        mDevice->getXAudio()->CommitChanges(kSFXXAudio3DOperationSet);
    }
    // The base ignores looping, and SFXVoice::play can lead to _play, which reads mLooping, so it
    // is stored first.
    mLooping = looping;
    return SFXVoice::play(looping);
}

void SFXXAudioVoice::calculate3D(UINT32 operationSet)
{
    if (!mDevice || !mDevice->getMasterVoice())
        return;
    float matrix[12] = {};
    X3DAUDIO_DSP_SETTINGS settings{};
    settings.pMatrixCoefficients = matrix;
    settings.SrcChannelCount = mEmitter.ChannelCount;
    settings.DstChannelCount = mDevice->getOutputChannels();
    settings.DopplerFactor = 1.0f;
    mDevice->calculate(mEmitter, settings);
    mSourceVoice->SetOutputMatrix(mDevice->getMasterVoice(), settings.SrcChannelCount,
                                  settings.DstChannelCount, matrix, operationSet);
    // The pitch is multiplied in again, since the Doppler factor alone would undo setPitch: 0.9
    // with a pitch of 1.5 gives 1.35.
    mSourceVoice->SetFrequencyRatio(settings.DopplerFactor * mPitch, operationSet);
}

void SFXXAudioVoice::setTransform(const MatrixF& transform)
{
    convertTransform(transform, mEmitter.OrientFront, mEmitter.OrientTop, mEmitter.Position);
}

void SFXXAudioVoice::setVelocity(const Point3F& velocity)
{
    mEmitter.Velocity = convertVector(velocity);
}

void SFXXAudioVoice::setMinMaxDistance(float minDistance, float maxDistance)
{
    // X3DAudio divides distances by this scaler, so on the curve the maximum distance is 1 and the
    // minimum is c: 10 and 100 give c = 0.1.
    mEmitter.CurveDistanceScaler = maxDistance;
    const bool linear = mDevice && mDevice->getDistanceModel() == SFXDistanceModelLinear;
    // A maximum of 0 or below the minimum would put the points out of order.
    const float c =
        minDistance > 0.0f && maxDistance > 0.0f ? std::min(minDistance / maxDistance, 1.0f) : 0.0f;
    if (linear)
    {
        // Full volume up to the reference distance, as on the other devices.
        mCurvePoints = {{0.0f, 1.0f}, {c, 1.0f}, {1.0f, 0.0f}};
    }
    else
    {
        // Three points between c and 1 follow 1 - log10(10x). For c = 0.1 the step is 0.225, and x
        // = 0.325, 0.55 and 0.775 get volumes of about 0.49, 0.26 and 0.11.
        const float d = (1.0f - c) * 0.25f;
        if (mCurvePoints.size() != 6)
            mCurvePoints.assign(6, {0.0f, 1.0f});
        mCurvePoints[0] = {0.0f, 1.0f};
        mCurvePoints[1] = {c, 1.0f};
        for (int i = 1; i <= 3; ++i)
        {
            const float x = c + i * d;
            mCurvePoints[1 + i] = {x, 1.0f - std::log10(10.0f * x)};
        }
        mCurvePoints[5] = {1.0f, 0.0f};
    }
    // The assignments above may have moved the storage of mCurvePoints, so pointer and count are
    // set anew each time.
    mCurve.pPoints = mCurvePoints.data();
    mCurve.PointCount = static_cast<UINT32>(mCurvePoints.size());
    mEmitter.pVolumeCurve = &mCurve;
}

void SFXXAudioVoice::setVolume(float volume)
{
    mSourceVoice->SetVolume(volume, XAUDIO2_COMMIT_NOW);
}

void SFXXAudioVoice::setPitch(float pitch)
{
    // NaN and infinity become normal speed, because clamp would let a NaN through. The value is
    // kept for calculate3D, which brings the Doppler factor back in for a 3D voice.
    mPitch = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
    mSourceVoice->SetFrequencyRatio(mPitch, XAUDIO2_COMMIT_NOW);
}

void SFXXAudioVoice::setCone(float innerAngle, float outerAngle, float outerVolume)
{
    if (std::fabs(innerAngle - 360.0f) <= 1e-6f)
    {
        // The emitter's pointer is cleared before the cone it points to is freed; X3DAudio treats
        // an emitter without a cone as sounding equally in all directions.
        mEmitter.pCone = nullptr;
        mCone.reset();
        return;
    }
    if (!mCone)
    {
        mCone = std::make_unique<X3DAUDIO_CONE>();
        mCone->InnerVolume = 1.0f;
    }
    constexpr float kRadians = 3.14159265358979f / 180.0f;
    mCone->InnerAngle = innerAngle * kRadians;
    mCone->OuterAngle = outerAngle * kRadians;
    mCone->OuterVolume = outerVolume;
    mEmitter.pCone = mCone.get();
}

void SFXXAudioVoice::OnBufferEnd(void*)
{
    // A finished packet leaves room in the voice's queue, so the update thread is woken to supply
    // more.
    if (isStreamed())
        SFXInternal::wakeUpdateThread();
}

void SFXXAudioVoice::OnStreamEnd()
{
    // For a streamed sound the flag makes _deviceStatus report Stopped, and the update thread is
    // left to react. A non-streamed sound is stopped at once, which clears mSubmitted so that the
    // next _play submits it again.
    mEnded = true;
    if (isStreamed())
        SFXInternal::wakeUpdateThread();
    else
        _stop();
}

namespace _XAudio
{
struct _ModuleInst final : Module
{
    Dependency mBeforeSFX{this, ModeInitialize, Dependency::DependencyBefore, "SFX"};
    Dependency mAfterSFX{this, ModeShutdown, Dependency::DependencyAfter, "SFX"};

    const char* getName() const override { return "XAudio"; }
    void initialize() override { mProvider = new SFXXAudioProvider; }
    void shutdown() override
    {
        delete mProvider;
        mProvider = nullptr;
    }

    SFXXAudioProvider* mProvider = nullptr;
} gInstance;
} // namespace _XAudio
