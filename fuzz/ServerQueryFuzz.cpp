// Feeds arbitrary datagrams to the server query's dispatcher, on both the
// game server side and the browser side with a query under way: every field
// is read through the bounded bit stream, so bad bytes are dropped, never a
// crash, an overrun or a large allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/net/serverQuery.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "platform/platformNet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool started = []
    {
        Con::initScriptEngine();
        Sim::init();
        return true;
    }();
    (void)started;
    if (size < 2)
        return 0;
    NetAddress sender;
    (void)Net::stringToAddress("IP:127.0.0.1:28000", &sender);
    // A single-server query of the sender, so ping and info replies are expected.
    ServerQuery::reset();
    ServerQuery::querySingleServer(sender);
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    ServerQuery::handleInfoPacket(sender, static_cast<std::uint8_t>(data[0] % 24), &stream);
    fuzz::reachedReader();
    return 0;
}
