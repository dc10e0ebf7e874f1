// SceneLightQuery: picks the lights of the frame that affect one object, best
// first, for forward-shaded geometry that can take only a few. Render code
// keeps one on the stack per object and frame, initialises it with the
// object's volume and copies the result into its render instances.
//
// Contract: main thread only. The lights are not owned and are valid only
// for the frame the query was made in. The sun always comes first; a light
// whose reach does not touch the object, or that is black, dark or of
// priority 0, is never handed out. Scoring writes each light's score.
#pragma once

#include <cstdint>
#include <vector>

#include "math/mBox.h"
#include "math/mPoint3.h"

struct LightInfo;

class SceneLightQuery
{
public:
    explicit SceneLightQuery(std::uint32_t maxLights = 4) : mMaxLights(maxLights) {}

    /// The sphere at the position with the view distance as radius.
    void initFromCamera(const Point3F& position, const Point3F& viewDirection, float viewDistance);
    void initFromSphere(const Point3F& center, float radius);
    /// The sphere through the box's corners.
    void initFromBox(const Box3F& box);

    /// Scores the active manager's frame lights against the sphere and sorts
    /// them, best first (equal scores in no particular order).
    /// Without an active light manager the list stays empty.
    void scoreLights();
    /// Copies the best lights with a positive score to the front of out, at
    /// most capacity and the query's maximum; scores first when the list is
    /// empty. Entries past the copied ones are left alone.
    void copyLights(LightInfo** out, std::uint32_t capacity);

    const std::vector<LightInfo*>& getLights() const { return mLights; }
    std::uint32_t getMaxLights() const { return mMaxLights; }

private:
    void clear();

    std::uint32_t mMaxLights;
    std::vector<LightInfo*> mLights;
    Point3F mCenter{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;
};
