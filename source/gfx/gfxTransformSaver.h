// GFXTransformSaver: keeps the device's world and projection matrices and
// its frustum for one scope, so a renderer may change them freely inside.
//
// Contract: main thread only; the device outlives the saver. Without a
// device it does nothing.
#pragma once

#include "gfx/gfxDevice.h"

class GFXTransformSaver
{
public:
    GFXTransformSaver() : mDevice(GFXDevice::get())
    {
        if (!mDevice)
            return;
        mDevice->pushWorldMatrix();
        mProjection = mDevice->getProjectionMatrix();
        mFrustum = mDevice->getFrustum();
    }
    ~GFXTransformSaver()
    {
        if (!mDevice)
            return;
        mDevice->popWorldMatrix();
        mDevice->setFrustum(mFrustum);
        // The frustum's own matrix may differ from what was in force (an
        // oblique or offset projection): the saved matrix wins.
        mDevice->setProjectionMatrix(mProjection);
    }
    GFXTransformSaver(const GFXTransformSaver&) = delete;
    GFXTransformSaver& operator=(const GFXTransformSaver&) = delete;

private:
    GFXDevice* mDevice;
    MatrixF mProjection{true};
    ViewFrustum mFrustum;
};
