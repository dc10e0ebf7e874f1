// The editor view's class records.
#include "gui/worldeditor/editTSCtrl.h"

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
constexpr const char* kEditTSCtrlDoc = "@brief The 3D view of the editors.\n\n@internal";
} // namespace

std::int32_t TypeEditTSCtrlRef = -1;

namespace
{
SimObjectRefConsoleBaseType<EditTSCtrl> gTypeEditTSCtrlRef(&TypeEditTSCtrlRef, "TypeEditTSCtrlRef");
} // namespace

ConcreteClassRep<EditTSCtrl> EditTSCtrl::sClassRep("EditTSCtrl", "TypeEditTSCtrl", &GuiTSCtrl::sClassRep,
                                                   "Gui Editor", kEditTSCtrlDoc);

const EngineTypeInfo* EditTSCtrl::staticGetType()
{
    static EngineClassTypeInfo<EditTSCtrl, _Private::_ConcreteClassBase<EditTSCtrl>> sType(
        "EditTSCtrl", &EngineExportScope::root(), kEditTSCtrlDoc, GuiTSCtrl::staticGetType());
    return &sType;
}

ConsoleMethod(EditTSCtrl, toggleGrid, void, 2, 2, "() Hides a shown tactical grid, shows a hidden one.")
{
    EditTSCtrl::toggleGrid();
}

ENGINE_EXPORT_CREATE(EditTSCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(EditTSCtrl);
