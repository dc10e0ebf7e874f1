// The network interface against a raw UDP socket on 127.0.0.1 that plays
// the remote side byte for byte: datagram dispatch, both halves of the
// handshake, refusals without reply, resends, keep-alive and disconnects.
#include "sim/netInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "core/util/journal/journal.h"
#include "platform/platformTime.h"
#include "sim/netInterfaceTestSupport.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

// The first string is the class name connect requests carry in these tests, and by which the
// server picks what to create. The last argument links the class to NetConnection, which sets it
// apart from a name such as SimObject, whose request gets no answer.
ConcreteClassRep<HandshakeTestConnection> HandshakeTestConnection::sClassRep("HandshakeTestConnection",
                                                                             "TypeHandshakeTestConnection",
                                                                             &NetConnection::sClassRep);

namespace
{
using nettest::Datagram;
using nettest::Reader;

/// Records the query packets it is handed.
class QueryRecordingInterface : public NetInterface
{
public:
    // Keeps only the type and leaves the stream unread, so a test can tell which datagrams were
    // passed on as queries and in what order.
    void handleInfoPacket(const NetAddress&, std::uint8_t type, BitStream*) override
    {
        types.push_back(type);
    }
    std::vector<std::uint8_t> types;
};

/// Captured lines that begin with the prefix (and, when given, contain text).
std::uint32_t countLines(const test::LogCapture& log, const std::string& prefix, const std::string& text = "")
{
    std::uint32_t count = 0;
    // With a start position of 0, rfind can match only at the very beginning of the line, so a
    // line that merely contains the prefix further on is not counted.
    for (const test::LoggedLine& line : log.lines())
        if (line.text.rfind(prefix, 0) == 0 && line.text.find(text) != std::string::npos)
            ++count;
    return count;
}

// Each test gets its own script engine, simulation, interface and peer socket. One port serves
// both roles: the peer acts as a client towards the server half, or as the server that a client
// connection of this process talks to.
class NetInterfaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hook log is shared between tests, and most tests compare it whole, so entries left
        // by an earlier test would make them fail.
        handshakeHookLog().clear();
        Net::init();
        mPort = nettest::freeUdpPort();
        // A failed assertion here ends SetUp and skips the test body, while TearDown still runs.
        ASSERT_TRUE(Net::openPort(mPort));
        // The socket has its port by now. This address goes into every key made for the peer and
        // is also what connections to it are looked up by.
        mPeerAddress = nettest::loopback(mPeer.port());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order. It runs before the members are destroyed, so the
        // interface still exists while the port closes.
        Net::closePort();
        Net::shutdown();
    }

    std::uint32_t connectionCount() const
    {
        std::uint32_t count = 0;
        // Walks the global list that all connections share, so the count covers client and server
        // connections alike, not just those of the peer.
        for (NetConnection* walk = NetConnection::getConnectionList(); walk; walk = walk->getNextConnection())
            ++count;
        return count;
    }

    /// A connect request from the peer with the key the server gives it.
    std::vector<std::uint8_t> connectRequest(std::uint32_t sequence,
                                             const char* className = "HandshakeTestConnection",
                                             bool rightKey = true)
    {
        std::uint32_t key[4];
        // Asking the interface for the key skips the challenge round trip: a request with the
        // right key is accepted even though the peer never sent a challenge.
        mNet.computeConnectKey(mPeerAddress, sequence, key);
        // Flipping the lowest bit always gives a different word, for example 6 becomes 7, so the
        // key is wrong by exactly one bit while the rest of the request stays valid.
        if (!rightKey)
            key[2] ^= 1;
        Datagram datagram(NetInterface::ConnectRequest);
        datagram.u32(sequence).u32(key[0]).u32(key[1]).u32(key[2]).u32(key[3]).text(className);
        // This connection is never added to the simulation. It only writes the data a client of
        // this class puts after the class name, so the class check value matches this build. The
        // data stays the same even when className names another class.
        HandshakeTestConnection packer;
        packer.packConnectRequest(datagram.stream());
        return datagram.bytes();
    }

    /// A challenge request: the type and the sequence, five bytes.
    static std::vector<std::uint8_t> challengeRequest(std::uint32_t sequence)
    {
        return Datagram(NetInterface::ConnectChallengeRequest).u32(sequence).bytes();
    }

    /// A client connection of this process that has sent its challenge request.
    HandshakeTestConnection* startClient(std::uint32_t* sequence)
    {
        auto* client = new HandshakeTestConnection();
        // The helper returns a value, and the ASSERT macros work only in functions returning void,
        // so failures here are recorded and the code runs on.
        EXPECT_TRUE(client->addToSim());
        EXPECT_TRUE(client->connect(nettest::addressText(mPeer.port()).c_str()));
        auto request = mPeer.receive();
        EXPECT_TRUE(request.has_value());
        // An empty byte list stands in for a missing datagram, so silence shows up as failed
        // expectations rather than as a read of an empty optional.
        Reader reader(request.value_or(std::vector<std::uint8_t>{}));
        EXPECT_EQ(reader.type(), NetInterface::ConnectChallengeRequest);
        *sequence = reader.u32();
        return client;
    }

    /// A client connection of this process that the peer has accepted, or
    /// null (with a failure) when the handshake did not complete.
    HandshakeTestConnection* establishClient(std::uint32_t* sequence)
    {
        HandshakeTestConnection* client = startClient(sequence);
        // The four key words can be anything, because a client sends back what it was given
        // without judging it. Only the sequence has to match.
        mPeer.sendTo(mPort, Datagram(NetInterface::ConnectChallengeResponse)
                                .u32(*sequence)
                                .u32(1)
                                .u32(2)
                                .u32(3)
                                .u32(4)
                                .bytes());
        // Takes the connect request off the socket, so the next receive in a test sees only what
        // was sent after the handshake.
        EXPECT_TRUE(mPeer.receive().has_value());
        mPeer.sendTo(mPort, Datagram(NetInterface::ConnectAccept).u32(*sequence).bytes());
        const bool established = nettest::pumpUntil([&] { return client->isEstablished(); });
        EXPECT_TRUE(established);
        // Callers must check for null before using the result. The connection belongs to the
        // simulation and goes away through deleteObject or when the interface ends it.
        return established ? client : nullptr;
    }

    /// Runs the time-out pass after enough virtual time for anything due.
    void passTime(std::uint32_t milliseconds)
    {
        // The clock is virtual, so long time-outs cost no real waiting. It has to move before the
        // pass, as the pass compares against the current time.
        Platform::advanceTime(milliseconds);
        mNet.checkTimeouts();
    }

    // Members are built in this order and destroyed in reverse, so the interface goes before the
    // simulation kernel, and the kernel before the script engine.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    QueryRecordingInterface mNet;
    nettest::PeerSocket mPeer;
    NetAddress mPeerAddress;
    std::uint16_t mPort = 0;
};
} // namespace

TEST_F(NetInterfaces, ServerAnswersAChallengeWithTheKeyOfAddressAndSequence)
{
    test::LogCapture log;
    mPeer.sendTo(mPort, challengeRequest(77));
    auto reply = mPeer.receive();
    ASSERT_TRUE(reply.has_value());
    Reader reader(*reply);
    EXPECT_EQ(reader.type(), NetInterface::ConnectChallengeResponse);
    EXPECT_EQ(reader.u32(), 77u);
    std::uint32_t expected[4];
    // The key is computed again instead of being remembered from the reply. The match shows that
    // the same address and sequence give the same key for as long as this interface lives.
    mNet.computeConnectKey(mPeerAddress, 77, expected);
    for (const std::uint32_t word : expected)
        EXPECT_EQ(reader.u32(), word);
    EXPECT_TRUE(log.contains("Got Connect challenge Request from " + nettest::addressText(mPeer.port())));

    // The key binds address and sequence.
    std::uint32_t other[4];
    mNet.computeConnectKey(mPeerAddress, 78, other);
    EXPECT_NE(std::vector<std::uint32_t>(other, other + 4),
              std::vector<std::uint32_t>(expected, expected + 4));
    // Same host and sequence with a port one higher: the port is part of the address the key is
    // bound to.
    mNet.computeConnectKey(nettest::loopback(mPeer.port() + 1), 77, other);
    EXPECT_NE(std::vector<std::uint32_t>(other, other + 4),
              std::vector<std::uint32_t>(expected, expected + 4));
}

TEST_F(NetInterfaces, ServerAcceptsReacceptsAndReplacesByHandshakeSequence)
{
    mPeer.sendTo(mPort, connectRequest(100));
    auto accept = mPeer.receive();
    ASSERT_TRUE(accept.has_value());
    Reader reader(*accept);
    EXPECT_EQ(reader.type(), NetInterface::ConnectAccept);
    EXPECT_EQ(reader.u32(), 100u);
    NetConnection* first = NetConnection::lookupByAddress(mPeerAddress);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isNetworkConnection());
    EXPECT_FALSE(first->isConnectionToServer());
    EXPECT_EQ(first->getHandshakeSequence(), 100u);
    EXPECT_EQ(handshakeHookLog(), std::vector<std::string>{"established server"});
    // The id is kept because the object is deleted further down when a newer attempt replaces it.
    // Looking up an id afterwards gives null, whereas the old pointer would dangle.
    const SimObjectId firstId = first->getId();

    // The same sequence again: a fresh accept, nothing created.
    mPeer.sendTo(mPort, connectRequest(100));
    ASSERT_TRUE(mPeer.receive().has_value());
    EXPECT_EQ(NetConnection::lookupByAddress(mPeerAddress), first);
    EXPECT_EQ(connectionCount(), 1u);

    // A lower sequence with its key is a late copy of an older attempt:
    // no answer, and the live connection stays.
    mPeer.sendTo(mPort, connectRequest(50));
    // When silence is expected the call waits out its whole limit, so a short one is given to keep
    // the test quick.
    EXPECT_FALSE(mPeer.receive(100).has_value());
    EXPECT_EQ(NetConnection::lookupByAddress(mPeerAddress), first);
    EXPECT_EQ(connectionCount(), 1u);

    // A higher one: the client started over.
    mPeer.sendTo(mPort, connectRequest(150));
    ASSERT_TRUE(mPeer.receive().has_value());
    NetConnection* second = NetConnection::lookupByAddress(mPeerAddress);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getHandshakeSequence(), 150u);
    // The older connection is gone from the simulation and not merely hidden by the new one in the
    // address lookup.
    EXPECT_EQ(Sim::lookupObjectById(firstId), nullptr);
    EXPECT_EQ(connectionCount(), 1u);
    second->deleteObject();
}

TEST_F(NetInterfaces, RefusedDatagramsGetNoReplyAndCreateNothing)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // Whether the interface allows connections while this datagram arrives. The two false
        // cases send bytes that would be answered if it were true.
        bool allow;
    };
    // The truncated challenge holds two of the four sequence bytes, and the truncated connect
    // request stops after one byte of the key. Types 24, 28, 40 and 254 are even, so they are not
    // connection packets, and they must not reach the query handler either. The last entry has its
    // low bit set, which marks a connection packet, but no connection exists for the sender.
    std::vector<Case> cases = {
        {"wrong key", connectRequest(7, "HandshakeTestConnection", false), true},
        {"not a connection class", connectRequest(7, "SimObject"), true},
        {"class not created remotely", connectRequest(7, "NetConnection"), true},
        {"unknown class", connectRequest(7, "NoSuchClassAnywhere"), true},
        {"connect while not allowed", connectRequest(7), false},
        {"challenge while not allowed", challengeRequest(7), false},
        {"truncated challenge", {NetInterface::ConnectChallengeRequest, 1, 2}, true},
        {"truncated connect request", {NetInterface::ConnectRequest, 7, 0, 0, 0, 1}, true},
        {"type 24", Datagram(24).u32(7).bytes(), true},
        {"type 28", Datagram(28).u32(7).bytes(), true},
        {"type 40", Datagram(40).u32(7).bytes(), true},
        {"type 254", Datagram(254).u32(7).bytes(), true},
        {"connection packet from a stranger", {0x01, 0xFF, 0xFF, 0xFF}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set anew for every case, so a refusal caused by an earlier false cannot hide a wrong
        // answer in a later case.
        mNet.setAllowsConnections(c.allow);
        mPeer.sendTo(mPort, c.bytes);
        EXPECT_FALSE(mPeer.receive(100).has_value());
        EXPECT_EQ(NetConnection::lookupByAddress(mPeerAddress), nullptr);
        EXPECT_EQ(connectionCount(), 0u);
    }
    EXPECT_TRUE(handshakeHookLog().empty());
    // Shows that the unused even types were dropped and not handed on as queries, which the
    // absence of a reply alone would not prove.
    EXPECT_TRUE(mNet.types.empty());
}

TEST_F(NetInterfaces, RefusedConnectDataIsRejectedWithTheText)
{
    std::uint32_t key[4];
    // With the right key and a known class the server goes on to read the connection's own data. A
    // refusal at that point is answered with a text, unlike the refusals that come before it.
    mNet.computeConnectKey(mPeerAddress, 9, key);
    Datagram datagram(NetInterface::ConnectRequest);
    datagram.u32(9).u32(key[0]).u32(key[1]).u32(key[2]).u32(key[3]).text("HandshakeTestConnection");
    // Written by hand in place of packConnectRequest: first the class group, 0, then a check value
    // that does not match.
    datagram.u32(0).u32(0x1234); // a class check value of another build
    mPeer.sendTo(mPort, datagram.bytes());
    auto reply = mPeer.receive();
    ASSERT_TRUE(reply.has_value());
    Reader reader(*reply);
    EXPECT_EQ(reader.type(), NetInterface::ConnectReject);
    EXPECT_EQ(reader.u32(), 9u);
    EXPECT_EQ(reader.text(), "CHR_INVALID");
    // The connection set up to read the request must not stay on the list after the reject.
    EXPECT_EQ(connectionCount(), 0u);
}

TEST_F(NetInterfaces, QueryTypesGoToTheInfoHandler)
{
    for (const std::uint8_t type : {0, 2, 22})
        mPeer.sendTo(mPort, Datagram(type).u32(0).bytes());
    // Waiting for the count first lets all three datagrams arrive. The exact comparison after it
    // then checks both the types and their order.
    ASSERT_TRUE(nettest::pumpUntil([&] { return mNet.types.size() == 3; }));
    EXPECT_EQ(mNet.types, (std::vector<std::uint8_t>{0, 2, 22}));
}

TEST_F(NetInterfaces, ClientCompletesTheHandshake)
{
    test::LogCapture log;
    std::uint32_t sequence = 0;
    HandshakeTestConnection* client = startClient(&sequence);
    // Until it is accepted, a client connection is held in the interface's pending list, and it
    // leaves that list when the handshake ends either way.
    EXPECT_EQ(mNet.getPendingConnectionCount(), 1u);
    EXPECT_EQ(client->getConnectState(), NetConnection::AwaitingChallengeResponse);
    EXPECT_TRUE(client->isConnectionToServer());

    // An accept before the challenge response is ignored.
    mPeer.sendTo(mPort, Datagram(NetInterface::ConnectAccept).u32(sequence).bytes());
    // A response for another sequence is ignored.
    mPeer.sendTo(mPort, Datagram(NetInterface::ConnectChallengeResponse)
                            .u32(sequence + 1)
                            .u32(1)
                            .u32(2)
                            .u32(3)
                            .u32(4)
                            .bytes());
    // Had either datagram been acted on, a connect request would have come back or the state would
    // have moved on.
    EXPECT_FALSE(mPeer.receive(100).has_value());
    EXPECT_EQ(client->getConnectState(), NetConnection::AwaitingChallengeResponse);

    // Four different words, so that a swapped or repeated word in the echoed key would show.
    mPeer.sendTo(mPort, Datagram(NetInterface::ConnectChallengeResponse)
                            .u32(sequence)
                            .u32(11)
                            .u32(22)
                            .u32(33)
                            .u32(44)
                            .bytes());
    auto request = mPeer.receive();
    ASSERT_TRUE(request.has_value());
    Reader reader(*request);
    EXPECT_EQ(reader.type(), NetInterface::ConnectRequest);
    EXPECT_EQ(reader.u32(), sequence);
    for (const std::uint32_t word : {11u, 22u, 33u, 44u})
        EXPECT_EQ(reader.u32(), word);
    EXPECT_EQ(reader.text(), "HandshakeTestConnection");
    EXPECT_EQ(reader.u32(), 0u); // the class group, then its check value
    // Checked after the reads, so a request that ended too early is caught even if the values read
    // happened to match.
    EXPECT_FALSE(reader.failed());
    EXPECT_TRUE(log.contains("Adding a pending connection"));
    EXPECT_TRUE(log.contains("Sending Connect challenge Request"));
    EXPECT_TRUE(log.contains("Got Connect challenge Response from " + nettest::addressText(mPeer.port())));
    EXPECT_TRUE(log.contains("Sending Connect Request"));

    mPeer.sendTo(mPort, Datagram(NetInterface::ConnectAccept).u32(sequence).bytes());
    ASSERT_TRUE(nettest::pumpUntil([&] { return client->isEstablished(); }));
    EXPECT_EQ(handshakeHookLog(), std::vector<std::string>{"established client"});
    EXPECT_EQ(mNet.getPendingConnectionCount(), 0u);
    EXPECT_TRUE(client->isNetworkConnection());
    EXPECT_EQ(NetConnection::lookupByAddress(mPeerAddress), client);
    EXPECT_EQ(test::callMethod(client, {"getAddress"}), nettest::addressText(mPeer.port()));

    // A disconnect with another sequence leaves it alone; the right one ends it.
    const SimObjectId id = client->getId();
    mPeer.sendTo(mPort, Datagram(NetInterface::Disconnect).u32(sequence + 1).text("nope").bytes());
    mPeer.sendTo(mPort, Datagram(NetInterface::Disconnect).u32(sequence).text("bye").bytes());
    // The wrong sequence was sent first. Had it been obeyed, the hook log below would read
    // "disconnected nope" instead of "disconnected bye".
    ASSERT_TRUE(nettest::pumpUntil([&] { return Sim::lookupObjectById(id) == nullptr; }));
    EXPECT_EQ(handshakeHookLog(), (std::vector<std::string>{"established client", "disconnected bye"}));
    EXPECT_EQ(NetConnection::lookupByAddress(mPeerAddress), nullptr);
    // The peer ended it: nothing goes back.
    EXPECT_FALSE(mPeer.receive(100).has_value());
}

TEST_F(NetInterfaces, RemovingAnEstablishedConnectionTellsThePeer)
{
    // The client side, deleted as a quitting program deletes it.
    std::uint32_t sequence = 0;
    HandshakeTestConnection* client = establishClient(&sequence);
    ASSERT_NE(client, nullptr);
    test::LogCapture log;
    // Deleting an established connection is what sends the disconnect. It carries the handshake
    // sequence, by which the other side knows which connection is meant.
    client->deleteObject();
    auto goodbye = mPeer.receive();
    ASSERT_TRUE(goodbye.has_value());
    Reader reader(*goodbye);
    EXPECT_EQ(reader.type(), NetInterface::Disconnect);
    EXPECT_EQ(reader.u32(), sequence);
    EXPECT_TRUE(log.contains("Issuing Disconnect packet."));

    // The server side, and a pending connection (which tells nothing).
    mPeer.sendTo(mPort, connectRequest(321));
    // The peer can now connect as a client from the same address, because the deleted client
    // connection no longer occupies it.
    ASSERT_TRUE(mPeer.receive().has_value());
    NetConnection* server = NetConnection::lookupByAddress(mPeerAddress);
    ASSERT_NE(server, nullptr);
    server->deleteObject();
    auto dropped = mPeer.receive();
    ASSERT_TRUE(dropped.has_value());
    Reader serverReader(*dropped);
    EXPECT_EQ(serverReader.type(), NetInterface::Disconnect);
    EXPECT_EQ(serverReader.u32(), 321u);
    // startClient has already taken the challenge request off the socket, so anything received
    // after this could only be a goodbye.
    startClient(&sequence)->deleteObject();
    EXPECT_FALSE(mPeer.receive(100).has_value());
}

TEST_F(NetInterfaces, ClientRejectedInEitherState)
{
    // The first round rejects the client while it waits for the challenge response, the second
    // after it has sent its connect request.
    for (const bool afterResponse : {false, true})
    {
        handshakeHookLog().clear();
        std::uint32_t sequence = 0;
        HandshakeTestConnection* client = startClient(&sequence);
        // The reject deletes the client, so from here on the test watches the id and leaves the
        // pointer alone.
        const SimObjectId id = client->getId();
        if (afterResponse)
        {
            mPeer.sendTo(mPort, Datagram(NetInterface::ConnectChallengeResponse)
                                    .u32(sequence)
                                    .u32(1)
                                    .u32(2)
                                    .u32(3)
                                    .u32(4)
                                    .bytes());
            // Receiving the connect request proves the client has moved to the second state before
            // the reject is sent.
            ASSERT_TRUE(mPeer.receive().has_value());
        }
        mPeer.sendTo(mPort, Datagram(NetInterface::ConnectReject).u32(sequence).text("Server full").bytes());
        ASSERT_TRUE(nettest::pumpUntil([&] { return Sim::lookupObjectById(id) == nullptr; }));
        EXPECT_EQ(handshakeHookLog(), std::vector<std::string>{"rejected Server full"});
        EXPECT_EQ(mNet.getPendingConnectionCount(), 0u);
    }
}

TEST_F(NetInterfaces, SilentServerGetsFiveRequestsPerStageThenTimesOut)
{
    std::uint32_t sequence = 0;
    HandshakeTestConnection* client = startClient(&sequence);
    const SimObjectId id = client->getId();
    // Starts at one because startClient has already received the first request.
    std::uint32_t requests = 1;
    // Each round moves 3200 milliseconds in two halves: 1600 is too soon for a resend and 3200 is
    // enough. Rounds one to four bring requests two to five, and the next one due ends the attempt
    // and deletes the client. The limit of 10 stops the loop if that never happens.
    for (std::int32_t pass = 0; pass < 10 && Sim::lookupObjectById(id); ++pass)
    {
        // Not yet due: a pass right after a send resends nothing.
        passTime(1600);
        EXPECT_FALSE(mPeer.receive(20).has_value());
        passTime(1600);
        if (mPeer.receive(200).has_value())
            ++requests;
    }
    EXPECT_EQ(requests, 5u);
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
    EXPECT_EQ(handshakeHookLog(), std::vector<std::string>{"attempt timed out"});
    EXPECT_EQ(mNet.getPendingConnectionCount(), 0u);
}

TEST_F(NetInterfaces, QuietConnectionIsPingedFifteenTimesThenTimesOut)
{
    std::uint32_t sequence = 0;
    HandshakeTestConnection* client = establishClient(&sequence);
    ASSERT_NE(client, nullptr);
    const SimObjectId id = client->getId();

    std::uint32_t pings = 0;
    // The peer never answers, so pings go unacknowledged until the connection gives up. At most
    // one datagram is counted per round, so 15 pings need at least 15 of the 20 rounds, and the
    // loop ends early once the connection is gone.
    for (std::int32_t pass = 0; pass < 20 && Sim::lookupObjectById(id); ++pass)
    {
        passTime(4600);
        if (auto datagram = mPeer.receive(100))
        {
            EXPECT_EQ((*datagram)[0] & 1, 1); // a connection packet
            ++pings;
        }
    }
    EXPECT_EQ(pings, 15u);
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
    EXPECT_EQ(handshakeHookLog(), (std::vector<std::string>{"established client", "timed out"}));
}

TEST_F(NetInterfaces, DeletedPendingConnectionLeavesTheList)
{
    std::uint32_t sequence = 0;
    HandshakeTestConnection* client = startClient(&sequence);
    client->deleteObject();
    EXPECT_EQ(mNet.getPendingConnectionCount(), 0u);
    // Well past the time a resend falls due, so an entry left behind in the pending list would be
    // visited here after its object was deleted.
    passTime(10000);
    EXPECT_TRUE(handshakeHookLog().empty());
}

TEST_F(NetInterfaces, ConnectRefusesABadAddress)
{
    test::LogCapture log;
    auto* client = new HandshakeTestConnection();
    ASSERT_TRUE(client->addToSim());
    // The port, 99999, is beyond the highest UDP port, 65535, so the address is turned down before
    // anything is sent or put on the pending list.
    EXPECT_FALSE(client->connect("IP:127.0.0.1:99999"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "NetConnection::connect: invalid address - IP:127.0.0.1:99999"));
    EXPECT_EQ(mNet.getPendingConnectionCount(), 0u);
    // A failed connect does not delete the connection, so the caller still has to.
    client->deleteObject();
}

TEST_F(NetInterfaces, AllowConnectionsScriptFunction)
{
    const struct
    {
        const char* script;
        bool allowed;
    } cases[] = {
        {"allowConnections(false);", false},
        {"allowConnections(true);", true},
        {"allowConnections();", false},
        {"allowConnections(1);", true},
    };
    for (const auto& c : cases)
    {
        Con::evaluateText(c.script);
        EXPECT_EQ(mNet.doesAllowConnections(), c.allowed) << c.script;
    }

    // The engine interface's twin, guarded until start-up is complete.
    const test::FunctionExport<void(bool)> exported("fnallowConnections");
    ASSERT_NE(exported, nullptr);
    {
        test::LogCapture log;
        exported(false);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling allowConnections"));
        // Still true: the guarded call only logged the error and did not carry out the false it
        // was given.
        EXPECT_TRUE(mNet.doesAllowConnections());
    }
    EngineAPI::setEngineInitialized(true);
    exported(false);
    EXPECT_FALSE(mNet.doesAllowConnections());
    exported(true);
    EXPECT_TRUE(mNet.doesAllowConnections());
    // The flag is global to the process, so it is put back for the tests that follow.
    EngineAPI::setEngineInitialized(false);
}

TEST_F(NetInterfaces, ConnectKeysReplayFromAJournal)
{
    test::MountedFolder folder("netjournal");
    const std::string path = folder.path("keys.jrn");
    const NetAddress address = nettest::loopback(4000);

    std::uint32_t recorded[4];
    // The fixture's connections lock the journal, as they would a program's.
    Journal::undoDisableForTests();
    {
        // The interface is built before recording starts, so its random key data has to be drawn
        // inside computeConnectKey for the journal to hold it.
        DemoNetInterface net;
        Journal::Record(path.c_str());
        ASSERT_TRUE(Journal::IsRecording());
        net.computeConnectKey(address, 5, recorded);
        Journal::Stop();
    }
    std::uint32_t replayed[4];
    {
        // A new interface has no key data yet, so it must draw some while the journal plays and
        // receives the recorded bytes instead of fresh ones. Address and sequence are the same as
        // before, hence the same key.
        DemoNetInterface net;
        Journal::Play(path.c_str());
        ASSERT_TRUE(Journal::IsPlaying());
        net.computeConnectKey(address, 5, replayed);
        Journal::Stop();
    }
    EXPECT_EQ(std::vector<std::uint32_t>(replayed, replayed + 4),
              std::vector<std::uint32_t>(recorded, recorded + 4));

    // Without a journal each run draws its own key data.
    std::uint32_t fresh[4];
    {
        DemoNetInterface net;
        net.computeConnectKey(address, 5, fresh);
    }
    EXPECT_NE(std::vector<std::uint32_t>(fresh, fresh + 4),
              std::vector<std::uint32_t>(recorded, recorded + 4));
}

TEST_F(NetInterfaces, ClientsSendAGrowingSequenceForEachAttempt)
{
    std::vector<std::uint32_t> sequences;
    for (int i = 0; i < 4; ++i)
    {
        std::uint32_t sequence = 0;
        // Deleting the connection ends the attempt, so every round starts a new one and cannot
        // resend the sequence of the last.
        startClient(&sequence)->deleteObject();
        sequences.push_back(sequence);
    }
    // Not the virtual time, and each more than the last, as a server keeps
    // the connection of the highest sequence.
    const std::uint32_t now = Platform::getVirtualMilliseconds();
    for (std::size_t i = 0; i < sequences.size(); ++i)
    {
        // One unsigned comparison tests for distance on both sides of the clock. A sequence equal
        // to now gives 100000 and fails, now + 150000 gives 250000 and passes, and now - 150000
        // wraps round to a huge value and passes. Anything within 100000 of the clock fails.
        EXPECT_GT(sequences[i] - now + 100000u, 200000u) << sequences[i];
        if (i > 0)
        {
            EXPECT_GT(sequences[i], sequences[i - 1]);
        }
    }
}

TEST_F(NetInterfaces, SpoofedDisconnectsLeaveTheClientConnected)
{
    std::uint32_t sequence = 0;
    HandshakeTestConnection* client = establishClient(&sequence);
    ASSERT_NE(client, nullptr);
    const SimObjectId id = client->getId();

    // 30,000 disconnects from the server's own address, guessing sequences
    // near the clock and from zero up.
    const std::uint32_t now = Platform::getVirtualMilliseconds();
    // 60 batches of 250 guesses, two datagrams each, make the 30,000. The guess runs from 0 to
    // 14999, so one series covers now - 7500 to now + 7499 and the other 0 to 14999.
    for (std::uint32_t batch = 0; batch < 60 && Sim::lookupObjectById(id); ++batch)
    {
        for (std::uint32_t i = 0; i < 250; ++i)
        {
            const std::uint32_t guess = batch * 250 + i;
            mPeer.sendTo(mPort,
                         Datagram(NetInterface::Disconnect).u32(now - 7500 + guess).text("spoof").bytes());
            mPeer.sendTo(mPort, Datagram(NetInterface::Disconnect).u32(guess).text("spoof").bytes());
        }
        // Reading after every 500 datagrams keeps the socket's buffer from filling up. Otherwise
        // the system would drop part of the flood and the test would prove less.
        for (int i = 0; i < 20; ++i)
            Net::process();
    }
    EXPECT_NE(Sim::lookupObjectById(id), nullptr);
    EXPECT_EQ(handshakeHookLog(), std::vector<std::string>{"established client"});

    // The true sequence still ends the connection.
    mPeer.sendTo(mPort, Datagram(NetInterface::Disconnect).u32(sequence).text("bye").bytes());
    ASSERT_TRUE(nettest::pumpUntil([&] { return Sim::lookupObjectById(id) == nullptr; }));
}

TEST_F(NetInterfaces, ChallengeAnswersAndHandshakeLinesAreLimitedPerHost)
{
    test::LogCapture log;
    for (std::uint32_t i = 0; i < 40; ++i)
        mPeer.sendTo(mPort, challengeRequest(i));
    std::uint32_t answers = 0;
    // Collects replies until a wait passes with none, since how many come is the very thing being
    // measured.
    while (mPeer.receive(150).has_value())
        ++answers;
    EXPECT_EQ(answers, NetInterface::ChallengeRepliesPerWindow);
    EXPECT_EQ(countLines(log, "Got Connect challenge Request"), 1u);

    // A new window, a new budget; the line tells what it held back.
    Platform::advanceTime(NetInterface::ChallengeReplyWindow + 1);
    mPeer.sendTo(mPort, challengeRequest(99));
    ASSERT_TRUE(mPeer.receive().has_value());
    // Of the 40 requests in the first window one was printed, so the first line of the new window
    // reports the other 39.
    EXPECT_EQ(countLines(log, "Got Connect challenge Request", "(and 39 more not shown)"), 1u);

    // Connect requests, with a key or without, print as sparingly.
    for (std::uint32_t i = 0; i < 20; ++i)
        mPeer.sendTo(mPort, Datagram(NetInterface::ConnectRequest).u32(i).bytes());
    mPeer.sendTo(mPort, connectRequest(500));
    // The twenty requests without a key get no reply, so this one belongs to the request with
    // sequence 500.
    ASSERT_TRUE(mPeer.receive().has_value());
    EXPECT_EQ(countLines(log, "Got Connect Request"), 1u);
    ASSERT_NE(NetConnection::lookupByAddress(mPeerAddress), nullptr);
    NetConnection::lookupByAddress(mPeerAddress)->deleteObject();
}

// Any peer can send challenge responses to a listening server: 50,000 of
// them make a line naming the sender, not a line each, and the next
// window's line tells how many were held back.
TEST_F(NetInterfaces, AFloodOfChallengeResponsesMakesAFewLinesNamingTheSender)
{
    // Starts the flood in a new window, so its first line is not held back on account of an
    // earlier one.
    Platform::advanceTime(NetInterface::ChallengeReplyWindow + 1);
    test::LogCapture log;
    // The type, a sequence and two words: 13 bytes no pending connection takes.
    const std::vector<std::uint8_t> response =
        Datagram(NetInterface::ConnectChallengeResponse).u32(7).u32(1).u32(2).bytes();
    ASSERT_EQ(response.size(), 13u);
    // 200 batches of 250 make the 50,000, with the socket read after each batch so that the flood
    // is not lost in a full buffer.
    for (std::uint32_t batch = 0; batch < 200; ++batch)
    {
        for (std::uint32_t i = 0; i < 250; ++i)
            mPeer.sendTo(mPort, response);
        for (int i = 0; i < 20; ++i)
            Net::process();
    }
    // A request behind them: its answer comes once everything before it was read.
    mPeer.sendTo(mPort, challengeRequest(1));
    ASSERT_TRUE(mPeer.receive().has_value());
    const std::uint32_t lines = countLines(log, "Got Connect challenge Response");
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, 3u);
    // The same count with the sender's address in the prefix means that every printed line names
    // the sender.
    EXPECT_EQ(countLines(log, "Got Connect challenge Response from " + nettest::addressText(mPeer.port())),
              lines);

    Platform::advanceTime(NetInterface::ChallengeReplyWindow + 1);
    mPeer.sendTo(mPort, response);
    ASSERT_TRUE(
        nettest::pumpUntil([&] { return countLines(log, "Got Connect challenge Response") > lines; }));
    // The number itself is left open, because UDP may drop some of the flood even on the loopback
    // address.
    EXPECT_EQ(countLines(log, "Got Connect challenge Response", "more not shown)"), 1u)
        << "the held-back count";
    EXPECT_EQ(mNet.getPendingConnectionCount(), 0u);
    EXPECT_EQ(connectionCount(), 0u);
}

TEST_F(NetInterfaces, ConnectionsAreCappedPerHostAndInAll)
{
    struct Case
    {
        const char* what;
        std::int32_t perAddress;
        std::int32_t total;
        std::uint32_t accepted;
    };
    // Each case puts the other limit out of reach of five peers. With 3 per host and 64 in all,
    // the first three are accepted and two refused; with 16 per host and 2 in all, two are
    // accepted and three refused.
    const Case cases[] = {{"per host", 3, 64, 3}, {"in all", 16, 2, 2}};
    // The limits are static and outlive the interface, so they are saved here and restored after
    // the loop.
    const std::int32_t savedPerAddress = NetInterface::smMaxConnectionsPerAddress;
    const std::int32_t savedTotal = NetInterface::smMaxConnections;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NetInterface::smMaxConnectionsPerAddress = c.perAddress;
        NetInterface::smMaxConnections = c.total;
        Platform::advanceTime(1001); // a new window for the refusal line
        test::LogCapture log;
        std::vector<std::unique_ptr<nettest::PeerSocket>> peers;
        std::uint32_t accepted = 0;
        std::uint32_t refused = 0;
        for (std::uint32_t i = 0; i < 5; ++i)
        {
            peers.push_back(std::make_unique<nettest::PeerSocket>());
            nettest::PeerSocket& peer = *peers.back();
            std::uint32_t key[4];
            // The key is made for this peer's own port, so a refusal can come only from the cap
            // and not from a wrong key.
            mNet.computeConnectKey(nettest::loopback(peer.port()), 40 + i, key);
            Datagram datagram(NetInterface::ConnectRequest);
            datagram.u32(40 + i).u32(key[0]).u32(key[1]).u32(key[2]).u32(key[3]).text(
                "HandshakeTestConnection");
            HandshakeTestConnection packer;
            packer.packConnectRequest(datagram.stream());
            peer.sendTo(mPort, datagram.bytes());
            auto reply = peer.receive();
            ASSERT_TRUE(reply.has_value());
            Reader reader(*reply);
            const std::uint8_t type = reader.type();
            EXPECT_EQ(reader.u32(), 40 + i);
            if (type == NetInterface::ConnectAccept)
                ++accepted;
            else if (type == NetInterface::ConnectReject && reader.text() == "CR_SERVERFULL")
                ++refused;
        }
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(refused, 5 - c.accepted);
        EXPECT_EQ(connectionCount(), c.accepted);
        // One line covers all refusals of the case, as they fall into the same window.
        EXPECT_EQ(countLines(log, "Refused a connection from IP:127.0.0.1:"), 1u);
        // Takes the head of the list each time, because deleting a connection unlinks it and
        // stepping on from it would read a deleted object. The next case then starts from zero
        // connections.
        while (NetConnection* walk = NetConnection::getConnectionList())
            walk->deleteObject();
    }
    NetInterface::smMaxConnectionsPerAddress = savedPerAddress;
    NetInterface::smMaxConnections = savedTotal;
}

TEST_F(NetInterfaces, PacketPassesServeEachSideOfALocalPair)
{
    auto* client = new HandshakeTestConnection();
    ASSERT_TRUE(client->addToSim());
    ASSERT_STREQ(client->connectLocal(), "");
    NetConnection* server = client->getRemoteConnection();
    // This mark decides which pass serves a connection: sendClientPackets takes those that lead to
    // a server, sendServerPackets the others. The far end stays unmarked.
    client->setIsConnectionToServer();
    Platform::advanceTime(2000);

    // Only the change in the sequence numbers matters, so the test does not depend on what
    // connecting has already sent.
    const std::uint32_t clientSent = client->getLastSendSequence();
    const std::uint32_t serverSent = server->getLastSendSequence();
    mNet.sendClientPackets();
    EXPECT_EQ(client->getLastSendSequence(), clientSent + 1);
    EXPECT_EQ(server->getLastSendSequence(), serverSent);
    mNet.sendServerPackets();
    EXPECT_EQ(server->getLastSendSequence(), serverSent + 1);
    EXPECT_EQ(client->getLastSendSequence(), clientSent + 1);
    client->deleteObject();
    // Each end of a local pair is an object of its own and has to be deleted separately.
    server->deleteObject();
}

// Uses no fixture, since the fixture would create an interface.
TEST(NetInterfaceAbsent, ConnectNeedsAnInterface)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    ASSERT_EQ(NetInterface::get(), nullptr);
    test::LogCapture log;
    auto* client = new HandshakeTestConnection();
    ASSERT_TRUE(client->addToSim());
    // The address is well formed, so the missing interface is the only thing that can make this
    // fail.
    EXPECT_FALSE(client->connect("IP:127.0.0.1:28000"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "NetConnection::connect - no network interface"));
    EXPECT_EQ(client->getConnectState(), NetConnection::NotConnected);
    client->deleteObject();
}
