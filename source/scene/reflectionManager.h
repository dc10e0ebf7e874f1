// ReflectionManager: shares the per-frame reflection update work between
// the visible 3D views. Each view hands in its share of the frame's budget.
//
// Contract: main thread only.
#pragma once

#include "math/mPoint2.h"

struct ViewCameraQuery;

class ReflectionManager
{
public:
    static ReflectionManager& get();

    /// One view's turn: timeSlice is its share (0 to 1) of the frame's
    /// reflection budget, resolution the size it renders at.
    void update(float timeSlice, const Point2I& resolution, const ViewCameraQuery& query);

    float getLastTimeSlice() const { return mLastTimeSlice; }
    const Point2I& getLastResolution() const { return mLastResolution; }

private:
    float mLastTimeSlice = 0.0f;
    Point2I mLastResolution{0, 0};
};
