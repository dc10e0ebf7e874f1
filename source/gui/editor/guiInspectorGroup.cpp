/*
 * Turns the class field list of an inspector's targets into editable rows, filling one collapsible
 * section with the fields of one named group. Registration drives it: onAdd creates the stack and
 * then runs inspectGroup, which finds the targets' common class, walks its field list and has
 * makeField bind rows to the entries it takes. createFieldEditor picks the row's class from the
 * console type, with a plain GuiInspectorField as the fallback. Rows sit in the stack or in
 * rollouts nested in it, while mFields lists them flat for lookup and refresh, so the two must be
 * filled and cleared together.
 */
#include "gui/editor/guiInspectorGroup.h"

#include <cstdio>
#include <strings.h>

#include "console/console.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gui/controls/guiStackCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorCustomField.h"
#include "gui/editor/guiInspectorField.h"

// The type object is built on the first call; its initialiser asks GuiRolloutCtrl for its type, so
// the base type exists before this one.
const EngineTypeInfo* GuiInspectorGroup::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiInspectorGroup, _Private::_ConcreteClassBase<GuiInspectorGroup>>>
        sType("GuiInspectorGroup", &EngineExportScope::root(),
              "@brief The GuiInspectorGroup control is a helper control that the inspector makes use of "
              "which houses "
              "a collapsible pane type control for separating inspected objects fields into "
              "groups.\n\nEditor use "
              "only.\n\n@internal",
              GuiRolloutCtrl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiInspectorGroup);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiInspectorGroup);
// The reference type is linked before the class record, as for every inspector class.
std::int32_t TypeGuiInspectorGroupRef = -1;
SimObjectRefConsoleBaseType<GuiInspectorGroup> gTypeGuiInspectorGroupRef(&TypeGuiInspectorGroupRef,
                                                                         "TypeGuiInspectorGroupRef");
ConcreteClassRep<GuiInspectorGroup> GuiInspectorGroup::sClassRep("GuiInspectorGroup", "TypeGuiInspectorGroup",
                                                                 &GuiRolloutCtrl::sClassRep, "Gui Editor",
                                                                 nullptr);

namespace
{
InternedString name(const char* text)
{
    return StringTable::get().insert(text);
}

void setField(SimObject* object, const char* field, const char* value)
{
    object->setDataField(name(field), nullptr, value);
}

// Null both when no object has that name and when the object found is not a profile.
GuiControlProfile* findProfile(const char* profileName)
{
    return dynamic_cast<GuiControlProfile*>(Sim::lookupObject(profileName));
}

/// A registered rollout with the array profile and a caption; null when it does not register.
GuiRolloutCtrl* makeRollout(const char* caption, bool profileByField, const char* margin)
{
    // With profileByField the profile is set by name through the field system; otherwise it is
    // looked up and assigned directly, and a missing profile leaves the rollout with the one it
    // was built with.
    auto* rollout = new GuiRolloutCtrl();
    if (profileByField)
        setField(rollout, "profile", "GuiInspectorRolloutProfile0");
    else if (GuiControlProfile* profile = findProfile("GuiInspectorRolloutProfile0"))
        rollout->assignProfile(profile);
    setField(rollout, "caption", caption);
    if (margin)
        setField(rollout, "margin", margin);
    // An object that did not register is still plain heap memory and is deleted here. Once
    // registered, it is disposed of with deleteObject, as inspectGroup does.
    if (!rollout->addToSim())
    {
        delete rollout;
        return nullptr;
    }
    return rollout;
}

GuiStackControl* makeStack(const char* profile)
{
    auto* stack = new GuiStackControl();
    if (profile)
        setField(stack, "profile", profile);
    if (!stack->addToSim())
    {
        delete stack;
        return nullptr;
    }
    return stack;
}
} // namespace

// No inspector is set on this path, so inspectGroup returns false and the group registers with an
// empty stack.
GuiInspectorGroup::GuiInspectorGroup()
{
    setField(this, "margin", "0 0 5 0");
    setBounds(RectI(0, 0, 200, 20));
    setCanSave(false);
}

// The inspector is held through a weak reference, so the group neither keeps it alive nor dangles
// when it goes; code here fetches the pointer and tests it before use.
GuiInspectorGroup::GuiInspectorGroup(const char* caption, GuiInspector* parent) : mParent(parent)
{
    setField(this, "caption", caption);
    setField(this, "margin", "0 0 4 0");
    setBounds(RectI(0, 0, 200, 20));
    setCanSave(false);
}

GuiInspectorGroup::~GuiInspectorGroup() = default;

bool GuiInspectorGroup::onAdd()
{
    setField(this, "profile", "GuiInspectorGroupProfile");
    // The rollout's own registration reads the profile's images and heights.
    if (!Parent::onAdd())
        return false;
    if (!createStack())
        return false;
    (void)inspectGroup();
    // The result is dropped because having no targets or no common class is no reason to refuse
    // registration; a later inspectGroup can still fill the stack.
    return true;
}

bool GuiInspectorGroup::createStack()
{
    auto* stack = new GuiStackControl();
    setField(stack, "profile", "GuiInspectorStackProfile");
    if (!stack->addToSim())
    {
        delete stack;
        mStack = nullptr;
        return false;
    }
    // The member is set only after registration succeeded, so a non-null mStack is a registered
    // stack. As a child of the group it is not deleted by the group's destructor code.
    mStack = stack;
    addObject(stack);
    setField(stack, "padding", "0");
    return true;
}

AbstractClassRep* GuiInspectorGroup::findCommonClass() const
{
    GuiInspector* inspector = mParent.getPointer();
    if (!inspector || inspector->getTargetCount() == 0)
        return nullptr;
    SimObject* first = inspector->getTarget(0);
    AbstractClassRep* common = first ? first->getClassRep() : nullptr;
    // Starts from the first target's class and climbs towards the base until each further target
    // fits. With a GuiInspectorGroup and a GuiRolloutCtrl selected, the rollout does not derive
    // from GuiInspectorGroup, so common moves up to GuiRolloutCtrl and stays there. Null targets
    // after the first are skipped; a null first target, or running out of parents, gives null.
    for (std::int32_t i = 1; common && i < inspector->getTargetCount(); ++i)
    {
        SimObject* target = inspector->getTarget(i);
        AbstractClassRep* rep = target ? target->getClassRep() : nullptr;
        if (!rep)
            continue;
        while (common && !rep->isDerivedFrom(common->getClassName()))
            common = common->getParentClass();
    }
    return common;
}

void GuiInspectorGroup::clearStack()
{
    // Both lists hold plain pointers to controls below the stack, so they are emptied before
    // deleteAllObjects destroys those controls. The stack itself stays for reuse.
    mFields.clear();
    mArrayRollouts.clear();
    if (mStack)
        mStack->deleteAllObjects();
}

// A row added this way lasts until the next inspectGroup, which clears the stack and rebuilds from
// the class's fields.
void GuiInspectorGroup::addField(GuiInspectorField* field)
{
    mFields.push_back(field);
    if (mStack)
        mStack->addObject(field);
}

GuiInspectorField* GuiInspectorGroup::makeField(const AbstractClassRep::Field& field, InternedString caption,
                                                const char* arrayIndex)
{
    GuiInspectorField* editor = createFieldEditor(field.type);
    if (!editor)
        editor = new GuiInspectorField();
    // Inspector, group and field are set before addToSim, so they are in place when the row's
    // onAdd runs. The finished row is in no list yet: the caller must put it in mFields and in a
    // stack.
    editor->init(mParent.getPointer(), this);
    editor->bindField(&field, caption, arrayIndex);
    if (!editor->addToSim())
    {
        delete editor;
        return nullptr;
    }
    return editor;
}

// Rebuilds the rows from scratch. The early false returns come before clearStack, so existing rows
// are left as they were when there is no inspector, target, stack or common class.
bool GuiInspectorGroup::inspectGroup()
{
    GuiInspector* inspector = mParent.getPointer();
    if (!inspector || inspector->getTargetCount() == 0 || !mStack)
        return false;
    AbstractClassRep* common = findCommonClass();
    if (!common)
        return false;

    // Layout is held off while children are removed and added, then done once by updateStack at
    // the end.
    mStack->freeze(true);
    const bool isGeneral = strcasecmp(getCaption().c_str(), "General") == 0;
    clearStack();

    bool newItems = false;
    bool inArray = false;
    bool grabbing = false;
    GuiStackControl* arrayStack = nullptr;
    const char* caption = getCaption().c_str();

    // Entries are taken by reference because makeField passes their address on to the row; a loop
    // copy would leave rows pointing at a dead local.
    for (const AbstractClassRep::Field& field : common->getFieldList())
    {
        // Group markers switch grabbing, which reads in opposite ways. For a named group it marks
        // the fields to take; for General it turns on inside each group and marks the fields to
        // leave out. With the list a, begin Physics, b, end Physics, c, the Physics group takes b
        // and General takes a and c. Names are compared without case.
        if (field.type == AbstractClassRep::GroupBeginMarker)
        {
            if (isGeneral || (field.groupName && strcasecmp(field.groupName, caption) == 0))
                grabbing = true;
            continue;
        }
        if (field.type == AbstractClassRep::GroupEndMarker)
        {
            if (isGeneral || (field.groupName && strcasecmp(field.groupName, caption) == 0))
                grabbing = false;
            continue;
        }
        // Entries with the lowest flag bit set get no row in any group. The test follows the group
        // markers, so those still switch grabbing whatever their flags.
        if (field.flags & 1u)
            continue;
        if ((!grabbing && !isGeneral) || field.type == AbstractClassRep::DeprecatedMarker)
            continue;
        if (isGeneral && grabbing)
            continue;

        // A marked array groups several fields per element. Its element rollouts are built here,
        // and the fields up to the end marker are then added to each of them: a count of 3
        // followed by two fields gives three rollouts with two rows each. The marker carries its
        // caption in groupName.
        if (field.type == AbstractClassRep::ArrayBeginMarker)
        {
            GuiRolloutCtrl* array = makeRollout(field.groupName ? field.groupName : "", false, nullptr);
            GuiStackControl* stack = array ? makeStack(nullptr) : nullptr;
            if (!stack)
            {
                if (array)
                    array->deleteObject();
                continue;
            }
            stack->freeze(true);
            array->addObject(stack);
            for (std::int32_t i = 0; i < field.elementCount; ++i)
            {
                char elementCaption[32];
                std::snprintf(elementCaption, sizeof elementCaption, "  [%i]", i);
                GuiRolloutCtrl* element = makeRollout(elementCaption, false, nullptr);
                if (!element)
                    continue;
                if (GuiStackControl* elementStack = makeStack(nullptr))
                    element->addObject(elementStack);
                element->instantCollapse();
                stack->addObject(element);
            }
            stack->freeze(false);
            array->instantCollapse();
            mStack->addObject(array);
            arrayStack = stack;
            inArray = true;
            continue;
        }
        if (field.type == AbstractClassRep::ArrayEndMarker)
        {
            inArray = false;
            continue;
        }
        // Has to come after the array markers are handled, since it drops whatever marker kinds
        // remain before a row is made.
        if (field.isMarker())
            continue;

        if (inArray && arrayStack)
        {
            for (std::uint32_t i = 0; i < arrayStack->size(); ++i)
            {
                // The stack was added as the rollout's first child when the element was built,
                // hence at(0). The rollout's position serves as the array index, passed as text.
                auto* element = dynamic_cast<GuiRolloutCtrl*>(arrayStack->at(i));
                auto* elementStack = element ? dynamic_cast<GuiStackControl*>(element->at(0)) : nullptr;
                if (!elementStack)
                    continue;
                char index[16];
                std::snprintf(index, sizeof index, "%d", static_cast<int>(i));
                if (GuiInspectorField* editor = makeField(field, field.name, index))
                {
                    // Nested rows go into the same flat list as top-level ones, so lookups and
                    // refreshes reach them without walking the rollouts.
                    mFields.push_back(editor);
                    elementStack->addObject(editor);
                }
            }
            continue;
        }

        if (field.elementCount < 2)
        {
            // The list was emptied before the walk, so a match means this pass has already made a
            // row under that name. That row is refreshed rather than doubled.
            if (GuiInspectorField* existing = findField(field.name))
            {
                existing->showCurrentValue();
                continue;
            }
            newItems = true;
            if (GuiInspectorField* editor = makeField(field, nullptr, nullptr))
            {
                mFields.push_back(editor);
                mStack->addObject(editor);
            }
            continue;
        }

        // A single field with several elements becomes one rollout with a row per element. A field
        // named skin with 4 elements gets the caption "skin (4)" and rows captioned [0] to [3],
        // bound to the indices "0" to "3".
        char arrayCaption[512];
        std::snprintf(arrayCaption, sizeof arrayCaption, "%s (%i)", field.name.c_str(), field.elementCount);
        GuiRolloutCtrl* array = makeRollout(arrayCaption, true, "14 0 0 0");
        GuiStackControl* stack = array ? makeStack("GuiInspectorStackProfile") : nullptr;
        if (!stack)
        {
            if (array)
                array->deleteObject();
            continue;
        }
        // Lists the rollouts of array fields; those built from array markers are not entered here.
        mArrayRollouts.push_back(array);
        stack->freeze(true);
        array->addObject(stack);
        mStack->addObject(array);
        newItems = true;
        for (std::int32_t i = 0; i < field.elementCount; ++i)
        {
            char elementCaption[32];
            std::snprintf(elementCaption, sizeof elementCaption, "   [%i]", i);
            char index[16];
            std::snprintf(index, sizeof index, "%d", i);
            if (GuiInspectorField* editor = makeField(field, name(elementCaption), index))
            {
                mFields.push_back(editor);
                stack->addObject(editor);
            }
        }
        stack->freeze(false);
        stack->updateStack();
        array->instantCollapse();
    }

    mStack->freeze(false);
    mStack->updateStack();
    if (newItems || mFields.empty())
    {
        sizeToContents();
        invalidate();
    }
    return true;
}

GuiInspectorField* GuiInspectorGroup::createFieldEditor(std::int32_t type)
{
    // The type is used as an index into the registered console types, so anything outside 0 to
    // count - 1 yields null, and makeField then uses a plain row.
    if (type < 0 || type >= ConsoleBaseType::getTypeCount())
        return nullptr;
    ConsoleBaseType* record = ConsoleBaseType::getType(type);
    if (!record)
        return nullptr;
    if (record->isDatablockType())
    {
        String className = record->typeClassName();
        // A single target is offered the datablocks of its own data class.
        GuiInspector* inspector = mParent.getPointer();
        SimObject* only = inspector && inspector->getTargetCount() == 1 ? inspector->getTarget(0) : nullptr;
        // For one target of class Player the name tried is PlayerData, which replaces GameBaseData
        // only when a class of that name is registered. With several targets the field's own class
        // stands.
        if (only && strcasecmp(className.c_str(), "GameBaseData") == 0)
        {
            char ownData[256];
            std::snprintf(ownData, sizeof ownData, "%sData", only->getClassName());
            if (AbstractClassRep* own = AbstractClassRep::lookupClass(ownData))
                className = own->getClassName().c_str();
        }
        return new GuiInspectorDatablockField(className.c_str());
    }
    const char* editorClass = record->getInspectorControlClass();
    if (!editorClass || !*editorClass)
        return nullptr;
    AbstractClassRep* rep = AbstractClassRep::lookupClass(editorClass);
    ConsoleObject* made = rep ? rep->create() : nullptr;
    // A class that does not exist, or is not a GuiInspectorField, ends up as null here. Whatever
    // was created is deleted, and deleting null does nothing.
    auto* field = dynamic_cast<GuiInspectorField*>(made);
    if (!field)
    {
        delete made;
        return nullptr;
    }
    return field;
}

// Matches the row's indexed name, without case, and returns the first hit; rows with no name are
// passed over.
GuiInspectorField* GuiInspectorGroup::findField(const char* fieldName)
{
    if (!fieldName)
        return nullptr;
    for (GuiInspectorField* field : mFields)
    {
        InternedString indexed = field->getIndexedFieldName();
        if (!indexed.isNull() && strcasecmp(indexed.c_str(), fieldName) == 0)
            return field;
    }
    return nullptr;
}

bool GuiInspectorGroup::refreshField(InternedString fieldName, const char* arrayIndex)
{
    const InternedString empty = StringTable::get().getEmptyName();
    // The index is compared by address, here and in the loop, so callers must pass the interned
    // string; equal text in another buffer does not match. The interned empty name counts as no
    // index.
    const char* index = arrayIndex && arrayIndex == empty.c_str() ? nullptr : arrayIndex;
    for (GuiInspectorField* field : mFields)
    {
        const AbstractClassRep::Field* record = field->getField();
        if (record && record->name == fieldName && field->getArrayIndex() == index)
        {
            field->showCurrentValue();
            return true;
        }
    }
    return false;
}

void GuiInspectorGroup::refreshAllFields()
{
    // A refresh may raise handlers that rebuild the inspector and delete this group.
    WeakRefPtr<GuiInspectorGroup> self(this);
    // Works on a local copy because a handler may clear or rebuild mFields during the loop, which
    // would invalidate iteration over it. Rows deleted meanwhile read as null and are skipped, and
    // once the group itself is gone no member may be touched.
    Vector<WeakRefPtr<GuiInspectorField>> fields;
    for (GuiInspectorField* field : mFields)
        fields.push_back(WeakRefPtr<GuiInspectorField>(field));
    for (const WeakRefPtr<GuiInspectorField>& field : fields)
    {
        if (!self.getPointer())
            return;
        if (GuiInspectorField* live = field.getPointer())
            live->showCurrentValue();
    }
}

void GuiInspectorGroup::animateToFit()
{
    // Heights are brought up to date before the rollout opens or closes. The count that follows is
    // of the group's direct children, of which the stack is one.
    updateHeights();
    if (size() > 0)
        expand();
    else
        collapse();
}
