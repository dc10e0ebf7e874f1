// What the road and river editors share: the undo manager they record to,
// the ground pick, the walk over a set of edited objects, the selected
// node's values, the spline and node-square drawing and the arrow cursor.
//
// Contract: main thread only.
#pragma once

#include <cstdint>
#include <type_traits>

#include "console/console.h"
#include "console/sim/simSet.h"
#include "environment/nodeListManager.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/immediatePrim.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "math/mPoint3.h"
#include "math/mRect.h"
#include "qnr/level/prefab.h"
#include "util/undo.h"

class Gizmo;
class GuiCanvas;
class GuiCursor;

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

/// Adds the action made by make() to "EUndoManager"; without one logs
/// "<editor>::submitUndo() - EUndoManager not found!" and makes nothing.
template <class Make>
void submitTo(const char* editor, Make&& make)
{
    UndoManager* manager = editorUndoManager();
    if (!manager)
    {
        Con::errorLine("%s::submitUndo() - EUndoManager not found!", editor);
        return;
    }
    if (UndoAction* action = make())
        manager->addAction(action);
}

/// Puts an object the editor made into "MissionGroup"; without that group
/// logs "<editor> - could not find MissionGroup to add new <kind>".
void addToMissionGroup(SimObject* object, const char* editor, const char* kind);

/// Records the making of object on "EUndoManager" as an action of that
/// name; without one logs "<editor>::on3DMouseDown() - EUndoManager not
/// found!" (the object stays).
void recordCreation(SimObject* object, const char* editor, const char* actionName);

/// The state the editors draw in: no blending, no culling, solid fill,
/// depth tested and written or neither. Null without a device.
GFXStateBlockRef editorStateBlock(bool depth);

/// The nearest static shape or terrain hit along the event's ray of that
/// length.
bool pickGround(const Editor3DMouseEvent& event, float length, Point3F& point);

/// "x y z" in the scratch buffer, and its reading (false leaves out).
const char* pointText(const Point3F& point);
bool parsePoint(const char* text, Point3F& out);

/// Projects world points to the view's screen as GuiTSCtrl::project does,
/// with the view's matrices multiplied once for a whole walk of nodes.
class ScreenProjector
{
public:
    explicit ScreenProjector(const GuiTSCtrl& view);
    Point3F operator()(const Point3F& world) const;
    /// Whether some point of nodes may project within margin pixels of
    /// mouse: false only when the corners of the nodes' box all lie in
    /// front of the camera and their screen rectangle, widened by margin,
    /// misses the mouse (a projection keeps a box inside its corners' hull).
    template <class Node>
    bool mayReach(const Vector<Node>& nodes, const Point2I& mouse, float margin) const
    {
        if (nodes.empty())
            return false;
        Point3F lo = nodes[0].point;
        Point3F hi = lo;
        for (const Node& node : nodes)
            for (int axis = 0; axis < 3; ++axis)
            {
                lo[axis] = node.point[axis] < lo[axis] ? node.point[axis] : lo[axis];
                hi[axis] = node.point[axis] > hi[axis] ? node.point[axis] : hi[axis];
            }
        return boxMayReach(lo, hi, mouse, margin);
    }

private:
    bool boxMayReach(const Point3F& lo, const Point3F& hi, const Point2I& mouse, float margin) const;

    MatrixF mWorldToClip;
    RectI mViewport;
};

// The script sides of the editors' methods: each does nothing (or gives
// the fallback) when object is not an Editor.
template <class Editor, class... Args>
void scriptRun(SimObject* object, void (Editor::*run)(Args...), const Args&... args)
{
    if (auto* editor = dynamic_cast<Editor*>(object))
        (editor->*run)(args...);
}
template <class Editor, class Value>
Value scriptValue(SimObject* object, Value (Editor::*get)() const, const std::type_identity_t<Value>& fallback)
{
    auto* editor = dynamic_cast<Editor*>(object);
    return editor ? (editor->*get)() : fallback;
}
/// The point as "x y z" ("0 0 0" for no editor).
template <class Editor>
const char* scriptPoint(SimObject* object, Point3F (Editor::*get)() const)
{
    return pointText(scriptValue(object, get, Point3F(0.0f, 0.0f, 0.0f)));
}
/// Sets the point read from "x y z"; other texts change nothing.
template <class Editor>
void scriptSetPoint(SimObject* object, void (Editor::*set)(const Point3F&), const char* text)
{
    Point3F point;
    if (parsePoint(text, point))
        scriptRun<Editor, const Point3F&>(object, set, point);
}

/// Whether point lies in bounds (right and bottom edges outside).
inline bool inside(const RectI& bounds, const Point2I& point)
{
    return point.x >= bounds.point.x && point.y >= bounds.point.y && point.x < bounds.point.x + bounds.extent.x &&
           point.y < bounds.point.y + bounds.extent.y;
}

/// What a click landed on: an object, a node of it, the index that starts
/// the surface span hit (or the picked node), whether that surface belongs
/// to the selected object, and the surface point.
template <class Object>
struct SolidPick
{
    Object* object = nullptr;
    std::int32_t node = -1;
    std::int32_t index = -1;
    bool onSelected = false;
    Point3F surface{0.0f, 0.0f, 0.0f};
};

/// The object's editor ray test (collideRay) into pick's index and surface.
template <class Object>
bool rayPick(const Object* object, const Editor3DMouseEvent& event, SolidPick<Object>& pick)
{
    std::uint32_t span = 0;
    Point3F surface;
    if (!object->collideRay(event.pos, event.vec, &span, &surface))
        return false;
    pick.index = std::int32_t(span);
    pick.surface = surface;
    return true;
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

/// Calls object's setter with the selected node's index and value; false
/// (nothing done) without an object or a selected node.
template <class Object, class Arg, class Value>
bool setSelectedNodeValue(Object* object, std::int32_t node, void (Object::*set)(std::uint32_t, Arg),
                          const Value& value)
{
    if (!object || node < 0)
        return false;
    (object->*set)(std::uint32_t(node), value);
    return true;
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

/// Places gizmo on a node's frame and point, width and depth as x and z
/// scale.
void placeGizmo(Gizmo* gizmo, const MatrixF& frame, const Point3F& point, float width, float depth);
/// The gizmo's placement as a node when a drag step changed it (clearing
/// the change); false when there was none.
bool takeGizmoChange(Gizmo* gizmo, SolidNode& out);
/// Sets the profile's mode and draws the view's gizmo from its camera.
void renderGizmo(EditTSCtrl& view, std::int32_t gizmoMode);

/// The gizmo mode of an editor mode: move, scale or rotate, else 0.
inline std::int32_t gizmoModeFor(const String& mode, const String& move, const String& scale, const String& rotate)
{
    return mode == move ? 1 : mode == scale ? 3 : mode == rotate ? 2 : 0;
}

/// The node inserted into a surface at point between nodes k and k + 1
/// (the last node for k + 1): their mean width and depth and the
/// normalised mean of their normals. k must be inside the list.
template <class Node>
Node midNode(const Vector<Node>& nodes, std::uint32_t k, const Point3F& point)
{
    const Node& a = nodes[k];
    const Node& b = nodes[k + 1 < nodes.size() ? k + 1 : nodes.size() - 1];
    Node made = a;
    made.point = point;
    made.width = (a.width + b.width) / 2.0f;
    made.depth = (a.depth + b.depth) / 2.0f;
    made.normal = (a.normal + b.normal) / 2.0f;
    made.normal.normalize();
    return made;
}

/// Puts object's node list back to saved and keeps the present one in
/// saved instead, so that the next call swaps back; the object regenerates
/// and is marked for its clients.
template <class List, class Object, class Node>
void swapNodes(Object& object, Vector<Node>& saved)
{
    Vector<Node> present = object.getNodes();
    List list;
    for (const Node& node : saved)
        list.append(node);
    object.replaceNodesFromList(list);
    object.markDirtyBits(Object::RegenMask);
    saved = present;
}

/// Places gizmo on the node of object (its frame, point, and width and
/// depth as x and z scale); nothing for a bad index.
template <class Object>
void placeGizmoOn(Gizmo* gizmo, const Object* object, std::int32_t node)
{
    if (!gizmo || !object || node < 0 || std::uint32_t(node) >= object->getNodeCount())
        return;
    const auto& at = object->getNodes()[std::uint32_t(node)];
    placeGizmo(gizmo, object->getNodeTransform(std::uint32_t(node)), at.point, at.width, at.depth);
}

/// After a gizmo drag step that changed it: the node takes the gizmo's
/// position, x and z scale as width and depth and its up axis as normal
/// (a bad index is skipped). Clears the gizmo's change; false when there
/// was none.
template <class Object>
bool nodeFromGizmo(Gizmo* gizmo, Object* object, std::int32_t node)
{
    SolidNode made;
    if (!takeGizmoChange(gizmo, made))
        return false;
    if (node >= 0 && std::uint32_t(node) < object->getNodeCount())
        object->setNode(made.point, made.width, made.depth, made.normal, std::uint32_t(node));
    return true;
}

/// The hover and selected objects' splines, then the gizmo on the selected
/// node in its mode (0 for none).
template <class Object>
void drawSplinesAndGizmo(EditTSCtrl& view, const Object* hover, const Object* selected, const ColorI& hoverColor,
                         const ColorI& selectedColor, bool spline, bool wireframe, std::int32_t node,
                         std::int32_t gizmoMode)
{
    if (hover && hover != selected)
        drawSlices(hover->getSlices(), hoverColor, spline, wireframe);
    if (!selected)
        return;
    drawSlices(selected->getSlices(), selectedColor, spline, wireframe);
    if (node == -1 || gizmoMode == 0)
        return;
    placeGizmoOn(view.getGizmo(), selected, node);
    renderGizmo(view, gizmoMode);
}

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
/// The hover object's node squares in its colour (also when selected),
/// then the selected object's.
template <class Object>
void drawHoverAndSelected(const EditTSCtrl* view, const Object* hover, const Object* selected,
                          const ColorI& hoverColor, const ColorI& selectedColor, const Point2I& halfSize,
                          std::int32_t selectedNode, std::int32_t hoverNode, const RectI& bounds)
{
    if (hover)
        drawNodeSquares(view, nodePoints(hover),
                        NodeSquares{hoverColor, halfSize, hover == selected ? selectedNode : -1, hoverNode},
                        bounds);
    if (selected)
        drawNodeSquares(view, nodePoints(selected),
                        NodeSquares{selectedColor, halfSize, selectedNode, selected == hover ? hoverNode : -1},
                        bounds);
}

} // namespace solidedit
