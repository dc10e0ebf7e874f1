// Feeds arbitrary bytes, as a server's ghost updates, to a client copy of a
// projectile. An update must never be read past its end or leave the flight
// at a point that is not a number; a ghost index past any table names no
// source.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "qv/units/projectileData.h"

namespace
{
class GhostProjectile : public Projectile
{
public:
    GhostProjectile() { mNetFlags |= NetObject::ClientGhost; }
};

bool finite(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (Con::initScriptEngine(), Sim::init(), true);
    (void)ready;
    std::vector<std::uint8_t> bytes(data, data + size);
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    GhostProjectile ghost;
    ghost.unpackUpdate(nullptr, &stream);
    fuzz::reachedReader();
    if (!finite(ghost.mStartPosition) || !finite(ghost.mTargetPosition) || !finite(ghost.mCurrPosition) ||
        !finite(ghost.mCurrVelocity) || !std::isfinite(ghost.mGravity))
        std::abort();
    if (ghost.mSourceObject || ghost.mSourceObjectSlot > 3)
        std::abort();
    return 0;
}
