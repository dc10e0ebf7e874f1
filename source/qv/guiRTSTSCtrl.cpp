// The play view's class records and the lookup that finds it.
#include "qv/guiRTSTSCtrl.h"

#include <algorithm>

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "krn_common/gameIO.h"

namespace
{
constexpr const char* kGuiRTSTSCtrlDoc = "@brief The play view of the game.\n\n@ingroup Gui3D\n";

std::int32_t gTypeGuiRTSTSCtrlRefId = -1;
SimObjectRefConsoleBaseType<GuiRTSTSCtrl> gTypeGuiRTSTSCtrlRef(&gTypeGuiRTSTSCtrlRefId,
                                                               "TypeGuiRTSTSCtrlRef");

std::int32_t gLivePlayViews = 0;
GuiRTSTSCtrl* gPlayGui = nullptr;
} // namespace

ConcreteClassRep<GuiRTSTSCtrl> GuiRTSTSCtrl::sClassRep("GuiRTSTSCtrl", "TypeGuiRTSTSCtrl",
                                                       &GuiTSCtrl::sClassRep, "Gui 3D", kGuiRTSTSCtrlDoc);

const EngineTypeInfo* GuiRTSTSCtrl::staticGetType()
{
    static EngineClassTypeInfo<GuiRTSTSCtrl, _Private::_ConcreteClassBase<GuiRTSTSCtrl>> sType(
        "GuiRTSTSCtrl", &EngineExportScope::root(), kGuiRTSTSCtrlDoc, GuiTSCtrl::staticGetType());
    return &sType;
}

GuiRTSTSCtrl::GuiRTSTSCtrl()
{
    ++gLivePlayViews;
}

GuiRTSTSCtrl::~GuiRTSTSCtrl()
{
    // A cached view that goes is dropped even while others live.
    if (--gLivePlayViews <= 0 || gPlayGui == this)
        gPlayGui = nullptr;
    gLivePlayViews = std::max(gLivePlayViews, 0);
}

GuiRTSTSCtrl* getPlayGui()
{
    if (gLivePlayViews <= 0)
        return nullptr;
    if (!gPlayGui)
    {
        gPlayGui = dynamic_cast<GuiRTSTSCtrl*>(Sim::lookupObject("PlayGui"));
        if (!gPlayGui)
            CIO::warning("OMG, can't find a renderer!");
    }
    return gPlayGui;
}

ENGINE_EXPORT_CREATE(GuiRTSTSCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiRTSTSCtrl);
