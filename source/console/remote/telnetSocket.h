// The listening socket the remote console and the script debugger share the
// making of: a non-blocking TCP listener on the configured bind address.
#pragma once

#include <cstdint>

#include "platform/platformNet.h"

namespace Telnet
{
/// How bytes leave and sockets close; tests and the fuzzer put in their own.
struct SocketOps
{
    NetError (*send)(NetSocket socket, const std::uint8_t* data, std::int32_t size) = &Net::send;
    NetError (*close)(NetSocket socket) = &Net::closeSocket;
};

/// A listening socket on port, or -1 after an error line that names owner
/// (for example "TelnetConsole::setTelnetParameters"). Nothing stays open
/// on failure.
NetSocket openListener(std::int32_t port, const char* owner);
} // namespace Telnet
