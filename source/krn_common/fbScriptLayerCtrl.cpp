// The script layer: its class record, fields and mouse handling.
#include "krn_common/fbScriptLayerCtrl.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"

ConcreteClassRep<fbScriptLayerCtrl> fbScriptLayerCtrl::sClassRep("fbScriptLayerCtrl", "TypefbScriptLayerCtrl",
                                                                 &GuiControl::sClassRep, "Gui KRN");
std::int32_t TypefbScriptLayerCtrlRef = -1;
SimObjectRefConsoleBaseType<fbScriptLayerCtrl> gTypefbScriptLayerCtrlRef(&TypefbScriptLayerCtrlRef,
                                                                         "TypefbScriptLayerCtrlRef");

const EngineTypeInfo* fbScriptLayerCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<fbScriptLayerCtrl, _Private::_ConcreteClassBase<fbScriptLayerCtrl>>>
        sType("fbScriptLayerCtrl", &EngineExportScope::root(), "A layer whose mouse events run script.",
              GuiControl::staticGetType());
    return &*sType;
}

void fbScriptLayerCtrl::registerFields()
{
    using C = fbScriptLayerCtrl;
    addTypedField("passEventsToParent", TypeBool, fieldOffset(&C::mPassEventsToParent), "");
    beginFieldGroup("Script Layer");
    addTypedField("mouseUpScript", TypeRealString, fieldOffset(&C::mMouseUpScript), "");
    addTypedField("mouseDownScript", TypeRealString, fieldOffset(&C::mMouseDownScript), "");
    addTypedField("mouseDraggedScript", TypeRealString, fieldOffset(&C::mMouseDraggedScript), "");
    addTypedField("rightMouseUpScript", TypeRealString, fieldOffset(&C::mRightMouseUpScript), "");
    addTypedField("rightMouseDownScript", TypeRealString, fieldOffset(&C::mRightMouseDownScript), "");
    addTypedField("mouseEnterScript", TypeRealString, fieldOffset(&C::mMouseEnterScript), "");
    addTypedField("mouseLeaveScript", TypeRealString, fieldOffset(&C::mMouseLeaveScript), "");
    addTypedField("mouseMoveScript", TypeRealString, fieldOffset(&C::mMouseMoveScript), "");
    endFieldGroup("Script Layer");
    Parent::registerFields();
}

void fbScriptLayerCtrl::handle(const String& script, const GuiInputEvent& event,
                               void (GuiControl::*parentHandler)(const GuiInputEvent&))
{
    // The switch and the parent are read after the script, which may turn
    // the switch for this very event or move the layer. It may also delete
    // the layer, or the screen it sits on with it: the event then ends.
    SimObjectCallHold hold(this);
    SimObjectPtr<fbScriptLayerCtrl> self(this);
    if (!script.isEmpty())
        (void)Con::evaluateText(script.c_str(), false, nullptr);
    if (!self || !self->mPassEventsToParent)
        return;
    if (GuiControl* parent = self->getParent())
        (parent->*parentHandler)(event);
}

void fbScriptLayerCtrl::onMouseUp(const GuiInputEvent& event)
{
    handle(mMouseUpScript, event, &GuiControl::onMouseUp);
}

// The command, or the parent handed the move, may close the screen the
// layer sits on: the layer is held for the call, and its own script runs
// only while it lives.
void fbScriptLayerCtrl::onMouseDown(const GuiInputEvent& event)
{
    SimObjectCallHold hold(this);
    SimObjectPtr<fbScriptLayerCtrl> self(this);
    Parent::onMouseDown(event);
    if (self)
        handle(mMouseDownScript, event, &GuiControl::onMouseDown);
}

void fbScriptLayerCtrl::onMouseMove(const GuiInputEvent& event)
{
    SimObjectCallHold hold(this);
    SimObjectPtr<fbScriptLayerCtrl> self(this);
    Parent::onMouseMove(event);
    if (self)
        handle(mMouseMoveScript, event, &GuiControl::onMouseMove);
}

void fbScriptLayerCtrl::onMouseDragged(const GuiInputEvent& event)
{
    handle(mMouseDraggedScript, event, &GuiControl::onMouseDragged);
}

void fbScriptLayerCtrl::onMouseEnter(const GuiInputEvent& event)
{
    handle(mMouseEnterScript, event, &GuiControl::onMouseEnter);
}

void fbScriptLayerCtrl::onMouseLeave(const GuiInputEvent& event)
{
    handle(mMouseLeaveScript, event, &GuiControl::onMouseLeave);
}

void fbScriptLayerCtrl::onRightMouseDown(const GuiInputEvent& event)
{
    handle(mRightMouseDownScript, event, &GuiControl::onRightMouseDown);
}

void fbScriptLayerCtrl::onRightMouseUp(const GuiInputEvent& event)
{
    handle(mRightMouseUpScript, event, &GuiControl::onRightMouseUp);
}

ENGINE_EXPORT_CREATE(fbScriptLayerCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(fbScriptLayerCtrl);
