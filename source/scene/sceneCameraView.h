// SceneCameraView: where and how a scene is seen for one render (viewport,
// frustum with the camera transform, view and projection matrices, view
// direction). Renderers build one before rendering; render states and their
// culling contexts copy from it.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "math/mRect.h"
#include "math/viewFrustum.h"

class SceneCameraView
{
public:
    /// The view direction is the forward axis (column 1) of the frustum's
    /// transform.
    SceneCameraView(const RectI& viewport, const ViewFrustum& frustum, const MatrixF& worldToCamera,
                    const MatrixF& projection);

    /// The graphics device's current camera: its world matrix is the view
    /// matrix, its inverse the frustum's transform.
    static SceneCameraView fromDeviceState(const RectI& viewport);
    /// The same with the device's current viewport.
    static SceneCameraView fromDeviceState();

    const RectI& getViewport() const { return mViewport; }
    const ViewFrustum& getFrustum() const { return mFrustum; }
    ViewFrustum& getFrustum() { return mFrustum; }
    const MatrixF& getWorldToCamera() const { return mWorldToCamera; }
    const MatrixF& getProjection() const { return mProjection; }
    const Point3F& getViewDirection() const { return mViewDirection; }

private:
    RectI mViewport;
    ViewFrustum mFrustum;
    MatrixF mWorldToCamera;
    MatrixF mProjection;
    Point3F mViewDirection;
};
