// The world the convex editor tests run in: the editor view's world with a
// server scene (whose container the editor casts its picks through),
// "MissionGroup", "EUndoManager", and a GuiConvexEditorCtrl "CvEd224" whose
// selection changes are logged in $cv224Sel. Mouse events are built from a
// ray directly, so no camera has to be known.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "gui/worldeditor/editViewWorld.h"
#include "gui/worldeditor/guiConvexEditorCtrl.h"
#include "platform/input/input.h"
#include "qnr/level/convexShape.h"
#include "util/undo.h"

namespace convexeditor
{
class ConvexEditorTest : public ::testing::Test
{
protected:
    ConvexEditorTest()
    {
        gServerSceneGraph = &serverScene;
        Con::evaluateText("new SimGroup(MissionGroup); new UndoManager(EUndoManager); $cv224Sel = \"\";"
                          "function CvEd224::onSelectionChanged(%this, %shape, %face)"
                          "{ $cv224Sel = $cv224Sel @ %shape @ \"/\" @ %face @ \";\"; }");
        world.owned.emplace_back(Sim::lookupObject("MissionGroup"));
        world.owned.emplace_back(Sim::lookupObject("EUndoManager"));
        editor = world.view<GuiConvexEditorCtrl>("CvEd224", "GuiConvexEditorCtrl");
    }
    ~ConvexEditorTest() override
    {
        Input::setModifierKeys(0);
        for (auto it = world.owned.rbegin(); it != world.owned.rend(); ++it)
            if (SimObject* object = it->getPointer())
                object->deleteObject();
        world.owned.clear();
        Con::evaluateText("if (isObject(MissionGroup)) MissionGroup.delete();");
        Con::removeVariable("$cv224Sel");
        gServerSceneGraph = nullptr;
    }

    static UndoManager* undo() { return dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager")); }
    static SimGroup* mission() { return dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup")); }

    /// A registered server shape (the unit cube without surfaces) at the
    /// position, in "MissionGroup".
    static ConvexShape* cube(const Point3F& at = Point3F(0.0f, 0.0f, 0.0f),
                             const Vector<MatrixF>& surfaces = {})
    {
        auto* shape = new ConvexShape();
        MatrixF placed(true);
        placed.setPosition(at);
        shape->setTransform(placed);
        shape->surfaces = surfaces;
        if (!shape->addToSim())
        {
            delete shape;
            return nullptr;
        }
        mission()->addObject(shape);
        return shape;
    }

    /// A mouse event of the ray from origin along direction (made unit).
    static Editor3DMouseEvent ray(const Point3F& origin, Point3F direction, std::uint8_t modifier = 0)
    {
        Editor3DMouseEvent event;
        direction.normalize();
        event.pos = origin;
        event.vec = direction;
        event.modifier = modifier;
        event.mouseClickCount = 1;
        return event;
    }
    /// Straight down onto (x, y) from z = 20.
    static Editor3DMouseEvent downOnto(float x, float y, std::uint8_t modifier = 0)
    {
        return ray(Point3F(x, y, 20.0f), Point3F(0.0f, 0.0f, -1.0f), modifier);
    }

    void click(const Editor3DMouseEvent& event)
    {
        editor->on3DMouseMove(event);
        editor->on3DMouseDown(event);
        editor->on3DMouseUp(event);
    }
    bool key(std::uint32_t code, std::uint8_t modifier = 0)
    {
        GuiInputEvent event;
        event.keyCode = code;
        event.modifier = modifier;
        return editor->onKeyDown(event);
    }
    static std::string selectionLog() { return Con::getVariableText("$cv224Sel"); }

    static void expectNear(const Point3F& actual, const Point3F& expected, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
    /// The shape's object-space bounds of its geometry points.
    static Box3F pointBounds(const ConvexShape* shape)
    {
        Box3F box(1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f);
        for (const Point3F& p : shape->geometry.points)
            box.extend(Box3F(p, p));
        return box;
    }
    /// World centres of the shape's faces, by surface index.
    static std::vector<Point3F> worldFaceCentres(const ConvexShape* shape)
    {
        std::vector<Point3F> centres(shape->surfaces.size(), Point3F(0.0f, 0.0f, 0.0f));
        MatrixF objectToWorld = shape->getTransform();
        objectToWorld.scale(shape->getScale());
        for (const ConvexShapeFace& face : shape->geometry.faces)
            if (face.surfaceIndex >= 0 && std::uint32_t(face.surfaceIndex) < centres.size())
                objectToWorld.mulP(face.centre, centres[std::uint32_t(face.surfaceIndex)]);
        return centres;
    }

    SceneManager serverScene{false};
    editview::EditViewWorld world;
    GuiConvexEditorCtrl* editor = nullptr;
};
} // namespace convexeditor
