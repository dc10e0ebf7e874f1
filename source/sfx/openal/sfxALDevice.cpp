// OpenAL output: the device with its context and update thread, buffers
// whole or queued, and voices as OpenAL sources.
#include "sfx/openal/sfxALDevice.h"

#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "platform/threads/threadPool.h"
#include "sfx/sfxAsyncStream.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxInternal.h"

std::uint32_t sfxALUpdateInterval()
{
    const char* text = Con::getVariableText("$pref::SFX::updateInterval");
    if (!text || !*text)
        return 512;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Only a positive whole number; anything else would spin or never wake.
    if (end == text || *end != '\0' || value <= 0 || value > 60000)
        return 512;
    return static_cast<std::uint32_t>(value);
}

// Buffers.

ALenum SFXALBuffer::formatOf(const SFXFormat& format)
{
    if (format.getChannels() == 1 && format.getBitsPerSample() == 8)
        return AL_FORMAT_MONO8;
    if (format.getChannels() == 1 && format.getBitsPerSample() == 16)
        return AL_FORMAT_MONO16;
    if (format.getChannels() == 2 && format.getBitsPerSample() == 16)
        return AL_FORMAT_STEREO8;
    if (format.getChannels() == 2 && format.getBitsPerSample() == 32)
        return AL_FORMAT_STEREO16;
    return 0;
}

SFXALBuffer::SFXALBuffer(const OpenALFnTable& al, const SFXStreamRef& stream, SFXDescription* description,
                         bool useHardware)
    : SFXBuffer(stream, description), mAL(al), mIs3D(description->mIs3D), mUseHardware(useHardware)
{
    // A streamed buffer keeps mALBuffer at 0; write generates its OpenAL names as packets arrive.
    if (!isStreaming())
        mAL.alGenBuffers(1, &mALBuffer);
}

SFXALBuffer::~SFXALBuffer()
{
    if (SFXVoice* unique = getUniqueVoice())
        unique->stop();
    if (mALBuffer && mAL.alIsBuffer(mALBuffer))
        mAL.alDeleteBuffers(1, &mALBuffer);
    // A name enters this list only after it is unqueued and leaves it before it is queued again,
    // so no source holds one of these.
    for (ALuint name : mFreeBuffers)
        mAL.alDeleteBuffers(1, &name);
}

SFXALVoice* SFXALBuffer::voice() const
{
    return dynamic_cast<SFXALVoice*>(getUniqueVoice());
}

// Owns the packets it is given and destroys each one, whichever path it takes. A whole buffer is
// filled directly; a streamed one first reclaims the played buffers from its voice's source, then
// queues the new packets in order.
void SFXALBuffer::write(SFXInternal::SFXStreamPacket* const* packets, std::uint32_t count)
{
    if (count == 0)
        return;
    const SFXFormat& format = getFormat();
    const ALenum alFormat = formatOf(format);
    const auto rate = static_cast<ALsizei>(format.getSamplesPerSecond());

    if (!isStreaming())
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            SFXInternal::SFXStreamPacket* packet = packets[i];
            // OpenAL copies the data during this call, so the packet can be destroyed right after
            // it.
            mAL.alBufferData(mALBuffer, alFormat, packet->data, static_cast<ALsizei>(packet->actualSize),
                             rate);
            SFXInternal::SFXStreamPacket::destroy(packet);
        }
        return;
    }

    SFXALVoice* owner = voice();
    if (!owner)
    {
        // Without a voice there is no source to queue on, but the packets still have to be freed.
        for (std::uint32_t i = 0; i < count; ++i)
            SFXInternal::SFXStreamPacket::destroy(packets[i]);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(owner->queueMutex());
    const ALuint source = owner->getALSource();

    ALint processed = 0;
    mAL.alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // Keeps the division below from dividing by zero when the format reports no bytes.
    const std::uint32_t bytesPerSample = std::max(format.getBytesPerSample(), 1u);
    for (ALint i = 0; i < processed; ++i)
    {
        ALuint name = 0;
        mAL.alSourceUnqueueBuffers(source, 1, &name);
        ALint size = 0;
        mAL.alGetBufferi(name, AL_SIZE, &size);
        // AL_SAMPLE_OFFSET counts from the head of the remaining queue, so the length of each
        // buffer taken off must be added to the voice's total or its position would jump back. A
        // buffer of 32,768 bytes at 4 bytes per sample adds 8,192 samples.
        owner->addRemovedSamples(static_cast<std::uint32_t>(std::max(size, 0)) / bytesPerSample);
        mFreeBuffers.push_back(name);
    }

    for (std::uint32_t i = 0; i < count; ++i)
    {
        SFXInternal::SFXStreamPacket* packet = packets[i];
        ALuint name = 0;
        // Reclaimed names are used up first, so a steadily playing stream cycles through a few
        // buffers instead of generating one per packet.
        if (!mFreeBuffers.empty())
        {
            name = mFreeBuffers.back();
            mFreeBuffers.pop_back();
        }
        else
            mAL.alGenBuffers(1, &name);
        mAL.alBufferData(name, alFormat, packet->data, static_cast<ALsizei>(packet->actualSize), rate);
        SFXInternal::SFXStreamPacket::destroy(packet);
        mAL.alSourceQueueBuffers(source, 1, &name);
    }
}

void SFXALBuffer::flush()
{
    SFXALVoice* owner = voice();
    if (!owner)
        return;
    // Only processed buffers can be unqueued, and stopping a playing or paused source marks its
    // whole queue processed. This must therefore come before the loop below.
    owner->_stop();
    {
        std::lock_guard<std::recursive_mutex> lock(owner->queueMutex());
        ALint queued = 0;
        mAL.alGetSourcei(owner->getALSource(), AL_BUFFERS_QUEUED, &queued);
        for (ALint i = 0; i < queued; ++i)
        {
            ALuint name = 0;
            mAL.alSourceUnqueueBuffers(owner->getALSource(), 1, &name);
            mFreeBuffers.push_back(name);
        }
    }
    owner->clearRemovedSamples();
}

// Voices.

SFXALVoice::SFXALVoice(const OpenALFnTable& al, SFXALBuffer* buffer, ALuint source)
    : SFXVoice(buffer), mAL(al), mSource(source)
{
}

// The voice owns the source that createVoice generated for it.
SFXALVoice::~SFXALVoice()
{
    mAL.alDeleteSources(1, &mSource);
}

bool SFXALVoice::isStreamed() const
{
    const SFXBuffer* buffer = getBuffer();
    return buffer && buffer->isStreaming();
}

bool SFXALVoice::hasBufferAttached() const
{
    ALint current = 0;
    mAL.alGetSourcei(mSource, AL_BUFFER, &current);
    return current != 0;
}

// Turns false for good once the buffer is on the source, whatever state the buffer reports later.
bool SFXALVoice::waitsForData() const
{
    const SFXBuffer* buffer = getBuffer();
    return buffer && !buffer->isStreaming() && !buffer->isReady() && !hasBufferAttached();
}

void SFXALVoice::attach()
{
    auto* buffer = dynamic_cast<SFXALBuffer*>(getBuffer());
    if (!buffer || buffer->isStreaming())
        return;
    ALint current = 0;
    mAL.alGetSourcei(mSource, AL_BUFFER, &current);
    // Set only on an empty source, because OpenAL refuses to change AL_BUFFER while a source plays
    // or is paused. This lets _play and _seekSample call attach every time. Streamed voices never
    // get here; their buffers come through the queue in write.
    if (current == 0)
        mAL.alSourcei(mSource, AL_BUFFER, static_cast<ALint>(buffer->getALBuffer()));
}

SFXStatus SFXALVoice::_deviceStatus() const
{
    ALint state = 0;
    mAL.alGetSourcei(mSource, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        return SFXStatusPlaying;
    if (state == AL_PAUSED)
        return SFXStatusPaused;
    // Covers a source that has never played as well as one that has finished or been stopped.
    return SFXStatusStopped;
}

void SFXALVoice::_stop()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mAL.alSourceStop(mSource);
    mRemovedSamples = 0;
    // A negative value means that no position is waiting to be restored by _play.
    mResumeOffset = -1.0f;
}

void SFXALVoice::_play()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    attach();
    mAL.alSourcePlay(mSource);
    if (mResumeOffset != -1.0f)
    {
        // Playing a stopped source starts it at sample 0, so the position kept by a pause or an
        // early seek is applied afterwards. It is then cleared, or the next _play would jump back
        // to it.
        mAL.alSourcef(mSource, AL_SAMPLE_OFFSET, mResumeOffset);
        mResumeOffset = -1.0f;
    }
}

void SFXALVoice::_pause()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mAL.alSourcePause(mSource);
    // A voice still waiting for its data keeps the sample a seek left.
    if (!waitsForData())
        mAL.alGetSourcef(mSource, AL_SAMPLE_OFFSET, &mResumeOffset);
}

void SFXALVoice::_seekSample(std::uint32_t sample)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // OpenAL refuses new data for a buffer a source holds: attached before
    // its data arrived, the buffer would stay empty and the voice stop at
    // once. Until then the sample waits for _play, which starts there.
    if (waitsForData())
    {
        mResumeOffset = static_cast<float>(sample);
        return;
    }
    attach();
    mAL.alSourcei(mSource, AL_SAMPLE_OFFSET, static_cast<ALint>(sample));
    // The source now holds the position itself. An offset left from an earlier pause would make
    // _play undo this seek.
    mResumeOffset = -1.0f;
}

std::uint32_t SFXALVoice::_tellSample() const
{
    if (!isStreamed())
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        if (waitsForData() && mResumeOffset >= 0.0f)
            return static_cast<std::uint32_t>(mResumeOffset);
    }
    ALint offset = 0;
    mAL.alGetSourcei(mSource, AL_SAMPLE_OFFSET, &offset);
    // For a stream, the samples already unqueued plus the offset within the remaining queue: after
    // three buffers of 8,192 samples, an offset of 1,000 reads as 25,576. For a whole buffer the
    // removed count stays 0.
    return static_cast<std::uint32_t>(std::max(offset, 0)) + mRemovedSamples;
}

SFXStatus SFXALVoice::play(bool looping)
{
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        // Stopping a paused stream would mark its queue processed and let
        // the update thread reclaim it; a paused stream resumes as it is.
        const bool pausedStream = isStreamed() && _deviceStatus() == SFXStatusPaused;
        if (!pausedStream)
            mAL.alSourceStop(mSource);
        // Looping is left to OpenAL for whole buffers only. On a stream it would repeat the queued
        // pieces, and these would never count as processed for write to reclaim.
        if (!isStreamed())
            mAL.alSourcei(mSource, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    }
    return SFXVoice::play(looping);
}

void SFXALVoice::setTransform(const MatrixF& transform)
{
    const float* m = transform.m;
    // The matrix is stored row by row: elements 3, 7 and 11 form the fourth column, the position,
    // and 1, 5 and 9 the second, used as the forward direction.
    const float position[3] = {m[3], m[7], m[11]};
    const float direction[3] = {m[1], m[5], m[9]};
    mAL.alSourcefv(mSource, AL_POSITION, position);
    mAL.alSourcefv(mSource, AL_DIRECTION, direction);
}

void SFXALVoice::setVelocity(const Point3F& velocity)
{
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    mAL.alSourcefv(mSource, AL_VELOCITY, v);
}

void SFXALVoice::setMinMaxDistance(float minDistance, float maxDistance)
{
    mAL.alSourcef(mSource, AL_REFERENCE_DISTANCE, minDistance);
    mAL.alSourcef(mSource, AL_MAX_DISTANCE, maxDistance);
}

void SFXALVoice::setRolloffFactor(float factor)
{
    mAL.alSourcef(mSource, AL_ROLLOFF_FACTOR, factor);
}

void SFXALVoice::setVolume(float volume)
{
    mAL.alSourcef(mSource, AL_GAIN, volume);
}

void SFXALVoice::setPitch(float pitch)
{
    mAL.alSourcef(mSource, AL_PITCH, pitch);
}

void SFXALVoice::setCone(float innerAngle, float outerAngle, float outerVolume)
{
    mAL.alSourcef(mSource, AL_CONE_INNER_ANGLE, innerAngle);
    mAL.alSourcef(mSource, AL_CONE_OUTER_ANGLE, outerAngle);
    mAL.alSourcef(mSource, AL_CONE_OUTER_GAIN, outerVolume);
}

// The device.

SFXALDevice::SFXALDevice(SFXALProvider* provider, const OpenALFnTable& table, const String& name,
                         bool useHardware, std::int32_t maxBuffers)
    : SFXDevice(name, provider, useHardware, maxBuffers < 9 ? 8 : maxBuffers), mAL(table)
{
    mDevice = mAL.alcOpenDevice(name.c_str());
    mAL.alcGetError(mDevice);
    if (mDevice)
    {
        mContext = mAL.alcCreateContext(mDevice, nullptr);
        if (mContext)
            mAL.alcMakeContextCurrent(mContext);
    }
    // An error is only printed. The constructor cannot report failure, so isOpen tells whether the
    // device is usable, and without a context no update thread is started.
    const ALCenum error = mAL.alcGetError(mDevice);
    if (error != ALC_NO_ERROR)
        Con::errorLine("SFXALDevice - Initialization Error: %s", mAL.alcGetString(mDevice, error));
    if (!isOpen())
        return;

    if (!ThreadPool::sForceAllMainThread)
    {
        ThreadSafeRef<AsyncUpdateThread> thread(new AsyncPeriodicUpdateThread(
            "OpenAL Update Thread", SFXInternal::getUpdateList(), sfxALUpdateInterval()));
        // Stored before the start, so the shared reference is already set when the thread begins
        // to run.
        SFXInternal::updateThread() = thread;
        thread->start();
    }
}

SFXALDevice::~SFXALDevice()
{
    // Voices and buffers call OpenAL when they are destroyed, so they go while the context is
    // still current. The context must then be released before it is destroyed, and destroyed
    // before its device can close.
    releaseAll();
    if (mContext)
    {
        mAL.alcMakeContextCurrent(nullptr);
        mAL.alcDestroyContext(mContext);
    }
    if (mDevice)
        mAL.alcCloseDevice(mDevice);
}

SFXBuffer* SFXALDevice::createBuffer(const SFXStreamRef& stream, SFXDescription* description)
{
    if (!stream || !description)
        return nullptr;
    // Refusing here keeps a format of 0 from ever reaching alBufferData in write.
    if (SFXALBuffer::formatOf(stream->getFormat()) == 0)
    {
        Con::errorLine("SFXALBuffer::create() - SFXFormat not supported by OpenAL");
        return nullptr;
    }
    // Buffers and voices keep a reference to this device's table, not a copy, so they must not
    // outlive the device.
    auto* buffer = new SFXALBuffer(mAL, stream, description, getUseHardware());
    addBuffer(buffer);
    return buffer;
}

SFXVoice* SFXALDevice::createVoice(bool, SFXBuffer* buffer)
{
    auto* alBuffer = dynamic_cast<SFXALBuffer*>(buffer);
    if (!alBuffer || std::int32_t(getVoiceCount()) >= getMaxBuffers())
        return nullptr;
    ALuint source = 0;
    mAL.alGenSources(1, &source);
    // A voice that is not 3D is placed relative to the listener, so it does not fade or pan as the
    // listener moves.
    mAL.alSourcei(source, AL_SOURCE_RELATIVE, alBuffer->is3D() ? AL_FALSE : AL_TRUE);
    // applyRolloff reaches only voices that already exist, so a new one has to pick up the current
    // factor here.
    if (alBuffer->is3D())
        mAL.alSourcef(source, AL_ROLLOFF_FACTOR, mRolloffInForce);
    auto* voice = new SFXALVoice(mAL, alBuffer, source);
    mVoices.push_back(voice);
    addVoice(voice);
    return voice;
}

void SFXALDevice::removeVoice(SFXVoice* voice)
{
    // Dropped from the device's own list first, since applyRolloff would otherwise go on using a
    // voice the base class has let go.
    mVoices.erase(std::remove(mVoices.begin(), mVoices.end(), voice), mVoices.end());
    SFXDevice::removeVoice(voice);
}

void SFXALDevice::applyRolloff(float factor)
{
    mRolloffInForce = factor;
    for (SFXALVoice* voice : mVoices)
        voice->setRolloffFactor(factor);
}

// Switches the OpenAL model and the rolloff that goes with it. With 2.0 asked for under the
// logarithmic model, going to linear puts 1.0 in force, and going back restores 2.0 from
// mRolloffAsked.
void SFXALDevice::setDistanceModel(SFXDistanceModel model)
{
    float rolloff = 0.0f;
    switch (model)
    {
    case SFXDistanceModelLinear:
        mAL.alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
        // With a factor of 1 the linear model reaches silence exactly at a voice's maximum
        // distance.
        rolloff = 1.0f;
        break;
    case SFXDistanceModelLogarithmic:
        mAL.alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        rolloff = mRolloffAsked;
        break;
    default:
        // Another model is only recorded; OpenAL's model and the rolloff in force stay as they
        // were.
        mDistanceModel = model;
        return;
    }
    if (rolloff != mRolloffInForce)
        applyRolloff(rolloff);
    mDistanceModel = model;
}

void SFXALDevice::setDopplerFactor(float factor)
{
    mAL.alDopplerFactor(factor);
}

void SFXALDevice::setRolloffFactor(float factor)
{
    if (mDistanceModel != SFXDistanceModelLinear || factor == 1.0f)
        applyRolloff(factor);
    else
        Con::errorLine(
            "SFXALDevice::setRolloffFactor - rolloff factor <> 1.0f ignored in linear distance model");
    // Remembered even when the linear model ignored it, so that a later switch to the logarithmic
    // model applies it.
    mRolloffAsked = factor;
}

void SFXALDevice::setListener(std::uint32_t index, const SFXListenerProperties& listener)
{
    // OpenAL has a single listener per context, so other indices are ignored.
    if (index != 0)
        return;
    const float* m = listener.transform.m;
    const float position[3] = {m[3], m[7], m[11]};
    const float velocity[3] = {listener.velocity.x, listener.velocity.y, listener.velocity.z};
    // OpenAL expects the forward vector first and the up vector after it: here the matrix's second
    // and third columns.
    const float orientation[6] = {m[1], m[5], m[9], m[2], m[6], m[10]};
    mAL.alListenerfv(AL_POSITION, position);
    mAL.alListenerfv(AL_VELOCITY, velocity);
    mAL.alListenerfv(AL_ORIENTATION, orientation);
}
