// ShapeBase as a client's camera: its eye from the shape's eye node, the
// third-person view pulled in front of what is in the way, the first-person
// test, control by another shape, and its scoping and priority.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "collision/rayHitInfo.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "qnr/camera/cameraFXMgr.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/sound/sfx3DWorld.h"
#include "qnr/shapes/shapeBase.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// What the pulled-in camera collides with.
constexpr std::uint32_t kViewRayMask = ~(WaterObjectType | TriggerObjectType | GameBaseObjectType);
// updatePriority returns this instead of the parent's result for the query's own camera and for
// the shape that camera is mounted on.
constexpr float kControlledPriority = 10.0f;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
} // namespace

// The node transform goes on the right of the product because it is relative to the shape. Without
// a datablock, a shape instance or an eye node (-1), the object's own transform serves as the eye.
void ShapeBase::computeEyeTransform(MatrixF* mat, bool)
{
    if (mShapeData && mShapeData->eyeNode != -1 && mShapeInstance)
        mat->mul(getTransform(),
                 mShapeInstance->getNodeTransforms()[static_cast<std::size_t>(mShapeData->eyeNode)]);
    else
        *mat = getTransform();
}

// Differs from computeEyeTransform only in starting from the render transform, so a change to the
// node handling belongs in both.
void ShapeBase::computeRenderEyeTransform(MatrixF* mat, bool)
{
    if (mShapeData && mShapeData->eyeNode != -1 && mShapeInstance)
        mat->mul(getRenderTransform(),
                 mShapeInstance->getNodeTransforms()[static_cast<std::size_t>(mShapeData->eyeNode)]);
    else
        *mat = getRenderTransform();
}

void ShapeBase::getCameraSetup(float* min, float* max, Point3F* offset, MatrixF* rot)
{
    *min = mShapeData ? mShapeData->cameraMinDist : 0.0f;
    *max = mShapeData ? mShapeData->cameraMaxDist : 0.0f;
    offset->set(0.0f, 0.0f, 0.0f);
    rot->identity();
}

// A null or zero pos yields the plain render eye; any other value is a fraction of the camera's
// range, by which the view is moved back and then pulled in by a ray cast. Both paths end with the
// camera effects.
void ShapeBase::getViewTransform(float* pos, MatrixF* mat)
{
    if (isServerObject() && mShapeInstance)
        mShapeInstance->animateNodeSubtrees();
    const float distance = pos ? *pos : 0.0f;
    if (distance == 0.0f)
    {
        getRenderEyeTransform(mat);
    }
    else
    {
        float min = 0.0f;
        float max = 0.0f;
        Point3F offset;
        MatrixF rot(true);
        getCameraSetup(&min, &max, &offset, &rot);
        MatrixF eye(true);
        getRenderEyeTransform(&eye);
        mat->mul(eye, rot);

        // With min 2, max 10 and a fraction of 0.5 the camera goes 4 units back along the eye's y
        // axis. mulV then turns that offset into world space without adding the eye's position.
        VectorF vec(0.0f, -(max - min) * distance, 0.0f);
        eye.mulV(vec);

        Point3F sp = getRenderTransform().getPosition();
        if (mShapeData && mShapeData->cameraNode != -1 && mShapeInstance)
        {
            Point3F node =
                mShapeInstance->getNodeTransforms()[static_cast<std::size_t>(mShapeData->cameraNode)]
                    .getPosition();
            // The node position is scaled by hand before the render transform places it in the
            // world.
            const Point3F& scale = getScale();
            node.set(node.x * scale.x, node.y * scale.y, node.z * scale.z);
            getRenderTransform().mulP(node, sp);
        }
        Point3F ep = sp + vec + offset;

        SceneObject* mount = getMountObject();
        // The ray starts at or inside the shape, so the shape and its mount must not be hit by it.
        // Both have to be resumed before this branch ends.
        suspendCollision();
        if (mount)
            mount->suspendCollision();
        // A camera without any distance to pull in has nothing to divide by.
        const float lengthSquared = vec.lenSquared();
        RayHitInfo hit;
        if (getContainer() && lengthSquared > 0.0f && getContainer()->castRay(sp, ep, kViewRayMask, &hit))
        {
            // Backs off 0.1 units for a head-on hit, less at a slant. With vec 5 long, adj is 5 /
            // 25 * 0.1 = 0.02, so a hit at 0.5 places the camera at 0.48, or 2.4 units out.
            const float adj = (-mDot(vec, hit.normal) / lengthSquared) * 0.1f;
            const float newPos = std::max(0.0f, hit.t - adj);
            if (newPos == 0.0f)
                ep = eye.getPosition();
            else
                ep = sp + offset + vec * newPos;
        }
        mat->setPosition(ep);
        if (mount)
            (void)mount->resumeCollision();
        (void)resumeCollision();
    }
    MatrixF shaken(true);
    // Effects multiply on the right, so they act in the camera's own space.
    shaken.mul(*mat, CameraEffectsManager::get().combinedTransform());
    *mat = shaken;
}

bool ShapeBase::isCameraFovInRange(float fov)
{
    return !mShapeData || (fov >= mShapeData->cameraMinFov && fov <= mShapeData->cameraMaxFov);
}

bool ShapeBase::isFirstPerson() const
{
    if (isServerObject())
        return true;
    GameConnection* connection = mControllingClient;
    // The client must control this very shape and have its camera pulled fully in; any distance
    // above zero counts as third person.
    return connection && connection->getControlObject() == this && connection->getCameraPos() == 0.0f;
}

void ShapeBase::setControllingObject(ShapeBase* object)
{
    if (object)
    {
        // A controlled shape stops ticking by itself and is ordered after its controller.
        enableTicking(false);
        tickAfter(object);
    }
    else
    {
        enableTicking(true);
        clearTickAfter();
        // Needs the previous controller, so mControllingObject is overwritten only at the end. A
        // former controller mounted on this shape is ordered to tick after it.
        if (mControllingObject && mControllingObject->getMountObject() == this)
            mControllingObject->tickAfter(this);
    }
    mControllingObject = object;
}

float ShapeBase::updatePriority(ScopeQuery* query, std::uint32_t mask, std::int32_t updateSkips)
{
    if (query->camera == this)
        return kControlledPriority;
    if (auto* camera = dynamic_cast<ShapeBase*>(query->camera); camera && camera->getMountObject() == this)
        return kControlledPriority;
    return Parent::updatePriority(query, mask, updateSkips);
}

void ShapeBase::scopeObjectsForConnection(NetConnection* connection, ScopeQuery* query)
{
    query->camera = this;
    float fov = 0.0f;
    if (auto* game = dynamic_cast<GameConnection*>(connection); game && game->getControlCameraFov(&fov))
    {
        // Half the angle, in radians: 90 degrees gives about 0.785, with sine and cosine both near
        // 0.707. Without a control camera the caller's values stay.
        query->fov = fov * 0.5f * kDegreesToRadians;
        query->sinFov = std::sin(query->fov);
        query->cosFov = std::cos(query->fov);
    }
    MatrixF eye(true);
    getEyeTransform(&eye);
    query->pos = eye.getPosition();
    eye.getColumn(1, query->orientation);
    if (SceneManager* scene = getSceneManager())
        query->visibleDistance = scene->getVisibleDistance();
    Parent::scopeObjectsForConnection(connection, query);
}

void ShapeBase::updateListener(GameConnection* connection)
{
    if (isServerObject() || !gSFX3DWorld)
        return;
    if (gSFX3DWorld->getListener() == this && !connection)
    {
        // A null connection drops the listener only while mControllingClient is still set, so call
        // this before clearing it.
        if (mControllingClient && mControllingClient->isConnectionToServer())
            gSFX3DWorld->setListener(nullptr);
    }
    else if (connection && connection->isConnectionToServer() && !mControllingObject)
    {
        gSFX3DWorld->setListener(this);
    }
}
