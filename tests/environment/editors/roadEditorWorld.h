// The world the road editor tests run in: the decal road world (scripts,
// kernel, both scenes, a flat terrain on each side, materials, node lists),
// a local connection whose control object is a Camera over the origin,
// "MissionGroup", "EUndoManager", a gizmo profile, and an editor view of
// 800 x 600 looking straight down. Clicks are given in world (x, y): the
// view projects them to the pixel the mouse would be at. The mesh road and
// river editors pick a static shape: a server GroundPlane at height 0.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "environment/decalRoadFixture.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/worldeditor/EditTSCtrlDrawVertices.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "qnr/camera/camera.h"
#include "qnr/level/groundPlane.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "scene/sceneManager.h"
#include "util/undo.h"

namespace roaded
{
class RoadEditorWorld
{
public:
    RoadEditorWorld()
    {
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
                          "new GizmoProfile(ReGizmos217); new SimGroup(MissionGroup);"
                          "new UndoManager(EUndoManager);");
        for (const char* name : {"GuiDefaultProfile", "GuiTooltipProfile", "ReGizmos217", "MissionGroup", "EUndoManager"})
            roads.made.emplace_back(Sim::lookupObject(name));
        gClientSceneGraph->setVisibleDistance(2000.0f);
        gClientSceneGraph->setNearClip(0.5f);
        roads.flatTerrain("re217", 0.0f, Point3F(-64.0f, -64.0f, 0.0f), 64, 2.0f);
        connected = pair.connect();
        auto* data = new CameraData();
        data->assignName("ReObserver217");
        if (data->addToSim(SimObjectId(300)))
            roads.made.emplace_back(data);
        camera = new Camera();
        MatrixF at(true);
        // The top view looks down from 500 above the camera: 50 over the ground.
        at.setPosition(Point3F(0.0f, 0.0f, -450.0f));
        camera->setTransform(at);
        if (camera->setDataBlock(data) && camera->addToSim())
            roads.made.emplace_back(camera);
        if (connected)
        {
            camera->onEditorEnable();
            pair.server->activateGhosting();
            pair.server->setControlObject(camera);
            pair.step(12);
        }
    }
    ~RoadEditorWorld()
    {
        EditTSCtrl::lastCameraMatrix.identity();
        EditTSCtrl::lastCameraPosition.set(0.0f, 0.0f, 0.0f);
        EditTSCtrl::lastCameraOrtho = false;
    }
    RoadEditorWorld(const RoadEditorWorld&) = delete;
    RoadEditorWorld& operator=(const RoadEditorWorld&) = delete;

    /// A registered editor of the class, drawn once so that its camera is
    /// known.
    template <class Editor>
    Editor* editor(const char* className, const char* name)
    {
        Con::evaluateFormatted("new %s(%s) { gizmoProfile = ReGizmos217; profile = GuiDefaultProfile; "
                               "extent = \"800 600\"; };",
                               className, name);
        auto* made = dynamic_cast<Editor*>(Sim::lookupObject(name));
        EXPECT_NE(made, nullptr) << className;
        if (!made)
            return nullptr;
        roads.made.emplace_back(made);
        made->setDisplayType(EditTSCtrl::DisplayTypeTop);
        made->onRender(Point2I(0, 0), RectI(0, 0, 800, 600));
        return made;
    }

    /// The mouse event over world (x, y) in view, with the click count.
    static Editor3DMouseEvent mouseAt(const EditTSCtrl* view, float x, float y, std::uint8_t clicks = 1)
    {
        Point3F screen;
        (void)view->project(Point3F(x, y, 0.0f), &screen);
        return pixelEvent(view, Point2I(std::int32_t(screen.x), std::int32_t(screen.y)), clicks);
    }
    static Editor3DMouseEvent pixelEvent(const EditTSCtrl* view, const Point2I& pixel, std::uint8_t clicks = 1)
    {
        GuiInputEvent event;
        event.mousePoint = pixel;
        event.mouseClickCount = clicks;
        Editor3DMouseEvent made = view->make3DMouseEvent(event);
        made.mousePoint = pixel;
        made.mouseClickCount = clicks;
        return made;
    }

    /// The server's ground plane at height 0, for the static shape picks.
    void groundPlane()
    {
        auto* plane = new GroundPlane();
        EXPECT_TRUE(plane->addToSim());
        roads.made.emplace_back(plane);
    }

    UndoManager* undo() const { return dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager")); }
    /// The name of the newest undo action, "" without one.
    std::string lastUndo() const
    {
        const std::uint32_t count = undo()->getUndoCount();
        const char* name = count ? undo()->getUndoName(std::int32_t(count) - 1) : nullptr;
        return name ? name : "";
    }
    /// Return pressed on view; whether it took the key.
    static bool pressReturn(EditTSCtrl* view)
    {
        GuiInputEvent key;
        key.keyCode = 3;
        return view->onKeyDown(key);
    }
    /// The node squares view's overlay draws, one colour each in drawing
    /// order, and whether any vertex drawn is of colour.
    std::vector<ColorI> squareColours(EditTSCtrl* view)
    {
        roads.device.draws.clear();
        view->drawOverlay(Point2I(0, 0), RectI(0, 0, 800, 600));
        GFXDevice::get()->getDrawHelper()->flushBatch();
        std::vector<ColorI> colours;
        for (const auto& draw : roads.device.draws)
        {
            // A square is a strip of four corners or, batched, two triangles.
            const std::uint32_t stride = draw.type == GFXTriangleStrip ? 4 : 6;
            for (std::uint32_t i = 0; i + stride <= drawn::vertexCount(draw); i += stride)
                colours.push_back(drawn::vertexOf(draw, i).color);
        }
        return colours;
    }
    static bool hasColour(const std::vector<ColorI>& colours, const ColorI& colour)
    {
        for (const ColorI& c : colours)
            if (drawn::sameColor(c, colour))
                return true;
        return false;
    }

    /// The text a script expression gives.
    static std::string eval(const std::string& expression)
    {
        Con::evaluateFormatted("$re217Result = %s;", expression.c_str());
        return Con::getVariableText("$re217Result");
    }

    test::RoadWorld roads;
    test::GamePair pair;
    bool connected = false;
    Camera* camera = nullptr;
};
} // namespace roaded
