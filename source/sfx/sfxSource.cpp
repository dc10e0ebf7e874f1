// The source base: registration, settings and the effective levels, the
// status machine with its fades and hierarchy, and the network form of a
// source reference.
#include "sfx/sfxSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "core/strings/stringTable.h"
#include "platform/platformTime.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxModifier.h"
#include "sfx/sfxNameType.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTrack.h"
#include "sim/netConnection.h"

namespace
{
SFXPlayClock::TickFn gPlayClockTick = nullptr;

float clampUnit(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// The result lies between 0.001 and 2, so a pitch of 0 or below becomes 0.001 and never stops or
// reverses playback. A NaN also ends at 0.001, because the last comparison is false for it.
float clampPitch(float pitch)
{
    pitch = std::min(pitch, 2.0f);
    return pitch > 0.001f ? pitch : 0.001f;
}
} // namespace

std::uint32_t SFXPlayClock::getTick()
{
    return gPlayClockTick ? gPlayClockTick() : Platform::getRealMilliseconds();
}

void SFXPlayClock::setTickFunction(TickFn tick)
{
    gPlayClockTick = tick;
}

ConcreteClassRep<SFXSource> SFXSource::sClassRep("SFXSource", "TypeSFXSource", &SimGroup::sClassRep, "SFX",
                                                 "SFX sound playback controller.");

void SFXSource::registerFields()
{
    Parent::registerFields();
    beginFieldGroup("Sound");
    addGuardedField("description", TypeSFXDescriptionName, fieldOffset(&SFXSource::mDescription),
                    &setDescriptionField, &getDescriptionField,
                    "The playback configuration that determines the initial sound properties and "
                    "setup.");
    addTypedField("statusCallback", TypeString, fieldOffset(&SFXSource::mStatusCallback),
                  "Name of function to call when the status of the source changes.");
    endFieldGroup("Sound");
}

SFXSource::SFXSource(SFXTrack* track, SFXDescription* description)
{
    // An explicit description wins over the track's own. The deletion notice asked for on the
    // track is what lets onDeleteNotify delete this source when the track dies.
    mTrack = track;
    mDescription = description ? description : (track ? track->getDescription() : nullptr);
    if (track)
        notifyOnDeletionOf(track);
    if (mDescription.getPointer())
        notifyOnDeletionOf(mDescription.getPointer());
}

SFXSource::~SFXSource()
{
    // Unbinding removes this source's delegate from the parameter's signal, which would otherwise
    // keep calling a destroyed object. Each pass shortens the list by one, since back() is always
    // found in it.
    while (!mParameters.empty())
        removeParameter(mParameters.back());
    // addModifier took ownership, so modifiers that have not yet answered false are freed here.
    for (SFXModifier* modifier : mModifiers)
        delete modifier;
    mModifiers.clear();
}

bool SFXSource::setDescriptionField(void* object, const char*, const char* data)
{
    auto* source = static_cast<SFXSource*>(object);
    auto* description = dynamic_cast<SFXDescription*>(Sim::lookupObject(data ? data : ""));
    // The result is stored before it is checked, so a name that finds no SFXDescription clears the
    // current one. A source that is playing then stops at its next _updateVolume.
    source->mDescription = description;
    if (description)
        source->notifyDescriptionChanged();
    else
        Con::errorLine("SFXSource::_setDescription - No SFXDescription '%s'", data ? data : "");
    return false;
}

const char* SFXSource::getDescriptionField(void* object, const char*)
{
    SFXDescription* description = static_cast<SFXSource*>(object)->getDescription();
    if (!description || description->getName().isNull())
        return "";
    return description->getName().c_str();
}

bool SFXSource::processArguments(std::int32_t, const char**)
{
    // getClassRep is virtual, so a derived class answers with its own representation and is
    // refused here.
    if (getClassRep() != &sClassRep)
    {
        Con::errorLine("Use sfxCreateSource, sfxPlay, or sfxPlayOnce!");
        return false;
    }
    return true;
}

bool SFXSource::onAdd()
{
    if (!Parent::onAdd())
        return false;

    SFXDescription* description = getDescription();
    if (!description)
    {
        Con::errorLine("SFXSource::onAdd() - no description set on source %i (%s)", static_cast<int>(getId()),
                       getName().isNull() ? "" : getName().c_str());
        return false;
    }

    // The settings are written directly and through the underscore hooks, not the public setters,
    // so no custom flag is raised and a later notifyDescriptionChanged can still replace them.
    // Parameters are bound afterwards because binding applies their values over these.
    mVolume = mPreFadeVolume = clampUnit(description->mVolume);
    _updateVolume(firstListener());
    mPitch = clampPitch(description->mPitch);
    _updatePitch();
    mPriority = description->mPriority;
    _updatePriority();
    _setFadeTimes(description->mFadeInTime, description->mFadeOutTime);
    _setMinMaxDistance(description->mMinDistance, description->mMaxDistance);
    _setCone(static_cast<float>(description->mConeInsideAngle),
             static_cast<float>(description->mConeOutsideAngle), description->mConeOutsideVolume);

    // The parameters are bound before the source joins its group and the
    // source set.
    bindNamedParameters();

    // Joining the group runs onGroupAdd, which compares the new parent with the description's
    // group. The test against this keeps a source from being added to itself.
    if (SFXSource* group = description->mSourceGroup.getPointer(); group && group != this)
        group->addObject(this);
    if (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("SFXSourceSet")))
        set->addObject(this);

    // Registration comes last, when the settings, parameters and parent are in place.
    if (SFXSystem* system = SFXSystem::getSingleton())
        system->registerSource(this);
    return true;
}

void SFXSource::bindNamedParameters()
{
    // The names are gathered first, so the loop below walks a copy while addParameter runs
    // parameter callbacks. The description's names come before the track's: if two parameters
    // drive the same channel, the track's is applied last and its value stands. A name given by
    // both is bound once, as addParameter refuses duplicates.
    std::vector<InternedString> names;
    if (SFXDescription* description = getDescription())
        for (const InternedString& name : description->mParameters)
            names.push_back(name);
    if (SFXTrack* track = getTrack())
        for (std::uint32_t i = 0; i < SFXTrack::MaxNumParameters; ++i)
            names.push_back(track->getParameter(i));
    for (const InternedString& name : names)
    {
        // Unused track slots are skipped without an error message. Only a real name that finds no
        // parameter is reported, and the remaining names are still bound.
        if (name.isNull() || !*name.c_str())
            continue;
        if (SFXParameter* parameter = SFXParameter::find(name))
            addParameter(parameter);
        else
            Con::errorLine("SFXSource::_addParameter - no parameter called '%s'", name.c_str());
    }
}

void SFXSource::onRemove()
{
    stop(-1.0f);
    if (SFXSystem* system = SFXSystem::getSingleton())
        system->unregisterSource(this);
    Parent::onRemove();
}

void SFXSource::onGroupAdd()
{
    auto* parent = getParentSource();
    if (!parent)
        return;
    // Being placed under a source other than the description's group counts as an explicit choice,
    // and notifyDescriptionChanged then leaves the parent alone. Returning to the description's
    // group clears that mark. A parent that is not a source changes nothing.
    SFXDescription* description = getDescription();
    if (description && description->mSourceGroup.getPointer() == parent)
        mCustomFlags &= ~CustomGroup;
    else
        mCustomFlags |= CustomGroup;
}

void SFXSource::onDeleteNotify(SimObject* object)
{
    // The null test matters for a source without a track, whose null pointer would otherwise match
    // a null object.
    if (object && object == static_cast<SimObject*>(mTrack.getPointer()))
    {
        deleteObject();
        return;
    }
    Parent::onDeleteNotify(object);
}

SFXDescription* SFXSource::getDescription() const
{
    return mDescription.getPointer();
}

void SFXSource::setDescription(SFXDescription* description)
{
    mDescription = description;
}

SFXTrack* SFXSource::getTrack() const
{
    return mTrack.getPointer();
}

bool SFXSource::isSource(SimObject* object)
{
    return dynamic_cast<SFXSource*>(object) != nullptr;
}

SFXSource* SFXSource::getParentSource() const
{
    // Null both for a source in no group and for one in a group that is not itself a source, so
    // callers treat either as having no parent.
    return dynamic_cast<SFXSource*>(getGroup());
}

std::vector<SFXSource*> SFXSource::childSources() const
{
    // The list is a copy, so _play, _pause and _stop iterate over something that stays fixed while
    // the children's status callbacks run.
    std::vector<SFXSource*> children;
    for (std::uint32_t i = 0; i < size(); ++i)
        if (auto* child = dynamic_cast<SFXSource*>(at(i)))
            children.push_back(child);
    return children;
}

MatrixF SFXSource::firstListener()
{
    const SFXSystem* system = SFXSystem::getSingleton();
    return system ? system->getListenerTransform() : MatrixF(true);
}

void SFXSource::notifyDescriptionChanged()
{
    SFXDescription* description = getDescription();
    if (!description)
        return;
    // Each block is guarded by its own flag. After setVolume(0.5), for example, a description
    // volume of 0.8 is ignored while its pitch is still taken over.
    if (!(mCustomFlags & CustomVolume))
    {
        mVolume = mPreFadeVolume = clampUnit(description->mVolume);
        _updateVolume(firstListener());
    }
    if (!(mCustomFlags & CustomPitch))
    {
        mPitch = clampPitch(description->mPitch);
        _updatePitch();
    }
    if (!(mCustomFlags & CustomPriority))
    {
        mPriority = description->mPriority;
        _updatePriority();
    }
    if (!(mCustomFlags & CustomRadius))
        _setMinMaxDistance(description->mMinDistance, description->mMaxDistance);
    if (!(mCustomFlags & CustomCone))
        _setCone(static_cast<float>(description->mConeInsideAngle),
                 static_cast<float>(description->mConeOutsideAngle), description->mConeOutsideVolume);
    if (!(mCustomFlags & CustomFadeTimes))
        _setFadeTimes(description->mFadeInTime, description->mFadeOutTime);
    if (!(mCustomFlags & CustomGroup))
    {
        SFXSource* group = description->mSourceGroup.getPointer();
        // A source already in the right group is not added again.
        if (group && group != this && group != getGroup())
            group->addObject(this);
    }
}

// Settings.

void SFXSource::setVolume(float volume)
{
    // The pre-fade volume is overwritten too, so a fade in progress scales to the new volume from
    // the next computation on. An input of 1.4 is stored as 1.
    mVolume = mPreFadeVolume = clampUnit(volume);
    _updateVolume(firstListener());
    mCustomFlags |= CustomVolume;
}

void SFXSource::setPitch(float pitch)
{
    mPitch = clampPitch(pitch);
    _updatePitch();
    mCustomFlags |= CustomPitch;
}

void SFXSource::setModulativeVolume(float volume)
{
    // The modulative values are separate factors that a description does not supply, so no custom
    // flag is needed to protect them.
    mModulativeVolume = clampUnit(volume);
    _updateVolume(firstListener());
}

void SFXSource::setModulativePitch(float pitch)
{
    mModulativePitch = clampPitch(pitch);
    _updatePitch();
}

void SFXSource::setModulativePriority(float priority)
{
    mModulativePriority = priority;
    _updatePriority();
}

void SFXSource::setMinMaxDistance(float minDistance, float maxDistance)
{
    _setMinMaxDistance(minDistance, maxDistance);
    mCustomFlags |= CustomRadius;
}

void SFXSource::setCone(float innerAngle, float outerAngle, float outerVolume)
{
    _setCone(innerAngle, outerAngle, outerVolume);
    mCustomFlags |= CustomCone;
}

void SFXSource::setFadeTimes(float fadeInTime, float fadeOutTime)
{
    _setFadeTimes(fadeInTime, fadeOutTime);
    if (mFadeInTime >= 0.0f || mFadeOutTime >= 0.0f)
        mCustomFlags |= CustomFadeTimes;
}

void SFXSource::_setMinMaxDistance(float minDistance, float maxDistance)
{
    // The minimum is settled first because the maximum is raised to it: (-2, 5) gives 0 and 5, and
    // (10, 4) gives 10 and 10. _updateVolume relies on the maximum never being below the minimum.
    mMinDistance = std::max(minDistance, 0.0f);
    mMaxDistance = std::max(mMinDistance, maxDistance);
}

void SFXSource::_setCone(float innerAngle, float outerAngle, float outerVolume)
{
    // The outside angle is never smaller than the inside one: (90, 45) becomes 90 and 90, and
    // (400, 500) becomes 360 and 360.
    mConeInsideAngle = std::clamp(innerAngle, 0.0f, 360.0f);
    mConeOutsideAngle = std::max(std::min(outerAngle, 360.0f), mConeInsideAngle);
    mConeOutsideVolume = clampUnit(outerVolume);
}

void SFXSource::_setFadeTimes(float fadeInTime, float fadeOutTime)
{
    // A negative time means the description's own. With a description fade-out of 2, the call
    // (0.5, -1) stores 0.5 and 2. Without a description, a negative time leaves the old value.
    SFXDescription* description = getDescription();
    if (fadeInTime >= 0.0f)
        mFadeInTime = fadeInTime;
    else if (description)
        mFadeInTime = description->mFadeInTime;
    if (fadeOutTime >= 0.0f)
        mFadeOutTime = fadeOutTime;
    else if (description)
        mFadeOutTime = description->mFadeOutTime;
}

// Effective levels.

void SFXSource::_updateVolume(const MatrixF& listener)
{
    // The level is built in stages: the pre-fade volume, then the fade, then the modulative factor
    // and the parent's level, then distance. Each stage is kept in its own member. A fade-out that
    // has run its course also ends here with the real stop or pause, so this call can change the
    // status.
    SFXDescription* description = getDescription();
    if (!description)
    {
        // Nothing to read the fades and the 3D setting from: the source
        // keeps its last values and stops.
        if (mStatus == SFXStatusPlaying)
            stop(0.0f);
        return;
    }

    mFadedVolume = mPreFadeVolume;
    // A looping source that does not fade on each loop measures its fades in elapsed time, so they
    // happen once over the whole playback. Otherwise the playback position counts, which a derived
    // class may restart with each loop.
    const bool clockIsElapsed = description->mIsLooping && !description->mFadeLoops;
    const float t = clockIsElapsed ? getElapsedPlayTime() : getPosition();

    if (mFadeSegmentType != FadeSegmentNone)
    {
        if (mFadeSegmentEnd > t)
        {
            const float duration = mFadeSegmentEnd - mFadeSegmentStart;
            // A play segment counts up from its start and the others count down to their end. With
            // a segment from 2 to 6 and t at 3, x is 1 of 4 when playing and 3 of 4 when stopping,
            // which with a linear ease is a quarter and three quarters of the pre-fade volume.
            const float x = mFadeSegmentType == FadeSegmentPlay ? t - mFadeSegmentStart : mFadeSegmentEnd - t;
            mFadedVolume = mFadeSegmentEase.getValue(x, 0.0f, mPreFadeVolume, duration);
        }
        else
        {
            // The segment is over. Passing 0 makes stop or pause act at once; a positive time
            // would go to _setupFadeOut, which calls back into this method. The two resets below
            // are needed for a play segment, which calls neither.
            const std::uint32_t type = mFadeSegmentType;
            if (type == FadeSegmentStop)
                stop(0.0f);
            else if (type == FadeSegmentPause)
                pause(0.0f);
            mPreFadeVolume = mVolume;
            mFadeSegmentType = FadeSegmentNone;
        }
    }
    else if (mFadeInPoint != -1.0f || mFadeOutPoint != -1.0f)
    {
        // A value of -1 marks a fade point as unset.
        if (mFadeInPoint != -1.0f)
        {
            // Under the elapsed clock the fade-in point is dropped once passed. Under the position
            // clock it is kept, so the fade-in repeats when the position starts over.
            if (mFadeInPoint > t)
                mFadedVolume = description->mFadeInEase.getValue(t, 0.0f, mPreFadeVolume, mFadeInPoint);
            else if (clockIsElapsed)
                mFadeInPoint = -1.0f;
        }
        // The time left drives the fade. With a total of 10 and a fade-out point of 8, t at 9
        // leaves 1 of 2 seconds, half the volume with a linear ease.
        if (mFadeOutPoint != -1.0f && t > mFadeOutPoint)
        {
            const float total = getTotalPlayTime();
            mFadedVolume =
                description->mFadeOutEase.getValue(total - t, 0.0f, mPreFadeVolume, total - mFadeOutPoint);
        }
    }

    // The parent's stored attenuated volume is used as it stands, so a change in the parent
    // arrives here only after the parent has been updated. For example, a modulative 0.5, a faded
    // 0.8 and a parent at 0.5 give 0.2.
    mPreAttenuatedVolume = mModulativeVolume * mFadedVolume;
    if (SFXSource* parent = getParentSource())
        mPreAttenuatedVolume *= parent->getAttenuatedVolume();

    // Without 3D the distance is reported as 0 and no attenuation is applied.
    if (!description->mIs3D)
    {
        mDistanceToListener = 0.0f;
        mAttenuatedVolume = mPreAttenuatedVolume;
        return;
    }

    const Point3F offset = mTransform.getPosition() - listener.getPosition();
    const float d = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    mDistanceToListener = d;
    // Clamping gives full level anywhere inside the minimum distance and stops any further change
    // beyond the maximum.
    const float c = std::min(mMaxDistance, std::max(d, mMinDistance));
    const SFXSystem* system = SFXSystem::getSingleton();
    float factor = 1.0f;
    switch (system ? system->getDistanceModel() : SFXDistanceModelLinear)
    {
    // With distances of 10 and 110, a listener 60 away gets 1 - 50/100, or 0.5.
    case SFXDistanceModelLinear:
        // Equal distances leave no range to fade over: full volume up to
        // them, silence beyond.
        if (mMaxDistance > mMinDistance)
            factor = 1.0f - (c - mMinDistance) / (mMaxDistance - mMinDistance);
        else
            factor = d > mMaxDistance ? 0.0f : 1.0f;
        break;
    case SFXDistanceModelLogarithmic:
    {
        // With a minimum of 1 and a rolloff of 1, a distance of 5 gives 1/5, or 0.2. Past the
        // maximum the level stays at its value there and does not fall to silence. The denominator
        // is 0 when both the minimum and the distance are 0, and the factor is then 1.
        const float denominator =
            (c - mMinDistance) * (system ? system->getRolloffFactor() : 1.0f) + mMinDistance;
        factor = denominator > 0.0f ? mMinDistance / denominator : 1.0f;
        break;
    }
    default:
        break;
    }
    mAttenuatedVolume = factor * mPreAttenuatedVolume;
}

void SFXSource::_updatePitch()
{
    // Both factors are clamped separately, so the product can reach 4. Unlike volume and priority,
    // pitch takes nothing from the parent.
    mEffectivePitch = mModulativePitch * mPitch;
}

void SFXSource::_updatePriority()
{
    // Priority has no clamp. Like the volume, it uses the parent's last computed value.
    mEffectivePriority = mModulativePriority * mPriority;
    if (SFXSource* parent = getParentSource())
        mEffectivePriority *= parent->getEffectivePriority();
}

void SFXSource::_update()
{
    _updateVolume(firstListener());
    _updatePitch();
    _updatePriority();
}

void SFXSource::update()
{
    // The status is refreshed first, so a derived class can notice that playback has ended before
    // any level is computed or modifier run.
    _updateStatus();
    if (mStatus != SFXStatusPlaying)
        return;
    _update();
    // The index moves on only when the modifier stays. After an erase the next modifier has
    // shifted into the same place and must not be skipped.
    for (std::size_t i = 0; i < mModifiers.size();)
    {
        if (mModifiers[i]->update())
        {
            ++i;
            continue;
        }
        delete mModifiers[i];
        mModifiers.erase(mModifiers.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void SFXSource::addModifier(SFXModifier* modifier)
{
    if (modifier)
        mModifiers.push_back(modifier);
}

// Parameters.

void SFXSource::addParameter(SFXParameter* parameter)
{
    // Refusing a second binding keeps one delegate per parameter, so the single removal in
    // removeParameter is enough.
    if (!parameter || std::find(mParameters.begin(), mParameters.end(), parameter) != mParameters.end())
        return;
    mParameters.push_back(parameter);
    parameter->getEventSignal().subscribe(
        SFXParameterSignal::DelegateSig::fromMethod<&SFXSource::_onParameterEvent>(this), 0.5f);
    // The current value goes through the same path as a later change, so binding also runs the
    // callback and raises the custom flag of the channel's setting.
    _onParameterEvent(parameter, SFXParameterEvent_ValueChanged);
}

void SFXSource::removeParameter(SFXParameter* parameter)
{
    const auto found = std::find(mParameters.begin(), mParameters.end(), parameter);
    if (found == mParameters.end())
        return;
    // The delegate is built from the same method and object as in addParameter, which is how the
    // signal finds the entry to remove. The last value applied and its custom flag remain on the
    // source.
    parameter->getEventSignal().removeDelegate(
        SFXParameterSignal::DelegateSig::fromMethod<&SFXSource::_onParameterEvent>(this));
    mParameters.erase(found);
}

void SFXSource::_onParameterEvent(SFXParameter* parameter, SFXParameterEvent event)
{
    if (event == SFXParameterEvent_Deleted)
    {
        removeParameter(parameter);
        return;
    }
    if (event != SFXParameterEvent_ValueChanged)
        return;
    // The callback sees the source before the value is applied.
    onParameterValueChange(parameter);
    const float value = parameter->getValue();
    const SFXChannel channel = parameter->getChannel();
    switch (channel)
    {
    case SFXChannelVolume:
        setVolume(value);
        break;
    case SFXChannelPitch:
        setPitch(value);
        break;
    case SFXChannelPriority:
        // There is no public setter for priority, so the steps of one, custom flag included, are
        // written out here.
        mPriority = value;
        _updatePriority();
        mCustomFlags |= CustomPriority;
        break;
    case SFXChannelPositionX:
    case SFXChannelPositionY:
    case SFXChannelPositionZ:
    {
        MatrixF transform = mTransform;
        Point3F position = transform.getPosition();
        // The channel's offset from X picks the component, which needs the X, Y and Z channels to
        // be consecutive. Going through the virtual setTransform lets a derived class see the
        // move.
        position[channel - SFXChannelPositionX] = value;
        transform.setPosition(position);
        setTransform(transform);
        break;
    }
    case SFXChannelRotationX:
    case SFXChannelRotationY:
    case SFXChannelRotationZ:
    {
        // One angle is replaced and the matrix rebuilt from all three with the old position.
        Point3F angles = mTransform.toEuler();
        angles[channel - SFXChannelRotationX] = value;
        setTransform(MatrixF(angles, mTransform.getPosition()));
        break;
    }
    case SFXChannelVelocityX:
    case SFXChannelVelocityY:
    case SFXChannelVelocityZ:
    {
        Point3F velocity = mVelocity;
        velocity[channel - SFXChannelVelocityX] = value;
        setVelocity(velocity);
        break;
    }
    // The other distance is passed along unchanged, but the ordering rule still holds: a reference
    // distance of 150 against a maximum of 100 makes both 150.
    case SFXChannelReferenceDistance:
        _setMinMaxDistance(value, mMaxDistance);
        mCustomFlags |= CustomRadius;
        break;
    case SFXChannelMaxDistance:
        _setMinMaxDistance(mMinDistance, value);
        mCustomFlags |= CustomRadius;
        break;
    case SFXChannelStatus:
        // Only 1 to 3 name a status; the fraction is dropped.
        if (value >= 1.0f && value <= 3.0f)
            switch (static_cast<std::int32_t>(value))
            {
            // The cast drops the fraction, so 2.9 selects the status numbered 2. Passing -1 uses
            // the source's own fade times.
            case SFXStatusPlaying:
                play(-1.0f);
                break;
            case SFXStatusStopped:
                stop(-1.0f);
                break;
            case SFXStatusPaused:
                pause(-1.0f);
                break;
            default:
                break;
            }
        break;
    default:
        // The cone, the cursor and the user channels do nothing here.
        break;
    }
}

void SFXSource::addMarker(const String& name, float position)
{
    addModifier(new SFXMarkerModifier(this, StringTable::get().insert(name.c_str()), position));
}

// Status.

SFXStatus SFXSource::getStatus() const
{
    // The status refresh is a non-const virtual hook, so in a derived class this query may itself
    // change the status and run the callbacks.
    const_cast<SFXSource*>(this)->_updateStatus();
    return mStatus;
}

float SFXSource::getElapsedPlayTime() const
{
    return static_cast<float>(mPlayTimer.getPosition()) / 1000.0f;
}

float SFXSource::getPosition() const
{
    return getElapsedPlayTime();
}

float SFXSource::getTotalPlayTime() const
{
    // An infinite length keeps play from setting a fade-out point, since it requires a finite
    // total.
    return std::numeric_limits<float>::infinity();
}

const char* SFXSource::statusWord(SFXStatus status)
{
    switch (status)
    {
    case SFXStatusPlaying:
        return "playing";
    case SFXStatusStopped:
        return "stopped";
    case SFXStatusPaused:
        return "paused";
    case SFXStatusBlocked:
        return "blocked";
    case SFXStatusTransition:
        return "transition";
    default:
        return "null";
    }
}

void SFXSource::_setStatus(SFXStatus status)
{
    // Callbacks therefore run only on a real change, and a play remembered for later survives a
    // call that changes nothing.
    if (status == mStatus)
        return;
    // The new status is stored before the callback, so script that queries the source sees it.
    // Clearing the saved status drops any remembered play.
    mStatus = status;
    mSavedStatus = SFXStatusNull;

    // A named callback replaces onStatusChange; the two are not both raised.
    if (!mStatusCallback.isNull() && *mStatusCallback.c_str())
    {
        const String id = String::format("%u", static_cast<unsigned>(getId()));
        const char* argv[] = {mStatusCallback.c_str(), id.c_str(), statusWord(status)};
        (void)Con::executeFunctionTexts(3, argv);
    }
    else if (getNamespace())
        onStatusChange(status);
}

void SFXSource::play(float fadeInTime)
{
    _updateStatus();
    if (mStatus == SFXStatusPlaying)
    {
        // Playing again during a fade-out only changes the segment's type. Its start, end and ease
        // stay, and when it runs out neither stop nor pause follows.
        if (mFadeSegmentType == FadeSegmentStop || mFadeSegmentType == FadeSegmentPause)
            mFadeSegmentType = FadeSegmentPlay;
        return;
    }

    if (SFXSource* parent = getParentSource())
    {
        parent->_updateStatus();
        if (parent->mStatus != SFXStatusPlaying)
        {
            // Under a parent that is not playing, the request is only remembered, and the parent's
            // _play carries it out. The fade time is saved unresolved, so -1 takes the source's
            // fade-in time as it is then.
            mSavedFadeInTime = fadeInTime;
            mSavedStatus = SFXStatusPlaying;
            return;
        }
    }

    if (fadeInTime == -1.0f)
        fadeInTime = mFadeInTime;
    SFXDescription* description = getDescription();

    if (mStatus == SFXStatusPaused)
    {
        if (fadeInTime > 0.0f)
        {
            // Resuming fades in over a segment that starts at the current position, because the
            // play timer is not reset as it is for a fresh start.
            mFadeSegmentType = FadeSegmentPlay;
            mFadeSegmentEase = description ? description->mFadeInEase : EaseF();
            mFadeSegmentStart = getPosition();
            mFadeSegmentEnd = mFadeSegmentStart + fadeInTime;
        }
        else
            mFadeInPoint = mFadeOutPoint = -1.0f;
    }
    else
    {
        if (fadeInTime > 0.0f)
        {
            mFadeInPoint = fadeInTime;
            const float total = getTotalPlayTime();
            // A fade-out point is set only where an end is known and the fade belongs there: not
            // for an endless source, nor for a loop that does not fade each time. A total of 10
            // with a fade-out of 3 gives 7.
            if (description && std::isfinite(total) && description->mFadeOutTime > 0.0f &&
                (!description->mIsLooping || description->mFadeLoops))
            {
                mFadeOutPoint = total - description->mFadeOutTime;
                if (mFadeInPoint > mFadeOutPoint)
                    mFadeInPoint = mFadeOutPoint = mFadeInPoint + 0.5f * mFadeOutPoint;
            }
        }
        else
            mFadeInPoint = mFadeOutPoint = -1.0f;
        mPlayStartTime = Platform::getVirtualMilliseconds();
        mPlayTimer.reset();
    }

    // The status must change before _play, which starts the waiting children: each checks that its
    // parent is playing and would otherwise put its request off again.
    _setStatus(SFXStatusPlaying);
    _play();
}

void SFXSource::stop(float fadeOutTime)
{
    _updateStatus();
    if (mStatus == SFXStatusStopped)
        return;
    // The play timer stands still during a pause, so a fade-out could not progress; a paused
    // source stops at once.
    if (mStatus == SFXStatusPaused)
    {
        _setStatus(SFXStatusStopped);
        _stop();
        return;
    }
    if (fadeOutTime == -1.0f)
        fadeOutTime = mFadeOutTime;
    if (fadeOutTime > 0.0f)
    {
        // The source keeps the playing status during the fade. The later _updateVolume that finds
        // the segment over makes the real stop.
        _setupFadeOut(FadeSegmentStop, fadeOutTime);
        return;
    }
    _setStatus(SFXStatusStopped);
    _stop();
    // _setupFadeOut may have lowered the pre-fade volume to the level where the fade began, so the
    // set volume is restored for the next playback.
    mPreFadeVolume = mVolume;
    mFadeSegmentType = FadeSegmentNone;
}

void SFXSource::pause(float fadeOutTime)
{
    _updateStatus();
    if (mStatus != SFXStatusPlaying)
        return;
    if (fadeOutTime == -1.0f)
        fadeOutTime = mFadeOutTime;
    if (fadeOutTime > 0.0f)
    {
        _setupFadeOut(FadeSegmentPause, fadeOutTime);
        return;
    }
    _setStatus(SFXStatusPaused);
    _pause();
    mPreFadeVolume = mVolume;
    mFadeSegmentType = FadeSegmentNone;
}

void SFXSource::_setupFadeOut(std::uint32_t type, float time)
{
    // This brings the faded volume up to date, so the fade-out begins at the level now reached.
    // Stopping halfway through a linear fade-in to 1 fades from 0.5 down, without a jump to 1.
    _updateVolume(firstListener());
    if (mStatus != SFXStatusPlaying)
        return; // a source without a description stopped at once
    mPreFadeVolume = mFadedVolume;
    mFadeSegmentType = type;
    SFXDescription* description = getDescription();
    mFadeSegmentEase = description ? description->mFadeOutEase : EaseF();
    if (description && description->mIsLooping && description->mFadeLoops)
    {
        mFadeSegmentStart = getPosition();
        // The fade may not run past the end of the current loop: at position 9 of 10, a fade of 3
        // seconds ends at 10.
        mFadeSegmentEnd = std::min(getTotalPlayTime(), mFadeSegmentStart + time);
    }
    else
    {
        mFadeSegmentStart = getElapsedPlayTime();
        mFadeSegmentEnd = mFadeSegmentStart + time;
    }
}

void SFXSource::_play()
{
    mPlayTimer.start();
    // Only children with a remembered play are started, whether the parent's pause interrupted
    // them or they were asked to play while it was not playing. Others stay as they are.
    for (SFXSource* child : childSources())
        if (child->mSavedStatus == SFXStatusPlaying)
            child->play(child->mSavedFadeInTime);
}

void SFXSource::_pause()
{
    for (SFXSource* child : childSources())
    {
        child->_updateStatus();
        if (child->mStatus != SFXStatusPlaying)
            continue;
        // The child is paused first because its status change clears the saved status. Marking it
        // afterwards is what makes the parent's next _play resume it, with no fade. A child that
        // was already paused or stopped gets no mark.
        child->pause(0.0f);
        child->mSavedStatus = SFXStatusPlaying;
        child->mSavedFadeInTime = 0.0f;
    }
    mPlayTimer.pause();
}

void SFXSource::_stop()
{
    // Children stop without a fade, since their parent is already stopped. A child paused along
    // with the parent loses its saved play through the status change, so it does not restart with
    // the parent.
    for (SFXSource* child : childSources())
        child->stop(0.0f);
    mPlayTimer.reset();
}

// Console type and network form of a source reference.

std::int32_t TypeSFXSourceRef = -1;

namespace
{
SimObjectRefConsoleBaseType<SFXSource> gTypeSFXSourceRef(&TypeSFXSourceRef, "TypeSFXSourceRef");
} // namespace

std::int32_t TypeSFXSourceName = -1;

namespace
{
SFXObjectNameType<SFXSource> gTypeSFXSourceName(&TypeSFXSourceName, "TypeSFXSourceName", "SFXSource", false);
} // namespace

void sfxWrite(BitStream* stream, SFXSource* source)
{
    // The name follows only when the flag is set, and sfxReadAndResolve must read in the same
    // order.
    if (stream->writeFlag(source != nullptr))
        stream->writeString(source->getName().isNull() ? "" : source->getName().c_str());
}

bool sfxReadAndResolve(BitStream* stream, SFXSource** source, String& errorText)
{
    if (!stream->readFlag())
    {
        *source = nullptr;
        return true;
    }
    char name[256] = {};
    // A failed read is treated as an empty name, which is not looked up and ends in the error
    // below.
    if (!stream->readString(name))
        name[0] = '\0';
    const InternedString interned = StringTable::get().insert(name);
    // The cast makes an object of that name but another class count as not found.
    if (auto* found = *name ? dynamic_cast<SFXSource*>(Sim::lookupObject(interned.c_str())) : nullptr)
    {
        *source = found;
        return true;
    }
    errorText = String::format("sfxReadAndResolve - no SFXSource '%s'",
                               NetConnection::printablePeerText(name).c_str());
    return false;
}
