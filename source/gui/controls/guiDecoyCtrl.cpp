// The decoy: the hidden hit test and the mouse events it hands on.
#include "gui/controls/guiDecoyCtrl.h"

#include <functional>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/buttons/guiButtonBaseCtrl.h"

namespace
{
// Takes mouse events and relays presses, releases and moves through passBeneath, which runs a hit
// test without the decoy and gives the result to a lambda. onMouseMove remembers the control it
// found in mDecoyReference, and onMouseUp compares its own hit with that one to choose between a
// release and a reset. Handlers and script callbacks may delete the decoy, so the methods keep a
// weak pointer to themselves and check it before touching members again.
constexpr const char* kDecoyDoc =
    "Designed soley for buttons, primarily used in editor.\n\nCurrently only used in the editor's "
    "control palette to pass mouse events to the buttons beneath.\n\n@internal";
} // namespace

ConcreteClassRep<GuiDecoyCtrl> GuiDecoyCtrl::sClassRep("GuiDecoyCtrl", "TypeGuiDecoyCtrl",
                                                       &GuiControl::sClassRep, "Gui Other");
std::int32_t TypeGuiDecoyCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiDecoyCtrl> gTypeGuiDecoyCtrlRef(&TypeGuiDecoyCtrlRef, "TypeGuiDecoyCtrlRef");

const EngineTypeInfo* GuiDecoyCtrl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiDecoyCtrl, _Private::_ConcreteClassBase<GuiDecoyCtrl>>>
        sType("GuiDecoyCtrl", &EngineExportScope::root(), kDecoyDoc, GuiControl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiDecoyCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiDecoyCtrl);

void GuiDecoyCtrl::registerFields()
{
    using C = GuiDecoyCtrl;
    // When off, a press still locks the mouse and runs the command and a move still goes to the
    // parent, but nothing is handed beneath.
    addTypedField("isDecoy", TypeBool, fieldOffset(&C::mIsDecoy), "Sets this control to decoy mode");
    Parent::registerFields();
}

void GuiDecoyCtrl::passBeneath(const Point2I& canvasPoint, const std::function<void(GuiControl*)>& pass)
{
    GuiControl* parent = getParent();
    // The decoy stays hidden until the event has been handed on: a control
    // beneath that runs a hit test of its own (a tab page relays its press)
    // must not find the decoy again. No visibility callbacks run.
    SimObjectPtr<GuiDecoyCtrl> self(this);
    // The old value is put back rather than true, because onMouseUp comes here without testing
    // visibility and the decoy may already be hidden.
    const bool visible = mVisible;
    mVisible = false;
    // The hit test wants the parent's coordinates. Without a parent, pass gets null and has to
    // cope with it.
    pass(parent ? parent->findHitControl(parent->toLocalCoord(canvasPoint)) : nullptr);
    if (self)
        mVisible = visible;
}

void GuiDecoyCtrl::onMouseDown(const GuiInputEvent& event)
{
    if (!mVisible || !mAwake)
        return;
    lockMouse();
    SimObjectPtr<GuiDecoyCtrl> self(this);
    if (mIsDecoy)
    {
        passBeneath(event.mousePoint, [&](GuiControl* found) {
            if (found)
                found->onMouseDown(event);
        });
        // The control beneath may have deleted the decoy, and execCommand needs it alive.
        if (!self)
            return;
    }
    (void)execCommand();
    if (self)
        invalidate();
}

void GuiDecoyCtrl::onMouseUp(const GuiInputEvent& event)
{
    // Pairs with lockMouse in onMouseDown. It comes before any test, so the lock is given up even
    // if the decoy was hidden or put to sleep during the press.
    unlockMouse();
    invalidate();
    if (!mIsDecoy)
        return;
    passBeneath(event.mousePoint, [&](GuiControl* found) {
        GuiControl* beneath = mDecoyReference.getPointer();
        if (!beneath)
            return;
        // The release goes on only if the control under the mouse is the one the last move
        // recorded.
        if (found == beneath)
            beneath->onMouseUp(event);
        else if (auto* button = dynamic_cast<GuiButtonBaseCtrl*>(beneath))
            // A press passed through the decoy must not click elsewhere nor
            // leave the button drawn pressed.
            button->resetState();
    });
}

void GuiDecoyCtrl::onMouseMove(const GuiInputEvent& event)
{
    if (!mVisible || !mAwake)
        return;
    SimObjectPtr<GuiDecoyCtrl> self(this);
    if (GuiControl* parent = getParent())
    {
        // The parent sees the move first, in decoy mode or not, and its handler may delete the
        // decoy.
        parent->onMouseMove(event);
        if (!self)
            return;
    }
    if (!mIsDecoy)
        return;
    passBeneath(event.mousePoint, [&](GuiControl* hit) {
        SimObjectPtr<GuiControl> found(hit);
        GuiControl* beneath = mDecoyReference.getPointer();
        // Enter and leave follow the recorded control, one move behind. Move 1 finds A and only
        // records it; move 2 sends A the enter; move 3 finds B, sends A the leave and records B;
        // move 4 sends B the enter.
        if (!mMouseOverDecoy && beneath)
        {
            if (found)
                found->onMouseEnter(event);
            if (!self)
                return;
            mMouseOverDecoy = true;
        }
        else if (beneath && beneath != found.getPointer())
        {
            beneath->onMouseLeave(event);
            if (!self)
                return;
            mMouseOverDecoy = false;
        }
        // Read through the weak pointer, so a control deleted by its own enter handler is recorded
        // as null.
        mDecoyReference = found.getPointer();
    });
}

void GuiDecoyCtrl::onMouseEnter(const GuiInputEvent&)
{
    if (!mVisible || !mAwake)
        return;
    invalidate();
    SimObjectPtr<GuiDecoyCtrl> self(this);
    raiseScriptCallback("onMouseEnter");
    // Set after the callback, so a script that runs in it still sees the old state.
    if (self)
        mMouseOver = true;
}

void GuiDecoyCtrl::onMouseLeave(const GuiInputEvent&)
{
    if (!mVisible || !mAwake)
        return;
    invalidate();
    SimObjectPtr<GuiDecoyCtrl> self(this);
    raiseScriptCallback("onMouseLeave");
    if (self)
        mMouseOver = false;
}

// A hidden or sleeping decoy reports the event as handled. Otherwise the parent decides, without a
// hit test beneath, and with no parent the answer is false.
bool GuiDecoyCtrl::onMouseWheelUp(const GuiInputEvent& event)
{
    if (!mVisible || !mAwake)
        return true;
    GuiControl* parent = getParent();
    return parent && parent->onMouseWheelUp(event);
}

bool GuiDecoyCtrl::onMouseWheelDown(const GuiInputEvent& event)
{
    if (!mVisible || !mAwake)
        return true;
    GuiControl* parent = getParent();
    return parent && parent->onMouseWheelDown(event);
}
