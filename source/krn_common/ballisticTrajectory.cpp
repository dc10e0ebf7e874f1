// The ballistic arc search and the casts along a found arc.
#include "krn_common/ballisticTrajectory.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
/// 85 degrees: the steepest launch tried.
constexpr double kSteepest = 1.4835298641951802;
/// Half the window of speeds around the nominal one.
constexpr float kSpeedMargin = 5.0f;
constexpr float kMinStraightRange = 3.0f;
/// Segment ends this close to height 0 are lifted off it.
constexpr float kLowestHeight = 0.0001f;

bool finitePoint(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

float liftedOffZero(float z)
{
    if (std::fabs(z) >= kLowestHeight)
        return z;
    return std::signbit(z) ? -kLowestHeight : kLowestHeight;
}
} // namespace

void BallisticTrajectory::reset()
{
    gravity = minSpeed = maxSpeed = 0.0f;
    sign = 0;
    angle = heading = speed = sampleStep = 0.0;
    valid = serverSide = straight = false;
}

double BallisticTrajectory::horizontalDistance() const
{
    return std::sqrt(double(delta.x) * delta.x + double(delta.y) * delta.y);
}

bool BallisticTrajectory::speedInWindow(double candidate) const
{
    // Written so that a speed that is no number lies outside.
    const double magnitude = std::fabs(candidate);
    return magnitude >= minSpeed && magnitude <= maxSpeed;
}

bool BallisticTrajectory::build(const Point3F& from, const Point3F& to, float nominalSpeed, float g,
                                std::uint32_t mask, bool forceStraight)
{
    reset();
    start = from;
    end = to;
    gravity = g;
    typeMask = mask;
    minSpeed = nominalSpeed - kSpeedMargin;
    maxSpeed = nominalSpeed + kSpeedMargin;
    speed = 0.0;
    delta = end - start;
    if (!finitePoint(start) || !finitePoint(end) || !std::isfinite(nominalSpeed) || !std::isfinite(g))
        return valid = false;

    const double d = horizontalDistance();
    const double dz = delta.z;
    const double full = std::sqrt(d * d + dz * dz);
    sign = (delta.x + delta.y == 0.0f) ? -1 : 1;
    // Straight up or down has no heading; such a shot flies straight.
    heading = d > 0.0 ? std::acos(delta.x / d) : 0.0;
    if (delta.y < 0.0f)
        heading = -heading;
    heading += 2.0 * kPi;
    angle = d > 0.0 ? std::atan(dz / d) : (dz > 0.0 ? kPi / 2.0 : (dz < 0.0 ? -kPi / 2.0 : 0.0));

    // The range a 1-degree shot at the lowest speed reaches; infinite
    // without gravity, so a shot without gravity is always straight. Upward
    // gravity reaches no speed in the window at any angle: the search fails
    // and the caller falls back to a straight shot.
    const double threshold =
        g == 0.0f ? HUGE_VAL
                  : std::max<double>(kMinStraightRange,
                                     std::fabs(std::sin(2.0 * kDegree) * double(minSpeed) * minSpeed / g));
    straight = threshold > full || forceStraight || d == 0.0;
    serverSide = false;
    if (straight)
    {
        speed = (double(minSpeed) + maxSpeed) / 2.0;
        valid = speed > 0.0 && straightShotClear();
    }
    else
        valid = searchArc();
    sampleStep = float(flightTime() / Samples);
    return valid;
}

bool BallisticTrajectory::straightShotClear() const
{
    // A shot across the storey it leaves from skims that storey's floor.
    RayHitInfo hit;
    if (!castSegment(start, end, &hit))
        return true;
    return hit.partIndex != -1 && hit.partIsFloor && gGameMap &&
           hit.partFloor == gGameMap->getFloorByHeight(start);
}

bool BallisticTrajectory::nextReachableAngle()
{
    for (;;)
    {
        angle += kDegree;
        if (!(std::fabs(angle) < kSteepest))
            return false;
        speed = requiredSpeed();
        if (speedInWindow(speed))
            return true;
    }
}

bool BallisticTrajectory::isArcClear() const
{
    const double total = flightTime();
    if (!(total > 0.0))
        return true;
    const double step = total / Samples;
    double t = 0.0;
    do
    {
        const Point3F p0 = positionAt(t);
        t += step;
        if (castSegment(p0, positionAt(t)))
            return false;
    } while (total > t);
    return true;
}

bool BallisticTrajectory::searchArc()
{
    while (nextReachableAngle())
        if (isArcClear())
            return true;
    return false;
}

bool BallisticTrajectory::check()
{
    return straight ? checkStraight() : searchArc();
}

bool BallisticTrajectory::checkStraight()
{
    speed = (double(minSpeed) + maxSpeed) / 2.0;
    return straightShotClear();
}

double BallisticTrajectory::requiredSpeed() const
{
    const double e = sign * double(delta.y) + delta.x;
    const double k = sign * std::sin(heading) + std::cos(heading);
    const double g = gravity;
    return std::sqrt((g / 2.0) / (std::tan(angle) * e - double(delta.z) * k) / k) *
           std::fabs(e / std::cos(angle));
}

double BallisticTrajectory::flightTime() const
{
    if (speed == 0.0)
        return 0.0;
    const double d = horizontalDistance();
    if (d == 0.0)
    {
        // Straight up or down: the way is the height alone.
        return std::fabs(double(delta.z)) / std::fabs(speed);
    }
    const double e = sign * double(delta.y) + delta.x;
    const double k = sign * std::sin(heading) + std::cos(heading);
    return e / (k * std::cos(angle) * speed);
}

Point3F BallisticTrajectory::positionAt(double t) const
{
    const double horizontal = std::cos(angle) * speed;
    double z = start.z + std::sin(angle) * speed * t;
    if (!straight)
        z -= double(gravity) * t * t / 2.0;
    return Point3F(float(start.x + std::cos(heading) * horizontal * t),
                   float(start.y + std::sin(heading) * horizontal * t), float(z));
}

Point3F BallisticTrajectory::velocity() const
{
    const double horizontal = std::cos(angle) * speed;
    return Point3F(float(std::cos(heading) * horizontal), float(std::sin(heading) * horizontal),
                   float(std::sin(angle) * speed));
}

bool BallisticTrajectory::castSegment(const Point3F& p0, const Point3F& p1, RayHitInfo* hit) const
{
    RayHitInfo scratch;
    RayCastRequest request;
    request.serverSide = serverSide;
    request.skip = nullptr;
    request.typeMask = typeMask;
    request.useExcludedList = false;
    return castRayExcludingObjects(p0, p1, request, hit ? *hit : scratch);
}

bool BallisticTrajectory::castAlong(double from, double to, const RayCastRequest& request, RayHitInfo& hit,
                                    float* distance) const
{
    Point3F p0 = positionAt(from);
    if (distance)
        *distance = 0.0f;
    if (!(to > from))
        return false;
    // Without a usable step the stretch is one segment, so the walk always ends.
    const double step = sampleStep > 0.0 && std::isfinite(sampleStep) ? sampleStep : to - from;
    double t = from;
    bool first = true;
    do
    {
        const double next = first ? from + step - (from - step * std::trunc(from / step)) : t + step;
        first = false;
        t = std::min(next, to);
        Point3F p1 = positionAt(t);
        p0.z = liftedOffZero(p0.z);
        p1.z = liftedOffZero(p1.z);
        if (castRayExcludingObjects(p0, p1, request, hit))
        {
            if (distance)
                *distance += std::sqrt((hit.point - p0).lenSquared());
            return true;
        }
        if (distance)
            *distance += std::sqrt((p1 - p0).lenSquared());
        p0 = p1;
    } while (to > t);
    return false;
}
