// The knot ring of a camera path, its evaluation and its arc-length table.
#include "qnr/camera/cameraSpline.h"

#include "console/runtime/consoleVariables.h"
#include "math/mMathFn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

bool gSplineBuilding = false;

namespace
{
constexpr float kSplineTableStep = 0.05f;
constexpr float kSplineDefaultEpsilon = 0.9f;

// Scripts may tune how densely the table samples curved paths.
float splineEpsilon()
{
    const char* text = Con::getVariableText("CameraSpline::epsilon");
    if (!text || !*text)
        return kSplineDefaultEpsilon;
    return std::strtof(text, nullptr);
}

// Eases in over the first half interval and out over the last, so a camera
// starts and ends its path with zero slope.
float easedParameter(float t, std::int32_t count)
{
    float eased = t;
    if (t < 0.5f)
        eased = static_cast<float>(0.5 - 0.5 * std::sin((0.5 - static_cast<double>(t)) * std::numbers::pi));
    const float g = static_cast<float>(count) - 1.5f;
    if (g > 0.0f && t - g > 0.0f)
        eased = g + 0.5f * std::cos((0.5f - (t - g)) * std::numbers::pi_v<float>);
    return eased;
}

float splineCatmullRom(float t, float p0, float p1, float p2, float p3)
{
    return gMathFunctions.catmullRom(t, p0, p1, p2, p3);
}
} // namespace

void CameraSpline::pushBack(Knot* knot)
{
    if (!mHead)
    {
        mHead = knot;
        knot->mPrev = knot;
        knot->mNext = knot;
    }
    else
    {
        knot->mNext = mHead;
        knot->mPrev = mHead->mPrev;
        mHead->mPrev->mNext = knot;
        mHead->mPrev = knot;
    }
    ++mKnotCount;
    mTableDirty = true;
}

void CameraSpline::pushFront(Knot* knot)
{
    pushBack(knot);
    mHead = knot;
}

CameraSpline::Knot* CameraSpline::remove(Knot* knot)
{
    if (knot->mNext == knot)
        mHead = nullptr;
    else
    {
        knot->mPrev->mNext = knot->mNext;
        knot->mNext->mPrev = knot->mPrev;
        if (mHead == knot)
            mHead = knot->mNext;
    }
    knot->mPrev = nullptr;
    knot->mNext = nullptr;
    --mKnotCount;
    mTableDirty = true;
    return knot;
}

void CameraSpline::clear()
{
    while (mHead)
        delete remove(mHead);
    mKnotCount = 0;
}

CameraSpline::Knot* CameraSpline::knotAt(std::int32_t index) const
{
    if (!mHead || index <= 0)
        return mHead;
    // Walking further than once round the ring lands on the same knot.
    Knot* knot = mHead;
    for (std::int32_t steps = index % mKnotCount; steps > 0; --steps)
        knot = knot->mNext;
    return knot;
}

CameraSpline::Knot* CameraSpline::controlBefore(Knot* p) const
{
    return (p->mKnotType == Knot::KINK || p == front()) ? p : p->mPrev;
}

CameraSpline::Knot* CameraSpline::controlAfter(Knot* q) const
{
    return (q->mKnotType == Knot::KINK || q == back()) ? q : q->mNext;
}

void CameraSpline::evaluate(float time, Knot* out, bool positionOnly)
{
    if (!mHead)
        return;
    const float t = gSplineBuilding ? time : easedParameter(time, mKnotCount);
    if (std::isnan(t))
        return;
    // Far-off parameters wrap round the ring like any other; the bound only
    // keeps the index conversion defined.
    const float whole = std::clamp(std::floor(t), -1.0e9f, 1.0e9f);
    const std::int32_t i = static_cast<std::int32_t>(whole);
    const float u = t - whole;
    Knot* p = knotAt(i);
    Knot* q = nextClamped(p);

    if (p->mPathType == Knot::LINEAR)
        gMathFunctions.lerpPoint3F(p->mPosition, q->mPosition, u, out->mPosition);
    else
    {
        const Knot* r = controlBefore(p);
        const Knot* s = controlAfter(q);
        out->mPosition.x =
            splineCatmullRom(u, r->mPosition.x, p->mPosition.x, q->mPosition.x, s->mPosition.x);
        out->mPosition.y =
            splineCatmullRom(u, r->mPosition.y, p->mPosition.y, q->mPosition.y, s->mPosition.y);
        out->mPosition.z =
            splineCatmullRom(u, r->mPosition.z, p->mPosition.z, q->mPosition.z, s->mPosition.z);
    }
    if (positionOnly)
        return;

    buildDistanceTable();
    std::int32_t lo = i;
    std::int32_t hi = q == p ? i : i + 1;
    // Position-only knots take no part in the rotation: blend between the
    // nearest knots around them that carry one.
    if (p->mKnotType == Knot::POSITION_ONLY)
        while (p != front())
        {
            p = p->mPrev;
            --lo;
            if (p->mKnotType != Knot::POSITION_ONLY)
                break;
        }
    if (q->mKnotType == Knot::POSITION_ONLY)
        while (q != back())
        {
            q = q->mNext;
            ++hi;
            if (q->mKnotType != Knot::POSITION_ONLY)
                break;
        }
    if (lo == hi)
    {
        out->mRotation = p->mRotation;
        out->mSpeed = p->mSpeed;
        return;
    }
    const float d = distanceAtTime(t);
    const float dlo = distanceAtTime(static_cast<float>(lo));
    const float dhi = distanceAtTime(static_cast<float>(hi));
    if (dlo == dhi)
    {
        out->mRotation = q->mRotation;
        out->mSpeed = q->mSpeed;
        return;
    }
    const float v = (d - dlo) / (dhi - dlo);
    if (p->mPathType == Knot::LINEAR)
    {
        out->mRotation.interpolate(p->mRotation, q->mRotation, v);
        out->mSpeed = v * q->mSpeed + (1.0f - v) * p->mSpeed;
        return;
    }
    const Knot* r = controlBefore(p);
    const Knot* s = controlAfter(q);
    const float w1 = splineCatmullRom(v, 0.0f, 1.0f, 1.0f, 1.0f);
    const float w2 = splineCatmullRom(v, 0.0f, 0.0f, 0.0f, 1.0f);
    const float w3 = splineCatmullRom(v, 0.0f, 0.0f, 1.0f, 1.0f);
    QuaternionF a, b;
    a.interpolate(r->mRotation, p->mRotation, w1);
    b.interpolate(q->mRotation, s->mRotation, w2);
    out->mRotation.interpolate(a, b, w3);
    out->mSpeed = splineCatmullRom(v, r->mSpeed, p->mSpeed, q->mSpeed, s->mSpeed);
}

void CameraSpline::buildDistanceTable()
{
    if (!mTableDirty)
        return;
    mDistanceTable.clear();
    mDistanceTable.reserve(3 * static_cast<std::size_t>(mKnotCount) + 1);
    mDistanceTable.push_back({0.0f, 0.0f});
    if (!mHead)
    {
        mTableDirty = false;
        return;
    }
    gSplineBuilding = true;
    const float epsilon = splineEpsilon();
    const float lastTime = static_cast<float>(mKnotCount - 1);
    Knot sample;
    evaluate(0.0f, &sample, true);
    Point3F previous = sample.mPosition;
    Point3F lastTaken = sample.mPosition;
    float length = 0.0f;
    float previousTime = 0.0f;
    float time = 0.0f;
    do
    {
        time = std::min(time + kSplineTableStep, lastTime);
        evaluate(time, &sample, true);
        length += std::sqrt((sample.mPosition - previous).lenSquared());
        const float segment = std::sqrt((sample.mPosition - lastTaken).lenSquared());
        // The chord since the last entry is compared with the whole length so
        // far; a zero length takes no entry.
        const bool curved = length > 0.0f && epsilon > segment / length;
        if (curved || time == lastTime || std::floor(previousTime) != std::floor(time))
        {
            mDistanceTable.push_back({time, length});
            lastTaken = sample.mPosition;
        }
        previous = sample.mPosition;
        previousTime = time;
    } while (time < lastTime);
    mTableDirty = false;
    gSplineBuilding = false;
}

namespace
{
// Linear interpolation (or extrapolation) between two table entries.
float lerpEntries(float key, float key0, float key1, float value0, float value1)
{
    if (key1 == key0)
        return value1;
    return value0 + (key - key0) / (key1 - key0) * (value1 - value0);
}
} // namespace

float CameraSpline::distanceAtTime(float t) const
{
    if (mKnotCount <= 1 || mDistanceTable.size() < 2)
        return 0.0f;
    // The first entry from the second on whose time is not less than t,
    // else the last; times increase, so a binary search finds it.
    const auto found = std::lower_bound(mDistanceTable.begin() + 1, mDistanceTable.end() - 1, t,
                                        [](const DistanceEntry& e, float key) { return e.time < key; });
    const std::size_t k = static_cast<std::size_t>(found - mDistanceTable.begin());
    const DistanceEntry& a = mDistanceTable[k - 1];
    const DistanceEntry& b = mDistanceTable[k];
    return lerpEntries(t, a.time, b.time, a.distance, b.distance);
}

float CameraSpline::timeAtDistance(float distance) const
{
    if (mKnotCount <= 1 || mDistanceTable.size() < 2)
        return 0.0f;
    // Distances never decrease, so the same search serves.
    const auto found = std::lower_bound(mDistanceTable.begin() + 1, mDistanceTable.end() - 1, distance,
                                        [](const DistanceEntry& e, float key) { return e.distance < key; });
    const std::size_t k = static_cast<std::size_t>(found - mDistanceTable.begin());
    const DistanceEntry& a = mDistanceTable[k - 1];
    const DistanceEntry& b = mDistanceTable[k];
    return lerpEntries(distance, a.distance, b.distance, a.time, b.time);
}

// The distance is looked up at the plain parameter; the speed is the one
// evaluated where the camera is drawn, at the eased parameter.
float CameraSpline::advanceByTime(float t, std::int32_t milliseconds)
{
    buildDistanceTable();
    Knot here;
    evaluate(t, &here);
    return advanceByDistance(t, static_cast<float>(milliseconds) / 1000.0f * here.mSpeed);
}

float CameraSpline::advanceByDistance(float t, float distance)
{
    buildDistanceTable();
    // The table maps the plain parameter to arc length; the ease applies only where the path
    // is drawn, so a camera starts and stops its path slowly.
    return timeAtDistance(distanceAtTime(t) + distance);
}
