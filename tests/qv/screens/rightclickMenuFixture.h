// The script controls of the right-click menu, with a font for its
// entries, for the screens whose context menus open it; they go again with
// the fixture.
#pragma once

#include <string>

#include "console/runtime/consoleEval.h"
#include "gui/core/guiTestFont.h"

namespace test
{
class RightclickMenuControls
{
public:
    RightclickMenuControls()
    {
        std::string menu =
            "new GuiControlProfile(RmcEntryProfile) { fontType = \"GuiTest\"; fontSize = 16; };"
            "new GuiControl(RightclickMenu) { new GuiControl(RM_bg);"
            "  new GuiControl(RM_corner_lwr) { extent = \"10 6\"; };";
        for (int i = 1; i <= 10; ++i)
            menu += "new fbHLMLTextCtrl(RM_item" + std::to_string(i) + ") { profile = RmcEntryProfile; };";
        menu += "};";
        (void)Con::evaluateText(menu.c_str());
    }
    ~RightclickMenuControls()
    {
        (void)Con::evaluateText("if (isObject(RightclickMenu)) RightclickMenu.delete();"
                                "if (isObject(RmcEntryProfile)) RmcEntryProfile.delete();");
    }
    RightclickMenuControls(const RightclickMenuControls&) = delete;
    RightclickMenuControls& operator=(const RightclickMenuControls&) = delete;

private:
    GuiTestFontScope mFonts;
};
} // namespace test
