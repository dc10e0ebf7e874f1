// What a character sees: angles from its unit's facing to points, tiles and
// other characters, and its view query; the lines themselves have their own file.
#include <cmath>

#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/sightGeometry.h"
#include "qv/units/rtsUnit.h"

using sight::Pi;
using sight::tileCentre;
using sight::toDegrees;
using sight::TwoPi;
using sight::yawOf;

// Compares only the x and y parts and takes the shorter way round: yaws of 350 and 10 degrees
// differ by 340, and the smaller of 340 and 20 is returned.
float angleBetweenDirections(const Point3F& a, const Point3F& b)
{
    const float d = std::fabs(yawOf(a.x, a.y) - yawOf(b.x, b.y));
    return toDegrees(std::fmin(d, TwoPi - d));
}

// The result is in degrees, 0 to 180 when absolute and otherwise signed. Without a client unit it
// is 0, which reads the same as straight ahead.
float CCharacterCommon::getAngleDiffToPoint(const Point3F& point, bool absolute) const
{
    if (!mClientUnit)
    {
        CIO::warning("%s - can't get client unit!", "CCharacterCommon::getAngleDiffToPoint");
        return 0.0f;
    }
    const Point3F p = mClientUnit->getTransform().getPosition();
    const float f = mClientUnit->mFacing;
    const float a = yawOf(point.x - p.x, point.y - p.y);
    if (absolute)
    {
        const float d = std::fabs(a - f);
        return toDegrees(std::fmin(d, TwoPi - d));
    }
    // The difference is first brought to a positive turn, then anything over half a turn becomes
    // negative. Yaw 10 with facing 350 gives -340, then 20; yaw 350 with facing 10 gives 340, then
    // -20.
    float d = a - f;
    if (d < 0.0f)
        d += TwoPi;
    return d <= Pi ? toDegrees(d) : toDegrees(d - TwoPi);
}

// The side is written only when the result is true: 6 for a negative angle, 2 otherwise. Exactly
// 45 degrees is not at the side, exactly 135 is.
bool CCharacterCommon::isPointAtSide(const Point3F& point, std::int32_t* side) const
{
    const float angle = getAngleDiffToPointAbs(point);
    if (angle <= 45.0f || angle > 135.0f)
        return false;
    if (side)
        *side = getAngleDiffToPoint(point, false) < 0.0f ? 6 : 2;
    return true;
}

// Splits the circle into four quarters around the facing: 0 ahead, 4 behind, and 2 or 6 from
// isPointAtSide.
std::int32_t CCharacterCommon::getDirToPoint(const Point3F& point) const
{
    if (!mClientUnit && !mServerUnit)
    {
        getServerUnit(true);
        CIO::warning("%s - couldn't find any RTSUnit.", "CCharacterCommon::getDirToPoint");
        return 0;
    }
    const float angle = getAngleDiffToPointAbs(point);
    if (angle <= 45.0f)
        return 0;
    if (angle > 135.0f)
        return 4;
    // What is left is above 45 and up to 135 degrees, the same range isPointAtSide accepts, so the
    // two sets of limits must be changed together.
    std::int32_t side = 0;
    if (isPointAtSide(point, &side))
        return side;
    CIO::warning("%s - choosing direction error. returning default value.", "CCharacterCommon::getDirToPoint");
    return 0;
}

std::int32_t CCharacterCommon::getDirToTile(const TilePos& tile) const
{
    return getDirToPoint(tileCentre(tile));
}

// Front means the whole half circle, with exactly 90 degrees included.
bool CCharacterCommon::isFrontChar(const CCharacterCommon& other) const
{
    if (!other.mClientUnit)
        return false;
    return getAngleDiffToPointAbs(other.mClientUnit->getTransform().getPosition()) <= 90.0f;
}

// Uses the same limit as direction 4 of getDirToPoint.
bool CCharacterCommon::isTileBehind(const TilePos& tile) const
{
    return getAngleDiffToPointAbs(tileCentre(tile)) > 135.0f;
}

// Runs only the requested checks. A flag that was not asked for keeps its default, yet the losOnly
// options still read it.
CCharacterCommon::viewResult CCharacterCommon::charInView(const CCharacterCommon* other, const viewQuery& query) const
{
    viewResult result;
    if (!other)
        return result;
    if (query.checkDistance)
        result.inSightDistance = getTileDistToChar(*other) <= getSightDistGrid();
    if (query.checkViewCone)
    {
        if (!other->mClientUnit)
        {
            CIO::warning("%s - can't get client unit!", "CCharacterCommon::charInView");
            // A fresh result also drops the distance flag found above.
            return viewResult{};
        }
        // The view angle spans both sides of the facing, so an angle of 120 accepts up to 60
        // degrees either way.
        result.inViewCone =
            getAngleDiffToPointAbs(other->mClientUnit->getTransform().getPosition()) <= getViewAngle() * 0.5f;
    }
    // Comes last because the distance and cone results can make the line test unnecessary.
    if (query.checkLOS && !(query.losOnlyInDistance && !result.inSightDistance) &&
        !(query.losOnlyInCone && !result.inViewCone))
        result.onLOS = charOnLOSDefault(other);
    return result;
}
