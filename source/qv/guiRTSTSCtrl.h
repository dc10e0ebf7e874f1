// GuiRTSTSCtrl: the play view, the 3D viewport through which the player
// sees the level and gives orders with the mouse. The game's GUI files
// make one and name it "PlayGui"; game code reaches it with getPlayGui.
// It is an editor view without the editing: it keeps what lies under the
// cursor (the object, the point, a pile of bodies, the tile), chooses the
// cursor and its hint lines, turns clicks and drags into orders, and draws
// the overhead texts and damage lines of units.
//
// Contract: main thread only. Hover state lives between mouse events: each
// event over the view recomputes it; objects it names are not owned and may
// vanish, so the next refresh replaces them.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "gfx/gfxTextureObject.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "math/mPoint3.h"

struct AttackData;
struct AttackEffect;
class CCharacter;
class CInvItem;
class RTSUnit;
class SceneObject;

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
    /// Marked in a frame that found nothing left to show; dropped at its end.
    bool removed = false;
    /// Oldest first.
    std::vector<DamageLineInfo> damageLines;
    /// Simulation time the text was last set.
    std::uint32_t textTime = 0;
    /// The spoken text, one entry per line; empty for none.
    std::vector<String> textLines;

    /// Replaces the text: character text variables filled in, "<nlo>" a
    /// line break. A null text is refused with a warning.
    void setText(const char* text);
};

class GuiRTSTSCtrl : public EditTSCtrl
{
    using Parent = EditTSCtrl;

public:
    static ConcreteClassRep<GuiRTSTSCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiRTSTSCtrl();
    /// The last play view gone clears getPlayGui's cache.
    ~GuiRTSTSCtrl() override;

    /// No gizmo: only the control's own registration.
    bool onAdd() override;
    /// The scene, the overhead texts, the hint lines and the path preview,
    /// then the children over all of it.
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool queryCamera(ViewCameraQuery& query) override;
    /// The view is on top again after a dialog over it closed: its button
    /// states become the canvas's, so a button released meanwhile is not
    /// seen as still held.
    void onDialogReturn(GuiCanvas* canvas) override;
    void drawWorld(const RectI& updateRect) override;

    /// The point that stands for no point: 2^-126 in each coordinate.
    static Point3F noPoint();
    static bool isNoPoint(const Point3F& point);

    // ---- Hover state (qv/guiRTSTSCtrl.cpp).
    /// Object under the cursor ray; not owned.
    SceneObject* hoveredObject = nullptr;
    /// Where the ray hit hoveredObject.
    Point3F hoverPoint = noPoint();
    /// The bodies stacked under the cursor in hit order; filled only when
    /// every unit of the stack is dead.
    std::vector<RTSUnit*> pileUnits;
    /// The map tile under the cursor; -1 each when none.
    struct CursorTile
    {
        std::int32_t x = -1;
        std::int32_t y = -1;
        std::int32_t floor = -1;
    } cursorTile;
    /// Object id of the unit under the cursor, 0 for none.
    std::uint32_t hoveredUnitId = 0;
    /// cursorTile holds the tile of the combat path preview.
    bool cursorTileValid = false;
    std::uint32_t lastMoveTime = 0;
    std::uint32_t lastLeftDownTime = 0;
    std::uint32_t lastRightDownTime = 0;
    /// A turn-to-face drag runs; pending until the press is 500 ms old.
    bool dragActive = false;
    bool dragPending = false;
    /// The controlled character's tile centre at the tile's height, and the
    /// point 1.5 from it toward the cursor.
    Point3F dragOrigin = noPoint();
    Point3F dragPoint = noPoint();

    /// Casts the cursor ray: sets hoveredObject, hoverPoint and pileUnits.
    /// Only units and interactive objects count, and only when nothing
    /// static or terrain lies in front of them.
    bool collideCursor(const Editor3DMouseEvent& event);
    /// The tile under the cursor on the controlled character's floor; false
    /// without a controlled character (tile untouched) or a tile (-1s).
    bool tileUnderCursor(const Editor3DMouseEvent& event);
    void updateDragPoint(const Editor3DMouseEvent& event);
    /// Recasts from the last stored event; the refreshes still requested.
    std::int32_t refreshHover();
    bool isCursorTileInsideMap() const;
    /// The character standing on the cursor tile, dead included; null for
    /// none or a tile off the map.
    CCharacter* characterOnCursorTile() const;
    /// Forgets the hovered object and the pile units that were deleted
    /// since the cursor ray found them.
    void dropVanishedHover();
    /// Highlight bookkeeping of the hovered unit; null for none.
    void setHoveredUnit(RTSUnit* unit);

    /// The next two refreshes pick what lies under the cursor again: the
    /// view moved under a still mouse.
    void requestCursorRefresh() { cursorUpdateRequests = 2; }
    std::int32_t getCursorRefreshCountdown() const { return cursorUpdateRequests; }
    std::int32_t cursorUpdateRequests = 0;
    /// The mouse has moved over the view or pressed on it: its last mouse
    /// event is one to replay.
    bool mMouseSeen = false;

    /// A location is being played through the view: set when one is
    /// entered, cleared when it is left.
    bool mActive = false;
    /// What a left location leaves: no overhead texts or lines, nothing
    /// hovered, inactive.
    void clearLocationState();
    /// The field of view the view forces, 0 for none; else the one of its
    /// last camera query applies.
    float getFov() const { return mForcedFov != 0.0f ? mForcedFov : getCameraQuery().fov; }
    float mForcedFov = 0.0f;
    /// Cleared while a screen covers the whole view: the world behind it
    /// need not be drawn.
    bool mRenderWorld = true;

    // ---- Cursor choice and hint lines (qv/guiRTSTSCtrlCursor.cpp).
    /// Lines drawn beside the cursor.
    std::vector<String> hintLines;
    /// Chooses the cursor for what lies under it and rebuilds hintLines.
    void updateCursor();
    /// The window manager's to-hit lines, when its hint shows for the id.
    void appendThcHintLines(std::int32_t characterId);
    void addArmourDamageHint(const CInvItem& weapon, const AttackData& attack, CCharacter& target);
    void addEffectHint(const AttackEffect& effect);
    /// For a shot: a warning line naming the one of the shooter's side who
    /// stands in the arrow's line, before the target or past it where a
    /// miss flies on.
    void addAllyInLineHint(const CCharacter& shooter, const CInvItem& weapon, const CCharacter& target);
    /// The lines beside the cursor; nothing without a cursor object.
    void renderHintLines();
    /// Where a block of hint lines of the extent stands beside a cursor
    /// image at the rectangle: right of it, else left of it, else raised
    /// above the pointer on either side, the first that keeps inside bounds
    /// and clear of the covers and of the cursor image (moved inside
    /// bounds); of none, the one they hide least.
    static Point2I placeHintBlock(const RectI& cursor, const Point2I& extent, const RectI& bounds,
                                  const std::vector<RectI>& covers);
    /// The canvas rectangles of the visible controls in the view that draw
    /// over it (filled or framed), which hide what the view draws beneath.
    std::vector<RectI> coveringChildren() const;

    // ---- Mouse orders (qv/guiRTSTSCtrlMouse.cpp).
    /// What the left button would do with the character's active weapon:
    /// mode 0 no attack (or no combat), 1 a normal attack, 2 an area one.
    struct AttackChoice
    {
        std::int32_t mode = 0;
        std::int32_t attackIndex = -1;
        CInvItem* weapon = nullptr;
        const AttackData* attack = nullptr;
    };
    static AttackChoice attackChoice(CCharacter& character);
    void on3DMouseUp(const Editor3DMouseEvent& event) override;
    void on3DMouseDown(const Editor3DMouseEvent& event) override;
    void on3DMouseMove(const Editor3DMouseEvent& event) override;
    void on3DMouseDragged(const Editor3DMouseEvent& event) override;
    /// The point where the mouse came in is its last position: the hint
    /// lines and the path preview start there, not where it last moved.
    void on3DMouseEnter(const Editor3DMouseEvent& event) override;
    void on3DMouseLeave(const Editor3DMouseEvent& event) override;
    void on3DRightMouseDown(const Editor3DMouseEvent& event) override;
    void on3DRightMouseUp(const Editor3DMouseEvent& event) override;
    void on3DRightMouseDragged(const Editor3DMouseEvent& event) override;
    /// Raises OnMouseUp on the view's script namespace with the object under
    /// the cursor and the world point. From another thread the call is
    /// handed to the main thread and waited for. The script's result; empty
    /// when the view is not registered or the method is missing.
    String raiseOnMouseUp(std::int32_t objectId, const Point3F& worldPoint);
    /// Raises OnMouseDragged with the world point, like raiseOnMouseUp.
    String raiseOnMouseDragged(const Point3F& worldPoint);
    /// Raises OnRightMouseUp with the object under the cursor, the id of
    /// its character (-1 for none) and the world point, like
    /// raiseOnMouseUp: the play screen's scripts open the object's menu.
    String raiseOnRightMouseUp(std::int32_t objectId, std::int32_t characterId, const Point3F& worldPoint);

    // ---- Overhead texts and damage lines (qv/guiRTSTSCtrlOverhead.cpp).
    /// Adds a copy of the line over a client unit, stamped with the
    /// simulation time. A null or server-side unit is refused with a message.
    void addDamageLine(const DamageLineInfo& line, const RTSUnit* unit);
    /// Shows the text over a client unit, replacing its former text; the
    /// same refusals as addDamageLine.
    void setOverheadText(const RTSUnit* unit, const char* text);
    void setOverheadText(const RTSUnit* unit, const String& text) { setOverheadText(unit, text.c_str()); }
    const std::vector<OverheadInfo>& getOverheadInfos() const { return mOverheadInfos; }
    /// Draws every entry over its unit and drops those with nothing left.
    void renderOverheadInfos();
    /// The timings read once per run; tests forget them.
    static void resetOverheadTimings();

private:
    /// The tile search and marker spawn of a right press.
    void giveWalkOrder(CCharacter& character, const Editor3DMouseEvent& event, bool doublePress);
    void updatePlacementMarker();
    /// The overhead entry of the client unit, made when it has none; null,
    /// with the message naming the caller, for a null or server-side unit.
    OverheadInfo* overheadFor(const RTSUnit* unit, const char* origin);
    /// The frame's path preview: recomputed once the mouse has rested.
    void schedulePathPreview();
    void addPathPreviewLines(CCharacter& character);

    /// Interned on the main thread when the view is made: a worker raising
    /// a report must not touch the string table.
    InternedString mOnMouseUpName;
    InternedString mOnMouseDraggedName;
    InternedString mOnRightMouseUpName;
    std::vector<OverheadInfo> mOverheadInfos;
    GFXTexHandle mDamageLineIcons[5];
    /// Weak twins of what the cursor ray found: hoveredObject as it was set
    /// then, and the pile in the same order.
    SceneObject* mRayObject = nullptr;
    SimObjectPtr<SceneObject> mRayObjectRef;
    std::vector<SimObjectPtr<RTSUnit>> mPileRefs;
};

/// The play view: null while none lives; otherwise the cached one, or the
/// object named "PlayGui" when it is a play view ("OMG, can't find a
/// renderer!" when not).
GuiRTSTSCtrl* getPlayGui();
