// What the two overhead cameras of play share: the datablock of speeds and
// limits, the camera rotation built from two angles, the level rectangle,
// the smoothed rotation input, the zoom target and the search for an open
// view of a character. RTSCamera and CameraKRN hold these as members.
//
// Contract: main thread only. Angles are radians unless named degrees.
#pragma once

#include <cstdint>
#include <functional>

#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "qnr/shapes/shapeBase.h"

class SceneContainer;
class SceneObject;
class GameBuilding;
class RTSUnit;

class RTSCameraData : public ShapeBaseData
{
    using Parent = ShapeBaseData;

public:
    static ConcreteClassRep<RTSCameraData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Eight raw floats after ShapeBaseData's part; "zoomStep" stays home.
    void packData(BitStream* stream) override;
    /// A value that is not a finite number keeps the field as it was.
    void unpackData(BitStream* stream) override;

    float movementSpeed = 10.0f;
    float maxZoom = 3.0f;
    float minZoom = 10.0f;
    float zoomStep = 1.0f;
    float zoomSpeed = 2.0f;
    float maxYZAngle = 90.0f;
    float minYZAngle = 30.0f;
    float angleSpeedXY = 30.0f;
    float angleSpeedYZ = 15.0f;
};

namespace TacticalCamera
{
constexpr float TickSeconds = 0.032f;
constexpr float Pi = 3.14159265358979323846f;
constexpr float DegToRad = Pi / 180.0f;
/// Distance kept in front of obstacles.
constexpr float CollisionMargin = 0.5f;
/// Static-shape and terrain objects.
constexpr std::uint32_t CollisionMask = 260;

/// Euler(0, 0, xy) times Euler(yz, 0, 0), with the translation.
MatrixF rotation(float xyAngle, float yzAngle, const Point3F& position = Point3F(0.0f, 0.0f, 0.0f));
/// Into [-2 pi, 2 pi]; a value that is not finite becomes 0.
float wrapAngle(float radians);
/// The engine's turn about z: (x cos a + y sin a, -x sin a + y cos a, z).
Point3F rotateAboutZ(const Point3F& v, float degrees);
/// (x, y cos a + z sin a, -y sin a + z cos a).
Point3F rotateAboutX(const Point3F& v, float degrees);
/// The tilt step of rotateYZ: a limited so the tilt (degrees) stays within
/// the datablock's limits.
float limitTiltStep(float stepDegrees, float tiltDegrees, const RTSCameraData* data);
/// v, seen from an orbit centre, tilted by the step about the camera's own
/// horizontal axis.
Point3F tiltOffset(const Point3F& v, float xyAngle, float stepDegrees);
/// The exact Euclidean length (Point3F::length counts tiny vectors as 0).
float lengthOf(const Point3F& v);
/// v at that length (negative turns it round); v itself when it is zero.
Point3F withLength(const Point3F& v, float length);

/// A rectangle the cameras keep to, in world x and y.
struct LevelRect
{
    double lowX = 0.0;
    double highX = 0.0;
    double lowY = 0.0;
    double highY = 0.0;
};
/// The map's rectangle: centred on the origin with half sizes W / 2 and
/// H / 2, less 0.1, each side widened (positive modifier) or narrowed. The
/// map's size is 0 x 0 without a game map. Both cameras keep to it, the
/// game camera with no modifier.
LevelRect mapRect(float boundsModifier);
bool clampToRect(Point3F& p, const LevelRect& rect);

/// The controlled character's floor, 0 without one.
std::int32_t controlledFloor();
/// The play view asks for a cursor pick again (nothing without one).
void requestCursorRefresh();
/// The play view's forced field of view, else its last camera query's; 0
/// without a play view.
float playViewFov();

/// The shortened move from `from` to `to` that keeps the margin in front of
/// what a ray through the container hits. A hit on the skipped building
/// (that of the controlled character) is cast again with the building's
/// collision suspended when recast is set, else it lets the move pass.
Point3F collideMove(SceneContainer& container, const Point3F& from, const Point3F& to, float margin,
                    const GameBuilding* building, bool recast);

/// The smoothed rotation of both axes, as the tick feeds and reads it.
struct RotationInput
{
    static constexpr float StartSpeed = 12.0f * TickSeconds;

    float inputXY = 0.0f;
    float inputYZ = 0.0f;
    bool rotatingXY = false;
    bool rotatingYZ = false;
    bool pending = false;
    bool xyPositive = false;
    bool yzPositive = false;
    float baseSpeedXY = StartSpeed;
    float speedXY = StartSpeed;
    float smoothedXY = 0.0f;
    float baseSpeedYZ = StartSpeed;
    float speedYZ = StartSpeed;
    float smoothedYZ = 0.0f;

    void setSpeeds(const RTSCameraData& data);
    /// Inputs already scaled by the datablock's angle speeds.
    void add(float xy, float yz);
    /// One tick of smoothing while input is pending.
    void smooth();
    void startXY(bool positive);
    void startYZ(bool positive);
};

/// Zoom target and distance; the commands bound the target by the
/// datablock's limits.
struct Zoom
{
    float current = 10.0f;
    float target = 10.0f;
    bool instant = false;

    void zoomIn(const RTSCameraData* data);
    void zoomOut(const RTSCameraData* data);
    void set(const RTSCameraData* data, float value);
    /// The distance change over `fraction` ticks; 0, with the target
    /// snapped, within the dead band.
    float step(const RTSCameraData* data, float fraction);
};

/// The unit a camera looks at for a character (its client unit, else its
/// server unit, reported when it has neither) and the centre of the
/// character's tile; false when the character (liveness 1) or the unit is
/// missing.
struct CharacterView
{
    RTSUnit* unit = nullptr;
    bool serverSide = false;
    Point2F centre;
};
bool findCharacterView(std::int32_t characterId, CharacterView& view);

/// The search for an unobstructed view of the unit's torso: the eye is
/// turned in 30-degree steps about it, then raised 30 degrees a pass; the
/// first step that sees the unit is applied through the two rotations.
/// Nothing is turned when none does.
void searchOpenView(SceneObject& camera, const CharacterView& view,
                    const std::function<void(float)>& rotateXY, const std::function<void(float)>& rotateYZ);
/// The script's pickAngle: "true" without case or a non-zero number; true
/// when absent (null).
bool pickAngleText(const char* text);
} // namespace TacticalCamera
