// The container: its docking type, fields and globals, the deferred layout
// and the docking and anchoring of its child containers.
#include "gui/controls/guiContainer.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// Docks child containers against a client rectangle that shrinks with each one placed. Most
// changes only set bits in mUpdateLayout; beforeRender then runs layoutControls for updateSelf and
// turns updateParent into updateSelf on the parent container. layoutControls passes the visible
// child containers to dockControl, which resizes a child and cuts the space it used from the
// rectangle. A resize of the container itself skips the wait and lays out at once, and a docked
// one also marks its parent, since its size decides what its siblings get.
constexpr EnumTable::Value kDockingValues[] = {
    {Docking::dockNone, "None", nullptr},     {Docking::dockClient, "Client", nullptr},
    {Docking::dockTop, "Top", nullptr},       {Docking::dockBottom, "Bottom", nullptr},
    {Docking::dockLeft, "Left", nullptr},     {Docking::dockRight, "Right", nullptr},
};
constexpr EnumTable kDockingTable{6, kDockingValues};

// Saturates instead of wrapping: 3000000000 becomes 2147483647. Callers do their sums in 64 bits
// and narrow only the result.
std::int32_t fitInt(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The bits add up to 62. dockNone (1) and dockInvalid (64) stay out, so a test against this mask
// finds just the containers that sit on a side or fill the rest.
constexpr std::int32_t kDockedBits =
    Docking::dockClient | Docking::dockTop | Docking::dockBottom | Docking::dockLeft | Docking::dockRight;
} // namespace

const EngineTypeInfo& engineEnumType(Docking::DockingType)
{
    // Built on the first call, which lets the initialiser of gTypeGuiDockingType below call this
    // function during static initialisation. The unnamed parameter only selects the overload; its
    // value is ignored.
    static EngineAPI::Lasting<EngineSimpleTypeInfo<Docking::DockingType>> sType(
        "GuiDockingType", &EngineExportScope::root(), "", EngineTypeKindEnum, &kDockingTable);
    return *sType;
}

std::int32_t TypeGuiDockingType = -1;

namespace
{
EnumConsoleBaseType gTypeGuiDockingType(&TypeGuiDockingType, "TypeGuiDockingType", "GuiDockingType",
                                        &engineEnumType(Docking::DockingType{}));
} // namespace

ConcreteClassRep<GuiContainer> GuiContainer::sClassRep("GuiContainer", "TypeGuiContainer",
                                                       &GuiControl::sClassRep, "Gui Containers");
std::int32_t TypeGuiContainerRef = -1;
SimObjectRefConsoleBaseType<GuiContainer> gTypeGuiContainerRef(&TypeGuiContainerRef, "TypeGuiContainerRef");

const EngineTypeInfo* GuiContainer::staticGetType()
{
    // The base type is an argument of the constructor, so GuiControl's type exists before this one
    // is built.
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiContainer, _Private::_ConcreteClassBase<GuiContainer>>>
        sType("GuiContainer", &EngineExportScope::root(), "", GuiControl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiContainer);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiContainer);

GuiContainer::GuiContainer()
{
    mIsContainer = true;
}

// Marks the layout but does not write mDocking; the true result leaves storing the value to the
// field code. The mark may come before the value because it is not acted on until beforeRender.
bool GuiContainer::setDockingField(void* object, const char*, const char*)
{
    static_cast<GuiContainer*>(object)->mUpdateLayout |= updateParent;
    return true;
}

void GuiContainer::registerFields()
{
    using C = GuiContainer;
    beginFieldGroup("Layout");
    // The one field of this group with a setter, because a new docking has to reach the parent's
    // layout. The others are written straight to their members and set no mark.
    addGuardedField("docking", TypeGuiDockingType, fieldOffset(&C::mDocking), &setDockingField, nullptr);
    addTypedField("margin", TypeRectSpacingI, fieldOffset(&C::mMargin));
    addTypedField("padding", TypeRectSpacingI, fieldOffset(&C::mPadding));
    addTypedField("anchorTop", TypeBool, fieldOffset(&C::mAnchorTop));
    addTypedField("anchorBottom", TypeBool, fieldOffset(&C::mAnchorBottom));
    addTypedField("anchorLeft", TypeBool, fieldOffset(&C::mAnchorLeft));
    addTypedField("anchorRight", TypeBool, fieldOffset(&C::mAnchorRight));
    endFieldGroup("Layout");
    Parent::registerFields();

    // Scripts get the same numbers as the enum, for instance 4 for top. dockInvalid has neither a
    // variable here nor a name in kDockingValues.
    Con::setVariableInt("$DOCKING_NONE", Docking::dockNone);
    Con::setVariableInt("$DOCKING_CLIENT", Docking::dockClient);
    Con::setVariableInt("$DOCKING_TOP", Docking::dockTop);
    Con::setVariableInt("$DOCKING_BOTTOM", Docking::dockBottom);
    Con::setVariableInt("$DOCKING_LEFT", Docking::dockLeft);
    Con::setVariableInt("$DOCKING_RIGHT", Docking::dockRight);
}

// Layout code asks here rather than reading mDocking, because the tests are bit tests and 0 would
// match none of them. 0 comes out as 64; other values pass unchanged.
std::int32_t GuiContainer::getDocking() const
{
    // A docking text that names no mode stores 0; placing such a container
    // neither by docking nor by its sizing modes would strand it.
    return mDocking == 0 ? Docking::dockInvalid : mDocking;
}

// The mode is stored unchecked. Only the parent is marked, since it is the parent's layoutControls
// that places this container; its own children are laid out again if that changes its size.
void GuiContainer::setDocking(std::int32_t mode)
{
    mDocking = mode;
    mUpdateLayout |= updateParent;
}

// Nothing is marked or moved here: anchorControl reads the flags when it is given a size change.
void GuiContainer::setAnchors(bool top, bool bottom, bool left, bool right)
{
    mAnchorTop = top;
    mAnchorBottom = bottom;
    mAnchorLeft = left;
    mAnchorRight = right;
}

// ---- Child changes ------------------------------------------------------------------

bool GuiContainer::reorder(SimObject* object, SimObject* target)
{
    const bool moved = Parent::reorder(object, target);
    // List order decides the result, because each docked child takes its space from what the
    // earlier ones left. In a 100 by 100 area, a top child 20 high followed by a left child 30
    // wide gives the left one a height of 80; in the reverse order it gets 100 and the top one is
    // only 70 wide.
    if (moved)
        mUpdateLayout |= updateSelf;
    return moved;
}

void GuiContainer::addObject(SimObject* object)
{
    Parent::addObject(object);
    // Setting a bit that is already set changes nothing, so many children added between two
    // beforeRender calls cost one layout.
    mUpdateLayout |= updateSelf;
}

void GuiContainer::removeObject(SimObject* object)
{
    Parent::removeObject(object);
    mUpdateLayout |= updateSelf;
}

void GuiContainer::onChildAdded(GuiControl*)
{
    mUpdateLayout |= updateSelf;
}

void GuiContainer::onChildRemoved(GuiControl*)
{
    mUpdateLayout |= updateSelf;
}

void GuiContainer::onChildResized(GuiControl*)
{
    mUpdateLayout |= updateSelf;
}

// ---- Layout ---------------------------------------------------------------------------

bool GuiContainer::resize(const Point2I& position, const Point2I& extent)
{
    // A refused resize ends here: no layout runs and no mark goes up to the parent.
    if (!Parent::resize(position, extent))
        return false;
    (void)layoutControls(getClientRect());
    // An undocked container takes no space from its siblings, so only a docked one makes the
    // parent lay out again.
    const std::int32_t docking = getDocking();
    if (getParent() && docking != Docking::dockNone && docking != Docking::dockInvalid)
        mUpdateLayout |= updateParent;
    return true;
}

void GuiContainer::onParentResized(const RectI& oldParentRect, const RectI& newParentRect)
{
    if (getDocking() & (Docking::dockNone | Docking::dockInvalid))
    {
        Parent::onParentResized(oldParentRect, newParentRect);
        return;
    }
    // Docked: the parent's layout places this container.
    const RectI own = getBounds();
    for (std::uint32_t i = 0; i < size(); ++i)
        if (auto* child = dynamic_cast<GuiControl*>(at(i)))
            child->onParentResized(own, own);
}

// Acts on the marks gathered since the last call. The parent is only marked, not laid out from
// here, and a parent that is no GuiContainer gets nothing.
void GuiContainer::beforeRender()
{
    if (mUpdateLayout == 0)
        return;
    if (mUpdateLayout & updateSelf)
        (void)layoutControls(getClientRect());
    if (auto* parent = dynamic_cast<GuiContainer*>(getParent()); parent && (mUpdateLayout & updateParent))
        parent->mUpdateLayout |= updateSelf;
    // Cleared last, so marks that the layout above raises on this container do not start another
    // one.
    mUpdateLayout = 0;
}

// With an extent of 100 by 50 and padding of 10 left, 20 right, 5 top and 5 bottom, the result
// starts at (10, 5) and is 70 by 40.
RectI GuiContainer::getClientRect()
{
    const Point2I& extent = getExtent();
    return RectI(mPadding.left, mPadding.top,
                 fitInt(std::int64_t{extent.x} - mPadding.left - mPadding.right),
                 fitInt(std::int64_t{extent.y} - mPadding.top - mPadding.bottom));
}

// The rectangle comes in by value and is used up by dockControl, which takes it by reference; the
// caller's copy stays whole.
bool GuiContainer::layoutControls(RectI clientRect)
{
    GuiContainer* client = nullptr;
    for (std::uint32_t i = 0; i < size(); ++i)
    {
        auto* child = dynamic_cast<GuiContainer*>(at(i));
        // Plain controls and hidden containers are passed over and take no space.
        if (!child || !child->isVisible())
            continue;
        if (child->getDocking() & Docking::dockClient)
        {
            // The first client child in the list gets the rest; further ones are not placed.
            if (!client)
                client = child;
            continue;
        }
        (void)dockControl(child, child->getDocking(), clientRect);
    }
    // Placed after the loop, so it gets what is left by all the docked siblings, even those behind
    // it in the list.
    if (client)
        (void)dockControl(client, Docking::dockClient, clientRect);
    return true;
}

bool GuiContainer::dockControl(GuiContainer* control, std::int32_t mode, RectI& clientRect)
{
    // The default mask 63 covers the bits 1 to 32, so dockInvalid (64) is turned away and an
    // undocked child keeps its place. An area already used up turns away further children in the
    // same way.
    if (!control || (static_cast<std::uint32_t>(mode) & mValidDockingMask) == 0 || clientRect.extent.x <= 0 ||
        clientRect.extent.y <= 0)
        return false;

    // Margins and extents come from data: the sums are taken in 64 bits so
    // that no extreme value overflows; resize holds the result in range.
    const RectSpacingI& margin = control->getMargin();
    const std::int64_t ml = margin.left, mt = margin.top, mb = margin.bottom, mr = margin.right;
    const std::int64_t x = clientRect.point.x, y = clientRect.point.y;
    const std::int64_t w = clientRect.extent.x, h = clientRect.extent.y;
    const std::int64_t ownW = control->getExtent().x, ownH = control->getExtent().y;
    // Margins wider than the space left give no negative extent; the
    // child's minimum extent then applies.
    const auto place = [control](std::int64_t px, std::int64_t py, std::int64_t ew, std::int64_t eh)
    {
        (void)control->resize(Point2I(fitInt(px), fitInt(py)),
                              Point2I(fitInt(std::max<std::int64_t>(ew, 0)), fitInt(std::max<std::int64_t>(eh, 0))));
    };
    switch (mode)
    {
    case Docking::dockNone:
        // Keeps its position and size and takes no space; only its own children are laid out at
        // its next beforeRender.
        control->mUpdateLayout |= updateSelf;
        break;
    case Docking::dockClient:
        place(x + ml, y + mt, w - ml - mr, h - mt - mb);
        // The empty rectangle makes a later dockControl call on it return false.
        clientRect = RectI(0, 0, 0, 0);
        break;
    case Docking::dockTop:
    case Docking::dockBottom:
    {
        // The strip includes the margins and never exceeds the height left. In an area 100 high at
        // y 0, a bottom child 30 high with margins of 5 takes 40: it sits at 65 and leaves 60.
        // With only 25 left, the strip is 25 and the child is asked to be 15 high.
        const std::int64_t taken = std::min(ownH + mt + mb, h);
        const std::int64_t top = mode == Docking::dockTop ? y + mt : y + (h - taken) + mt;
        place(x + ml, top, w - ml - mr, taken - mt - mb);
        // Docking at the top moves the origin past the strip; docking at the bottom only shortens
        // the area.
        if (mode == Docking::dockTop)
            clientRect.point.y = fitInt(y + taken);
        clientRect.extent.y = fitInt(h - taken);
        break;
    }
    case Docking::dockLeft:
    case Docking::dockRight:
    {
        // The same sums across: in an area 200 wide at x 0, a right child 50 wide with margins of
        // 4 left and 6 right takes 60, sits at 144, ends at 194 and leaves 140.
        const std::int64_t taken = std::min(ownW + ml + mr, w);
        const std::int64_t left = mode == Docking::dockLeft ? x + ml : x + (w - taken) + ml;
        place(left, y + mt, taken - ml - mr, h - mt - mb);
        if (mode == Docking::dockLeft)
            clientRect.point.x = fitInt(x + taken);
        clientRect.extent.x = fitInt(w - taken);
        break;
    }
    default:
        break;
    }
    return true;
}

bool GuiContainer::anchorControl(GuiControl* control, const Point2I& parentExtentDelta)
{
    auto* container = dynamic_cast<GuiContainer*>(control);
    // Only a container whose docking has the dockInvalid bit and none of the docked bits goes on;
    // dockNone is refused too.
    if (!container || (container->getDocking() & kDockedBits) ||
        !(container->getDocking() & Docking::dockInvalid) || (parentExtentDelta.x == 0 && parentExtentDelta.y == 0))
        return false;

    const std::int32_t dx = parentExtentDelta.x, dy = parentExtentDelta.y;
    // Movement of each edge. If the parent grows by 20 in width, anchors on both left and right
    // widen the control by 20, right alone shifts it by 20 at the same width, and left alone
    // leaves it as it was.
    const std::int32_t dBottom = mAnchorBottom ? dy : 0;
    const std::int32_t dRight = mAnchorRight ? dx : 0;
    const std::int32_t dLeft = mAnchorLeft ? 0 : dx;
    const std::int32_t dTop = mAnchorTop ? 0 : dy;
    const RectI& bounds = control->getBounds();
    const Point2I position(fitInt(std::int64_t{bounds.point.x} + dLeft), fitInt(std::int64_t{bounds.point.y} + dTop));
    const Point2I extent(fitInt(std::int64_t{bounds.extent.x} + dRight - dLeft),
                         fitInt(std::int64_t{bounds.extent.y} + dBottom - dTop));
    const Point2I minExtent = control->getMinExtent();
    // A size below the minimum refuses the whole change, the move included, rather than clamping
    // it.
    if (extent.x < minExtent.x || extent.y < minExtent.y)
        return false;
    if (position == bounds.point && extent == bounds.extent)
        return false;
    (void)control->resize(position, extent);
    return true;
}
