// Feeds arbitrary bytes, as a server's ghost updates, to a client copy of
// the ground plane, then builds its grid for a frame. An update must never
// be read past its end, leave a square size the grid cannot use, or make the
// grid address vertices beyond 16-bit indices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "gfx/Null/gfxNullDevice.h"
#include "math/viewFrustum.h"
#include "qnr/groundPlane.h"
#include "scene/sceneManager.h"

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
    }
    GFXNullDevice* device;
    ViewFrustum frustum;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static PlaneUpdateWorld world;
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
    return 0;
}
