/*
 * Lists script globals as editable text rows inside an inspector. loadVars drops the old groups
 * and puts in one new group that carries the search pattern; inspectGroup then turns the matching
 * names into rows. A row's onAdd builds a text edit whose commands hand the edit's text to the
 * row's apply, while writeValue stores text in the global and reads it back for display. Rows keep
 * no value of their own: getData asks the console by caption on each call.
 */
#include "gui/editor/guiVariableInspector.h"

#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/strings/stringTable.h"
#include "gui/controls/guiStackCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/editor/guiInspectorTypes.h"

namespace
{
InternedString internVariableName(const char* text)
{
    return StringTable::get().insert(text);
}

/// Sets a declared field of the control's class through its console type;
/// a class without that field keeps nothing.
void setDeclaredField(SimObject* object, const char* fieldName, const char* value)
{
    const InternedString name = internVariableName(fieldName);
    AbstractClassRep* rep = object->getClassRep();
    if (!rep || !rep->lookupField(name))
        return;
    object->setDataField(name, nullptr, value);
}

// A null caption and an empty one both mean that the row names no variable; reading then yields
// empty text and writing does nothing.
bool hasCaption(InternedString caption)
{
    return !caption.isNull() && *caption.c_str();
}
} // namespace

INSPECTOR_CLASS_IMPLEMENT(GuiVariableInspector, GuiInspector,
                         "@brief GUI dedicated to variable viewing/manipulation\n\nMostly used in console system, "
                         "internal use only.\n\n@internal");
INSPECTOR_CLASS_IMPLEMENT(GuiInspectorVariableGroup, GuiInspectorGroup,
                         "@brief Inspector support for variable groups in a GuiVariableInspector.\n\nEditor use "
                         "only.\n\n@internal");
INSPECTOR_CLASS_IMPLEMENT(GuiInspectorVariableField, GuiInspectorField,
                         "@brief Inspector support for variables in a GuiVariableInspector.\n\nEditor use "
                         "only.\n\n@internal");

// ---- The inspector --------------------------------------------------------------------------

void GuiVariableInspector::loadVars(String searchString)
{
    deleteGroups();
    auto* group = new GuiInspectorVariableGroup("Global Variables", this);
    group->setDataField(internVariableName("clickCollapse"), nullptr, "0");
    group->setDataField(internVariableName("hideHeader"), nullptr, "1");
    // inspectGroup reads the pattern, so it is stored before the group is registered and adopted.
    group->setSearchString(searchString);
    (void)group->addToSim();
    adoptGroup(group);
}

ConsoleMethod(GuiVariableInspector, loadVars, void, 3, 3, "loadVars( searchString )")
{
    static_cast<GuiVariableInspector*>(object)->loadVars(String(argv[2].getText()));
}

// ---- The group ------------------------------------------------------------------------------

bool GuiInspectorVariableGroup::inspectGroup()
{
    if (!mStack)
        return false;
    // Frozen while rows come and go, so the stack is laid out once at the end rather than per row.
    // An early return added below must unfreeze it first.
    mStack->freeze(true);
    clearStack();

    Vector<String> names;
    (void)gEvalState.getGlobals().collectMatchingNames(mSearchString.c_str(), &names);
    for (const String& variable : names)
    {
        auto* field = new GuiInspectorVariableField();
        // init and bindField come before addToSim: onAdd refuses a row without an inspector and
        // reads the first value through the caption.
        field->init(mParent.getPointer(), this);
        field->bindField(nullptr, internVariableName(variable.c_str()), nullptr);
        if (!field->addToSim())
        {
            // A row that fails to register is still owned here, so it is deleted and the remaining
            // names go on.
            delete field;
            continue;
        }
        addField(field);
    }

    mStack->freeze(false);
    mStack->updateStack();
    sizeToContents();
    invalidate();
    return true;
}

// ---- The rows -------------------------------------------------------------------------------

bool GuiInspectorVariableField::onAdd()
{
    if (!mInspector)
    {
        Con::errorLine("GuiInspectorVariableField::onAdd - Fail - No inspector");
        return false;
    }
    chooseRowProfile();
    // Calls GuiControl::onAdd directly and so bypasses GuiInspectorField::onAdd; this row makes
    // its own edit control.
    if (!GuiControl::onAdd())
        return false;

    auto* edit = new GuiTextEditCtrl();
    edit->setDataField(internVariableName("profile"), nullptr, "GuiInspectorTextEditProfile");
    (void)edit->addToSim();
    // With row id 2001 and edit id 2002 the text is "2001.apply(2002.getText());". The edit is
    // registered first because its id goes in here. Two ids and the fixed text stay far below 512
    // characters.
    char command[512];
    std::snprintf(command, sizeof command, "%d.apply(%d.getText());", static_cast<int>(getId()),
                  static_cast<int>(edit->getId()));
    setDeclaredField(edit, "AltCommand", command);
    setDeclaredField(edit, "Validate", command);

    mEditControl = edit;
    setBounds(RectI(0, 0, 100, 18));
    addObject(edit);
    layoutRects();
    showCurrentValue();
    return true;
}

void GuiInspectorVariableField::showCurrentValue()
{
    if (hasCaption(mCaption))
        setValue(getData(0));
}

void GuiInspectorVariableField::writeValue(const char* text, bool)
{
    if (!hasCaption(mCaption))
        return;
    Con::setVariableText(mCaption.c_str(), text ? text : "");
    // Reading back shows what the console now holds, which need not be the text typed.
    showCurrentValue();
}

const char* GuiInspectorVariableField::getData(std::int32_t)
{
    if (!hasCaption(mCaption))
        return "";
    // An object field path takes precedence over a plain global. The existence check below it lets
    // an unknown name give empty text.
    if (const char* fieldText = Con::getObjectFieldPathText(mCaption.c_str()))
        return fieldText;
    return Con::findGlobalVariable(mCaption.c_str()) ? Con::getVariableText(mCaption.c_str()) : "";
}
