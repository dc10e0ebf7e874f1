/*
 * Shows and edits the dynamic fields of the inspected objects: a group builds one row for each
 * field name that all targets share, and a row offers a rename box, a value control and a remove
 * button. The controls act through script commands that address the row or group by object id,
 * ending in writeValue, renameField or inspectGroup. Edits run over every live target and tell the
 * inspector's script callbacks, with a compound step around them when there are several targets.
 * Those callbacks can delete the targets, the row or the inspector, so the loops hold weak
 * references and test them again after each call out.
 */
#include "gui/editor/guiInspectorDynamicField.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/strings/stringFunctions.h"
#include "core/strings/stringTable.h"
#include "gui/buttons/guiBitmapButtonCtrl.h"
#include "gui/containers/guiRolloutCtrl.h"
#include "gui/controls/guiStackCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/editor/guiInspector.h"

INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorDynamicField, GuiInspectorField,
                               "Custom field type for dynamic variable modification on SimObjects.");

INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorDynamicGroup, GuiInspectorGroup,
                               "Used to inspect an object's FieldDictionary (dynamic fields) instead of regular "
                               "persistent fields.");

namespace
{
constexpr const char* kGroupCaption = "Dynamic Fields";
constexpr const char* kButtonProfile = "InspectorDynamicFieldButton";

InternedString internDynamicName(const char* text)
{
    return StringTable::get().insert(text);
}

void setDynamicControlField(SimObject* object, const char* name, const char* value)
{
    object->setDataField(internDynamicName(name), nullptr, value);
}

void useDynamicButtonProfile(GuiControl* button)
{
    // When no profile of that name is found, the button keeps the one it has.
    if (auto* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject(kButtonProfile)))
        button->assignProfile(profile);
}

std::string dynamicIdText(const SimObject* object)
{
    return std::to_string(object->getId());
}

/// The inspected objects, held weakly: a callback may delete any of them.
Vector<WeakRefPtr<SimObject>> dynamicTargets(GuiInspector* inspector)
{
    Vector<WeakRefPtr<SimObject>> targets;
    // A target that is already gone still takes a slot, as a null reference. The size of the list
    // is therefore the inspector's target count, and the loops must test each entry.
    for (std::int32_t i = 0; i < inspector->getTargetCount(); ++i)
        targets.push_back(WeakRefPtr<SimObject>(inspector->getTarget(i)));
    return targets;
}
} // namespace

// ---- A row --------------------------------------------------------------------------------

GuiInspectorDynamicField::GuiInspectorDynamicField() = default;

GuiInspectorDynamicField::GuiInspectorDynamicField(GuiInspector* inspector, GuiInspectorGroup* parent,
                                                   InternedString fieldName)
    : mFieldName(fieldName)
{
    // These members belong to the base class, so they can't go in the initializer list. The
    // inspector must be set before registration, because onAdd asks it for the first target.
    mInspector = inspector;
    mParent = parent;
    setBounds(RectI(0, 0, 100, 20));
}

GuiInspectorDynamicField::~GuiInspectorDynamicField() = default;

GuiTextEditCtrl* GuiInspectorDynamicField::getRenameEdit() const
{
    return mRenameEdit.getPointer();
}

bool GuiInspectorDynamicField::isFieldName(const char* name)
{
    // Letters, digits and underscores are accepted, but not a leading digit: "speed_2" passes,
    // while "2speed", "max speed", an empty name and null fail. The casts to unsigned char matter,
    // as the character tests are undefined for negative values.
    if (!name || !*name || std::isdigit(static_cast<unsigned char>(*name)))
        return false;
    for (const char* c = name; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_')
            return false;
    return true;
}

bool GuiInspectorDynamicField::onAdd()
{
    // The base goes first: the code below relies on its edit control, its layout rectangles and
    // this row's id.
    if (!Parent::onAdd())
        return false;

    auto* rename = new GuiTextEditCtrl();
    setDynamicControlField(rename, "profile", "GuiInspectorDynamicFieldProfile");
    SimObject* first = mInspector->getTarget(0);
    char name[512];
    // The name combines class, first target and field. For target 1234 and field speed it reads
    // IE_GuiTextEditCtrl_1234_speed_Rename; without a live target the number is 0.
    std::snprintf(name, sizeof name, "IE_%s_%d_%s_Rename", rename->getClassName(),
                  first ? static_cast<int>(first->getId()) : 0, getIndexedFieldName().c_str());
    rename->assignName(name);
    (void)rename->addToSim();
    rename->setText(getIndexedFieldName().c_str());
    char validate[1024];
    // Built after the box is registered, because it needs the box's id. With box 2001 in row 2000
    // the script calls 2000.renameField(2001.getText()), but only when the text isn't empty, so
    // clearing the box never starts a rename.
    std::snprintf(validate, sizeof validate, "if( %d.getText() !$= \"\" ) %d.renameField(%d.getText());",
                  static_cast<int>(rename->getId()), static_cast<int>(getId()), static_cast<int>(rename->getId()));
    setDynamicControlField(rename, "validate", validate);
    addObject(rename);
    (void)rename->resize(mLabelRect.point, mLabelRect.extent);
    mRenameEdit = rename;

    if (mEditControl)
        (void)mEditControl->resize(mValueArea.point, mValueArea.extent);
    // The rename box fills the caption column and shows the name itself, so the caption is left
    // blank.
    mCaption = StringTable::get().getEmptyName();

    auto* remove = new GuiBitmapButtonCtrl();
    useDynamicButtonProfile(remove);
    setDynamicControlField(remove, "Bitmap", "tools/gui/images/iconDelete");
    setDynamicControlField(remove, "Text", "X");
    // Must be assigned before setRemoveCommand, which returns at once while there is no button.
    mRemoveButton = remove;
    setRemoveCommand();
    setDynamicControlField(remove, "horizSizing", "left");
    setDynamicControlField(remove, "vertSizing", "center");
    remove->setBounds(RectI(getExtent().x - 20, 2, 16, 16));
    (void)remove->addToSim();
    addObject(remove);
    return true;
}

// Removal is a write of empty text followed by a rebuild of the group. For row 2000 in group 1990
// the command is 2000.apply("");1990.schedule(1,"inspectGroup"); the rebuild is scheduled instead
// of called, since it clears the stack that holds the very button whose command is running.
void GuiInspectorDynamicField::setRemoveCommand()
{
    if (!mRemoveButton)
        return;
    char command[1024];
    std::snprintf(command, sizeof command, "%d.apply(\"\");%d.schedule(1,\"inspectGroup\");",
                  static_cast<int>(getId()), mParent ? static_cast<int>(mParent->getId()) : 0);
    setDynamicControlField(mRemoveButton, "Command", command);
}

void GuiInspectorDynamicField::raiseFieldSelected()
{
    if (!mInspector)
        return;
    const char* typeName = "TypeDynamicField";
    SimObject* first = mInspector->getTarget(0);
    SimFieldDictionary* dictionary = first ? first->getFieldDictionary() : nullptr;
    // The type is looked up on the first target alone. With no such target, no entry or an entry
    // without a type, the generic name chosen above stands.
    SimFieldDictionary::Entry* entry = dictionary && !mFieldName.isNull() ? dictionary->findDynamicField(mFieldName)
                                                                          : nullptr;
    if (entry && entry->type)
        typeName = entry->type->getTypeName().c_str();
    mInspector->raiseCallback("onFieldSelected", {getIndexedFieldName().c_str(), typeName});
}

InternedString GuiInspectorDynamicField::getIndexedFieldName()
{
    return mFieldName.isNull() ? StringTable::get().getEmptyName() : mFieldName;
}

const char* GuiInspectorDynamicField::getData(std::int32_t index)
{
    // Missing fields, vanished targets and indexes out of range all read as empty text, so callers
    // never receive null.
    if (mFieldName.isNull() || !mInspector || index < 0 || index >= mInspector->getTargetCount())
        return "";
    SimObject* target = mInspector->getTarget(index);
    const char* value = target ? target->getDataField(mFieldName, nullptr) : nullptr;
    return value ? value : "";
}

// Writes one value to every live target, where empty text means that the field is removed. Without
// callbacks the values are still written, but the script side hears nothing and no compound step
// is opened.
void GuiInspectorDynamicField::writeValue(const char* text, bool callbacks)
{
    if (mFieldName.isNull() || !mInspector)
        return;
    // The text may live in a script buffer the callbacks reuse.
    const std::string value = text ? text : "";
    // Copied out of the row, because a callback may delete the row while the loop still needs the
    // name.
    const InternedString fieldName = mFieldName;
    WeakRefPtr<GuiInspectorDynamicField> self(this);
    WeakRefPtr<GuiInspector> inspector(mInspector);
    const Vector<WeakRefPtr<SimObject>> targets = dynamicTargets(mInspector);
    // A target that already holds the value is skipped, but the compound step stands round them all.
    const bool compound = callbacks && targets.size() > 1;
    if (compound)
        inspector->raiseCallback("beginCompoundUndo");
    for (const WeakRefPtr<SimObject>& ref : targets)
    {
        SimObject* target = ref.getPointer();
        if (!target)
            continue;
        // Old and new are compared as text. If three targets hold 1, 2 and 2 and the new value is
        // 2, only the first is prepared, announced and written.
        const char* current = target->getDataField(fieldName, nullptr);
        const std::string old = current ? current : "";
        if (old == value)
            continue;
        target->inspectPreApply();
        // Both references are tested again, as inspectPreApply may itself have run code that
        // deleted something.
        if (callbacks && inspector.getPointer() && ref.getPointer())
        {
            // Raised before the write, so a listener that reads the target still finds the old
            // value there. Empty text is reported as a removal instead of a change.
            const std::string id = dynamicIdText(target);
            if (!value.empty())
                inspector->raiseCallback("onInspectorFieldModified",
                                         {id.c_str(), fieldName.c_str(), old.c_str(), value.c_str()});
            else
                inspector->raiseCallback("onFieldRemoved", {id.c_str(), fieldName.c_str()});
        }
        // Fetched afresh, since the callback may have deleted the target. A lost inspector doesn't
        // stop the write.
        if (SimObject* live = ref.getPointer())
        {
            live->setDataField(fieldName, nullptr, value.c_str());
            live->inspectPostApply();
        }
    }
    if (compound && inspector.getPointer())
        inspector->raiseCallback("endCompoundUndo");
    // Repainting touches this row and reads through its inspector, so both must have survived the
    // callbacks.
    if (self.getPointer() && inspector.getPointer())
        showCurrentValue();
}

bool GuiInspectorDynamicField::layoutRects()
{
    std::int32_t dividerPos = 0;
    std::int32_t dividerMargin = 0;
    if (mInspector)
        mInspector->getDividerPixels(dividerPos, dividerMargin);
    const Point2I extent = getExtent();
    // Lays the columns out from the right edge. In a row 300 wide and 20 high with divider 105 and
    // margin 5, the label covers x 0 to 190, the edit column starts at 200 and is 100 wide, the
    // value control gets the first 80 of that, and the remove button sits at 280, in the 20 pixels
    // kept free.
    mEditRect = RectI(extent.x - dividerPos + dividerMargin, 1, dividerPos - dividerMargin, extent.y - 1);
    mLabelRect = RectI(0, 0, extent.x - dividerPos - dividerMargin, extent.y);
    mValueArea = RectI(mEditRect.point, Point2I(dividerPos - dividerMargin - 20, extent.y - 1));
    mRemoveRect = RectI(extent.x - 20, 2, 16, extent.y - 4);

    GuiTextEditCtrl* rename = mRenameEdit.getPointer();
    // Before onAdd has made the rename box the rectangles are worked out but no control is moved,
    // and the result is false.
    if (!rename)
        return false;
    bool changed = rename->resize(mLabelRect.point, mLabelRect.extent);
    // The compound assignment always evaluates its right side, so each control is resized even
    // when an earlier one has already reported a change.
    if (mEditControl)
        changed |= mEditControl->resize(mValueArea.point, mValueArea.extent);
    if (mRemoveButton)
        changed |= mRemoveButton->resize(Point2I(extent.x - 20, 2), Point2I(16, 16));
    return changed;
}

// Moves the value from the old name to the new one on each target, then points this row at the new
// name. The rename box's script calls it, and a refused name puts the old one back in the box.
void GuiInspectorDynamicField::renameField(const char* newNameText)
{
    // Null turns into the empty name, which the name check below rejects.
    const InternedString newName = internDynamicName(newNameText ? newNameText : "");
    if (mFieldName.isNull() || !mParent || !mEditControl || !mInspector)
    {
        Con::warnLine("GuiInspectorDynamicField::renameField - No target object or dynamic field data found!");
        return;
    }
    if (!isFieldName(newName.c_str()))
    {
        Con::warnLine("GuiInspectorDynamicField::renameField - Invalid field name specified!");
        if (GuiTextEditCtrl* rename = mRenameEdit.getPointer())
            rename->setText(mFieldName.c_str());
        return;
    }
    // Names are compared without case, so changing Speed to speed counts as no rename and leaves
    // the targets alone.
    if (strcasecmp(newName.c_str(), mFieldName.c_str()) == 0)
        return;
    if (!dynamic_cast<GuiInspectorDynamicGroup*>(mParent))
    {
        Con::warnLine("GuiInspectorDynamicField::renameField - Unable to locate GuiInspectorDynamicGroup parent!");
        return;
    }

    // Kept apart from mFieldName, which takes the new name at the first success while later
    // targets still have to be read and cleared under the old one.
    const InternedString oldName = getIndexedFieldName();
    WeakRefPtr<GuiInspectorDynamicField> self(this);
    WeakRefPtr<GuiInspector> inspector(mInspector);
    const Vector<WeakRefPtr<SimObject>> targets = dynamicTargets(mInspector);
    const bool compound = targets.size() > 1;
    if (compound)
        inspector->raiseCallback("onBeginCompoundEdit");
    bool found = false;
    for (const WeakRefPtr<SimObject>& ref : targets)
    {
        SimObject* target = ref.getPointer();
        // Once the row or the inspector is gone, the remaining targets are passed over without
        // being changed.
        if (!target || !self.getPointer() || !inspector.getPointer())
            continue;
        const std::string id = dynamicIdText(target);
        // A name already in use is refused for this target alone; the others are still tried. A
        // script handler is asked only when there is a single target and the inspector defines
        // one; otherwise an error line is written.
        if (target->isField(newName))
        {
            if (targets.size() == 1 && inspector->isMethod("onFieldRenameAlreadyDefined"))
                inspector->raiseCallback("onFieldRenameAlreadyDefined", {id.c_str(), oldName.c_str(), newName.c_str()});
            else
                Con::errorLine("GuiInspectorDynamicField::renameField - field '%s' is already defined on %i:%s (%s)",
                               newName.c_str(), static_cast<int>(target->getId()), target->getClassName(),
                               target->getName() ? target->getName() : "");
            // The handler may have deleted this row, so the row is tested before its member is
            // read.
            if (self.getPointer())
                if (GuiTextEditCtrl* rename = mRenameEdit.getPointer())
                    rename->setText(oldName.c_str());
            continue;
        }
        const char* current = target->getDataField(oldName, nullptr);
        // Copied before the old field is cleared, because the returned pointer may refer to the
        // storage that the next step empties.
        const std::string value = current ? current : "";
        target->setDataField(oldName, nullptr, "");
        target->setDataField(newName, nullptr, value.c_str());
        // Raised after the change, unlike the callbacks of writeValue: here the target already
        // carries the new name.
        inspector->raiseCallback("onFieldRenamed", {id.c_str(), oldName.c_str(), newName.c_str()});
        // The first target that verifiably holds the new field settles the row's name; the rest
        // need no lookup.
        if (found || !self.getPointer())
            continue;
        SimObject* live = ref.getPointer();
        SimFieldDictionary* dictionary = live ? live->getFieldDictionary() : nullptr;
        if (dictionary && dictionary->findDynamicField(newName))
        {
            // From here getData, writeValue and the selection callback use the new name.
            mFieldName = newName;
            found = true;
        }
        else
            Con::warnLine("GuiInspectorDynamicField::renameField - could not find new field '%s' on object %i:%s (%s)",
                          newName.c_str(), live ? static_cast<int>(live->getId()) : 0,
                          live ? live->getClassName() : "", live && live->getName() ? live->getName() : "");
    }
    if (compound && inspector.getPointer())
        inspector->raiseCallback("onEndCompoundEdit");
    if (!self.getPointer())
        return;
    if (mEditControl)
    {
        char validate[512];
        // The script hands the value control's text to this row's apply. It holds ids and no field
        // name, so a later edit goes to whatever name the row then has.
        std::snprintf(validate, sizeof validate, "%d.apply(%d.getText());", static_cast<int>(getId()),
                      static_cast<int>(mEditControl->getId()));
        setDynamicControlField(mEditControl, "validate", validate);
    }
    setRemoveCommand();
}

ConsoleMethod(GuiInspectorDynamicField, renameField, void, 3, 3, "field.renameField(newDynamicFieldName);")
{
    // The call counts the method name and the object as arguments too, so the first one written in
    // the script is argv[2].
    static_cast<GuiInspectorDynamicField*>(object)->renameField(argv[2].getText());
}

// ---- The group ----------------------------------------------------------------------------

GuiInspectorDynamicGroup::GuiInspectorDynamicGroup() : Parent(kGroupCaption, nullptr) {}

// The caption passed in is ignored; this group always carries the fixed one.
GuiInspectorDynamicGroup::GuiInspectorDynamicGroup(const char*, GuiInspector* parent)
    : Parent(kGroupCaption, parent)
{
}

// Adds a strip with the add button beneath the base's stack. The button sits inside a container
// because the stack arranges its direct children, and this way it keeps its own size at the right
// edge.
bool GuiInspectorDynamicGroup::createStack()
{
    if (!Parent::createStack())
        return false;
    auto* container = new GuiControl();
    setDynamicControlField(container, "profile", "GuiTransparentProfile");
    // A container that can't be registered has no owner yet, so it is deleted here and the call
    // fails.
    if (!container->addToSim())
    {
        delete container;
        return false;
    }
    auto* add = new GuiBitmapButtonCtrl();
    useDynamicButtonProfile(add);
    setDynamicControlField(add, "bitmap", "tools/gui/images/iconAdd.png");
    char command[64];
    std::snprintf(command, sizeof command, "%d.addDynamicField();", static_cast<int>(getId()));
    setDynamicControlField(add, "command", command);
    setDynamicControlField(add, "horizSizing", "left");
    setDynamicControlField(add, "vertSizing", "center");
    add->setBounds(RectI(getExtent().x - 20, 2, 16, 16));
    (void)add->addToSim("zAddButton");
    (void)container->resize(Point2I(0, 0), Point2I(getExtent().x, 28));
    // The strip gets its full width before the button joins it. Widening it afterwards would shift
    // the button, whose left sizing keeps its distance to the right edge.
    container->addObject(add);
    // The member holds the whole strip, not the button, so parking and restoring it in
    // inspectGroup moves both together.
    mAddButton = container;
    mStack->addObject(container);
    return true;
}

// Searches the first target's dictionary only, comparing interned names. Null stands for a lost
// inspector, no targets, no dictionary or no match.
SimFieldDictionary::Entry* GuiInspectorDynamicGroup::findDynamicEntry(InternedString name)
{
    GuiInspector* inspector = mParent.getPointer();
    SimObject* first = inspector && inspector->getTargetCount() > 0 ? inspector->getTarget(0) : nullptr;
    SimFieldDictionary* dictionary = first ? first->getFieldDictionary() : nullptr;
    if (!dictionary)
        return nullptr;
    for (SimFieldDictionaryIterator it(dictionary); *it; ++it)
        if ((*it)->slotName == name)
            return *it;
    return nullptr;
}

// Rebuilds the rows from the targets' current dictionaries and can be called repeatedly. False
// means that the inspector or the stack is missing and nothing was touched.
bool GuiInspectorDynamicGroup::inspectGroup()
{
    GuiInspector* inspector = mParent.getPointer();
    if (!inspector || !mStack)
        return false;
    // Focus is given up while the controls still exist, before the stack is cleared.
    mStack->clearFirstResponder();

    // The add button sits out the clearing, parked where loose controls live.
    if (mAddButton)
    {
        // An object belongs to one group at a time, so adding the strip to the parking group also
        // takes it out of the stack. Left inside, it would be cleared with the rows.
        if (auto* parking = dynamic_cast<SimGroup*>(Sim::lookupObject("GuiGroup")))
            parking->addObject(mAddButton);
        else
            mStack->removeObject(mAddButton);
    }
    clearStack();

    struct Candidate
    {
        InternedString name;
        std::int32_t count;
    };
    std::vector<Candidate> candidates;
    const std::int32_t targetCount = inspector->getTargetCount();
    for (std::int32_t t = 0; t < targetCount; ++t)
    {
        SimObject* target = inspector->getTarget(t);
        SimFieldDictionary* dictionary = target ? target->getFieldDictionary() : nullptr;
        if (!dictionary)
            continue;
        for (SimFieldDictionaryIterator it(dictionary); *it; ++it)
        {
            const InternedString name = (*it)->slotName;
            // The first target supplies the candidates; later ones can only raise counts. With
            // fields hp and name on one target and name and team on the next, hp ends at 1, name
            // at 2, and team is never entered.
            if (t == 0)
            {
                candidates.push_back({name, 1});
                continue;
            }
            for (Candidate& candidate : candidates)
                if (candidate.name == name)
                    ++candidate.count;
        }
    }
    // Gives the rows an order that doesn't depend on how the dictionary iterates.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return compareNaturalCaseSensitive(a.name.c_str(), b.name.c_str()) < 0;
    });

    for (const Candidate& candidate : candidates)
    {
        // Only names counted on every target get a row: with two targets, a count of 1 is dropped.
        // A target that is gone or has no dictionary adds nothing, so no row is made at all.
        if (candidate.count != targetCount)
            continue;
        auto* row = new GuiInspectorDynamicField(inspector, this, candidate.name);
        // A row that fails to register is deleted and skipped, and the others are still built.
        if (!row->addToSim())
        {
            delete row;
            continue;
        }
        addField(row);
    }
    // Put back last, so the strip stands below the rows.
    if (mAddButton)
        mStack->addObject(mAddButton);
    invalidate();
    return true;
}

// Picks a name that is free on the first target, gives every live target that field, and then
// rebuilds the group so that the new row appears.
void GuiInspectorDynamicGroup::addDynamicField()
{
    GuiInspector* inspector = mParent.getPointer();
    if (!mStack || !inspector)
    {
        Con::warnLine("GuiInspectorDynamicGroup::addDynamicField - no target SimObject to add a dynamic field to.");
        return;
    }
    InternedString name = internDynamicName("dynamicField");
    // Each pass runs because the current name is taken. If dynamicField and dynamicField001 exist,
    // pass 1 tries 001, pass 2 tries 002, and the loop ends there. Reaching 100 means that 099 was
    // taken as well, and nothing is added.
    for (std::int32_t i = 1; findDynamicEntry(name) && i <= 100; ++i)
    {
        if (i == 100)
        {
            Con::warnLine("GuiInspectorDynamicGroup::addDynamicField - every dynamic field name from dynamicField "
                          "to dynamicField099 is taken.");
            return;
        }
        char candidate[64];
        std::snprintf(candidate, sizeof candidate, "dynamicField%03d", i);
        name = internDynamicName(candidate);
    }

    WeakRefPtr<GuiInspectorDynamicGroup> self(this);
    WeakRefPtr<GuiInspector> watched(inspector);
    const Vector<WeakRefPtr<SimObject>> targets = dynamicTargets(inspector);
    const bool compound = targets.size() > 1;
    if (compound)
        inspector->raiseCallback("onBeginCompoundEdit");
    for (const WeakRefPtr<SimObject>& ref : targets)
    {
        SimObject* target = ref.getPointer();
        if (!target)
            continue;
        const std::string id = dynamicIdText(target);
        // For target 1234 this runs 1234.dynamicField = "defaultValue"; in script. The value must
        // not be empty, since an empty dynamic field counts as removed.
        Con::evaluateFormatted("%s.%s = \"defaultValue\";", id.c_str(), name.c_str());
        // The evaluated script and earlier callbacks can delete the inspector, so it is tested for
        // every target.
        if (watched.getPointer())
            watched->raiseCallback("onFieldAdded", {id.c_str(), name.c_str()});
    }
    if (compound && watched.getPointer())
        watched->raiseCallback("onEndCompoundEdit");
    // The rebuild and the expansion both work on this group, which a callback may have deleted.
    if (!self.getPointer())
        return;
    (void)inspectGroup();
    instantExpand();
}

// Lets script reach the rebuild; the remove button's scheduled call comes in here.
ConsoleMethod(GuiInspectorDynamicGroup, inspectGroup, bool, 2, 2, "Refreshes the dynamic fields in the inspector.")
{
    return static_cast<GuiInspectorDynamicGroup*>(object)->inspectGroup();
}

ConsoleMethod(GuiInspectorDynamicGroup, addDynamicField, void, 2, 2, "obj.addDynamicField();")
{
    static_cast<GuiInspectorDynamicGroup*>(object)->addDynamicField();
}

ConsoleMethod(GuiInspectorDynamicGroup, removeDynamicField, void, 2, 2, "") {}
