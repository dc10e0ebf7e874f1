// The edit manager: switching the editing state and telling every object.
#include "gui/worldeditor/editManager.h"

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "scene/simPath.h"

namespace
{
constexpr const char* kEditManagerDoc = "@brief For Editor use only, deprecated\n\n@internal";

/// Each object below the root group, depth first through nested groups.
template <class Visit>
void visitSimulation(Visit visit)
{
    SimGroup* root = Sim::getRootGroup();
    if (!root)
        return;
    for (SimGroupTreeIterator it(root); !it.atEnd(); ++it)
        visit(*it);
}
} // namespace

std::int32_t TypeEditManagerRef = -1;

namespace
{
SimObjectRefConsoleBaseType<EditManager> gTypeEditManagerRef(&TypeEditManagerRef, "TypeEditManagerRef");
} // namespace

ConcreteClassRep<EditManager> EditManager::sClassRep("EditManager", "TypeEditManager", &GuiControl::sClassRep,
                                                     "Gui Editor", kEditManagerDoc);

const EngineTypeInfo* EditManager::staticGetType()
{
    static EngineClassTypeInfo<EditManager, _Private::_ConcreteClassBase<EditManager>> sType(
        "EditManager", &EngineExportScope::root(), kEditManagerDoc, GuiControl::staticGetType());
    return &sType;
}

const EngineTypeInfo* EditManager::getType() const
{
    return staticGetType();
}

void EditManager::editorEnabled()
{
    visitSimulation([](SimObject* object) { object->onEditorEnable(); });
    gEditingMission = true;
}

void EditManager::editorDisabled()
{
    visitSimulation([](SimObject* object) { object->onEditorDisable(); });
    gEditingMission = false;
}

ConsoleMethod(EditManager, editorEnabled, void, 2, 2,
              "Perform the onEditorEnabled callback on all SimObjects and set gEditingMission true")
{
    EditManager::editorEnabled();
}

ConsoleMethod(EditManager, editorDisabled, void, 2, 2,
              "Perform the onEditorDisabled callback on all SimObjects and set gEditingMission false")
{
    EditManager::editorDisabled();
}

ENGINE_EXPORT_CREATE(EditManager);
ENGINE_EXPORT_STATIC_GET_TYPE(EditManager);
