// A screen for tree view tests: a 13-image bitmap-array skin (image i is
// 10 + i pixels wide and 20 high) in a profile of the test font with its own
// selection and highlight colours, and trees on the canvas in that profile
// with 20-pixel rows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gui/controls/guiTreeViewCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/bitmapArraySkin.h"
#include "support/mountedFolder.h"

namespace test
{
class TreeViewScreenTest : public GuiScreenTest
{
protected:
    /// root names the mounted folder and the profile; profileFields and
    /// treeFields are added to every profile and tree made here.
    TreeViewScreenTest(const std::string& root, const std::string& profileFields, std::string treeFields)
        : mFolder(root), mProfileName(root + "Skin"), mTreeFields(std::move(treeFields))
    {
        std::vector<Point2I> sizes;
        for (int i = 0; i < 13; ++i)
            sizes.push_back(Point2I(10 + i, 20));
        mFolder.write("skin.png", bitmapArrayPng(sizes, [](std::int32_t entry)
                                                 { return ColorI(std::uint8_t(entry * 10), 50, 200, 255); }));
        eval("new GuiControlProfile(" + mProfileName + ") { bitmap = \"" + root +
             ":/skin.png\"; fontType = \"GuiTest\"; fontSize = 16; fillColorSEL = \"1 2 3\"; "
             "fillColorHL = \"4 5 6\"; fontColor = \"7 7 7\"; fontColorHL = \"8 8 8\"; fontColorSEL = \"9 9 9\"; " +
             profileFields + "};");
    }

    static std::string eval(const std::string& script) { return Con::evaluateText(script.c_str()).getText(); }

    GuiTreeViewCtrl* tree(const std::string& name, const std::string& fields = "")
    {
        return onScreen<GuiTreeViewCtrl>(name.c_str(), "new GuiTreeViewCtrl(" + name + ") { profile = " +
                                                           mProfileName +
                                                           "; itemHeight = 20; position = \"0 0\"; "
                                                           "extent = \"400 400\"; " +
                                                           mTreeFields + fields + "};");
    }

    static GuiInputEvent event(const Point2I& at, std::uint8_t modifier = 0, std::uint8_t clicks = 1)
    {
        GuiInputEvent e;
        e.mousePoint = at;
        e.modifier = modifier;
        e.mouseClickCount = clicks;
        return e;
    }

    MountedFolder mFolder;
    std::string mProfileName;
    std::string mTreeFields;
};
} // namespace test
