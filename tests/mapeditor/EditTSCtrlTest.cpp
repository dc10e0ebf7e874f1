// The editor view: its field groups and globals, and the GUI mouse events
// reaching the editors' 3D hooks with their modifier bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "gfx/gFont.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "krn_common/mapObjectGame.h"

namespace edit_ts_ctrl_test
{
/// Records which hook heard which event.
class HookRecorder : public EditTSCtrl
{
public:
    // The overrides do not call the base class, so an entry in heard shows only that the mouse
    // event was passed on to this hook.
    void on3DMouseDown(const Editor3DMouseEvent& event) override { heard.push_back("down " + bits(event)); }
    void on3DMouseUp(const Editor3DMouseEvent& event) override { heard.push_back("up " + bits(event)); }
    void on3DMouseDragged(const Editor3DMouseEvent& event) override
    {
        heard.push_back("drag " + bits(event));
    }
    void on3DRightMouseDown(const Editor3DMouseEvent& event) override
    {
        heard.push_back("right " + bits(event));
    }

    static std::string bits(const Editor3DMouseEvent& event) { return std::to_string(event.modifier); }

    std::vector<std::string> heard;
};

class EditTSCtrlTest : public test::MapObjectGame
{
protected:
    // Order matters: the font preference is set and reread before the gizmo profile is made, and
    // that profile must exist before the view that names it.
    EditTSCtrlTest() : test::MapObjectGame("edittsctrl")
    {
        // The view's gizmo profile loads its label font: no cache file.
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GizmoProfile(EtGizmos); new EditTSCtrl(EtView) { gizmoProfile = EtGizmos; };");
        for (const char* name : {"GuiDefaultProfile", "GuiTooltipProfile", "EtGizmos", "EtView"})
            mMade.emplace_back(Sim::lookupObject(name));
    }
    ~EditTSCtrlTest() override
    {
        Con::removeVariable("$pref::GUI::disableFontCache");
        // Rereading after the variable is gone drops the setting from GFont too; the other way
        // round it would keep the test's value.
        GFont::refreshPreferences();
    }
};

TEST_F(EditTSCtrlTest, FieldsAndGlobalsStartAtTheirDefaults)
{
    // The expressions are evaluated as script and compared as text, which is why flags read "1" or
    // "0" and colours are four numbers in one string.
    const struct
    {
        const char* expression;
        const char* value;
    } cases[] = {
        {"EtView.gridSize", "1"},
        {"EtView.gridColor", "102 102 102 100"},
        {"EtView.renderOrthoGrid", "1"},
        {"EtView.missionAreaFillColor", "255 0 0 20"},
        {"EtView.allowBorderMove", "0"},
        {"EtView.borderMovePixelSize", "20"},
        {"EtView.consoleCircleSegments", "32"},
        {"EtView.panEnabled", "1"},
        {"$EditTsCtrl::DisplayTypeTop", "0"},
        {"$EditTsCtrl::DisplayTypePerspective", "6"},
        {"$EditTsCtrl::DisplayTypeIsometric", "7"},
        {"$pref::WorldEditor::cameraFOV", "75"},
        {"$pref::WorldEditor::visibleDistanceScale", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.expression), c.value) << c.expression;
}

TEST_F(EditTSCtrlTest, MouseEventsReachTheHooksWithTheirModifiers)
{
    HookRecorder view;
    GuiInputEvent event;
    // ShiftBits is 3 and CtrlBits is 12, masks of two bits apiece. The hooks get the whole value,
    // not a plain yes or no, so the expected entries carry these numbers.
    event.modifier = Editor3DMouseEvent::ShiftBits;
    view.onMouseDown(event);
    event.modifier = Editor3DMouseEvent::CtrlBits;
    view.onMouseDragged(event);
    // The event still holds CtrlBits from the drag, hence "up 12".
    view.onMouseUp(event);
    event.modifier = 0;
    view.onRightMouseDown(event);
    EXPECT_EQ(view.heard, (std::vector<std::string>{"down 3", "drag 12", "up 12", "right 0"}));
    // The view also keeps the latest event. The right click came last with modifier 0, so a value
    // of 12 here would mean that right clicks are not remembered.
    EXPECT_EQ(view.getLast3DEvent().modifier, 0);
}
} // namespace edit_ts_ctrl_test
