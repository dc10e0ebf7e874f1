// The tick control's class record and script method.
#include "gui/controls/guiTickCtrl.h"

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/library/engineDoc.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"

// Gives the tick control its class record, typed reference and type info, and adds one script
// method that switches tick processing. The script call reaches tickScriptSetProcessTicks as a
// bare object with an argument array, and that function finds the control and passes the flag on.
ConcreteClassRep<GuiTickCtrl> GuiTickCtrl::sClassRep("GuiTickCtrl", "TypeGuiTickCtrl", &GuiControl::sClassRep,
                                                     "Gui Other");
std::int32_t TypeGuiTickCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiTickCtrl> gTypeGuiTickCtrlRef(&TypeGuiTickCtrlRef, "TypeGuiTickCtrlRef");

const EngineTypeInfo* GuiTickCtrl::staticGetType()
{
    // Built on the first call, after the parent's type info, which its last argument asks for.
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiTickCtrl, _Private::_ConcreteClassBase<GuiTickCtrl>>>
        sType(
            "GuiTickCtrl", &EngineExportScope::root(),
            "@brief Brief Description.\n\nThis Gui Control is designed to be subclassed to let people create "
            "controls which want to receive update ticks at a constant interval.\n\n@ingroup GuiUtil",
            GuiControl::staticGetType());
    return &*sType;
}

namespace
{
void tickScriptSetProcessTicks(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // An object of another class, or a null one, makes the cast null and the call does nothing.
    // The first two arguments are the method name and the object, so the flag is argv[2]: with
    // argc 2 it is absent and ticking is turned on.
    if (auto* self = dynamic_cast<GuiTickCtrl*>(object))
        self->setProcessTicks(argc > 2 ? argv[2].getBool() : true);
}

const ConsoleFunctionHeader kTickSetProcessTicksHeader{"void", "( bool tick )", "(true)"};
// The limits 2 and 3 count those two leading arguments, which leaves room for one optional flag.
ConsoleConstructor
    gTickSetProcessTicks("GuiTickCtrl", "setProcessTicks", tickScriptSetProcessTicks,
                         "( [tick = true] ) - This will set this object to either be processing ticks or not",
                         2, 3, false, &kTickSetProcessTicksHeader);
// The reference documentation's form of the method, with its one argument.
ConsoleDocFragment gTickSetProcessTicksDoc(
    "@brief Set whether the control is processing ticks or not.\n\n"
    "@param tick (optional) True or nothing to enable ticking, false otherwise.\n",
    "GuiTickCtrl", "void setProcessTicks( bool tick )");
} // namespace

ENGINE_EXPORT_CREATE(GuiTickCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiTickCtrl);
