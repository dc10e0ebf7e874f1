// The world the decal editor tests run in: the road editor's world (a flat
// terrain at height 0 over (-64, -64) to (64, 64) on both sides, a top view
// of 800 x 600 from 50 above, "EUndoManager", a gizmo profile), a decal
// manager whose mission lies in a scratch folder, and an editor "DecEd224"
// whose script callbacks append "callback args;" to $de224Log.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "environment/editors/roadEditorWorld.h"
#include "gui/worldeditor/decalEditorUndo.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/gizmoProfile.h"
#include "gui/worldeditor/guiDecalEditorCtrl.h"
#include "qnr/decal/decalData.h"
#include "qnr/decal/decalFixture.h"
#include "qnr/decal/decalManager.h"
#include "support/mountedFolder.h"

namespace decaled
{
using roaded::RoadEditorWorld;

// Sets up an editor with two datablocks and turns mouse positions in world units into the editor's
// 3D mouse events. The editor answers through script callbacks, which are replaced here by
// functions that append to one log variable, so a test clears the log, acts and compares the whole
// text, order included. SetUp must have succeeded before a helper is used, since the editor and
// datablock pointers are null until then.
class DecalEditorFixture : public ::testing::Test
{
protected:
    DecalEditorFixture() { Con::setVariable("$Client::MissionFile", "m.mis"); }
    // Runs while the members still exist. Script variables and the static switch would otherwise
    // outlive the fixture and reach the next test.
    ~DecalEditorFixture() override
    {
        Con::setVariable("$Client::MissionFile", "");
        Con::removeVariable("$de224Log");
        GuiDecalEditorCtrl::smRenderPixelSize = false;
    }

    void SetUp() override
    {
        std::string script;
        // An empty argument adds no space: a creation with 1 and de224Rock logs "onCreateInstance
        // 1 de224Rock;", while a callback without arguments logs just its name and a semicolon.
        for (const char* callback :
             {"onSelectInstance", "onCreateInstance", "onDeleteInstance", "paletteSync", "prepGizmoTransform",
              "completeGizmoTransform", "undoDeleteDecalDatablock", "redoDeleteDecalDatablock"})
            script += std::string("function DecEd224::") + callback +
                      "(%this, %a, %b) { $de224Log = $de224Log @ \"" + callback +
                      "\" @ (%a $= \"\" ? \"\" : \" \" @ %a) @ (%b $= \"\" ? \"\" : \" \" @ %b) @ \";\"; }";
        script += "function DecEd224::rebuildInstanceTree(%this) { $de224Log = $de224Log @ "
                  "\"rebuildInstanceTree;\"; }";
        script += "function DecEd224::syncNodeDetails(%this) { $de224Log = $de224Log @ \"sync;\"; }";
        // The functions are in place before the editor is created under the name they belong to.
        Con::evaluateText(script.c_str());
        editor = world.editor<GuiDecalEditorCtrl>("GuiDecalEditorCtrl", "DecEd224");
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(gDecalManager, nullptr);
        rock = test::registeredDecalData("de224Rock");
        rock->size = 4.0f;
        moss = test::registeredDecalData("de224Moss");
        moss->size = 2.0f;
    }

    void down(float x, float y, std::uint8_t clicks = 1, std::uint8_t modifier = 0)
    {
        // The helper for mouse events takes no modifier, so it is written into the event
        // afterwards.
        Editor3DMouseEvent event = RoadEditorWorld::mouseAt(editor, x, y, clicks);
        event.modifier = modifier;
        editor->on3DMouseDown(event);
    }
    void up(float x, float y) { editor->on3DMouseUp(RoadEditorWorld::mouseAt(editor, x, y)); }
    void move(float x, float y) { editor->on3DMouseMove(RoadEditorWorld::mouseAt(editor, x, y)); }
    void drag(float x, float y, std::uint8_t modifier = 0)
    {
        Editor3DMouseEvent event = RoadEditorWorld::mouseAt(editor, x, y);
        event.modifier = modifier;
        editor->on3DMouseDragged(event);
    }
    /// A stamp of data at (x, y) in "AddDecalMode".
    DecalInstance* stampAt(DecalData* data, float x, float y)
    {
        // Mode and datablock have to be set before the press, because the press alone makes the
        // stamp. The new decal is read back as the selection.
        editor->setMode(String("AddDecalMode"));
        editor->setCurrentDecalData(data);
        down(x, y);
        return editor->getSelectedDecal();
    }
    static std::string eval(const std::string& expression) { return RoadEditorWorld::eval(expression); }
    static std::string log() { return Con::getVariableText("$de224Log"); }
    static void clearLog() { Con::setVariable("$de224Log", ""); }
    // Counts slots, emptied ones included, not living decals.
    std::size_t tableSize() const { return gDecalManager->getInstanceTable().size(); }
    UndoManager* undo() const { return world.undo(); }

    // Members are destroyed in reverse order: the decal manager goes first, then its folder, and
    // the world last. Keep the order when adding members.
    RoadEditorWorld world;
    test::MountedFolder folder{"decaled224"};
    DecalManager manager;
    GuiDecalEditorCtrl* editor = nullptr;
    DecalData* rock = nullptr;
    DecalData* moss = nullptr;
};
} // namespace decaled
