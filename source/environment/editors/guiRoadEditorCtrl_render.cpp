// The decal road editor's drawing: the hover and selected roads' splines
// and wireframes in the 3D pass, their node squares in the 2D overlay.
#include "environment/editors/guiRoadEditorCtrl.h"
#include "environment/editors/solidNodeEditing.h"

#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTransformSaver.h"
#include "gfx/immediatePrim.h"

namespace
{
// Falls back to the given road when it has no client copy, so a result is null only for a null
// road.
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
    // A road both hovered and selected is drawn once, in the selected color.
    if (hover && hover != selected)
        drawRoadSpline(hover, mHoverSplineColor);
    if (selected)
        drawRoadSpline(selected, mSelectedSplineColor);
}

// The road must not be null, since the client copy is used untested; renderScene checks before
// calling. The lines follow the road's computed edges, not its nodes.
void GuiRoadEditorCtrl::drawRoadSpline(DecalRoad* road, const ColorI& color)
{
    const Vector<RoadEdge>& edges = clientCopyOf(road)->getEdges();
    // A line needs two edges, so a road with none or one draws nothing.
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
        // One strip runs along each side of the road, with one vertex per edge to match the
        // announced count.
        for (const bool left : {true, false})
        {
            ImmediatePrim::begin(GFXLineStrip, count);
            ImmediatePrim::color(solidedit::kWireframeColor);
            for (const RoadEdge& edge : edges)
                ImmediatePrim::vertex3fv(left ? edge.leftPoint : edge.rightPoint);
            ImmediatePrim::end();
        }
        // Crossbars join the two sides at each edge. A line list takes two vertices per line, so 5
        // edges announce 10 vertices and give 5 bars.
        ImmediatePrim::begin(GFXLineList, count * 2);
        ImmediatePrim::color(solidedit::kWireframeColor);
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
    // The spline switch governs the node squares as well; the wireframe switch has no say here.
    if (!DecalRoad::smShowSpline)
        return;
    const RectI bounds(offset, getExtent());
    // The hover road goes first, so the selected road's squares lie on top where the two overlap.
    drawNodeSquares(mHoverRoad.getPointer(), mHoverSplineColor, true, bounds);
    drawNodeSquares(mSelectedRoad.getPointer(), mSelectedSplineColor, false, bounds);
}

void GuiRoadEditorCtrl::drawNodeSquares(DecalRoad* road, const ColorI& color, bool hover, const RectI& bounds)
{
    if (!road)
        return;
    // Each position is pushed, even one off the screen, because the selected and hover nodes are
    // matched by their index in this list.
    Vector<Point3F> points;
    for (std::uint32_t i = 0; i < road->getNodeCount(); ++i)
        points.push_back(road->getNodePosition(i));
    // The hover node is drawn larger on whichever pass draws its road, the selected road's too.
    const solidedit::NodeSquares look{color, mNodeHalfSize, road == mSelectedRoad.getPointer() ? mSelectedNode : -1,
                                      road == mHoverRoad.getPointer() ? mHoverNode : -1};
    solidedit::drawNodeSquares(this, points, look, bounds);
}
