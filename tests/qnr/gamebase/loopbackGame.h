#pragma once

// A game server and its client in one process, talking over 127.0.0.1.
//
// The engine's socket cannot hear itself: the client talks to relay A, which
// hands its datagrams to the game port from relay B; the server's answers to
// B go back through A. Tests of objects that travel over the game connection
// (ghost updates, datablocks, events) use this pair to cross a real socket.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "platform/platformNet.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameConnection.h"
#include "sim/netInterface.h"
#include "sim/netInterfaceTestSupport.h"

namespace test
{
class LoopbackGame
{
public:
    /// Opens the game port; the script engine and the simulation must be up.
    LoopbackGame()
    {
        Net::init();
        mPort = nettest::freeUdpPort();
        mOpened = Net::openPort(mPort);
        mNet = new NetInterface();
    }
    ~LoopbackGame()
    {
        delete mNet;
        Net::closePort();
        Net::shutdown();
    }
    LoopbackGame(const LoopbackGame&) = delete;
    LoopbackGame& operator=(const LoopbackGame&) = delete;

    bool opened() const { return mOpened; }
    /// The address a client connects to.
    std::string serverAddress() const { return "IP:127.0.0.1:" + std::to_string(mRelayA.port()); }
    /// The address the server sees its client at.
    std::string clientAddress() const { return "IP:127.0.0.1:" + std::to_string(mRelayB.port()); }

    /// A registered client connection on its way to the server.
    GameConnection* startClient(const char* password = nullptr) const
    {
        auto* client = new GameConnection();
        if (!client->addToSim())
            return nullptr;
        if (password)
            client->setJoinPassword(password);
        client->connect(serverAddress().c_str());
        return client;
    }

    /// Starts a client into client and returns the server's connection to
    /// it, ghosting, with data packets sent from then on; null when the
    /// client is not the only one joined in time.
    GameConnection* startGhostingClient(WeakRefPtr<GameConnection>& client)
    {
        client = startClient();
        auto* clients = dynamic_cast<SimGroup*>(Sim::lookupObject("ClientGroup"));
        if (!clients || !pumpUntil([&] { return client.getPointer() && clients->size() == 1; }))
            return nullptr;
        auto* toClient = dynamic_cast<GameConnection*>(clients->at(0));
        if (!toClient)
            return nullptr;
        toClient->activateGhosting();
        setSendPackets(true);
        return toClient;
    }

    /// The client's ghost of the server object, or null.
    template <class T = NetObject>
    static T* ghostOf(GameConnection* toClient, GameConnection* client, NetObject* object)
    {
        const std::int32_t index = toClient && client ? toClient->getGhostIndexOf(object) : -1;
        return index < 0 ? nullptr : dynamic_cast<T*>(client->localGhostAt(index));
    }

    /// Whether every pass of pumpUntil also sends both sides' data packets,
    /// advancing virtual time by one packet step.
    void setSendPackets(bool send) { mSendPackets = send; }

    /// Runs sockets and relays until done() holds, at most that long.
    bool pumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Net::process();
            if (mSendPackets)
            {
                Platform::advanceTime(32);
                mNet->sendServerPackets();
                mNet->sendClientPackets();
            }
            forward(mRelayA, mRelayB);
            forward(mRelayB, mRelayA);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    /// Sends every datagram waiting at one relay socket to the game port from the other.
    void forward(const nettest::PeerSocket& from, const nettest::PeerSocket& to) const
    {
        while (std::optional<std::vector<std::uint8_t>> bytes = from.receive(0))
            to.sendTo(mPort, *bytes);
    }

    NetInterface* mNet = nullptr;
    bool mSendPackets = false;
    bool mOpened = false;
    nettest::PeerSocket mRelayA;
    nettest::PeerSocket mRelayB;
    std::uint16_t mPort = 0;
};
} // namespace test
