// CameraKRN: the game camera the game's own systems drive during play. It
// is the strategy camera rebuilt around three additions: it tracks a
// character's unit, follows the ground of the controlled character's floor
// and has a save record. The object transform is its position. The client
// tick sets the velocities and pushes the result to the server object
// through the local connection's link; frame interpolation moves it.
//
// Save record (little-endian, no header): xyAngle, yzAngle, position x, y,
// z, then from save version 216 zoomCurrent, zoomTarget (floats) and
// zoomInstant (one byte): 20 or 29 bytes.
//
// Contract: main thread only. Angles are radians unless named degrees.
#pragma once

#include <cstdint>
#include <limits>

#include "console/sim/simObject.h"
#include "core/stream/iStreamable.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "qv/camera/overheadCamera.h"

class CameraKRNData : public RTSCameraData
{
    using Parent = RTSCameraData;

public:
    static ConcreteClassRep<CameraKRNData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
};

class CameraKRN : public OverheadCamera, public IStreamable
{
    using Parent = OverheadCamera;

public:
    static ConcreteClassRep<CameraKRN> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// The save version from which the record holds the zoom.
    static constexpr std::uint32_t ZoomSaveVersion = 216;
    /// The version the writer writes.
    static constexpr std::uint32_t SaveVersion = 221;
    static constexpr std::uint32_t RecordSize = 29;
    static constexpr std::uint32_t OldRecordSize = 20;

    CameraKRN();
    ~CameraKRN() override;

    /// A client loads the current (server) camera's record.
    bool onAdd() override;
    void onRemove() override;
    /// False for a datablock that is not a CameraKRNData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    /// The object transform itself.
    void getViewTransform(float* viewDistance, MatrixF* out) override;

    bool saveToStream(Stream& stream) override;
    /// Reads the whole record of the version first: a short or damaged one
    /// (a value that is no finite number) fails and changes nothing.
    [[nodiscard]] bool loadFromStream(Stream& stream, std::uint32_t version) override;

    // ---- Motion (cameraKRN_motion.cpp) ----
    void processTick(const Move* move) override;
    void interpolateTick(float delta) override;
    /// The height the camera climbs or sinks toward over the ground of the
    /// controlled character's floor; p.z without one.
    float groundFollowHeight(const Point3F& p);
    /// While tracking: dst is src pulled toward the unit until it lies in
    /// the level rectangle, at a distance within 2 .. "minZoom".
    void clampTrackedToLevelBounds(const Point3F& src, Point3F& dst, float& zoom);
    /// The move short of obstacles in the client scene; the controlled
    /// character's own building is seen through.
    Point3F collideCameraMove(const Point3F& from, const Point3F& to, float margin);

    // ---- Placement ----
    /// The tracked object's render position, else the point zoomCurrent
    /// ahead.
    Point3F getLookAtPoint() override;
    /// Suspends the tracking into the pending id while a dialogue is open.
    void setCameraPositionAt(const Point2F& point, bool clamp) override;
    /// The place zoomCurrent behind the tracked object; the origin (logged)
    /// without one.
    Point3F _calcPosLookAtTrackObj();
    /// lookAtChar on the controlled character.
    void lookAtPC(bool pickAngle);
    void trackChar(std::int32_t characterId);
    void stopTrack();
    /// The view comes to the character as lookAtChar(id, true) places it,
    /// the same centre and turn, but over GlideSeconds rather than at once,
    /// so that the eye follows it; while the view glides, the keys' pans
    /// and turns wait. A tracking camera follows its unit instead: then, and
    /// on a server object, it is lookAtChar.
    void glideToChar(std::int32_t characterId);
    bool isGliding() const { return mGlide.active; }
    static constexpr float GlideSeconds = 0.45f;
    bool hasTrackChar() const { return mTrackObject.getPointer() != nullptr; }

    SceneObject* getTrackObject() const { return mTrackObject.getPointer(); }
    std::uint32_t getPendingTrackId() const { return mPendingTrackId; }
    float getVerticalPerTick() const { return mVerticalPerTick; }
    CameraKRNData* getCameraData() const { return static_cast<CameraKRNData*>(mCameraData); }

    /// The most recently added game camera, or null.
    static CameraKRN* current() { return smCurrent.getPointer(); }

    // ---- Edge panning: the pan control over the play view sets these.
    /// Scrolls horizontally, toward the right edge when positive.
    bool panX = false;
    bool panXPositive = false;
    /// Scrolls vertically, toward the top edge when positive.
    bool panY = false;
    bool panYPositive = false;

private:
    Point3F getOrbitPosition() override { return getPosition(); }
    void setOrbitPosition(const Point3F& position) override { setCameraTransform(position); }
    bool isTracking() const { return hasTrackChar(); }
    /// The level rectangle, clamp or tracking pull, and the collision test
    /// of a move from start that ended at p.
    Point3F boundMove(const Point3F& start, Point3F p, bool collide);
    void pushToServer(const MatrixF& transform, float height);
    /// One tick of the glide: the view eased along from its start to its
    /// end, set there exactly on the last tick.
    void stepGlide();

    struct Glide
    {
        bool active = false;
        Point3F fromPosition, toPosition;
        float fromXY = 0.0f, toXY = 0.0f, fromYZ = 0.0f, toYZ = 0.0f;
        float done = 0.0f;
    };
    Glide mGlide;

    float mLastInterpolationFraction = 0.0f;
    float mVerticalPerTick = 0.0f;
    float mInterpVerticalApplied = 0.0f;
    SimObjectPtr<SceneObject> mTrackObject;
    std::uint32_t mPendingTrackId = 0;
    float mLastSunHeight = std::numeric_limits<float>::max();
    float mLastSunYZAngle = std::numeric_limits<float>::max();

    static SimObjectPtr<CameraKRN> smCurrent;
};

/// The current game camera; null after "OMG, can't find a camera!".
CameraKRN* getGameCamera();
