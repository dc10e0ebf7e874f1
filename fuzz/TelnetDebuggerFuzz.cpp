// Feeds remote-client bytes to the remote console's line assembly and to the
// script debugger's line splitting and command handling, without sockets:
// sends are dropped and evaluation runs no script. The first byte picks the
// console client's state and splits the rest between the two.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/remote/telnetConsole.h"
#include "console/remote/telnetDebugger.h"
#include "fuzzReach.h"

namespace
{
NetError dropSend(NetSocket, const std::uint8_t*, std::int32_t)
{
    return NetError::Ok;
}

NetError dropClose(NetSocket)
{
    return NetError::Ok;
}

std::string noEvaluation(const std::string&, std::int32_t)
{
    return std::string();
}

// A handle no real socket has; nothing is ever sent on it.
constexpr NetSocket kFakeSocket = 0x7ffffff0;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Telnet::SocketOps ops{&dropSend, &dropClose};
    const std::uint8_t selector = data[0];
    ++data;
    --size;
    const std::size_t split = size / 2;

    {
        TelnetConsole console;
        console.setSocketOps(ops);
        console.setTelnetParameters(0, "full access", "read only", (selector & 1) != 0);
        TelnetConsole::TelnetClient* client = console.addClient(kFakeSocket);
        client->state = (selector >> 1) % 6;
        // Receives come in pieces of at most 256 bytes.
        for (std::size_t at = 0; at < split && client->socket != InvalidNetSocket;
             at += TelnetConsole::ReceiveSize)
        {
            const std::size_t piece =
                split - at < TelnetConsole::ReceiveSize ? split - at : TelnetConsole::ReceiveSize;
            console.processBytes(*client, data + at, static_cast<std::int32_t>(piece));
        }
        console.removeDroppedClients();
    }

    {
        TelnetDebugger debugger;
        debugger.setSocketOps(ops);
        debugger.setEvaluator(&noEvaluation);
        debugger.setDebugParameters(0, "secret", false);
        debugger.attachClient(kFakeSocket);
        if (selector & 0x80)
            debugger.feedBytes(reinterpret_cast<const std::uint8_t*>("secret\n"), 7);
        debugger.feedBytes(data + split, static_cast<std::int32_t>(size - split));
    }
    fuzz::reachedReader();
    return 0;
}
