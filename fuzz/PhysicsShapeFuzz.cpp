// Feeds arbitrary bits, with the test physics back-end active, to the
// readers of the physics network forms: the first byte picks a physics
// shape's ghost update (initial or later), the shape or debris datablock or
// the radial impulse event; the rest is what it reads. Bad bits end in an
// error text or in values nothing trusts, never a crash, an overrun or a
// large allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "qnr/physics/physicsDebris.h"
#include "qnr/physics/physicsShape.h"
#include "qnr/physics/radialImpulseEvent.h"
#include "sim/netConnection.h"
#include "support/testPhysics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = []
    {
        Con::initScriptEngine();
        Sim::init();
        return true;
    }();
    static test::ActiveTestPhysics physics("PhysicsShapeFuzz");
    if (!started || size < 1 || size > BitStream::PacketBufferSize)
        return 0;
    const std::uint8_t target = data[0] % 4;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    NetConnection::setLastErrorText("%s", "");

    switch (target)
    {
    case 0:
    {
        // A fresh ghost per input, as a client makes one for each update.
        PhysicsShape ghost;
        ghost.setNetFlags(NetObject::ClientGhost);
        ghost.unpackUpdate(nullptr, &stream);
        if (!stream.hasError())
            ghost.unpackUpdate(nullptr, &stream);
        break;
    }
    case 1:
    {
        PhysicsShapeData block;
        block.unpackData(&stream);
        (void)block.getDebris();
        (void)block.getExplosion();
        (void)block.getDestroyedShape();
        break;
    }
    case 2:
    {
        PhysicsDebrisData block;
        block.unpackData(&stream);
        break;
    }
    default:
    {
        auto* event = new RadialImpulseEvent();
        event->addRef();
        event->unpack(nullptr, &stream);
        if (NetConnection::getLastErrorText()[0] == '\0' && !stream.hasError())
            event->process(nullptr);
        event->release();
        break;
    }
    }
    NetConnection::setLastErrorText("%s", "");
    fuzz::reachedReader();
    return 0;
}
