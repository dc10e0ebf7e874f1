// Stand-ins for the water bodies and physical zones a level places: a water
// that covers every box by one fraction, and a zone over a fixed box.
#pragma once

#include "environment/waterObject.h"
#include "math/mMatrix.h"
#include "qnr/level/physicalZone.h"

namespace test
{
/// A water body that covers every box by the same fraction.
class FlatWater : public WaterObject
{
public:
    FlatWater(float coverage, const Point3F& flow, float height, const char* liquid, float viscosity = 1.0f,
              float density = 1.0f)
        : mCoverage(coverage), mFlow(flow), mHeight(height)
    {
        mLiquidType = liquid;
        mViscosity = viscosity;
        mDensity = density;
        setObjBox(Box3F(-50, -50, -50, 50, 50, 50));
        setTransform(MatrixF(true));
    }
    float submergedFraction(const Box3F&) const override { return mCoverage; }
    Point3F flowAt(const Point3F&) const override { return mFlow; }
    float surfaceHeightAt(const Point2F&) const override { return mHeight; }

private:
    float mCoverage;
    Point3F mFlow;
    float mHeight;
};

class BoxZone : public PhysicalZone
{
public:
    BoxZone(const Box3F& box, float gravityMod, const Point3F& force)
    {
        mGravityMod = gravityMod;
        mAppliedForce = force;
        setObjBox(box);
        setTransform(MatrixF(true));
    }
};
} // namespace test
