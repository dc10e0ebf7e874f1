/*
 * Builds the camera description for one render, either from given matrices or from the graphics
 * device's current state.
 */
#include "scene/sceneCameraView.h"

#include "gfx/gfxDevice.h"

SceneCameraView::SceneCameraView(const RectI& viewport, const ViewFrustum& frustum,
                                 const MatrixF& worldToCamera, const MatrixF& projection)
    : mViewport(viewport), mFrustum(frustum), mWorldToCamera(worldToCamera), mProjection(projection)
{
    // Taken once: later changes through the non-const getFrustum do not update it.
    mFrustum.getTransform().getColumn(1, mViewDirection);
}

SceneCameraView SceneCameraView::fromDeviceState(const RectI& viewport)
{
    GFXDevice* device = GFX();
    // Inverted in a copy, because the unchanged matrix is still needed as the view's
    // worldToCamera.
    const MatrixF& worldToCamera = device->getWorldMatrix();
    MatrixF cameraTransform = worldToCamera;
    cameraTransform.inverse();
    ViewFrustum frustum = device->getFrustum();
    // Setting the transform also moves the position and marks the planes
    // for recomputation.
    frustum.setTransform(cameraTransform);
    return SceneCameraView(viewport, frustum, worldToCamera, device->getProjectionMatrix());
}

SceneCameraView SceneCameraView::fromDeviceState()
{
    return fromDeviceState(GFX()->getViewport());
}
