// A placement as a position and an axis-angle orientation, with a flag saying
// whether the orientation was given at all; and the axis-angle conversions
// that transforms and their script texts are built on.
#pragma once

#include <algorithm>
#include <cmath>

#include "math/mAngAxis.h"
#include "math/mMathFn.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "math/mQuat.h"

namespace AngAxis
{
/// angle = 2 acos(w); axis = (x, y, z) / |(x, y, z)|, or (1, 0, 0) when that
/// length is exactly 0. q is taken as unit length; nothing is normalised.
inline void fromQuaternion(AngAxisF& out, const QuaternionF& q)
{
    // A w one rounding step beyond 1 would make the angle not-a-number.
    out.angle = 2.0f * std::acos(std::clamp(q.w, -1.0f, 1.0f));
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (length == 0.0f)
        out.axis.set(1.0f, 0.0f, 0.0f);
    else
        out.axis.set(q.x / length, q.y / length, q.z / length);
}

/// The orientation of the rotation part of m.
inline void fromMatrix(AngAxisF& out, const MatrixF& m)
{
    QuaternionF q;
    q.set(m);
    fromQuaternion(out, q);
}

/// Writes the rotation into the whole of out (translation 0). The axis is
/// used as given, so an axis that is not unit length gives no pure rotation.
inline void toMatrix(const AngAxisF& aa, MatrixF& out)
{
    QuaternionF q;
    q.setFromAngAxis(aa);
    q.setMatrix(out);
}
} // namespace AngAxis

struct TransformF
{
    Point3F mPosition;
    AngAxisF mOrientation;
    /// False when only a position was given; users then keep their own orientation.
    bool mHasRotation = true;

    /// The identity transform.
    constexpr TransformF() : mPosition(0.0f, 0.0f, 0.0f), mOrientation(Point3F(0.0f, 0.0f, 1.0f), 0.0f) {}
    constexpr TransformF(const Point3F& position, const AngAxisF& orientation)
        : mPosition(position), mOrientation(orientation), mHasRotation(true)
    {
    }

    /// Keeps the has-rotation flag as it was.
    void set(const Point3F& position, const AngAxisF& orientation)
    {
        mPosition = position;
        mOrientation = orientation;
    }
    bool hasRotation() const { return mHasRotation; }

    /// The orientation's rotation with the position in column 3; the flag is
    /// not consulted.
    MatrixF getMatrix() const
    {
        MatrixF m;
        AngAxis::toMatrix(mOrientation, m);
        m.setPosition(mPosition);
        return m;
    }

    constexpr bool operator==(const TransformF&) const = default;

    /// Position (0, 0, 0), axis (0, 0, 1), angle 0, with rotation: the neutral transform.
    static const TransformF Identity;
};

inline constexpr TransformF TransformF::Identity{};

static_assert(sizeof(TransformF) == 32, "layout fixed by the engine interface");
