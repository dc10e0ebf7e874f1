/*
 * Blends a source colour into a target by elapsed time. setTarget records both with the start
 * time. update weighs them by the eased fraction of the duration and ends on the exact target.
 */
#include "scene/colorFade.h"

ColorFade::ColorFade()
{
    mClock.start();
}

const ColorF& ColorFade::update()
{
    if (!mFading)
        return mCurrent;
    const std::uint32_t elapsed = mClock.getPosition() - mStartTime;
    if (elapsed < mDuration)
    {
        const float t =
            mCurve.getValue(static_cast<float>(elapsed) / static_cast<float>(mDuration), 0.0f, 1.0f, 1.0f);
        const float s = 1.0f - t;
        mCurrent = ColorF(s * mSource.red + t * mTarget.red, s * mSource.green + t * mTarget.green,
                          s * mSource.blue + t * mTarget.blue, s * mSource.alpha + t * mTarget.alpha);
        return mCurrent;
    }
    mCurrent = mTarget;
    mFading = false;
    mStartTime = 0;
    return mCurrent;
}

void ColorFade::setTarget(const ColorF& colour)
{
    if (colour == mTarget)
        return;
    if (mDuration == 0)
    {
        mTarget = mCurrent = colour;
        mFading = false;
        return;
    }
    // Without this the new fade would start from the colour of the last update call, not of this
    // moment.
    if (mFading)
        update();
    mSource = mCurrent;
    mTarget = colour;
    mStartTime = mClock.getPosition();
    mFading = true;
}
