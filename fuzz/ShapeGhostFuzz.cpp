// Reads arbitrary bits as a rigid shape's ghost update and as its control
// packet data on a client copy. Short or hostile bits must end in an error
// text or a body state that is finite with a unit orientation, never a
// crash or a hang.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "qnr/rigidShape.h"

namespace
{
void checkBody(const RigidBody& body)
{
    const QuaternionF& q = body.orientation;
    const float length = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!std::isfinite(body.position.x) || !std::isfinite(body.linearMomentum.z) ||
        !std::isfinite(body.angularMomentum.y) || std::fabs(length - 1.0f) > 1e-3f)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (Con::initScriptEngine(), Sim::init(), true);
    (void)ready;
    std::vector<std::uint8_t> bytes(data, data + size);

    RigidShape ghost;
    ghost.setNetFlags(ghost.getNetFlags() | NetObject::ClientGhost);
    BitStream update(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    ghost.unpackUpdate(nullptr, &update);
    checkBody(ghost.getBody());

    RigidShape controlled;
    BitStream packet(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    controlled.readPacketData(nullptr, &packet);
    checkBody(controlled.getBody());
    return 0;
}
