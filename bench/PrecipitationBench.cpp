// 100,000 drops of rain around a camera: one simulation tick (fall, wrap
// into the box that follows the camera, visibility) and one drawing of the
// drops (corner building and batched quad writes) on the null device. The
// floor is the same fall, wrap and corner loop over Eigen arrays: the fall
// and the wrap as whole-array expressions, then the stretched corners of
// every visible drop written as quads.
#include <benchmark/benchmark.h>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/Null/gfxNullDevice.h"
#include "math/mRandom.h"
#include "qnr/fx/precipitation.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/shapeBase.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace
{
constexpr int kDrops = 100000;
constexpr float kBoxWidth = 200.0f;
constexpr float kBoxHeight = 100.0f;
constexpr float kDropSize = 0.5f;

/// The client copy the benchmark drives.
class BenchPrecipitation : public Precipitation
{
public:
    BenchPrecipitation() { mNetFlags |= ClientGhost; }
};

/// The engine set up once: kernel, script engine, null device, a client
/// scene, a connection to the server whose camera is a bare shape at the
/// origin, and a registered rain of 100,000 drops without collision.
struct PrecipitationBenchWorld
{
    PrecipitationBenchWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
        gClientSceneGraph = new SceneManager(true);
        connection = new GameConnection;
        (void)connection->addToSim();
        connection->setCameraObject(&viewer);
        GameConnection::setConnectionToServer(connection);
        data = new PrecipitationData;
        (void)data->addToSim();
        setGlobalRandomSeed(150);
        rain = new BenchPrecipitation;
        rain->numDrops = kDrops;
        rain->doCollision = false;
        (void)rain->onNewDataBlock(data, false);
        (void)rain->addToSim();
    }
    GFXNullDevice* device;
    ShapeBase viewer;
    GameConnection* connection;
    PrecipitationData* data;
    BenchPrecipitation* rain;
};

PrecipitationBenchWorld& precipitationWorld()
{
    static PrecipitationBenchWorld world;
    return world;
}

void BM_PrecipitationTickAndDraw(benchmark::State& state)
{
    PrecipitationBenchWorld& world = precipitationWorld();
    MatrixF camera(true);
    ViewFrustum frustum;
    frustum.setFromFov(false, 1.5f, 1.0f, 0.5f, 1000.0f, camera);
    SceneRenderState renderState(gClientSceneGraph, SPT_Diffuse,
                                 SceneCameraView(RectI(0, 0, 640, 480), frustum, camera, camera), nullptr);
    for (auto _ : state)
    {
        world.rain->processTick(nullptr);
        world.rain->interpolateTick(0.0f);
        world.rain->renderDrops(nullptr, &renderState, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDrops);
}
BENCHMARK(BM_PrecipitationTickAndDraw)->Unit(benchmark::kMicrosecond);

struct EigenDropVertex
{
    float point[3];
    float texCoord[2];
};

void BM_EigenPrecipitationTickAndDraw(benchmark::State& state)
{
    MRandomLCG random(150);
    Eigen::Array3Xf position(3, kDrops);
    Eigen::ArrayXf velocity(kDrops);
    Eigen::ArrayXf mass(kDrops);
    Eigen::Array3Xf renderPosition(3, kDrops);
    for (int i = 0; i < kDrops; ++i)
    {
        velocity(i) = 1.5f + 0.5f * random.nextFloat();
        position.col(i) << random.nextFloat() * kBoxWidth - kBoxWidth / 2,
            random.nextFloat() * kBoxWidth - kBoxWidth / 2, random.nextFloat() * kBoxHeight - kBoxHeight / 2;
        mass(i) = 0.75f + 0.1f * random.nextFloat();
    }
    // The camera at the origin looking along +y: the box is shifted a
    // quarter width forward.
    const Eigen::Array3f boxMin(-kBoxWidth / 2, -kBoxWidth / 2 + 0.25f * kBoxWidth, -kBoxHeight / 2);
    const Eigen::Array3f boxMax(kBoxWidth / 2, kBoxWidth / 2 + 0.25f * kBoxWidth, kBoxHeight / 2);
    const Eigen::Array3f size(kBoxWidth, kBoxWidth, kBoxHeight);
    const float corners[4][2] = {{0.0f, 0.0f}, {0.25f, 0.0f}, {0.25f, 0.25f}, {0.0f, 0.25f}};
    std::vector<EigenDropVertex> vertices(static_cast<std::size_t>(kDrops) * 4);
    for (auto _ : state)
    {
        position.row(2) -= velocity.transpose();
        for (int axis = 0; axis < 3; ++axis)
        {
            const float lo = boxMin(axis);
            const float hi = boxMax(axis);
            const float step = size(axis);
            auto row = position.row(axis);
            row = (row < lo).select(row + ((lo - row) / step).ceil() * step,
                                    (row > hi).select(row - ((row - hi) / step).ceil() * step, row));
        }
        // The drawn position: the fall still to come this tick (none at delta 0).
        renderPosition = position;
        renderPosition.row(2) -= velocity.transpose() * 0.0f;
        const Eigen::ArrayXf facing = position.row(1).transpose();
        std::size_t written = 0;
        for (int i = 0; i < kDrops; ++i)
        {
            if (!(facing(i) > 0.5f))
                continue;
            const Eigen::Vector3f p = renderPosition.col(i).matrix();
            Eigen::Vector3f toCamera = -p;
            const float distance = toCamera.norm();
            toCamera =
                distance > 0.0f ? Eigen::Vector3f(toCamera / distance) : Eigen::Vector3f(0.0f, 0.0f, 1.0f);
            Eigen::Vector3f fall(0.0f, 0.0f, -velocity(i));
            fall.normalize();
            Eigen::Vector3f side = (-fall).cross(toCamera).normalized();
            Eigen::Vector3f up = (toCamera.cross(side) * 0.5f - fall * 0.5f).normalized();
            side *= kDropSize;
            up *= kDropSize;
            const Eigen::Vector3f a = up + side;
            const Eigen::Vector3f b = up - side;
            const Eigen::Vector3f quad[4] = {p + b, p + a, p - b, p - a};
            for (int k = 0; k < 4; ++k)
            {
                EigenDropVertex& v = vertices[written++];
                v.point[0] = quad[k].x();
                v.point[1] = quad[k].y();
                v.point[2] = quad[k].z();
                v.texCoord[0] = corners[k][0];
                v.texCoord[1] = corners[k][1];
            }
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDrops);
}
BENCHMARK(BM_EigenPrecipitationTickAndDraw)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
