// The class record and engine exports of the control the mouse passes through.
#include "qnr/gui/guiNoMouseCtrl.h"

#include <cstdint>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
constexpr const char* kGuiNoMouseCtrlDoc = "@brief A container whose children the mouse never reaches.\n\n"
                                           "@internal";

// Holds -1 until an id is assigned; it sits before the type object below, which takes its address
// in the constructor.
std::int32_t gTypeGuiNoMouseCtrlRefId = -1;
SimObjectRefConsoleBaseType<GuiNoMouseCtrl> gTypeGuiNoMouseCtrlRef(&gTypeGuiNoMouseCtrlRefId,
                                                                   "TypeGuiNoMouseCtrlRef");
} // namespace

// The parent record named here is GuiControl's, matching the C++ base class; the two have to
// change together.
ConcreteClassRep<GuiNoMouseCtrl> GuiNoMouseCtrl::sClassRep("GuiNoMouseCtrl", "TypeGuiNoMouseCtrl",
                                                           &GuiControl::sClassRep, "Gui Other",
                                                           kGuiNoMouseCtrlDoc);

// The type info is built on the first call and shared by later ones. Building it calls
// GuiControl::staticGetType(), so the parent's type exists before this one.
const EngineTypeInfo* GuiNoMouseCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiNoMouseCtrl, _Private::_ConcreteClassBase<GuiNoMouseCtrl>>>
        sType("GuiNoMouseCtrl", &EngineExportScope::root(), kGuiNoMouseCtrlDoc, GuiControl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiNoMouseCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiNoMouseCtrl);
