// The pop-up menu editors: enumerations, GUI profiles, cubemaps, the game's
// item lists, sound parameters, states and sources, and the custom item
// list's trigger button.
#include <cstdio>
#include <string>

#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/strings/stringFunctions.h"
#include "gui/buttons/guiButtonCtrl.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorLayout.h"
#include "gui/editor/guiInspectorTypes.h"
#include "sfx/sfxParameter.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxState.h"

INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeMenuBase, GuiInspectorField, "Inspector field type for MenuBase");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeItemList, GuiInspectorTypeMenuBase, "Inspector field type for ItemList");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeCustomItemList, GuiInspectorTypeMenuBase,
                               "Inspector field type for CustomItemList");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeEnum, GuiInspectorTypeMenuBase, "Inspector field type for Enum");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeCubemapName, GuiInspectorTypeMenuBase,
                               "Inspector field type for Cubemap");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeGuiProfile, GuiInspectorTypeMenuBase,
                               "Inspector field type for GuiProfile");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeSFXParameterName, GuiInspectorTypeMenuBase,
                               "Inspector field type for SFXParameter");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeSFXStateName, GuiInspectorTypeMenuBase,
                               "Inspector field type for SFXState");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeSFXSourceName, GuiInspectorTypeMenuBase,
                               "Inspector field type for SFXSource");

namespace
{
// Gives null both when no object has the name and when the object found is not a set; dynamic_cast
// passes a null pointer through.
SimSet* namedSet(const char* name)
{
    return dynamic_cast<SimSet*>(Sim::lookupObject(name));
}

/// Visits the members of set depth-first, in pre-order, descending into
/// every member that descend accepts.
template <class Descend, class Visit>
void walk(SimSet* set, Descend&& descend, Visit&& visit)
{
    // A null set counts as empty, so callers can pass namedSet's result unchecked.
    if (!set)
        return;
    for (SimObject* member : *set)
    {
        // The member is visited before its own members. An object that sits in two of the walked
        // sets is visited once for each.
        visit(member);
        // The static_cast is unchecked, so descend may accept only objects that really are a
        // SimSet. Both callers ensure this with a dynamic_cast.
        if (descend(member))
            walk(static_cast<SimSet*>(member), descend, visit);
    }
}

// Null until setReader installs a function; names() then gives an empty list.
InspectorItemLists::Reader gItemListReader = nullptr;
} // namespace

InspectorItemLists::Reader InspectorItemLists::setReader(Reader reader)
{
    // The previous reader is handed back so that a caller can reinstall it later. Passing null
    // removes the reader.
    const Reader previous = gItemListReader;
    gItemListReader = reader;
    return previous;
}

std::vector<String> InspectorItemLists::names()
{
    return gItemListReader ? gItemListReader() : std::vector<String>{};
}

// ---- The menu base ---------------------------------------------------------------

GuiControl* GuiInspectorTypeMenuBase::buildEditControl()
{
    // The build shared by the menu rows: subclasses supply only their entries through fillMenu.
    // The custom item list replaces this method, as its control is a button.
    auto* menu = new GuiPopUpMenuCtrl();
    menu->setDataField(inspectorName("profile"), nullptr, "GuiPopUpMenuProfile");
    registerEdit(menu);
    // registerEdit's outcome is read from the control itself. A menu that was not added is deleted
    // here, and null tells the caller that there is no edit control.
    if (!menu->isProperlyAdded())
    {
        delete menu;
        return nullptr;
    }
    // Built after registration, since it needs the menu's id. Row 57 with menu 58 gets "57.apply(
    // 58.getText() );", so the entry's text is applied and not its id.
    char command[512];
    std::snprintf(command, sizeof command, "%d.apply( %d.getText() );", static_cast<int>(getId()),
                  static_cast<int>(menu->getId()));
    (void)menu->setFieldByName("Command", command);
    // The entries must be in place before findText looks for the current value.
    fillMenu(menu);
    const std::string value = getData(0);
    const std::int32_t id = menu->findText(value.c_str());
    // A value that matches no entry, such as one filtered out by fillMenu, is still shown as plain
    // text instead of leaving the menu blank.
    if (id == -1)
        (void)menu->setFieldByName("text", value.c_str());
    else
        menu->setSelected(id, false);
    return menu;
}

void GuiInspectorTypeMenuBase::setValue(const char* text)
{
    // The qualified call goes past any setText of the menu class to the text control's own. Unlike
    // the build, this does not look for a matching entry.
    if (auto* menu = dynamic_cast<GuiPopUpMenuCtrl*>(mEditControl))
        menu->GuiTextCtrl::setText(text);
}

// ---- Item lists --------------------------------------------------------------------

void GuiInspectorTypeItemList::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeItemlistName, "GuiInspectorTypeItemList");
}

void GuiInspectorTypeItemList::fillMenu(GuiPopUpMenuCtrl* menu)
{
    // The list is fetched anew for each menu. The ids are just positions in it, and the entries
    // keep the reader's order, as this menu is not sorted.
    const std::vector<String> names = InspectorItemLists::names();
    for (std::size_t i = 0; i < names.size(); ++i)
        menu->addEntry(names[i].c_str(), static_cast<std::int32_t>(i));
}

void GuiInspectorTypeCustomItemList::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeCustomItemList, "GuiInspectorTypeCustomItemList");
}

GuiControl* GuiInspectorTypeCustomItemList::buildEditControl()
{
    // The row shows a button in place of a menu and fills no entries.
    auto* button = new GuiButtonCtrl();
    mButton = button;
    (void)button->setFieldByName("profile", "GuiInspectorButtonProfile");
    (void)button->setFieldByName("tooltipprofile", "GuiToolTipProfile");
    (void)button->setFieldByName("hovertime", "1000");
    registerEdit(button);
    if (!button->isProperlyAdded())
    {
        delete button;
        return nullptr;
    }
    // The ids are known only now that the button is registered: row 57 with button 58 gets
    // "57.apply(58.getText());".
    char command[512];
    std::snprintf(command, sizeof command, "%d.apply(%d.getText());", static_cast<int>(getId()),
                  static_cast<int>(button->getId()));
    (void)button->setFieldByName("Command", command);
    button->setText("...");
    return button;
}

bool GuiInspectorTypeCustomItemList::layoutRects()
{
    // Both stay 0 without an inspector, because getDividerPixels is then not called to set them.
    std::int32_t dividerPos = 0;
    std::int32_t dividerMargin = 0;
    if (mInspector)
        mInspector->getDividerPixels(dividerPos, dividerMargin);
    const Point2I extent = getExtent();
    // With extent.x = 300, divider 100 and margin 4, the label is 300 - 100 - 4 = 196 wide and the
    // edit rectangle starts at 204 with width 100 - 4 - 29 = 67.
    mLabelRect = RectI(0, 0, extent.x - dividerPos - dividerMargin, extent.y);
    mEditRect = RectI(extent.x - dividerPos + dividerMargin, 1, dividerPos - dividerMargin - 29, extent.y);
    GuiButtonCtrl* button = mButton.getPointer();
    if (!button)
        return false;
    // The button takes the whole value column, not mEditRect: in the same example it starts at 204
    // and is 96 wide, reaching the right edge.
    return button->resize(Point2I(extent.x - dividerPos + dividerMargin, 1),
                          Point2I(dividerPos - dividerMargin, extent.y));
}

// ---- Enumerations -------------------------------------------------------------------

void GuiInspectorTypeEnum::consoleInit()
{
    Parent::consoleInit();
    // Registers for the enum kind and not for a single type, so one row class serves enumerations
    // in general.
    setInspectorClassOfKind(EngineTypeKindEnum, "GuiInspectorTypeEnum");
}

void GuiInspectorTypeEnum::fillMenu(GuiPopUpMenuCtrl* menu)
{
    // Without a table the menu stays empty, and the base build shows the current value as plain
    // text.
    const EnumTable* table = inspectorFieldTable(mField);
    if (!table)
        return;
    // Each entry's id is the enumerator's integer and not its position, so the sort below does not
    // affect it.
    for (std::uint32_t i = 0; i < table->getNumValues(); ++i)
        menu->addEntry((*table)[i].getName(), (*table)[i].getInt());
    menu->sort();
}

// ---- Cubemaps and GUI profiles ----------------------------------------------------------

void GuiInspectorTypeCubemapName::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeCubemapName, "GuiInspectorTypeCubemapName");
}

void GuiInspectorTypeCubemapName::fillMenu(GuiPopUpMenuCtrl* menu)
{
    // Starts at the root group and descends into groups only, not into plain sets.
    walk(
        Sim::getRootGroup(), [](SimObject* member) { return dynamic_cast<SimGroup*>(member) != nullptr; },
        [&](SimObject* member) {
            // The test is on the class name's text, ignoring case, so this code needs no
            // definition of the class. An object that reports another class name is left out.
            if (strcasecmp(member->getClassName(), "CubemapData") == 0)
                menu->addEntry(member->getName().c_str(), 0);
        });
    menu->sort();
}

void GuiInspectorTypeGuiProfile::consoleInit()
{
    Parent::consoleInit();
    // The type id comes from the class's own ConcreteClassRep, where the other rows use a named
    // Type constant.
    setInspectorClassOfType(ConcreteClassRep<GuiControlProfile>::getTypeId(), "GuiInspectorTypeGuiProfile");
}

void GuiInspectorTypeGuiProfile::fillMenu(GuiPopUpMenuCtrl* menu)
{
    // Read each time a menu is filled, so a changed preference shows in menus built afterwards. It
    // counts as false when unset.
    const bool showEditor = Con::getVariableBool("$pref::GuiEditor::showEditorProfiles", false);
    walk(
        namedSet("GuiDataGroup"), [](SimObject* member) { return dynamic_cast<SimSet*>(member) != nullptr; },
        [&](SimObject* member) {
            // Sets met on the way are visited too, and the cast drops them and other objects that
            // are not profiles. The category is compared without regard to case, so "editor" is
            // hidden as well.
            auto* profile = dynamic_cast<GuiControlProfile*>(member);
            if (profile && (showEditor || strcasecmp(profile->mCategory.c_str(), "Editor") != 0))
                menu->addEntry(profile->getName().c_str(), static_cast<std::int32_t>(profile->getId()));
        });
    menu->sort();
}

// ---- Sound parameters, states and sources --------------------------------------------------

void GuiInspectorTypeSFXParameterName::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeSFXParameterName, "GuiInspectorTypeSFXParameterName");
}

void GuiInspectorTypeSFXParameterName::fillMenu(GuiPopUpMenuCtrl* menu)
{
    // Only direct members are listed, and nothing is added if the set is missing. Parameters
    // appear under their internal name, whereas states and sources use the object name.
    if (SimSet* set = namedSet("SFXParameterGroup"))
        for (SimObject* member : *set)
            if (dynamic_cast<SFXParameter*>(member))
                menu->addEntry(member->getInternalName().c_str(), static_cast<std::int32_t>(member->getId()));
    menu->sort();
}

void GuiInspectorTypeSFXStateName::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeSFXStateName, "GuiInspectorTypeSFXStateName");
}

void GuiInspectorTypeSFXStateName::fillMenu(GuiPopUpMenuCtrl* menu)
{
    // The blank entry lets the user choose no state. It is added before the set is looked up, so
    // it is there even when the set does not exist.
    menu->addEntry("", 0);
    if (SimSet* set = namedSet("SFXStateSet"))
        for (SimObject* member : *set)
            if (dynamic_cast<SFXState*>(member))
                menu->addEntry(member->getName().c_str(), static_cast<std::int32_t>(member->getId()));
    menu->sort();
}

void GuiInspectorTypeSFXSourceName::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeSFXSourceName, "GuiInspectorTypeSFXSourceName");
}

void GuiInspectorTypeSFXSourceName::fillMenu(GuiPopUpMenuCtrl* menu)
{
    menu->addEntry("", 0);
    // Sources without a name are skipped, since they would look just like the blank entry. The
    // null test comes before the one that reads the first character.
    if (SimSet* set = namedSet("SFXSourceSet"))
        for (SimObject* member : *set)
            if (dynamic_cast<SFXSource*>(member) && !member->getName().isNull() && *member->getName().c_str())
                menu->addEntry(member->getName().c_str(), static_cast<std::int32_t>(member->getId()));
    menu->sort();
}
