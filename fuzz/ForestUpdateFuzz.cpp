// Feeds arbitrary bytes, as a server's ghost update and datablock pack, to a
// client's forest, item type and wind emitter. A read must never pass the
// end, allocate without bound, leave a name longer than a short string or
// leave the emitter's wind with a value that is not a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/stream/bitStream.h"
#include "forest/forest.h"
#include "forest/forestItem.h"
#include "forest/forestWindEmitter.h"
#include "fuzzEngine.h"
#include "fuzzReach.h"

namespace
{
class ClientForest : public Forest
{
public:
    ClientForest() { mNetFlags |= NetObject::ClientGhost; }
};

class ClientWindEmitter : public ForestWindEmitter
{
public:
    ClientWindEmitter() { mNetFlags |= NetObject::ClientGhost; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startEngine();
    std::vector<std::uint8_t> bytes(data, data + size);

    ClientForest forest;
    {
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        forest.unpackUpdate(nullptr, &stream);
    }
    if (!forest.getDataFile().isNull() &&
        std::strlen(forest.getDataFile().c_str()) > Forest::MaxDataFileLength)
        std::abort();
    // A name from a peer is only checked, never opened here.
    (void)Forest::isSafeGhostDataFile(forest.getDataFile().c_str());

    ForestItemData type;
    {
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        type.unpackData(&stream);
    }
    if (!type.shapeFile.isNull() && std::strlen(type.shapeFile.c_str()) > 255)
        std::abort();

    ClientWindEmitter emitter;
    {
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        emitter.unpackUpdate(nullptr, &stream);
    }
    for (float value : {emitter.strength, emitter.radius, emitter.gustStrength, emitter.gustFrequency,
                        emitter.gustYawAngle, emitter.gustYawFrequency, emitter.gustWobbleStrength,
                        emitter.turbulenceStrength, emitter.turbulenceFrequency, emitter.getWindDirection().x,
                        emitter.getWindDirection().y, emitter.getWindDirection().z})
        if (!std::isfinite(value))
            std::abort();
    fuzz::reachedReader();
    return 0;
}
