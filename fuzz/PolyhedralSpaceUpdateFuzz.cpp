// Feeds arbitrary bytes, as a server's ghost updates, to client copies of
// the polyhedral spaces: occlusion and accumulation volumes, zones and
// portals. Counts may run
// past the end of the update; the copy must then still hold only edges that
// name its own points and faces, and answer point and silhouette queries.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "qnr/level/accumulationVolume.h"
#include "qnr/level/occlusionVolume.h"
#include "qnr/level/portal.h"
#include "qnr/level/zone.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"

namespace
{
template <class T>
class ClientCopy : public T
{
public:
    ClientCopy() { this->mNetFlags |= NetObject::ClientGhost; }
};

struct SpaceWorld
{
    SpaceWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
    }
};

template <class T>
void check(T& object, std::vector<std::uint8_t>& bytes)
{
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    object.unpackUpdate(nullptr, &stream);
    const PolyhedronView view = object.getPolyhedronView();
    if (view.numPlanes > 255 || view.numPoints > 255 || view.numEdges > 255)
        std::abort();
    for (std::uint32_t i = 0; i < view.numEdges; ++i)
        if (view.edges[i].face[0] >= view.numPlanes || view.edges[i].face[1] >= view.numPlanes ||
            view.edges[i].vertex[0] >= view.numPoints || view.edges[i].vertex[1] >= view.numPoints)
            std::abort();
    (void)object.isPointInside(Point3F(0.25f, -0.5f, 0.0f));
    ViewFrustum frustum;
    MatrixF at(true);
    at.setPosition(Point3F(0, -5, 0));
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 100.0f, at);
    std::vector<Point3F> silhouette;
    object.getSilhouette(SceneCameraView(RectI(0, 0, 8, 8), frustum, MatrixF(true), MatrixF(true)),
                         silhouette);
    if (silhouette.size() > view.numPoints)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SpaceWorld world;
    std::vector<std::uint8_t> bytes(data, data + size);
    ClientCopy<OcclusionVolume> occluder;
    check(occluder, bytes);
    ClientCopy<AccumulationVolume> accumulation;
    check(accumulation, bytes);
    ClientCopy<Zone> zone;
    check(zone, bytes);
    ClientCopy<Portal> portal;
    check(portal, bytes);
    // The cut of the received polyhedron never holds more points than edges.
    if (portal.getPortalPolygon().size() > std::max(portal.getPolyhedron().getNumEdges(), 4u))
        std::abort();
    fuzz::reachedReader();
    return 0;
}
