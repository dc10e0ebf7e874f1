// The stack container's class records, fields, script methods and stacking.
#include "gui/controls/guiStackCtrl.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/core/guiExportCall.h"

namespace
{
// Registers the stack container with the engine and script, and lays its children out. Waking,
// adding, removing, reordering and resizing first let the parent class do its work and then call
// updateStack, which picks an axis and hands over to stack. That one walk places the visible
// children in turn and may then resize the container itself. The resizes it causes come back
// through onChildResized and resize, where the frozen flag stops them from starting another walk.
// Script methods and engine exports reach the same member functions, so they share that flag.
constexpr EnumTable::Value kStackingValues[] = {
    {stackingTypeVert, "Vertical", "Stack children vertically by setting their Y position"},
    {stackingTypeHorizontal, "Horizontal", "Stack children horizontall by setting their X position"},
    {stackingTypeDyn, "Dynamic",
     "Automatically switch between Vertical and Horizontal stacking. Vertical stacking is chosen when the stack "
     "control is taller than it is wide, horizontal stacking is chosen when the stack control is wider than it "
     "is tall."},
};
// The count is written by hand and has to match the number of rows in the value array; the two
// tables below follow the same rule.
constexpr EnumTable kStackingTable{3, kStackingValues};
constexpr EnumTable::Value kHorizStackValues[] = {
    {horizStackLeft, "Left to Right",
     "Child controls are positioned in order from left to right (left-most control is first)"},
    {horizStackRight, "Right to Left",
     "Child controls are positioned in order from right to left (right-most control is first)"},
};
constexpr EnumTable kHorizStackTable{2, kHorizStackValues};
constexpr EnumTable::Value kVertStackValues[] = {
    {vertStackTop, "Top to Bottom",
     "Child controls are positioned in order from top to bottom (top-most control is first)"},
    {vertStackBottom, "Bottom to Top",
     "Child controls are positioned in order from bottom to top (bottom-most control is first)"},
};
constexpr EnumTable kVertStackTable{2, kVertStackValues};

// Positions and sizes are summed in 64 bits and narrowed only here, so a huge padding or child
// extent is pinned at the 32-bit limit instead of wrapping to the opposite sign.
std::int32_t fitStack(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
} // namespace

// The parameter has no name because only its type matters: it selects the overload, and callers
// pass an empty value such as GuiStackingType{}.
const EngineTypeInfo& engineEnumType(GuiStackingType)
{
    // Being local to the function, the record is built on the first call. The file-scope type
    // objects below can therefore ask for it during static initialization, whatever the order.
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiStackingType>> sType(
        "GuiStackingType", &EngineExportScope::root(),
        "Stacking method used to position child controls.\n\n@ingroup GuiContainers", EngineTypeKindEnum,
        &kStackingTable);
    return *sType;
}

const EngineTypeInfo& engineEnumType(GuiHorizontalStackingType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiHorizontalStackingType>> sType(
        "GuiHorizontalStackingType", &EngineExportScope::root(),
        "Determines how child controls are stacked horizontally.\n\n@ingroup GuiContainers",
        EngineTypeKindEnum, &kHorizStackTable);
    return *sType;
}

const EngineTypeInfo& engineEnumType(GuiVerticalStackingType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiVerticalStackingType>> sType(
        "GuiVerticalStackingType", &EngineExportScope::root(),
        "Determines how child controls are stacked vertically.\n\n@ingroup GuiContainers", EngineTypeKindEnum,
        &kVertStackTable);
    return *sType;
}

namespace
{
// These ids start at -1 and are filled in through the pointers given to the type objects below.
// registerFields passes them by value, so it must run after that has happened.
std::int32_t gTypeStacking = -1;
std::int32_t gTypeHorizStacking = -1;
std::int32_t gTypeVertStacking = -1;
EnumConsoleBaseType gStackingType(&gTypeStacking, "TypeGuiStackingType", "GuiStackingType",
                                  &engineEnumType(GuiStackingType{}));
EnumConsoleBaseType gHorizStackingType(&gTypeHorizStacking, "TypeGuiHorizontalStackingType",
                                       "GuiHorizontalStackingType", &engineEnumType(GuiHorizontalStackingType{}));
EnumConsoleBaseType gVertStackingType(&gTypeVertStacking, "TypeGuiVerticalStackingType",
                                      "GuiVerticalStackingType", &engineEnumType(GuiVerticalStackingType{}));
} // namespace

ConcreteClassRep<GuiStackControl> GuiStackControl::sClassRep("GuiStackControl", "TypeGuiStackControl",
                                                             &GuiControl::sClassRep, "Gui Containers",
                                                             "A container that stacks its children horizontally "
                                                             "or vertically.");
std::int32_t TypeGuiStackControlRef = -1;
SimObjectRefConsoleBaseType<GuiStackControl> gTypeGuiStackControlRef(&TypeGuiStackControlRef, "TypeGuiStackControlRef");

const EngineTypeInfo* GuiStackControl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiStackControl, _Private::_ConcreteClassBase<GuiStackControl>>>
        sType(
            "GuiStackControl", &EngineExportScope::root(),
            "@brief A container that stacks its children horizontally or vertically.\n\n"
            "This container maintains a horizontal or vertical stack of GUI controls. If one is added, "
            "deleted, or resized, then the stack is resized to fit. The order of the stack is determined by "
            "the internal order of the children (ie. the order of addition).",
            GuiControl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiStackControl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiStackControl);

GuiStackControl::GuiStackControl()
{
    // This is the floor that stack() reads back through getMinExtent: with the default settings, a
    // stack holding one child 10 high still becomes 16 high.
    mMinExtent = Point2I(16, 16);
    mIsContainer = true;
}

void GuiStackControl::registerFields()
{
    using C = GuiStackControl;
    // The closing call must name the same group. The fields are registered by offset without a
    // setter from this class, so a new value takes effect at the next updateStack.
    beginFieldGroup("Stacking");
    addTypedField("stackingType", gTypeStacking, fieldOffset(&C::mStackingType), "Determines the method used to position the child controls.\n\n");
    addTypedField("horizStacking", gTypeHorizStacking, fieldOffset(&C::mHorizStacking), "Controls the type of horizontal stacking to use (<i>Left to Right</i> or <i>Right to Left</i>)");
    addTypedField("vertStacking", gTypeVertStacking, fieldOffset(&C::mVertStacking), "Controls the type of vertical stacking to use (<i>Top to Bottom</i> or <i>Bottom to Top</i>)");
    addTypedField("padding", TypeS32, fieldOffset(&C::mPadding), "Distance (in pixels) between stacked child controls.");
    // A margin of zero or less is ignored, as stack() tests for a positive value along with the
    // two flags.
    addTypedField("margin", TypeS32, fieldOffset(&C::mMargin), "Distance (in pixels) between stacked child control and this control's border.\nWorks if changeChildSizeToFit and changeChildPosition are true.");
    addTypedField("dynamicSize", TypeBool, fieldOffset(&C::mDynamicSize), "Determines whether to resize the stack control along the stack axis (change width for horizontal stacking, change height for vertical stacking).\n\nIf true, the stack width/height will be resized to the sum of the child control widths/heights. If false, the stack will not be resized.");
    addTypedField("dynamicNonStackExtent", TypeBool, fieldOffset(&C::mDynamicNonStackExtent), "Determines whether to resize the stack control along the non-stack axis (change height for horizontal stacking, change width for vertical stacking). No effect if dynamicSize is false.\n\nIf true, the stack will be resized to the maximum of the child control widths/heights. If false, the stack will not be resized.");
    addTypedField("dynamicPos", TypeBool, fieldOffset(&C::mDynamicPos), "Determines whether to reposition the stack along the stack axis when it is auto-resized. No effect if dynamicSize is false.\n\nIf true, the stack will grow left for horizontal stacking, and grow up for vertical stacking.\nIf false, the stack will grow right for horizontal stacking, and grow down for vertical stacking.\n");
    addTypedField("changeChildSizeToFit", TypeBool, fieldOffset(&C::mChangeChildSizeToFit), "Determines whether to resize child controls.\n\nIf true, horizontally stacked children keep their width, but have their height set to the stack control height. Vertically stacked children keep their height, but have their width set to the stack control width. If false, child controls are not resized.");
    addTypedField("changeChildPosition", TypeBool, fieldOffset(&C::mChangeChildPosition), "Determines whether to reposition child controls.\n\nIf true, horizontally stacked children are aligned along the top edge of the stack control. Vertically stacked children are aligned along the left edge of the stack control. If false, horizontally stacked children retain their Y position, and vertically stacked children retain their X position.");
    endFieldGroup("Stacking");
    Parent::registerFields();
}

// ---- Triggers ------------------------------------------------------------------------

bool GuiStackControl::onWake()
{
    // When the parent refuses to wake, the failure is passed on and the children are left as they
    // are.
    if (!Parent::onWake())
        return false;
    updateStack();
    return true;
}

void GuiStackControl::addObject(SimObject* object)
{
    // The parent call comes first so that the new child is already in the list when the walk runs.
    // While the stack is frozen the child is still added, just not placed.
    Parent::addObject(object);
    updateStack();
}

void GuiStackControl::removeObject(SimObject* object)
{
    // Removing first means the walk no longer counts the child, so the ones after it close the
    // gap.
    Parent::removeObject(object);
    updateStack();
}

bool GuiStackControl::reorder(SimObject* object, SimObject* target)
{
    const bool moved = Parent::reorder(object, target);
    // The order of the list is the order of stacking, so only a real move calls for a new layout.
    if (moved)
        updateStack();
    return moved;
}

bool GuiStackControl::resize(const Point2I& position, const Point2I& extent)
{
    // This is also reached from the end of stack(), when the container sizes itself. Under
    // updateStack the flag is set by then, so the call below returns at once.
    if (!Parent::resize(position, extent))
        return false;
    updateStack();
    return true;
}

void GuiStackControl::onChildResized(GuiControl*)
{
    // Each child that stack() resizes can report back here. The flag turns those reports into
    // no-ops, while a resize from elsewhere triggers a full restack.
    updateStack();
}

// ---- Stacking --------------------------------------------------------------------------

void GuiStackControl::updateStack()
{
    // Requests made while frozen are dropped, not remembered. Since freeze(false) only clears the
    // flag, a caller must run updateStack afterwards to catch up.
    if (mFrozen)
        return;
    // Must be set before any child is touched, because resizing children can lead straight back
    // into this function.
    mFrozen = true;
    const Point2I& e = mBounds.extent;
    const bool dynamic = mStackingType == stackingTypeDyn;
    // In dynamic mode 200 by 100 stacks horizontally and 100 by 200 vertically. An exactly square
    // control matches neither branch, so its children stay where they are.
    if ((dynamic && e.x > e.y) || mStackingType == stackingTypeHorizontal)
        stackHorizontally(mHorizStacking == horizStackLeft);
    else if ((dynamic && e.y > e.x) || mStackingType == stackingTypeVert)
        stackVertically(mVertStacking == vertStackTop);
    // The flag was clear on entry, so clearing it restores the earlier state. The early returns
    // inside stack() also come back through here.
    mFrozen = false;
}

// Neither this nor the horizontal version checks or sets the frozen flag; that is done in
// updateStack, which is the way in for a normal restack.
void GuiStackControl::stackVertically(bool fromStart)
{
    stack(true, fromStart);
}

void GuiStackControl::stackHorizontally(bool fromStart)
{
    stack(false, fromStart);
}

void GuiStackControl::stack(bool vertical, bool fromStart)
{
    // With no children the container keeps its current size instead of shrinking to the minimum.
    if (empty())
        return;
    // a: along the stack, c: across it.
    auto along = [vertical](const Point2I& p) -> std::int32_t { return vertical ? p.y : p.x; };
    auto across = [vertical](const Point2I& p) -> std::int32_t { return vertical ? p.x : p.y; };
    // Turns an along and across pair back into x and y: for a vertical stack, make(24, 0) gives
    // the point (0, 24).
    auto make = [vertical](std::int64_t a, std::int64_t c) {
        return vertical ? Point2I(fitStack(c), fitStack(a)) : Point2I(fitStack(a), fitStack(c));
    };
    const std::int32_t count = static_cast<std::int32_t>(size());
    const std::int32_t firstIndex = fromStart ? 0 : count - 1;
    // The margin both shifts and narrows children, so it applies only when the stack may change
    // their position as well as their size.
    const bool useMargin = mMargin > 0 && mChangeChildPosition && mChangeChildSizeToFit;
    std::int64_t total = 0;
    std::int64_t widest = 0;
    for (std::int32_t k = 0; k < count; ++k)
    {
        // Reversing changes only the order of visiting, not the direction of growth. With three
        // children it visits 2, 1, 0, and the last child lands at the start of the stack.
        const std::int32_t index = fromStart ? k : count - 1 - k;
        // Children that are not GUI controls, and hidden ones, take up no room and add no padding.
        auto* child = dynamic_cast<GuiControl*>(at(static_cast<std::uint32_t>(index)));
        if (!child || !child->isVisible())
            continue;
        // Padding goes between children, never before the first. Heights 20 and 30 with padding 4
        // and no margin give positions 0 and 24 and a total of 54.
        if (total > 0)
            total += mPadding;
        // When repositioning is off, a child keeps its own offset across the stack, but its
        // position along the stack is still assigned.
        std::int64_t posC = mChangeChildPosition ? 0 : across(child->getPosition());
        std::int64_t posA = total;
        std::int64_t extA = along(child->getExtent());
        std::int64_t extC = mChangeChildSizeToFit ? across(mBounds.extent) : across(child->getExtent());
        if (useMargin)
        {
            posC += mMargin;
            // The margin is taken from both sides: in a stack 100 wide with margin 5, a child sits
            // at 5 and is asked to be 90 wide.
            extC -= 2 * std::int64_t{mMargin};
            if (index == firstIndex)
            {
                posA += mMargin;
                total += mMargin;
            }
        }
        (void)child->resize(make(posA, posC), make(extA, extC));
        // The extent is read again after the resize, so the next child follows the size this one
        // really took, even if it differs from the size requested.
        total += along(child->getExtent());
        widest = std::max(widest, posC + extC);
    }
    if (!mDynamicSize)
        return;
    const Point2I minimum = getMinExtent();
    // If every child is hidden the total stays 0 and the minimum extent decides the length.
    const std::int64_t newA = std::max<std::int64_t>(total, along(minimum));
    const std::int64_t newC =
        std::max<std::int64_t>(mDynamicNonStackExtent ? widest : across(mBounds.extent), across(minimum));
    std::int64_t posA = along(mBounds.point);
    // Keeps the far edge in place. A vertical stack at y 100 with height 50 that grows to 80 moves
    // to 100 + 50 - 80 = 70, so its bottom stays at 150.
    if (mDynamicPos)
        posA += std::int64_t{along(mBounds.extent)} - newA;
    (void)resize(make(posA, across(mBounds.point)), make(newA, newC));
}

// ---- Script ---------------------------------------------------------------------------

namespace
{
GuiStackControl* stackSelf(SimObject* object)
{
    // Gives null for null or for an object of another class, so each script function below tests
    // the result before using it.
    return dynamic_cast<GuiStackControl*>(object);
}

void stackScriptUpdate(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiStackControl* self = stackSelf(object))
        self->updateStack();
}

void stackScriptFreeze(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // The script argument sits at index 2, after two leading entries, which is why freeze is
    // registered with exactly 3 arguments and the others with 2.
    if (GuiStackControl* self = stackSelf(object))
        self->freeze(argc > 2 && argv[2].getBool());
}

bool stackScriptIsFrozen(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiStackControl* self = stackSelf(object);
    // An object that is not a stack reports false, the same answer as a stack that is not frozen.
    return self && self->isFrozen();
}

ConsoleConstructor gStackUpdate("GuiStackControl", "updateStack", stackScriptUpdate, "Restack the child controls.\n",
                                2, 2);
ConsoleConstructor gStackFreeze("GuiStackControl", "freeze", stackScriptFreeze,
                                "Prevents control from restacking - useful when adding or removing child "
                                "controls\n@param freeze True to freeze the control, false to unfreeze it\n\n"
                                "@tsexample\n%stackCtrl.freeze(true);\n// add controls to stack\n"
                                "%stackCtrl.freeze(false);\n%stackCtrl.updateStack();\n@endtsexample\n",
                                3, 3);
ConsoleConstructor gStackIsFrozen("GuiStackControl", "isFrozen", stackScriptIsFrozen,
                                  "Return whether or not this control is frozen", 2, 2);
} // namespace

namespace
{
void exportUpdateStack(GuiStackControl* self)
{
    // The exports receive a typed pointer and plain values, so unlike the script functions they
    // need no cast or argument unpacking.
    guiExportDo(self, [](GuiStackControl& c) { c.updateStack(); });
}

void exportFreeze(GuiStackControl* self, bool frozen)
{
    guiExportDo(self, [&](GuiStackControl& c) { c.freeze(frozen); });
}

bool exportIsFrozen(GuiStackControl* self)
{
    return guiExportCall(self, false, [](GuiStackControl& c) { return c.isFrozen(); });
}
} // namespace

ENGINE_EXPORT_METHOD0(GuiStackControl, updateStack, exportUpdateStack, "void updateStack()",
                      "Restack the child controls.\n");
ENGINE_EXPORT_METHOD(GuiStackControl, freeze, exportFreeze, "void freeze( bool freeze )",
                     "Prevents control from restacking - useful when adding or removing child controls");
ENGINE_EXPORT_METHOD0(GuiStackControl, isFrozen, exportIsFrozen, "bool isFrozen()",
                      "Return whether or not this control is frozen");
