// The highlighting markup text: class record, fields, hover, clicks and
// the link to another text.
#include "krn_common/fbHLMLTextCtrl.h"

#include <cstdlib>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/fbTextCtrl.h"

// Lights a markup text and its linked control on mouse enter and clears both on leave, then runs
// the script text set for that event. hover() only sets flags; onRender() turns the flag into a
// colour at the next draw. A click needs a press and a release: onMouseDown() takes the mouse
// lock, and onMouseUp() runs the command only while that lock is held. Scripts link the second
// control through setCoHL, which accepts an object id or a name.
ConcreteClassRep<fbHLMLTextCtrl> fbHLMLTextCtrl::sClassRep("fbHLMLTextCtrl", "TypefbHLMLTextCtrl",
                                                           &GuiMLTextCtrl::sClassRep, "Gui Text");
std::int32_t TypefbHLMLTextCtrlRef = -1;
SimObjectRefConsoleBaseType<fbHLMLTextCtrl> gTypefbHLMLTextCtrlRef(&TypefbHLMLTextCtrlRef,
                                                                   "TypefbHLMLTextCtrlRef");

const EngineTypeInfo* fbHLMLTextCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<fbHLMLTextCtrl, _Private::_ConcreteClassBase<fbHLMLTextCtrl>>>
        sType("fbHLMLTextCtrl", &EngineExportScope::root(), "A markup text that highlights under the mouse.",
              GuiMLTextCtrl::staticGetType());
    return &*sType;
}

void fbHLMLTextCtrl::registerFields()
{
    Parent::registerFields();
    using C = fbHLMLTextCtrl;
    addTypedField("HLon", TypeBool, fieldOffset(&C::mHLon));
    addTypedField("overActionOn", TypeBool, fieldOffset(&C::mOverActionOn));
    addTypedField("overActionCmd", TypeCaseString, fieldOffset(&C::mOverActionCmd));
    addTypedField("outActionCmd", TypeCaseString, fieldOffset(&C::mOutActionCmd));
    addTypedField("mouseMoveAction", TypeCaseString, fieldOffset(&C::mMouseMoveAction));
}

// The flag picks the cast, and a control that does not match it is left alone. For a markup target
// only its flag is set, not its own link: if A links to B and B to C, hovering A lights A and B
// but not C, and two texts linked to each other cannot recurse.
void fbSetLinkedHighlight(GuiControl* linked, bool linkedIsMarkup, bool on)
{
    if (!linked)
        return;
    if (linkedIsMarkup)
    {
        if (auto* markup = dynamic_cast<fbHLMLTextCtrl*>(linked))
            markup->setHighlighted(on);
    }
    else if (auto* text = dynamic_cast<fbTextCtrl*>(linked))
        text->setHighlighted(on);
}

void fbHLMLTextCtrl::linkMarkupCtrl(fbHLMLTextCtrl* control)
{
    mLinkedCtrl = control;
    mLinkedIsMarkup = true;
}

void fbHLMLTextCtrl::linkTextCtrl(fbTextCtrl* control)
{
    mLinkedCtrl = control;
    mLinkedIsMarkup = false;
}

bool fbHLMLTextCtrl::linkControl(SimObject* object)
{
    // The pointer and mLinkedIsMarkup are set together by the two link methods, since the
    // highlight call relies on the flag to choose the type.
    if (auto* markup = dynamic_cast<fbHLMLTextCtrl*>(object))
        linkMarkupCtrl(markup);
    else if (auto* text = dynamic_cast<fbTextCtrl*>(object))
        linkTextCtrl(text);
    else
        return false;
    return true;
}

void fbHLMLTextCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // Set again at each draw, because the flag may have been changed by another control's hover
    // since the last one. It must precede the parent's drawing, which is what uses the colour.
    if (mProfile)
        setTextColorOverride(mHighlighted, mProfile->mFontColors[1]);
    Parent::onRender(offset, updateRect);
}

void fbHLMLTextCtrl::hover(bool on, InternedString action)
{
    if (mHLon)
    {
        mHighlighted = on;
        fbSetLinkedHighlight(mLinkedCtrl.getPointer(), mLinkedIsMarkup, on);
    }
    // overActionOn gates the leave text as well as the enter text, but not mouseMoveAction. The
    // script runs last, so no member is touched after it.
    if (mOverActionOn && action.c_str() && *action.c_str())
        (void)Con::evaluateText(action.c_str());
}

void fbHLMLTextCtrl::onMouseEnter(const GuiInputEvent&)
{
    hover(true, mOverActionCmd);
}

void fbHLMLTextCtrl::onMouseLeave(const GuiInputEvent&)
{
    hover(false, mOutActionCmd);
}

void fbHLMLTextCtrl::onMouseMove(const GuiInputEvent& event)
{
    if (mMouseMoveAction.c_str() && *mMouseMoveAction.c_str())
    {
        // The script may delete the control.
        SimObjectPtr<fbHLMLTextCtrl> self(this);
        (void)Con::evaluateText(mMouseMoveAction.c_str());
        if (!self)
            return;
    }
    if (mActive)
    {
        // A point over no run clears the hovered link.
        const Run* run = findRunAt(toLocalCoord(event.mousePoint));
        mHoveredLink = run ? run->link : nullptr;
    }
    invalidate();
}

void fbHLMLTextCtrl::onMouseDown(const GuiInputEvent&)
{
    if (!mActive)
        return;
    setFirstResponder();
    lockMouse();
    mRememberedXValid = false;
    invalidate();
}

void fbHLMLTextCtrl::onMouseUp(const GuiInputEvent&)
{
    // Without the lock the press did not start here or is already finished, so a release after a
    // press elsewhere runs nothing.
    if (!mActive || !isMouseLocked())
        return;
    // The lock is given up before the command runs, so its script does not start with the mouse
    // still held by this text.
    unlockMouse();
    invalidate();
    if (!getCommand().isEmpty())
        onAction();
}

namespace
{
void hlmlScriptSetCoHL(SimObject* object, std::int32_t, ScriptValueRef* argv)
{
    auto* self = dynamic_cast<fbHLMLTextCtrl*>(object);
    if (!self)
        return;
    const char* name = argv[2].getText();
    // Tried as an id first: "1234" looks up object 1234. A name such as "title" converts to 0, and
    // when that finds nothing the lookup by name follows.
    SimObject* target = Sim::lookupObjectById(static_cast<SimObjectId>(std::strtoul(name, nullptr, 10)));
    if (!target)
        target = Sim::lookupObject(name);
    if (!target)
        Con::warnLine("fbHLMLTextCtrl::setColHL, console method - can't find object %s", name);
    else if (!self->linkControl(target))
        Con::warnLine("fbHLMLTextCtrl::setColHL, console method - object %s is no highlighting text", name);
}

ConsoleConstructor gHlmlSetCoHL("fbHLMLTextCtrl", "setCoHL", hlmlScriptSetCoHL,
                                "(GuiControl ctrl) Link a text whose highlight follows this one's.", 3, 3);
} // namespace

ENGINE_EXPORT_CREATE(fbHLMLTextCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(fbHLMLTextCtrl);
