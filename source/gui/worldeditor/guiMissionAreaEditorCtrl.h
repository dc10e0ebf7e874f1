// GuiMissionAreaEditorCtrl: the 3D editor view shown while the mission area
// is edited. It keeps the selected MissionArea for scripts, announces each
// selection with "onMissionAreaSelected" and always shows the plain arrow.
//
// Contract: main thread only. The selection empties itself when the area is
// deleted (no callback then).
#pragma once

#include "console/sim/simObject.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "qnr/level/missionArea.h"

class GuiMissionAreaEditorCtrl : public EditTSCtrl
{
    using Parent = EditTSCtrl;

public:
    static ConcreteClassRep<GuiMissionAreaEditorCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { Parent::registerFields(); }
    static void consoleInit() { registerGlobals(); }

    void query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent& event) override;

    /// "" clears the selection; a name of no MissionArea changes nothing
    /// and raises nothing.
    void setSelectedMissionArea(const char* name);
    MissionArea* getSelectedMissionArea() const { return mSelectedArea.getPointer(); }

private:
    SimObjectPtr<MissionArea> mSelectedArea;
};
