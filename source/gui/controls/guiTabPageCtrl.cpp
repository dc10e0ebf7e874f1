// The tab page: its class record and field, drawing without the label, the
// relayed press, tab order kept inside the page, and selection in its book.
#include "gui/controls/guiTabPageCtrl.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/containers/guiTabBookCtrl.h"
#include "gui/core/guiExportCall.h"

namespace
{
constexpr const char* kTabPageDoc = "A page in a GuiTabBookCtrl.";
} // namespace

ConcreteClassRep<GuiTabPageCtrl> GuiTabPageCtrl::sClassRep("GuiTabPageCtrl", "TypeGuiTabPageCtrl",
                                                           &GuiTextCtrl::sClassRep, "Gui Containers",
                                                           kTabPageDoc);
std::int32_t TypeGuiTabPageCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiTabPageCtrl> gTypeGuiTabPageCtrlRef(&TypeGuiTabPageCtrlRef, "TypeGuiTabPageCtrlRef");

const EngineTypeInfo* GuiTabPageCtrl::staticGetType()
{
    // Built on the first call. The last argument asks GuiTextCtrl for its own record, so the
    // parent's type exists before this one is made.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiTabPageCtrl, _Private::_ConcreteClassBase<GuiTabPageCtrl>>>
        sType("GuiTabPageCtrl", &EngineExportScope::root(), "A single page in a GuiTabBookCtrl.",
              GuiTextCtrl::staticGetType());
    return &*sType;
}

GuiTabPageCtrl::GuiTabPageCtrl()
{
    (void)GuiContainer::resize(getPosition(), Point2I(100, 200));
    // The default label is stored in the field and copied straight to the display buffer, since
    // setText does nothing before the page has a profile.
    mInitialText = StringTable::get().insert("TabPage", true);
    copyToDisplay(mInitialText.c_str());
    mActive = true;
    mIsContainer = true;
}

void GuiTabPageCtrl::registerFields()
{
    addTypedField(
        "fitBook", TypeBool, fieldOffset(&GuiTabPageCtrl::mFitBook),
        "Determines whether to resize this page when it is added to the tab book. If true, the page "
        "will be resized according to the tab book extents and <i>tabPosition</i> property.");
    Parent::registerFields();
}

void GuiTabPageCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // GuiTextCtrl::onRender is passed over on purpose: it would draw the label a second time,
    // inside the page.
    GuiControl::onRender(offset, updateRect);
}

void GuiTabPageCtrl::onMouseDown(const GuiInputEvent& event)
{
    invalidate();
    // The event carries a canvas point, while the hit test works in the page's own coordinates.
    GuiControl* hit = findHitControl(toLocalCoord(event.mousePoint));
    // The hit test can return the page itself; passing the event on would then call this method
    // again without end.
    if (hit && hit != this)
        hit->onMouseDown(event);
}

GuiControl* GuiTabPageCtrl::findNextTabStop(GuiControl* current, bool firstCall)
{
    // Only the outermost call resets the search. The children are called with false, so that the
    // state built up during the walk survives.
    if (firstCall)
        resetTabSearch(true);
    if (!current || !controlIsChild(current))
        return nullptr;
    for (std::uint32_t i = 0; i < size(); ++i)
        if (auto* child = dynamic_cast<GuiControl*>(at(i)))
            if (GuiControl* found = child->findNextTabStop(current, false))
            {
                mFirstResponder = found;
                return found;
            }
    // Current is in the page but no child had a stop after it: with stops A, B and C and current
    // at C, the search goes back to A.
    return findFirstTabStop();
}

GuiControl* GuiTabPageCtrl::findPrevTabStop(GuiControl* current, bool firstCall)
{
    if (firstCall)
        resetTabSearch(false);
    if (!current || !controlIsChild(current))
        return nullptr;
    // The children are walked forwards here too; the direction comes from the reset flag and from
    // each child's own search.
    for (std::uint32_t i = 0; i < size(); ++i)
        if (auto* child = dynamic_cast<GuiControl*>(at(i)))
            if (GuiControl* found = child->findPrevTabStop(current, false))
            {
                mFirstResponder = found;
                return found;
            }
    return findLastTabStop();
}

void GuiTabPageCtrl::setText(const char* text)
{
    Parent::setText(text);
    // The book draws the label, so repainting the page alone would leave the old text on the tab.
    if (GuiControl* parent = getParent())
        parent->invalidate();
}

void GuiTabPageCtrl::inspectPostApply()
{
    Parent::inspectPostApply();
    // Must follow the parent's call: that one sets the text again, which can auto-size the page,
    // and the book's rectangle has to win over that size.
    if (auto* book = dynamic_cast<GuiTabBookCtrl*>(getParent()); book && mFitBook)
    {
        const RectI area = book->getPageRect();
        (void)resize(area.point, area.extent);
    }
}

void GuiTabPageCtrl::select()
{
    if (auto* book = dynamic_cast<GuiTabBookCtrl*>(getParent()))
        book->selectPage(this);
}

namespace
{
void exportTabPageSelect(GuiTabPageCtrl* self)
{
    guiExportDo(self, [](GuiTabPageCtrl& c) { c.select(); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiTabPageCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiTabPageCtrl);
ENGINE_SCRIPT_METHOD0_HEADED(GuiTabPageCtrl, select, exportTabPageSelect, "void select()",
                      "Select this page in its tab book.");
