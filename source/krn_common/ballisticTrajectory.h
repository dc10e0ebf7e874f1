// BallisticTrajectory: the precomputed flight of a projectile under gravity
// from an attacker to a target. build looks for the flattest launch angle, in
// whole degrees up to 85, whose speed lies within 5 of the nominal one and
// whose arc, sampled in 15 segments, passes the scene; short shots fly
// straight. The projectile then asks for positions and casts along the arc.
//
// Contract: main thread only; embedded by value, owns nothing. A trajectory
// whose numbers are not finite is never valid.
#pragma once

#include <cstdint>

#include "collision/rayHitInfo.h"
#include "krn_common/gameMap.h"
#include "math/mPoint3.h"

class BallisticTrajectory
{
public:
    /// Segments the arc is sampled in.
    static constexpr std::int32_t Samples = 15;

    /// Clears the search state; start, end, delta and typeMask stay.
    void reset();
    /// Finds the trajectory from start to end; returns valid.
    bool build(const Point3F& start, const Point3F& end, float nominalSpeed, float gravity,
               std::uint32_t typeMask, bool forceStraight);
    Point3F positionAt(double time) const;
    /// Seconds from start to end; 0 before a speed is found.
    double flightTime() const;
    /// Casts the arc between the two times, segment by segment at the sample
    /// steps; on a hit the hit is filled. distance (when given) gets the
    /// length flown up to the hit or to the end.
    bool castAlong(double from, double to, const RayCastRequest& request, RayHitInfo& hit,
                   float* distance = nullptr) const;

    // ---- The steps of build.
    /// Raises the angle by whole degrees until one is reachable and clear;
    /// false at 85 degrees.
    bool searchArc();
    /// Raises the angle to the next one whose speed lies in the window.
    bool nextReachableAngle();
    /// Whether the arc of the current angle and speed passes the scene.
    bool isArcClear() const;
    /// searchArc, or checkStraight for a straight shot.
    bool check();
    /// The straight shot's ray test at the nominal speed; nothing stored.
    bool checkStraight();
    /// The launch speed that reaches the target at the current angle.
    double requiredSpeed() const;
    Point3F velocity() const;
    bool castSegment(const Point3F& p0, const Point3F& p1, RayHitInfo* hit = nullptr) const;

    bool isValid() const { return valid; }
    bool isStraight() const { return straight; }
    double getAngle() const { return angle; }
    double getSpeed() const { return speed; }
    double getSampleStep() const { return sampleStep; }

    float gravity = 0.0f;
    float minSpeed = 0.0f;
    float maxSpeed = 0.0f;
    Point3F start = Point3F(0.0f, 0.0f, 0.0f);
    Point3F end = Point3F(0.0f, 0.0f, 0.0f);
    Point3F delta = Point3F(0.0f, 0.0f, 0.0f);
    std::int32_t sign = 0;
    double angle = 0.0;
    double heading = 0.0;
    double speed = 0.0;
    double sampleStep = 0.0;
    bool valid = false;
    bool serverSide = false;
    bool straight = false;
    std::uint32_t typeMask = 0;

private:
    double horizontalDistance() const;
    bool speedInWindow(double candidate) const;
    bool straightShotClear() const;
};
