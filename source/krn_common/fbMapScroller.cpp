// The map scroller: its class record, the hand-through of presses and the
// drag that scrolls the map.
#include "krn_common/fbMapScroller.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"

ConcreteClassRep<fbMapScroller> fbMapScroller::sClassRep("fbMapScroller", "TypefbMapScroller", &GuiControl::sClassRep,
                                                         "Gui KRN");
std::int32_t TypefbMapScrollerRef = -1;
SimObjectRefConsoleBaseType<fbMapScroller> gTypefbMapScrollerRef(&TypefbMapScrollerRef, "TypefbMapScrollerRef");

const EngineTypeInfo* fbMapScroller::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<fbMapScroller, _Private::_ConcreteClassBase<fbMapScroller>>>
        sType("fbMapScroller", &EngineExportScope::root(), "A layer that scrolls the world map by dragging.",
              GuiControl::staticGetType());
    return &*sType;
}

fbMapScroller::fbMapScroller()
{
    // Releases and hovering belong to the buttons under the layer.
    addIgnoreEvents(IgnoreMouseUp | IgnoreMouseMove);
}

void fbMapScroller::registerFields()
{
    addTypedField("myScroll", TypeString, fieldOffset(&fbMapScroller::mMyScroll), "");
    Parent::registerFields();
}

void fbMapScroller::onMouseDown(const GuiInputEvent& event)
{
    mLastMousePos = event.mousePoint;
    GuiCanvas* root = getRoot();
    if (!root)
        return;
    // Ignoring presses for this one dispatch lets the canvas find what
    // lies beneath; a control holding the mouse lock still gets it first.
    const bool alreadyIgnored = (getIgnoreMask() & IgnoreMouseDown) != 0;
    addIgnoreEvents(IgnoreMouseDown);
    SimObjectPtr<fbMapScroller> self(this);
    root->routeMouseDown(event);
    // The pressed control may have deleted the layer.
    if (self && !alreadyIgnored)
        self->mIgnoreMask &= ~std::uint32_t{IgnoreMouseDown};
}

void fbMapScroller::onMouseDragged(const GuiInputEvent& event)
{
    if (!mScrollTarget && mMyScroll.c_str() && mMyScroll.c_str()[0])
        mScrollTarget = dynamic_cast<GuiControl*>(Sim::lookupObject(mMyScroll.c_str()));
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(mScrollTarget.getPointer());
    if (!scroll)
        return;
    if (mLastMousePos.x == -1 && mLastMousePos.y == -1)
        mLastMousePos = event.mousePoint;
    const Point2I before = scroll->getScrollOffset();
    SimObjectPtr<fbMapScroller> self(this);
    // The scroll control clamps to its range and raises its callback when
    // the offset moved; every drag then reports once more, as the scroll
    // control's own steps do, so a drag that moved is told twice.
    scroll->setScrollPosition(before.x + mLastMousePos.x - event.mousePoint.x,
                              before.y + mLastMousePos.y - event.mousePoint.y);
    if (!self)
        return;
    if (mScrollTarget)
        scroll->onScroll();
    if (self)
        mLastMousePos = event.mousePoint;
}

ENGINE_EXPORT_CREATE(fbMapScroller);
ENGINE_EXPORT_STATIC_GET_TYPE(fbMapScroller);
