// Two ENet hosts on 127.0.0.1, the client connected to the server: the
// reliable channel the network benchmarks compare the engine against.
#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

struct ENetPair
{
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* toServer = nullptr;

    /// mtu: both hosts' largest datagram, so the connection's.
    explicit ENetPair(std::uint32_t mtu = ENET_HOST_DEFAULT_MTU)
    {
        if (enet_initialize() != 0)
            std::abort();
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = 0;
        server = enet_host_create(&address, 1, 1, 0, 0);
        client = enet_host_create(nullptr, 1, 1, 0, 0);
        if (!server || !client || enet_socket_get_address(server->socket, &address) != 0)
            std::abort();
        toServer = enet_host_connect(client, &address, 1, 0);
        bool connected = false;
        for (int i = 0; i < 2000 && !connected; ++i)
        {
            ENetEvent event;
            while (enet_host_service(server, &event, 0) > 0)
            {
            }
            while (enet_host_service(client, &event, 1) > 0)
                connected = connected || event.type == ENET_EVENT_TYPE_CONNECT;
        }
        if (!connected)
            std::abort();
        // The connection takes the default datagram size whatever the hosts
        // say, so both ends' peers are set to the size asked for.
        toServer->mtu = mtu;
        for (std::size_t i = 0; i < server->peerCount; ++i)
            server->peers[i].mtu = mtu;
    }
    ~ENetPair()
    {
        enet_peer_disconnect_now(toServer, 0);
        enet_host_destroy(client);
        enet_host_destroy(server);
        enet_deinitialize();
    }
    ENetPair(const ENetPair&) = delete;
    ENetPair& operator=(const ENetPair&) = delete;

    /// Sends the packets reliably and services both hosts until all arrived.
    void sendAll(const std::vector<std::vector<std::uint8_t>>& packets)
    {
        for (const std::vector<std::uint8_t>& bytes : packets)
            enet_peer_send(toServer, 0,
                           enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
        std::size_t received = 0;
        while (received < packets.size())
        {
            ENetEvent event;
            while (enet_host_service(server, &event, 0) > 0)
            {
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    ++received;
                    enet_packet_destroy(event.packet);
                }
            }
            while (enet_host_service(client, &event, 0) > 0)
            {
            }
        }
        // Let the acknowledgements reach the sender so its window stays open.
        ENetEvent event;
        while (enet_host_service(client, &event, 0) > 0)
        {
        }
    }
};
