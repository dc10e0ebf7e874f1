// The rollout's class record, fields, script methods, folding and drawing.
#include "gui/containers/guiRolloutCtrl.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiGeometry.h"
#include "math/mathTypes.h"

namespace
{
// Runs a container that folds down to its header bar and opens again, at once or in steps taken by
// processTick. updateHeights derives the header and unfolded rectangles from the skin, the margin
// and the first child. The instant methods set the state and resize to one of these rectangles,
// and resize in turn places the child. animateTo only prepares a move, and the tick that ends it
// sets mExpanded and raises the callback. Because child and rollout resize each other,
// mCanResizeChild and mPlacingChild stop the one from answering the other without end.
constexpr const char* kRolloutDoc =
    "A container that displays a header with a caption on top of its child control\n"
    "that when clicked collapses/expands the control to/from just the header.";

// Skin entries: the folded bar, the frame with a header and the frame
// without one; 12 entries make a usable skin.
constexpr std::int32_t kFoldedBar = 1;
constexpr std::int32_t kFramePieces = 3;
constexpr std::int32_t kHeaderlessFramePieces = 6;
// With 11 entries the rollout counts as unskinned: the header takes the plain height and no skin
// is drawn.
constexpr std::uint32_t kSkinEntries = 12;
constexpr std::int32_t kPlainHeaderHeight = 20;
// Tests against these masks ask for a nonzero result, so any one of the bits is enough.
constexpr std::uint8_t kRolloutCtrlKeys = 0x4 | 0x8;
constexpr std::uint8_t kRolloutAltKeys = 0x10 | 0x20;
} // namespace

ConcreteClassRep<GuiRolloutCtrl> GuiRolloutCtrl::sClassRep("GuiRolloutCtrl", "TypeGuiRolloutCtrl",
                                                           &GuiTickCtrl::sClassRep, "Gui Containers",
                                                           kRolloutDoc);
std::int32_t TypeGuiRolloutCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiRolloutCtrl> gTypeGuiRolloutCtrlRef(&TypeGuiRolloutCtrlRef,
                                                                   "TypeGuiRolloutCtrlRef");

const EngineTypeInfo* GuiRolloutCtrl::staticGetType()
{
    // Built on the first call, so it does not depend on the order in which static objects of
    // different source files are set up.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiRolloutCtrl, _Private::_ConcreteClassBase<GuiRolloutCtrl>>>
        sType("GuiRolloutCtrl", &EngineExportScope::root(),
              "@brief A container that shows a header with a caption over its one child and folds to the "
              "header when clicked.\n\nRollouts size themselves to fit their child and place it below the "
              "header; they only work correctly with a single child.",
              GuiTickCtrl::staticGetType());
    return &*sType;
}

ENGINE_CALLBACK(GuiRolloutCtrl, onHeaderRightClick, void, "void onHeaderRightClick()",
                "Called when the user right-clicks on the rollout's header.  This is useful for implementing "
                "context menus for rollouts.");
ENGINE_CALLBACK(GuiRolloutCtrl, onExpanded, void, "void onExpanded()",
                "Called when the rollout is expanded.");
ENGINE_CALLBACK(GuiRolloutCtrl, onCollapsed, void, "void onCollapsed()",
                "Called when the rollout is collapsed.");

GuiRolloutCtrl::GuiRolloutCtrl()
{
    mIsContainer = true;
}

// "TRUE", "1" and "0.5" unfold. "false", "yes", empty text and null all fold, because atof reads
// them as zero. The switch is a full one, with layout and callback.
bool GuiRolloutCtrl::setExpandedField(void* object, const char*, const char* data)
{
    auto* self = static_cast<GuiRolloutCtrl*>(object);
    const char* text = data ? data : "";
    if (strcasecmp(text, "true") == 0 || std::atof(text) != 0.0)
        self->instantExpand();
    else
        self->instantCollapse();
    // The switch set the flag; the text itself is never stored.
    return false;
}

void GuiRolloutCtrl::registerFields()
{
    using C = GuiRolloutCtrl;
    beginFieldGroup("Rollout");
    addTypedField("caption", TypeRealString, fieldOffset(&C::mCaption),
                  "Text label to display on the rollout header.");
    addTypedField("margin", TypeRectI, fieldOffset(&C::mMargin), "Margin to put around child control.");
    addTypedField(
        "defaultHeight", TypeS32, fieldOffset(&C::mDefaultHeight),
        "Default height of the client area.  This is used when no child control has been added to the "
        "rollout.");
    addGuardedField("expanded", TypeBool, fieldOffset(&C::mExpanded), &setExpandedField, nullptr,
                    "The current rollout expansion state.");
    addTypedField("clickCollapse", TypeBool, fieldOffset(&C::mCanCollapse),
                  "Whether the rollout can be collapsed by clicking its header.");
    addTypedField(
        "hideHeader", TypeBool, fieldOffset(&C::mHideHeader),
        "Whether to render the rollout header.\n\n@note If this is false, the user cannot toggle the "
        "rollout state with the mouse.");
    addTypedField(
        "autoCollapseSiblings", TypeBool, fieldOffset(&C::mAutoCollapseSiblings),
        "Whether to automatically collapse sibling rollouts.\n\nIf this is true, the rollout will "
        "automatically collapse all sibling rollout controls when it is expanded.  If this is false, the "
        "auto-collapse behavior can be triggered by CTRL (CMD on MAC) clicking the rollout header.  "
        "CTRL/CMD clicking also works if this is false, in which case the auto-collapsing of sibling "
        "controls will be temporarily deactivated.");
    endFieldGroup("Rollout");
    Parent::registerFields();
}

// ---- Heights ---------------------------------------------------------------------------

bool GuiRolloutCtrl::skinned() const
{
    // The entry count must be checked before barHeight and updateHeights index the array at 3 and
    // 1.
    return mHasTexture && mProfile && mProfile->getBitmapArrayRects().size() >= kSkinEntries;
}

// The header's share of the unfolded height, read from the frame's entry. mHeader uses the folded
// bar's entry instead, and the two may differ in height.
std::int32_t GuiRolloutCtrl::barHeight() const
{
    if (mHideHeader)
        return 0;
    return skinned() ? mProfile->getBitmapArrayRects()[kFramePieces].extent.y : kPlainHeaderHeight;
}

// Renews the two rectangles only; the control's own extent stays as it is until a resize.
void GuiRolloutCtrl::updateHeights()
{
    const std::int32_t width = getExtent().x;
    const std::int32_t headerHeight = mHideHeader ? 0
                                      : skinned() ? mProfile->getBitmapArrayRects()[kFoldedBar].extent.y
                                                  : kPlainHeaderHeight;
    mHeader = RectI(0, 0, width, headerHeight);
    // The margin's point holds left and top, its extent right and bottom. A child 100 high with
    // margins of 4 above and 6 below needs 110, and the plain header makes it 130.
    const std::int64_t client = empty() ? std::int64_t{mDefaultHeight}
                                        : std::int64_t{static_cast<GuiControl*>(at(0))->getExtent().y} +
                                              mMargin.point.y + mMargin.extent.y;
    const std::int64_t unfolded = std::int64_t{barHeight()} + client;
    // The sum is kept in 64 bits and clamped before narrowing, so that a very tall child cannot
    // wrap it round.
    mExpandedRect =
        RectI(0, 0, width,
              static_cast<std::int32_t>(std::clamp<std::int64_t>(unfolded, -MaxCoordinate, MaxCoordinate)));
}

// Does not keep the present state: a folded rollout with a child opens, and an open one without a
// child folds. Either way the callback is raised.
void GuiRolloutCtrl::sizeToContents()
{
    updateHeights();
    if (empty())
        instantCollapse();
    else
        instantExpand();
}

// The result tells whether the child was resized, not whether the rollout was. When the parent
// class reports false, the child is not placed at all.
bool GuiRolloutCtrl::resize(const Point2I& position, const Point2I& extent)
{
    if (!Parent::resize(position, extent))
        return false;
    updateHeights();
    return placeChild();
}

bool GuiRolloutCtrl::placeChild()
{
    // onChildResized clears mCanResizeChild while it unfolds, so a child that has just chosen its
    // size is not resized again.
    if (!mCanResizeChild || empty())
        return false;
    auto* child = dynamic_cast<GuiControl*>(at(0));
    if (!child)
        return false;
    const Point2I& e = getExtent();
    // Folded or on the way, the rollout is shorter than its child: the
    // child keeps its height, or unfolding could no longer fit it.
    const bool settled = mExpanded && !mAnimating;
    // Undoes the sum in updateHeights: an open rollout 130 high with a plain header and margins of
    // 4 and 6 gives the child 130 - 4 - 6 - 20 = 100, placed at y 24.
    mChildRect =
        RectI(mMargin.point.x, mHeader.extent.y + mMargin.point.y, e.x - mMargin.point.x - mMargin.extent.x,
              settled ? e.y - mMargin.point.y - mMargin.extent.y - barHeight() : child->getExtent().y);
    // The child answering this placement is not a child resizing itself.
    mPlacingChild = true;
    const bool resized = child->resize(mChildRect.point, mChildRect.extent);
    mPlacingChild = false;
    return resized;
}

// The heights are renewed even when folded, so that the next unfolding aims at the child's new
// size. Only a rollout that is open and at rest follows at once, and this raises onExpanded again.
void GuiRolloutCtrl::onChildResized(GuiControl*)
{
    updateHeights();
    if (mExpanded && !mAnimating && !mPlacingChild)
    {
        mCanResizeChild = false;
        instantExpand();
        mCanResizeChild = true;
    }
}

// ---- Children and life cycle -------------------------------------------------------------

void GuiRolloutCtrl::addObject(SimObject* object)
{
    Parent::addObject(object);
    // Runs after the parent class has taken the child in, as the heights are read from the first
    // child. Adding a child therefore opens a folded rollout.
    sizeToContents();
    // A child whose arrival leaves the rollout's extent as it was is not
    // placed by the resize that unfolds it: it would stay over the header,
    // at its own width.
    (void)placeChild();
}

void GuiRolloutCtrl::removeObject(SimObject* object)
{
    // GuiControl's removal puts an awake child to sleep and tells this
    // control before the group lets it go.
    Parent::removeObject(object);
    // The rollout keeps its present height here; the new rectangles take effect at the next fold
    // or unfold.
    updateHeights();
}

bool GuiRolloutCtrl::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Has to come before updateHeights, which picks skin or plain heights by this flag.
    mHasTexture = mProfile && mProfile->constructBitmapArray() > 0;
    updateHeights();
    return true;
}

bool GuiRolloutCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // A folded rollout is left out because sizeToContents would open it, and a moving one because
    // it would cut the animation short.
    if (!mAnimating && mExpanded)
        sizeToContents();
    return true;
}

// ---- Folding ------------------------------------------------------------------------------

void GuiRolloutCtrl::instantExpand()
{
    // The state is set before the resize, since placeChild reads mExpanded and mAnimating to
    // choose the child's height. This also ends an animation under way. The callback comes even if
    // the rollout was open already.
    mAnimateDestHeight = mExpandedRect.extent.y;
    mAnimating = false;
    mCollapsing = false;
    mExpanded = true;
    (void)resize(getPosition() + mExpandedRect.point, mExpandedRect.extent);
    onExpanded();
}

void GuiRolloutCtrl::instantCollapse()
{
    mAnimateDestHeight = mHeader.extent.y;
    mAnimating = false;
    mCollapsing = false;
    // Cleared before the resize, so that placeChild keeps the child's height instead of squeezing
    // it into the header.
    mExpanded = false;
    (void)resize(getPosition() + mHeader.point, mHeader.extent);
    onCollapsed();
}

void GuiRolloutCtrl::animateTo(std::int32_t height, bool unfold)
{
    // A request made during an animation is dropped, not queued, and does not turn the movement
    // round.
    if (mAnimating)
        return;
    const std::int32_t current = getExtent().y;
    if (current == height)
    {
        // Nothing to move: the state is the one asked for, so folding a
        // folded rollout leaves it folded.
        mExpanded = unfold;
        return;
    }
    mAnimateDestHeight = height;
    // The direction comes from the heights alone, and processTick derives the final state from it.
    // The unfold argument counts only when there is nothing to move.
    mCollapsing = current > height;
    const std::int64_t distance = std::abs(std::int64_t{current} - height);
    // From 20 to 120 the step is 33, giving 53, 86, 119 and then 120 in four ticks. A distance
    // below 3 gives 0, which processTick raises to 1 so that the move can end.
    mAnimateStep = static_cast<std::int32_t>(distance / 3);
    mAnimating = true;
}

void GuiRolloutCtrl::toggleCollapse()
{
    if (mExpanded)
        collapse();
    else
        expand();
}

void GuiRolloutCtrl::toggleExpanded(bool instantly)
{
    foldOrUnfold(!mExpanded, instantly);
}

void GuiRolloutCtrl::foldOrUnfold(bool unfold, bool instantly)
{
    if (unfold)
    {
        if (instantly)
            instantExpand();
        else
            expand();
    }
    else if (instantly)
        instantCollapse();
    else
        collapse();
}

void GuiRolloutCtrl::processTick()
{
    if (!mAnimating)
        return;
    if (mAnimateStep == 0)
        mAnimateStep = 1;
    const std::int32_t height = getExtent().y;
    const std::int32_t target = mAnimateDestHeight;
    std::int32_t next = height;
    bool ended = false;
    if (mCollapsing)
    {
        // Landing exactly on the target does not end the move; the next tick does. From 110 to 20
        // the heights are 80, 50 and 20, and a fourth tick changes only the state.
        if (height <= target || std::int64_t{height} - mAnimateStep < target)
        {
            next = target;
            mExpanded = false;
            ended = true;
        }
        else
            next = height - mAnimateStep;
    }
    else if (height >= target || std::int64_t{height} + mAnimateStep > target)
    {
        next = target;
        // Until this last tick mExpanded keeps its old value, so a rollout on its way open still
        // counts as folded.
        mExpanded = true;
        ended = true;
    }
    else
        next = height + mAnimateStep;
    // Cleared before the height changes, so that any layout this sets off finds the rollout at
    // rest with its final state.
    if (ended)
        mAnimating = false;

    if (next != height)
        (void)setHeight(next);
    // The callbacks and the parent's handler below may delete this rollout; the pointer then turns
    // null and no member may be touched.
    SimObjectPtr<GuiRolloutCtrl> self(this);
    if (ended)
    {
        if (mCollapsing)
            onCollapsed();
        else
            onExpanded();
        if (!self)
            return;
        updateHeights();
    }
    GuiControl* parent = getParent();
    if (!parent)
        return;
    // Told on each tick of the animation, not just the last, so that the parent can follow the
    // changing height.
    parent->onChildResized(this);
    if (!self)
        return;
    // The parent is fetched again because its handler may have moved the rollout elsewhere. The
    // scroll control is looked for exactly two levels up, around the container that holds the
    // rollout.
    if (auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent() ? getParent()->getParent() : nullptr))
        scroll->scrollToShowRect(getBounds());
}

void GuiRolloutCtrl::onHeaderRightClick()
{
    GuiRolloutCtrl_onHeaderRightClick_callback.raise(this);
}

// Script runs inside this call and may delete the rollout, so a caller that goes on to use members
// must hold a SimObjectPtr.
void GuiRolloutCtrl::onExpanded()
{
    GuiRolloutCtrl_onExpanded_callback.raise(this);
}

void GuiRolloutCtrl::onCollapsed()
{
    GuiRolloutCtrl_onCollapsed_callback.raise(this);
}

// ---- Mouse ------------------------------------------------------------------------------

bool GuiRolloutCtrl::headerClick(const GuiInputEvent& event, bool requireLock)
{
    // False means the click was not used: folding is switched off, the point is off the header, an
    // animation is running, or a required mouse lock is absent.
    if (!mCanCollapse || !guiRectContains(mHeader, toLocalCoord(event.mousePoint)) || mAnimating ||
        (requireLock && !isMouseLocked()))
        return false;
    // At a time scale of zero or less the change is made at once instead of by ticks. An unset
    // variable counts as 1.
    const bool instantly = Con::getVariableFloat("$timeScale", 1.0f) <= 0.0f;
    const bool ctrl = (event.modifier & kRolloutCtrlKeys) != 0;
    // With mAutoCollapseSiblings set, opening folds the siblings unless Ctrl is held, and closing
    // leaves them alone. Without it, only a Ctrl click folds them.
    const bool siblingRule = mAutoCollapseSiblings ? !mExpanded && !ctrl : ctrl;
    if (!siblingRule)
    {
        foldOrUnfold(!mExpanded, instantly);
        return true;
    }
    SimObjectPtr<GuiRolloutCtrl> self(this);
    if (GuiControl* parent = getParent())
    {
        // Folding a sibling runs its callback, which may delete the parent or change its children.
        // So the group is held weakly and its size read anew on each pass.
        SimObjectPtr<GuiControl> group(parent);
        for (std::uint32_t i = 0; group && i < group->size(); ++i)
        {
            auto* sibling = dynamic_cast<GuiRolloutCtrl*>(group->at(i));
            // Siblings that may not be folded by a click are spared here too.
            if (sibling && sibling != this && sibling->mCanCollapse)
                sibling->instantCollapse();
        }
    }
    // A Ctrl click on a rollout that is already open folds the siblings and leaves this one open.
    if (self && !mExpanded)
        foldOrUnfold(true, instantly);
    return true;
}

void GuiRolloutCtrl::onMouseDown(const GuiInputEvent&)
{
    // The lock marks where the press began: onMouseUp folds only if this control still holds it,
    // so a release after a press elsewhere does nothing.
    lockMouse();
}

void GuiRolloutCtrl::onMouseUp(const GuiInputEvent& event)
{
    // A callback raised by the click may delete the rollout, hence the check before the lock is
    // given back.
    SimObjectPtr<GuiRolloutCtrl> self(this);
    (void)headerClick(event, true);
    if (self && isMouseLocked())
        unlockMouse();
}

// Needs neither a mouse lock nor mCanCollapse, and works during an animation as well.
void GuiRolloutCtrl::onRightMouseUp(const GuiInputEvent& event)
{
    if (guiRectContains(mHeader, toLocalCoord(event.mousePoint)))
        onHeaderRightClick();
}

bool GuiRolloutCtrl::onMouseUpEditor(const GuiInputEvent& event, const Point2I&)
{
    if (!(event.modifier & kRolloutAltKeys))
        return false;
    // No lock is asked for, so the release alone is enough here.
    return headerClick(event, false);
}

// ---- Drawing ------------------------------------------------------------------------------

void GuiRolloutCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    // Without a profile, a font or a draw helper nothing is drawn, the children included.
    if (!mProfile || mProfile->mFont.isNull() || !draw)
        return;
    const RectI bounds(offset, getExtent());
    if (mProfile->mOpaque)
        draw->fillRect(bounds, mProfile->mFillColor);
    if (mProfile->getBitmapArrayRects().size() >= kSkinEntries)
    {
        draw->clearBitmapModulation();
        // The folded bar is for a rollout at rest; one that is moving is drawn as a frame of its
        // current height.
        if (!mExpanded && !mAnimating)
            drawBitmapArrayFrame(*draw, bounds, 1, mProfile);
        else
            drawBitmapArrayPanel(*draw, mHideHeader ? kHeaderlessFramePieces : kFramePieces, bounds,
                                 mProfile);
    }
    if (!(mExpanded && mHideHeader))
    {
        // Put back after the caption, so that the font colour does not tint what is drawn next.
        const ColorI kept = draw->getModulationColor();
        draw->setModulationColor(mProfile->mFontColors[0]);
        drawJustifiedText(offset + mHeader.point + mProfile->mTextOffset, mHeader.extent, mCaption.c_str());
        draw->setModulationColor(kept);
    }
    if (!empty())
        if (auto* child = dynamic_cast<GuiControl*>(at(0)))
        {
            // The child's visibility is brought up to date while drawing. It stays visible
            // throughout an animation and is hidden by the first draw after folding ends. This
            // must come before renderChildren.
            const bool show = mExpanded || mAnimating;
            if (show != child->isVisible())
                child->setVisible(show);
        }
    renderChildren(offset, updateRect);
    // Drawn last, so that the border lies over the children.
    drawProfileBorder(*draw, bounds, mProfile);
}

// ---- Script methods ---------------------------------------------------------------------

namespace
{
bool rolloutIsExpanded(GuiRolloutCtrl* self)
{
    return self->isExpanded();
}
void rolloutCollapse(GuiRolloutCtrl* self)
{
    self->collapse();
}
void rolloutExpand(GuiRolloutCtrl* self)
{
    self->expand();
}
void rolloutToggleCollapse(GuiRolloutCtrl* self)
{
    self->toggleCollapse();
}
void rolloutToggleExpanded(GuiRolloutCtrl* self, bool instantly)
{
    self->toggleExpanded(instantly);
}
// Also stops an animation under way, and onCollapsed runs before the call returns to the script.
void rolloutInstantCollapse(GuiRolloutCtrl* self)
{
    self->instantCollapse();
}
void rolloutInstantExpand(GuiRolloutCtrl* self)
{
    self->instantExpand();
}
void rolloutSizeToContents(GuiRolloutCtrl* self)
{
    self->sizeToContents();
}
} // namespace

ENGINE_EXPORT_CREATE(GuiRolloutCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiRolloutCtrl);
ENGINE_SCRIPT_METHOD0(
    GuiRolloutCtrl, isExpanded, rolloutIsExpanded, "bool isExpanded()",
    "Determine whether the rollout is currently expanded, i.e. whether the child control is "
    "visible.");
ENGINE_SCRIPT_METHOD0(GuiRolloutCtrl, collapse, rolloutCollapse, "void collapse()",
                      "Collapse the rollout if it is currently expanded.");
ENGINE_SCRIPT_METHOD0(GuiRolloutCtrl, expand, rolloutExpand, "void expand()",
                      "Expand the rollout if it is currently collapsed.");
ENGINE_SCRIPT_METHOD0(GuiRolloutCtrl, toggleCollapse, rolloutToggleCollapse, "void toggleCollapse()",
                      "Toggle the current collapse state of the rollout.");
// The closing false is the default for instantly, so a script that passes no argument gets expand
// or collapse rather than the instant forms.
ENGINE_SCRIPT_METHOD(GuiRolloutCtrl, toggleExpanded, rolloutToggleExpanded,
                     "void toggleExpanded( bool instantly = false )",
                     "Toggle the current expansion state of the rollout", false);
ENGINE_SCRIPT_METHOD0(GuiRolloutCtrl, instantCollapse, rolloutInstantCollapse, "void instantCollapse()",
                      "Instantly collapse the rollout without animation.");
ENGINE_SCRIPT_METHOD0(GuiRolloutCtrl, instantExpand, rolloutInstantExpand, "void instantExpand()",
                      "Instantly expand the rollout without animation.");
ENGINE_SCRIPT_METHOD0(GuiRolloutCtrl, sizeToContents, rolloutSizeToContents, "void sizeToContents()",
                      "Resize the rollout to exactly fit around its child control.");
