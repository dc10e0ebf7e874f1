// The mission-area editor view always shows the plain arrow.
#include <gtest/gtest.h>

#include "gui/guiScreenTest.h"
#include "gui/worldeditor/guiMissionAreaEditorCtrl.h"

namespace
{
class GuiMissionAreaEditorCtrlTest : public test::GuiScreenTest
{
};

TEST_F(GuiMissionAreaEditorCtrlTest, CursorIsTheArrow)
{
    auto* editor = onScreen<GuiMissionAreaEditorCtrl>(
        "MaeView226", "new GizmoProfile(MaeGizmos226);"
                      "new GuiMissionAreaEditorCtrl(MaeView226) { profile = GuiDefaultProfile; "
                      "gizmoProfile = MaeGizmos226; extent = \"200 200\"; };");
    ASSERT_NE(editor, nullptr);
    for (const std::int32_t shown : {-1, 3})
    {
        mCanvas->setPushedCursor(shown);
        GuiCursor* cursor = reinterpret_cast<GuiCursor*>(editor);
        bool visible = true;
        editor->query3DCursor(cursor, visible, Editor3DMouseEvent());
        EXPECT_EQ(cursor, nullptr);
        EXPECT_FALSE(visible);
        EXPECT_EQ(mCanvas->getPushedCursor(), 0) << shown;
    }
}
} // namespace
