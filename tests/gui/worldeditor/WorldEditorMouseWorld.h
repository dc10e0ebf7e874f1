// The level the world editor's mouse, drawing and snap tests work on: the
// editor world with a server scene, three unit cube shapes "WeRed",
// "WeGreen" and "WeBlue" 4 units apart 10 units in front of the camera
// (at (0, 0, 10), looking along +Y), GUI events at screen points and
// callbacks that log.
#pragma once

#include <string>

#include "console/sim/simGroup.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/gizmoProfile.h"
#include "gui/worldeditor/worldEditorWorld.h"
#include "scene/sceneManager.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace worldeditor
{
class WorldEditorMouseTest : public WorldEditorTest
{
protected:
    WorldEditorMouseTest() { gServerSceneGraph = &serverScene; }
    ~WorldEditorMouseTest() override { gServerSceneGraph = nullptr; }

    void SetUp() override
    {
        // A frame's diffuse pass runs the editor's overlay from its "Editor" bin.
        run("new RenderPassManager(DiffuseRenderPassManager);"
            "DiffuseRenderPassManager.addManager(new RenderObjectMgr(WeEditorBin) { binType = \"Editor\"; });");
        world.owned.emplace_back(Sim::lookupObject("DiffuseRenderPassManager"));
        we = editor();
        ASSERT_NE(we, nullptr);
        run("function EWorldEditor::onClick(%this, %id) { WeLog(\"click \" @ %id.getName()); }"
            "function EWorldEditor::onDblClick(%this, %id) { WeLog(\"dblclick \" @ %id.getName()); }"
            "function EWorldEditor::onMultiSelect(%this, %set, %add) "
            "{ WeLog(\"multi \" @ %set.getCount() @ \" \" @ %add); }"
            "function EWorldEditor::onEndDrag(%this, %id) { WeLog(\"enddrag \" @ %id.getName()); }");
        red = shape("WeRed", Point3F(0, 10, 10));
        green = shape("WeGreen", Point3F(-4, 10, 10));
        blue = shape("WeBlue", Point3F(4, 10, 10));
        ASSERT_NE(red, nullptr);
        ASSERT_NE(green, nullptr);
        ASSERT_NE(blue, nullptr);
        frame();
        run("$weLog = \"\";");
    }

    /// A convex shape (a unit cube about its position) in "MissionGroup".
    SceneObject* shape(const char* name, const Point3F& position, const Point3F& scale = Point3F(1, 1, 1))
    {
        Con::evaluateFormatted("new ConvexShape(%s) { position = \"%g %g %g\"; scale = \"%g %g %g\"; };"
                               "MissionGroup.add(%s);",
                               name, position.x, position.y, position.z, scale.x, scale.y, scale.z, name);
        auto* made = dynamic_cast<SceneObject*>(Sim::lookupObject(name));
        if (made)
            world.owned.emplace_back(made);
        return made;
    }

    /// A flat 32 x 32 terrain of squares of 1 at the height in "MissionGroup",
    /// its corner at the point.
    TerrainBlock* flatGround(const char* name, float height, const Point3F& corner = Point3F(0, 0, 0))
    {
        TerrainFile flat;
        flat.setSize(32);
        for (std::uint32_t y = 0; y < 32; ++y)
            for (std::uint32_t x = 0; x < 32; ++x)
                flat.setHeight(x, y, TerrainFile::metresToHeight(height));
        const std::string file = folder.path(std::string(name) + ".ter");
        if (!flat.save(file.c_str()))
            return nullptr;
        Con::evaluateFormatted(
            "MissionGroup.add(new TerrainBlock(%s) { terrainFile = \"%s\"; squareSize = 1; });", name,
            file.c_str());
        auto* made = dynamic_cast<TerrainBlock*>(Sim::lookupObject(name));
        if (!made)
            return nullptr;
        world.owned.emplace_back(made);
        made->setTransform(MatrixF(Point3F(0, 0, 0), corner));
        return made;
    }

    /// One frame of the editor's view.
    void frame()
    {
        world.device.draws.clear();
        we->onRender(Point2I(0, 0), RectI(0, 0, 800, 600));
    }

    Point2I pixelOf(const Point3F& point) const
    {
        Point3F screen;
        (void)we->project(point, &screen);
        return Point2I(std::int32_t(screen.x), std::int32_t(screen.y));
    }

    static GuiInputEvent at(Point2I p, std::uint8_t modifier = 0, std::uint8_t clicks = 1)
    {
        GuiInputEvent event;
        event.mousePoint = p;
        event.modifier = modifier;
        event.mouseClickCount = clicks;
        return event;
    }

    /// Press and release at one point.
    void click(Point2I p, std::uint8_t modifier = 0)
    {
        we->onMouseMove(at(p, modifier));
        we->onMouseDown(at(p, modifier));
        we->onMouseUp(at(p, modifier));
    }

    /// The screen point on the gizmo's X arrow of the current selection.
    Point2I xArrow()
    {
        frame();
        Gizmo* gizmo = we->getGizmo();
        return pixelOf(gizmo->position + gizmo->axes[0] * (gizmo->handleLength * 0.7f));
    }

    std::string log() const { return value("$weLog"); }
    void clearLog() { run("$weLog = \"\";"); }
    std::int32_t missionCount() const { return std::stoi(value("MissionGroup.getCount()")); }

    SceneManager serverScene{false};
    WorldEditor* we = nullptr;
    SceneObject* red = nullptr;
    SceneObject* green = nullptr;
    SceneObject* blue = nullptr;
};
} // namespace worldeditor
