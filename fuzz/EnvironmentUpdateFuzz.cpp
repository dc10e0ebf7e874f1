// Feeds arbitrary bytes, as a server's ghost updates, to a client copy of
// each environment class in the table below, then builds what that copy
// would draw. Hostile updates must never be read past their end, never
// size a mesh beyond its bounds and never give an index past its vertices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "environment/waterBlock.h"
#include "environment/waterPlane.h"
#include "fuzzReach.h"
#include "gfx/Null/gfxNullDevice.h"
#include "math/viewFrustum.h"

namespace
{
struct EnvironmentWorld
{
    EnvironmentWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
    }
    GFXNullDevice* device;
};

template <class Body>
class FuzzGhost : public Body
{
public:
    FuzzGhost() { this->mNetFlags |= NetObject::ClientGhost; }
    using Body::rebuildGeometry;
};

void unpackWaterBlock(std::vector<std::uint8_t>& bytes)
{
    FuzzGhost<WaterBlock> block;
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    block.unpackUpdate(nullptr, &stream);
    block.rebuildGeometry();
    if (std::uint64_t{block.getGridWidth()} * block.getGridHeight() > WaterBlock::MaxTotalVertices ||
        block.getGridWidth() > WaterBlock::MaxGridWidth)
        std::abort();
    for (const GFXVertexBufferRef& vb : block.getVertexBuffers())
        if (vb->mNumVerts > 65536)
            std::abort();
}

void unpackWaterPlane(std::vector<std::uint8_t>& bytes)
{
    FuzzGhost<WaterPlane> plane;
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    plane.unpackUpdate(nullptr, &stream);
    if (plane.getGridSize() < 1 || plane.getGridSize() > WaterPlane::MaxGridSize)
        std::abort();
    ViewFrustum frustum;
    frustum.setFromFov(false, 1.0f, 1.0f, 0.1f, 1000.0f, MatrixF(true));
    plane.buildMesh(frustum, 64.0f, 64.0f);
    if (plane.getVertexCount() > 65536)
        std::abort();
}

/// Every class whose ghost update is read here, with its reader.
struct EnvironmentEntry
{
    const char* className;
    void (*unpack)(std::vector<std::uint8_t>& bytes);
};

constexpr EnvironmentEntry kEntries[] = {
    {"WaterBlock", &unpackWaterBlock},
    {"WaterPlane", &unpackWaterPlane},
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static EnvironmentWorld world;
    (void)world;
    for (const EnvironmentEntry& entry : kEntries)
    {
        std::vector<std::uint8_t> bytes(data, data + size);
        entry.unpack(bytes);
    }
    fuzz::reachedReader();
    return 0;
}
