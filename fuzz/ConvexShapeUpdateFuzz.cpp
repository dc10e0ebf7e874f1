// Feeds arbitrary bytes, as a server's ghost updates, to client copies of
// the ground plane and of a convex shape, then rebuilds them and submits a
// frame. An update must never be read past its end, leave a square size the
// grid cannot use, allocate surfaces the bytes do not hold, or make either
// object address vertices beyond 16-bit indices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "gfx/Null/gfxNullDevice.h"
#include "math/viewFrustum.h"
#include "qnr/level/convexShape.h"
#include "qnr/level/groundPlane.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "sim/netInterface.h"

namespace
{
class ClientGroundPlane : public GroundPlane
{
public:
    ClientGroundPlane() { setNetFlags(getNetFlags() | NetObject::ClientGhost); }
};

struct PlaneUpdateWorld
{
    PlaneUpdateWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
        MatrixF camera(true);
        camera.setPosition(Point3F(3.0f, -7.0f, 20.0f));
        frustum.setFromFov(false, 1.5f, 1.0f, 0.5f, 3000.0f, camera);
        view = camera;
        view.inverse();
        pass = new RenderPassManager;
        (void)pass->addToSim();
    }
    GFXNullDevice* device;
    ViewFrustum frustum;
    MatrixF view{true};
    RenderPassManager* pass;
};

// Ghost updates arrive in packets, as large as a datagram may be.
constexpr std::size_t kMaxUpdateBytes = NetInterface::MaxDatagramSize;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static PlaneUpdateWorld world;
    if (size > kMaxUpdateBytes)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);

    ClientGroundPlane plane;
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    plane.unpackUpdate(nullptr, &stream);
    if (plane.getSquareSize() < GroundPlane::MinSquareSize || plane.getSquareSize() != plane.getSquareSize())
        std::abort();
    plane.refreshGeometry(world.frustum);
    const GFXPrimitiveRecord& prim = plane.getDrawPrimitive();
    if (prim.numVertices > 65536u)
        std::abort();

    auto* shape = new ConvexShape;
    shape->setNetFlags(shape->getNetFlags() | NetObject::ClientGhost);
    if (!shape->addToSim())
        std::abort();
    std::vector<std::uint8_t> shapeBytes(data, data + size);
    BitStream shapeStream(shapeBytes.data(), static_cast<std::int32_t>(shapeBytes.size()));
    shape->unpackUpdate(nullptr, &shapeStream);
    if (shape->surfaces.size() > size / ConvexShape::SurfaceWireBytes + 6)
        std::abort();
    shape->rebuildGeometry(true);
    if (shape->getVertexCount() > 65535u || shape->getVertexCount() != shape->getPrimitiveCount() * 3)
        std::abort();
    {
        SceneRenderState state(gClientSceneGraph, SPT_Diffuse,
                               SceneCameraView(RectI(0, 0, 64, 64), world.frustum, world.view, MatrixF(true)),
                               world.pass);
        shape->prepareRender(&state);
        world.pass->clearFrame();
    }
    shape->deleteObject();
    fuzz::reachedReader();
    return 0;
}
