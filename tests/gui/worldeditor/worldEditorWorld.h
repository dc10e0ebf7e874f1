// The world the world editor tests run in: the editor view's world inside
// a mounted folder holding the three handle images, an undo manager
// "EUndoManager", a "MissionGroup" and helpers that place zones (scene
// objects that scripts can save and make again).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "gfx/bitmap/gBitmap.h"
#include "gui/worldeditor/editViewWorld.h"
#include "gui/worldeditor/worldEditor.h"
#include "scene/sceneObject.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/solidPng.h"

namespace worldeditor
{
inline const char* const kHandleImages[] = {"tools/worldEditor/images/SelectHandle.png",
                                            "tools/worldEditor/images/DefaultHandle.png",
                                            "tools/worldEditor/images/LockedHandle.png"};

class WorldEditorTest : public ::testing::Test
{
protected:
    WorldEditorTest()
    {
        for (const char* image : kHandleImages)
            folder.write(image, test::solidPngBytes(4, 4, ColorI(255, 255, 255, 255)));
        run("new UndoManager(EUndoManager); new SimGroup(MissionGroup);"
            "$weLog = \"\";"
            "function WeLog(%text) { $weLog = $weLog @ %text @ \";\"; }");
        world.owned.emplace_back(Sim::lookupObject("EUndoManager"));
        world.owned.emplace_back(Sim::lookupObject("MissionGroup"));
    }

    static std::string run(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    static std::string value(const std::string& expression) { return run("return " + expression + ";"); }

    /// The editor "EWorldEditor" with callbacks that log, and an active
    /// selection "WeSel".
    WorldEditor* editor()
    {
        run("function EWorldEditor::onSelect(%this, %id) { WeLog(\"select \" @ %id.getName()); }"
            "function EWorldEditor::onUnselect(%this, %id) { WeLog(\"unselect \" @ %id.getName()); }"
            "function EWorldEditor::onClearSelection(%this) { WeLog(\"clear\"); }");
        auto* made = world.view<WorldEditor>("EWorldEditor", "WorldEditor");
        if (made)
        {
            // The drag selection outlives its editor; the test owns it.
            world.owned.emplace_back(made->getDragSelection());
            run("new WorldEditorSelection(WeSel); EWorldEditor.setActiveSelection(WeSel); $weLog = \"\";");
            world.owned.emplace_back(Sim::lookupObject("WeSel"));
        }
        return made;
    }

    /// A zone of scale size at the position, in the group (none: root).
    SceneObject* zone(const char* name, const Point3F& position, const Point3F& size = Point3F(1, 1, 1),
                      const char* group = "MissionGroup")
    {
        Con::evaluateFormatted("new Zone(%s) { position = \"%g %g %g\"; scale = \"%g %g %g\"; };", name,
                               position.x, position.y, position.z, size.x, size.y, size.z);
        auto* made = dynamic_cast<SceneObject*>(Sim::lookupObject(name));
        if (made && group)
            Con::evaluateFormatted("%s.add(%s);", group, name);
        if (made)
            world.owned.emplace_back(made);
        return made;
    }

    static WorldEditorSelection* selection(const char* name)
    {
        return dynamic_cast<WorldEditorSelection*>(Sim::lookupObject(name));
    }

    static void expectNear(const Point3F& actual, const Point3F& expected, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }

    test::MountedFolder folder{"world_editor"};
    editview::EditViewWorld world;
};
} // namespace worldeditor
