// Feeds arbitrary bits to ReflectorDesc::unpackData (the description a
// server sends with its datablocks) and scores a plane reflector with what
// arrived: NaN or huge values must give a score, never a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "scene/planeReflector.h"
#include "scene/reflectorDesc.h"
#include "scene/sceneObject.h"
#include "sim/netInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Datablocks travel in packets, at most a datagram each.
    if (size > NetInterface::MaxDatagramSize)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    BitStream stream(bytes.data(), static_cast<std::int32_t>(size));
    ReflectorDesc desc;
    desc.unpackData(&stream);

    SceneObject owner;
    PlaneReflector reflector;
    reflector.registerReflector(&owner, &desc);
    ReflectParams params;
    params.culler.setFromFov(false, 1.5f, 1.0f, 0.1f, 100.0f, MatrixF(true));
    params.startOfUpdateMs = 1000;
    (void)reflector.calcScore(params);
    reflector.unregisterReflector();
    fuzz::reachedReader();
    return 0;
}
