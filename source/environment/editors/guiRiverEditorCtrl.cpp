// The river editor's data, lifecycle, the walls' render hook and its script
// methods.
#include "environment/editors/guiRiverEditorCtrl.h"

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
#include "scene/sceneManager.h"

namespace
{
constexpr const char* kRiverEditorDoc = "@brief GUI tool that makes up the River Editor\n\nEditor use only.\n\n@internal";
} // namespace

// The parent named here is EditTSCtrl, although the C++ base is the SolidNodeEditorCtrl template.
// The template has no rep in this chain, so registerFields and staticGetType name EditTSCtrl as
// well, and the three must stay in step.
ConcreteClassRep<GuiRiverEditorCtrl> GuiRiverEditorCtrl::sClassRep("GuiRiverEditorCtrl",
                                                                         "TypeGuiRiverEditorCtrl",
                                                                         &EditTSCtrl::sClassRep, "Gui Editor",
                                                                         kRiverEditorDoc);
// The -1 is a constant initialiser, so it is in place before any constructor runs. The type object
// below is handed this variable's address and cannot have a value it writes there overwritten
// later by start-up.
std::int32_t TypeGuiRiverEditorCtrlRef = -1;

namespace
{
SimObjectRefConsoleBaseType<GuiRiverEditorCtrl> gTypeGuiRiverEditorCtrlRef(&TypeGuiRiverEditorCtrlRef,
                                                                           "TypeGuiRiverEditorCtrlRef");
} // namespace

// The type info is a function-local static, built on the first call and shared by later ones.
// Building it calls EditTSCtrl::staticGetType(), so the parent's info exists first, whatever order
// the source files initialise in.
const EngineTypeInfo* GuiRiverEditorCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiRiverEditorCtrl, _Private::_ConcreteClassBase<GuiRiverEditorCtrl>>>
        sType("GuiRiverEditorCtrl", &EngineExportScope::root(), kRiverEditorDoc, EditTSCtrl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiRiverEditorCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiRiverEditorCtrl);

// Chains to EditTSCtrl directly instead of through Parent, matching the parent given to sClassRep.
void GuiRiverEditorCtrl::registerFields()
{
    addSharedFields<GuiRiverEditorCtrl>();
    EditTSCtrl::registerFields();
}

GuiRiverEditorCtrl::GuiRiverEditorCtrl() = default;

// Covers an editor destroyed while still subscribed. The delegate holds a plain pointer to this
// object, so leaving it in the signal would have the next scene render call into freed memory.
// After a normal onRemove the flag is false and nothing happens here.
GuiRiverEditorCtrl::~GuiRiverEditorCtrl()
{
    if (mSubscribed)
        SceneManager::getPreRenderSignal().removeDelegate(
            SceneManager::RenderSignal::DelegateSig::fromMethod<&GuiRiverEditorCtrl::beforeSceneRender>(this));
}

// Subscribes only once the parent has accepted the object. If the parent fails, mSubscribed keeps
// its initial false and neither onRemove nor the destructor tries to remove a delegate that was
// never added.
bool GuiRiverEditorCtrl::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The mouse code searches this set for rivers to pick and hover, so the editor finds server
    // objects, not client ghosts.
    mObjectSet = River::getServerSet();
    mDepthOffStateBlock = solidedit::editorStateBlock(false);
    mDepthOnStateBlock = solidedit::editorStateBlock(true);
    SceneManager::getPreRenderSignal().subscribe(
        SceneManager::RenderSignal::DelegateSig::fromMethod<&GuiRiverEditorCtrl::beforeSceneRender>(this), 0.5f);
    // Must follow the subscribe call: this flag is the only record that the delegate has to be
    // removed.
    mSubscribed = true;
    return true;
}

void GuiRiverEditorCtrl::onRemove()
{
    if (mSubscribed)
        SceneManager::getPreRenderSignal().removeDelegate(
            SceneManager::RenderSignal::DelegateSig::fromMethod<&GuiRiverEditorCtrl::beforeSceneRender>(this));
    // Cleared so that the destructor does not remove the delegate a second time.
    mSubscribed = false;
    Parent::onRemove();
}

// ---- Script methods ---------------------------------------------------------------------

ConsoleMethod(GuiRiverEditorCtrl, deleteNode, void, 2, 2, "deleteNode()")
{
    solidedit::scriptRun(object, &GuiRiverEditorCtrl::deleteSelectedNode);
}

ConsoleMethod(GuiRiverEditorCtrl, getMode, const char*, 2, 2, "")
{
    // The mode text is copied to script scratch memory, so the returned pointer does not depend on
    // the editor's own string.
    return Con::copyToScratchText(solidedit::scriptValue(object, &GuiRiverEditorCtrl::getModeText, ""));
}

ConsoleMethod(GuiRiverEditorCtrl, setMode, void, 3, 3, "setMode( String mode )")
{
    // Script argument counts include the method name and the object, so a count of 3 means one
    // real argument, found at argv[2].
    solidedit::scriptRun(object, &GuiRiverEditorCtrl::setModeText, argv[2].getText());
}

ConsoleMethod(GuiRiverEditorCtrl, getNodeWidth, float, 2, 2, "")
{
    return solidedit::scriptValue(object, &GuiRiverEditorCtrl::getNodeWidth, 0.0f);
}

ConsoleMethod(GuiRiverEditorCtrl, setNodeWidth, void, 3, 3, "")
{
    solidedit::scriptRun(object, &GuiRiverEditorCtrl::setNodeWidth, argv[2].getFloat());
}

ConsoleMethod(GuiRiverEditorCtrl, getNodeDepth, float, 2, 2, "")
{
    return solidedit::scriptValue(object, &GuiRiverEditorCtrl::getNodeDepth, 0.0f);
}

ConsoleMethod(GuiRiverEditorCtrl, setNodeDepth, void, 3, 3, "")
{
    solidedit::scriptRun(object, &GuiRiverEditorCtrl::setNodeDepth, argv[2].getFloat());
}

ConsoleMethod(GuiRiverEditorCtrl, getNodePosition, const char*, 2, 2, "")
{
    return solidedit::scriptPoint(object, &GuiRiverEditorCtrl::getNodePosition);
}

ConsoleMethod(GuiRiverEditorCtrl, setNodePosition, void, 3, 3, "")
{
    solidedit::scriptSetPoint(object, &GuiRiverEditorCtrl::setNodePosition, argv[2].getText());
}

ConsoleMethod(GuiRiverEditorCtrl, getNodeNormal, const char*, 2, 2, "")
{
    return solidedit::scriptPoint(object, &GuiRiverEditorCtrl::getNodeNormal);
}

ConsoleMethod(GuiRiverEditorCtrl, setNodeNormal, void, 3, 3, "")
{
    solidedit::scriptSetPoint(object, &GuiRiverEditorCtrl::setNodeNormal, argv[2].getText());
}

ConsoleMethod(GuiRiverEditorCtrl, regenerate, void, 2, 2, "")
{
    solidedit::scriptRun(object, &GuiRiverEditorCtrl::regenerateSelected);
}

// Called with no argument or an empty one, this clears the selection. A name or id that does not
// resolve to a River leaves the present selection alone.
ConsoleMethod(GuiRiverEditorCtrl, setSelectedRiver, void, 2, 3, "")
{
    GuiRiverEditorCtrl* self = dynamic_cast<GuiRiverEditorCtrl*>(object);
    if (!self)
        return;
    // The argument is optional, so argv[2] may be read only when argc is above 2.
    const char* text = argc > 2 ? argv[2].getText() : "";
    if (!text || !*text)
    {
        self->setSelectedRiver(nullptr);
        return;
    }
    // The cast yields null both for a failed lookup and for an object of another class, so one
    // test covers the two.
    if (auto* river = dynamic_cast<River*>(Sim::lookupObject(text)))
        self->setSelectedRiver(river);
}

// Returns the river's id, or 0 when no river is selected or the object is not a river editor.
ConsoleMethod(GuiRiverEditorCtrl, getSelectedRiver, std::int32_t, 2, 2, "")
{
    GuiRiverEditorCtrl* self = dynamic_cast<GuiRiverEditorCtrl*>(object);
    River* river = self ? self->getSelectedRiver() : nullptr;
    return river ? std::int32_t(river->getId()) : 0;
}

