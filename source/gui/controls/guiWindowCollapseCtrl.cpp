// The legacy collapsing window's class record; its fields, methods and
// callbacks are the window's.
#include "gui/controls/guiWindowCollapseCtrl.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
constexpr const char* kGuiWindowCollapseCtrlDoc =
    "@deprecated Use GuiWindowCtrl with GuiWindowCtrl::canCollapse = true.\n\n@internal";
} // namespace

ConcreteClassRep<GuiWindowCollapseCtrl>
    GuiWindowCollapseCtrl::sClassRep("GuiWindowCollapseCtrl", "TypeGuiWindowCollapseCtrl",
                                     &GuiWindowCtrl::sClassRep, "Gui Containers",
                                     "Legacy control.  Use GuiWindowCtrl with canCollapse=true.");
std::int32_t TypeGuiWindowCollapseCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiWindowCollapseCtrl>
    gTypeGuiWindowCollapseCtrlRef(&TypeGuiWindowCollapseCtrlRef, "TypeGuiWindowCollapseCtrlRef");

const EngineTypeInfo* GuiWindowCollapseCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiWindowCollapseCtrl, _Private::_ConcreteClassBase<GuiWindowCollapseCtrl>>>
        sType("GuiWindowCollapseCtrl", &EngineExportScope::root(), kGuiWindowCollapseCtrlDoc,
              GuiWindowCtrl::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiWindowCollapseCtrl::getType() const
{
    return staticGetType();
}

GuiWindowCollapseCtrl::GuiWindowCollapseCtrl()
{
    mCanCollapse = true;
}

GuiWindowCollapseCtrl::~GuiWindowCollapseCtrl() = default;

ENGINE_EXPORT_CREATE(GuiWindowCollapseCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiWindowCollapseCtrl);
