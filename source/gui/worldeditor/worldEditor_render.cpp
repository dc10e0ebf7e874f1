// The world editor's drawing in its 3D view: marker paths, brackets around
// selected and hovered objects, the bounds of a multiple selection, the
// gizmo, the soft-snap box, object icons and captions, the popup info of a
// drag and the rubber band. The icon pass also records what picking reads.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "console/runtime/consoleNamespace.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/immediatePrim.h"
#include "gui/core/guiControlProfile.h"
#include "gui/worldeditor/editManager.h"
#include "gui/worldeditor/editorIconRegistry.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/gizmoProfile.h"
#include "gui/worldeditor/worldEditor.h"
#include "math/mAngAxis.h"
#include "math/mQuat.h"
#include "math/mTransform.h"
#include "qnr/camera/cameraSpline.h"
#include "qnr/level/prefab.h"
#include "qnr/shapes/shapeBase.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"
#include "scene/simPath.h"

namespace
{
/// Longest caption kept, and longest token name read.
constexpr std::size_t kMaxCaption = 1023;
constexpr std::size_t kMaxTokenName = 79;
// Triangles in one draw call, so at most 12000 vertices.
constexpr std::uint32_t kSplineBatch = 4000;
// Distance along the path between two neighbouring triangles, not a step of the spline parameter.
constexpr float kSplineStep = 0.5f;
const ColorI kWhite(255, 255, 255, 255);
const ColorI kSplineColor(0, 255, 0, 100);
// Flat in the xy plane with its tip on +y, so each triangle points along the y axis of the path's
// frame at that place.
constexpr float kMarkerTriangle[3][3] = {{-0.09f, -0.11f, 0.0f}, {0.0f, 0.11f, 0.0f}, {0.09f, -0.11f, 0.0f}};

/// Whether the pixel lies in the rectangle, right and bottom edges excluded.
bool holdsPixel(const RectI& rect, const Point2I& p)
{
    // A rectangle at x = 0 that is 100 wide holds pixels 0 to 99; one with no extent holds none.
    return p.x >= rect.point.x && p.x < rect.point.x + rect.extent.x && p.y >= rect.point.y &&
           p.y < rect.point.y + rect.extent.y;
}

// Turns a null string into an empty one, so the result can be assigned to a std::string.
const char* textOf(InternedString text)
{
    return text.c_str() ? text.c_str() : "";
}

/// The replacement of one caption token; false for an unknown token.
bool tokenText(SimObject* object, const char* token, std::string& out)
{
    // Token names are matched without regard to case. Where the object has no fitting name or
    // namespace, out is left alone and the result is still true, so the caller has to pass in an
    // empty string.
    const char* name = object->getName().c_str();
    const bool named = name && name[0];
    if (strcasecmp(token, "id") == 0)
    {
        char id[16];
        std::snprintf(id, sizeof id, "%d", static_cast<std::int32_t>(object->getId()));
        out = id;
    }
    else if (strcasecmp(token, "name|class") == 0)
        out = named ? name : object->getClassName();
    else if (strcasecmp(token, "name|internal") == 0)
    {
        const char* internal = object->getInternalName().c_str();
        // The object's own name wins; an internal name is set in brackets to tell it apart, so an
        // unnamed object with the internal name door gives "[door]".
        if (named)
            out = name;
        else if (internal && internal[0])
            out = std::string("[") + internal + "]";
    }
    else if (strcasecmp(token, "name") == 0)
        out = named ? name : "";
    else if (strcasecmp(token, "class") == 0)
        out = object->getClassName();
    else if (strcasecmp(token, "namespace") == 0)
    {
        if (Namespace* space = object->getNamespace())
            out = textOf(space->getName());
    }
    else
        return false;
    return true;
}

/// The state block of the description, made on first use and kept.
GFXStateBlock* cachedBlock(GFXDevice* device, GFXStateBlockRef& block, const GFXStateBlockSpec& desc)
{
    // The description counts on the first call alone. Each cached block must therefore be used
    // with one fixed description; a changed one would have no effect while the block is held.
    if (!block)
        block = device->acquireStateBlock(desc);
    return block.getPointer();
}

GFXStateBlockSpec overlayLines()
{
    GFXStateBlockSpec desc;
    desc.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    // Without depth testing the lines also show through whatever stands in front of them.
    desc.setDepth(false, false);
    desc.setCulling(GFXCullNone);
    return desc;
}
} // namespace

Signal<void(WorldEditor*)>& WorldEditor::renderSignal()
{
    // One signal shared by every WorldEditor, with the drawing editor passed as argument. It is
    // constructed on the first call, so code that runs during static initialisation can already
    // connect to it.
    static Signal<void(WorldEditor*)> sSignal;
    return sSignal;
}

// ---- Captions -----------------------------------------------------------------

std::string WorldEditor::expandObjectText(SimObject* object, const char* textFormat)
{
    // Copies plain characters and replaces each name between two dollar signs. For an unnamed
    // object with id 1234 and class name Marker, "$id$: $name|class$" gives "1234: Marker".
    std::string out;
    if (!object || !textFormat)
        return out;
    const char* p = textFormat;
    // The length is tested before each step, not within a replacement, so one long name can
    // overshoot the limit; the resize at the end cuts that off.
    while (*p && out.size() < kMaxCaption)
    {
        if (*p != '$')
        {
            out.push_back(*p++);
            continue;
        }
        const char* close = std::strchr(p + 1, '$');
        if (!close)
            break; // an unclosed token ends the caption
        const std::size_t length = static_cast<std::size_t>(close - (p + 1));
        // An overlong token is dropped whole, as is an unknown one. Two dollar signs in a row are
        // an empty, unknown token, so a caption cannot show a dollar sign.
        if (length <= kMaxTokenName)
        {
            const std::string token(p + 1, length);
            std::string replacement;
            if (tokenText(object, token.c_str(), replacement))
                out += replacement;
        }
        p = close + 1;
    }
    if (out.size() > kMaxCaption)
        out.resize(kMaxCaption);
    return out;
}

// ---- Paths --------------------------------------------------------------------

void WorldEditor::renderPaths(SimObject* object)
{
    // The cast also yields null for a null object, so a level without a MissionGroup draws no
    // paths.
    auto* set = dynamic_cast<SimSet*>(object);
    if (!set)
        return;
    bool selectedInside = false;
    // Drawing may reorder a path's members; walk a copy.
    const std::vector<SimObjectPtr<SimObject>> members(set->begin(), set->end());
    for (const SimObjectPtr<SimObject>& member : members)
    {
        SimObject* child = member.getPointer();
        if (!child)
            continue;
        if (child->isSelected())
            selectedInside = true;
        if (auto* inner = dynamic_cast<SimSet*>(child))
        {
            // The recursive call below reports nothing back, so the whole subtree is searched
            // here. That way a path is also drawn when something deep inside it is selected.
            for (SimSetTreeIterator it(inner); !it.atEnd(); ++it)
                if (*it && (*it)->isSelected())
                    selectedInside = true;
            renderPaths(child);
        }
    }
    if (auto* path = dynamic_cast<SimPath::Path*>(object))
        if (path->isSelected() || selectedInside)
            renderSplinePath(path);
}

// Sorts the path's members, builds a spline from its markers, samples it at even distances and
// draws a small triangle at each sample. The sorted order is also written back, so drawing a path
// can change the order of its members.
void WorldEditor::renderSplinePath(SimPath::Path* path)
{
    GFXDevice* device = GFXDevice::get();
    if (!path || !device)
        return;

    // Markers by sequence number first, then the other members in their order.
    std::vector<SimObject*> order(path->begin(), path->end());
    // Equal sequence numbers keep their present order, as do members that are not markers. Markers
    // numbered 3, 1 and 2 with another object X between them come out as 1, 2, 3, X.
    std::stable_sort(order.begin(), order.end(),
                     [](SimObject* a, SimObject* b)
                     {
                         auto* ma = dynamic_cast<Marker*>(a);
                         auto* mb = dynamic_cast<Marker*>(b);
                         if (ma && mb)
                             return ma->mSeqNum < mb->mSeqNum;
                         return ma && !mb;
                     });
    // Applies the sorted order to the path itself. The loop runs over the copy, so the moves do
    // not disturb it.
    for (SimObject* member : order)
        (void)path->reorder(member, nullptr);

    CameraSpline spline;
    for (SimObject* member : order)
    {
        auto* marker = dynamic_cast<Marker*>(member);
        if (!marker)
            continue;
        // Any knot type other than 1 or 2 counts as 0, so an odd value in the marker cannot reach
        // the spline.
        const std::int32_t knotType =
            marker->mKnotType == 1 || marker->mKnotType == 2 ? marker->mKnotType : 0;
        spline.pushBack(new CameraSpline::Knot(marker->getPosition(), QuaternionF(marker->getTransform()), 1.0f,
                                               knotType, marker->mSmoothingType != 0 ? 1 : 0));
    }
    // A single knot has no stretch to draw. The test also makes sure that the looping branch below
    // has a back knot and a knot at index 1 to copy.
    if (spline.size() < 2)
        return;
    float t = 0.0f;
    if (path->isLooping())
    {
        // Closes the loop with a copy of the last knot in front and of the first knot behind;
        // after the push to the front, the old first knot is at index 1. Knots A B C become C A B
        // C A, and t runs from 1 to 4, which covers A to B, B to C and C back to A.
        spline.pushFront(new CameraSpline::Knot(*spline.back()));
        spline.pushBack(new CameraSpline::Knot(*spline.knotAt(1)));
        t = 1.0f;
    }
    const float last = static_cast<float>(spline.size() - 1);

    std::vector<Point3F> corners;
    while (t < last)
    {
        CameraSpline::Knot at;
        spline.evaluate(t, &at);
        MatrixF frame(true);
        // The rotation is written into the frame first and the position after it, so the position
        // is what remains in the translation part.
        at.mRotation.setMatrix(frame);
        frame.setPosition(at.mPosition);
        for (const auto& corner : kMarkerTriangle)
        {
            Point3F p(corner[0], corner[1], corner[2]);
            frame.mulP(p);
            corners.push_back(p);
        }
        // Steps by distance, so the triangles are evenly spaced however far apart the knots lie.
        const float next = spline.advanceByDistance(t, kSplineStep);
        // Without this test, knots that all lie at one point would keep t in place and the loop
        // would never end. Written as a negation, it also stops on a NaN.
        if (!(next > t))
            break; // a path of no length
        t = next;
    }

    GFXStateBlockSpec desc;
    desc.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    desc.setCulling(GFXCullNone);
    // Unlike the boxes, the path is tested against depth, so the scene can hide it; it writes no
    // depth of its own.
    desc.setDepth(true, false);
    device->setStateBlock(cachedBlock(device, mSplineBlock, desc));
    const std::size_t triangles = corners.size() / 3;
    for (std::size_t first = 0; first < triangles; first += kSplineBatch)
    {
        // The last batch takes the remainder: 9000 triangles are drawn as 4000, 4000 and 1000.
        const std::size_t count = std::min<std::size_t>(kSplineBatch, triangles - first);
        ImmediatePrim::color(kSplineColor);
        ImmediatePrim::begin(GFXTriangleList, static_cast<std::uint32_t>(count * 3));
        for (std::size_t i = first * 3; i < (first + count) * 3; ++i)
            ImmediatePrim::vertex3fv(corners[i]);
        ImmediatePrim::end();
    }
}

// ---- Boxes --------------------------------------------------------------------

void WorldEditor::renderObjectBox(SceneObject* object)
{
    GFXDevice* device = GFXDevice::get();
    if (!object || !device)
        return;
    // The scaled object box, turned like the object, about its world box's centre.
    const Box3F& box = object->getObjBox();
    const Point3F& scale = object->getScale();
    // Half the scaled size along each axis. The corners below are built symmetrically around zero,
    // which is why the frame's position can be replaced by the box centre.
    const Point3F half((box.maxExtents.x - box.minExtents.x) * scale.x * 0.5f,
                       (box.maxExtents.y - box.minExtents.y) * scale.y * 0.5f,
                       (box.maxExtents.z - box.minExtents.z) * scale.z * 0.5f);
    MatrixF frame = object->getTransform();
    frame.setPosition(object->getWorldBox().getCenter());
    device->setStateBlock(cachedBlock(device, mObjectBracketsBlock, overlayLines()));
    ImmediatePrim::color(kWhite);
    // Eight corners with three lines of two vertices each make 48; this number has to match the
    // loops below.
    ImmediatePrim::begin(GFXLineList, 48);
    for (std::int32_t k = 0; k < 8; ++k)
    {
        // The three bits of k pick the sign on x, y and z: k = 5 is the corner at +x, -y, +z.
        const Point3F corner((k & 1) ? half.x : -half.x, (k & 2) ? half.y : -half.y, (k & 4) ? half.z : -half.z);
        for (std::int32_t axis = 0; axis < 3; ++axis)
        {
            // A tenth of the edge inward from the corner.
            Point3F inner = corner;
            // The corner's coordinate is half the edge, so a fifth of it is a tenth of the whole.
            // On an edge 10 long, the corner at 5 gets a line to 4.
            inner[axis] -= corner[axis] * 0.2f;
            Point3F a = corner;
            frame.mulP(a);
            frame.mulP(inner);
            ImmediatePrim::vertex3fv(a);
            ImmediatePrim::vertex3fv(inner);
        }
    }
    ImmediatePrim::end();
}

// Draws one box along the world axes around the world boxes of the selected scene objects; other
// members are skipped, and nothing is drawn if none is left.
void WorldEditor::renderSelectionBounds(WorldEditorSelection* selection)
{
    GFXDevice* device = GFXDevice::get();
    if (!selection || !device)
        return;
    Box3F bounds;
    bool any = false;
    for (SimObject* member : *selection)
    {
        auto* object = dynamic_cast<SceneObject*>(member);
        if (!object)
            continue;
        // The first box is taken over as it is, so the default contents of bounds never enter the
        // result.
        if (!any)
            bounds = object->getWorldBox();
        else
            bounds.extend(object->getWorldBox());
        any = true;
    }
    if (!any)
        return;
    const Point3F& lo = bounds.minExtents;
    const Point3F& hi = bounds.maxExtents;
    const Point3F corners[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                                {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Each row lists a face's corners in order around its rim, so neighbours in a row share an
    // edge. Another order would draw diagonals.
    constexpr std::int32_t kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                           {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    device->setStateBlock(cachedBlock(device, mSelectionBoundsBlock, overlayLines()));
    for (const auto& face : kFaces)
    {
        ImmediatePrim::color(mSelectionBoxColor);
        ImmediatePrim::begin(GFXLineStrip, 5);
        // Five vertices for four corners: the index wraps to 0 at the end and closes the outline.
        for (std::int32_t i = 0; i <= 4; ++i)
            ImmediatePrim::vertex3fv(corners[face[i % 4]]);
        ImmediatePrim::end();
    }
}

// ---- Icons and captions ---------------------------------------------------------

void WorldEditor::renderObjectIcon(SceneObject* object, const Point3F& screen, const Point3F& world)
{
    GFXDevice* device = GFXDevice::get();
    // The object the user controls, hidden objects and the children of a prefab get neither icon
    // nor caption, and no entry in mIconList.
    if (!object || !device || object == static_cast<SceneObject*>(EditManager::findControlObject()) || object->isHidden() ||
        Prefab::getPrefabByChild(object))
        return;
    GFXTexHandle icon = EditorIconRegistry::get().findIcon(object);
    if (!icon)
        icon = mDefaultClassEntry.mDefaultHandle;
    GFXTextureObject* texture = icon.getPointer();
    // Without a texture the size is 0, so the rectangle is empty, but the caption can still be
    // drawn.
    const std::int32_t width = texture ? texture->getWidth() : 0;
    const std::int32_t height = texture ? texture->getHeight() : 0;
    const Point2I at(static_cast<std::int32_t>(screen.x), static_cast<std::int32_t>(screen.y));
    const RectI rect(at.x - width / 2, at.y - height / 2, width, height);
    WorldEditorSelection* drag = getDragSelection();
    const bool highlighted = object == mHitObject.getPointer() || (drag && drag->holdsObject(object));
    GFXDrawHelper* draw = device->getDrawHelper();
    GFXTextureObject* locked = mDefaultClassEntry.mLockedHandle.getPointer();

    // A sole selected object gets no icon here, which leaves its place free for the gizmo; the
    // caption branch below may still draw one.
    if (mRenderObjHandle && (!object->isSelected() || getSelectionSize() > 1))
    {
        std::int32_t alpha = 255;
        if (mFadeIcons && mDisplayType == DisplayTypePerspective)
        {
            const float distance = (lastCameraPosition - world).length();
            if (distance > mFadeIconsDist)
            {
                // Fades to nothing over 10 units past the fade distance. With that distance at
                // 100, an object 105 away gets 255 - 127.5, cut to 127, and from 110 on the alpha
                // is 0.
                const float faded = 255.0f - (distance - mFadeIconsDist) / 10.0f * 255.0f;
                alpha = static_cast<std::int32_t>(std::clamp(faded, 0.0f, 255.0f));
            }
        }
        // The highlight brightens the drawn icon alone; the list entry below keeps the plain
        // alpha, so hovering does not alter what is recorded.
        const std::int32_t shown = highlighted ? std::min(alpha + 50, 255) : alpha;
        draw->setModulationColor(ColorI(255, 255, 255, static_cast<std::uint8_t>(shown)));
        if (texture)
            draw->drawBitmapStretch(texture, rect);
        draw->clearBitmapModulation();
        // Drawn after the modulation is cleared, so the lock does not fade along with the icon.
        if (object->isLocked() && locked)
            draw->drawBitmap(locked, rect.point);
        mIconList.push_back({object->getId(), screen.z, rect, alpha});
    }

    if (mRenderObjText && (object == mHitObject.getPointer() || object->isSelected()))
    {
        const std::string text = expandObjectText(object, mObjTextFormat.c_str());
        GuiControlProfile* profile = getControlProfile();
        GFont* font = profile ? profile->mFont.getPointer() : nullptr;
        const std::int32_t textWidth = font ? static_cast<std::int32_t>(font->measureText(text.c_str())) : 0;
        Point2I place = at;
        if (mRenderObjHandle)
            place.set(at.x + width / 2 - textWidth / 2, at.y + height / 2 + 3);
        GizmoProfile* gizmoProfile = getGizmoProfile();
        // While a gizmo mode is active, the caption is drawn by itself. In NoneMode, or without a
        // profile, the icon comes with it at full strength and is recorded with alpha 255, which
        // also covers the sole selected object passed over above.
        if (gizmoProfile && gizmoProfile->mode != NoneMode)
        {
            if (font)
            {
                draw->setModulationColor(mObjectTextColor);
                draw->drawText(font, place, text.c_str());
                draw->clearBitmapModulation();
            }
        }
        else
        {
            if (texture)
                draw->drawBitmapStretch(texture, rect);
            if (font)
            {
                draw->setModulationColor(kWhite);
                draw->drawText(font, place, text.c_str());
            }
            if (object->isLocked() && locked)
                draw->drawBitmap(locked, rect.point);
            mIconList.push_back({object->getId(), screen.z, rect, 255});
        }
    }
}

// Writes the values of the current gizmo mode under the mouse while dragging: the selection's
// centroid, the object's rotation or its scaled size. A mode without values of its own draws
// nothing.
void WorldEditor::renderMousePopupInfo()
{
    GFXDevice* device = GFXDevice::get();
    GizmoProfile* profile = getGizmoProfile();
    if (!device || !mMouseDragged || !profile || profile->mode == NoneMode || !profile->renderInfoText)
        return;
    char text[256] = "";
    SceneObject* hit = mHitObject.getPointer();
    switch (profile->mode)
    {
    case MoveMode:
    {
        if (getSelectionSize() == 0)
            return;
        const Point3F centre = getSelectionCentroid();
        std::snprintf(text, sizeof text, "x: %0.3f, y: %0.3f, z: %0.3f", centre.x, centre.y, centre.z);
        break;
    }
    case RotateMode:
    {
        // Rotation and scale are properties of one object, so they are shown for a single
        // selection and read from the hit object, which must still exist.
        if (!hit || getSelectionSize() != 1)
            return;
        AngAxisF rotation;
        AngAxis::fromMatrix(rotation, hit->getTransform());
        // The angle is converted from radians to degrees, so a quarter turn shows as a: 90.000.
        std::snprintf(text, sizeof text, "x: %0.3f, y: %0.3f, z: %0.3f, a: %0.3f", rotation.axis.x,
                      rotation.axis.y, rotation.axis.z, rotation.angle * 180.0f / 3.1415927f);
        break;
    }
    case ScaleMode:
    {
        if (!hit || getSelectionSize() != 1)
            return;
        const Box3F& box = hit->getObjBox();
        const Point3F& scale = hit->getScale();
        // Shows the resulting size, not the scale factor: a box 2 wide at scale 3 reads w: 6.000.
        // Here h is the y extent and d the z extent.
        std::snprintf(text, sizeof text, "w: %0.3f, h: %0.3f, d: %0.3f",
                      (box.maxExtents.x - box.minExtents.x) * scale.x,
                      (box.maxExtents.y - box.minExtents.y) * scale.y,
                      (box.maxExtents.z - box.minExtents.z) * scale.z);
        break;
    }
    default:
        return;
    }
    GuiControlProfile* controlProfile = getControlProfile();
    GFont* font = controlProfile ? controlProfile->mFont.getPointer() : nullptr;
    if (!font)
        return;
    // The measured width centres the text on the mouse, and the top of the text lies 12 pixels
    // below it. The background reaches 2 pixels further on the left and right and 1 pixel above
    // and below.
    const std::int32_t width = static_cast<std::int32_t>(font->measureText(text));
    const std::int32_t x = mLastMouseEvent.mousePoint.x;
    const std::int32_t y = mLastMouseEvent.mousePoint.y + 12;
    GFXDrawHelper* draw = device->getDrawHelper();
    if (mRenderPopupBackground)
        draw->fillRect(Point2I(x - width / 2 - 2, y - 1),
                       Point2I(x + width / 2 + 2, y + static_cast<std::int32_t>(font->getHeight()) + 1),
                       mPopupBackgroundColor);
    draw->setModulationColor(mPopupTextColor);
    draw->drawText(font, Point2I(x - width / 2, y), text);
    draw->clearBitmapModulation();
}

// ---- The frame ------------------------------------------------------------------

void WorldEditor::renderScene(const RectI& updateRect)
{
    // Listeners are told first, before the device is checked, so they are called even when nothing
    // can be drawn.
    renderSignal().notify(this);
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    mRenderFrustum = device->getFrustum();
    // The device's world matrix takes world points into the camera's space; its inverse places the
    // frustum in the world, where findObjectsInFrustum needs it.
    MatrixF camera = device->getWorldMatrix();
    camera.inverse();
    mRenderFrustum.setTransform(camera);

    renderPaths(Sim::lookupObject("MissionGroup"));

    WorldEditorSelection* selection = getActiveSelection();
    SceneObject* hit = mHitObject.getPointer();
    // The hit object is left out here because it gets its box further down, whether it is selected
    // or not; otherwise it could be drawn twice.
    if (selection && mRenderSelectionBox)
        for (SimObject* member : *selection)
            if (auto* object = dynamic_cast<SceneObject*>(member); object && object != hit)
                renderObjectBox(object);
    if (WorldEditorSelection* drag = getDragSelection(); drag && mRenderSelectionBox)
        for (SimObject* member : *drag)
            renderObjectBox(dynamic_cast<SceneObject*>(member));

    Gizmo* gizmo = getGizmo();
    if (selection)
    {
        if (hit && mRenderSelectionBox)
            renderObjectBox(hit);
        if (!selection->empty() && gizmo)
        {
            if (selection->size() > 1 && mRenderSelectionBox)
                renderSelectionBounds(selection);
            // A single scene object lends the gizmo its own transform and scale. Several objects,
            // or a member that is no SceneObject, give the identity and unit scale, so the gizmo
            // follows the world axes.
            auto* single = selection->size() == 1 ? dynamic_cast<SceneObject*>(selection->at(0)) : nullptr;
            gizmo->placeAt(single ? single->getTransform() : MatrixF(true), getSelectionCentroid(),
                           single ? single->getScale() : Point3F(1.0f, 1.0f, 1.0f));
            const bool snapped = mSoftSnapIsSnapped || mTerrainSnapped;
            // The highlight is meant for this one render call and is switched off right after it,
            // so it does not linger once the snap ends.
            if (snapped)
                gizmo->highlightCenter = true;
            gizmo->render(getCameraQuery().cameraMatrix, getCameraQuery().fov);
            if (snapped)
                gizmo->highlightCenter = false;
            renderSoftSnap();
        }
    }
    renderSoftSnapDebug();

    // The rest is 2D, in pixels of the update rectangle.
    device->setClipRect(updateRect);
    if (mDragRectActive)
        collectRubberBand();

    // Rebuilt each frame, so the list holds just the icons drawn last and picking matches what is
    // on screen.
    mIconList.clear();
    std::vector<SimObjectPtr<SceneObject>> inView;
    gServerContainer.findObjectsInFrustum(mRenderFrustum, &collectInto, &inView);
    for (const SimObjectPtr<SceneObject>& entry : inView)
    {
        SceneObject* object = entry.getPointer();
        if (!object || !isSelectable(object))
            continue;
        Point3F world = object->getPosition();
        // An object with global bounds has no meaningful box centre, so its own position is used
        // for the icon.
        if (!object->isGlobalBounds() && mObjectsUseBoxCenter)
        {
            // The mean of the scaled box's corners in the world.
            const Box3F& box = object->getObjBox();
            const Point3F& scale = object->getScale();
            // Computed in the object's frame and then carried into the world. With a box from z =
            // 0 to 2 and scale 3, the centre lies 3 above the object's origin.
            Point3F centre((box.minExtents.x + box.maxExtents.x) * 0.5f * scale.x,
                           (box.minExtents.y + box.maxExtents.y) * 0.5f * scale.y,
                           (box.minExtents.z + box.maxExtents.z) * 0.5f * scale.z);
            object->getTransform().mulP(centre, world);
        }
        Point3F screen;
        // A point that cannot be projected gets no icon, and it cannot be caught by the rubber
        // band either, since that test comes later in the loop.
        if (!project(world, &screen))
            continue;
        const Point2I pixel(static_cast<std::int32_t>(screen.x), static_cast<std::int32_t>(screen.y));
        if (!holdsPixel(updateRect, pixel))
            continue;
        // What counts is the pixel of the icon's centre, not the object's box. Objects already
        // selected are left out. The addition comes before renderObjectIcon, which therefore
        // highlights the newcomer in the same frame.
        if (mDragRectActive && holdsPixel(mDragRect, pixel) && !(selection && selection->holdsObject(object)))
            if (WorldEditorSelection* drag = getDragSelection(); drag && !drag->holdsObject(object))
                drag->addObject(object);
        renderObjectIcon(object, screen, world);
    }

    if (mShowMousePopupInfo && mMouseDown)
        renderMousePopupInfo();

    // A rectangle not yet more than one pixel wide and high is not outlined, so a plain click
    // shows no frame.
    if (mDragRectActive && mDragRect.extent.x > 1 && mDragRect.extent.y > 1)
        device->getDrawHelper()->outlineRect(mDragRect, mDragRectColor);

    // Comes last so that the text lies over the icons. The same conditions guard gizmo->render
    // above, so text appears only for a gizmo placed in this frame; the saved viewport and
    // matrices are handed over for its 3D positions.
    if (selection && !selection->empty() && gizmo)
        gizmo->renderText(getSavedViewport(), getSavedWorldMatrix(), getSavedProjection());
}
