// Camera: the free camera a connection may take as its control object. Its
// orientation is pitch and yaw only; it flies, rotates, orbits an object or
// a point, tracks an object, moves overhead or circles the editor's orbit
// point, with optional Newton smoothing of movement and rotation.
// CameraData is its datablock, a ShapeBaseData with nothing of its own.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "qnr/shapes/shapeBase.h"

class EngineTypeInfo;

/// How a camera moves; the values travel in the control packet in 3 bits.
enum CameraMotionMode : std::int32_t
{
    StationaryMode = 0,
    FreeRotateMode = 1,
    FlyMode = 2,
    OrbitObjectMode = 3,
    OrbitPointMode = 4,
    TrackObjectMode = 5,
    OverheadMode = 6,
    EditOrbitMode = 7,
    CameraModeCount = 8,
};
const EngineTypeInfo& engineEnumType(CameraMotionMode);
/// The name of a mode ("Fly"); "" outside the range.
const char* cameraModeName(std::int32_t mode);

class CameraData : public ShapeBaseData
{
    using Parent = ShapeBaseData;

public:
    static ConcreteClassRep<CameraData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }
};

class Camera : public ShapeBase
{
    using Parent = ShapeBase;

public:
    static ConcreteClassRep<Camera> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }
    /// The $Camera:: script globals.
    static void consoleInit();

    /// Dirty bits of the ghost update beside ShapeBase's.
    enum : std::uint32_t
    {
        CameraMotionMask = 0x800000,
        CameraOrbitMask = 0x1000000,
        CameraNewtonMask = 0x2000000,
        CameraEditOrbitMask = 0x4000000,
    };

    /// The tick's end state and the way back to the tick before.
    struct TickDelta
    {
        Point3F position{0.0f, 0.0f, 100.0f};
        Point3F rotation{0.0f, 0.0f, 0.0f};
        Point3F positionBack{0.0f, 0.0f, 0.0f};
        Point3F rotationBack{0.0f, 0.0f, 0.0f};
    };

    Camera();
    ~Camera() override;

    /// False without a CameraData.
    bool onAdd() override;
    void onRemove() override;
    /// A deleted focus object turns an OrbitObject camera into an
    /// OrbitPoint one around the object's last point.
    void onDeleteNotify(SimObject* object) override;
    void onEditorEnable() override;
    void onEditorDisable() override;
    /// False, without ShapeBase's part, for a datablock that is not a CameraData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;

    // ---- Ghost update and control packet (cameraNet.cpp) ----

    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void writePacketData(GameConnection* connection, BitStream* stream) override;
    void readPacketData(GameConnection* connection, BitStream* stream) override;

    // ---- Motion (cameraTick.cpp) ----

    void processTick(const Move* move) override;
    void interpolateTick(float back) override;

    // ---- Placement ----

    /// Keeps only the pitch and yaw of the forward axis; roll and scale go.
    void setTransform(const MatrixF& mat) override;
    void setRenderTransform(const MatrixF& mat) override;
    void setPositionAndRotation(const Point3F& position, const Point3F& rotation);
    void setRenderPositionAndRotation(const Point3F& position, const Point3F& rotation);
    /// Yaw in [0, 2pi) and pitch (positive looks down) of a direction.
    static void anglesFromDirection(const Point3F& direction, float* yaw, float* pitch);
    /// m's translation on the edit orbit, written straight into m.
    void placeOnEditOrbit(MatrixF& m, const Point3F& rotation) const;
    void setFocusObject(GameBase* object);
    GameBase* getFocusObject() const { return mFocusObject.getPointer(); }

    // ---- Modes ----

    void setFlyMode();
    void setNewtonFlyMode();
    void setOrbitMode(GameBase* object, const Point3F& position, const Point3F& rotation,
                      const Point3F& offset, float minDistance, float maxDistance, float initDistance,
                      bool ownClientObj, bool locked);
    /// False, with a warning, without an object.
    bool setTrackObject(GameBase* object, const Point3F& offset);
    void setEditOrbitMode();
    void setEditOrbitPoint(const Point3F& point);
    void setValidEditOrbitPoint(bool valid);
    bool isEditOrbitMode() const { return controlMode == EditOrbitMode; }
    bool isEditOrbitPointValid() const { return mEditOrbitPointValid; }
    const Point3F& getEditOrbitPoint() const { return mEditOrbitPoint; }
    float getEditOrbitDistance() const { return mEditOrbitDistance; }
    void autoFitRadius(float radius);
    void lookAt(const Point3F& point);
    /// The controlMode field's text rules: warnings for a mode that needs
    /// more than a name and for an unknown name.
    void setModeByName(const char* text);
    CameraMotionMode getMode() const { return controlMode; }

    void setRotation(const Point3F& rotation);
    const Point3F& getRotation() const { return mEulerRotation; }
    Point3F getCameraPosition() const { return getTransform().getPosition(); }
    void setOffset(const Point3F& offset);
    const Point3F& getOffset() const { return mOrbitOffset; }
    const Point3F& getOrbitPoint() const { return mOrbitPoint; }
    float getMinDistance() const { return mMinDistance; }
    float getMaxDistance() const { return mMaxDistance; }
    float getInitDistance() const { return mInitDistance; }
    bool isLocked() const { return mLocked; }
    bool ownsClientObject() const { return mOwnClientObject; }
    const TickDelta& getTickDelta() const { return mTickDelta; }

    Point3F getVelocity() const override { return mVelocity; }
    void setVelocity(const Point3F& velocity) override;
    const Point3F& getAngularVelocity() const { return mAngularVelocity; }
    void setAngularVelocity(const Point3F& velocity);
    void setAngularForce(float value) { setNewtonValue(mAngularForce, value); }
    void setAngularDrag(float value) { setNewtonValue(mAngularDrag, value); }
    void setMass(float value) { setNewtonValue(mNewtonMass, value); }
    void setDrag(float value) { setNewtonValue(mNewtonDrag, value); }
    void setFlyForce(float value) { setNewtonValue(mFlyForce, value); }
    void setSpeedMultiplier(float value) { setNewtonValue(mSpeedMultiplier, value); }
    void setBrakeMultiplier(float value) { setNewtonValue(mBrakeMultiplier, value); }
    float getNewtonMass() const { return mNewtonMass; }
    float getNewtonDrag() const { return mNewtonDrag; }
    float getFlyForce() const { return mFlyForce; }
    float getAngularForce() const { return mAngularForce; }
    float getAngularDrag() const { return mAngularDrag; }
    float getSpeedMultiplier() const { return mSpeedMultiplier; }
    float getBrakeMultiplier() const { return mBrakeMultiplier; }
    bool isNewtonMode() const { return mNewtonMode; }
    void setNewtonMode(bool on) { mNewtonMode = on; }

    /// True in the Newton mode with damped rotation.
    bool isRotationDamped() const { return mNewtonRotation; }
    void setRotationDamped(bool damped) { mNewtonRotation = damped; }

    // ---- View and field of view ----

    float getDefaultCameraFov() override;
    float getCameraFov() override;
    void setCameraFov(float fov) override;
    bool isCameraFovInRange(float fov) override;
    float getWhiteOut() const override;
    /// The eye (or the observed object's view) times the camera effects.
    void getViewTransform(float* pos, MatrixF* mat) override;
    /// The observed object's; the identity otherwise.
    void getEyeViewTransform(void* displayDevice, std::uint32_t eye, MatrixF* mat) override;
    /// Pitch and yaw relative to the reference angles, each in [-pi, pi];
    /// the second value is 0, the last three are passed on.
    virtual void relativeRotation(const float in[6], float out[6]) const;

    /// $Camera::movementSpeed.
    static float smMovementSpeed;

protected:
    /// Pulls an orbiting camera back along its view, short of obstacles.
    void clampEyeDistance(float scale, MatrixF& m);
    /// The focus object's eye render position, or its world-box centre.
    Point3F focusPoint() const;
    /// True when the focus object is a shape observed through.
    ShapeBase* observedShape() const;
    void setNewtonValue(float& slot, float value);
    /// The tick delta starts afresh from the received state.
    void resetTickDelta(const Point3F& position, float pitch, float yaw);
    static bool setModeField(void* object, const char* index, const char* data);
    template <float Camera::*Slot>
    static bool setNewtonField(void* object, const char* index, const char* data);

    CameraData* mCameraData = nullptr;
    CameraMotionMode controlMode = FlyMode;
    Point3F mEulerRotation{0.0f, 0.0f, 0.0f};
    TickDelta mTickDelta;
    Point3F mOrbitOffset{0.0f, 0.0f, 0.0f};
    SimObjectPtr<GameBase> mFocusObject;
    float mMinDistance = 0.0f;
    float mMaxDistance = 0.0f;
    float mInitDistance = 0.0f;
    Point3F mOrbitPoint{0.0f, 0.0f, 0.0f};
    bool mOwnClientObject = false;
    bool mLocked = false;
    Point3F mEditOrbitPoint{0.0f, 0.0f, 0.0f};
    float mEditOrbitDistance = 2.0f;
    bool mEditOrbitPointValid = false;
    bool mNewtonMode = false;
    bool mNewtonRotation = false;
    Point3F mVelocity{0.0f, 0.0f, 0.0f};
    Point3F mAngularVelocity{0.0f, 0.0f, 0.0f};
    float mNewtonMass = 10.0f;
    float mNewtonDrag = 2.0f;
    float mFlyForce = 500.0f;
    float mAngularDrag = 2.0f;
    float mAngularForce = 100.0f;
    float mSpeedMultiplier = 2.0f;
    float mBrakeMultiplier = 2.0f;
    float mReferencePitch = 0.0f;
    float mReferenceYaw = 0.0f;
};

/// Console types of camera and camera datablock pointers given by id or name.
extern std::int32_t TypeCameraRef;
extern std::int32_t TypeCameraDataRef;
