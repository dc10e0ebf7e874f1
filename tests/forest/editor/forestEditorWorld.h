// The world of the forest editor tests: a screen with a canvas, the scenes,
// a gizmo profile, "EUndoManager", one box tree type, a server forest on an
// empty planting file, an editor control on the canvas and a tool that
// notes every call it receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "forest/editor/forestEditorCtrl.h"
#include "forest/editor/forestTool.h"
#include "forest/forest.h"
#include "forest/forestFixture.h"
#include "gui/guiScreenTest.h"
#include "scene/sceneTestSupport.h"
#include "support/mountedFolder.h"
#include "util/undo.h"

namespace forest_editor_test
{
/// Notes each call as a word in calls.
class NotingTool : public ForestTool
{
public:
    void setActiveForest(Forest* forest) override
    {
        calls.push_back(forest ? "forest" : "noForest");
        ForestTool::setActiveForest(forest);
    }
    void setEditor(ForestEditorCtrl* editor) override
    {
        calls.push_back("editor");
        ForestTool::setEditor(editor);
    }
    void onActivated(const Editor3DMouseEvent&) override { calls.push_back("activated"); }
    void onDeactivated() override { calls.push_back("deactivated"); }
    void on3DMouseDown(const Editor3DMouseEvent&) override { calls.push_back("down"); }
    void on3DMouseUp(const Editor3DMouseEvent&) override { calls.push_back("up"); }
    void on3DMouseMove(const Editor3DMouseEvent&) override { calls.push_back("move"); }
    void afterUndo() override { calls.push_back("afterUndo"); }

    std::string joined() const
    {
        std::string text;
        for (const std::string& call : calls)
            text += (text.empty() ? "" : " ") + call;
        return text;
    }

    std::vector<std::string> calls;
};

class ForestEditorTest : public test::GuiScreenTest
{
protected:
    void SetUp() override
    {
        mFolder.write("fe.forest", std::string("FKDF\x01\0\0\0\0\0\0\0\0", 13));
        Con::evaluateText("new GizmoProfile(feGizmos); new UndoManager(EUndoManager);"
                          "new ForestEditorCtrl(feEditor) { gizmoProfile = feGizmos; extent = \"640 480\"; };");
        mEditor = object<ForestEditorCtrl>("feEditor");
        ASSERT_NE(mEditor, nullptr);
        mCanvas->addObject(mEditor);
        mType = test::registeredBoxType("feTree");
        ASSERT_NE(mType, nullptr);
        for (const char* name : {"feGizmos", "EUndoManager", "feEditor"})
            mOwned.emplace_back(Sim::lookupObject(name));
    }
    // Everything goes before the scenes and the folder do.
    void TearDown() override
    {
        for (auto it = mOwned.rbegin(); it != mOwned.rend(); ++it)
            if (SimObject* owned = it->getPointer())
                owned->deleteObject();
        if (SimObject* type = Sim::lookupObject("feTree"))
            type->deleteObject();
    }

    /// A registered server forest on the empty planting file.
    Forest* makeForest(const char* name = "feForest")
    {
        auto* forest = new Forest;
        EXPECT_TRUE(forest->setDataFile("fe.forest"));
        if (!forest->addToSim(name))
            return nullptr;
        mOwned.emplace_back(forest);
        return forest;
    }
    NotingTool* makeTool()
    {
        auto* tool = new NotingTool;
        EXPECT_TRUE(tool->addToSim());
        mOwned.emplace_back(tool);
        return tool;
    }
    static UndoManager* undoManager() { return object<UndoManager>("EUndoManager"); }
    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }

    test::MountedFolder mFolder{"foresteditor"};
    test::SceneManagers mScenes;
    ForestEditorCtrl* mEditor = nullptr;
    test::BoxForestItemData* mType = nullptr;
    std::vector<SimObjectPtr<SimObject>> mOwned;
};
} // namespace forest_editor_test
