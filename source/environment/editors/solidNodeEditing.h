// What the road and river editors share: the undo manager they record to,
// the ground pick, the walk over a set of edited objects, the selected
// node's values, the spline and node-square drawing and the arrow cursor.
//
// Contract: main thread only.
#pragma once

#include <cstdint>

#include "console/sim/simSet.h"
#include "core/util/tVector.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/immediatePrim.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "math/mPoint3.h"
#include "math/mRect.h"
#include "qnr/level/prefab.h"

class GuiCanvas;
class GuiCursor;
class UndoManager;

namespace solidedit
{
/// The key code of Return (also named "enter").
constexpr std::uint32_t kReturnKey = 3;

/// The colours every editor draws its wireframe and special nodes in.
inline const ColorI kWireframeColor(100, 100, 100, 255);
inline const ColorI kSelectedNodeColor(0, 0, 255, 255);
inline const ColorI kFirstNodeColor(0, 255, 0, 255);
inline const ColorI kLastNodeColor(255, 0, 0, 255);

/// The object named "EUndoManager" when it is an undo manager.
UndoManager* editorUndoManager();

/// The state the editors draw in: no blending, no culling, solid fill,
/// depth tested and written or neither. Null without a device.
GFXStateBlockRef editorStateBlock(bool depth);

/// The nearest static shape hit along the event's ray of that length.
bool pickGround(const Editor3DMouseEvent& event, float length, Point3F& point);

/// The arrow cursor once the canvas had another pushed; no cursor of the
/// editor's own.
void arrowCursor(GuiCanvas* canvas, GuiCursor*& cursor, bool& visible);

/// "x y z" in the scratch buffer, and its reading (false leaves out).
const char* pointText(const Point3F& point);
bool parsePoint(const char* text, Point3F& out);

/// Whether point lies in bounds (right and bottom edges outside).
inline bool inside(const RectI& bounds, const Point2I& point)
{
    return point.x >= bounds.point.x && point.y >= bounds.point.y && point.x < bounds.point.x + bounds.extent.x &&
           point.y < bounds.point.y + bounds.extent.y;
}

/// Calls visit with each Object of set and its nested sets, depth first,
/// until visit answers true; a prefab's parts are left out unless
/// withPrefabParts. Returns the object visit stopped at.
template <class Object, class Visit>
Object* findInTree(SimSet* set, bool withPrefabParts, Visit&& visit)
{
    if (!set)
        return nullptr;
    for (SimSetTreeIterator it(set); !it.atEnd(); ++it)
    {
        auto* object = dynamic_cast<Object*>(*it);
        if (!object || (!withPrefabParts && Prefab::getPrefabByChild(object)))
            continue;
        if (visit(object))
            return object;
    }
    return nullptr;
}

/// A field of the selected node: the fallback 0 (zero) without a road or a
/// selected node, -1 (zero) for an index past the end of the list.
template <class Object, class Node, class Value>
Value selectedNodeValue(const Object* object, std::int32_t node, Value Node::*field)
{
    if (!object || node == -1)
        return Value{};
    if (node < 0 || std::uint32_t(node) >= object->getNodeCount())
    {
        if constexpr (std::is_floating_point_v<Value>)
            return Value(-1);
        else
            return Value{};
    }
    return object->getNodes()[std::uint32_t(node)].*field;
}

/// The spline through the slices' centres in color, and the grey wireframe
/// of their top edges and cross lines; nothing for fewer than 2 slices.
template <class Slice>
void drawSlices(const Vector<Slice>& slices, const ColorI& color, bool spline, bool wireframe)
{
    const std::uint32_t count = slices.size();
    if (count < 2)
        return;
    if (spline)
    {
        ImmediatePrim::begin(GFXLineStrip, count);
        ImmediatePrim::color(color);
        for (const Slice& slice : slices)
            ImmediatePrim::vertex3fv(slice.center);
        ImmediatePrim::end();
    }
    if (!wireframe)
        return;
    for (const bool left : {true, false})
    {
        ImmediatePrim::begin(GFXLineStrip, count);
        ImmediatePrim::color(kWireframeColor);
        for (const Slice& slice : slices)
            ImmediatePrim::vertex3fv(left ? slice.leftTop : slice.rightTop);
        ImmediatePrim::end();
    }
    ImmediatePrim::begin(GFXLineList, count * 2);
    ImmediatePrim::color(kWireframeColor);
    for (const Slice& slice : slices)
    {
        ImmediatePrim::vertex3fv(slice.leftTop);
        ImmediatePrim::vertex3fv(slice.rightTop);
    }
    ImmediatePrim::end();
}

/// How one object's node squares are drawn.
struct NodeSquares
{
    ColorI color;
    Point2I halfSize{4, 4};
    /// The node drawn blue, or -1 (only on the selected object).
    std::int32_t selected = -1;
    /// The node drawn 2 pixels larger each way, or -1.
    std::int32_t hover = -1;
};

/// One filled square per node in front of the camera whose projection lies
/// in bounds; node i is at points[i]. Node 0 is green and the last red
/// unless selected.
void drawNodeSquares(const EditTSCtrl* view, const Vector<Point3F>& points, const NodeSquares& look,
                     const RectI& bounds);

/// The node points of an object with a node list.
template <class Object>
Vector<Point3F> nodePoints(const Object* object)
{
    Vector<Point3F> points;
    if (!object)
        return points;
    for (const auto& node : object->getNodes())
        points.push_back(node.point);
    return points;
}
} // namespace solidedit
