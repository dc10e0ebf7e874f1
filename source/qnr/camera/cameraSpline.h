// The knot path a path camera travels: a ring of knots with position,
// rotation and speed, and a lazily built table from spline parameter to arc
// length so that cameras advance by world units per second.
#pragma once

#include "math/mPoint3.h"
#include "math/mQuat.h"

#include <cstdint>
#include <vector>

class CameraSpline
{
public:
    struct Knot
    {
        enum KnotType : std::int32_t
        {
            NORMAL = 0,
            POSITION_ONLY = 1,
            KINK = 2,
        };
        enum PathType : std::int32_t
        {
            LINEAR = 0,
            SPLINE = 1,
        };

        Point3F mPosition;
        QuaternionF mRotation;
        float mSpeed = 0.0f;
        std::int32_t mKnotType = NORMAL;
        std::int32_t mPathType = LINEAR;
        Knot* mPrev = nullptr;
        Knot* mNext = nullptr;

        Knot() = default;
        Knot(const Point3F& position, const QuaternionF& rotation, float speed, std::int32_t knotType,
             std::int32_t pathType)
            : mPosition(position), mRotation(rotation), mSpeed(speed), mKnotType(knotType),
              mPathType(pathType)
        {
        }
        /// Copies the five values; the copy is not linked anywhere.
        Knot(const Knot& other)
            : mPosition(other.mPosition), mRotation(other.mRotation), mSpeed(other.mSpeed),
              mKnotType(other.mKnotType), mPathType(other.mPathType)
        {
        }
        Knot& operator=(const Knot&) = delete;
    };

    struct DistanceEntry
    {
        float time = 0.0f;
        float distance = 0.0f;
    };

    CameraSpline() = default;
    ~CameraSpline() { clear(); }
    CameraSpline(const CameraSpline&) = delete;
    CameraSpline& operator=(const CameraSpline&) = delete;

    /// The spline takes ownership of the knot and links it at the back.
    void pushBack(Knot* knot);
    /// The spline takes ownership of the knot and makes it the first.
    void pushFront(Knot* knot);
    /// Unlinks a knot of the ring and hands it back to the caller.
    Knot* remove(Knot* knot);
    /// Removes and deletes every knot.
    void clear();

    /// Walks index links forward from the first knot; index n wraps to the
    /// first again. Null on an empty ring.
    Knot* knotAt(std::int32_t index) const;
    Knot* front() const { return mHead; }
    Knot* back() const { return mHead ? mHead->mPrev : nullptr; }
    Knot* nextClamped(Knot* knot) const { return knot == back() ? knot : knot->mNext; }
    Knot* prevClamped(Knot* knot) const { return knot == front() ? knot : knot->mPrev; }
    std::int32_t size() const { return mKnotCount; }

    /// Writes the position at parameter t into out and, unless positionOnly,
    /// its rotation and speed; other fields of out stay as they are. An empty
    /// spline leaves out unchanged.
    void evaluate(float t, Knot* out, bool positionOnly = false);

    /// Rebuilds the parameter-to-distance table when knots changed.
    void buildDistanceTable();
    /// Table lookups; callers build the table first. Both answer 0 for fewer
    /// than two knots and extrapolate beyond the table.
    float distanceAtTime(float t) const;
    float timeAtDistance(float distance) const;
    /// Moves along the path by the speed at t times the time; not clamped.
    float advanceByTime(float t, std::int32_t milliseconds);
    float advanceByDistance(float t, float distance);

    const std::vector<DistanceEntry>& distanceTable() const { return mDistanceTable; }

private:
    /// The control values before p and after q of a Catmull-Rom interval.
    Knot* controlBefore(Knot* p) const;
    Knot* controlAfter(Knot* q) const;

    Knot* mHead = nullptr;
    std::int32_t mKnotCount = 0;
    bool mTableDirty = true;
    std::vector<DistanceEntry> mDistanceTable;
};

/// True only while some spline builds its distance table; evaluations then
/// use the parameter without easing.
extern bool gSplineBuilding;
