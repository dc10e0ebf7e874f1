// The split container's class records, fields, panel layout, bar drawing
// and dragging.
#include "gui/containers/guiSplitContainer.h"

#include <algorithm>
#include <cstdint>

#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiGeometry.h"
#include "windowmanager/platformCursorController.h"
#include "gui/controls/guiPaneControl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "math/mathTypes.h"

namespace
{
constexpr EnumTable::Value kOrientationValues[] = {
    {GuiSplitContainer::Vertical, "Vertical",
     "Divide vertically placing one child left and one child right."},
    {GuiSplitContainer::Horizontal, "Horizontal",
     "Divide horizontally placing one child on top and one child below."},
};
// The count is given by hand and must equal the number of rows in the array above it; a new
// orientation needs both changed.
constexpr EnumTable kOrientationTable{2, kOrientationValues};
constexpr EnumTable::Value kFixedPanelValues[] = {
    {GuiSplitContainer::None, "None", nullptr},
    {GuiSplitContainer::FirstPanel, "FirstPanel", nullptr},
    {GuiSplitContainer::SecondPanel, "SecondPanel", nullptr},
};
constexpr EnumTable kFixedPanelTable{3, kFixedPanelValues};

} // namespace

// The descriptor is built on the first call and lives in a function-local static. That matters
// because the console types below call this function while globals are still being initialised.
const EngineTypeInfo& engineEnumType(GuiSplitContainer::Orientation)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiSplitContainer::Orientation>> sType(
        "GuiSplitOrientation", &EngineExportScope::root(),
        "Axis along which to divide the container's space.", EngineTypeKindEnum, &kOrientationTable);
    return *sType;
}

const EngineTypeInfo& engineEnumType(GuiSplitContainer::FixedPanel)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiSplitContainer::FixedPanel>> sType(
        "GuiSplitFixedPanel", &EngineExportScope::root(),
        "Which side of the splitter to keep at a fixed size (if any).", EngineTypeKindEnum,
        &kFixedPanelTable);
    return *sType;
}

namespace
{
// Both ids hold -1 until the console types below, which get their addresses, are registered.
// registerFields() passes them by value, so it must run after they have their real ids.
std::int32_t gTypeSplitOrientation = -1;
std::int32_t gTypeSplitFixedPanel = -1;
EnumConsoleBaseType gSplitOrientationType(&gTypeSplitOrientation, "TypeGuiSplitOrientation",
                                          "GuiSplitOrientation",
                                          &engineEnumType(GuiSplitContainer::Orientation{}));
EnumConsoleBaseType gSplitFixedPanelType(&gTypeSplitFixedPanel, "TypeGuiSplitFixedPanel",
                                         "GuiSplitFixedPanel",
                                         &engineEnumType(GuiSplitContainer::FixedPanel{}));

constexpr const char* kSplitDoc =
    "A container that splits its area between two child controls.\nThe split ratio can be dynamically "
    "adjusted "
    "with a handle control between the two children.\nSplitting can be either horizontal or vertical.";
} // namespace

ConcreteClassRep<GuiSplitContainer> GuiSplitContainer::sClassRep("GuiSplitContainer", "TypeGuiSplitContainer",
                                                                 &GuiContainer::sClassRep, "Gui Containers",
                                                                 kSplitDoc);
std::int32_t TypeGuiSplitContainerRef = -1;
SimObjectRefConsoleBaseType<GuiSplitContainer> gTypeGuiSplitContainerRef(&TypeGuiSplitContainerRef,
                                                                         "TypeGuiSplitContainerRef");

const EngineTypeInfo* GuiSplitContainer::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiSplitContainer, _Private::_ConcreteClassBase<GuiSplitContainer>>>
        sType("GuiSplitContainer", &EngineExportScope::root(), kSplitDoc, GuiContainer::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiSplitContainer);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiSplitContainer);

GuiSplitContainer::GuiSplitContainer()
{
    mMinExtent = Point2I(64, 64);
    (void)setExtent(Point2I(200, 200));
    mDocking = Docking::dockNone;
    mUpdateLayout |= updateParent;
    mValidDockingMask = Docking::dockClient;
}

void GuiSplitContainer::registerFields()
{
    using C = GuiSplitContainer;
    beginFieldGroup("Splitter", "Options to configure split panels contained by this control");
    addTypedField(
        "orientation", gTypeSplitOrientation, fieldOffset(&C::mOrientation),
        "Whether to split between top and bottom (horizontal) or between left and right (vertical).");
    // This is the distance from the split point to either edge of the bar, so the bar is twice as
    // thick: 2 gives a bar of 4.
    addTypedField("splitterSize", TypeS32, fieldOffset(&C::mSplitterSize),
                  "Width of the splitter bar between panels.");
    addTypedField("splitPoint", TypePoint2I, fieldOffset(&C::mSplitPoint),
                  "Point on control through which the splitter goes.");
    addTypedField("fixedPanel", gTypeSplitFixedPanel, fieldOffset(&C::mFixedPanel),
                  "Whether to make one of the panels fixed in size.");
    // Layout works from the split point alone and doesn't read this value. A value of 0 makes
    // onWake() measure the fixed panel and set the split point from it; any other value leaves the
    // split point as it is. Ending a drag overwrites it.
    addTypedField("fixedSize", TypeS32, fieldOffset(&C::mFixedSize),
                  "Width of the fixed panel specified by #fixedPanel (if any).");
    endFieldGroup("Splitter");
    Parent::registerFields();
}

// Null covers two cases, no child at that index and a child that is not a GuiContainer, so callers
// need only one test for both.
GuiContainer* GuiSplitContainer::panel(std::uint32_t index) const
{
    return index < size() ? dynamic_cast<GuiContainer*>(at(index)) : nullptr;
}

// ---- Waking -----------------------------------------------------------------------------

void GuiSplitContainer::preparePanel(std::uint32_t index, const char* name)
{
    if (index < size())
    {
        // A child that is not a container keeps the slot untouched, and no panel is created in its
        // place. The layout and mouse code then find panel() null and do nothing.
        if (GuiContainer* existing = panel(index))
        {
            existing->setInternalName(name);
            existing->setDocking(Docking::dockClient);
        }
        return;
    }
    auto* made = new GuiPanel;
    if (!made->addToSim())
    {
        // The panel was not registered and has no parent yet, so it is still owned here and must
        // be freed here.
        delete made;
        return;
    }
    made->setInternalName(name);
    made->setDocking(Docking::dockClient);
    addObject(made);
}

bool GuiSplitContainer::onWake()
{
    if (!Parent::onWake())
        return false;
    // The first slot is prepared before the second, because a created panel is simply added to the
    // children and would otherwise take the wrong place. This runs on each wake, so names and
    // docking set on existing panels are overwritten.
    preparePanel(0, "Panel1");
    preparePanel(1, "Panel2");
    if (mFixedSize == 0)
    {
        // A fixed panel that is no container gives no size; the split
        // point then stays where it was.
        const std::uint32_t index = mFixedPanel == FirstPanel ? 0 : 1;
        if (GuiContainer* fixed = mFixedPanel == None ? nullptr : panel(index))
        {
            const Point2I& e = fixed->getExtent();
            // Both coordinates get the same distance, so the orientation need not be considered
            // for the point. A first panel 150 wide gives (150, 150); a second panel 50 wide in a
            // 200 by 200 container also gives (150, 150).
            mFixedSize = vertical() ? e.x : e.y;
            if (mFixedPanel == FirstPanel)
                mSplitPoint = Point2I(mFixedSize, mFixedSize);
            else
                mSplitPoint = Point2I(guiFitCoordinate(std::int64_t{getExtent().x} - mFixedSize),
                                      guiFitCoordinate(std::int64_t{getExtent().y} - mFixedSize));
        }
    }
    mUpdateLayout |= updateSelf;
    return true;
}

// ---- Layout -------------------------------------------------------------------------------

void GuiSplitContainer::solvePanelConstraints(Point2I point, GuiContainer* panel1, GuiContainer* panel2,
                                              const RectI& clientRect)
{
    if (!panel1 || !panel2)
        return;
    const bool v = vertical();
    // Half the bar's thickness, taken from the bar rectangle of the last layout rather than from
    // mSplitterSize. Before any layout the rectangle is 2 by 2, which gives 1.
    const std::int64_t half =
        static_cast<std::int64_t>(0.5f * static_cast<float>(v ? mSplitRect.extent.x : mSplitRect.extent.y));
    const std::int64_t length = v ? getExtent().x : getExtent().y;
    const std::int64_t wanted = v ? point.x : point.y;
    std::int64_t along = 0;
    // A hidden fixed panel overrides the wanted point and pushes the bar flush against that
    // panel's edge. With length 200 and half 2 the point becomes 198, and the bar covers 196 to
    // 200.
    if (mFixedPanel == SecondPanel && !panel2->isVisible())
        along = length - half;
    else if (mFixedPanel == FirstPanel && !panel1->isVisible())
        along = half;
    else
    {
        const Point2I min1 = panel1->getMinExtent(), min2 = panel2->getMinExtent();
        const std::int64_t hi = length - (v ? min2.x : min2.y) - half;
        const std::int64_t lo = std::int64_t{v ? min1.x : min1.y} + half;
        // The lower bound is applied last, so the first panel's minimum wins when both do not fit.
        // With minimums of 64 and half 2, a length of 200 allows 66 to 134, and a wanted 300
        // becomes 134. A length of 100 gives bounds 66 and 34, and the result is 66.
        along = std::max(std::min(wanted, hi), lo);
    }
    std::int64_t x = v ? along : mSplitPoint.x;
    std::int64_t y = v ? mSplitPoint.y : along;
    // Only the coordinate along the split axis is new, but both are held inside the client
    // rectangle. This comes after the panel minimums and so takes precedence over them.
    x = std::max(std::min(x, std::int64_t{clientRect.point.x} + clientRect.extent.x),
                 std::int64_t{clientRect.point.x});
    y = std::max(std::min(y, std::int64_t{clientRect.point.y} + clientRect.extent.y),
                 std::int64_t{clientRect.point.y});
    mSplitPoint = Point2I(guiFitCoordinate(x), guiFitCoordinate(y));
}

bool GuiSplitContainer::layoutControls(RectI clientRect)
{
    GuiContainer* panel1 = panel(0);
    GuiContainer* panel2 = panel(1);
    if (!panel1 || !panel2)
        return false;
    // The current point is fed back through the constraints first, since the container, its
    // padding or a panel's visibility may have changed since it was set. The three rectangles
    // below depend on the result.
    solvePanelConstraints(getSplitPoint(), panel1, panel2, clientRect);
    const Point2I sp = getSplitPoint();
    const std::int64_t ss = mSplitterSize;
    const std::int64_t cx = clientRect.point.x, cy = clientRect.point.y;
    const std::int64_t cw = clientRect.extent.x, ch = clientRect.extent.y;
    // Widths are measured from the client rectangle's near edge, so that
    // padding leaves the first panel clear of the bar.
    RectI first, bar, second;
    const auto rect = [](std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h)
    { return RectI(guiFitCoordinate(x), guiFitCoordinate(y), guiFitCoordinate(w), guiFitCoordinate(h)); };
    if (vertical())
    {
        // The three widths add up to the client width. With a client 200 wide at 0, split point
        // 134 and splitter size 2, the first panel gets 0 to 132, the bar 132 to 136 and the
        // second panel 136 to 200.
        first = rect(cx, cy, sp.x - ss - cx, ch);
        bar = rect(sp.x - ss, cy, 2 * ss, ch);
        second = rect(sp.x + ss, cy, cx + cw - sp.x - ss, ch);
    }
    else
    {
        first = rect(cx, cy, cw, sp.y - ss - cy);
        bar = rect(cx, sp.y - ss, cw, 2 * ss);
        second = rect(cx, sp.y + ss, cw, cy + ch - sp.y - ss);
    }
    mSplitRect = bar;
    // Docking the first panel resizes it, which can run code that deletes the second. The guarded
    // pointer turns null in that case, and the test below then skips the second panel.
    SimObjectPtr<GuiContainer> keep2(panel2);
    // A hidden fixed panel is not docked, so it keeps its last extent instead of being squeezed to
    // nothing.
    if (!(mFixedPanel == FirstPanel && !panel1->isVisible()))
        (void)dockControl(panel1, panel1->getDocking(), first);
    if (keep2 && !(mFixedPanel == SecondPanel && !panel2->isVisible()))
        (void)dockControl(panel2, panel2->getDocking(), second);
    return false;
}

Point2I GuiSplitContainer::getMinExtent() const
{
    GuiContainer* panel1 = panel(0);
    GuiContainer* panel2 = panel(1);
    if (!panel1 || !panel2)
        return mMinExtent;
    const Point2I m1 = panel1->getMinExtent(), m2 = panel2->getMinExtent();
    // Along the split axis the minimums and the full bar add up; across it the larger one counts.
    // Panels of 64 by 64 and 64 by 80 with splitter size 2 need 132 by 80 when vertical and 64 by
    // 148 when horizontal. Hidden panels are counted too.
    const std::int64_t bar = 2 * std::int64_t{mSplitterSize};
    if (vertical())
        return Point2I(guiFitCoordinate(std::int64_t{m1.x} + m2.x + bar), std::max(m1.y, m2.y));
    return Point2I(std::max(m1.x, m2.x), guiFitCoordinate(std::int64_t{m1.y} + m2.y + bar));
}

bool GuiSplitContainer::resize(const Point2I& position, const Point2I& extent)
{
    // Must be read before the parent's resize changes the extent, as the difference is needed
    // below.
    const Point2I old = getExtent();
    if (!Parent::resize(position, extent) || size() < 2)
        return false;
    // The split point moves with the far edge, so the second panel keeps its size: growing from
    // 200 to 260 moves a point at 150 to 210, still 50 from the edge. In the other modes the point
    // stays put and the second panel takes up the change.
    if (mFixedPanel == SecondPanel)
    {
        if (vertical())
            mSplitPoint.x = guiFitCoordinate(std::int64_t{mSplitPoint.x} + getExtent().x - old.x);
        else
            mSplitPoint.y = guiFitCoordinate(std::int64_t{mSplitPoint.y} + getExtent().y - old.y);
    }
    return true;
}

// ---- Drawing -------------------------------------------------------------------------------

void GuiSplitContainer::onRender(const Point2I& offset, const RectI& updateRect)
{
    GuiControl::onRender(offset, updateRect);
    GFXDrawHelper* draw = guiDrawHelper();
    GFXDevice* device = GFX();
    if (!draw || !device || !mProfile)
        return;
    const bool validBar = mSplitRect.extent.x > 0 && mSplitRect.extent.y > 0;
    if (!mDragging || !validBar)
    {
        const Point2I corner = offset + mSplitRect.point;
        // The far corner passed is the bar's last pixel, hence the subtraction of one: a bar 4
        // wide at 132 is filled from 132 to 135.
        draw->fillRect(corner, corner + mSplitRect.extent - Point2I(1, 1), mProfile->mFillColor);
        return;
    }
    // During a drag mSplitRect still holds the bar as last laid out, while mSplitPoint follows the
    // pointer. The highlighted bar takes its position along the axis from the point and the other
    // coordinate from the rectangle.
    const Point2I barAt = toGlobalCoord(mSplitRect.point);
    const Point2I splitAt = toGlobalCoord(mSplitPoint);
    RectI client = getClientRect();
    client.point = toGlobalCoord(client.point);
    const Point2I previewAt = vertical() ? Point2I(splitAt.x - mSplitterSize, barAt.y)
                                         : Point2I(barAt.x, splitAt.y - mSplitterSize);
    const RectI saved = device->getClipRect();
    device->setClipRect(client);
    draw->fillRect(previewAt, previewAt + mSplitRect.extent - Point2I(1, 1), mProfile->mFillColorHL);
    // The device's clip rectangle is shared with whatever is drawn next, so the saved one must be
    // put back.
    device->setClipRect(saved);
}

// ---- Mouse ---------------------------------------------------------------------------------

void GuiSplitContainer::chooseCursor(GuiCursor*&, bool&, const GuiInputEvent& lastEvent)
{
    GuiCanvas* root = getRoot();
    if (!root)
        return;
    const std::int32_t shape =
        vertical() ? PlatformCursorController::curResizeVert : PlatformCursorController::curResizeHorz;
    // The bar rectangle is in local coordinates, so the pointer is converted before the test. The
    // drag flag keeps the resize cursor while the pointer runs ahead of the bar, which does not
    // move until the next layout.
    if (mDragging || guiRectContains(mSplitRect, toLocalCoord(lastEvent.mousePoint)))
        root->setPlatformCursor(shape);
    else
        root->dropPlatformCursor();
}

void GuiSplitContainer::onMouseDown(const GuiInputEvent& event)
{
    GuiContainer* panel1 = panel(0);
    GuiContainer* panel2 = panel(1);
    if (!panel1 || !panel2)
        return;
    // Holding the mouse keeps drag and release events coming here after the pointer leaves the
    // control; onMouseUp() gives it back. There is no test against the bar, so a press this
    // control receives anywhere starts a drag and pulls the split point to the pointer.
    lockMouse();
    mDragging = true;
    solvePanelConstraints(toLocalCoord(event.mousePoint), panel1, panel2, getClientRect());
}

void GuiSplitContainer::onMouseDragged(const GuiInputEvent& event)
{
    GuiContainer* panel1 = panel(0);
    GuiContainer* panel2 = panel(1);
    // Movement counts only after a press that began a drag here. The panels are looked up again on
    // each event, as either may have gone since the press.
    if (!mDragging || !panel1 || !panel2)
        return;
    solvePanelConstraints(toLocalCoord(event.mousePoint), panel1, panel2, getClientRect());
}

void GuiSplitContainer::onMouseUp(const GuiInputEvent&)
{
    if (mDragging)
    {
        const Point2I sp = getSplitPoint();
        const bool v = vertical();
        // The size is measured up to the split point and so includes half the bar. In a container
        // 200 wide with the point at 134 it becomes 134 for a fixed first panel and 66 otherwise,
        // including when no panel is fixed.
        if (mFixedPanel == FirstPanel)
            mFixedSize = v ? sp.x : sp.y;
        else
            mFixedSize =
                guiFitCoordinate(v ? std::int64_t{getExtent().x} - sp.x : std::int64_t{getExtent().y} - sp.y);
        // The drag moved only the split point, so this requests the layout that brings the bar and
        // both panels to it.
        mUpdateLayout |= updateSelf;
    }
    mDragging = false;
    unlockMouse();
}
