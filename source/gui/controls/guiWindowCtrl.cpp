// The window control: its fields and its closing.
#include "gui/controls/guiWindowCtrl.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simObject.h"

namespace
{
constexpr const char* kGuiWindowCtrlDoc =
    "@brief A window with a title bar and an optional set of buttons.\n\n@ingroup GuiContainers";
} // namespace

ConcreteClassRep<GuiWindowCtrl> GuiWindowCtrl::sClassRep("GuiWindowCtrl", "TypeGuiWindowCtrl",
                                                         &GuiControl::sClassRep, "Gui Containers",
                                                         kGuiWindowCtrlDoc);
std::int32_t TypeGuiWindowCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiWindowCtrl> gTypeGuiWindowCtrlRef(&TypeGuiWindowCtrlRef, "TypeGuiWindowCtrlRef");

const EngineTypeInfo* GuiWindowCtrl::staticGetType()
{
    static EngineClassTypeInfo<GuiWindowCtrl, _Private::_ConcreteClassBase<GuiWindowCtrl>> sType(
        "GuiWindowCtrl", &EngineExportScope::root(), kGuiWindowCtrlDoc, GuiControl::staticGetType());
    return &sType;
}

const EngineTypeInfo* GuiWindowCtrl::getType() const
{
    return staticGetType();
}

void GuiWindowCtrl::registerFields()
{
    using C = GuiWindowCtrl;
    addTypedField("text", TypeRealString, fieldOffset(&C::mText), "Text label to display in titlebar.");
    addTypedField("resizeWidth", TypeBool, fieldOffset(&C::mResizeWidth),
                  "Whether the window can be resized horizontally.");
    addTypedField("resizeHeight", TypeBool, fieldOffset(&C::mResizeHeight),
                  "Whether the window can be resized vertically.");
    addTypedField("canMove", TypeBool, fieldOffset(&C::mCanMove),
                  "Whether the window can be moved by dragging its titlebar.");
    addTypedField("canClose", TypeBool, fieldOffset(&C::mCanClose),
                  "Whether the window has a close button.\n@see closeCommand");
    addTypedField("canMinimize", TypeBool, fieldOffset(&C::mCanMinimize),
                  "Whether the window has a minimize button.");
    addTypedField("canMaximize", TypeBool, fieldOffset(&C::mCanMaximize),
                  "Whether the window has a maximize button.");
    addTypedField("edgeSnap", TypeBool, fieldOffset(&C::mEdgeSnap),
                  "If true, the window will snap to the edges of other windows when moved close to them.");
    addTypedField("closeCommand", TypeRealString, fieldOffset(&C::mCloseCommand),
                  "Script code to execute when the window is closed.");
    Parent::registerFields();
}

void GuiWindowCtrl::close()
{
    SimObjectPtr<GuiWindowCtrl> self(this);
    if (!mCloseCommand.isEmpty())
    {
        Con::setVariableText("$ThisControl", String::format("%u", getId()).c_str());
        (void)Con::evaluateText(mCloseCommand.c_str());
    }
    if (self)
        setVisible(false);
}
