// The rigid shape's camera: the eye as the shape core gives it, kept level
// unless the datablock rolls it, behind the shape by the camera distance and
// the trailing lag offset, and pulled in before what it would pass through.
#include <algorithm>
#include <cmath>

#include "collision/rayHitInfo.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "qnr/camera/cameraFXMgr.h"
#include "qnr/shapes/rigidShape.h"
#include "scene/sceneContainer.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// Every type but water and game objects stops the camera.
constexpr std::uint32_t kCameraRayMask = ~(WaterObjectType | GameBaseObjectType);
} // namespace

void RigidShape::getCameraSetup(float* min, float* max, Point3F* offset, MatrixF* rot)
{
    *min = mRigidData ? mRigidData->cameraMinDist : 0.0f;
    *max = mRigidData ? mRigidData->cameraMaxDist : 0.0f;
    offset->set(0.0f, 0.0f, mRigidData ? mRigidData->cameraOffset : 0.0f);
    rot->identity();
}

void RigidShape::getViewTransform(float* pos, MatrixF* mat)
{
    if (isServerObject() && mShapeInstance)
        mShapeInstance->animateNodeSubtrees();
    const float fraction = pos ? *pos : 0.0f;
    if (fraction == 0.0f)
    {
        getRenderEyeTransform(mat);
        return;
    }
    float min = 0.0f;
    float max = 0.0f;
    Point3F offset;
    MatrixF rot(true);
    getCameraSetup(&min, &max, &offset, &rot);
    MatrixF eye(true);
    getRenderEyeTransform(&eye);

    if (mRigidData && mRigidData->cameraRoll)
    {
        mat->mul(eye, rot);
    }
    else
    {
        // Level: the eye's forward direction with the world's up.
        const Point3F y = eye.getColumn3F(1);
        Point3F x = mCross(y, Point3F(0.0f, 0.0f, 1.0f));
        x.normalize();
        Point3F z = mCross(x, y);
        z.normalize();
        MatrixF level(true);
        level.setColumn(0, x);
        level.setColumn(1, y);
        level.setColumn(2, z);
        mat->mul(level, rot);
    }

    VectorF vec(0.0f, -(max - min) * fraction, 0.0f);
    eye.mulV(vec);

    Point3F start = eye.getPosition();
    if (mRigidData && mRigidData->cameraNode != -1 && mShapeInstance &&
        static_cast<std::size_t>(mRigidData->cameraNode) < mShapeInstance->getNodeTransforms().size())
    {
        const Point3F node =
            mShapeInstance->getNodeTransforms()[static_cast<std::size_t>(mRigidData->cameraNode)]
                .getPosition();
        getRenderTransform().mulP(node, start);
    }
    Point3F end = start + vec + offset + mCameraLagOffset;

    SceneObject* mount = getMountObject();
    suspendCollision();
    if (mount)
        mount->suspendCollision();
    // A camera without any distance to pull in has nothing to divide by.
    const float length = vec.length();
    RayHitInfo hit;
    if (getContainer() && length > 0.0f && getContainer()->castRay(start, end, kCameraRayMask, &hit))
    {
        const float t = hit.t - (-mDot(vec, hit.normal) / length) * 0.1f;
        end = t > 0.0f ? start + offset + mCameraLagOffset + vec * t : eye.getPosition();
    }
    mat->setPosition(end);
    if (mount)
        (void)mount->resumeCollision();
    (void)resumeCollision();

    MatrixF shaken(true);
    shaken.mul(*mat, CameraEffectsManager::get().combinedTransform());
    *mat = shaken;
}
