// The editor views that draw their own cursor hide the GUI's and ask the platform for theirs.
#include <gtest/gtest.h>

#include <string>

#include "gui/editor/guiShapeEdPreview.h"
#include "gui/guiScreenTest.h"
#include "gui/worldeditor/guiMissionAreaEditorCtrl.h"
#include "gui/worldeditor/worldEditor.h"
#include "gui/worldeditor/worldEditorWorld.h"
#include "support/mountedFolder.h"
#include "support/solidPng.h"

namespace
{
// Adds nothing to its base, which brings mCanvas and onScreen; the class gives the test a suite
// name of its own.
class GuiMissionAreaEditorCtrlTest : public test::GuiScreenTest
{
};

TEST_F(GuiMissionAreaEditorCtrlTest, CursorIsTheArrow)
{
    // The world editor adds only with its three handle images.
    test::MountedFolder folder{"cursor_views"};
    for (const char* image : worldeditor::kHandleImages)
        folder.write(image, test::solidPngBytes(4, 4, ColorI(255, 255, 255, 255)));
    struct View
    {
        const char* name;
        const char* className;
    };
    for (const View& view : {View{"MaeView226", "GuiMissionAreaEditorCtrl"},
                             View{"SepView255", "GuiShapeEdPreview"}, View{"WeView42", "WorldEditor"}})
    {
        SCOPED_TRACE(view.className);
        // The profile's name is built from the view's, MaeView226Gizmos in the first pass, so the
        // three passes don't share one profile name.
        const std::string gizmos = std::string(view.name) + "Gizmos";
        auto* editor = onScreen<EditTSCtrl>(view.name, "new GizmoProfile(" + gizmos + "); new " + view.className +
                                                           "(" + view.name + ") { profile = GuiDefaultProfile; "
                                                           "gizmoProfile = " + gizmos + "; extent = \"200 200\"; };");
        ASSERT_NE(editor, nullptr);
        // Neither start value is 0, so the 0 read back below was set by the query and isn't left
        // over.
        for (const std::int32_t shown : {-1, 3})
        {
            mCanvas->setPushedCursor(shown);
            // The editor's address serves as a non-null start value, so the null below shows that
            // the query wrote to the pointer. It is there to be compared and must not be used as a
            // cursor.
            GuiCursor* cursor = reinterpret_cast<GuiCursor*>(editor);
            bool visible = true;
            editor->query3DCursor(cursor, visible, Editor3DMouseEvent());
            EXPECT_EQ(cursor, nullptr);
            EXPECT_FALSE(visible);
            EXPECT_EQ(mCanvas->getPushedCursor(), 0) << shown;
        }
    }
}
} // namespace
