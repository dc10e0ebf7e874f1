// The shape preview's frame: the model and its mounts under the preview's
// own sun, the ground grid, collision geometry, boxes, the sun's direction,
// the node skeleton with the gizmo, and the node names.
#include <algorithm>
#include <cmath>

#include "collision/concretePolyList.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/immediatePrim.h"
#include "gui/core/guiControlProfile.h"
#include "gui/editor/guiShapeEdPreview.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/gizmoProfile.h"
#include "lighting/lightManager.h"
#include "lighting/sceneLightQuery.h"
#include "math/viewFrustum.h"
#include "platform/platformTime.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "ts/tsMesh.h"
#include "ts/tsRenderState.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Draws one frame and keeps what mouse input needs from it. drawWorld sets the camera, fog and sun
// on the shared device and scene, stores where the nodes land on screen, then settles the detail
// level and the threads before the model and its mounts are drawn. Collision geometry, boxes, sun
// arrows, skeleton and gizmo come after the model. drawOverlay writes node names at the stored
// positions, which collideNode reads as well. The scene's fog has to be put back and the sun
// withdrawn before drawWorld ends.
constexpr ColorI kWhite{255, 255, 255, 255};
constexpr ColorI kRed{255, 0, 0, 255};
constexpr ColorI kGreen{0, 255, 0, 255};

/// No depth test, depth writes, no culling: markers drawn over the model.
GFXStateBlockSpec overlaySpec()
{
    GFXStateBlockSpec spec;
    // Nodes can lie inside the mesh, where a depth test would hide them. Without one, whatever is
    // drawn later ends up on top.
    spec.zEnable = false;
    spec.zWriteEnable = true;
    spec.cullMode = GFXCullNone;
    return spec;
}

// Compares the first ten characters in any case: "Collision-1" matches, while "collision" with its
// nine fails the length test.
bool isCollisionDetail(const String& name)
{
    return name.length() >= 10 && String(name.substr(0, 10)).equal(String("collision-"), String::NoCase);
}
} // namespace

Point2I GuiShapeEdPreview::drawnGridDimension() const
{
    // A script may set any size; the vertex count follows it.
    return Point2I(std::clamp(mGridDimension.x, 1, 1000), std::clamp(mGridDimension.y, 1, 1000));
}

void GuiShapeEdPreview::renderGrid()
{
    if (!mRenderOrthoGrid)
        return;
    if (mDisplayType != DisplayTypePerspective)
    {
        Parent::renderGrid();
        return;
    }
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    const Point2I dimension = drawnGridDimension();
    const float g = mGridSize;
    const std::int32_t t = mMinorTickCount;
    const std::int32_t c = t + 1;
    // The dimension is rounded up to whole major cells. With dimension 30 and 3 minor ticks c is
    // 4, and (30 + 3) / 4 * 4 gives 32 cells; at a grid size of 0.1 that is 3.2 units.
    const float sizeX = float((dimension.x + t) / c * c) * g;
    const float sizeY = float((dimension.y + t) / c * c) * g;

    GFXStateBlockSpec spec;
    spec.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    spec.zEnable = true;
    // Both sets of lines lie at height 0. The minor ones write no depth, so they cannot block the
    // major ones drawn over them.
    spec.zWriteEnable = false;
    const struct
    {
        float spacing;
        ColorI color;
    } sets[] = {{g, mGridMinorTickColor}, {float(c) * g, mGridColor}};
    for (const auto& set : sets)
    {
        const float d = set.spacing;
        if (!(d > 0.0f))
            continue;
        // The 0.5 rounds the quotient and the 1 counts the closing line: 3.2 units at spacing 0.1
        // are 32 cells and 33 lines, and at the major spacing of 0.4 they are 8 cells and 9 lines.
        const std::int32_t nx = std::int32_t(sizeX / d + 0.5f + 1.0f);
        const std::int32_t ny = std::int32_t(sizeY / d + 0.5f + 1.0f);
        if (nx <= 1 || ny <= 1)
            continue;
        const float x0 = -sizeX / 2.0f;
        const float y0 = -sizeY / 2.0f;
        device->setStateBlockBySpec(spec);
        ImmediatePrim::color(set.color);
        ImmediatePrim::begin(GFXLineList, std::uint32_t(2 * (nx + ny)));
        for (std::int32_t i = 0; i < nx; ++i)
        {
            // The start is rounded to a multiple of the spacing, so one line passes through the
            // origin and major lines fall on minor ones. For 3.2 units at 0.1 the start is -16
            // steps, and the lines run from -1.6 to 1.6.
            const float x = float(i) * d + std::floor(x0 / d + 0.5f) * d;
            ImmediatePrim::vertex3f(x, y0, 0.0f);
            ImmediatePrim::vertex3f(x, y0 + sizeY, 0.0f);
        }
        for (std::int32_t j = 0; j < ny; ++j)
        {
            const float y = float(j) * d + std::floor(y0 / d + 0.5f) * d;
            ImmediatePrim::vertex3f(x0, y, 0.0f);
            ImmediatePrim::vertex3f(x0 + sizeX, y, 0.0f);
        }
        ImmediatePrim::end();
    }
}

void GuiShapeEdPreview::drawWorld(const RectI& updateRect)
{
    GFXDevice* device = GFXDevice::get();
    if (!mModel || !device || !gClientSceneGraph)
        return;
    RenderPassManager* pass = gClientSceneGraph->getDiffuseRenderPass();
    if (!pass)
        return;
    GFXTransformGuard guard;

    // The camera, with a far plane for any zoom.
    const ViewFrustum& current = device->getFrustum();
    // Only the far distance is new. The near window and near distance together fix the viewing
    // angle, so they are carried over unchanged.
    const ViewFrustum frustum(current.isOrtho(), current.getNearLeft(), current.getNearRight(), current.getNearTop(),
                              current.getNearBottom(), current.getNearDist(), 100000.0f, lastCameraMatrix);
    device->setFrustum(frustum);

    // No fog in the preview.
    const FogData savedFog = gClientSceneGraph->getFogData();
    gClientSceneGraph->getFogData() = FogData();

    const SceneCameraView view(device->getViewport(), frustum, device->getWorldMatrix(), device->getProjectionMatrix());
    SceneRenderState state(gClientSceneGraph, SPT_Diffuse, view, pass, true);
    ShapeRenderState shapeState(&state);
    shapeState.fade = 1.0f;
    SceneLightQuery lightQuery(4);
    lightQuery.initFromSphere(Point3F(0.0f, 0.0f, 0.0f), 1.0f);
    shapeState.lightQuery = &lightQuery;

    LightManager* lights = gClientSceneGraph->getLightManager();
    if (lights)
    {
        // Lights left from another view are removed first, and the sun has to be registered before
        // the model is drawn.
        lights->clearFrameLights();
        lights->setSpecialLight(LightManager::slSunLightType, mFakeSun.get());
    }
    // The state took the scene's ambient light (none outside a level, or
    // the level's sun's): the model is lit by this view's own sun alone.
    if (mFakeSun)
        state.setAmbientLightColor(mFakeSun->getAmbient());

    // Node markers for picking, from this frame's camera.
    const std::vector<MatrixF>& transforms = mModel->getNodeTransforms();
    const std::size_t nodes = std::min(transforms.size(), mProjectedNodes.size());
    for (std::size_t i = 0; i < nodes; ++i)
    {
        // Depth 2 marks a node with no place on screen; collideNode skips depths above 1. It is
        // set again on failure in case project wrote to the point before giving up.
        Point3F screen(0.0f, 0.0f, 2.0f);
        if (!project(transforms[i].getPosition(), &screen))
            screen.z = 2.0f;
        mProjectedNodes[i] = screen;
    }

    const std::uint32_t now = Platform::getVirtualMilliseconds();
    // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to 10
    // is 16.
    const std::uint32_t elapsed = now - mLastRenderTime;
    mLastRenderTime = now;

    // The order matters: the detail chosen here is the one animated and drawn below, and the
    // threads must advance before updateAnimation for the pose to show their new positions.
    updateDetailLevel(&state);
    renderGrid();
    updateThreads(float(elapsed) / 1000.0f);
    mModel->updateAnimation(mModel->getCurrentDetail());

    device->setStateBlock(getDefaultStateBlock());
    // The mounts are drawn with the same shapeState, so they fade along with the model.
    if (mRenderGhost)
        shapeState.fade = 0.5f;
    device->pushWorldMatrix();
    device->setWorldMatrix(MatrixF(true));
    mModel->drawCurrentDetail(shapeState);
    if (mRenderMounts)
        for (const std::unique_ptr<MountedShape>& mount : mMounts)
        {
            if (!mount->shape)
                continue;
            device->pushWorldMatrix();
            // The mount's own transform applies first and the node's after it, so the shape
            // follows the node. Without a valid node both are left out and it is drawn at the
            // model's origin.
            if (mount->node >= 0 && std::size_t(mount->node) < mModel->getNodeTransforms().size())
            {
                device->multiplyWorldMatrix(mModel->getNodeTransforms()[std::size_t(mount->node)]);
                device->multiplyWorldMatrix(mount->transform);
            }
            mount->shape->updateAnimation(mount->shape->getCurrentDetail());
            mount->shape->drawCurrentDetail(shapeState);
            device->popWorldMatrix();
        }
    device->popWorldMatrix();
    pass->renderBins(&state);

    const TSShape& shape = *mModel->getShape();
    if (mRenderColMeshes)
    {
        ConcretePolyList polys;
        const MatrixF identity(true);
        polys.setTransform(&identity, Point3F(1.0f, 1.0f, 1.0f));
        for (std::size_t d = 0; d < shape.details.size(); ++d)
            if (isCollisionDetail(shape.getName(shape.details[d].nameIndex)))
                mModel->addDetailToPolyList(&polys, std::int32_t(d));
        polys.render();
    }

    GFXDrawHelper* draw = device->getDrawHelper();
    if (mRenderBounds && draw)
    {
        GFXStateBlockSpec spec;
        draw->drawWireCube(spec, shape.bounds.maxExtents - shape.bounds.minExtents, shape.center, kWhite);
    }
    const std::int32_t object = validSelectedObject();
    if (mRenderObjBox && draw && object != -1)
    {
        const TSShape::Object& record = shape.objects[std::size_t(object)];
        // Summed in 64 bits so that it cannot overflow before the range checks. Start index 12 and
        // object detail 2 pick mesh 14. An index out of range or an empty mesh slot draws no box.
        const std::int64_t mesh = std::int64_t(record.startMeshIndex) + mSelectedObjDetail;
        if (mCurrentDL < record.numMeshes && mSelectedObjDetail >= 0 && mSelectedObjDetail < record.numMeshes &&
            mesh >= 0 && std::size_t(mesh) < shape.meshes.size() && shape.meshes[std::size_t(mesh)])
        {
            device->pushWorldMatrix();
            if (record.nodeIndex >= 0 && std::size_t(record.nodeIndex) < mModel->getNodeTransforms().size())
                device->multiplyWorldMatrix(mModel->getNodeTransforms()[std::size_t(record.nodeIndex)]);
            const Box3F& box = shape.meshes[std::size_t(mesh)]->bounds;
            GFXStateBlockSpec spec;
            draw->drawWireCube(spec, box.maxExtents - box.minExtents, box.getCenter(), kRed);
            device->popWorldMatrix();
        }
    }

    renderSunDirection();
    renderNodes();

    Gizmo* gizmo = getGizmo();
    GizmoProfile* profile = getGizmoProfile();
    if (mRenderOrbitGizmo && gizmo && profile)
    {
        // The mouse handlers read the same profile, so the mode is only borrowed for this one
        // draw.
        const GizmoMode savedMode = profile->mode;
        profile->mode = MoveMode;
        const Point3F centre(float(updateRect.point.x + updateRect.extent.x / 2),
                             float(updateRect.point.y + updateRect.extent.y / 2), 0.5f);
        Point3F world(0.0f, 0.0f, 0.0f);
        unproject(centre, &world);
        gizmo->placeAt(MatrixF(true), world, Point3F(1.0f, 1.0f, 1.0f));
        gizmo->render(lastCameraMatrix, 1.5f);
        profile->mode = savedMode;
    }

    // The light manager was given a plain pointer to this control's sun. Clearing it keeps other
    // views from being lit by it or using it after the control is gone.
    if (lights)
        lights->clearFrameLights();
    gClientSceneGraph->getFogData() = savedFog;
}

void GuiShapeEdPreview::renderNodes()
{
    GFXDevice* device = GFXDevice::get();
    if (!mModel || !device)
        return;
    const TSShape& shape = *mModel->getShape();
    const std::vector<MatrixF>& transforms = mModel->getNodeTransforms();
    const std::int32_t selected = validSelectedNode();
    const std::int32_t hover =
        mHoverNode >= 0 && std::size_t(mHoverNode) < transforms.size() ? mHoverNode : -1;
    if (mRenderNodes)
    {
        device->setStateBlockBySpec(overlaySpec());
        const std::size_t count = std::min(transforms.size(), shape.nodes.size());
        ImmediatePrim::color(kWhite);
        ImmediatePrim::begin(GFXLineList, std::uint32_t(2 * count));
        for (std::size_t i = 0; i < count; ++i)
        {
            const std::int32_t parent = shape.nodes[i].parentIndex;
            // A root has no valid parent and so gets no bone line.
            if (parent < 0 || std::size_t(parent) >= count)
                continue;
            ImmediatePrim::vertex3fv(transforms[i].getPosition());
            ImmediatePrim::vertex3fv(transforms[std::size_t(parent)].getPosition());
        }
        ImmediatePrim::end();
        // With no depth test the last marker drawn wins, so the hovered and selected nodes wait
        // until the white ones are done.
        for (std::size_t i = 0; i < count; ++i)
            if (std::int32_t(i) != selected && std::int32_t(i) != hover)
                renderNodeAxes(std::int32_t(i), kWhite);
        if (hover != -1)
            renderNodeAxes(hover, kGreen);
    }
    if (selected != -1)
    {
        renderNodeAxes(selected, kGreen);
        if (Gizmo* gizmo = getGizmo())
        {
            const MatrixF& at = transforms[std::size_t(selected)];
            gizmo->placeAt(at, at.getPosition(), Point3F(1.0f, 1.0f, 1.0f));
            gizmo->render(lastCameraMatrix, 1.5f);
        }
    }
}

void GuiShapeEdPreview::renderNodeAxes(std::int32_t node, const ColorI& color)
{
    GFXDevice* device = GFXDevice::get();
    if (!mModel || !device || node < 0 || std::size_t(node) >= mModel->getNodeTransforms().size())
        return;
    GFXDrawHelper* draw = device->getDrawHelper();
    if (!draw)
        return;
    // Sized by the distance, the markers keep their size on screen.
    const float s = mOrbitDist / 60.0f;
    // At an orbit distance of 6 the bars are 0.1 long and 0.015 thick. Drawn under the node's
    // transform, they also show how it is turned.
    const float w = 0.15f * s;
    device->pushWorldMatrix();
    device->multiplyWorldMatrix(mModel->getNodeTransforms()[std::size_t(node)]);
    const GFXStateBlockSpec spec = overlaySpec();
    const Point3F origin(0.0f, 0.0f, 0.0f);
    draw->drawSolidCube(spec, Point3F(s, w, w), origin, color);
    draw->drawSolidCube(spec, Point3F(w, s, w), origin, color);
    draw->drawSolidCube(spec, Point3F(w, w, s), origin, color);
    device->popWorldMatrix();
}

void GuiShapeEdPreview::renderSunDirection()
{
    GFXDevice* device = GFXDevice::get();
    if (!mEditSun || !mFakeSun || !mModel || !device || !device->getDrawHelper())
        return;
    const ColorF& light = mFakeSun->getColor();
    // Clamped as an integer before narrowing: a channel of 1.5 becomes 383 and then 255, where a
    // bare cast to a byte would give 127.
    const auto byte = [](float channel)
    { return std::uint8_t(std::clamp(std::int32_t(channel * 255.0f + 0.5f), 0, 255)); };
    const ColorI color(byte(light.red), byte(light.green), byte(light.blue), byte(light.alpha));
    const TSShape& shape = *mModel->getShape();
    const float length = 0.8f * (shape.bounds.maxExtents - shape.bounds.minExtents).length();
    const MatrixF& transform = mFakeSun->getTransform();
    const Point3F forward = transform.getColumn3F(1);
    const Point3F right = transform.getColumn3F(0) * (length / 8.0f);
    const Point3F up = transform.getColumn3F(2) * (length / 8.0f);
    // The four arrows stand at the corners of a square, centred by taking off half of right and
    // up. With a diagonal of 10, length is 8: they run from 8 to 2.67 units short of the shape's
    // centre, in a square with sides of 1.
    const Point3F start = shape.center - forward * length - right / 2.0f - up / 2.0f;
    const Point3F end = shape.center - forward * length / 3.0f - right / 2.0f - up / 2.0f;
    GFXStateBlockSpec spec;
    GFXDrawHelper* draw = device->getDrawHelper();
    draw->drawArrow(spec, start, end, color);
    draw->drawArrow(spec, start + up, end + up, color);
    draw->drawArrow(spec, start + right, end + right, color);
    draw->drawArrow(spec, start + right + up, end + right + up, color);
}

void GuiShapeEdPreview::drawOverlay(const Point2I&, const RectI&)
{
    // renderNodeName uses the model without a check of its own, so this return has to stay.
    if (!mModel)
        return;
    if (mRenderNodes && mHoverNode != -1)
        renderNodeName(mHoverNode);
    if (mSelectedNode != -1)
        renderNodeName(mSelectedNode);
}

void GuiShapeEdPreview::renderNodeName(std::int32_t node)
{
    GFXDevice* device = GFXDevice::get();
    const TSShape& shape = *mModel->getShape();
    // The callers pass raw indices, and the selection is the scripts' to set, so the index is
    // tested against both lists here.
    if (!device || node < 0 || std::size_t(node) >= shape.nodes.size() || std::size_t(node) >= mProjectedNodes.size())
        return;
    GuiControlProfile* profile = getControlProfile();
    GFXDrawHelper* draw = device->getDrawHelper();
    if (!profile || !profile->mFont || !draw)
        return;
    const String& name = shape.getName(shape.nodes[std::size_t(node)].nameIndex);
    const Point3F& at = mProjectedNodes[std::size_t(node)];
    draw->setModulationColor(kWhite);
    // The text starts at the node's x and 22 pixels below it, clear of the 16-pixel marker: a node
    // at y 200 has its name at 222.
    draw->drawTextN(profile->mFont, Point2I(std::int32_t(at.x), std::int32_t(at.y + 16.0f + 6.0f)), name.c_str(),
                    name.length());
}
