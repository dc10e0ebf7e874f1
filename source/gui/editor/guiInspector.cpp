/*
 * Shows and edits the fields of one or more objects as a stack of groups made of rows. Adding or
 * removing a target leads to rebuildGroups, which throws the old groups away through deleteGroups
 * and builds new ones from the field lists of the targets' classes, filtered by mGroupFilters.
 * Script handlers can run in the middle of this and call back in, which is why targets are held
 * weakly and some lists are copied or searched again. The mouse handlers move a divider by setting
 * mDividerPos, after which updateFieldRects lays the rows out anew.
 */
#include "gui/editor/guiInspector.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/scriptValue.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/editor/guiInspectorField.h"
#include "gui/editor/guiInspectorCustomField.h"
#include "gui/editor/guiInspectorDynamicField.h"
#include "gui/editor/guiInspectorGroup.h"

namespace
{
constexpr std::int32_t kResizeCursorShape = 3;
constexpr std::int32_t kArrowCursorShape = 0;
} // namespace

const EngineTypeInfo* GuiInspector::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiInspector, _Private::_ConcreteClassBase<GuiInspector>>>
        sType("GuiInspector", &EngineExportScope::root(),
              "@brief A control that allows to edit the properties of one or more SimObjects.\n\nEditor use "
              "only.\n\n@internal",
              GuiStackControl::staticGetType());
    return &*sType;
}

// The exports and the reference type are linked before the class record, as for every inspector class.
ENGINE_EXPORT_CREATE(GuiInspector);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiInspector);
std::int32_t TypeGuiInspectorRef = -1;
SimObjectRefConsoleBaseType<GuiInspector> gTypeGuiInspectorRef(&TypeGuiInspectorRef, "TypeGuiInspectorRef");
ConcreteClassRep<GuiInspector> GuiInspector::sClassRep(
    "GuiInspector", "TypeGuiInspector", &GuiStackControl::sClassRep, "Gui Editor",
    "A control that allows to edit the properties of one or more SimObjects.");

GuiInspector::GuiInspector()
{
    setDataField(StringTable::get().insert("padding"), nullptr, "1");
}

GuiInspector::~GuiInspector()
{
    deleteGroups();
}

void GuiInspector::registerFields()
{
    using C = GuiInspector;
    beginFieldGroup("Inspector");
    addTypedField("dividerMargin", TypeS32, fieldOffset(&C::mDividerMargin));
    addTypedField("groupFilters", TypeRealString, fieldOffset(&C::mGroupFilters),
                  "Specify groups that should be shown or not. Specifying 'shown' implicitly does 'not show' "
                  "all other groups. Example string: +name -otherName");
    addTypedField("showCustomFields", TypeBool, fieldOffset(&C::mShowCustomFields),
                  "If false the custom fields Name, Id, and Source Class will not be shown.");
    endFieldGroup("Inspector");
    Parent::registerFields();
}

// The groups were built with a pointer to this inspector, so they are deleted before the parent
// class handles the removal.
void GuiInspector::onRemove()
{
    deleteGroups();
    Parent::onRemove();
}

void GuiInspector::onDeleteNotify(SimObject* object)
{
    Parent::onDeleteNotify(object);
    if (isInspecting(object))
        removeTarget(object);
}

// ---- Targets -------------------------------------------------------------------------------

SimObject* GuiInspector::getTarget(std::int32_t index) const
{
    if (index < 0 || index >= getTargetCount())
        return nullptr;
    return mTargets[static_cast<std::uint32_t>(index)].getPointer();
}

bool GuiInspector::isInspecting(const SimObject* object) const
{
    // Expired targets resolve to null, so without this test a null object would count as inspected
    // as soon as one target had died.
    if (!object)
        return false;
    for (const WeakRefPtr<SimObject>& target : mTargets)
        if (target.getPointer() == object)
            return true;
    return false;
}

void GuiInspector::setTarget(SimObject* object)
{
    // Setting the sole target again goes to addTarget, which refreshes the rows in place and keeps
    // the groups. Any other object replaces the whole list; null just empties the inspector.
    if (getTargetCount() == 1 && getTarget(0) == object)
    {
        addTarget(object, true);
        return;
    }
    clearTargets();
    addTarget(object, true);
}

// A target already in the list is only refreshed. With autoSync false a new one is listed but no
// groups are built, so several can be added and the groups rebuilt once at the end.
void GuiInspector::addTarget(SimObject* object, bool autoSync)
{
    if (!object)
        return;
    if (isInspecting(object))
    {
        // A handler of a refresh may change the groups; walk a copy held weakly.
        Vector<WeakRefPtr<GuiInspectorGroup>> groups;
        for (GuiInspectorGroup* group : mGroups)
            groups.push_back(WeakRefPtr<GuiInspectorGroup>(group));
        for (const WeakRefPtr<GuiInspectorGroup>& group : groups)
            if (GuiInspectorGroup* live = group.getPointer())
                live->refreshAllFields();
        return;
    }
    // Runs before the rebuild, so that whatever the script's onDefineFieldTypes sets up on the
    // object is in place when the rows are made.
    if (object->isProperlyAdded() && object->isMethod("onDefineFieldTypes"))
    {
        ScriptValue cells[2];
        cells[0].setText("onDefineFieldTypes");
        cells[1].setText(object->getIdString());
        ScriptValueRef argv[2] = {&cells[0], &cells[1]};
        Con::execute(object, 2, argv);
    }
    mTargets.push_back(WeakRefPtr<SimObject>(object));
    // The notice asked for here is withdrawn in removeTarget or clearTargets; when it fires,
    // onDeleteNotify takes the target out.
    notifyOnDeletionOf(object);
    if (autoSync)
        rebuildGroups();
}

void GuiInspector::removeTarget(SimObject* object)
{
    std::uint32_t index = 0;
    while (index < mTargets.size() && mTargets[index].getPointer() != object)
        ++index;
    if (index == mTargets.size())
        return;
    deleteGroups();
    // The handlers of onClear may have changed the list.
    for (index = 0; index < mTargets.size(); ++index)
        if (mTargets[index].getPointer() == object)
        {
            mTargets.erase(index);
            break;
        }
    if (object)
        cancelDeletionNotice(object);
    if (!Sim::isShuttingDown())
        rebuildGroups();
}

void GuiInspector::clearTargets()
{
    for (const WeakRefPtr<SimObject>& target : mTargets)
        if (SimObject* object = target.getPointer())
            cancelDeletionNotice(object);
    // The targets are still listed while onClear runs and are dropped only afterwards.
    deleteGroups();
    mTargets.clear();
}

// ---- Groups --------------------------------------------------------------------------------

void GuiInspector::deleteGroups()
{
    if (mGroups.empty())
        return;
    mHighlightedField = nullptr;
    // An onClear handler that inspects again comes back here: its groups go
    // with these, but onClear is not raised inside its own handler, or a
    // handler calling refresh on several targets would recurse without end.
    if (!mRaisingClear && isProperlyAdded() && isMethod("onClear"))
    {
        // The handler may delete this inspector. No member may be touched after that, not even
        // mRaisingClear, hence the weak self-reference and the return ahead of the reset.
        WeakRefPtr<GuiInspector> self(this);
        mRaisingClear = true;
        raiseScriptCallback("onClear");
        if (!self.getPointer())
            return;
        mRaisingClear = false;
        if (mGroups.empty())
            return;
    }
    freeze(true);
    // The list is taken first: an onClear handler or a deletion may re-enter.
    const Vector<GuiInspectorGroup*> groups = mGroups;
    mGroups.clear();
    for (GuiInspectorGroup* group : groups)
        if (group->isProperlyAdded() && !group->isRemoved())
            group->deleteObject();
    freeze(false);
    updateStack();
}

// A group belongs in two places: mGroups, which deleteGroups and the field lookups walk, and the
// child list, which puts it in the stack.
void GuiInspector::adoptGroup(GuiInspectorGroup* group)
{
    mGroups.push_back(group);
    addObject(group);
}

// The new group is registered but not yet in mGroups; the caller has to adopt it or delete it. The
// header settings are written before addToSim, so they already hold when the group registers.
GuiInspectorGroup* GuiInspector::makeGroup(const char* caption, bool headerless)
{
    auto* group = new GuiInspectorGroup(caption, this);
    if (headerless)
    {
        group->setDataField(StringTable::get().insert("clickCollapse"), nullptr, "0");
        group->setDataField(StringTable::get().insert("hideHeader"), nullptr, "1");
    }
    if (!group->addToSim())
    {
        delete group;
        return nullptr;
    }
    return group;
}

// Unlists the group before deleting it, so code that runs during the deletion does not find it in
// mGroups.
void GuiInspector::dropGroup(GuiInspectorGroup* group)
{
    for (std::uint32_t i = 0; i < mGroups.size(); ++i)
        if (mGroups[i] == group)
        {
            mGroups.erase(i);
            break;
        }
    group->deleteObject();
    updateStack();
}

// Builds in display order: Ungrouped, Transform, General, the classes' own groups, Dynamic Fields.
// The first three are created before their content is known and dropped at the end if a filter
// hides them or they stayed empty.
void GuiInspector::rebuildGroups()
{
    deleteGroups();
    if (mTargets.empty())
        return;
    // Expired targets go first because getTargetCount decides below whether this is a
    // single-object view. i stays put after an erase, as the next element has moved into its
    // place.
    for (std::uint32_t i = 0; i < mTargets.size();)
        if (!mTargets[i].getPointer())
            mTargets.erase(i);
        else
            ++i;
    if (mTargets.empty())
        return;

    // The handlers the groups raise may change the targets; the groups are
    // only kept while the inspector still sees the set they were built for.
    WeakRefPtr<GuiInspector> self(this);
    auto adopt = [&](GuiInspectorGroup* group) {
        if (group)
            adoptGroup(group);
    };

    GuiInspectorGroup* ungrouped = nullptr;
    // This headerless group takes the id and class rows, which describe a single object.
    if (getTargetCount() == 1)
    {
        ungrouped = makeGroup("Ungrouped", true);
        adopt(ungrouped);
    }
    GuiInspectorGroup* transform = makeGroup("Transform", false);
    adopt(transform);
    GuiInspectorGroup* general = makeGroup("General", false);
    adopt(general);
    if (!self.getPointer())
        return;

    for (std::int32_t t = 0; t < getTargetCount(); ++t)
    {
        SimObject* target = getTarget(t);
        AbstractClassRep* rep = target ? target->getClassRep() : nullptr;
        if (!rep)
            continue;
        // Class groups are the union over all targets. A begin marker names a group; the caption
        // comparison ignores case and also sees Transform and General above, so two objects that
        // both have a Physics group share one.
        for (const AbstractClassRep::Field& field : rep->getFieldList())
        {
            if (field.type != AbstractClassRep::GroupBeginMarker || !field.groupName)
                continue;
            bool known = false;
            for (GuiInspectorGroup* group : mGroups)
                if (strcasecmp(group->getCaption().c_str(), field.groupName) == 0)
                    known = true;
            if (known || isGroupHidden(field.groupName))
                continue;
            GuiInspectorGroup* group = makeGroup(field.groupName, false);
            if (!group)
                continue;
            if (group->getFields().empty())
                group->deleteObject();
            else
                adopt(group);
        }
    }

    if (!isGroupHidden("Dynamic Fields") && self.getPointer())
    {
        auto* dynamic = new GuiInspectorDynamicGroup("Dynamic Fields", this);
        if (dynamic->addToSim())
            adopt(dynamic);
        else
            delete dynamic;
    }

    if (ungrouped && mShowCustomFields && getTargetCount() == 1 && self.getPointer())
        addCustomRows(ungrouped, getTarget(0));

    auto take = [&](GuiInspectorGroup*& group, bool drop) {
        if (!group)
            return;
        bool listed = false;
        for (GuiInspectorGroup* g : mGroups)
            listed |= g == group;
        if (!listed)
            group = nullptr;
        else if (drop)
        {
            dropGroup(group);
            group = nullptr;
        }
    };
    take(general, general && (isGroupHidden("General") || !general->getStack() ||
                              general->getStack()->size() == 0));
    take(transform, transform && (isGroupHidden("Transform") || !transform->getStack() ||
                                  transform->getStack()->size() == 0));
    // isGroupHidden reports Ungrouped as hidden in every case, which keeps out a class group of
    // that name; here just an explicit -Ungrouped or a lack of rows counts.
    take(ungrouped, ungrouped && (isGroupExcluded("Ungrouped") || ungrouped->getFields().empty()));
    if (ungrouped && getTargetCount() == 1 && getTarget(0) && !getTarget(0)->isNameChangeAllowed())
        if (GuiInspectorField* name = ungrouped->findField("name"))
            name->setActive(false);
    updateStack();
}

void GuiInspector::addCustomRows(GuiInspectorGroup* group, SimObject* target)
{
    if (!target)
        return;
    // Ties the row to inspector and group before registering it, and adds it to the group last. A
    // row that fails to register is freed, and the null result makes the caller skip its texts.
    auto add = [&]() -> GuiInspectorCustomField* {
        auto* row = new GuiInspectorCustomField();
        row->init(this, group);
        if (!row->addToSim())
        {
            delete row;
            return nullptr;
        }
        group->addField(row);
        return row;
    };
    if (GuiInspectorCustomField* id = add())
    {
        id->setCaption(StringTable::get().insert("id", false));
        id->writeValue(target->getIdString(), true);
        id->setDocText("SimObjectId of this object. [Read Only]");
    }
    if (GuiInspectorCustomField* source = add())
    {
        source->setCaption(StringTable::get().insert("Source Class", true));
        source->writeValue(target->getClassName(), true);
        Namespace* space = target->getClassRep() ? target->getClassRep()->getNamespace() : nullptr;
        source->setTooltipText(space ? formatNamespaceChain(space) : "");
        source->setDocText("Native class of this object. [Read Only]");
    }
}

// The rules apply in order: three fixed names are hidden, +name shows, any other + in the filter
// hides the rest, and only then does -name hide. With +General, Transform is hidden though not
// mentioned; with -Transform alone, General is shown. The fixed names ignore case, the filter text
// does not.
bool GuiInspector::isGroupHidden(const char* name) const
{
    if (strcasecmp(name, "Internal") == 0 || strcasecmp(name, "Ungrouped") == 0 ||
        strcasecmp(name, "AdvCoordManipulation") == 0)
        return true;
    const char* filters = mGroupFilters.c_str();
    const String shown = String("+") + name;
    if (std::strstr(filters, shown.c_str()))
        return false;
    if (std::strchr(filters, '+'))
        return true;
    return isGroupExcluded(name);
}

bool GuiInspector::isGroupExcluded(const char* name) const
{
    const String hidden = String("-") + name;
    return std::strstr(mGroupFilters.c_str(), hidden.c_str()) != nullptr;
}

// When several groups hold a field of that name, the first in mGroups order wins.
GuiInspectorField* GuiInspector::findField(const char* fieldName) const
{
    for (GuiInspectorGroup* group : mGroups)
        if (GuiInspectorField* field = group->findField(fieldName))
            return field;
    return nullptr;
}

bool GuiInspector::refreshField(InternedString fieldName, const char* arrayIndex)
{
    for (GuiInspectorGroup* group : mGroups)
        if (group->refreshField(fieldName, arrayIndex))
            return true;
    return false;
}

void GuiInspector::updateFieldRects()
{
    for (GuiInspectorGroup* group : mGroups)
        for (GuiInspectorField* field : group->getFields())
            field->layoutRects();
}

GuiInspectorField* GuiInspector::getHighlightedField() const
{
    return mHighlightedField.getPointer();
}

void GuiInspector::setHighlightedField(GuiInspectorField* field)
{
    GuiInspectorField* old = mHighlightedField.getPointer();
    if (old == field)
        return;
    if (old)
        old->setHighlighted(false);
    mHighlightedField = field;
    if (field)
        field->setHighlighted(true);
}

// Depth-first search through the GuiGroup tree, children before the set that holds them, for the
// first awake inspector that has object as a target. One that is asleep is passed over.
GuiInspector* GuiInspector::findInspectorOf(SimObject* object)
{
    auto* root = dynamic_cast<SimSet*>(Sim::lookupObject("GuiGroup"));
    if (!root || !object)
        return nullptr;
    struct Walk
    {
        static GuiInspector* in(SimSet* set, SimObject* object)
        {
            set->lock();
            GuiInspector* found = nullptr;
            // A match ends the loop through its condition, not by a return, so the unlock below is
            // still reached.
            for (std::uint32_t i = 0; i < set->size() && !found; ++i)
            {
                SimObject* member = set->at(i);
                if (auto* child = dynamic_cast<SimSet*>(member))
                    found = in(child, object);
                if (!found)
                    found = match(member, object);
            }
            set->unlock();
            return found ? found : match(set, object);
        }
        static GuiInspector* match(SimObject* candidate, SimObject* object)
        {
            auto* inspector = dynamic_cast<GuiInspector*>(candidate);
            return inspector && inspector->isAwake() && inspector->isInspecting(object) ? inspector : nullptr;
        }
    };
    return Walk::in(root, object);
}

// ---- Divider -------------------------------------------------------------------------------

void GuiInspector::getDividerPixels(std::int32_t& position, std::int32_t& margin) const
{
    // mDividerPos is a fraction of the width, measured from the right edge: 0.25 of 400 gives 100.
    position = static_cast<std::int32_t>(static_cast<float>(getExtent().x) * mDividerPos);
    margin = mDividerMargin;
}

std::int32_t GuiInspector::getDividerStart() const
{
    const float w = static_cast<float>(getExtent().x);
    // Left edge of the grab zone in local x. Width 400, fraction 0.25 and margin 5 give 400 - 100
    // - 5 = 295; onMouseMove then accepts 295 to 304, twice the margin, centred on the divider.
    return static_cast<std::int32_t>(w - w * mDividerPos - static_cast<float>(mDividerMargin));
}

Point2I GuiInspector::localPoint(const Point2I& screenPoint) const
{
    Point2I point = screenPoint;
    for (const GuiControl* control = this; control; control = control->getParent())
    {
        point.x -= control->getPosition().x;
        point.y -= control->getPosition().y;
    }
    return point;
}

void GuiInspector::onMouseMove(const GuiInputEvent& event)
{
    const Point2I point = localPoint(event.mousePoint);
    const std::int32_t start = getDividerStart();
    mOverDivider = point.x >= start && point.x < start + 2 * mDividerMargin && point.y >= 0 &&
                   point.y < getExtent().y;
}

void GuiInspector::onMouseDown(const GuiInputEvent&)
{
    // Relies on the last onMouseMove; the position of the press is not looked at again.
    if (mOverDivider)
        mMovingDivider = true;
}

void GuiInspector::onMouseUp(const GuiInputEvent&)
{
    mMovingDivider = false;
}

void GuiInspector::onMouseDragged(const GuiInputEvent& event)
{
    if (!mMovingDivider)
        return;
    const std::int32_t width = getExtent().x;
    // A zero-width inspector has no fraction to give; the divider stays.
    if (width <= 0)
        return;
    // Distance from the right edge, kept within the width. At width 400, x = 300 gives 100 and a
    // fraction of 0.25; x = -20 gives 420, cut to 400, a fraction of 1.
    std::int32_t d = width - localPoint(event.mousePoint).x;
    d = d < 0 ? 0 : (d > width ? width : d);
    mDividerPos = static_cast<float>(d) / static_cast<float>(width);
    updateFieldRects();
}

GuiControl* GuiInspector::findHitControl(const Point2I& point, std::int32_t initialLayer, std::uint32_t eventMask)
{
    // Rows may lie over the divider, so the inspector claims the hit there for itself. Testing
    // mMovingDivider as well keeps a drag going when the pointer leaves the grab zone.
    if (mOverDivider || mMovingDivider)
        return this;
    return Parent::findHitControl(point, initialLayer, eventMask);
}

void GuiInspector::chooseCursor(GuiCursor*&, bool&, const GuiInputEvent&)
{
    GuiCanvas* root = getRoot();
    if (!root)
        return;
    const std::int32_t wanted = mOverDivider ? kResizeCursorShape : kArrowCursorShape;
    if (root->getPushedCursor() != wanted)
        root->setPlatformCursor(wanted);
}

bool GuiInspector::resize(const Point2I& position, const Point2I& extent)
{
    // The stack re-stacks itself when the rectangle changed.
    const bool changed = Parent::resize(position, extent);
    updateFieldRects();
    return changed;
}

void GuiInspector::onParentResized(const RectI& oldParentRect, const RectI& newParentRect)
{
    if (auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent()))
    {
        // Directly inside a scroll control the width follows the scroll area less its bar and 4
        // pixels: 300 with a bar of 16 gives 280. The parent class's own resizing is skipped then.
        setWidth(newParentRect.extent.x - scroll->getBarThickness() - 4);
        return;
    }
    Parent::onParentResized(oldParentRect, newParentRect);
}
