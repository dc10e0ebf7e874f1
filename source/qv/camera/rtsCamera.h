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
#include "qv/camera/overheadCamera.h"

class RTSCamera : public OverheadCamera
{
    using Parent = OverheadCamera;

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
    Point3F getLookAtPoint() override;
    void setCameraPositionAt(const Point2F& point, bool clamp) override;
    /// x and y into the map's rectangle, widened or narrowed by the
    /// modifier; the rooms a level uses do not narrow it.
    void clampToLevelBounds(Point3F& p);
    Point3F collideCameraMove(const Point3F& from, const Point3F& to, float margin);
    /// lookAtChar on the first player character of the list.
    void lookAtPC(bool pickAngle);

    const Point3F& getCameraPosition() const { return mCameraPosition; }
    std::uint32_t getServerCameraId() const { return mServerCameraId; }
    RTSCameraData* getCameraData() const { return mCameraData; }
    float getLevelBoundsModifier() const { return mLevelBoundsModifier; }
    void setLevelBoundsModifier(float modifier) { mLevelBoundsModifier = modifier; }

    /// The most recently added strategy camera, or null.
    static RTSCamera* current() { return smCurrent.getPointer(); }

private:
    Point3F getOrbitPosition() override { return mCameraPosition; }
    void setOrbitPosition(const Point3F& position) override { mCameraPosition = position; }
    void onAnglesSet() override { mLookAtDirty = true; }
    void onLookAtCharStarted() override;
    /// The tick's push of transform and tilt to the server camera.
    void pushToServer(const MatrixF& transform, bool sunChanged);

    std::uint32_t mServerCameraId = 0;
    Point3F mInterpPanApplied{0.0f, 0.0f, 0.0f};
    Point3F mCameraPosition{0.0f, 0.0f, 0.0f};
    Point3F mPrevPosition{0.0f, 0.0f, 0.0f};
    float mLevelBoundsModifier = 0.0f;
    float mPrevXYAngle = 0.0f;
    float mPrevYZAngle = 0.0f;
    Point3F mLookAtPoint{0.0f, 0.0f, 0.0f};
    bool mLookAtDirty = true;

    /// Weak, so a server camera deleted while current leaves no dangling pointer.
    static SimObjectPtr<RTSCamera> smCurrent;
};

/// The current strategy camera; null after "OMG, can't find a camera!".
RTSCamera* getRTSCamera();
