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
#include <initializer_list>

#include "console/simGroup.h"
#include "gfx/gfxStateBlock.h"
#include "gui/core/guiTypes.h"
#include "math/mPoint2.h"
#include "math/mRect.h"

class GuiCanvas;
class GuiControlProfile;
class LangTable;

class GuiControl : public SimGroup
{
    using Parent = SimGroup;

public:
    static ConcreteClassRep<GuiControl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();

    GuiControl();
    ~GuiControl() override;

    // ---- Tree -------------------------------------------------------------

    /// The group as a control, or null when the group is not a control.
    GuiControl* getParent() const;
    /// The canvas at the top of the parent chain; null for a tree topped by a
    /// plain control, and for a canvas itself.
    GuiCanvas* getRoot() const;
    /// Whether control lies anywhere below this one.
    bool controlIsChild(const GuiControl* control) const;

    void addObject(SimObject* object) override;
    void removeObject(SimObject* object) override;
    /// Only controls are children.
    bool acceptsAsChild(SimObject* object) override;

    // ---- Life cycle ---------------------------------------------------------

    bool onAdd() override;
    void onRemove() override;
    void onGroupRemove() override;
    void inspectPostApply() override;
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

    // ---- Virtual operations, in slot order ----------------------------------

    virtual void callOnAdd();
    virtual void callOnRemove();
    virtual void callOnWake();
    virtual void callOnSleep();
    virtual void callOnVisible(bool visible);
    virtual void callOnActive(bool active);

    virtual Point2I getMinExtent() const { return mMinExtent; }
    virtual void setMinExtent(const Point2I& minExtent) { mMinExtent = minExtent; }
    virtual void setVisible(bool visible);
    virtual void setActive(bool active);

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

    /// Marks the control's area for redraw on its root canvas; a control
    /// outside a canvas has nothing to mark.
    virtual void invalidate() {}
    /// False when the control cannot wake; derived controls call this first.
    virtual bool onWake();
    virtual void onSleep();
    virtual void onChildRemoved(GuiControl* child) {}
    virtual void onChildAdded(GuiControl* child) {}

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

private:
    void swapProfile(GuiControlProfile*& slot, GuiControlProfile* profile);
    void replaceDeletedProfile(GuiControlProfile*& slot);
    void acquireDefaultStateBlock();

    static bool setProfileField(void* object, const char* index, const char* data);
    static bool setTooltipProfileField(void* object, const char* index, const char* data);
    static bool setVisibleField(void* object, const char* index, const char* data);
    static bool setActiveField(void* object, const char* index, const char* data);
};
