// Markers and range effects on playing sources.
#include "sfx/sfxModifier.h"

#include <algorithm>

#include "console/runtime/consoleEval.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxSystem.h"

float SFXModifier::playTime() const
{
    return mSource->getPosition();
}

bool SFXOneShotModifier::update()
{
    if (playTime() >= mTriggerTime)
    {
        onTrigger();
        return mKeep;
    }
    return true;
}

void SFXMarkerModifier::onTrigger()
{
    if (!mSource->isProperlyAdded())
        return;
    const char* argv[] = {"onMarkerPassed", "", mMarkerName.isNull() ? "" : mMarkerName.c_str()};
    (void)Con::executeTexts(mSource, 3, argv);
}

namespace
{
bool playingOrBlocked(SFXSource* source)
{
    const SFXStatus status = source->getStatus();
    return status == SFXStatusPlaying || status == SFXStatusBlocked;
}
} // namespace

bool SFXRangeModifier::update()
{
    if (!mIsActive && playingOrBlocked(mSource) && playTime() >= mStartTime)
    {
        mIsActive = true;
        onStart();
    }
    if (!mIsActive)
        return true;
    onUpdate();
    if (!mIsActive || !playingOrBlocked(mSource))
        return true;
    if (playTime() > mEndTime)
    {
        onEnd();
        mIsActive = false;
        return mKeep;
    }
    return true;
}

SFXFadeModifier::~SFXFadeModifier()
{
    if (mIsActive)
        mSource->setVolume(std::max(mStartVolume, mTargetVolume));
}

void SFXFadeModifier::onStart()
{
    mStartVolume = mCurrentVolume = mSource->getVolume();
}

void SFXFadeModifier::onUpdate()
{
    const float span = mEndTime - mStartTime;
    // Held to 0..1: the volume stays between the fade's two ends, also in
    // the update that passes the end and when a loop's time falls back.
    const float f = span > 0.0f ? std::clamp((playTime() - mStartTime) / span, 0.0f, 1.0f) : 1.0f;
    const float volume = mStartVolume > mTargetVolume ? mStartVolume - (mStartVolume - mTargetVolume) * f
                                                      : mStartVolume + (mTargetVolume - mStartVolume) * f;
    if (volume == mCurrentVolume)
        return;
    mCurrentVolume = volume;
    // setVolume clamps, sets the fade base, refreshes and marks the volume set.
    mSource->setVolume(volume);
}

void SFXFadeModifier::onEnd()
{
    mSource->setVolume(mTargetVolume);
    if (mEndAction == OnEndStop)
        mSource->stop(0.0f);
    else if (mEndAction == OnEndPause)
        mSource->pause(0.0f);
}
