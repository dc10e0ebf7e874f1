// Best-fit boxes, spheres and capsules and their volumes.
#include "ts/tsMeshFit.h"

#include <numbers>

#include "console/console.h"
#include "shim/convexkit/convexKit.h"
#include "ts/tsShapeConstruct.h"

namespace
{
/// Tightly packed points: three floats each.
constexpr std::uint32_t kFitStride = sizeof(Point3F);

bool fitHasPoints(const char* origin, std::uint32_t count, const Point3F* points)
{
    if (count && points)
        return true;
    Con::errorLine("%s - no points to fit", origin);
    return false;
}
} // namespace

void FittedPrimitives::fitBox(std::uint32_t count, const Point3F* points)
{
    if (!fitHasPoints("FittedPrimitives::fitBox", count, points))
        return;
    ConvexKit::computeBestFitOBB(count, &points[0].x, kFitStride, &boxSize.x, &boxTransform[0], true);
    // The kit keeps the centre in the last row, MatrixF in the last column.
    boxTransform.transpose();
}

void FittedPrimitives::fitSphere(std::uint32_t count, const Point3F* points)
{
    if (!fitHasPoints("FittedPrimitives::fitSphere", count, points))
        return;
    sphereRadius = ConvexKit::computeBestFitSphere(count, &points[0].x, kFitStride, &sphereCenter.x);
}

void FittedPrimitives::fitCapsule(std::uint32_t count, const Point3F* points)
{
    if (!fitHasPoints("FittedPrimitives::fitCapsule", count, points))
        return;
    ConvexKit::computeBestFitCapsule(count, &points[0].x, kFitStride, capsuleRadius, capsuleHeight,
                                     &capsuleTransform[0], true);
    capsuleTransform.transpose();
}

float FittedPrimitives::boxVolume() const
{
    return boxSize.x * boxSize.y * boxSize.z;
}

float FittedPrimitives::sphereVolume() const
{
    const float r = sphereRadius;
    return 4.0f / 3.0f * std::numbers::pi_v<float> * r * r * r;
}

float FittedPrimitives::capsuleVolume() const
{
    const float r = capsuleRadius;
    return std::numbers::pi_v<float> * r * r * (4.0f / 3.0f * r + capsuleHeight);
}

const String& MeshFit::getCubeShapePath()
{
    return TSShapeConstructor::smCubeShapePath;
}

const String& MeshFit::getSphereShapePath()
{
    return TSShapeConstructor::smSphereShapePath;
}

const String& MeshFit::getCapsuleShapePath()
{
    return TSShapeConstructor::smCapsuleShapePath;
}
