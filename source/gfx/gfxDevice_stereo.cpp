// The device's stereo state: plain stores that the stereo renderers read
// back, and the switch between the eye targets.
#include "gfx/gfxDevice.h"

// Each setter copies entries 0 and 1 from the caller's array, so it must hold at least two;
// activateStereoTarget later picks among the stored targets and viewports by eye.
void GFXDevice::setStereoEyeOffsets(const Point3F* offsets)
{
    mStereoEyeOffsets[0] = offsets[0];
    mStereoEyeOffsets[1] = offsets[1];
}

void GFXDevice::setStereoEyeTransforms(const MatrixF* transforms)
{
    for (std::uint32_t eye = 0; eye < 2; ++eye)
    {
        mStereoEyeTransforms[eye] = transforms[eye];
        // inverse() works in place, so it runs on a copy and the forward transform stays intact.
        mStereoInverseEyeTransforms[eye] = transforms[eye];
        mStereoInverseEyeTransforms[eye].inverse();
    }
}

void GFXDevice::setStereoFovPorts(const EyeFovPort* ports)
{
    mStereoFovPorts[0] = ports[0];
    mStereoFovPorts[1] = ports[1];
}

void GFXDevice::setStereoViewports(const RectI* viewports)
{
    mStereoViewports[0] = viewports[0];
    mStereoViewports[1] = viewports[1];
}

void GFXDevice::setStereoTargets(GFXTextureTarget* const* targets)
{
    mStereoTargets[0] = targets[0];
    mStereoTargets[1] = targets[1];
}

void GFXDevice::activateStereoTarget(std::int32_t eye)
{
    // Any negative eye selects target 0 and returns before a stored viewport is applied.
    if (eye < 0)
    {
        if (mStereoTargets[0])
            setActiveRenderTarget(mStereoTargets[0], true);
        return;
    }
    // Only the lowest bit counts, keeping the index within two entries: eye 2 gives 0, eye 3 gives
    // 1.
    const std::uint32_t index = std::uint32_t(eye) & 1u;
    if (mStereoTargets[index])
        setActiveRenderTarget(mStereoTargets[index], false);
    // Set even when this eye has no target, leaving the active one in place.
    setViewport(mStereoViewports[index]);
}
