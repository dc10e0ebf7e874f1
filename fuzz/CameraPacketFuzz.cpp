// Feeds arbitrary bits, as a server's ghost updates and the controlling
// client's packet data, to a client copy of a free camera on a local
// connection pair, then runs a few ticks with and without a move and an
// interpolation in each mode the packet may have set. Bad bits must end in an
// error text or a clean read, never a crash, a hang, a position, rotation
// or velocity that is not a number, or a focus object that is not there.
// The same bits also go, as ghost updates, to a client path camera, whose
// knot window must stay within 128 knots and agree with its spline; as a
// datablock and a ghost update to the strategy camera, which must keep
// finite numbers through its ticks; and as a saved record of each version
// to the game camera, whose load must take all of it or nothing.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "qnr/camera/camera.h"
#include "qnr/camera/pathCamera.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/gamebase/moveManager.h"
#include "qv/camera/cameraKRN.h"
#include "qv/camera/rtsCamera.h"
#include "sim/netConnection.h"
#include "sim/netInterface.h"

namespace
{
class GhostCamera : public Camera
{
public:
    GhostCamera() { mNetFlags |= ClientGhost; }
};

class GhostPathCamera : public PathCamera
{
public:
    GhostPathCamera() { mNetFlags |= ClientGhost; }
};

class GhostRTSCamera : public RTSCamera
{
public:
    GhostRTSCamera() { mNetFlags |= ClientGhost; }
};

struct CameraWorld
{
    GameConnection* client = nullptr;
    CameraData* data = nullptr;
    PathCameraData* pathData = nullptr;
    RTSCameraData* rtsData = nullptr;
    CameraKRNData* krnData = nullptr;
};

bool finitePoint(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

CameraWorld* startWorld()
{
    Con::initScriptEngine();
    Sim::init();
    auto* world = new CameraWorld;
    world->data = new CameraData;
    if (!world->data->addToSim(3))
        return nullptr;
    world->pathData = new PathCameraData;
    if (!world->pathData->addToSim(4))
        return nullptr;
    world->rtsData = new RTSCameraData;
    if (!world->rtsData->addToSim(5))
        return nullptr;
    world->krnData = new CameraKRNData;
    if (!world->krnData->addToSim(6))
        return nullptr;
    world->client = new GameConnection;
    if (!world->client->addToSim() || *world->client->connectLocal() != '\0')
        return nullptr;
    return world;
}

void checkCamera(GhostCamera& camera)
{
    if (!finitePoint(camera.getCameraPosition()) || !finitePoint(camera.getVelocity()) ||
        !finitePoint(camera.getAngularVelocity()))
        std::abort();
    if (camera.getMode() < StationaryMode || camera.getMode() >= CameraModeCount)
        std::abort();
}

void runTicks(GhostCamera& camera)
{
    Move move;
    move.x = 0.5f;
    move.y = 1.0f;
    move.yaw = 0.1f;
    camera.processTick(&move);
    camera.processTick(nullptr);
    camera.interpolateTick(0.5f);
}

void feed(CameraWorld* world, std::vector<std::uint8_t> bytes)
{
    bytes.resize(bytes.size() + 64, 0); // the reader may run past short inputs
    GhostCamera camera;
    if (!camera.onNewDataBlock(world->data, false))
        std::abort();

    BitStream update(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    NetConnection::setLastErrorText("%s", "");
    camera.unpackUpdate(world->client, &update);
    NetConnection::setLastErrorText("%s", "");
    runTicks(camera);

    BitStream packet(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    camera.readPacketData(world->client, &packet);
    NetConnection::setLastErrorText("%s", "");
    // The connection has no ghosts: no index may resolve to a focus object.
    if (camera.getFocusObject())
        std::abort();
    runTicks(camera);
    checkCamera(camera);
}

/// The bits as two ghost updates of a path camera, the second from the middle.
void feedPath(CameraWorld* world, std::vector<std::uint8_t> bytes)
{
    bytes.resize(bytes.size() + 64, 0);
    GhostPathCamera camera;
    if (!camera.onNewDataBlock(world->pathData, false))
        std::abort();
    for (std::size_t from : {std::size_t{0}, bytes.size() / 2})
    {
        BitStream update(bytes.data() + from, static_cast<std::int32_t>(bytes.size() - from));
        NetConnection::setLastErrorText("%s", "");
        camera.unpackUpdate(world->client, &update);
        NetConnection::setLastErrorText("%s", "");
        if (camera.getWindowCount() < 0 || camera.getWindowCount() > 128 ||
            camera.getWindowCount() != camera.getSpline().size() || !std::isfinite(camera.getPathPosition()))
            std::abort();
        camera.processTick(nullptr);
        camera.interpolateTick(0.5f);
    }
}
/// The bits as the strategy camera's datablock, then as its ghost update.
void feedRTS(CameraWorld* world, std::vector<std::uint8_t> bytes)
{
    bytes.resize(bytes.size() + 64, 0);
    RTSCameraData data;
    BitStream dataStream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    data.unpackData(&dataStream);
    const float* fields[] = {&data.movementSpeed, &data.maxZoom,      &data.minZoom,
                             &data.zoomStep,      &data.zoomSpeed,    &data.maxYZAngle,
                             &data.minYZAngle,    &data.angleSpeedXY, &data.angleSpeedYZ};
    for (const float* field : fields)
        if (!std::isfinite(*field))
            std::abort();

    GhostRTSCamera camera;
    if (!camera.onNewDataBlock(world->rtsData, false))
        std::abort();
    BitStream update(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    NetConnection::setLastErrorText("%s", "");
    camera.unpackUpdate(world->client, &update);
    NetConnection::setLastErrorText("%s", "");
    Move move;
    move.x = 0.5f;
    move.yaw = 0.3f;
    move.pitch = -0.2f;
    camera.processTick(&move);
    camera.processTick(nullptr);
    camera.interpolateTick(0.5f);
    if (!finitePoint(camera.getCameraPosition()) || !finitePoint(camera.getLookAtPoint()) ||
        !std::isfinite(camera.getYZAngle()) || !std::isfinite(camera.getZoomCurrent()))
        std::abort();
}

/// The bytes as the game camera's saved record of an old and the current
/// version: a load that fails leaves the record as it was.
void feedRecord(CameraWorld* world, std::vector<std::uint8_t> bytes)
{
    for (std::uint32_t version : {215u, CameraKRN::SaveVersion})
    {
        CameraKRN camera;
        if (!camera.onNewDataBlock(world->krnData, false))
            std::abort();
        MemStream before(64);
        if (!camera.saveToStream(before))
            std::abort();
        MemStream in(static_cast<std::uint32_t>(bytes.size()), bytes.data(), true, false);
        const bool loaded = camera.loadFromStream(in, version);
        MemStream after(64);
        if (!camera.saveToStream(after))
            std::abort();
        const bool same =
            before.getStreamSize() == after.getStreamSize() &&
            std::equal(before.getBuffer(), before.getBuffer() + before.getStreamSize(), after.getBuffer());
        const std::uint32_t size =
            version >= CameraKRN::ZoomSaveVersion ? CameraKRN::RecordSize : CameraKRN::OldRecordSize;
        if (!loaded && !same)
            std::abort();
        // A current record may end one byte early: its instant-zoom flag.
        const bool whole =
            in.getPosition() == size || (version >= CameraKRN::ZoomSaveVersion &&
                                         in.getPosition() == size - 1 && bytes.size() == size - 1);
        if (loaded && (!whole || !finitePoint(camera.getPosition()) || !std::isfinite(camera.getXYAngle()) ||
                       !std::isfinite(camera.getZoomCurrent())))
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CameraWorld* const world = startWorld();
    // A packet is at most a datagram.
    if (!world || size > NetInterface::MaxDatagramSize)
        return 0;
    feed(world, std::vector<std::uint8_t>(data, data + size));
    feedPath(world, std::vector<std::uint8_t>(data, data + size));
    feedRTS(world, std::vector<std::uint8_t>(data, data + size));
    feedRecord(world, std::vector<std::uint8_t>(data, data + size));
    fuzz::reachedReader();
    return 0;
}
