// The auto-scroll container's class records, fields and scroll cycle.
#include "gui/containers/guiAutoScrollCtrl.h"

#include <algorithm>
#include <cstdint>

#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simObject.h"
#include "gui/core/guiGeometry.h"

namespace
{
// Moves the first child a little on each advanceTime call, through the phases initial, scrolling,
// complete and, when looping, waiting. resetChild is the one way back to the start: adding or
// resizing a child, resizing the control, applying inspector edits and script resets all end
// there. It sizes and places the child, clears the clock and seeds mCurrentPosition, which
// advanceTime then carries forward and writes back to the child as whole pixels. isScrollComplete
// looks at the child's real bounds to decide when the moving stops. Script hears of the start, the
// end and the restart through callbacks, which may delete the control while advanceTime is still
// running.
constexpr EnumTable::Value kDirectionValues[] = {
    {autoScrollUp, "Up", "Scroll from bottom towards top."},
    {autoScrollDown, "Down", "Scroll from top towards bottom."},
    {autoScrollLeft, "Left", "Scroll from right towards left."},
    {autoScrollRight, "Right", "Scroll from left towards right."},
};
// The count is written by hand and has to follow the rows above.
constexpr EnumTable kDirectionTable{4, kDirectionValues};

// Stays -1 until a type id is stored. Its address goes to gAutoScrollDirectionType while
// registerFields passes on its value, so the id must be in place before the fields are registered.
std::int32_t gTypeAutoScrollDirection = -1;

bool scrollsAlongY(GuiAutoScrollDirection direction)
{
    return direction == autoScrollUp || direction == autoScrollDown;
}

// Screen coordinates grow rightward and downward, so up and left subtract from the position.
// isScrollComplete also reads the sign to choose which edge of the child to test.
float scrollSign(GuiAutoScrollDirection direction)
{
    return direction == autoScrollUp || direction == autoScrollLeft ? -1.0f : 1.0f;
}

} // namespace

const EngineTypeInfo& engineEnumType(GuiAutoScrollDirection)
{
    // A function-local static is built on first call, so the static gAutoScrollDirectionType below
    // can ask for it during start-up without depending on initialization order.
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiAutoScrollDirection>> sType(
        "GuiAutoScrollDirection", &EngineExportScope::root(),
        "Direction in which to scroll the child control.\n\n@ingroup GuiContainers", EngineTypeKindEnum,
        &kDirectionTable);
    return *sType;
}

namespace
{
EnumConsoleBaseType gAutoScrollDirectionType(&gTypeAutoScrollDirection, "TypeGuiAutoScrollDirection",
                                             "GuiAutoScrollDirection",
                                             &engineEnumType(GuiAutoScrollDirection{}));
} // namespace

ConcreteClassRep<GuiAutoScrollCtrl>
    GuiAutoScrollCtrl::sClassRep("GuiAutoScrollCtrl", "TypeGuiAutoScrollCtrl", &GuiTickCtrl::sClassRep,
                                 "Gui Containers",
                                 "A container that automatically scrolls its child control upwards.\nCan be "
                                 "used, for example, for credits "
                                 "screens.");
std::int32_t TypeGuiAutoScrollCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiAutoScrollCtrl> gTypeGuiAutoScrollCtrlRef(&TypeGuiAutoScrollCtrlRef,
                                                                         "TypeGuiAutoScrollCtrlRef");

const EngineTypeInfo* GuiAutoScrollCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiAutoScrollCtrl, _Private::_ConcreteClassBase<GuiAutoScrollCtrl>>>
        sType("GuiAutoScrollCtrl", &EngineExportScope::root(),
              "@brief A container that scrolls its child control up over time.",
              GuiTickCtrl::staticGetType());
    return &*sType;
}

// Each of these macros provides the GuiAutoScrollCtrl_..._callback object that the virtual method
// of the same name raises near the end of the file.
ENGINE_CALLBACK(GuiAutoScrollCtrl, onTick, void, "void onTick()", "Called every 32ms on the control.");
ENGINE_CALLBACK(GuiAutoScrollCtrl, onStart, void, "void onStart()",
                "Called when the control starts to scroll.");
ENGINE_CALLBACK(GuiAutoScrollCtrl, onComplete, void, "void onComplete()",
                "Called when the child control has been scrolled in entirety.");
ENGINE_CALLBACK(GuiAutoScrollCtrl, onReset, void, "void onReset()",
                "Called when the child control is reset to its initial position and the cycle starts again.");

GuiAutoScrollCtrl::GuiAutoScrollCtrl()
{
    mIsContainer = true;
}

void GuiAutoScrollCtrl::registerFields()
{
    using C = GuiAutoScrollCtrl;
    beginFieldGroup("Scrolling");
    addTypedField("scrollDirection", gTypeAutoScrollDirection, fieldOffset(&C::mDirection),
                  "Direction in which the child control is moved.");
    addTypedField("startDelay", TypeF32, fieldOffset(&C::mStartDelay),
                  "Seconds to wait before starting to scroll.");
    addTypedField(
        "resetDelay", TypeF32, fieldOffset(&C::mResetDelay),
        "Seconds to wait after scrolling completes before resetting and starting over.\n\n@note Only "
        "takes effect if #isLooping is true.");
    addTypedField("childBorder", TypeS32, fieldOffset(&C::mChildBorder),
                  "Padding to put around child control (in pixels).");
    // Taken without limits: 0 holds the child where it is and a negative speed moves it against
    // scrollDirection. advanceTime keeps the resulting position in range.
    addTypedField("scrollSpeed", TypeF32, fieldOffset(&C::mScrollSpeed),
                  "Scrolling speed in pixels per second.");
    addTypedField("isLooping", TypeBool, fieldOffset(&C::mIsLooping),
                  "If true, the scrolling will reset to the beginning once completing a cycle.");
    addTypedField(
        "scrollOutOfSight", TypeBool, fieldOffset(&C::mScrollOutOfSight),
        "If true, the child control will be completely scrolled out of sight; otherwise it will only "
        "scroll until the other end becomes visible.");
    endFieldGroup("Scrolling");
    Parent::registerFields();
}

GuiControl* GuiAutoScrollCtrl::firstChild() const
{
    // Only index 0 counts. If the object there is not a GuiControl the result is null, even when a
    // control follows it.
    return empty() ? nullptr : dynamic_cast<GuiControl*>(at(0));
}

// ---- Hooks -------------------------------------------------------------------------------

bool GuiAutoScrollCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // Ticks drive only onTick, so this switch has no effect on the scrolling itself.
    setProcessTicks(true);
    return true;
}

void GuiAutoScrollCtrl::onSleep()
{
    setProcessTicks(false);
    Parent::onSleep();
}

void GuiAutoScrollCtrl::onChildAdded(GuiControl* child)
{
    resetChild(child);
}

void GuiAutoScrollCtrl::onChildResized(GuiControl* child)
{
    resetChild(child);
}

void GuiAutoScrollCtrl::onChildRemoved(GuiControl*)
{
    // PhaseComplete makes advanceTime return at once, so nothing moves until resetChild sets
    // PhaseInitial again.
    mPhase = PhaseComplete;
}

bool GuiAutoScrollCtrl::resize(const Point2I& position, const Point2I& extent)
{
    if (!Parent::resize(position, extent))
        return false;
    // The child's extent across the scroll axis, and the start position for right and down, derive
    // from this control's extent, so the old values no longer fit once it changes.
    for (std::uint32_t i = 0; i < size(); ++i)
        if (auto* child = dynamic_cast<GuiControl*>(at(i)))
            resetChild(child);
    return true;
}

void GuiAutoScrollCtrl::inspectPostApply()
{
    Parent::inspectPostApply();
    // Direction and border may have been edited, and both enter the child's start position, so the
    // cycle begins again.
    reset();
}

void GuiAutoScrollCtrl::reset()
{
    if (GuiControl* child = firstChild())
        resetChild(child);
}

// ---- The cycle ---------------------------------------------------------------------------

void GuiAutoScrollCtrl::resetChild(GuiControl* child)
{
    const Point2I& own = getExtent();
    // Held in 64 bits so that doubling the border and subtracting cannot overflow before
    // guiFitCoordinate brings the result into range.
    const std::int64_t border = mChildBorder;
    Point2I extent = child->getExtent();
    // Only the extent across the scroll axis is fitted; the length along it stays the child's own.
    // A 300 wide control with a border of 10 scrolling up gives a child 280 wide.
    if (scrollsAlongY(mDirection))
        extent.x = guiFitCoordinate(own.x - 2 * border);
    else
        extent.y = guiFitCoordinate(own.y - 2 * border);
    // Up and left start at the near border. Right and down start with the far edge on the far
    // border, which needs the extent worked out above: 200 wide, border 10 and a child 300 wide
    // give x = 200 - 10 - 300 = -110.
    Point2I position(mChildBorder, mChildBorder);
    if (mDirection == autoScrollRight)
        position.x = guiFitCoordinate(own.x - border - extent.x);
    else if (mDirection == autoScrollDown)
        position.y = guiFitCoordinate(own.y - border - extent.y);
    (void)child->setPosition(position);
    (void)child->setExtent(extent);

    mPhase = PhaseInitial;
    mElapsedTime = 0.0f;
    // Read back from the child, not from position, so that scrolling continues from the place the
    // child really took.
    mCurrentPosition =
        static_cast<float>(scrollsAlongY(mDirection) ? child->getPosition().y : child->getPosition().x);
}

bool GuiAutoScrollCtrl::isScrollComplete()
{
    GuiControl* child = firstChild();
    if (!child)
        return true;
    const RectI& bounds = child->getBounds();
    if (mScrollOutOfSight)
    {
        // Clipped as a copy, since bounds refers to the child's own rectangle. The scroll is over
        // once no part of it is left inside the control.
        RectI visible = bounds;
        return !visible.clipTo(RectI(Point2I(0, 0), getExtent()));
    }
    const bool alongY = scrollsAlongY(mDirection);
    const std::int64_t at = alongY ? bounds.point.y : bounds.point.x;
    const std::int64_t length = alongY ? bounds.extent.y : bounds.extent.x;
    const std::int64_t own = alongY ? getExtent().y : getExtent().x;
    // Up and left end when the child's far edge has passed the far border. With 200 high, border
    // 10 and a child 300 high, y = -110 gives 190, which is not below 190; y = -111 ends it. A
    // child that already fits, say 50 high at y = 10, is complete without moving.
    if (scrollSign(mDirection) < 0.0f)
        return at + length < own - mChildBorder;
    return at >= mChildBorder;
}

void GuiAutoScrollCtrl::advanceTime(float timeDelta)
{
    if (mPhase == PhaseComplete)
        return;
    // The clock stands still while the child moves, because the scrolling branch returns without
    // adding to it. With a delay of 3, an elapsed 2.99 and a step of 0.02 reach 3.01 and the
    // scroll starts.
    if (mElapsedTime + timeDelta < mStartDelay)
    {
        mElapsedTime += timeDelta;
        return;
    }
    // Script run by a callback can delete this control. The guarded pointer then turns null, and
    // no member may be touched after that.
    SimObjectPtr<GuiAutoScrollCtrl> self(this);
    if (mPhase == PhaseInitial)
    {
        onStart();
        if (!self)
            return;
        mPhase = PhaseScrolling;
    }
    // Fetched only after onStart, since its script may have changed the children.
    GuiControl* child = firstChild();
    if (!child)
        return;
    if (!isScrollComplete())
    {
        // The fraction is kept in a float because whole pixels would lose it: 1 pixel per second
        // over 0.016 seconds is 0.016, which truncates to no movement at all.
        mCurrentPosition += scrollSign(mDirection) * mScrollSpeed * timeDelta;
        // Kept in the coordinate range (and off NaN) before it becomes a
        // position: a zero or backward speed would otherwise run it out.
        const float limit = static_cast<float>(MaxCoordinate);
        if (!(mCurrentPosition >= -limit))
            mCurrentPosition = -limit;
        else if (mCurrentPosition > limit)
            mCurrentPosition = limit;
        Point2I position = child->getPosition();
        (scrollsAlongY(mDirection) ? position.y : position.x) = static_cast<std::int32_t>(mCurrentPosition);
        (void)child->setPosition(position);
        return;
    }
    mElapsedTime += timeDelta;
    // PhaseWaiting skips this block on later calls, so onComplete is raised once per cycle.
    if (mPhase != PhaseComplete && mPhase != PhaseWaiting)
    {
        onComplete();
        if (!self)
            return;
        mCompleteTime = mElapsedTime;
        mPhase = PhaseComplete;
    }
    if (!mIsLooping)
        return;
    // Waiting, unlike complete, gets past the early return at the top, so the clock runs on.
    // Completed at 3.02 with a reset delay of 5, the cycle restarts once the clock passes 8.02.
    mPhase = PhaseWaiting;
    if (mElapsedTime > mCompleteTime + mResetDelay)
    {
        onReset();
        if (!self)
            return;
        // Sets the clock back to 0, so the start delay is waited out again in each loop.
        reset();
    }
}

// The four methods below are the only places that raise the script callbacks. An override that
// does not call its base keeps the event from script.
void GuiAutoScrollCtrl::onTick()
{
    GuiAutoScrollCtrl_onTick_callback.raise(this);
}

void GuiAutoScrollCtrl::onStart()
{
    GuiAutoScrollCtrl_onStart_callback.raise(this);
}

void GuiAutoScrollCtrl::onComplete()
{
    GuiAutoScrollCtrl_onComplete_callback.raise(this);
}

void GuiAutoScrollCtrl::onReset()
{
    GuiAutoScrollCtrl_onReset_callback.raise(this);
}

namespace
{
// The script macro at the end takes a free function with the object as its first argument.
void autoScrollReset(GuiAutoScrollCtrl* self)
{
    self->reset();
}
} // namespace

ENGINE_EXPORT_CREATE(GuiAutoScrollCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiAutoScrollCtrl);
ENGINE_SCRIPT_METHOD0(GuiAutoScrollCtrl, reset, autoScrollReset, "void reset()", "Reset scrolling.");
