// The mesh inspector of the level editor: a script-defined dialog
// ("MeshInspector" with the list "MI_list" and the edit "MI_edit") that
// lists the meshes of one shape object as visible or hidden and switches
// the selected one. The argument, the typed id and the mesh names are data:
// the inspector calls the object directly instead of building script from
// them, so none of them can run as script.
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/simFindObject.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/controls/guiTextListCtrl.h"
#include "gui/core/guiCanvas.h"
#include "krn_common/gameIO.h"
#include "qnr/shapes/shapeBase.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr const char* kVisibleSuffix = " - visible";
constexpr const char* kHiddenSuffix = " - hidden";
/// The longest row text and the longest id text the dialog shows.
constexpr std::size_t kMaxRowText = 255;

bool gInspectorOpen = false;

/// The object the text names, else the object of the text read as an id.
/// A negative id ("-1" is what the edit shows for none) names nothing: as
/// an unsigned id it would be the root group's.
SimObject* inspectedObject(const char* text)
{
    if (text[0] == '-')
        return nullptr;
    if (SimObject* found = Sim::lookupObject(text))
        return found;
    return Sim::lookupObjectById(SimObjectId(std::strtoul(text, nullptr, 10)));
}

/// Whether the datablock's shape hides the mesh of that name on the object;
/// a name the datablock's shape lacks reads as visible.
bool isNamedMeshHidden(const ShapeBase& object, const String& name)
{
    const ShapeBaseData* data = object.getShapeBaseData();
    if (!data || data->shapeResource.isNull())
        return false;
    const TSShape& shape = *data->shapeResource;
    const std::int32_t index = shape.findObject(shape.findNameIndex(name));
    return index >= 0 && object.isMeshHidden(index);
}

void listMeshes(const ShapeBase& object, GuiTextListCtrl& list)
{
    const TSShapeInstance* instance = object.getShapeInstance();
    const TSShape* shape = instance ? instance->getShape() : nullptr;
    if (!shape)
        return;
    std::int32_t rows = 0;
    for (const TSShape::Object& mesh : shape->objects)
    {
        if (mesh.nameIndex < 0)
            continue;
        const String& name = shape->getName(mesh.nameIndex);
        const char* suffix = isNamedMeshHidden(object, name) ? kHiddenSuffix : kVisibleSuffix;
        std::string text = std::string(name.c_str()).substr(0, kMaxRowText - std::strlen(suffix));
        text += suffix;
        list.addEntry(rows++, text.c_str());
    }
    if (rows == 0)
        return;
    list.sort(0, true);
    list.selectCell(Point2I(0, 0));
    list.scrollToCell(Point2I(0, 0));
}

void refreshInspector(const char* objectText)
{
    SimObject* object = inspectedObject(objectText ? objectText : "");
    auto* shape = dynamic_cast<ShapeBase*>(object);
    if (object && !shape)
        CIO::info("Mesh Editor - the class %s is not supported.", object->getClassName());
    GuiTextListCtrl* list = nullptr;
    GuiTextEditCtrl* edit = nullptr;
    Sim::findObject("MI_list", list);
    Sim::findObject("MI_edit", edit);
    if (list)
    {
        list->clear();
        if (shape)
            listMeshes(*shape, *list);
    }
    if (edit)
        edit->setText(std::to_string(shape ? std::int64_t(shape->getId()) : -1).c_str());
}

/// The typed id of "MI_edit", "-1" when it is empty or missing.
std::string editText()
{
    GuiTextEditCtrl* edit = nullptr;
    std::string text = Sim::findObject("MI_edit", edit) ? edit->getEditText() : "";
    text = text.substr(0, kMaxRowText);
    return text.empty() ? "-1" : text;
}

void closeInspector()
{
    GuiCanvas* canvas = nullptr;
    if (!Sim::findObject("Canvas", canvas))
        return;
    GuiControl* dialog = nullptr;
    if (Sim::findObject("MeshInspector", dialog))
        canvas->popDialogControl(dialog);
    Con::evaluateText("moveMap.push();");
    gInspectorOpen = false;
}

void switchSelectedMesh(bool show)
{
    GuiTextListCtrl* list = nullptr;
    const GuiTextListCtrl::Entry* row = nullptr;
    if (Sim::findObject("MI_list", list))
        row = list->row(list->getSelectedRow());
    const std::string text = row ? row->text.substr(0, kMaxRowText) : std::string();
    std::size_t cut = text.find(kVisibleSuffix);
    if (cut == std::string::npos)
        cut = text.find(kHiddenSuffix);
    if (cut == std::string::npos)
    {
        CIO::warning("apmsMeshSwitchMeshInspector() - couldn't get the mesh status, the string is: %s",
                     text.c_str());
        return;
    }
    const std::string id = editText();
    if (auto* shape = dynamic_cast<ShapeBase*>(inspectedObject(id.c_str())))
        shape->setMeshHidden(text.substr(0, cut).c_str(), !show);
    refreshInspector(id.c_str());
}
} // namespace

ConsoleFunction(apmsStartMeshInspector, void, 2, 2, "")
{
    GuiCanvas* canvas = nullptr;
    // Starting while the dialog is open closes it.
    if (gInspectorOpen || !Sim::findObject("Canvas", canvas))
    {
        closeInspector();
        return;
    }
    GuiControl* dialog = nullptr;
    if (Sim::findObject("MeshInspector", dialog))
        canvas->pushDialogControl(dialog, 0, false);
    refreshInspector(argv[1].getText());
    Con::evaluateText("moveMap.pop();");
    gInspectorOpen = true;
}

ConsoleFunction(apmsRefreshMeshInspector, void, 2, 2, "")
{
    refreshInspector(argv[1].getText());
}

ConsoleFunction(apmsRefreshMeshInspectorFromEdit, void, 1, 1, "")
{
    refreshInspector(editText().c_str());
}

ConsoleFunction(apmsCloseMeshInspector, void, 1, 1, "")
{
    closeInspector();
}

ConsoleFunction(apmsMeshSwitchMeshInspector, void, 2, 2, "")
{
    switchSelectedMesh(EngineAPI::textToBool(argv[1].getText()));
}
