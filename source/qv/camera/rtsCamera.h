// RTSCamera: the strategy camera, an overhead camera that orbits, tilts and
// zooms about a look-at point on the current floor and pans with the moves,
// inside the level rectangle and short of buildings and terrain. All motion
// runs on the client object; every client tick pushes the result to the
// server object, whose id the server sends once.
//
// Contract: main thread only. Angles are radians unless named degrees.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "qnr/shapes/shapeBase.h"
#include "qv/camera/tacticalCamera.h"

class RTSCamera : public ShapeBase
{
    using Parent = ShapeBase;

public:
    static ConcreteClassRep<RTSCamera> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// The server camera's id travels once, under this bit.
    static constexpr std::uint32_t CameraIdMask = 0x800000;

    RTSCamera();
    ~RTSCamera() override;

    /// A client copies the current (server) camera's angles and position.
    bool onAdd() override;
    void onRemove() override;
    /// False for a datablock that is not an RTSCameraData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// The camera sends no control data.
    void writePacketData(GameConnection*, BitStream*) override {}
    void readPacketData(GameConnection*, BitStream*) override {}
    void getViewTransform(float* viewDistance, MatrixF* out) override;

    void processTick(const Move* move) override;
    void interpolateTick(float delta) override;

    /// Where the view line meets the plane of the floor's mid height
    /// (cached until the camera moves).
    Point3F getLookAtPoint();
    void setCameraPositionAt(const Point2F& point, bool clamp);
    void clampToLevelBounds(Point3F& p);
    Point3F collideCameraMove(const Point3F& from, const Point3F& to, float margin);
    void rotateXY(float degrees);
    void rotateYZ(float degrees);
    void setXYAngleRadians(float radians);
    /// Bounded by the datablock's tilt limits.
    void setYZAngleRadians(float radians);
    void zoomIn() { mZoom.zoomIn(mCameraData); }
    void zoomOut() { mZoom.zoomOut(mCameraData); }
    void setZoom(float value) { mZoom.set(mCameraData, value); }
    /// Centres on the character's tile; with pickAngle turns to a view that
    /// sees its unit.
    void lookAtChar(std::int32_t characterId, bool pickAngle);
    /// lookAtChar on the first player character of the list.
    void lookAtPC(bool pickAngle);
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
    const Point3F& getCameraPosition() const { return mCameraPosition; }
    std::uint32_t getServerCameraId() const { return mServerCameraId; }
    std::int32_t getTickCount() const { return mTickCount; }
    const TacticalCamera::RotationInput& getRotationInput() const { return mRotation; }
    RTSCameraData* getCameraData() const { return mCameraData; }
    float getLevelBoundsModifier() const { return mLevelBoundsModifier; }
    void setLevelBoundsModifier(float modifier) { mLevelBoundsModifier = modifier; }

    /// The most recently added strategy camera, or null.
    static RTSCamera* current() { return smCurrent.getPointer(); }

private:
    void setCameraTransform(const Point3F& position);
    /// The tick's push of transform and tilt to the server camera.
    void pushToServer(const MatrixF& transform, bool sunChanged);

    RTSCameraData* mCameraData = nullptr;
    std::uint32_t mServerCameraId = 0;
    std::int32_t mTickCount = 0;
    std::int32_t mLastInterpolatedTick = 0;
    float mInterpXYApplied = 0.0f;
    float mInterpYZApplied = 0.0f;
    Point3F mInterpPanApplied{0.0f, 0.0f, 0.0f};
    Point3F mPanPerTick{0.0f, 0.0f, 0.0f};
    TacticalCamera::Zoom mZoom;
    Point3F mCameraPosition{0.0f, 0.0f, 0.0f};
    Point3F mPrevPosition{0.0f, 0.0f, 0.0f};
    float mLevelBoundsModifier = 0.0f;
    float mPrevXYAngle = 0.0f;
    float mPrevYZAngle = 0.0f;
    float mXYAngle = 0.0f;
    float mYZAngle = TacticalCamera::Pi / 4.0f;
    TacticalCamera::RotationInput mRotation;
    Point3F mLookAtPoint{0.0f, 0.0f, 0.0f};
    bool mLookAtDirty = true;

    /// Weak, so a server camera deleted while current leaves no dangling pointer.
    static SimObjectPtr<RTSCamera> smCurrent;
};

/// The current strategy camera; null after "OMG, can't find a camera!".
RTSCamera* getRTSCamera();
