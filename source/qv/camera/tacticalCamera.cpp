// The shared parts of the overhead cameras: their datablock, rotation and
// zoom rules, the level rectangle, the collision back-off and the search
// for an open view of a unit.
#include "qv/camera/tacticalCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "collision/rayHitInfo.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "krn_common/gameBuilding.h"
#include "krn_common/gameMap.h"
#include "qv/gameSystems.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/units/rtsUnit.h"
#include "qv/units/rtsUnitData.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"

namespace
{
constexpr const char* kRTSCameraDataDoc = "@brief The speeds and limits of a strategy camera.\n";

std::int32_t gTypeRTSCameraDataRefId = -1;
SimObjectRefConsoleBaseType<RTSCameraData> gTypeRTSCameraDataRef(&gTypeRTSCameraDataRefId,
                                                                 "TypeRTSCameraDataRef");

/// The datablock's transmitted fields in wire order.
constexpr float RTSCameraData::*kSentFields[] = {
    &RTSCameraData::movementSpeed, &RTSCameraData::maxZoom,      &RTSCameraData::minZoom,
    &RTSCameraData::zoomSpeed,     &RTSCameraData::maxYZAngle,   &RTSCameraData::minYZAngle,
    &RTSCameraData::angleSpeedXY,  &RTSCameraData::angleSpeedYZ,
};
} // namespace

// ---- RTSCameraData ----------------------------------------------------------------

ConcreteClassRep<RTSCameraData> RTSCameraData::sClassRep("RTSCameraData", "TypeRTSCameraData",
                                                         &ShapeBaseData::sClassRep, "Game", kRTSCameraDataDoc,
                                                         AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::DataBlockKind);

const EngineTypeInfo* RTSCameraData::staticGetType()
{
    // Built on the first call, and the parent's type is fetched as an argument of it, so the
    // result does not depend on the order in which files initialise their statics.
    static EngineAPI::Lasting<EngineClassTypeInfo<RTSCameraData, _Private::_ConcreteClassBase<RTSCameraData>>>
        sType("RTSCameraData", &EngineExportScope::root(), kRTSCameraDataDoc, ShapeBaseData::staticGetType());
    return &*sType;
}

void RTSCameraData::initPersistFields()
{
    Parent::registerFields();
    addTypedField("movementSpeed", TypeF32, fieldOffset(&RTSCameraData::movementSpeed));
    // Zoom values are distances, and maxZoom means closest in: it is the lower bound of the target
    // (3 by default), while minZoom is the upper bound (10 by default).
    addTypedField("maxZoom", TypeF32, fieldOffset(&RTSCameraData::maxZoom));
    addTypedField("minZoom", TypeF32, fieldOffset(&RTSCameraData::minZoom));
    addTypedField("zoomStep", TypeF32, fieldOffset(&RTSCameraData::zoomStep));
    addTypedField("zoomSpeed", TypeF32, fieldOffset(&RTSCameraData::zoomSpeed));
    // Tilt limits are in degrees, unlike the camera's own angles; limitTiltStep compares them with
    // a tilt in degrees.
    addTypedField("maxYZAngle", TypeF32, fieldOffset(&RTSCameraData::maxYZAngle));
    addTypedField("minYZAngle", TypeF32, fieldOffset(&RTSCameraData::minYZAngle));
    addTypedField("angleSpeedXY", TypeF32, fieldOffset(&RTSCameraData::angleSpeedXY));
    addTypedField("angleSpeedYZ", TypeF32, fieldOffset(&RTSCameraData::angleSpeedYZ));
}

void RTSCameraData::packData(BitStream* stream)
{
    Parent::packData(stream);
    // The values go out raw, with no names or count, so reader and writer must walk the same list.
    // Adding, removing or reordering an entry of kSentFields changes the format for both ends at
    // once.
    for (float RTSCameraData::*field : kSentFields)
        stream->write(this->*field);
}

void RTSCameraData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    for (float RTSCameraData::*field : kSentFields)
    {
        float value = 0.0f;
        // The value is read into a local first, so a failed read or a NaN cannot overwrite the
        // field. The loop still goes on to the next field, which keeps the remaining values in
        // step with the stream.
        if (stream->read(&value) && std::isfinite(value))
            this->*field = value;
    }
}

ENGINE_EXPORT_CREATE(RTSCameraData);
ENGINE_EXPORT_STATIC_GET_TYPE(RTSCameraData);

// ---- Geometry ---------------------------------------------------------------------

namespace TacticalCamera
{
MatrixF rotation(float xyAngle, float yzAngle, const Point3F& position)
{
    const MatrixF zRot(Point3F(0.0f, 0.0f, xyAngle));
    const MatrixF xRot(Point3F(yzAngle, 0.0f, 0.0f));
    MatrixF out;
    // The tilt is applied first, about the camera's own x axis, and the result is then turned
    // about the world's z. With the factors swapped, the horizon would lean as soon as both angles
    // are non-zero.
    out.mul(zRot, xRot);
    // The position goes in after the product, which writes the whole matrix.
    out.setPosition(position);
    return out;
}

float wrapAngle(float radians)
{
    if (!std::isfinite(radians))
        return 0.0f;
    constexpr float TwoPi = 2.0f * Pi;
    // fmod first, so a huge angle from a script cannot loop for long.
    if (std::fabs(radians) > 4.0f * TwoPi)
        radians = std::fmod(radians, TwoPi);
    // The sign is kept, and one full turn either way is left as it is: 7 becomes about 0.717,
    // while -6 stays -6. Code that compares two angles must allow for both forms of the same
    // direction.
    while (radians > TwoPi)
        radians -= TwoPi;
    while (radians < -TwoPi)
        radians += TwoPi;
    return radians;
}

Point3F rotateAboutZ(const Point3F& v, float degrees)
{
    const float a = degrees * DegToRad;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return Point3F(v.x * c + v.y * s, -v.x * s + v.y * c, v.z);
}

Point3F rotateAboutX(const Point3F& v, float degrees)
{
    const float a = degrees * DegToRad;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return Point3F(v.x, v.y * c + v.z * s, -v.y * s + v.z * c);
}

// Returns the part of the step that still fits: at a tilt of 80 with a maximum of 90, a step of 15
// becomes 10. A tilt already past a limit is brought back to it only by a step towards the
// outside; at 20 with a minimum of 30, a step of -1 becomes 10, but a step of 5 stays 5.
float limitTiltStep(float stepDegrees, float tiltDegrees, const RTSCameraData* data)
{
    // The fallbacks equal the datablock's default limits.
    const float minTilt = data ? data->minYZAngle : 30.0f;
    const float maxTilt = data ? data->maxYZAngle : 90.0f;
    const float asked = stepDegrees;
    if (stepDegrees < 0.0f && tiltDegrees + stepDegrees < minTilt)
        stepDegrees = minTilt - tiltDegrees;
    if (stepDegrees >= 0.0f && tiltDegrees + asked > maxTilt)
        stepDegrees = maxTilt - tiltDegrees;
    return stepDegrees;
}

Point3F tiltOffset(const Point3F& v, float xyAngle, float stepDegrees)
{
    const float xyDegrees = xyAngle / DegToRad;
    // The offset is turned by the opposite of the camera's heading so that the tilt axis lies
    // along x, tilted there, then turned back. With heading 0 and a step of 30, (0, -10, 0)
    // becomes about (0, -8.66, 5): the eye rises and keeps its distance.
    return rotateAboutZ(rotateAboutX(rotateAboutZ(v, 360.0f - xyDegrees), stepDegrees), xyDegrees);
}

float lengthOf(const Point3F& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Point3F withLength(const Point3F& v, float length)
{
    const float l = lengthOf(v);
    // A zero vector has no direction to scale, and the test also avoids the division by zero.
    return l == 0.0f ? v : v * (length / l);
}

LevelRect mapRect(float boundsModifier)
{
    const double width = gGameMap ? gGameMap->getWidth() : 0;
    const double height = gGameMap ? gGameMap->getHeight() : 0;
    // A map 100 wide gives x from -49.9 to 49.9 with modifier 0, and from -51.9 to 51.9 with
    // modifier 2.
    const double margin = double(boundsModifier) - 0.1;
    return LevelRect{-(width * 0.5 + margin), width * 0.5 + margin, -(height * 0.5 + margin),
                     height * 0.5 + margin};
}

bool clampToRect(Point3F& p, const LevelRect& rect)
{
    const Point3F before = p;
    // The upper edge is applied first and the lower one last, so the lower edge wins when the two
    // have crossed, as they do for a 0 x 0 map with modifier 0 (low 0.1, high -0.1). The point's z
    // is not touched.
    p.x = float(std::max(std::min(rect.highX, double(p.x)), rect.lowX));
    p.y = float(std::max(std::min(rect.highY, double(p.y)), rect.lowY));
    return p.x != before.x || p.y != before.y;
}

std::int32_t controlledFloor()
{
    const CGC* controller = CGC::get();
    const CCharacterCommon* character = controller ? controller->getControlledChar() : nullptr;
    return character ? character->getFloor() : 0;
}

void requestCursorRefresh()
{
    if (GuiRTSTSCtrl* view = getPlayGui())
        view->requestCursorRefresh();
}

float playViewFov()
{
    const GuiRTSTSCtrl* view = getPlayGui();
    return view ? view->getFov() : 0.0f;
}

// Casts a ray along the move and past its end by the margin, so an obstacle just beyond the target
// also shortens the move. The result is the hit point pulled back by the margin, the target
// itself, or the start when no room is left.
Point3F collideMove(SceneContainer& container, const Point3F& from, const Point3F& to, float margin,
                    const GameBuilding* building, bool recast)
{
    // A move of no length has no direction along which to extend the ray.
    if (from == to)
        return to;
    const Point3F d = to - from;
    const float length = lengthOf(d);
    const Point3F end = from + withLength(d, length + margin);
    RayHitInfo hit;
    if (!container.castRay(from, end, CollisionMask, &hit))
        return to;
    if (building && hit.object == building)
    {
        if (!recast)
            return to;
        // The controlled character's own building: look through its walls.
        auto* inside = const_cast<GameBuilding*>(building);
        inside->suspendCollision();
        // Cleared so that nothing of the first hit is left for the second cast.
        hit = RayHitInfo();
        const bool hitAgain = container.castRay(from, end, CollisionMask, &hit);
        inside->resumeCollision();
        if (!hitAgain)
            return to;
    }
    // back runs from the extended end to the hit. Moving from 0 to 10 with margin 0.5 ends the ray
    // at 10.5; a hit at 9 gives -1.5 and so 8.5, which is 0.5 short of the obstacle. A hit at 0.3
    // gives a length of 10.2, more than the move, and the camera stays at the start.
    const Point3F back = hit.point - end;
    return lengthOf(back) >= length ? from : to + back;
}

// ---- Rotation input ---------------------------------------------------------------

void RotationInput::setSpeeds(const RTSCameraData& data)
{
    // Speeds per second become speeds per tick: 30 gives 0.96. The base values are kept apart
    // because smooth() overwrites the working speeds and restores them when the turn ends.
    baseSpeedXY = speedXY = data.angleSpeedXY * TickSeconds;
    baseSpeedYZ = speedYZ = data.angleSpeedYZ * TickSeconds;
}

void RotationInput::add(float xy, float yz)
{
    if (xy == 0.0f && yz == 0.0f)
        return;
    // Inputs add up until smooth() consumes them, so several events within one tick count
    // together.
    inputXY += xy;
    inputYZ += yz;
    if (!rotatingXY)
    {
        rotatingXY = true;
        xyPositive = inputXY > 0.0f;
    }
    if (!rotatingYZ)
    {
        rotatingYZ = true;
        yzPositive = inputYZ > 0.0f;
    }
    pending = true;
}

namespace
{
/// One axis of the smoothing; true when the axis stopped.
bool smoothAxis(float& input, float& smoothed, float& speed, bool& positive, bool& rotating, float threshold)
{
    const float a = input;
    const float s = smoothed;
    // This is the mean of input and previous smoothed value, and the next line is the mean of that
    // and the previous value again. From rest, an input of 4 gives m = 2 and k = 1; a tick later,
    // with no input, m = 1 and k = 1.5, then 0.5 and 0.75, so the turn swells and fades out.
    const float m = std::min(a, s) + std::fabs(a - s) * 0.5f;
    const float k = std::min(s, m) + std::fabs(m - s) * 0.5f;
    positive = k > 0.0f;
    speed = std::fabs(k);
    smoothed = m;
    // Consumed here; without the reset the same input would count again on the next tick.
    input = 0.0f;
    if (threshold > std::fabs(k))
    {
        rotating = false;
        // The small remainder is dropped so that it does not leak into the next turn.
        smoothed = 0.0f;
        return true;
    }
    return false;
}
} // namespace

void RotationInput::smooth()
{
    if (!pending)
        return;
    // One threshold for both axes, from the tilt's base speed.
    const float threshold = baseSpeedYZ / 20.0f;
    // Both calls are made before the test, because each has side effects that a short-circuiting
    // condition could skip.
    const bool xyStopped = smoothAxis(inputXY, smoothedXY, speedXY, xyPositive, rotatingXY, threshold);
    const bool yzStopped = smoothAxis(inputYZ, smoothedYZ, speedYZ, yzPositive, rotatingYZ, threshold);
    // The base speeds come back only when both axes have stopped in the same tick; until then a
    // stopped axis keeps its last small speed.
    if (xyStopped && yzStopped)
    {
        pending = false;
        speedXY = baseSpeedXY;
        speedYZ = baseSpeedYZ;
    }
}

// Starts a turn at the current speed without setting pending, so smooth() does not end it unless
// add() has brought input. A turn already under way keeps its direction.
void RotationInput::startXY(bool positive)
{
    if (rotatingXY)
        return;
    rotatingXY = true;
    xyPositive = positive;
}

void RotationInput::startYZ(bool positive)
{
    if (rotatingYZ)
        return;
    rotatingYZ = true;
    yzPositive = positive;
}

// ---- Zoom -------------------------------------------------------------------------

void Zoom::zoomIn(const RTSCameraData* data)
{
    if (!data)
        return;
    // Zooming in shortens the distance: from 3.5 with a step of 1 the target would be 2.5 and is
    // held at maxZoom, 3. Only the target moves here; step() works out the approach.
    target -= data->zoomStep;
    if (target < data->maxZoom)
        target = data->maxZoom;
}

void Zoom::zoomOut(const RTSCameraData* data)
{
    if (!data)
        return;
    target += data->zoomStep;
    if (target > data->minZoom)
        target = data->minZoom;
}

void Zoom::set(const RTSCameraData* data, float value)
{
    // Set before the checks, so it holds even when the value itself is refused.
    instant = true;
    if (!data)
        return;
    // A value that is no number keeps the target.
    if (std::isnan(value))
        return;
    target = std::max(std::min(data->minZoom, value), data->maxZoom);
}

// Returns a signed change of distance and leaves current alone; the caller has to apply it. The
// target is written only when the approach ends.
float Zoom::step(const RTSCameraData* data, float fraction)
{
    const float diff = target - current;
    if (std::fabs(diff) <= 0.1f || !std::isfinite(diff))
    {
        // The target gives way to the distance, not the reverse, so the zoom can rest up to 0.1
        // from the value asked for, without a last visible jump.
        target = current;
        return 0.0f;
    }
    float s = diff;
    if (!instant)
    {
        const float speed = data ? data->zoomSpeed : 2.0f;
        const float byRate = (diff >= 0.0f ? 1.0f : -1.0f) * speed * TickSeconds * fraction;
        const float byDistance = speed * diff * TickSeconds * fraction;
        // The larger of a constant and a proportional step is taken. At speed 2, a whole tick and
        // 7 to go, that is 0.448 rather than 0.064; below a distance of 1 the constant step wins
        // and keeps the end from crawling.
        s = std::fabs(byRate) > std::fabs(byDistance) ? byRate : byDistance;
    }
    if (s >= 0.0f && current > target)
        s -= current - target;
    if (s < 0.0f && target > current)
        s += diff;
    return s;
}

// ---- Open view search -------------------------------------------------------------

bool findCharacterView(std::int32_t characterId, CharacterView& view)
{
    const CGC* controller = CGC::get();
    CCharacterCommon* character = controller ? controller->getCharacter(characterId, 1) : nullptr;
    if (!character || !gGameMap)
        return false;
    view.unit = character->getClientUnit(false);
    // Recorded before the fallback fills in the server unit, since afterwards the pointer no
    // longer tells which side it came from.
    view.serverSide = view.unit == nullptr;
    if (!view.unit)
        view.unit = character->getServerUnit(true);
    const Point3F centre = gGameMap->tileToWorld2D(character->getGridPos().x, character->getGridPos().y);
    view.centre = Point2F(centre.x, centre.y);
    return view.unit != nullptr;
}

void searchOpenView(SceneObject& camera, const CharacterView& view,
                    const std::function<void(float)>& rotateXY, const std::function<void(float)>& rotateYZ)
{
    RTSUnit& unit = *view.unit;
    const RTSUnitData* unitData = unit.getDataBlock();
    const std::int32_t node = unitData ? unitData->losNodeIndex[RTSUnitData::TorsoNode] : -1;
    const Point3F target = unit.getRenderPosition() + unit.getNodeOffset(node, unit.getRotation().z);
    RayCastState* rays = RayCastState::get();
    // Switched on for the search alone; both ways out below switch it off again, and a new return
    // must do the same.
    if (rays)
        rays->mFloorRays = true;
    const float c = std::cos(-30.0f * DegToRad);
    const float s = std::sin(-30.0f * DegToRad);
    Point3F eye = camera.getPosition();
    RayCastRequest request;
    request.serverSide = view.serverSide;
    request.typeMask = RayExclusion::DefaultRayMask;
    request.useExcludedList = true;
    for (std::int32_t pass = 0;; ++pass)
    {
        for (std::int32_t step = 0; step <= 12; ++step)
        {
            const bool onMap = gGameMap && gGameMap->isTileInside(gGameMap->worldToTile(eye));
            if (onMap)
            {
                RayHitInfo hit;
                // The ray starts at the camera's own position, so the camera is taken out of the
                // cast and put back straight after it, before the result is looked at.
                camera.suspendCollision();
                const bool hitSomething = castRayExcludingObjects(eye, target, request, hit);
                camera.resumeCollision();
                // Only a ray whose first hit is the unit itself counts as a clear view; hitting
                // nothing does not.
                if (hitSomething && hit.object == &unit)
                {
                    // The callbacks take degrees relative to the present view. A view open at once
                    // calls neither, and one found at step 3 of the first pass turns by -90.
                    if (step != 0)
                        rotateXY(-30.0f * float(step));
                    if (pass != 0)
                        rotateYZ(30.0f * float(pass));
                    if (rays)
                        rays->mFloorRays = false;
                    return;
                }
            }
            const Point3F d = eye - target;
            eye = target + Point3F(c * d.x + s * d.y, -s * d.x + c * d.y, d.z);
        }
        const Point3F d = eye - target;
        // The arguments are x, y, so yaw is measured from the y axis; the direction built below
        // therefore uses the sine for x and the cosine for y.
        float yaw = std::atan2(d.x, d.y);
        if (yaw < 0.0f)
            yaw += 2.0f * Pi;
        float pitch = std::atan2(std::fabs(d.z), std::max(std::fabs(d.x), std::fabs(d.y)));
        if (d.z < 0.0f)
            pitch = -pitch;
        pitch += 30.0f * DegToRad;
        // Stops before the eye would pass over the top of the unit; the pass limit bounds the
        // search as well.
        if (pitch >= 90.0f * DegToRad || pass >= 12)
            break;
        const Point3F direction(std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch),
                                std::sin(pitch));
        // Raised at the same distance from the torso, so only the angle changes.
        eye = target + direction * lengthOf(d);
    }
    if (rays)
        rays->mFloorRays = false;
}

bool pickAngleText(const char* text)
{
    // The null test comes first, so textToBool is given only real text.
    return !text || EngineAPI::textToBool(text);
}
} // namespace TacticalCamera
