// The command layer: its class record, fields and mouse callbacks.
#include "krn_common/fbCmdLayerCtrl.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "math/mathTypes.h"

// Hands mouse events to script callbacks. The overrides pass through handle(), which stores the
// event in mLastEvent before it raises the callback, so a script reading mousePos inside a
// callback gets the point of that very event. A drag first sets mDragValues from the event stored
// before it, whichever kind that was; other events leave mDragValues as it is.
ConcreteClassRep<fbCmdLayerCtrl> fbCmdLayerCtrl::sClassRep("fbCmdLayerCtrl", "TypefbCmdLayerCtrl",
                                                           &GuiControl::sClassRep, "Gui KRN");
std::int32_t TypefbCmdLayerCtrlRef = -1;
SimObjectRefConsoleBaseType<fbCmdLayerCtrl> gTypefbCmdLayerCtrlRef(&TypefbCmdLayerCtrlRef,
                                                                   "TypefbCmdLayerCtrlRef");

const EngineTypeInfo* fbCmdLayerCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<fbCmdLayerCtrl, _Private::_ConcreteClassBase<fbCmdLayerCtrl>>>
        sType("fbCmdLayerCtrl", &EngineExportScope::root(),
              "An invisible layer that reports the mouse to script.", GuiControl::staticGetType());
    return &*sType;
}

void fbCmdLayerCtrl::registerFields()
{
    using C = fbCmdLayerCtrl;
    beginFieldGroup("Cmd Layer");
    addTypedField("dragValues", TypePoint2I, fieldOffset(&C::mDragValues),
                  "Movement of the mouse since the previous stored event, set by each drag.");
    // The offset of the stored event plus that of its point: the field reads straight from
    // mLastEvent, with no second copy to keep in step.
    addTypedField("mousePos", TypePoint2I,
                  fieldOffset(&C::mLastEvent) +
                      static_cast<std::int32_t>(offsetof(GuiInputEvent, mousePoint)),
                  "Mouse point of the last event, in canvas coordinates.");
    endFieldGroup("Cmd Layer");
    Parent::registerFields();
}

void fbCmdLayerCtrl::onMouseDragged(const GuiInputEvent& event)
{
    // Must come before handle(), which overwrites mLastEvent; afterwards the difference would be
    // 0. From (100, 50) to (104, 47) gives (4, -3).
    mDragValues = event.mousePoint - mLastEvent.mousePoint;
    handle(event, "OnMouseDragged");
}

void fbCmdLayerCtrl::handle(const GuiInputEvent& event, const char* callback)
{
    mLastEvent = event;
    raiseScriptCallback(callback);
}

ENGINE_EXPORT_CREATE(fbCmdLayerCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(fbCmdLayerCtrl);
