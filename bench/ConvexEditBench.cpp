// One step of a face drag in the convex shape editor (move the face's
// points, refit the planes around them, rebuild, check the shape) at 6, 20,
// 50 and 100 surfaces, beside Bullet's plane-to-vertex conversion of the
// same planes, the floor of any editor that re-derives a solid per step.
#include <benchmark/benchmark.h>

#include <LinearMath/btGeometryUtil.h>

#include <cmath>
#include <memory>
#include <random>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "gui/worldeditor/guiConvexEditorCtrl.h"
#include "qnr/level/convexShape.h"
#include "scene/sceneManager.h"

namespace
{
/// Surfaces tangent to a sphere, the unit cube's first keeping it bounded.
Vector<MatrixF> benchSurfaces(std::int64_t count)
{
    Vector<MatrixF> out;
    std::mt19937 random(42);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const Point3F axes[6] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (std::int64_t i = 0; i < count; ++i)
    {
        Point3F n;
        if (i < 6)
            n = axes[i];
        else
        {
            do
                n = Point3F(unit(random), unit(random), unit(random));
            while (n.lenSquared() < 0.01f || n.lenSquared() > 1.0f);
            n.normalize();
        }
        const Point3F axis = std::fabs(n.z) < 0.9f ? Point3F(0, 0, 1) : Point3F(1, 0, 0);
        Point3F x = mCross(axis, n);
        x.normalize();
        MatrixF surface(true);
        surface.setColumn(0, x);
        surface.setColumn(1, mCross(n, x));
        surface.setColumn(2, n);
        surface.setPosition(n * (i < 6 ? 1.0f : 0.9f));
        out.push_back(surface);
    }
    return out;
}

/// The script engine, a server scene, and an editor over one shape.
class EditBenchWorld
{
public:
    explicit EditBenchWorld(std::int64_t count)
    {
        static const bool started = []
        {
            Con::initScriptEngine();
            Sim::init();
            return true;
        }();
        (void)started;
        gServerSceneGraph = &mScene;
        Con::evaluateText("new GizmoProfile(CvBenchGizmos); new GuiControlProfile(GuiDefaultProfile);"
                          "new GuiConvexEditorCtrl(CvBenchEditor) { gizmoProfile = CvBenchGizmos; };");
        editor = dynamic_cast<GuiConvexEditorCtrl*>(Sim::lookupObject("CvBenchEditor"));
        shape = new ConvexShape();
        shape->surfaces = benchSurfaces(count);
        if (!shape->addToSim())
        {
            delete shape;
            shape = nullptr;
        }
        else if (shape->geometry.faces.empty())
        {
            shape->deleteObject();
            shape = nullptr;
        }
    }
    ~EditBenchWorld()
    {
        if (shape)
            shape->deleteObject();
        Con::evaluateText("CvBenchEditor.delete(); CvBenchGizmos.delete(); GuiDefaultProfile.delete();");
        gServerSceneGraph = nullptr;
    }

    GuiConvexEditorCtrl* editor = nullptr;
    ConvexShape* shape = nullptr;

private:
    SceneManager mScene{false};
};

void BM_ConvexFaceDragStep(benchmark::State& state)
{
    EditBenchWorld world(state.range(0));
    if (!world.editor || !world.shape)
    {
        state.SkipWithError("no editor");
        return;
    }
    // Among many planes the cube's own may be cut away: drag a face that is there.
    const std::int32_t face = world.shape->geometry.faces.last().surfaceIndex;
    float offset = 0.0f;
    for (auto _ : state)
    {
        // Each step of a drag starts from the drag's start, as the editor's do.
        offset = offset > 0.2f ? 0.0f : offset + 0.01f;
        MatrixF frame = world.shape->getSurfaceWorldTransform(face);
        world.editor->offsetFacePoints(world.shape, face, frame.getColumn3F(2) * offset);
        benchmark::DoNotOptimize(GuiConvexEditorCtrl::checkShapeValid(world.shape));
    }
}

void BM_BulletVerticesFromSurfaces(benchmark::State& state)
{
    const Vector<MatrixF> surfaces = benchSurfaces(state.range(0));
    btAlignedObjectArray<btVector3> equations;
    for (const MatrixF& surface : surfaces)
    {
        const Point3F n = surface.getColumn3F(2);
        btVector3 e(n.x, n.y, n.z);
        e[3] = -mDot(n, surface.getPosition());
        equations.push_back(e);
    }
    btAlignedObjectArray<btVector3> vertices;
    for (auto _ : state)
    {
        vertices.clear();
        btGeometryUtil::getVerticesFromPlaneEquations(equations, vertices);
        benchmark::DoNotOptimize(vertices.size());
    }
}
} // namespace

BENCHMARK(BM_ConvexFaceDragStep)->Arg(6)->Arg(20)->Arg(50)->Arg(100);
BENCHMARK(BM_BulletVerticesFromSurfaces)->Arg(6)->Arg(20)->Arg(50)->Arg(100);
BENCHMARK_MAIN();
