// The GUI editor ruler's records, wake, ticks and guide press.
#include "gui/editor/guiEditorRuler.h"

#include <cstdint>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/editor/guiEditCtrl.h"

ConcreteClassRep<GuiEditorRuler> GuiEditorRuler::sClassRep("GuiEditorRuler", "TypeGuiEditorRuler",
                                                           &GuiControl::sClassRep, "Gui Editor", nullptr);
std::int32_t TypeGuiEditorRulerRef = -1;
SimObjectRefConsoleBaseType<GuiEditorRuler> gTypeGuiEditorRulerRef(&TypeGuiEditorRulerRef,
                                                                   "TypeGuiEditorRulerRef");

const EngineTypeInfo* GuiEditorRuler::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiEditorRuler, _Private::_ConcreteClassBase<GuiEditorRuler>>>
        sType("GuiEditorRuler", &EngineExportScope::root(),
              "@brief Visual representation of markers on top and left sides of GUI Editor\n\nEditor use "
              "only.\n\n@internal",
              GuiControl::staticGetType());
    return &*sType;
}

// The two controls are stored as names and looked up in onWake, so a name changed while the ruler
// is awake takes effect at its next wake.
void GuiEditorRuler::registerFields()
{
    using C = GuiEditorRuler;
    addTypedField("refCtrl", TypeRealString, fieldOffset(&C::mRefCtrl), nullptr);
    addTypedField("editCtrl", TypeRealString, fieldOffset(&C::mEditCtrl), nullptr);
    Parent::registerFields();
}

// A name that finds nothing, or an object of another class, is reported and leaves a null pointer,
// yet the wake still succeeds. An empty name skips the lookup and leaves the pointer as it was.
bool GuiEditorRuler::onWake()
{
    if (!Parent::onWake())
        return false;
    if (!mEditCtrl.isEmpty())
    {
        mEditorCtrl = dynamic_cast<GuiEditCtrl*>(Sim::lookupObject(mEditCtrl.c_str()));
        if (!mEditorCtrl)
            Con::errorLine("GuiEditorRuler::onWake() - no GuiEditCtrl '%s'", mEditCtrl.c_str());
    }
    if (!mRefCtrl.isEmpty())
    {
        mScrollCtrl = dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject(mRefCtrl.c_str()));
        if (!mScrollCtrl)
            Con::errorLine("GuiEditorRuler::onWake() - no GuiScrollCtrl '%s'", mRefCtrl.c_str());
    }
    return true;
}

// Creates the guide at once and hands the rest of the gesture to the editor, which gets the mouse
// lock. A horizontal ruler adds to axis 1, the horizontal lines.
void GuiEditorRuler::onMouseDown(const GuiInputEvent&)
{
    GuiEditCtrl* editor = mEditorCtrl.getPointer();
    if (!editor)
        return;
    const std::int32_t axis = isHorizontal() ? 1 : 0;
    auto& guides = editor->guides(axis);
    // The new guide starts at position 0, and being last in the list it has the index size minus
    // 1.
    guides.push_back(0);
    // The weak pointer becomes null if the editor is deleted while the drag begins, so the lock is
    // not requested on a dead object.
    SimObjectPtr<GuiEditCtrl> held(editor);
    editor->beginGuideDrag(axis, static_cast<std::int32_t>(guides.size() - 1));
    if (held)
        held->lockMouse();
}

void GuiEditorRuler::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = GFX()->getDrawHelper();
    draw->fillRect(
        updateRect.point,
        Point2I(updateRect.point.x + updateRect.extent.x - 1, updateRect.point.y + updateRect.extent.y - 1),
        ColorI(255, 255, 255, 255));
    // The shift is the negated scroll offset, so subtracting it below adds the scroll position.
    // Scrolled by 35, pixel 5 stands for coordinate 40 and gets a tick.
    Point2I shift(0, 0);
    if (GuiScrollCtrl* scroller = mScrollCtrl.getPointer())
        shift = Point2I(0, 0) - scroller->getScrollOffset();
    const ColorI black(0, 0, 0, 255);
    // Ticks end at 10 and differ in where they start: multiples of 100 at 1, other multiples of 20
    // at 4, and the remaining multiples of 10 at 6. Comparing remainders with 0 also works for
    // negative coordinates.
    auto tickTop = [](std::int64_t v) { return v % 100 == 0 ? 1 : v % 20 == 0 ? 4 : 6; };
    if (isHorizontal())
    {
        for (std::int32_t i = 0; i < getExtent().x; ++i)
        {
            const std::int64_t v = std::int64_t{i} - shift.x;
            if (v % 10 == 0)
                draw->drawLine(Point2I(offset.x + i, offset.y + tickTop(v)),
                               Point2I(offset.x + i, offset.y + 10), black);
        }
    }
    else if (getExtent().y != 0)
    {
        // The same ticks with x and y exchanged: they run down the strip and grow sideways.
        for (std::int32_t i = 0; i < getExtent().y; ++i)
        {
            const std::int64_t v = std::int64_t{i} - shift.y;
            if (v % 10 == 0)
                draw->drawLine(Point2I(offset.x + tickTop(v), offset.y + i),
                               Point2I(offset.x + 10, offset.y + i), black);
        }
    }
}

ENGINE_EXPORT_CREATE(GuiEditorRuler);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiEditorRuler);
