// The mesh inspector's dialog on a canvas: starting opens it and pops the
// movement bindings, starting again or closing takes it down and restores
// them.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "gui/guiScreenTest.h"

namespace mesh_inspector_canvas_test
{
// Builds the dialog and a substitute moveMap in script, so that opening and closing can be read
// from the dialog's parent and from a trace string.
class MeshInspectorCanvas : public test::GuiScreenTest
{
protected:
    MeshInspectorCanvas()
    {
        // moveMap is an ordinary script object whose pop and push append their names to $micMoves,
        // which records the order of the calls as well as their number.
        Con::evaluateText("new GuiControl(MeshInspector) { new GuiTextListCtrl(MI_list); "
                          "new GuiTextEditCtrl(MI_edit); };"
                          "new SimGroup(MicGroup);"
                          "new ScriptObject(moveMap) { class = MicMoveMap; };"
                          "function MicMoveMap::pop(%this) { $micMoves = $micMoves @ \"pop \"; }"
                          "function MicMoveMap::push(%this) { $micMoves = $micMoves @ \"push \"; }");
        mDialog = dynamic_cast<GuiControl*>(Sim::lookupObject("MeshInspector"));
    }

    static std::string moves() { return Con::evaluateText("return $micMoves;").getText(); }
    // Open means being a direct child of the canvas; a dialog that was not found counts as closed.
    bool shown() const { return mDialog && mDialog->getParent() == mCanvas; }

    GuiControl* mDialog = nullptr;
};

TEST_F(MeshInspectorCanvas, StartingTwiceOpensThenCloses)
{
    ASSERT_NE(mDialog, nullptr);
    Con::evaluateText("apmsStartMeshInspector(MicGroup);");
    EXPECT_TRUE(shown());
    // MicGroup is a group without a shape, so the dialog opens but the edit field shows -1 instead
    // of an id.
    EXPECT_EQ(Con::evaluateText("return MI_edit.getText();").getText(), std::string("-1"));
    EXPECT_EQ(moves(), "pop ");
    Con::evaluateText("apmsStartMeshInspector(MicGroup);");
    EXPECT_FALSE(shown());
    EXPECT_EQ(moves(), "pop push ");

    // The dialog is closed at this point, so this start opens it again and the explicit close adds
    // the second push.
    Con::evaluateText("apmsStartMeshInspector(MicGroup); apmsCloseMeshInspector();");
    EXPECT_FALSE(shown());
    EXPECT_EQ(moves(), "pop push pop push ");
}
} // namespace mesh_inspector_canvas_test
