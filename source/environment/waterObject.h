// WaterObject: the base of the water bodies of a level. Moving objects ask
// it how much of their box is under its surface, how it flows and what
// liquid it is; a body of water answers for its own area, the base class
// with a dry, still, massless liquid.
#pragma once

#include "core/util/str.h"
#include "math/mBox.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "scene/sceneObject.h"

class WaterObject : public SceneObject
{
    using Parent = SceneObject;

public:
    WaterObject() { setTypeMask(getTypeMask() | WaterObjectType); }

    /// The fraction 0 .. 1 of the world box below the surface.
    virtual float getWaterCoverage(const Box3F& worldBox) const
    {
        (void)worldBox;
        return 0.0f;
    }
    /// The current's force at a world point.
    virtual Point3F getFlow(const Point3F& pos) const
    {
        (void)pos;
        return Point3F(0.0f, 0.0f, 0.0f);
    }
    /// The surface height at a world (x, y); a body returns -1 outside its area.
    virtual float getSurfaceHeight(const Point2F& pos) const
    {
        (void)pos;
        return 0.0f;
    }
    const String& getLiquidType() const { return mLiquidType; }
    float getViscosity() const { return mViscosity; }
    float getDensity() const { return mDensity; }

protected:
    String mLiquidType;
    float mViscosity = 1.0f;
    float mDensity = 1.0f;
};
