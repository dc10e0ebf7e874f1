// Soft snapping: a Move drag puts the selection onto the nearest surface of
// the level geometry around the drag point, optionally turned to face it.
#include <cfloat>
#include <vector>

#include "collision/concretePolyList.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/worldeditor/worldEditor.h"
#include "collision/rayHitInfo.h"
#include "math/mathUtils.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"

namespace
{
constexpr float kSnapPi = 3.1415927f;
constexpr float kSnapHalfPi = 1.5707964f;
// Two modifier bits are covered; either one set is enough, since the step tests the masked value
// against zero.
constexpr std::uint8_t kCtrlBits = 0x0C;
/// The polygon-list context the snap search asks for.
constexpr std::int32_t kSnapContext = 2;
/// How far behind a triangle's plane the drag point still counts as in front.
constexpr float kFrontSlack = -0.005f;
const ColorI kSnapTriangleColor(255, 255, 128, 255);
const ColorI kSnapBoxColor(64, 64, 0, 255);

/// Objects in the box whose collision is on: the dragged ones are suspended.
void collectColliding(SceneObject* object, void* key)
{
    if (object->isCollisionEnabled())
        static_cast<std::vector<SimObjectPtr<SceneObject>>*>(key)->emplace_back(object);
}

// Keeps the size of the box and drops its old position: (0,0,0)-(2,4,6) centred on (10,10,10)
// becomes (9,8,7)-(11,12,13).
Box3F centredOn(const Box3F& box, const Point3F& centre)
{
    const Point3F half = (box.maxExtents - box.minExtents) * 0.5f;
    return Box3F(centre - half, centre + half);
}

float diagonal(const Box3F& box)
{
    return (box.maxExtents - box.minExtents).length();
}
} // namespace

// Gives the turn that is multiplied behind the surface orientation in softSnapStep, so that a side
// other than the default one faces along the normal. The X pair uses opposite quarter turns about
// Z, which puts the two half a turn apart. A value without a case gets zero angles, hence no extra
// turn.
MatrixF WorldEditor::alignmentRotation(std::int32_t alignment)
{
    Point3F angles(0.0f, 0.0f, 0.0f);
    switch (alignment)
    {
    case AlignPosX:
        angles.set(0.0f, 0.0f, -kSnapHalfPi);
        break;
    case AlignPosZ:
        angles.set(kSnapHalfPi, 0.0f, kSnapPi);
        break;
    case AlignNegX:
        angles.set(0.0f, 0.0f, kSnapHalfPi);
        break;
    case AlignNegY:
        angles.set(0.0f, 0.0f, kSnapPi);
        break;
    case AlignNegZ:
        angles.set(-kSnapHalfPi, 0.0f, kSnapPi);
        break;
    default:
        break;
    }
    return MatrixF(angles);
}

// Runs in five stages: size a search box, gather polygons around the drag point, pick the best
// triangle, turn the selection, then move it. The order matters, because the final ray cast must
// meet the selection as already turned.
void WorldEditor::softSnapStep(WorldEditorSelection* selection, std::uint8_t modifier, const Point3F& dragPoint)
{
    // Both flags drop before the early returns, so a step that ends there leaves nothing for the
    // two render methods to draw.
    mSoftSnapIsSnapping = false;
    mSoftSnapIsSnapped = false;
    const bool ctrl = (modifier & kCtrlBits) != 0;
    // Ctrl inverts the setting: the step goes on with soft snap on and no Ctrl, or with it off and
    // Ctrl held. Equal values mean no snapping.
    if (mSoftSnap == ctrl || !selection || selection->empty())
        return;
    selection->refreshCentroid();
    if (selection->containsGlobalBounds())
        return;
    mSoftSnapIsSnapping = true;

    const Point3F centre = mObjectsUseBoxCenter ? selection->getBoxCentroid() : selection->getCentroid();
    std::vector<SimObjectPtr<SceneObject>> found;
    {
        ControlObjectSuspension control;
        // Without this the query would collect the dragged objects too, and the selection could
        // snap to its own surface. Keep the block free of early returns, or restoreCollision is
        // skipped.
        selection->suspendCollision();
        if (mSoftSnapSizeByBounds)
            mSoftSnapBounds = centredOn(selection->getBounds(), centre);
        else
        {
            const Point3F half(mSoftSnapSize * 0.5f, mSoftSnapSize * 0.5f, mSoftSnapSize * 0.5f);
            mSoftSnapBounds = Box3F(centre - half, centre + half);
        }
        // Same size as mSoftSnapBounds but placed at the drag point. This box drives the search
        // and the drawing; of the other one, the code below uses just the diagonal.
        mSoftSnapPreBounds = centredOn(mSoftSnapBounds, dragPoint);
        gServerContainer.findObjects(mSoftSnapPreBounds, 0xFFFFFFFFu, &collectColliding, &found);
        selection->restoreCollision();
    }

    ConcretePolyList polys;
    for (const SimObjectPtr<SceneObject>& entry : found)
    {
        SceneObject* object = entry.getPointer();
        if (!object)
            continue;
        // Set for each object before it adds its polygons, so the shared list ends up in one
        // space, the world space that dragPoint is compared in.
        polys.setTransform(&object->getTransform(), object->getScale());
        (void)object->addToPolyList(kSnapContext, &polys, mSoftSnapPreBounds, mSoftSnapPreBounds.getBoundingSphere());
    }

    // Starting at the box diagonal instead of infinity means a triangle scoring that much or more
    // cannot win.
    float best = diagonal(mSoftSnapPreBounds);
    // With a tolerance of 0.5 and a size of 2 the limit is 1: a triangle seen from behind stays a
    // candidate up to a score of 1.
    const float backfaceLimit = mSoftSnapBackfaceTolerance * mSoftSnapSize;
    if (mSoftSnapDebugRender)
    {
        mSoftSnapDebugPoint.set(0.0f, 0.0f, 0.0f);
        mSoftSnapDebugTriangles.clear();
    }
    bool snapped = false;
    Point3F snapPoint(0.0f, 0.0f, 0.0f);
    Point3F snapNormal(0.0f, 0.0f, 1.0f);
    for (const ListPolygon& poly : polys.mPolyList)
    {
        if (poly.vertexCount < 3)
            continue;
        // Two lookups: vertexStart indexes mIndexList, whose entry indexes mVertexList.
        const Point3F& v0 = polys.mVertexList[polys.mIndexList[poly.vertexStart]];
        const Point3F& v1 = polys.mVertexList[polys.mIndexList[poly.vertexStart + 1]];
        const Point3F& v2 = polys.mVertexList[polys.mIndexList[poly.vertexStart + 2]];
        MathUtils::TriangleDistanceInfo info;
        const float score = MathUtils::distanceToTriangle(v0, v1, v2, dragPoint, &info);
        const float side = poly.plane.distToPlane(dragPoint);
        // Facing away alone does not reject a triangle; it must also score beyond the limit. A
        // side of -0.004 still counts as in front, while -0.02 with a score of 0.3 is dropped
        // under a limit of 0.2 and kept under 0.4.
        if (side <= kFrontSlack && score > backfaceLimit)
            continue;
        // Held in a variable because best changes just below and the debug branch needs the same
        // answer. On a tie the earlier triangle stays.
        const bool better = score < best;
        if (better)
        {
            best = score;
            snapped = true;
            snapPoint = info.closest;
            snapNormal = poly.plane.getNormal();
            if (mSoftSnapRenderTriangle)
            {
                mSoftSnapTriangle[0] = v0;
                mSoftSnapTriangle[1] = v1;
                mSoftSnapTriangle[2] = v2;
            }
        }
        if (mSoftSnapDebugRender)
        {
            // Records every triangle that passed the back-face test, not just the winners.
            mSoftSnapDebugTriangles.push_back({{v0, v1, v2}});
            if (better)
            {
                mSoftSnapDebugSnapTriangle[0] = v0;
                mSoftSnapDebugSnapTriangle[1] = v1;
                mSoftSnapDebugSnapTriangle[2] = v2;
                mSoftSnapDebugPoint = snapPoint;
            }
        }
    }

    if (snapped)
    {
        if (mSoftSnapAlignment != AlignNone)
        {
            MatrixF orientation(true);
            MathUtils::orientationFromDirection(orientation, snapNormal);
            // The alignment turn acts first, in the object's own frame, and the surface
            // orientation then carries the result onto the normal. Swapping the factors would turn
            // about world axes instead.
            selection->setOrientation(orientation * alignmentRotation(mSoftSnapAlignment));
        }

        // Cast along the normal through the selection's own surfaces, so its
        // side facing the surface comes to rest on the snap point.
        const Point3F along = snapNormal * (diagonal(mSoftSnapBounds) * 2.0f);
        // Read again because the turn above may have shifted the centroid.
        selection->refreshCentroid();
        const Point3F centroid = selection->getCentroid();
        // The segment reaches one diagonal to either side of the centroid, so t is 0 at a behind
        // it, 0.5 at the centroid and 1 at b.
        const Point3F a = centroid - along * 0.5f;
        const Point3F b = centroid + along * 0.5f;
        float nearest = FLT_MAX;
        RayHitInfo hit;
        hit.t = 2.0f;
        for (SimObject* member : *selection)
        {
            auto* object = dynamic_cast<SceneObject*>(member);
            if (!object)
                continue;
            // Into the object's unscaled space, as the container casts.
            Point3F localA;
            Point3F localB;
            // Both ends go through the same mapping, so t keeps its meaning and hits on
            // differently placed or scaled members can be compared directly.
            object->getWorldTransform().mulP(a, localA);
            object->getWorldTransform().mulP(b, localB);
            const Point3F& scale = object->getScale();
            if (scale.x != 0.0f && scale.y != 0.0f && scale.z != 0.0f)
            {
                localA.set(localA.x / scale.x, localA.y / scale.y, localA.z / scale.z);
                localB.set(localB.x / scale.x, localB.y / scale.y, localB.z / scale.z);
            }
            if (object->intersectRayRendered(localA, localB, &hit) && hit.t < nearest)
                nearest = hit.t;
        }
        // With a diagonal of 5 the segment is 10 long; a first hit at 0.4 lies 1 unit behind the
        // centroid, so the centroid goes 1 unit off the snap point along the normal. Without a
        // hit, nearest stays above 1 and the centroid itself lands on the point.
        const Point3F target = nearest <= 1.0f ? snapPoint + (b - a) * (0.5f - nearest) : snapPoint;
        selection->offset(target - centroid, gridStep());
    }
    mSoftSnapIsSnapped = snapped;
}

// ---- Drawing ------------------------------------------------------------------

void WorldEditor::renderSoftSnap()
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !(mSoftSnapRender || mSoftSnapRenderTriangle) || !mSoftSnapIsSnapping)
        return;
    GFXDrawHelper* draw = device->getDrawHelper();
    // The stored triangle is written only on a win, so without this test a step that found nothing
    // would show an older one.
    if (mSoftSnapRenderTriangle && mSoftSnapIsSnapped)
    {
        GFXStateBlockSpec desc;
        desc.blendDefined = true;
        desc.blendEnable = false;
        desc.zDefined = true;
        desc.zEnable = false;
        desc.zWriteEnable = false;
        desc.fillMode = GFXFillWireframe;
        draw->drawTriangle(desc, mSoftSnapTriangle[0], mSoftSnapTriangle[1], mSoftSnapTriangle[2],
                           kSnapTriangleColor);
    }
    if (mSoftSnapRender)
    {
        GFXStateBlockSpec desc;
        // Additive blending with depth writes off: the dark box colour brightens what is behind it
        // and does not hide later geometry.
        desc.setBlending(true, GFXBlendOne, GFXBlendOne);
        desc.blendOp = GFXBlendOpAdd;
        desc.setDepth(true, false);
        const Point3F centre = mSoftSnapPreBounds.getCenter();
        draw->drawWireCube(desc, mSoftSnapPreBounds.getExtents(), centre, kSnapBoxColor);
        desc.fillMode = GFXFillSolid;
        // The radius is a twentieth of the box diagonal, so a diagonal of 10 gives 0.5. The centre
        // is the drag point.
        draw->drawSphere(desc, diagonal(mSoftSnapPreBounds) * 0.05f, centre, kSnapBoxColor);
    }
}

void WorldEditor::renderSoftSnapDebug()
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !mSoftSnapDebugRender || !mSoftSnapIsSnapped)
        return;
    GFXStateBlockSpec desc;
    desc.setBlending(false);
    desc.setDepth(false, false);
    GFXDrawHelper* draw = device->getDrawHelper();
    draw->drawArrow(desc, getSelectionCentroid(), mSoftSnapDebugPoint, ColorI(255, 0, 0, 255));
    desc.fillMode = GFXFillWireframe;
    for (const SnapTriangle& triangle : mSoftSnapDebugTriangles)
        draw->drawTriangle(desc, triangle.p[0], triangle.p[1], triangle.p[2], ColorI(255, 255, 255, 255));
    // Filled last: with depth testing off, draw order alone puts the winner on top of the white
    // wireframes.
    desc.fillMode = GFXFillSolid;
    draw->drawTriangle(desc, mSoftSnapDebugSnapTriangle[0], mSoftSnapDebugSnapTriangle[1],
                       mSoftSnapDebugSnapTriangle[2], ColorI(255, 255, 0, 255));
}
