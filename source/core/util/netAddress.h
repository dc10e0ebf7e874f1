// The engine's 16-byte network address, shared by sockets, packets, streams
// and the journal.
#pragma once

#include <cstdint>

struct NetAddress
{
    /// 0 for an IP address; other kinds are carried but never made or formatted here.
    std::uint32_t type = 0;
    /// The IPv4 address, most significant byte first (1.2.3.4 is 1, 2, 3, 4).
    std::uint8_t ip[4] = {};
    /// The node number of non-IP kinds; unused for IP.
    std::uint8_t node[6] = {};
    /// In host byte order.
    std::uint16_t port = 0;

    bool operator==(const NetAddress&) const = default;
};

static_assert(sizeof(NetAddress) == 16, "NetAddress is 16 bytes");
