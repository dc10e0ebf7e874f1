// The mission-area editor view: its selection and its cursor.
#include "gui/worldeditor/guiMissionAreaEditorCtrl.h"

#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "gui/core/guiCanvas.h"

namespace
{
// Ties the view's selection to script in both directions. The console methods at the end cast the
// called object and forward to the class's setter and getter, and the setter reports accepted
// changes back through a script callback. The class and type registrations share one doc text, and
// the cursor override works without regard to the selection.
constexpr const char* kMissionAreaEditorDoc = "@brief Editor use only.\n\n@internal";
} // namespace

ConcreteClassRep<GuiMissionAreaEditorCtrl>
    GuiMissionAreaEditorCtrl::sClassRep("GuiMissionAreaEditorCtrl", "TypeGuiMissionAreaEditorCtrl",
                                        &EditTSCtrl::sClassRep, "Gui Editor", kMissionAreaEditorDoc);

const EngineTypeInfo* GuiMissionAreaEditorCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiMissionAreaEditorCtrl, _Private::_ConcreteClassBase<GuiMissionAreaEditorCtrl>>>
        sType("GuiMissionAreaEditorCtrl", &EngineExportScope::root(), kMissionAreaEditorDoc,
              EditTSCtrl::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiMissionAreaEditorCtrl::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(GuiMissionAreaEditorCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiMissionAreaEditorCtrl);

void GuiMissionAreaEditorCtrl::query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent&)
{
    cursor = nullptr;
    visible = false;
    if (GuiCanvas* canvas = getRoot())
        canvas->setPlatformCursor(0);
}

void GuiMissionAreaEditorCtrl::setSelectedMissionArea(const char* name)
{
    if (!name || !*name)
    {
        // Null and "" both clear. The callback then carries no argument, which is how a handler
        // tells clearing from selecting.
        mSelectedArea = nullptr;
        raiseScriptCallback("onMissionAreaSelected");
        return;
    }
    MissionArea* area = dynamic_cast<MissionArea*>(Sim::lookupObject(name));
    if (!area)
        return;
    // Stored before the callback is raised, so a handler that asks for the selection already gets
    // the new area.
    mSelectedArea = area;
    // An unsigned 32-bit id needs at most ten digits and a terminator, so 16 characters hold it.
    char id[16];
    std::snprintf(id, sizeof(id), "%u", area->getId());
    raiseScriptCallback("onMissionAreaSelected", {id});
}

ConsoleMethod(GuiMissionAreaEditorCtrl, setSelectedMissionArea, void, 2, 3, "( [String missionAreaName] )")
{
    // argv[2] is the first argument from script; when it is left out, "" clears the selection.
    if (auto* self = dynamic_cast<GuiMissionAreaEditorCtrl*>(object))
        self->setSelectedMissionArea(argc > 2 ? argv[2].getText() : "");
}

ConsoleMethod(GuiMissionAreaEditorCtrl, getSelectedMissionArea, const char*, 2, 2, "()")
{
    auto* self = dynamic_cast<GuiMissionAreaEditorCtrl*>(object);
    MissionArea* area = self ? self->getSelectedMissionArea() : nullptr;
    return area ? area->getIdString() : "";
}
