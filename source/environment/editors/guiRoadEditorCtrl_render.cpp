// The decal road editor's drawing: the hover and selected roads' splines
// and wireframes in the 3D pass, their node squares in the 2D overlay.
#include "environment/editors/guiRoadEditorCtrl.h"

#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTransformSaver.h"
#include "gfx/immediatePrim.h"

namespace
{
const ColorI kWireframeColor(100, 100, 100, 255);
const ColorI kSelectedNodeColor(0, 0, 255, 255);
const ColorI kFirstNodeColor(0, 255, 0, 255);
const ColorI kLastNodeColor(255, 0, 0, 255);

DecalRoad* clientCopyOf(DecalRoad* road)
{
    if (!road)
        return nullptr;
    auto* client = dynamic_cast<DecalRoad*>(road->getClientObject());
    return client ? client : road;
}
} // namespace

void GuiRoadEditorCtrl::renderScene(const RectI&)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    if (mDepthOffStateBlock)
        device->setStateBlock(mDepthOffStateBlock);
    DecalRoad* hover = mHoverRoad.getPointer();
    DecalRoad* selected = mSelectedRoad.getPointer();
    if (hover && hover != selected)
        drawRoadSpline(hover, mHoverSplineColor);
    if (selected)
        drawRoadSpline(selected, mSelectedSplineColor);
}

void GuiRoadEditorCtrl::drawRoadSpline(DecalRoad* road, const ColorI& color)
{
    const Vector<RoadEdge>& edges = clientCopyOf(road)->getEdges();
    if (edges.size() <= 1)
        return;
    GFXTransformSaver saver;
    const std::uint32_t count = edges.size();
    if (DecalRoad::smShowSpline)
    {
        ImmediatePrim::begin(GFXLineStrip, count);
        ImmediatePrim::color(color);
        for (const RoadEdge& edge : edges)
            ImmediatePrim::vertex3fv(edge.center);
        ImmediatePrim::end();
    }
    if (DecalRoad::smWireframe)
    {
        for (const bool left : {true, false})
        {
            ImmediatePrim::begin(GFXLineStrip, count);
            ImmediatePrim::color(kWireframeColor);
            for (const RoadEdge& edge : edges)
                ImmediatePrim::vertex3fv(left ? edge.leftPoint : edge.rightPoint);
            ImmediatePrim::end();
        }
        ImmediatePrim::begin(GFXLineList, count * 2);
        ImmediatePrim::color(kWireframeColor);
        for (const RoadEdge& edge : edges)
        {
            ImmediatePrim::vertex3fv(edge.leftPoint);
            ImmediatePrim::vertex3fv(edge.rightPoint);
        }
        ImmediatePrim::end();
    }
}

void GuiRoadEditorCtrl::drawOverlay(const Point2I& offset, const RectI& updateRect)
{
    Parent::drawOverlay(offset, updateRect);
    if (!DecalRoad::smShowSpline)
        return;
    const RectI bounds(offset, getExtent());
    drawNodeSquares(mHoverRoad.getPointer(), mHoverSplineColor, true, bounds);
    drawNodeSquares(mSelectedRoad.getPointer(), mSelectedSplineColor, false, bounds);
}

void GuiRoadEditorCtrl::drawNodeSquares(DecalRoad* road, const ColorI& color, bool hover, const RectI& bounds)
{
    GFXDevice* device = GFXDevice::get();
    if (!road || !device)
        return;
    GFXDrawHelper* draw = device->getDrawHelper();
    if (!draw)
        return;
    const bool onSelected = road == mSelectedRoad.getPointer();
    const std::uint32_t count = road->getNodeCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        Point3F screen;
        (void)project(road->getNodePosition(i), &screen);
        if (screen.z > 1.0f)
            continue;
        const Point2I at(std::int32_t(screen.x), std::int32_t(screen.y));
        if (at.x < bounds.point.x || at.y < bounds.point.y || at.x >= bounds.point.x + bounds.extent.x ||
            at.y >= bounds.point.y + bounds.extent.y)
            continue;
        Point2I half = mNodeHalfSize;
        if (hover && std::int32_t(i) == mHoverNode)
            half = Point2I(half.x + 2, half.y + 2);
        ColorI fill = color;
        if (onSelected && std::int32_t(i) == mSelectedNode)
            fill = kSelectedNodeColor;
        else if (i == 0)
            fill = kFirstNodeColor;
        else if (i + 1 == count)
            fill = kLastNodeColor;
        draw->fillRect(at - half, at + half, fill);
    }
}
