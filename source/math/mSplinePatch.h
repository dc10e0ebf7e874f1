// Interpolating patches: control points, the abstract spline patch and the
// quadratic patch through three points.
#pragma once

#include <cstdint>
#include <vector>

#include "math/mPoint3.h"

class SplCtrlPts
{
public:
    virtual ~SplCtrlPts() = default;
    const std::vector<Point3F>& getPoints() const { return mPoints; }
    std::uint32_t getNumPoints() const { return std::uint32_t(mPoints.size()); }
    /// Replaces point index, growing the list when index is past its end.
    void setPoint(const Point3F& point, std::uint32_t index);
    void addPoint(const Point3F& point) { mPoints.push_back(point); }

private:
    std::vector<Point3F> mPoints;
};

class SplinePatch
{
public:
    virtual ~SplinePatch() = default;
    virtual void setControlPoint(const Point3F& point, std::uint32_t index);
    virtual void submitControlPoints(const SplCtrlPts& points);
    /// The point at t of the curve through the given points (not stored).
    /// False, leaving out unchanged, when the points do not make a patch.
    [[nodiscard]] virtual bool calc(const SplCtrlPts& points, float t, Point3F& out) = 0;
    /// The point at t of the stored curve; false when no patch is stored.
    [[nodiscard]] virtual bool evaluate(float t, Point3F& out) const = 0;

    const SplCtrlPts& getControlPoints() const { return mControlPoints; }

protected:
    SplCtrlPts mControlPoints;
};

/// a t^2 + b t + c with a = p2 - p1, b = p1 - p0, c = p0: starts at p0 and
/// ends at p2 (not the Bezier curve of the three points).
class QuadPatch : public SplinePatch
{
public:
    void setControlPoint(const Point3F& point, std::uint32_t index) override;
    void submitControlPoints(const SplCtrlPts& points) override;
    [[nodiscard]] bool calc(const SplCtrlPts& points, float t, Point3F& out) override;
    [[nodiscard]] bool evaluate(float t, Point3F& out) const override;

private:
    /// False when fewer than three points are given.
    bool calcCoefficients(const SplCtrlPts& points);

    bool mValid = false;
    Point3F mA, mB, mC;
};
