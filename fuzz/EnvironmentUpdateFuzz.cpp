// Feeds arbitrary bytes, as a server's ghost updates, to client copies of
// the level's environment objects. The first byte picks the class from the
// table below; the rest is the update. An update must never be read past
// its end, leave a time outside the day or a value that is not a number in
// the fields the objects draw and tick from, or make an object build
// buffers the update does not describe.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "environment/basicClouds.h"
#include "environment/cloudLayer.h"
#include "environment/scatterSky.h"
#include "environment/skyBox.h"
#include "environment/sun.h"
#include "environment/timeOfDay.h"
#include "environment/waterBlock.h"
#include "environment/waterPlane.h"
#include "fuzzReach.h"
#include "gfx/Null/gfxNullDevice.h"
#include "math/viewFrustum.h"
#include "scene/sceneManager.h"
#include "sim/netInterface.h"

namespace
{
struct EnvironmentWorld
{
    EnvironmentWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
    }
    GFXNullDevice* device;
};

template <class T>
void makeClient(T& object)
{
    object.setNetFlags(object.getNetFlags() | NetObject::ClientGhost);
}

void unpackTimeOfDay(BitStream& stream)
{
    TimeOfDay tod;
    makeClient(tod);
    tod.unpackUpdate(nullptr, &stream);
    if (!(tod.getTime() >= 0.0f && tod.getTime() <= 1.0f) || !(tod.mDayLength > 0.0f))
        std::abort();
    // A tick must stay within the day, whatever the fields.
    tod.processTick(nullptr);
    if (!(tod.getTime() >= 0.0f && tod.getTime() <= 1.0f))
        std::abort();
}

void unpackSun(BitStream& stream)
{
    Sun sun;
    makeClient(sun);
    sun.unpackUpdate(nullptr, &stream);
    sun.applyToLight();
    if (!std::isfinite(sun.mAzimuth) || !std::isfinite(sun.mElevation) || !std::isfinite(sun.mCoronaScale))
        std::abort();
}

void unpackSkyBox(BitStream& stream)
{
    SkyBox sky;
    makeClient(sky);
    sky.unpackUpdate(nullptr, &stream);
    sky.buildGeometry();
    if (sky.getPrimCount() != (sky.mDrawBottom ? 12u : 10u) || !std::isfinite(sky.mFogBandHeight))
        std::abort();
}

void unpackBasicClouds(BitStream& stream)
{
    BasicClouds clouds;
    makeClient(clouds);
    clouds.unpackUpdate(nullptr, &stream);
    clouds.initBuffers();
    for (float height : clouds.mHeight)
        if (!std::isfinite(height))
            std::abort();
}

void unpackScatterSky(BitStream& stream)
{
    ScatterSky sky;
    makeClient(sky);
    sky.unpackUpdate(nullptr, &stream);
    sky.updateLighting();
    if (!(sky.getDayPhase() >= 0.0f && sky.getDayPhase() < 2.0f) || !std::isfinite(sky.mElevation))
        std::abort();
    for (const ColorF& colour : {sky.getFogColor(), sky.getAmbientColor(), sky.getSunColor()})
        if (std::isinf(colour.red) || std::isinf(colour.green) || std::isinf(colour.blue))
            std::abort();
}

void unpackCloudLayer(BitStream& stream)
{
    CloudLayer layer;
    makeClient(layer);
    layer.unpackUpdate(nullptr, &stream);
    layer.initBuffers();
    layer.advanceOffsets(3600.0f);
    for (std::uint32_t slot = 0; slot < CloudLayer::SlotCount; ++slot)
    {
        const Point2F& offset = layer.getScrollOffset(slot);
        if (!std::isfinite(offset.x) || !std::isfinite(offset.y))
            std::abort();
    }
}

/// Reaches the water bodies' protected rebuild, as the draw would.
template <class Body>
class FuzzGhost : public Body
{
public:
    FuzzGhost() { this->mNetFlags |= NetObject::ClientGhost; }
    using Body::rebuildGeometry;
};

void unpackWaterBlock(BitStream& stream)
{
    FuzzGhost<WaterBlock> block;
    block.unpackUpdate(nullptr, &stream);
    block.rebuildGeometry();
    if (std::uint64_t{block.getGridWidth()} * block.getGridHeight() > WaterBlock::MaxTotalVertices ||
        block.getGridWidth() > WaterBlock::MaxGridWidth)
        std::abort();
    for (const GFXVertexBufferRef& vb : block.getVertexBuffers())
        if (vb->mNumVerts > 65536)
            std::abort();
}

void unpackWaterPlane(BitStream& stream)
{
    FuzzGhost<WaterPlane> plane;
    plane.unpackUpdate(nullptr, &stream);
    if (plane.getGridSize() < 1 || plane.getGridSize() > WaterPlane::MaxGridSize)
        std::abort();
    ViewFrustum frustum;
    frustum.setFromFov(false, 1.0f, 1.0f, 0.1f, 1000.0f, MatrixF(true));
    plane.buildMesh(frustum, 64.0f, 64.0f);
    if (plane.getVertexCount() > 65536)
        std::abort();
}

/// One entry per environment class; a new class is one more line.
struct EnvironmentReader
{
    const char* className;
    void (*unpack)(BitStream& stream);
};
constexpr EnvironmentReader kEnvironmentReaders[] = {
    {"TimeOfDay", &unpackTimeOfDay},   {"Sun", &unpackSun},
    {"SkyBox", &unpackSkyBox},         {"BasicClouds", &unpackBasicClouds},
    {"ScatterSky", &unpackScatterSky}, {"CloudLayer", &unpackCloudLayer},
    {"WaterBlock", &unpackWaterBlock}, {"WaterPlane", &unpackWaterPlane},
};

// Ghost updates arrive in packets, as large as a datagram may be.
constexpr std::size_t kMaxUpdateBytes = NetInterface::MaxDatagramSize;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static EnvironmentWorld world;
    if (size < 1 || size > kMaxUpdateBytes)
        return 0;
    const EnvironmentReader& reader = kEnvironmentReaders[data[0] % std::size(kEnvironmentReaders)];
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    reader.unpack(stream);
    fuzz::reachedReader();
    return 0;
}
