// The mesh road editor's data, lifecycle and script methods.
#include "environment/editors/guiMeshRoadEditorCtrl.h"

#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/strings/stringTable.h"

namespace
{
// Registers the mesh road editor with the console and the engine's type system and exposes its
// actions to scripts. The script methods are thin: they convert arguments and results and pass the
// work to the control's own methods, mostly through the solidedit helpers, which take a member
// function pointer. The three default material names are set in the constructor, can be changed as
// fields, and are read when a new road is created.
constexpr const char* kMeshRoadEditorDoc = "@brief GUI tool that makes up the Mesh Road Editor\n\nEditor use only.\n\n@internal";
} // namespace

ConcreteClassRep<GuiMeshRoadEditorCtrl> GuiMeshRoadEditorCtrl::sClassRep("GuiMeshRoadEditorCtrl",
                                                                         "TypeGuiMeshRoadEditorCtrl",
                                                                         &EditTSCtrl::sClassRep, "Gui Editor",
                                                                         kMeshRoadEditorDoc);
// Holds -1 until a type id is stored; the registration object below is given its address.
std::int32_t TypeGuiMeshRoadEditorCtrlRef = -1;

namespace
{
SimObjectRefConsoleBaseType<GuiMeshRoadEditorCtrl>
    gTypeGuiMeshRoadEditorCtrlRef(&TypeGuiMeshRoadEditorCtrlRef, "TypeGuiMeshRoadEditorCtrlRef");
} // namespace

const EngineTypeInfo* GuiMeshRoadEditorCtrl::staticGetType()
{
    // A function-local static, built on the first call and reused afterwards. Asking for the
    // parent's type in its constructor arguments ensures that the parent is described first.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiMeshRoadEditorCtrl, _Private::_ConcreteClassBase<GuiMeshRoadEditorCtrl>>>
        sType("GuiMeshRoadEditorCtrl", &EngineExportScope::root(), kMeshRoadEditorDoc,
              EditTSCtrl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiMeshRoadEditorCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiMeshRoadEditorCtrl);

// The shared fields are added for C, then the three names, and last the fields of EditTSCtrl,
// which is called directly rather than through Parent.
void GuiMeshRoadEditorCtrl::registerFields()
{
    using C = GuiMeshRoadEditorCtrl;
    addSharedFields<C>();
    addTypedField("topMaterialName", TypeString, fieldOffset(&C::mTopMaterialName),
                  "Default Material used by the Mesh Road Editor on upper surface road creation.");
    addTypedField("bottomMaterialName", TypeString, fieldOffset(&C::mBottomMaterialName),
                  "Default Material used by the Mesh Road Editor on bottom surface road creation.");
    addTypedField("sideMaterialName", TypeString, fieldOffset(&C::mSideMaterialName),
                  "Default Material used by the Mesh Road Editor on side surface road creation.");
    EditTSCtrl::registerFields();
}

// The names are interned in the string table, so the control holds plain pointers that it doesn't
// free. Bottom and side surfaces start out with the same material.
GuiMeshRoadEditorCtrl::GuiMeshRoadEditorCtrl()
    : mTopMaterialName(StringTable::get().insert("DefaultRoadMaterialTop")),
      mBottomMaterialName(StringTable::get().insert("DefaultRoadMaterialOther")),
      mSideMaterialName(StringTable::get().insert("DefaultRoadMaterialOther"))
{
}

GuiMeshRoadEditorCtrl::~GuiMeshRoadEditorCtrl() = default;

bool GuiMeshRoadEditorCtrl::onAdd()
{
    // A failed parent call ends the setup here, with the road set and state block not yet
    // assigned.
    if (!Parent::onAdd())
        return false;
    // This is the set that the mouse code searches for roads and nodes.
    mObjectSet = MeshRoad::getServerSet();
    mDepthOffStateBlock = solidedit::editorStateBlock(false);
    return true;
}

// ---- Script methods ---------------------------------------------------------------------

ConsoleMethod(GuiMeshRoadEditorCtrl, deleteNode, void, 2, 2, "deleteNode()")
{
    // The two numbers in a ConsoleMethod are the least and greatest argument count, including
    // method name and object. So 2, 2 means no script arguments, and with 3, 3 the single argument
    // is argv[2].
    solidedit::scriptRun(object, &GuiMeshRoadEditorCtrl::deleteSelectedNode);
}

ConsoleMethod(GuiMeshRoadEditorCtrl, getMode, const char*, 2, 2, "")
{
    // The mode text is copied to console scratch text, and that copy is what the script receives.
    return Con::copyToScratchText(solidedit::scriptValue(object, &GuiMeshRoadEditorCtrl::getModeText, ""));
}

ConsoleMethod(GuiMeshRoadEditorCtrl, setMode, void, 3, 3, "setMode( String mode )")
{
    solidedit::scriptRun(object, &GuiMeshRoadEditorCtrl::setModeText, argv[2].getText());
}

ConsoleMethod(GuiMeshRoadEditorCtrl, getNodeWidth, float, 2, 2, "")
{
    return solidedit::scriptValue(object, &GuiMeshRoadEditorCtrl::getNodeWidth, 0.0f);
}

ConsoleMethod(GuiMeshRoadEditorCtrl, setNodeWidth, void, 3, 3, "")
{
    // The width comes in as a script value and is converted to float here; the depth setter works
    // the same way.
    solidedit::scriptRun(object, &GuiMeshRoadEditorCtrl::setNodeWidth, argv[2].getFloat());
}

ConsoleMethod(GuiMeshRoadEditorCtrl, getNodeDepth, float, 2, 2, "")
{
    return solidedit::scriptValue(object, &GuiMeshRoadEditorCtrl::getNodeDepth, 0.0f);
}

ConsoleMethod(GuiMeshRoadEditorCtrl, setNodeDepth, void, 3, 3, "")
{
    solidedit::scriptRun(object, &GuiMeshRoadEditorCtrl::setNodeDepth, argv[2].getFloat());
}

ConsoleMethod(GuiMeshRoadEditorCtrl, getNodePosition, const char*, 2, 2, "")
{
    return solidedit::scriptPoint(object, &GuiMeshRoadEditorCtrl::getNodePosition);
}

ConsoleMethod(GuiMeshRoadEditorCtrl, setNodePosition, void, 3, 3, "")
{
    // A point arrives as one text argument, which the helper turns into the value for the setter.
    solidedit::scriptSetPoint(object, &GuiMeshRoadEditorCtrl::setNodePosition, argv[2].getText());
}

ConsoleMethod(GuiMeshRoadEditorCtrl, getNodeNormal, const char*, 2, 2, "")
{
    return solidedit::scriptPoint(object, &GuiMeshRoadEditorCtrl::getNodeNormal);
}

ConsoleMethod(GuiMeshRoadEditorCtrl, setNodeNormal, void, 3, 3, "")
{
    solidedit::scriptSetPoint(object, &GuiMeshRoadEditorCtrl::setNodeNormal, argv[2].getText());
}

ConsoleMethod(GuiMeshRoadEditorCtrl, regenerate, void, 2, 2, "")
{
    solidedit::scriptRun(object, &GuiMeshRoadEditorCtrl::regenerateSelected);
}

ConsoleMethod(GuiMeshRoadEditorCtrl, setSelectedRoad, void, 2, 3, "")
{
    GuiMeshRoadEditorCtrl* self = dynamic_cast<GuiMeshRoadEditorCtrl*>(object);
    if (!self)
        return;
    // With the argument left out or empty, the selection is cleared.
    const char* text = argc > 2 ? argv[2].getText() : "";
    if (!text || !*text)
    {
        self->setSelectedRoad(nullptr);
        return;
    }
    // A name or id that finds no MeshRoad leaves the current selection untouched, unlike empty
    // text.
    if (auto* road = dynamic_cast<MeshRoad*>(Sim::lookupObject(text)))
        self->setSelectedRoad(road);
}

ConsoleMethod(GuiMeshRoadEditorCtrl, getSelectedRoad, std::int32_t, 2, 2, "")
{
    GuiMeshRoadEditorCtrl* self = dynamic_cast<GuiMeshRoadEditorCtrl*>(object);
    MeshRoad* road = self ? self->getSelectedRoad() : nullptr;
    // Scripts get 0 both when nothing is selected and when the object isn't a mesh road editor.
    return road ? std::int32_t(road->getId()) : 0;
}


ConsoleMethod(GuiMeshRoadEditorCtrl, matchTerrainToRoad, void, 2, 2, "")
{
}
