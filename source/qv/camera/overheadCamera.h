// OverheadCamera: what the strategy camera and the game camera share as
// objects: the datablock of speeds and limits, the two angles, the zoom,
// the smoothed rotation input, the orbit about the look-at point and the
// search for a view of a character. Each camera says where its orbit
// position lives and where it looks; scripts see only the two cameras.
//
// Contract: main thread only. Angles are radians unless named degrees.
#pragma once

#include <cstdint>

#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "qnr/shapes/shapeBase.h"
#include "qv/camera/tacticalCamera.h"

class OverheadCamera : public ShapeBase
{
    using Parent = ShapeBase;

public:
    OverheadCamera();

    /// The point the camera orbits about and zooms toward.
    virtual Point3F getLookAtPoint() = 0;
    virtual void setCameraPositionAt(const Point2F& point, bool clamp) = 0;

    /// Orbit about the look-at point.
    void rotateXY(float degrees);
    /// Tilt about the look-at point, within the datablock's limits.
    void rotateYZ(float degrees);
    void setXYAngleRadians(float radians);
    /// Bounded by the datablock's tilt limits.
    void setYZAngleRadians(float radians);
    void zoomIn() { mZoom.zoomIn(mCameraData); }
    void zoomOut() { mZoom.zoomOut(mCameraData); }
    void setZoom(float value) { mZoom.set(mCameraData, value); }
    /// Centres on the character's tile; with pickAngle turns to a view that
    /// sees its unit. A server object hands the call to its client object.
    void lookAtChar(std::int32_t characterId, bool pickAngle);
    void startRotateXY(bool positive) { mRotation.startXY(positive); }
    void startRotateYZ(bool positive) { mRotation.startYZ(positive); }
    void stopRotateXY() { mRotation.rotatingXY = false; }
    void stopRotateYZ() { mRotation.rotatingYZ = false; }
    /// The tick's rotation input as a call: yaw and pitch as a move gives them.
    void addRotationInput(float xy, float yz);

    float getXYAngle() const { return mXYAngle; }
    float getYZAngle() const { return mYZAngle; }
    float getZoomCurrent() const { return mZoom.current; }
    float getZoomTarget() const { return mZoom.target; }
    bool isZoomInstant() const { return mZoom.instant; }
    std::int32_t getTickCount() const { return mTickCount; }
    const TacticalCamera::RotationInput& getRotationInput() const { return mRotation; }
    const Point3F& getPanPerTick() const { return mPanPerTick; }

protected:
    /// ShapeBase's change for a datablock of the camera's own kind (null:
    /// refused), then the rotation speeds from it.
    bool takeDataBlock(GameBaseData* data, bool reload, RTSCameraData* typed);
    /// ShapeBase's part, the box of the scale and the side's scene.
    bool addCamera();
    void removeCamera();
    /// The place the orbit turns: the camera's own position record or its
    /// transform.
    virtual Point3F getOrbitPosition() = 0;
    virtual void setOrbitPosition(const Point3F& position) = 0;
    /// Called after an angle setter built the rotation.
    virtual void onAnglesSet() {}
    virtual void onLookAtCharStarted() {}
    /// The rotation rule in place, with the transform at the origin.
    void setCameraTransform(const Point3F& position);
    /// A tick's turn of each rotating axis, less what interpolation already
    /// turned when it followed the tick before.
    void applyTickRotation(bool afterInterpolation);
    /// A frame's part of each rotating axis's turn; the applied amounts were
    /// reset by the caller at a new interval.
    void applyFrameRotation(float fraction);
    /// The pan of a move over one tick, in the camera's heading.
    Point3F panOfMove(const Move& move) const;

    RTSCameraData* mCameraData = nullptr;
    std::int32_t mTickCount = 0;
    std::int32_t mLastInterpolatedTick = 0;
    float mInterpXYApplied = 0.0f;
    float mInterpYZApplied = 0.0f;
    Point3F mPanPerTick{0.0f, 0.0f, 0.0f};
    TacticalCamera::Zoom mZoom;
    float mXYAngle = 0.0f;
    float mYZAngle = TacticalCamera::Pi / 4.0f;
    TacticalCamera::RotationInput mRotation;
};
