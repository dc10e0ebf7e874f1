// GuiRTSTSCtrl: the play view, the 3D viewport through which the player
// sees the level and gives orders with the mouse. The game's GUI files
// make one and name it "PlayGui"; game code reaches it with getPlayGui.
// So far it holds what the units read of it: the unit under the cursor.
//
// Contract: main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/3d/guiTSControl.h"
#include "qv/damageLineInfo.h"

class RTSUnit;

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

    /// The next two renders pick the object and tile under the cursor again:
    /// the view moved under a still mouse.
    void requestCursorRefresh() { mCursorRefreshCountdown = 2; }
    std::int32_t getCursorRefreshCountdown() const { return mCursorRefreshCountdown; }
    /// The field of view the view forces, 0 for none; else the one of its
    /// last camera query applies.
    float getFov() const { return mForcedFov != 0.0f ? mForcedFov : getCameraQuery().fov; }
    float mForcedFov = 0.0f;

    /// The damage lines of one unit, oldest first.
    struct UnitDamageLines
    {
        std::uint32_t unitId = 0;
        std::vector<DamageLineInfo> lines;
    };
    /// Adds a copy of the line over a client unit, stamped with the
    /// simulation time; a null or server-side unit is refused with a warning.
    void addDamageLine(const DamageLineInfo& line, RTSUnit* unit);
    const std::vector<UnitDamageLines>& getDamageLines() const { return mDamageLines; }

private:
    std::int32_t mCursorRefreshCountdown = 0;
    std::vector<UnitDamageLines> mDamageLines;
};

/// The play view: null while none lives; otherwise the cached one, or the
/// object named "PlayGui" when it is a play view ("OMG, can't find a
/// renderer!" when not).
GuiRTSTSCtrl* getPlayGui();
