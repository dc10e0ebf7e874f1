// The sound source of one sample buffer: voices given and taken back,
// virtual playback on the play timer, the cursor and the voice order.
#include "sfx/sfxSound.h"

#include <cmath>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simSet.h"
#include "math/mRandom.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxDevice.h"
#include "sfx/sfxParameter.h"
#include "sfx/sfxSystem.h"

namespace
{
constexpr const char* kSoundDoc = "@brief A sound controller that directly plays a single sound file.\n\n"
                                  "@ingroup SFX\n";

constexpr float kReloadOrder = 0.5f;

} // namespace

ConcreteClassRep<SFXSound> SFXSound::sClassRep("SFXSound", "TypeSFXSound", &SFXSource::sClassRep, "SFX",
                                               kSoundDoc);

const EngineTypeInfo* SFXSound::staticGetType()
{
    // The type info is a function-local static, so it is built on the first call and pulls in the
    // parent's type info at that moment, whatever the order of static initialisation across files.
    static EngineAPI::Lasting<EngineClassTypeInfo<SFXSound, _Private::_ConcreteClassBase<SFXSound>>> sType(
        "SFXSound", &EngineExportScope::root(), kSoundDoc, SFXSource::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SFXSound::getType() const
{
    return staticGetType();
}

SFXSound::~SFXSound()
{
    // The delegate holds a bare pointer to this sound, so it has to be gone before the object is.
    // After onRemove has run, mReloadProfile is already null and this call does nothing.
    unsubscribeFromReload();
    mVoice = nullptr;
    mBuffer.release();
}

SFXSound* SFXSound::_create(SFXProfile* profile)
{
    if (!profile->getDescription())
    {
        Con::errorLine("SFXSound::_create() - Profile has null description!");
        return nullptr;
    }
    auto* sound = new SFXSound(profile, profile->getDescription());
    // Registration decides how a failure is cleaned up: a sound that never got registered is
    // deleted directly, while the later failure path goes through deleteObject.
    if (!sound->addToSim())
    {
        delete sound;
        return nullptr;
    }
    SFXBuffer* buffer = profile->bufferForSource();
    if (!buffer)
    {
        sound->deleteObject();
        // A profile whose file was refused still yields null here, only without this error line.
        if (!profile->isFileRefused())
            Con::errorLine("SFXSound::_create() - Could not create device buffer!");
        return nullptr;
    }
    sound->setBuffer(buffer);
    sound->subscribeToReload(profile);
    return sound;
}

SFXSound* SFXSound::_create(const SFXStreamRef& stream, SFXDescription* description)
{
    // The null track marks a sound that cannot ask a profile for its buffer again; releaseVoice
    // and allocVoice both depend on that.
    auto* sound = new SFXSound(nullptr, description);
    if (!sound->addToSim())
    {
        delete sound;
        return nullptr;
    }
    SFXSystem* system = SFXSystem::getSingleton();
    // A missing system or description gives a null buffer and so ends in the same failure path as
    // a failed creation.
    SFXBuffer* buffer = system && description ? system->_createBuffer(stream, description) : nullptr;
    if (!buffer)
    {
        sound->deleteObject();
        Con::errorLine("SFXSound::_create() - Could not create device buffer!");
        return nullptr;
    }
    sound->setBuffer(buffer);
    return sound;
}

void SFXSound::subscribeToReload(SFXProfile* profile)
{
    // Dropping the old subscription first keeps the sound subscribed to one profile at a time, the
    // one mReloadProfile remembers for the later removal.
    unsubscribeFromReload();
    mReloadProfile = profile;
    profile->getReloadedSignal().subscribe(
        SFXProfile::ReloadedSignal::DelegateSig::fromMethod<&SFXSound::_reloadBuffer>(this), kReloadOrder);
}

void SFXSound::unsubscribeFromReload()
{
    // The weak reference reads null once the profile is gone, and then there is no signal left to
    // remove the delegate from.
    if (SFXProfile* profile = mReloadProfile.getPointer())
        profile->getReloadedSignal().removeDelegate(
            SFXProfile::ReloadedSignal::DelegateSig::fromMethod<&SFXSound::_reloadBuffer>(this));
    mReloadProfile = nullptr;
}

void SFXSound::setBuffer(SFXBuffer* buffer)
{
    mBuffer.set(buffer);
    // Duration follows the buffer; a null buffer makes it 0, which getPositionMs tests before it
    // divides by it.
    mDuration = buffer ? buffer->getDuration() : 0;
}

bool SFXSound::isReady() const
{
    SFXBuffer* buffer = mBuffer.get();
    return buffer && buffer->isReady();
}

bool SFXSound::is3D() const
{
    SFXDescription* description = getDescription();
    return description && description->mIs3D;
}

bool SFXSound::loops() const
{
    SFXDescription* description = getDescription();
    return description && description->mIsLooping;
}

std::uint32_t SFXSound::samplesPerSecond() const
{
    SFXBuffer* buffer = mBuffer.get();
    // A rate of 0 means there is no buffer. Callers that divide by the rate must test for it.
    return buffer ? buffer->getFormat().getSamplesPerSecond() : 0;
}

void SFXSound::scatterTransform()
{
    SFXDescription* description = getDescription();
    if (!description)
        return;
    Point3F position = mTransform.getPosition();
    float* axes[] = {&position.x, &position.y, &position.z};
    const float scatter[] = {description->mScatterDistance.x, description->mScatterDistance.y,
                             description->mScatterDistance.z};
    // Each axis moves by a random offset centred on zero. With a scatter of 2, a random value of 0
    // gives -2, 0.5 gives 0 and 0.75 gives +1. An axis with zero scatter draws no random number.
    for (int i = 0; i < 3; ++i)
        if (scatter[i] != 0.0f)
            *axes[i] += globalRandom.nextFloat() * 2.0f * scatter[i] - scatter[i];
    mTransform.setPosition(position);
}

bool SFXSound::allocVoice(SFXDevice* device)
{
    // The buffer can be missing because releaseVoice dropped it for a streamed sound or because
    // the device deleted it. A profile can supply another; a sound without a track fails here.
    if (!mBuffer.get())
    {
        if (auto* profile = dynamic_cast<SFXProfile*>(getTrack()))
            setBuffer(profile->bufferForSource());
        if (!mBuffer.get())
            return false;
    }
    SFXDescription* description = getDescription();
    if (!device || !description)
        return false;
    mVoice = device->createVoice(description->mIs3D, mBuffer.get());
    if (mVoice.isNull())
        return false;

    // A fresh voice knows nothing of this sound, and the update hooks forward changes only, so the
    // complete current state is pushed here.
    mVoice->setVolume(mPreAttenuatedVolume);
    mVoice->setPitch(mEffectivePitch);
    mVoice->setPriority(mEffectivePriority);
    // A factor of -1 leaves the voice's own rolloff untouched.
    if (description->mRolloffFactor != -1.0f)
        mVoice->setRolloffFactor(description->mRolloffFactor);
    if (description->mIs3D)
    {
        // Scattering happens once per sound. Without the flag, the position would shift again each
        // time the sound lost a voice and got another.
        if (!mTransformScattered)
        {
            scatterTransform();
            mTransformScattered = true;
        }
        // The setters are called with the sound's own members: they forward to mVoice, which is
        // why the voice had to be assigned before this point.
        setTransform(mTransform);
        setVelocity(mVelocity);
        _setMinMaxDistance(mMinDistance, mMaxDistance);
        _setCone(mConeInsideAngle, mConeOutsideAngle, mConeOutsideVolume);
    }
    if (description->mUseCustomReverb)
        mVoice->setReverb(description->mReverb);
    mDuration = mBuffer.get()->getDuration();

    // The timer's milliseconds become a sample index: 1500 ms at 44100 Hz is sample 66150. The
    // product is 64-bit because 100000 ms at that rate already exceeds 32 bits. The cursor is
    // placed before play so the voice starts there.
    if (const std::uint32_t timer = mPlayTimer.getPosition(); timer != 0)
        mVoice->setPosition(static_cast<std::uint32_t>(std::uint64_t(timer) * samplesPerSecond() / 1000u));
    mVoice->play(description->mIsLooping);
    return true;
}

bool SFXSound::releaseVoice()
{
    if (mVoice.isNull())
        return true;
    SFXDescription* description = getDescription();
    const bool streaming = description && description->mIsStreaming;
    // This refusal comes before anything is changed, so on false the sound still has its voice and
    // buffer.
    if (streaming && !getTrack())
        return false;
    // The cursor must be read while the voice still exists. Sample 66150 at 44100 Hz puts the
    // timer at 1500 ms; a rate of 0 puts it at 0. In other statuses the timer keeps the value it
    // has.
    if (mStatus == SFXStatusPlaying || mStatus == SFXStatusBlocked)
    {
        const std::uint32_t rate = samplesPerSecond();
        const std::uint32_t sample = mVoice->getPosition();
        mPlayTimer.setPosition(rate ? static_cast<std::uint32_t>(std::uint64_t(sample) * 1000u / rate) : 0u);
    }
    mVoice = nullptr;
    // A streamed buffer is given up along with the voice; allocVoice asks the profile for another
    // one.
    if (streaming)
        setBuffer(nullptr);
    return true;
}

void SFXSound::forgetDevice()
{
    mVoice = nullptr;
    mBuffer.release();
}

void SFXSound::_reloadBuffer(SFXProfile* profile)
{
    // The voice is released before the new buffer is set, because releaseVoice converts the cursor
    // with the sample rate of the buffer that voice was playing.
    if (profile != getTrack() || !releaseVoice())
        return;
    SFXBuffer* buffer = profile->bufferForSource();
    if (!buffer)
    {
        Con::errorLine("SFXSound::_reloadBuffer() - Could not create device buffer!");
        return;
    }
    setBuffer(buffer);
    // Only a playing sound needs a voice at once; a paused or stopped one looks for it in its next
    // _play.
    if (mStatus == SFXStatusPlaying)
        if (SFXSystem* system = SFXSystem::getSingleton())
            system->assignVoice(this);
}

std::uint32_t SFXSound::getPositionMs() const
{
    if (!mVoice.isNull())
    {
        const std::uint32_t rate = samplesPerSecond();
        return rate ? static_cast<std::uint32_t>(std::uint64_t(mVoice->getPosition()) * 1000u / rate) : 0u;
    }
    // The timer can run past the end of a looping sound, so it is wrapped into one pass: 5300 ms
    // of a 2000 ms sound reads as 1300.
    return mDuration ? mPlayTimer.getPosition() % mDuration : 0u;
}

void SFXSound::setPositionMs(std::uint32_t ms)
{
    if (!mVoice.isNull())
        mVoice->setPosition(static_cast<std::uint32_t>(std::uint64_t(ms) * samplesPerSecond() / 1000u));
    else
        mPlayTimer.setPosition(ms);
}

void SFXSound::setPositionSeconds(float seconds)
{
    // NaN fails both tests.
    if (!(seconds >= 0.0f && seconds <= static_cast<float>(mDuration) * 0.001f))
        return;
    // The fraction of a millisecond is cut off, not rounded.
    setPositionMs(static_cast<std::uint32_t>(seconds * 1000.0f));
}

SFXSound::VoiceKey SFXSound::voiceKey()
{
    _updateStatus();
    VoiceKey key;
    key.playing = mStatus == SFXStatusPlaying;
    // Priority scales with loudness: volume 0.5 with priority 1 weighs 1.0 and ranks ahead of
    // volume 0.8 with priority 0. A silent sound weighs 0 whatever its priority.
    key.weight = mAttenuatedVolume + mAttenuatedVolume * mEffectivePriority;
    key.playStart = mPlayStartTime;
    return key;
}

std::int32_t SFXSound::compareVoiceKeys(const VoiceKey& a, const VoiceKey& b)
{
    // Two sounds that are not playing compare equal; weight and start time count only between
    // playing ones.
    if (!a.playing)
        return b.playing ? 1 : 0;
    if (!b.playing)
        return -1;
    if (a.weight < b.weight)
        return 1;
    if (a.weight > b.weight)
        return -1;
    if (a.playStart > b.playStart)
        return -1;
    if (a.playStart < b.playStart)
        return 1;
    return 0;
}

std::int32_t SFXSound::compareVoicePriority(SFXSound* a, SFXSound* b)
{
    // Both statuses are refreshed and copied before the comparison, so each sound is judged by one
    // consistent snapshot.
    const VoiceKey keyA = a->voiceKey();
    const VoiceKey keyB = b->voiceKey();
    return compareVoiceKeys(keyA, keyB);
}

// The source's hooks.

void SFXSound::_updateStatus()
{
    if (!mVoice.isNull())
    {
        SFXStatus status = mVoice->getStatus();
        // A blocked voice counts as playing for the sound, so it also ranks as playing in the
        // voice order.
        if (status == SFXStatusBlocked)
            status = SFXStatusPlaying;
        // The update thread is in the middle of changing the voice: the
        // sound keeps its status until the change is done.
        if (status == SFXStatusTransition)
            return;
        _setStatus(status);
        return;
    }
    // Without a voice, a looping sound has no end for the timer to reach.
    if (loops())
        return;
    // The timer stands in for the voice in noticing the end. The test is strict: a 2000 ms sound
    // still plays at 2000 and stops at 2001.
    if (mStatus == SFXStatusPlaying && mPlayTimer.getPosition() > mDuration)
    {
        _stop();
        _setStatus(SFXStatusStopped);
    }
}

void SFXSound::_updateVolume(const MatrixF& listener)
{
    // The parent recomputes the value, and the voice is told only when it differs. Without a voice
    // nothing is lost, since allocVoice passes on the current value; pitch and priority work the
    // same way.
    const float before = mPreAttenuatedVolume;
    Parent::_updateVolume(listener);
    if (before != mPreAttenuatedVolume && !mVoice.isNull())
        mVoice->setVolume(mPreAttenuatedVolume);
}

void SFXSound::_updatePitch()
{
    const float before = mEffectivePitch;
    Parent::_updatePitch();
    if (before != mEffectivePitch && !mVoice.isNull())
        mVoice->setPitch(mEffectivePitch);
}

void SFXSound::_updatePriority()
{
    const float before = mEffectivePriority;
    Parent::_updatePriority();
    if (before != mEffectivePriority && !mVoice.isNull())
        mVoice->setPriority(mEffectivePriority);
}

void SFXSound::_setMinMaxDistance(float minDistance, float maxDistance)
{
    Parent::_setMinMaxDistance(minDistance, maxDistance);
    // The voice receives the members as the parent left them, not the raw arguments, and only for
    // a 3D sound.
    if (is3D() && !mVoice.isNull())
        mVoice->setMinMaxDistance(mMinDistance, mMaxDistance);
}

void SFXSound::_setCone(float innerAngle, float outerAngle, float outerVolume)
{
    Parent::_setCone(innerAngle, outerAngle, outerVolume);
    if (is3D() && !mVoice.isNull())
        mVoice->setCone(mConeInsideAngle, mConeOutsideAngle, mConeOutsideVolume);
}

void SFXSound::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    if (is3D() && !mVoice.isNull())
        mVoice->setTransform(mTransform);
}

void SFXSound::setVelocity(const Point3F& velocity)
{
    Parent::setVelocity(velocity);
    if (is3D() && !mVoice.isNull())
        mVoice->setVelocity(mVelocity);
}

void SFXSound::_onParameterEvent(SFXParameter* parameter, SFXParameterEvent event)
{
    Parent::_onParameterEvent(parameter, event);
    if (event != SFXParameterEvent_ValueChanged || parameter->getChannel() != SFXChannelCursor)
        return;
    // The cursor goes where the parameter says, past the end too (a looping
    // sound wraps there); only what milliseconds cannot hold is held back.
    const float ms = parameter->getValue() * 1000.0f;
    // The negated test sends NaN as well as zero and negative values to the start. The cap,
    // 4294967040, is the largest float below 2^32; converting a larger one to a 32-bit integer
    // would be undefined.
    if (!(ms > 0.0f))
        setPositionMs(0);
    else
        setPositionMs(ms >= 4294967040.0f ? 4294967040u : static_cast<std::uint32_t>(ms));
}

void SFXSound::_play()
{
    Parent::_play();
    SFXSystem* system = SFXSystem::getSingleton();
    SFXDevice* device = system ? system->getDevice() : nullptr;
    if (!mVoice.isNull())
        mVoice->play(loops());
    else if (device)
    {
        // The update comes before the search for a voice, because allocVoice copies volume, pitch
        // and priority into the voice and the voice order weighs them.
        _update();
        // A device that manages voices itself is asked directly for one; otherwise the system
        // distributes voices among its sounds, and this one may stay virtual.
        if (device->getCaps() & SFXDevice::CAPS_VoiceManagement)
            allocVoice(device);
        else
            system->assignVoices();
    }
    // A non-null device came from the system, so system needs no test of its own here.
    if (device)
        system->statNumVoices = static_cast<std::int32_t>(device->getVoiceCount());
}

void SFXSound::_pause()
{
    Parent::_pause();
    if (!mVoice.isNull())
        mVoice->pause();
}

void SFXSound::_stop()
{
    Parent::_stop();
    // The voice is stopped but still held; giving it up is left to releaseVoice.
    if (!mVoice.isNull())
        mVoice->stop();
}

bool SFXSound::isVirtualized() const
{
    // Having no voice counts as virtual only while playing; a stopped or paused sound without one
    // does not.
    if (mVoice.isNull())
        return getStatus() == SFXStatusPlaying;
    return mVoice->isVirtual();
}

float SFXSound::getPosition() const
{
    return static_cast<float>(getPositionMs()) * 0.001f;
}

float SFXSound::getTotalPlayTime() const
{
    return static_cast<float>(mDuration) * 0.001f;
}

void SFXSound::onRemove()
{
    unsubscribeFromReload();
    Parent::onRemove();
}

void SFXSound::onDeleteNotify(SimObject* object)
{
    // A sound cannot outlive its description, so it deletes itself and returns without touching
    // its members again. The null test keeps a null object from matching a null description.
    if (object && object == static_cast<SimObject*>(getDescription()))
    {
        deleteObject();
        return;
    }
    Parent::onDeleteNotify(object);
}

std::int32_t TypeSFXSoundRef = -1;

namespace
{
SimObjectRefConsoleBaseType<SFXSound> gTypeSFXSoundRef(&TypeSFXSoundRef, "TypeSFXSoundRef");

bool soundIsReady(SFXSound* sound)
{
    return sound->isReady();
}

float soundGetPosition(SFXSound* sound)
{
    return sound->getPosition();
}

void soundSetPosition(SFXSound* sound, float position)
{
    sound->setPositionSeconds(position);
}

float soundGetDuration(SFXSound* sound)
{
    // Reads 0 for a sound without a buffer.
    return static_cast<float>(sound->getDurationMs()) * 0.001f;
}
} // namespace

ENGINE_EXPORT_CREATE(SFXSound);
ENGINE_EXPORT_STATIC_GET_TYPE(SFXSound);
ENGINE_SCRIPT_METHOD0(
    SFXSound, isReady, soundIsReady, "virtual bool isReady()",
    "Test whether the sound data associated with the sound has been fully loaded and is ready "
    "for playback.\n@return True if the sound data is ready.");
ENGINE_SCRIPT_METHOD0(
    SFXSound, getPosition, soundGetPosition, "virtual F32 getPosition()",
    "Get the current playback position in seconds.\n@return The current play cursor offset.");
ENGINE_SCRIPT_METHOD(SFXSound, setPosition, soundSetPosition, "virtual void setPosition( F32 position )",
                     "Set the current playback position in seconds.\n\nIf the source is currently playing, "
                     "playback will jump to the new position.\n\n@param position Playback position in "
                     "seconds; outside the sound's duration it is ignored.");
ENGINE_SCRIPT_METHOD0(SFXSound, getDuration, soundGetDuration, "virtual F32 getDuration()",
                      "Get the total play time (in seconds) of the sound data attached to the sound.\n"
                      "@return The duration of the sound data in seconds.");
