// The play view's class records, the lookup that finds it and the damage
// lines it keeps over units.
#include "qv/guiRTSTSCtrl.h"

#include <algorithm>

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "krn_common/gameIO.h"
#include "qnr/units/rtsUnit.h"
#include "qv/screens/windowManager.h"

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
    : mOnMouseUpName(StringTable::get().insert("OnMouseUp")),
      mOnMouseDraggedName(StringTable::get().insert("OnMouseDragged"))
{
    ++gLivePlayViews;
    if (CWindowManager* windows = CWindowManager::get())
        windows->initTextureHandles();
}

GuiRTSTSCtrl::~GuiRTSTSCtrl()
{
    // A cached view that goes is dropped even while others live.
    if (--gLivePlayViews <= 0 || gPlayGui == this)
        gPlayGui = nullptr;
    gLivePlayViews = std::max(gLivePlayViews, 0);
}

OverheadInfo* GuiRTSTSCtrl::overheadFor(const RTSUnit* unit, const char* origin)
{
    if (!unit)
    {
        CIO::warning("%s - tried to do this for NULL object.", origin);
        return nullptr;
    }
    if (!unit->isClientObject())
    {
        CIO::warning("%s - tried to do this for a server unit, use clients only.", origin);
        return nullptr;
    }
    const auto found =
        std::find_if(mOverheadInfos.begin(), mOverheadInfos.end(),
                     [unit](const OverheadInfo& info) { return info.unitId == unit->getId(); });
    if (found != mOverheadInfos.end())
        return &*found;
    mOverheadInfos.push_back(OverheadInfo{unit->getId(), {}, String()});
    return &mOverheadInfos.back();
}

void GuiRTSTSCtrl::addDamageLine(const DamageLineInfo& line, const RTSUnit* unit)
{
    OverheadInfo* info = overheadFor(unit, "GuiRTSTSCtrl::addDamageLine");
    if (!info)
        return;
    DamageLineInfo added = line;
    added.timeAdded = Sim::getCurrentTime();
    std::vector<DamageLineInfo>& lines = info->damageLines;
    if (added.shortLived)
    {
        const auto older = std::find_if(lines.begin(), lines.end(),
                                        [](const DamageLineInfo& old) { return old.shortLived; });
        if (older != lines.end())
            lines.erase(older);
    }
    lines.push_back(added);
}

void GuiRTSTSCtrl::setOverheadText(const RTSUnit* unit, const String& text)
{
    if (OverheadInfo* info = overheadFor(unit, "GuiRTSTSCtrl::setOverheadText"))
        info->text = text;
}

void GuiRTSTSCtrl::clearLocationState()
{
    mOverheadInfos.clear();
    hoveredUnitId = 0;
    mActive = false;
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
