// The mesh inspector on a fixture shape: the sorted rows of its meshes,
// switching the selected one, and objects, typed ids and row texts that
// cannot be inspected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/controls/guiTextListCtrl.h"
#include "krn_common/mapObjectGame.h"
#include "qnr/shapes/staticShape.h"
#include "support/logCapture.h"

namespace mesh_inspector_test
{
// Supplies the two controls by the names the inspector looks up, MI_list and MI_edit, along with
// one shape that can be inspected and one group that cannot.
class MeshInspector : public test::MapObjectGame
{
protected:
    MeshInspector() : test::MapObjectGame("meshinspector")
    {
        // The profiles come first in the script, ahead of the controls made after them.
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GuiTextListCtrl(MI_list); new GuiTextEditCtrl(MI_edit);"
            "new SimGroup(MiGroup);");
        for (const char* name : {"GuiDefaultProfile", "GuiTooltipProfile", "MI_list", "MI_edit", "MiGroup"})
            mMade.emplace_back(Sim::lookupObject(name));
        auto* data = datablock<StaticShapeData>("MiShapeData");
        mShape = place<StaticShape>("MiShape", data, Point3F(0.5f, 0.5f, 0.0f));
        mList = dynamic_cast<GuiTextListCtrl*>(Sim::lookupObject("MI_list"));
    }
    // Script globals outlive the fixture, so the marker is removed to let the next test start with
    // it unset.
    ~MeshInspector() override { (void)Con::removeVariable("$miPwned"); }

    // Returns the row texts in display order. A missing list also yields an empty result, so an
    // empty vector alone does not prove that the control exists.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> texts;
        for (std::int32_t i = 0; mList && i < mList->rowCount(); ++i)
            texts.push_back(mList->row(i)->text);
        return texts;
    }

    StaticShape* mShape = nullptr;
    GuiTextListCtrl* mList = nullptr;
};

TEST_F(MeshInspector, ListsTheMeshesSortedAndSwitchesTheSelectedOne)
{
    ASSERT_NE(mList, nullptr);
    ASSERT_NE(mShape, nullptr);
    // Hidden before the refresh, so one row must differ from the others and the status is seen to
    // come from the shape.
    mShape->setMeshHidden("HBc", true);
    Con::evaluateText("apmsRefreshMeshInspector(MiShape);");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Glass - visible", "HBa - visible", "HBc - hidden",
                                                "Sorted - visible"}));
    EXPECT_EQ(mList->getSelectedRow(), 0);
    EXPECT_EQ(eval("MI_edit.getText()"), std::to_string(mShape->getId()));

    // False hides and true shows the mesh of the selected row, which is Glass at row 0 after the
    // refresh.
    Con::evaluateText("apmsMeshSwitchMeshInspector(false);");
    EXPECT_TRUE(mShape->isMeshHidden("Glass"));
    EXPECT_EQ(rows().front(), "Glass - hidden");
    EXPECT_EQ(mList->getSelectedRow(), 0) << "the list is rebuilt and row 0 selected again";

    Con::evaluateText("apmsMeshSwitchMeshInspector(true);");
    EXPECT_FALSE(mShape->isMeshHidden("Glass"));

    // The typed id is read back as data.
    Con::evaluateFormatted("MI_edit.setText(\"%u\"); apmsRefreshMeshInspectorFromEdit();", mShape->getId());
    EXPECT_EQ(rows().size(), 4u);
}

// Covers both ways to a refusal: an object of an unsupported class, and typed text that leads to
// no shape. Either one empties the list and puts -1 in the edit field.
TEST_F(MeshInspector, ObjectsThatCannotBeInspectedShowMinusOne)
{
    test::LogCapture log;
    Con::evaluateText("apmsRefreshMeshInspector(MiGroup);");
    EXPECT_TRUE(log.contains("Info: Mesh Editor - the class SimGroup is not supported."));
    EXPECT_EQ(eval("MI_edit.getText()"), "-1");
    EXPECT_TRUE(rows().empty());

    auto* edit = dynamic_cast<GuiTextEditCtrl*>(Sim::lookupObject("MI_edit"));
    ASSERT_NE(edit, nullptr);
    // The last two entries would set $miPwned if the text were pasted into a script call; as plain
    // names they match no object.
    const char* typed[] = {"", "NoSuchObject", "-1", "1); $miPwned = 1; (1", "MiShape\"; $miPwned = 1; \""};
    for (const char* text : typed)
    {
        // Fills the list again before every entry; otherwise the empty rows left by the previous
        // entry would let this one pass unnoticed.
        Con::evaluateText("apmsRefreshMeshInspector(MiShape);");
        // Typed by the designer: set on the control itself, not through script.
        edit->setText(text);
        Con::evaluateText("apmsRefreshMeshInspectorFromEdit();");
        EXPECT_TRUE(rows().empty()) << text;
        EXPECT_EQ(eval("MI_edit.getText()"), "-1") << text;
    }
    EXPECT_EQ(eval("$miPwned"), "") << "typed text is never run as script";
}

TEST_F(MeshInspector, SwitchingWithoutAStatusWarns)
{
    // Refreshing on a group leaves no rows, so there is no selected text to take a status from,
    // and the message ends with an empty string.
    Con::evaluateText("apmsRefreshMeshInspector(MiGroup);");
    test::LogCapture log;
    Con::evaluateText("apmsMeshSwitchMeshInspector(true);");
    EXPECT_TRUE(log.contains(
        "Warning: apmsMeshSwitchMeshInspector() - couldn't get the mesh status, the string is: "));
    // A mesh name with quotes reaches the shape as a name, not as script.
    mList->addEntry(0, "Gl\"); $miPwned = 1; (\" - visible");
    // The switch works on the selected row, so the added one has to be selected first. Its text
    // still ends in " - visible", which gives it a readable status.
    mList->selectCell(Point2I(0, 0));
    Con::evaluateFormatted("MI_edit.setText(\"%u\"); apmsMeshSwitchMeshInspector(false);", mShape->getId());
    EXPECT_EQ(eval("$miPwned"), "");
    // The list is rebuilt from the shape, so its four real meshes are back and the added row is
    // gone.
    EXPECT_EQ(rows().size(), 4u);
}

// This fixture sets up no canvas, so starting cannot open the dialog and must not fill the list
// either, even though MiShape itself can be inspected.
TEST_F(MeshInspector, StartWithoutACanvasOnlyCloses)
{
    test::LogCapture log;
    Con::evaluateText("apmsStartMeshInspector(MiShape); apmsCloseMeshInspector();");
    EXPECT_TRUE(rows().empty()) << "nothing was refreshed";
}
} // namespace mesh_inspector_test
