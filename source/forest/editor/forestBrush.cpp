// Forest brushes, their elements and the brush group.
#include "forest/editor/forestBrush.h"

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "forest/forestItem.h"

namespace
{
constexpr const char* kElementDoc = "@brief Represents a type of ForestItem and parameters for how it is placed "
                                    "when painting with a ForestBrush that contains it.\n\n@ingroup Forest";
constexpr const char* kBrushDoc = "@brief Container class for ForestBrushElements\n\nEditor use only.\n\n@internal";

std::int32_t TypeForestBrushElementRef = -1;
std::int32_t TypeForestBrushRef = -1;
SimObjectRefConsoleBaseType<ForestBrushElement> gTypeForestBrushElementRef(&TypeForestBrushElementRef,
                                                                           "TypeForestBrushElementRef");
SimObjectRefConsoleBaseType<ForestBrush> gTypeForestBrushRef(&TypeForestBrushRef, "TypeForestBrushRef");

// Held weakly: a script may delete the group, and the next need makes it anew.
SimObjectPtr<SimGroup>& brushGroupHandle()
{
    // A function-local static is constructed on the first call, so the handle is ready even if
    // another file's static initialisation asks for the group early.
    static SimObjectPtr<SimGroup> handle;
    return handle;
}
} // namespace

// ---- Elements ---------------------------------------------------------------------

ConcreteClassRep<ForestBrushElement> ForestBrushElement::sClassRep("ForestBrushElement", "TypeForestBrushElement",
                                                                   &SimObject::sClassRep, "", kElementDoc);

// The type info is built once, on the first call, and later calls return the same object.
// SimObject::staticGetType() is evaluated as a constructor argument, so the parent's type info
// exists before this one refers to it.
const EngineTypeInfo* ForestBrushElement::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ForestBrushElement, _Private::_ConcreteClassBase<ForestBrushElement>>>
        sType("ForestBrushElement", &EngineExportScope::root(), kElementDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ForestBrushElement::getType() const
{
    return staticGetType();
}

void ForestBrushElement::initPersistFields()
{
    using E = ForestBrushElement;
    // The simulation object's fields lead; this class's follow them in the inspector and in saved text.
    Parent::registerFields();
    beginFieldGroup("ForestBrushElement");
    // The field is registered by its offset, so a write through it goes past setForestItemData.
    // setDataField makes up for that by calling watchItemData after the write.
    addTypedField("forestItemData", ConcreteClassRep<ForestItemData>::getTypeId(), fieldOffset(&E::forestItemData),
                  "The type of ForestItem this element holds placement parameters for.");
    addTypedField("probability", TypeF32, fieldOffset(&E::probability),
                  "The probability that this element will be created during an editor brush stroke is the sum of "
                  "all element probabilities in the brush divided by the probability of this element.");
    addTypedField("rotationRange", TypeF32, fieldOffset(&E::rotationRange),
                  "The max rotation in degrees that items will be placed.");
    addTypedField("scaleMin", TypeF32, fieldOffset(&E::scaleMin), "The minimum random size for each item.");
    addTypedField("scaleMax", TypeF32, fieldOffset(&E::scaleMax), "The maximum random size of each item.");
    addTypedField("scaleExponent", TypeF32, fieldOffset(&E::scaleExponent),
                  "An exponent used to bias between the minimum and maximum random sizes.");
    addTypedField("sinkMin", TypeF32, fieldOffset(&E::sinkMin), "Min variation in the sink radius.");
    addTypedField("sinkMax", TypeF32, fieldOffset(&E::sinkMax), "Max variation in the sink radius.");
    addTypedField("sinkRadius", TypeF32, fieldOffset(&E::sinkRadius),
                  "This is the radius used to calculate how much to sink the trunk at its base and is used to "
                  "sink the tree into the ground when its on a slope.");
    addTypedField("slopeMin", TypeF32, fieldOffset(&E::slopeMin),
                  "The min surface slope in degrees this item will be placed on.");
    addTypedField("slopeMax", TypeF32, fieldOffset(&E::slopeMax),
                  "The max surface slope in degrees this item will be placed on.");
    addTypedField("elevationMin", TypeF32, fieldOffset(&E::elevationMin),
                  "The min world space elevation this item will be placed.");
    addTypedField("elevationMax", TypeF32, fieldOffset(&E::elevationMax),
                  "The max world space elevation this item will be placed.");
    endFieldGroup("ForestBrushElement");
}

// The parent stores the value first, because watchItemData compares the new forestItemData with
// the one being watched. This runs for each field set this way, and a change to scaleMin, for
// example, ends at the early return there.
void ForestBrushElement::setDataField(InternedString slotName, const char* array, const char* value)
{
    Parent::setDataField(slotName, array, value);
    watchItemData();
}

void ForestBrushElement::setForestItemData(ForestItemData* data)
{
    forestItemData = data;
    watchItemData();
}

// Moves the deletion notice from the old type to the new one. With A watched and forestItemData
// now B, the notice on A is cancelled and one on B requested; with forestItemData null, A is
// dropped and nothing is watched.
void ForestBrushElement::watchItemData()
{
    // Setting the same type again must not request a second notice, and null to null has nothing
    // to do.
    if (forestItemData == mWatchedItemData)
        return;
    if (mWatchedItemData)
        cancelDeletionNotice(mWatchedItemData);
    mWatchedItemData = forestItemData;
    if (mWatchedItemData)
        notifyOnDeletionOf(mWatchedItemData);
}

// Both pointers are cleared, so a later watchItemData won't try to cancel a notice on a deleted
// object. They are tested separately because forestItemData is public: code that assigns it
// directly leaves it different from mWatchedItemData until the next watchItemData.
void ForestBrushElement::onDeleteNotify(SimObject* object)
{
    if (object == mWatchedItemData)
        mWatchedItemData = nullptr;
    if (object == forestItemData)
        forestItemData = nullptr;
    Parent::onDeleteNotify(object);
}

// ---- Brushes ----------------------------------------------------------------------

ConcreteClassRep<ForestBrush> ForestBrush::sClassRep("ForestBrush", "TypeForestBrush", &SimGroup::sClassRep, "",
                                                     kBrushDoc);

const EngineTypeInfo* ForestBrush::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<ForestBrush, _Private::_ConcreteClassBase<ForestBrush>>>
        sType("ForestBrush", &EngineExportScope::root(), kBrushDoc, SimGroup::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ForestBrush::getType() const
{
    return staticGetType();
}

bool ForestBrush::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The group is null when there is no root group or the new group can't be registered. The
    // brush then still counts as added, but stays outside the brush group.
    if (SimGroup* group = getForestBrushGroup())
        group->addObject(this);
    return true;
}

// A brush is not an element either, so brushes can't be nested in one another. A refused object is
// dropped without a warning.
void ForestBrush::addObject(SimObject* object)
{
    if (dynamic_cast<ForestBrushElement*>(object))
        Parent::addObject(object);
}

// Compares pointers, so a null argument matches an element that has no type set. The script method
// below turns null away before it gets here.
bool ForestBrush::containsItemData(const ForestItemData* data) const
{
    for (SimObject* member : *const_cast<ForestBrush*>(this))
        if (const auto* element = dynamic_cast<const ForestBrushElement*>(member))
            if (element->forestItemData == data)
                return true;
    return false;
}

ConsoleMethod(ForestBrush, containsItemData, bool, 3, 3, "( ForestItemData obj )")
{
    // Script arguments start at argv[2], which is why the argument count is fixed at 3 for a
    // single parameter. The lookup gives null both for an unknown object and for one of another
    // class.
    auto* brush = dynamic_cast<ForestBrush*>(object);
    auto* data = dynamic_cast<ForestItemData*>(Sim::lookupObject(argv[2].getText()));
    if (!data)
    {
        Con::warnLine("ForestBrush::containsItemData - invalid object passed");
        return false;
    }
    return brush && brush->containsItemData(data);
}

ENGINE_EXPORT_CREATE(ForestBrushElement);
ENGINE_EXPORT_STATIC_GET_TYPE(ForestBrushElement);
ENGINE_EXPORT_CREATE(ForestBrush);
ENGINE_EXPORT_STATIC_GET_TYPE(ForestBrush);

// ---- The brush group --------------------------------------------------------------

SimGroup* getForestBrushGroup()
{
    SimObjectPtr<SimGroup>& handle = brushGroupHandle();
    if (SimGroup* group = handle.getPointer())
        return group;
    // A group of this name may already exist without having come through this function, so it is
    // adopted before a new one is made.
    if (auto* found = dynamic_cast<SimGroup*>(Sim::lookupObject("ForestBrushGroup")))
    {
        handle = found;
        return found;
    }
    SimGroup* root = Sim::getRootGroup();
    if (!root)
        return nullptr;
    auto* group = new SimGroup;
    // Until registration succeeds this function alone owns the group, so a failure deletes it
    // here. The handle is set only afterwards and never refers to a group that failed to register.
    if (!group->addToSim("ForestBrushGroup"))
    {
        delete group;
        return nullptr;
    }
    handle = group;
    root->addObject(group);
    return group;
}

namespace
{
// Climbs from the object itself through its owning groups. An unselected element in a selected
// brush gives false at the element, then true at the brush.
bool selectedHere(const SimObject* object)
{
    for (; object; object = object->getGroup())
        if (object->isSelected())
            return true;
    return false;
}
} // namespace

// The vector is not cleared, so results add to what the caller already holds, which the recursion
// relies on. An element reachable through two nested sets is appended twice.
void findSelectedBrushElements(SimSet* set, Vector<ForestBrushElement*>& out)
{
    if (!set)
        return;
    // The lock spans the recursive calls as well. Any exit added inside the loop would have to
    // unlock first.
    set->lock();
    for (SimObject* member : *set)
    {
        if (auto* inner = dynamic_cast<SimSet*>(member))
            findSelectedBrushElements(inner, out);
        // Selection follows the element's group chain, not the sets walked to reach it. Selecting
        // a plain SimSet that merely lists an element therefore doesn't pick that element.
        if (auto* element = dynamic_cast<ForestBrushElement*>(member))
            if (selectedHere(element))
                out.push_back(element);
    }
    set->unlock();
}
