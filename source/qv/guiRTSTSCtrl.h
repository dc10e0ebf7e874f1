// GuiRTSTSCtrl: the play view, the 3D viewport through which the player
// sees the level and gives orders with the mouse. The game's GUI files
// make one and name it "PlayGui"; game code reaches it with getPlayGui.
// So far it holds what the game code reads of it and hands to it: the unit
// and the tile under the cursor, and the damage lines over units.
//
// Contract: main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "gui/3d/guiTSControl.h"
#include "math/mPoint3.h"

class RTSUnit;

/// One floating line over a unit: a main part (usually the damage) with the
/// DR icon, effect icons with their texts, and a trailing phrase.
struct DamageLineInfo
{
    bool hasMain = false;
    String mainText;
    bool highlight = false;
    String drText;
    String poisonText;
    String bleedingText;
    String acidText;
    bool heal = false;
    /// Lives 500 ms and replaces the unit's older short-lived line.
    bool shortLived = false;
    String trailingText;
    /// Simulation time the play view took the line; set by addDamageLine.
    std::uint32_t timeAdded = 0;
};

/// What the play view shows over one client unit.
struct OverheadInfo
{
    std::uint32_t unitId = 0;
    /// Oldest first.
    std::vector<DamageLineInfo> damageLines;
    /// A spoken line over the unit; empty for none.
    String text;
};

class GuiRTSTSCtrl : public GuiTSCtrl
{
    using Parent = GuiTSCtrl;

public:
    static ConcreteClassRep<GuiRTSTSCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiRTSTSCtrl();
    /// The last play view gone clears getPlayGui's cache.
    ~GuiRTSTSCtrl() override;

    /// Object id of the unit under the cursor, 0 for none.
    std::uint32_t hoveredUnitId = 0;
    /// A location is being played through the view: set when one is
    /// entered, cleared when it is left.
    bool mActive = false;
    /// Game-clock time of the last click in the view.
    std::uint32_t mLastClickTime = 0;
    /// The map tile under the cursor; -1 each when none.
    struct CursorTile
    {
        std::int32_t x = -1;
        std::int32_t y = -1;
        std::int32_t floor = -1;
    } cursorTile;

    /// Adds a copy of the line over a client unit, stamped with the
    /// simulation time. A null or server-side unit is refused with a message.
    void addDamageLine(const DamageLineInfo& line, const RTSUnit* unit);
    const std::vector<OverheadInfo>& getOverheadInfos() const { return mOverheadInfos; }
    /// Shows the text over a client unit, replacing its former text; the
    /// same refusals as addDamageLine.
    void setOverheadText(const RTSUnit* unit, const String& text);
    /// What a left location leaves: no overhead texts or lines, nothing
    /// hovered, inactive.
    void clearLocationState();

    /// The next two renders pick the object and tile under the cursor again:
    /// the view moved under a still mouse.
    void requestCursorRefresh() { mCursorRefreshCountdown = 2; }
    std::int32_t getCursorRefreshCountdown() const { return mCursorRefreshCountdown; }
    /// The field of view the view forces, 0 for none; else the one of its
    /// last camera query applies.
    float getFov() const { return mForcedFov != 0.0f ? mForcedFov : getCameraQuery().fov; }
    float mForcedFov = 0.0f;

    // ---- Screens over the view and the mouse reports to script
    // (qv/guiRTSTSCtrlMouse.cpp).
    /// Cleared while a screen covers the whole view: the world behind it
    /// need not be drawn.
    bool mRenderWorld = true;
    /// The world point under the cursor; the smallest normal float in each
    /// coordinate while nothing lies there.
    Point3F mCursorWorldPoint = noWorldPoint();
    static Point3F noWorldPoint();
    /// Raises OnMouseUp on the view's script namespace with the object under
    /// the cursor and the world point. From another thread the call is
    /// handed to the main thread and waited for. The script's result; empty
    /// when the view is not registered or the method is missing.
    String raiseOnMouseUp(std::int32_t objectId, const Point3F& worldPoint);
    /// Raises OnMouseDragged with the world point, like raiseOnMouseUp.
    String raiseOnMouseDragged(const Point3F& worldPoint);
    /// Each reports the release or the drag over the view to script, with
    /// what lies under the cursor (-1 for no object).
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    // ---- End of the mouse reports.

private:
    /// Interned on the main thread when the view is made: a worker raising
    /// a report must not touch the string table.
    InternedString mOnMouseUpName;
    InternedString mOnMouseDraggedName;
    /// The overhead entry of the client unit, made when it has none; null,
    /// with the message naming the caller, for a null or server-side unit.
    OverheadInfo* overheadFor(const RTSUnit* unit, const char* origin);
    std::int32_t mCursorRefreshCountdown = 0;
    std::vector<OverheadInfo> mOverheadInfos;
};

/// The play view: null while none lives; otherwise the cached one, or the
/// object named "PlayGui" when it is a play view ("OMG, can't find a
/// renderer!" when not).
GuiRTSTSCtrl* getPlayGui();
