// GuiControl: the base of every GUI control. A control is a rectangle in its
// parent's coordinates with a shared profile, a visible and an active state
// and a place in the control tree, which is the simulation's group tree: a
// control is a SimGroup whose members are its child controls.
//
// Contract: main thread only. Index 0 of the children is drawn first and hit
// last. A control is awake only while its parent is; an awake control holds
// one load count on its profile and its tooltip profile, and a registered
// one holds one use count and a deletion notice on each. A control left
// without a profile (the default one deleted or missing) is never woken.
// Every change of position or size passes through resize.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "console/sim/simGroup.h"
#include "core/util/delegate.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxStateBlock.h"
#include "gui/core/guiTypes.h"
#include "math/mPoint2.h"
#include "math/mRect.h"

class GFont;
class GuiCanvas;
class GuiControl;
class GuiControlProfile;
class GuiWindowCtrl;
class LangTable;
class GuiCursor;
struct InputEventInfo;

/// A control named by text and found on first use: the cached control,
/// else the object of the id, else the object of the name.
struct GuiControlRef
{
    InternedString name;
    std::uint32_t id = 0;
    WeakRefPtr<GuiControl> control;

    GuiControl* resolve();
};

/// A point handed to a script callback, as its field text "x y"; the drag,
/// mouse, cell and tree callbacks all give points this way.
String callbackArgText(const Point2I& point);

/// Console type of a GuiControlRef: set from one text (the name), read as
/// the resolved control's name or id, else the text it was given.
extern std::int32_t TypeGuiControlRef;

class GuiControl : public SimGroup
{
    using Parent = SimGroup;
    // The canvas raises content callbacks on its children and reads their
    // accelerator and focus records when dialogs come and go.
    friend class GuiCanvas;

public:
    static ConcreteClassRep<GuiControl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    static void consoleInit();
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Bits of the ignore mask: the input events for which a control is
    /// never the hit result.
    enum IgnoreEvent : std::uint32_t
    {
        IgnoreMouseDown = 1u << 1,
        IgnoreMouseUp = 1u << 2,
        IgnoreMouseDragged = 1u << 3,
        IgnoreRightMouseDown = 1u << 4,
        IgnoreRightMouseUp = 1u << 5,
        IgnoreRightMouseDragged = 1u << 6,
        IgnoreMiddleMouseDown = 1u << 7,
        IgnoreMiddleMouseUp = 1u << 8,
        IgnoreMiddleMouseDragged = 1u << 9,
        IgnoreWheelUp = 1u << 10,
        IgnoreWheelDown = 1u << 11,
        IgnoreMouseMove = 1u << 12,
    };

    /// Flags of findHitControls.
    enum HitControlsFlags : std::uint32_t
    {
        HitFullBoxOnly = 1u << 0,
        HitParentPreventsChildHit = 1u << 1,
        HitAddParentHits = 1u << 2,
        HitNoNonHitTestable = 1u << 3,
    };

    GuiControl();
    ~GuiControl() override;

    // ---- Tree -------------------------------------------------------------

    /// The group as a control, or null when the group is not a control.
    GuiControl* getParent() const;
    /// The canvas at the top of the parent chain; null for a tree topped by a
    /// plain control, and for a canvas itself.
    GuiCanvas* getRoot() const;
    /// Whether control lies anywhere below this one; each child answers for
    /// its own subtree, so a control that owns controls outside its group
    /// (a popup) can count them.
    virtual bool controlIsChild(const GuiControl* control) const;

    void addObject(SimObject* object) override;
    void removeObject(SimObject* object) override;
    /// Only controls are children.
    bool acceptsAsChild(SimObject* object) override;

    // ---- Life cycle ---------------------------------------------------------

    /// One creation argument names the add group, an internal name among the
    /// members of "GuiGroup"; a missing group is made.
    bool processArguments(std::int32_t argc, const char** argv) override;
    bool onAdd() override;
    void onRemove() override;
    void onGroupRemove() override;
    void inspectPostApply() override;
    /// Keeps a position or extent read from data within MaxCoordinate.
    void onStaticModified(const char* slotName, const char* newValue) override;
    void onDeleteNotify(SimObject* object) override;

    /// Wakes the visible children that sleep, then this control; a failing
    /// onWake is logged and leaves the control asleep.
    void awaken();
    /// Puts the awake children, then this control, to sleep.
    void putToSleep();
    bool isAwake() const { return mAwake; }

    // ---- Profiles ------------------------------------------------------------

    /// Switches to a (non-null) profile; an awake control is re-woken so that
    /// it takes the new profile's resources.
    void assignProfile(GuiControlProfile* profile);
    void assignTooltipProfile(GuiControlProfile* profile);
    GuiControlProfile* getControlProfile() const { return mProfile; }
    GuiControlProfile* getTooltipProfile() const { return mTooltipProfile; }
    /// The render state set before each child is drawn; made on first use
    /// when the control was registered before a graphics device existed.
    GFXStateBlock* getDefaultStateBlock();

    // ---- Visibility and activity -------------------------------------------

    bool isVisible() const { return mVisible; }
    bool isActive() const { return mActive; }
    bool isHidden() const override { return !mVisible; }
    void setHidden(bool hidden) override { setVisible(!hidden); }
    bool isContainer() const { return mIsContainer; }
    void setIsContainer(bool isContainer) { mIsContainer = isContainer; }
    std::int32_t getLayer() const { return mLayer; }
    void setLayer(std::int32_t layer) { mLayer = layer; }

    // ---- Localisation ---------------------------------------------------------

    /// The table named by the nearest langTableMod of this control or an
    /// ancestor ("$I18N::<name>" holds its id); null when none names one.
    LangTable* getLangTable();
    /// String id of that table; null without a table.
    const char* getLangString(std::uint32_t id);

    // ---- Layout -------------------------------------------------------------

    const Point2I& getPosition() const { return mBounds.point; }
    const Point2I& getExtent() const { return mBounds.extent; }
    const RectI& getBounds() const { return mBounds; }
    GuiHorizontalSizing getHorizSizing() const { return mHorizSizing; }
    GuiVerticalSizing getVertSizing() const { return mVertSizing; }
    void setSizing(GuiHorizontalSizing horizontal, GuiVerticalSizing vertical);
    void setNotifyChildrenResized(bool notify) { mNotifyChildrenResized = notify; }

    /// The local point in canvas coordinates (the positions of this control
    /// and of every control ancestor added).
    Point2I toGlobalCoord(const Point2I& local) const;
    Point2I toLocalCoord(const Point2I& global) const;
    Point2I getGlobalPosition() const { return toGlobalCoord(Point2I(0, 0)); }
    Point2I getCenter() const;
    Point2I getGlobalCenter() const;
    void setCenter(const Point2I& center);
    void setPositionGlobal(const Point2I& global);
    float getAspect() const;

    // ---- Script interface and persistence ---------------------------------

    /// A named control in a named add group is written with the group's
    /// internal name as its second creation argument.
    void write(Stream& stream, std::uint32_t tabStop, std::uint32_t flags) override;
    /// Neither the control nor a control ancestor is marked cannot-save.
    bool isSaveable() const;
    SimGroup* getAddGroup() const { return mAddGroup; }

    // ---- Rendering and text --------------------------------------------------

    /// Draws the visible children, each clipped to its rectangle (one pixel
    /// wider and higher) inside updateRect; offset is this control's corner
    /// in canvas coordinates.
    void renderChildren(const Point2I& offset, const RectI& updateRect);
    /// The clip rectangle of a child at childOffset inside updateRect;
    /// empty (not positive) when the child lies outside.
    static RectI childClipRect(const Point2I& childOffset, const Point2I& childExtent,
                               const RectI& updateRect);
    /// beforeRender over an awake tree, children before their parent.
    void runBeforeRender();
    /// Marks a region given in this control's coordinates on the root canvas.
    void invalidateRegion(const Point2I& offset, const Point2I& extent);

    /// Width in pixels of the first `bytes` bytes of a UTF-8 text.
    using TextMeasure = std::function<std::int32_t(const char* text, std::uint32_t bytes)>;
    /// Where text of the width and font height starts inside extent:
    /// horizontally by horizontal, vertically by the profile-style vertical
    /// justify ("Top", "Bottom", else centred).
    static Point2I justifiedTextStart(const Point2I& extent, std::int32_t textWidth, std::int32_t fontHeight,
                                      std::int32_t horizontal, std::int32_t vertical);
    /// Shortens text to fit width with "..." appended, dropping whole UTF-8
    /// characters; the resulting width, 0 (text empty) when nothing fits.
    static std::int32_t truncateTextToWidth(String& text, std::int32_t width, const TextMeasure& measure);
    /// The same measured tightly in the font; the result is the one-by-one
    /// shortening's, found in fewer measures.
    static std::int32_t truncateTextToWidth(String& text, std::int32_t width, GFont& font);
    /// The same in the profile's font; a text without a font to measure it
    /// is left as it is and counts 0 pixels.
    std::int32_t truncateTextToWidth(String& text, std::int32_t width);
    /// Draws UTF-8 text inside (offset, extent) by the profile's justify in
    /// the draw helper's current colour; nothing without a font.
    void drawJustifiedText(const Point2I& offset, const Point2I& extent, const char* text);
    /// The same with the horizontal alignment given; vertically still by
    /// the profile's justify.
    void drawJustifiedText(const Point2I& offset, const Point2I& extent, const char* text,
                           std::int32_t horizontal);
    void drawJustifiedText(const Point2I& offset, const Point2I& extent, const char16_t* text,
                           std::int32_t horizontal);

    /// Draws a tooltip for the hover position; text (when not null)
    /// replaces the control's own tooltip. False when nothing was drawn.
    bool renderTooltip(const Point2I& hoverPos, const Point2I& cursorPos, const char* text);
    /// Where a tooltip box of the text size goes for a hover point on a
    /// screen: below the point, or shifted left and above to stay on it.
    static RectI tooltipBox(const Point2I& hoverPos, std::int32_t maxWidth, std::int32_t textHeight,
                            const Point2I& screen);
    using RenderTooltipDelegate = Delegate<bool(const Point2I&, const Point2I&, const char*)>;
    /// The canvas draws tooltips through this; derived controls rebind it.
    RenderTooltipDelegate mRenderTooltipDelegate =
        RenderTooltipDelegate::fromMethod<&GuiControl::renderTooltip>(this);
    std::int32_t getTipHoverTime() const { return mTipHoverTime; }

    // ---- Hit testing and input ------------------------------------------------

    void addIgnoreEvents(std::uint32_t bits) { mIgnoreMask |= bits; }
    std::uint32_t getIgnoreMask() const { return mIgnoreMask; }
    bool canHit() const { return mCanHit; }
    void setCanHit(bool canHit) { mCanHit = canHit; }
    void lockMouse();
    void lockMouseFor(GuiControl* control);
    void unlockMouse();
    bool isMouseLocked() const;

    // ---- Focus, commands, accelerators and variables -------------------------

    GuiControl* getFirstResponder() const { return mFirstResponder.getPointer(); }
    void clearFirstResponder();
    bool isFirstResponder() const;
    /// Evaluates the command with "$ThisControl" naming this control; the
    /// result text, empty for an empty command.
    String execCommand();
    String execAltCommand();
    String evaluateAsThisControl(const char* script);
    /// Runs call with "$ThisControl" naming this control, then restores the
    /// previous control (for game list menus' row functions and button texts).
    void runAsThisControl(const std::function<void()>& call);
    void setCommand(const char* command) { mConsoleCommand = command ? command : ""; }
    const String& getCommand() const { return mConsoleCommand; }
    void setAltCommand(const char* command) { mAltConsoleCommand = command ? command : ""; }
    void setAccelerator(const char* accelerator);
    void setVariable(const char* name);
    /// Registers this control's own accelerator with the root canvas.
    void addAcceleratorKey();
    void notifySiblings(std::int32_t message);
    void setVariableText(const char* value);
    void setVariableInt(std::int32_t value);
    void setVariableFloat(float value);
    /// Null when no variable is named.
    const char* getVariableText() const;
    float getVariableFloat() const;
    /// The control whose command is being evaluated, or null.
    static GuiControl* getThisControl() { return smThisControl; }
    /// Set while the GUI editor is awake: controls then skip what only a
    /// running screen should do (such as taking the mouse).
    static bool isDesignTime() { return smDesignTime; }
    static void setDesignTime(bool designTime) { smDesignTime = designTime; }

    // ---- Virtual operations, in slot order ----------------------------------

    virtual void callOnAdd();
    virtual void callOnRemove();
    virtual void callOnWake();
    virtual void callOnSleep();
    virtual void callOnLoseFirstResponder();
    virtual void callOnGainFirstResponder();
    virtual void callOnAction();
    virtual void callOnVisible(bool visible);
    virtual void callOnActive(bool active);
    virtual void callOnDialogPush();
    virtual void callOnDialogPop();
    virtual void callOnControlDragEnter(GuiControl* control, const Point2I& dropPoint);
    virtual void callOnControlDragExit(GuiControl* control, const Point2I& dropPoint);
    virtual void callOnControlDragged(GuiControl* control, const Point2I& dropPoint);
    virtual void callOnControlDropped(GuiControl* control, const Point2I& dropPoint);

    virtual Point2I getMinExtent() const { return mMinExtent; }
    virtual void setMinExtent(const Point2I& minExtent) { mMinExtent = minExtent; }
    virtual void setVisible(bool visible);
    virtual void setActive(bool active);
    virtual void getScrollStep(std::int32_t& rowHeight, std::int32_t& columnWidth);
    /// The base sets no cursor; it only undoes a platform cursor it left pushed.
    virtual void chooseCursor(GuiCursor*& cursor, bool& showCursor, const GuiInputEvent& lastEvent);

    /// No position or extent goes beyond ±MaxCoordinate, so that offsets,
    /// sums of a position and an extent and clip rectangles of any
    /// control that is drawn stay well inside 32 bits.
    static constexpr std::int32_t MaxCoordinate = 1 << 24;
    static Point2I clampedCoordinates(const Point2I& p);

    /// True when the extent changed; a pure move stores the position and
    /// answers false without notifying anyone.
    virtual bool resize(const Point2I& position, const Point2I& extent);
    virtual bool setPosition(const Point2I& position) { return resize(position, mBounds.extent); }
    virtual bool setExtent(const Point2I& extent) { return resize(mBounds.point, extent); }
    virtual bool setBounds(const RectI& bounds) { return resize(bounds.point, bounds.extent); }
    virtual bool setLeft(std::int32_t x) { return resize(Point2I(x, mBounds.point.y), mBounds.extent); }
    virtual bool setTop(std::int32_t y) { return resize(Point2I(mBounds.point.x, y), mBounds.extent); }
    virtual bool setWidth(std::int32_t w) { return resize(mBounds.point, Point2I(w, mBounds.extent.y)); }
    virtual bool setHeight(std::int32_t h) { return resize(mBounds.point, Point2I(mBounds.extent.x, h)); }
    virtual void onChildResized(GuiControl* child) {}
    /// Applies the sizing modes to the parent's change of size.
    virtual void onParentResized(const RectI& oldParentRect, const RectI& newParentRect);

    /// Fill and border from the profile, then the children; a control
    /// without a profile draws nothing.
    virtual void onRender(const Point2I& offset, const RectI& updateRect);
    /// Marks the control's area for redraw on its root canvas; a control
    /// outside a canvas has nothing to mark.
    virtual void invalidate() { invalidateRegion(Point2I(0, 0), mBounds.extent); }
    /// False when the control cannot wake; derived controls call this first.
    virtual bool onWake();
    virtual void onSleep();
    virtual void beforeRender() {}
    virtual void onChildRemoved(GuiControl* child) {}
    virtual void onChildAdded(GuiControl* child) {}
    virtual const char* getValue() { return nullptr; }
    virtual void setValue(const char* value) {}

    /// p in the parent's coordinates; left and top edges inside, right and
    /// bottom edges outside.
    virtual bool pointInControl(const Point2I& parentPoint);
    virtual bool absPointInControl(const Point2I& canvasPoint);
    /// The topmost modal control under p (this control's coordinates) that
    /// ignores none of eventMask's events; this control when no child is.
    virtual GuiControl* findHitControl(const Point2I& point, std::int32_t initialLayer = -1,
                                       std::uint32_t eventMask = 0);
    /// Every control hit by rect, depth first, topmost child first, each
    /// control after those found below it.
    virtual bool findHitControls(const RectI& rect, Vector<GuiControl*>& hits, std::uint32_t flags = 0,
                                 std::int32_t initialLayer = -1, std::uint32_t depth = 0);

    virtual bool onInputEvent(const InputEventInfo& event) { return false; }
    virtual void onMouseUp(const GuiInputEvent& event) {}
    virtual void onMouseDown(const GuiInputEvent& event);
    virtual void onMouseMove(const GuiInputEvent& event);
    virtual void onMouseDragged(const GuiInputEvent& event) {}
    virtual void onMouseEnter(const GuiInputEvent& event) {}
    virtual void onMouseLeave(const GuiInputEvent& event) {}
    virtual bool onMouseWheelUp(const GuiInputEvent& event);
    virtual bool onMouseWheelDown(const GuiInputEvent& event);
    virtual void onRightMouseDown(const GuiInputEvent& event) {}
    virtual void onRightMouseUp(const GuiInputEvent& event) {}
    virtual void onRightMouseDragged(const GuiInputEvent& event) {}
    virtual void onMiddleMouseDown(const GuiInputEvent& event) {}
    virtual void onMiddleMouseUp(const GuiInputEvent& event) {}
    virtual void onMiddleMouseDragged(const GuiInputEvent& event) {}
    virtual bool onGamepadButtonDown(const GuiInputEvent& event) { return onKeyDown(event); }
    virtual bool onGamepadButtonUp(const GuiInputEvent& event) { return onKeyUp(event); }
    virtual bool onGamepadAxisUp(const GuiInputEvent& event);
    virtual bool onGamepadAxisDown(const GuiInputEvent& event);
    virtual bool onGamepadAxisLeft(const GuiInputEvent& event);
    virtual bool onGamepadAxisRight(const GuiInputEvent& event);
    virtual bool onGamepadTrigger(const GuiInputEvent& event);
    virtual bool onMouseDownEditor(const GuiInputEvent& event, const Point2I& offset) { return false; }
    virtual bool onMouseUpEditor(const GuiInputEvent& event, const Point2I& offset) { return false; }
    virtual bool onRightMouseDownEditor(const GuiInputEvent& event, const Point2I& offset) { return false; }
    virtual bool onMouseDraggedEditor(const GuiInputEvent& event, const Point2I& offset) { return false; }

    /// Forgets the marker of the forward (or backward) tab-stop search, as
    /// the first call of a search does; for controls that run their own.
    static void resetTabSearch(bool forward);
    virtual GuiControl* findFirstTabStop();
    virtual GuiControl* findLastTabStop(bool firstCall = true);
    virtual GuiControl* findPrevTabStop(GuiControl* current, bool firstCall = true);
    virtual GuiControl* findNextTabStop(GuiControl* current, bool firstCall = true);
    /// Asks the parent to give this control the keyboard focus.
    virtual void setFirstResponder();
    /// Records control as the focus of this subtree and passes it up.
    virtual void setFirstResponder(GuiControl* control);
    virtual void makeFirstResponder(bool isFirst);
    virtual void onGainFirstResponder();
    virtual void onLoseFirstResponder();
    virtual void collectAccelerators();
    virtual void onAcceleratorPress(std::uint32_t index) { onAction(); }
    virtual void onAcceleratorRelease(std::uint32_t index) {}
    virtual bool onKeyDown(const GuiInputEvent& event);
    virtual bool onKeyUp(const GuiInputEvent& event);
    virtual bool onKeyRepeat(const GuiInputEvent& event) { return onKeyDown(event); }
    virtual void onAction();
    virtual void receiveMessage(GuiControl* sender, std::int32_t message) {}
    virtual void onDialogPush() { callOnDialogPush(); }
    virtual void onDialogPop() { callOnDialogPop(); }
    virtual void onDialogReturn(GuiCanvas* canvas) {}

protected:
    /// Raises the script method name on this control with the arguments;
    /// nothing when the control's namespaces have no such method.
    void raiseScriptCallback(const char* name, std::initializer_list<const char*> args = {});

    SimGroup* mAddGroup = nullptr;
    RectI mBounds{0, 0, 64, 64};
    GuiControlProfile* mProfile = nullptr;
    GuiControlProfile* mTooltipProfile = nullptr;
    std::int32_t mTipHoverTime = 1000;
    bool mVisible = true;
    bool mActive = true;
    bool mAwake = false;
    bool mCanHit = true;
    bool mIsContainer = false;
    std::int32_t mLayer = 0;
    Point2I mMinExtent{8, 2};
    InternedString mLangTableName;
    // The id rather than a pointer: the table may be deleted while cached.
    SimObjectId mLangTableId = 0;
    bool mNotifyChildrenResized = true;
    GuiHorizontalSizing mHorizSizing = horizResizeRight;
    GuiVerticalSizing mVertSizing = vertResizeBottom;
    GFXStateBlockRef mDefaultGuiSB;
    std::uint32_t mIgnoreMask = 0;
    bool mDisableAccelerators = false;
    WeakRefPtr<GuiControl> mFirstResponder;
    InternedString mAcceleratorKey;
    InternedString mConsoleVariable;
    String mConsoleCommand;
    String mAltConsoleCommand;
    String mTooltip;

public:
    /// "file (line): name" of the script declaration that made the control,
    /// for a message about what the declaration asked that could not be had.
    String describeDeclaration() const;

    // Window collapse groups: read by no GuiControl operation. A collapsing
    // window clears mResizable on its children (a window then ignores its
    // parent's resize); mCollapseGroups lists the stacks of child windows,
    // top first, kept free of windows that left this control.
    bool mResizable = true;
    std::vector<std::vector<GuiWindowCtrl*>> mCollapseGroups;

private:
    String evaluateWithThisControl(const char* script);

    // "$ThisControl": the control whose command is being evaluated.
    static GuiControl* smThisControl;
    static inline bool smDesignTime = false;

    void swapProfile(GuiControlProfile*& slot, GuiControlProfile* profile);
    void replaceDeletedProfile(GuiControlProfile*& slot);
    void acquireDefaultStateBlock();

    static bool setProfileField(void* object, const char* index, const char* data);
    static bool setTooltipProfileField(void* object, const char* index, const char* data);
    static bool setVisibleField(void* object, const char* index, const char* data);
    static bool setActiveField(void* object, const char* index, const char* data);
};
