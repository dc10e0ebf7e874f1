/*
 * Supplies inspector rows that show a text given by their creator, and menu rows that offer the
 * datablocks of a set. A text row keeps its value in itself: writing stores the text and repaints
 * the label, and reading returns the stored text whatever the target index. A menu row asks the
 * virtual getSourceSet for its set when it is filled and drops members outside the wanted class.
 * The sound rows reuse that filling unchanged; they override just the set and tie themselves to a
 * console type at console start.
 */
#include "gui/editor/guiInspectorCustomField.h"

#include "console/console.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/dataBlock.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorLayout.h"
#include "sfx/sfxAmbience.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxEnvironment.h"
#include "sfx/sfxTrack.h"

INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorCustomField, GuiInspectorField,
                               "A control that allows to edit the custom properties (text) of one or more "
                               "SimObjects.");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorDatablockField, GuiInspectorTypeMenuBase,
                               "Custom field type for datablock enumeration.");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeSFXDescriptionName, GuiInspectorDatablockField,
                               "Inspector field type for SFXDescriptionName");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeSFXTrackName, GuiInspectorDatablockField,
                               "Inspector field type for SFXTrackName");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeSFXEnvironmentName, GuiInspectorDatablockField,
                               "Inspector field type for SFXEnvironment");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeSFXAmbienceName, GuiInspectorDatablockField,
                               "Inspector field type for SFXAmbience");

// ---- The custom row ----------------------------------------------------------------

bool GuiInspectorCustomField::onAdd()
{
    return Parent::onAdd();
}

void GuiInspectorCustomField::raiseFieldSelected()
{
    // The list takes plain C strings, so a caption or doc text without characters is passed as an
    // empty string, not as null. The doc text goes along as a third argument.
    if (mInspector)
        mInspector->raiseCallback("onFieldSelected", {mCaption.c_str() ? mCaption.c_str() : "", "TypeCaseString",
                                                      mCustomDoc.c_str() ? mCustomDoc.c_str() : ""});
}

// A text label, not an edit box, is what keeps the row read-only. If it can't be registered it is
// deleted here, and the caller gets null.
GuiControl* GuiInspectorCustomField::buildEditControl()
{
    auto* text = new GuiTextCtrl();
    text->setDataField(inspectorName("profile"), nullptr, "GuiInspectorTextEditProfile");
    if (!text->addToSim())
    {
        delete text;
        return nullptr;
    }
    return text;
}

void GuiInspectorCustomField::setValue(const char* text)
{
    // The cast also yields null while there is no edit control, so an early call does nothing;
    // showCurrentValue can show the stored text later.
    if (auto* shown = dynamic_cast<GuiTextCtrl*>(mEditControl))
        shown->setText(text);
}

void GuiInspectorCustomField::showCurrentValue()
{
    setValue(mCustomValue.c_str());
}

InternedString GuiInspectorCustomField::getIndexedFieldName()
{
    return StringTable::get().getEmptyName();
}

void GuiInspectorCustomField::writeValue(const char* text, bool callbacks)
{
    // Null is stored as empty text. The callbacks flag has no effect, since no target object
    // changes and there is nothing to undo.
    mCustomValue = text ? text : "";
    showCurrentValue();
}

const char* GuiInspectorCustomField::getData(std::int32_t index)
{
    return mCustomValue.c_str();
}

void GuiInspectorCustomField::setDocText(const char* text)
{
    mCustomDoc = StringTable::get().insert(text ? text : "", true);
}

void GuiInspectorCustomField::setTooltipText(const char* text)
{
    if (!mEditControl)
        return;
    mEditControl->setDataField(inspectorName("tooltipProfile"), nullptr, "GuiToolTipProfile");
    mEditControl->setDataField(inspectorName("hovertime"), nullptr, "1000");
    mEditControl->setDataField(inspectorName("tooltip"), nullptr, text ? text : "");
}

// ---- Datablock menus -----------------------------------------------------------------

GuiInspectorDatablockField::GuiInspectorDatablockField(const char* className)
{
    setClassName(className);
}

void GuiInspectorDatablockField::setClassName(const char* name)
{
    // Reset before the lookup, so a name that fails doesn't leave the previous class filtering the
    // menu.
    mDesiredClass = nullptr;
    if (!name || !*name)
        return;
    mDesiredClass = AbstractClassRep::lookupClass(name);
    if (!mDesiredClass)
        Con::errorLine("GuiInspectorDatablockField::setClassName - no class '%s' found!", name);
}

SimSet* GuiInspectorDatablockField::getSourceSet()
{
    return Sim::getDataBlockGroup();
}

void GuiInspectorDatablockField::fillMenu(GuiPopUpMenuCtrl* menu)
{
    const ColorI outside(80, 0, 0, 255);
    // Scheme 1 marks the entries whose object id lies outside the datablock id range; it is set up
    // before the entries below refer to it.
    menu->addScheme(1, outside, outside, outside);
    // The blank entry takes id 0 and lets the user choose no datablock, so the counter for real
    // entries starts at 1.
    menu->addEntry("", 0, 0);
    SimSet* set = getSourceSet();
    if (set)
    {
        std::int32_t id = 1;
        for (SimObject* member : *set)
        {
            if (!dynamic_cast<SimDataBlock*>(member))
                continue;
            if (mDesiredClass)
            {
                // Climbs from the member's own class to its ancestors, so a class derived from the
                // wanted one is accepted too. Reaching null means the wanted class is not in the
                // chain, and the member is skipped.
                AbstractClassRep* rep = member->getClassRep();
                while (rep && rep != mDesiredClass)
                    rep = rep->getParentClass();
                if (!rep)
                    continue;
            }
            const SimObjectId objectId = member->getId();
            const bool inGroupRange = objectId >= Sim::DataBlockObjectIdFirst && objectId <= Sim::DataBlockObjectIdLast;
            // The entry id is a running number over the listed members, not the object's id;
            // skipped members use up no number. With the second of three members filtered out, the
            // others get 1 and 2.
            menu->addEntry(member->getName().c_str(), id, inGroupRange ? 0 : 1);
            ++id;
        }
    }
    menu->sort();
}

// ---- Sound name menus ------------------------------------------------------------------

namespace
{
SimSet* soundSet(const char* name)
{
    // Null when no object has that name or it isn't a set; fillMenu then offers the blank entry
    // alone.
    return dynamic_cast<SimSet*>(Sim::lookupObject(name));
}
} // namespace

void GuiInspectorTypeSFXDescriptionName::consoleInit()
{
    Parent::consoleInit();
    // The row class is given as text, so the compiler won't notice if it stops matching the class
    // name.
    setInspectorClassOfType(TypeSFXDescriptionName, "GuiInspectorTypeSFXDescriptionName");
}

SimSet* GuiInspectorTypeSFXDescriptionName::getSourceSet()
{
    return soundSet("SFXDescriptionSet");
}

void GuiInspectorTypeSFXTrackName::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeSFXTrackName, "GuiInspectorTypeSFXTrackName");
}

SimSet* GuiInspectorTypeSFXTrackName::getSourceSet()
{
    return soundSet("SFXTrackSet");
}

void GuiInspectorTypeSFXEnvironmentName::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeSFXEnvironmentName, "GuiInspectorTypeSFXEnvironmentName");
}

SimSet* GuiInspectorTypeSFXEnvironmentName::getSourceSet()
{
    return soundSet("SFXEnvironmentSet");
}

void GuiInspectorTypeSFXAmbienceName::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeSFXAmbienceName, "GuiInspectorTypeSFXAmbienceName");
}

SimSet* GuiInspectorTypeSFXAmbienceName::getSourceSet()
{
    return soundSet("SFXAmbienceSet");
}
