// The script-notify control's switches and callbacks.
#include "gui/core/guiScriptNotifyCtrl.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/core/guiCanvas.h"

// Turns GUI events of one control into script callbacks, each behind its own boolean field. An
// overridden event handler lets the base class act first where it calls it, tests the switch and
// then goes through a callOn method, which raises the callback with this control's id and, for
// child events, the child's id. Gaining focus takes a detour: both setFirstResponder forms end in
// gainIfFocused, which asks the canvas who really holds the focus.
ConcreteClassRep<GuiScriptNotifyCtrl> GuiScriptNotifyCtrl::sClassRep(
    "GuiScriptNotifyCtrl", "TypeGuiScriptNotifyCtrl", &GuiControl::sClassRep, "Gui Other Script",
    "A control that implements various script callbacks for\ncertain GUI events.");

const EngineTypeInfo* GuiScriptNotifyCtrl::staticGetType()
{
    // Created on the first call and kept; the GuiControl type info is fetched as an argument, so
    // the parent is there first.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiScriptNotifyCtrl, _Private::_ConcreteClassBase<GuiScriptNotifyCtrl>>>
        sType("GuiScriptNotifyCtrl", &EngineExportScope::root(),
              "A control that does not render anything itself but adds reactions to GUI events through "
              "script callbacks, for the GUI editor, containers and GUIs whose controls interact closely.",
              GuiControl::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiScriptNotifyCtrl::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(GuiScriptNotifyCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiScriptNotifyCtrl);

std::int32_t TypeGuiScriptNotifyCtrlRef = -1;

namespace
{
SimObjectRefConsoleBaseType<GuiScriptNotifyCtrl> gTypeGuiScriptNotifyCtrlRef(&TypeGuiScriptNotifyCtrlRef,
                                                                             "TypeGuiScriptNotifyCtrlRef");
} // namespace

// Each switch has the same name as the callback it controls. The switches are read at the moment
// of the event, so a change counts from the next event on. The group opened here must be closed
// under the same name before the base class adds its own fields.
void GuiScriptNotifyCtrl::registerFields()
{
    using C = GuiScriptNotifyCtrl;
    beginFieldGroup("Callbacks");
    addTypedField("onChildAdded", TypeBool, fieldOffset(&C::mOnChildAdded),
                  "Enables/disables onChildAdded callback");
    addTypedField("onChildRemoved", TypeBool, fieldOffset(&C::mOnChildRemoved),
                  "Enables/disables onChildRemoved callback");
    addTypedField("onChildResized", TypeBool, fieldOffset(&C::mOnChildResized),
                  "Enables/disables onChildResized callback");
    addTypedField("onParentResized", TypeBool, fieldOffset(&C::mOnParentResized),
                  "Enables/disables onParentResized callback");
    addTypedField("onResize", TypeBool, fieldOffset(&C::mOnResize), "Enables/disables onResize callback");
    addTypedField("onLoseFirstResponder", TypeBool, fieldOffset(&C::mOnLoseFirstResponder),
                  "Enables/disables onLoseFirstResponder callback");
    addTypedField("onGainFirstResponder", TypeBool, fieldOffset(&C::mOnGainFirstResponder),
                  "Enables/disables onGainFirstResponder callback");
    endFieldGroup("Callbacks");
    GuiControl::registerFields();
}

// Each ENGINE_CALLBACK provides the object named class_event_callback that the callOn methods
// below raise, so these must stand before them. The types at the end fix the arguments: one id for
// the control's own events, two for child events, in the order control, child.
ENGINE_CALLBACK(
    GuiScriptNotifyCtrl, onResize, void, "virtual void onResize( SimObjectId ID )",
    "Called when this GUI is resized.\n\n@param ID Unique object ID assigned when created (%this in "
    "script).\n",
    SimObjectId);
ENGINE_CALLBACK(
    GuiScriptNotifyCtrl, onChildAdded, void,
    "virtual void onChildAdded( SimObjectId ID, SimObjectId childID )",
    "Called when a child is added to this GUI.\n\n@param ID Unique object ID assigned when created "
    "(%this in script).\n@param childID Unique object ID of child being added.\n",
    SimObjectId, SimObjectId);
ENGINE_CALLBACK(
    GuiScriptNotifyCtrl, onChildRemoved, void,
    "virtual void onChildRemoved( SimObjectId ID, SimObjectId childID )",
    "Called when a child is removed from this GUI.\n\n@param ID Unique object ID assigned when created "
    "(%this in script).\n@param childID Unique object ID of child being removed.\n",
    SimObjectId, SimObjectId);
ENGINE_CALLBACK(
    GuiScriptNotifyCtrl, onChildResized, void,
    "virtual void onChildResized( SimObjectId ID, SimObjectId childID )",
    "Called when a child is of this GUI is being resized.\n\n@param ID Unique object ID assigned when "
    "created (%this in script).\n@param childID Unique object ID of child being resized.\n",
    SimObjectId, SimObjectId);
ENGINE_CALLBACK(
    GuiScriptNotifyCtrl, onParentResized, void, "virtual void onParentResized( SimObjectId ID )",
    "Called when this GUI's parent is resized.\n\n@param ID Unique object ID assigned when created "
    "(%this in script).\n",
    SimObjectId);
ENGINE_CALLBACK(
    GuiScriptNotifyCtrl, onLoseFirstResponder, void, "virtual void onLoseFirstResponder( SimObjectId ID )",
    "Called when this GUI loses focus.\n\n@param ID Unique object ID assigned when created (%this in "
    "script).\n",
    SimObjectId);
ENGINE_CALLBACK(
    GuiScriptNotifyCtrl, onGainFirstResponder, void, "virtual void onGainFirstResponder( SimObjectId ID )",
    "Called when this GUI gains focus.\n\n@param ID Unique object ID assigned when created (%this in "
    "script).\n",
    SimObjectId);

// The callOn methods raise without looking at the switch; that test belongs to the handlers that
// call them. A direct call therefore reaches script even when the switch is off.
void GuiScriptNotifyCtrl::callOnResize()
{
    GuiScriptNotifyCtrl_onResize_callback.raise(this, getId());
}

// The child's id is read here, so child must not be null; the same holds for the removed and
// resized forms.
void GuiScriptNotifyCtrl::callOnChildAdded(GuiControl* child)
{
    GuiScriptNotifyCtrl_onChildAdded_callback.raise(this, getId(), child->getId());
}

void GuiScriptNotifyCtrl::callOnChildRemoved(GuiControl* child)
{
    GuiScriptNotifyCtrl_onChildRemoved_callback.raise(this, getId(), child->getId());
}

void GuiScriptNotifyCtrl::callOnChildResized(GuiControl* child)
{
    GuiScriptNotifyCtrl_onChildResized_callback.raise(this, getId(), child->getId());
}

void GuiScriptNotifyCtrl::callOnParentResized()
{
    GuiScriptNotifyCtrl_onParentResized_callback.raise(this, getId());
}

void GuiScriptNotifyCtrl::callOnLoseFirstResponderId()
{
    GuiScriptNotifyCtrl_onLoseFirstResponder_callback.raise(this, getId());
}

void GuiScriptNotifyCtrl::callOnGainFirstResponderId()
{
    GuiScriptNotifyCtrl_onGainFirstResponder_callback.raise(this, getId());
}

// The callback comes after the base class has applied the new bounds, so script reads the new
// size. When the base class answers false, script hears nothing and the false is passed on.
bool GuiScriptNotifyCtrl::resize(const Point2I& position, const Point2I& extent)
{
    if (!Parent::resize(position, extent))
        return false;
    if (mOnResize)
        callOnResize();
    return true;
}

// The three child handlers do not call the base class; with the switch off they do nothing at all.
void GuiScriptNotifyCtrl::onChildResized(GuiControl* child)
{
    if (mOnChildResized)
        callOnChildResized(child);
}

void GuiScriptNotifyCtrl::onParentResized(const RectI& oldParentRect, const RectI& newParentRect)
{
    // The base class adapts this control to the parent's new rectangle first. If that goes through
    // resize, onResize is raised before onParentResized.
    Parent::onParentResized(oldParentRect, newParentRect);
    if (mOnParentResized)
        callOnParentResized();
}

void GuiScriptNotifyCtrl::onChildRemoved(GuiControl* child)
{
    if (mOnChildRemoved)
        callOnChildRemoved(child);
}

void GuiScriptNotifyCtrl::onChildAdded(GuiControl* child)
{
    if (mOnChildAdded)
        callOnChildAdded(child);
}

// Asks the canvas instead of trusting the call, because a request for focus may end at another
// control: after setFirstResponder(child) the responder can be the child, and this control then
// stays silent. A control outside a canvas has no root and raises nothing. The former holder is
// not compared, so a repeated request while already focused raises the callback again.
void GuiScriptNotifyCtrl::gainIfFocused()
{
    GuiCanvas* root = getRoot();
    if (mOnGainFirstResponder && root && root->getFirstResponder() == this)
        callOnGainFirstResponderId();
}

void GuiScriptNotifyCtrl::setFirstResponder()
{
    // The base class must move the focus first, since gainIfFocused looks at the result.
    Parent::setFirstResponder();
    gainIfFocused();
}

void GuiScriptNotifyCtrl::setFirstResponder(GuiControl* control)
{
    // This form can name any control, this one included; the callback follows only if the focus
    // ends up here.
    Parent::setFirstResponder(control);
    gainIfFocused();
}

void GuiScriptNotifyCtrl::onLoseFirstResponder()
{
    // The base class finishes its own handling of the loss before script runs, so whatever the
    // callback does comes after it.
    Parent::onLoseFirstResponder();
    if (mOnLoseFirstResponder)
        callOnLoseFirstResponderId();
}
