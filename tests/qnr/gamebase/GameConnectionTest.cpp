/*
 * Checks how a game connection is requested, accepted, refused, kept and dropped. Requests built
 * by hand go straight into the server's check, then whole connections run as a local pair in one
 * process, and then over sockets on 127.0.0.1. The fixture's script callbacks write what they are
 * told into console variables, and the tests read these to see which callback ran and with what
 * text. $reject and the server password steer the server's answer and outlast a single check, so
 * tests that set them clear them at the end.
 */
#include "qnr/gamebase/gameConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/dataBlock.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "platform/platformNet.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnectionEvents.h"
#include "qnr/gamebase/loopbackGame.h"
#include "sim/netInterface.h"
#include "sim/netInterfaceTestSupport.h"
#include "support/logCapture.h"

namespace
{
/// One request item after another, as a client writes them.
struct Request
{
    // The defaults describe a request that an open server accepts, so a test only spells out the
    // part it wants to be wrong.
    Request(const char* gameText = "Qel", std::uint32_t currentVersion = 12,
            std::uint32_t minimumVersion = 12, const char* passwordText = "", std::uint32_t argCount = 0,
            std::vector<std::string> argTexts = {})
        : game(gameText), current(currentVersion), minimum(minimumVersion), password(passwordText),
          count(argCount), args(std::move(argTexts))
    {
    }
    const char* game;
    std::uint32_t current;
    std::uint32_t minimum;
    const char* password;
    // The announced number of arguments is kept apart from the arguments themselves, so a request
    // can announce more than it holds.
    std::uint32_t count;
    std::vector<std::string> args;
    /// Bytes kept of the request; everything when negative.
    std::int32_t keepBytes = -1;
};

std::vector<std::uint8_t> buildRequest(const Request& request)
{
    std::vector<std::uint8_t> buffer(4096, 0);
    BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    // This connection is never registered; it only lends its base class part. The qualified call
    // writes just what NetConnection puts in front and skips GameConnection's own items, which are
    // then written below from the request.
    GameConnection packer;
    packer.NetConnection::packConnectRequest(&stream);
    // The order here is the wire order: game, current version, minimum version, password, argument
    // count, arguments. The server reads them in the same order, so an item moved here would be
    // taken for another one.
    stream.writeString(request.game);
    stream.write(request.current);
    stream.write(request.minimum);
    stream.writeString(request.password);
    stream.write(request.count);
    for (const std::string& arg : request.args)
        stream.writeString(arg.c_str());
    // A keepBytes of 0 is a real cut that leaves an empty request, which is why only negative
    // values mean everything.
    const std::uint32_t size =
        request.keepBytes >= 0 ? static_cast<std::uint32_t>(request.keepBytes) : stream.getPosition();
    buffer.resize(size);
    return buffer;
}

using test::variable;

class GameConnections : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The last error text is global, so it is cleared before and after each test. The text
        // goes through "%s" and is not itself the format.
        NetConnection::setLastErrorText("%s", "");
        // onConnectRequest notes the address with the first and the sixteenth argument, then
        // returns $reject: an empty text accepts, and any other text is the refusal. onDrop
        // appends, so two drops would read as "[a][b]" and a doubled callback cannot hide.
        Con::evaluateText(
            "function GameConnection::onConnectRequest(%this, %address, %a0, %a1, %a2, %a3, %a4, "
            "%a5, %a6, %a7, %a8, %a9, %a10, %a11, %a12, %a13, %a14, %a15) {"
            "  $requestSeen = %address SPC %a0 SPC %a15; return $reject; }\n"
            "function GameConnection::onConnect(%this, %a0) { $connectArg = %a0; }\n"
            "function GameConnection::onDrop(%this, %reason) { $dropped = $dropped @ \"[\" @ "
            "%reason @ \"]\"; }\n"
            "function GameConnection::onConnectRequestRejected(%this, %reason) { $rejected = "
            "%reason; }\n"
            "function GameConnection::onConnectionAccepted(%this) { $accepted++; }\n"
            "function GameConnection::setLagIcon(%this, %on) { $lag = $lag @ %on; }\n"
            "function GameConnection::onConnectionDropped(%this, %reason) { $lost = %reason; }\n");
        mClientGroup = dynamic_cast<SimGroup*>(Sim::lookupObject("ClientGroup"));
        ASSERT_NE(mClientGroup, nullptr);
    }
    void TearDown() override { NetConnection::setLastErrorText("%s", ""); }

    /// Runs the server side's check of a request; "" when accepted.
    static std::string accept(const Request& request, GameConnection& server)
    {
        std::vector<std::uint8_t> bytes = buildRequest(request);
        // The stream works on the bytes of the vector, which therefore has to live until the check
        // is done.
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        const char* error = "";
        return server.acceptConnectRequest(&stream, &error) ? std::string() : std::string(error);
    }

    /// A registered server-side connection, deleted with the fixture's kernel.
    static GameConnection& newServer()
    {
        auto* server = new GameConnection();
        EXPECT_TRUE(server->addToSim());
        // The root group takes the object, so tests never delete these servers themselves, and a
        // test may create as many as it likes.
        Sim::getRootGroup()->addObject(server);
        return *server;
    }

    // The pointer to the group is only borrowed from the kernel. The kernel is destroyed before
    // the engine, as members go in reverse order.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    SimGroup* mClientGroup = nullptr;
};
} // namespace

TEST_F(GameConnections, ConnectRequestChecks)
{
    std::vector<std::string> sixteen;
    std::vector<std::string> seventeen;
    // The first sixteen texts go into one list and the last, arg16, into the other. The insert
    // then puts the sixteen in front of it, so the longer list runs from arg0 to arg16.
    for (std::int32_t i = 0; i < 17; ++i)
        (i < 16 ? sixteen : seventeen).push_back("arg" + std::to_string(i));
    seventeen.insert(seventeen.begin(), sixteen.begin(), sixteen.end());

    struct Case
    {
        const char* name;
        Request request;
        const char* serverPassword;
        std::string expected;
    };
    // The server speaks version 12. A client whose current version is lower is too old, and one
    // whose minimum is higher is too new, so 13 with a minimum of 12 passes. The count of all bits
    // comes with no arguments at all, yet it is refused for the count and not as a request cut
    // short: the limit of sixteen is checked before any argument is read.
    const Case cases[] = {
        {"older client", {"Qel", 11, 11}, "", "CHR_PROTOCOL_LESS"},
        {"newer client", {"Qel", 13, 13}, "", "CHR_PROTOCOL_GREATER"},
        {"newer client that still speaks 12", {"Qel", 13, 12}, "", ""},
        {"another game", {"Elsewhere"}, "", "CHR_GAME"},
        {"no password for a closed server", {}, "secret", "CHR_PASSWORD"},
        {"password is exact", {"Qel", 12, 12, "Secret"}, "secret", "CHR_PASSWORD"},
        {"right password", {"Qel", 12, 12, "secret"}, "secret", ""},
        {"any password for an open server", {"Qel", 12, 12, "whatever"}, "", ""},
        {"seventeen arguments", {"Qel", 12, 12, "", 17, seventeen}, "", "CR_INVALID_ARGS"},
        {"a count of all bits", {"Qel", 12, 12, "", 0xFFFFFFFFu}, "", "CR_INVALID_ARGS"},
        {"sixteen arguments", {"Qel", 12, 12, "", 16, sixteen}, "", ""},
        {"arguments missing", {"Qel", 12, 12, "", 3, {"a"}}, "", "CHR_INVALID"},
    };
    for (const Case& c : cases)
    {
        Con::setVariableText("$pref::Server::Password", c.serverPassword);
        // Each row gets a new server, so a version or arguments stored by one row cannot satisfy
        // the checks of the next.
        GameConnection& server = newServer();
        EXPECT_EQ(accept(c.request, server), c.expected) << c.name;
        if (c.expected.empty())
        {
            // The version is the one both sides share, so it is 12 even for the client that
            // announced 13.
            EXPECT_EQ(server.getProtocolVersion(), 12u) << c.name;
        }
        if (c.expected == "CR_INVALID_ARGS")
        {
            EXPECT_EQ(server.getConnectArgCount(), 0u) << c.name;
        }
    }
    Con::setVariableText("$pref::Server::Password", "");

    // Sixteen arguments reach the script after the address.
    GameConnection& server = newServer();
    EXPECT_EQ(accept({"Qel", 12, 12, "", 16, sixteen}, server), "");
    EXPECT_EQ(server.getConnectArgCount(), 16u);
    // $requestSeen starts with the address, so everything up to the first space is cut off. What
    // remains is the first and the sixteenth argument, which shows that none was lost or shifted
    // on the way.
    EXPECT_EQ(variable("$requestSeen").substr(variable("$requestSeen").find(' ') + 1), "arg0 arg15");

    // The script's own text rejects.
    Con::setVariableText("$reject", "Server is full of goblins");
    EXPECT_EQ(accept({}, newServer()), "Server is full of goblins");
    Con::setVariableText("$reject", "");
}

TEST_F(GameConnections, RequestsCutShortAreInvalid)
{
    // The full request is one that would be accepted: an open server takes any password, and two
    // arguments are announced and present. Only the missing bytes can be the cause of a refusal.
    const Request full{"Qel", 12, 12, "pw", 2, {"one", "two"}};
    const std::uint32_t size = static_cast<std::uint32_t>(buildRequest(full).size());
    // The cuts run from no bytes at all up to size - 2 bytes, so the request breaks off inside
    // every item in turn.
    for (std::uint32_t keep = 0; keep + 1 < size; ++keep)
    {
        Request cut = full;
        cut.keepBytes = static_cast<std::int32_t>(keep);
        GameConnection& server = newServer();
        EXPECT_EQ(accept(cut, server), "CHR_INVALID") << keep;
        // Arguments read before the cut must not stay behind on the server, even where the first
        // one arrived whole.
        EXPECT_EQ(server.getConnectArgCount(), 0u) << keep;
    }
}

TEST_F(GameConnections, LocalConnectionJoinsTheClientGroupOrIsRejectedByScript)
{
    {
        // The pair is filled by hand here, because the client needs its arguments before it
        // connects. The block ends the pair's life before the refused connection below.
        test::GamePair pair;
        const char* args[] = {"Aria"};
        auto* client = new GameConnection();
        ASSERT_TRUE(client->addToSim());
        client->setConnectArgs(1, args);
        // connectLocal returns an empty text on success; the refused connection below gets "error"
        // instead. The whole handshake happens inside this call, so the variables can be read at
        // once.
        ASSERT_STREQ(client->connectLocal(), "");
        pair.client = client;
        pair.server = dynamic_cast<GameConnection*>(client->getRemoteConnection());
        ASSERT_NE(pair.server.getPointer(), nullptr);
        // The address of a local client is "local". The space at the end is the separator in front
        // of the sixteenth argument, which is empty.
        EXPECT_EQ(variable("$requestSeen"), "local Aria ");
        EXPECT_EQ(variable("$connectArg"), "Aria");
        EXPECT_EQ(variable("$accepted"), "1");
        EXPECT_TRUE(mClientGroup->isMember(pair.server.getPointer()));
        EXPECT_EQ(GameConnection::getServerConnection(), static_cast<std::int32_t>(client->getId()));

        // Deleting the client end takes the server end out of the client
        // list at once, with its onDrop.
        Con::setVariableText("$dropped", "");
        client->deleteObject();
        // No time is advanced between the deletion and these checks, so the server end has to be
        // gone when deleteObject returns.
        EXPECT_EQ(pair.server.getPointer(), nullptr);
        EXPECT_EQ(mClientGroup->size(), 0u);
        EXPECT_EQ(variable("$dropped"), "[]");
    }
    Con::setVariableText("$reject", "No room");
    Con::setVariableText("$dropped", "");
    auto* client = new GameConnection();
    ASSERT_TRUE(client->addToSim());
    // The script's reason does not come back through the return value. It reaches the client
    // through onConnectRequestRejected, which stores it in $rejected.
    EXPECT_STREQ(client->connectLocal(), "error");
    EXPECT_EQ(variable("$rejected"), "No room");
    EXPECT_EQ(mClientGroup->size(), 0u);
    // A refused request never made a client: nothing is dropped.
    EXPECT_EQ(variable("$dropped"), "");
    // A refused client is not deleted by the connection code, so the test still owns it.
    client->deleteObject();
    Con::setVariableText("$reject", "");
}

TEST_F(GameConnections, DropReasons)
{
    struct Case
    {
        const char* name;
        std::function<void(GameConnection*)> happen;
        const char* reason;
    };
    // The expected texts hold exactly one pair of brackets. As onDrop appends, a case that dropped
    // the server twice would fail even with the right reason.
    const Case cases[] = {
        {"untouched", [](GameConnection*) {}, "[]"},
        {"time-out", [](GameConnection* server) { server->onConnectionTimedOut(); }, "[TimedOut]"},
        {"packet error", [](GameConnection* server) { server->onConnectionError("bad"); }, "[Packet Error.]"},
        {"disconnect", [](GameConnection* server) { server->onDisconnectReceived("Bye now"); }, "[Bye now]"},
    };
    for (const Case& c : cases)
    {
        Con::setVariableText("$dropped", "");
        test::GamePair pair;
        ASSERT_TRUE(pair.connect());
        test::LogCapture log;
        c.happen(pair.server.getPointer());
        // Some of these events may already have deleted the server end. The pair's weak pointer
        // tells, and only a server that is still there is deleted here.
        if (pair.server.getPointer())
            pair.server->deleteObject();
        // Advancing the time lets events that were posted for later run before the variable is
        // read.
        Sim::advanceTime(1);
        EXPECT_EQ(variable("$dropped"), c.reason) << c.name;
    }
}

TEST_F(GameConnections, LagIconFollowsTheThreshold)
{
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    Con::setVariableInt("$pref::Net::LagThreshold", 200);
    Con::setVariableText("$lag", "");
    const std::uint32_t start = pair.client->getLastPacketTime();
    // This moves the clock to exactly 200 after the last packet. Equal to the threshold is not yet
    // lag; the one step that follows makes it 201 > 200.
    Sim::advanceTime(start + 200 - Sim::getCurrentTime());
    pair.client->updateLagState();
    EXPECT_EQ(variable("$lag"), "");
    Sim::advanceTime(1);
    // The second call finds the state unchanged and must not call the script again, so $lag is "1"
    // and not "11".
    pair.client->updateLagState();
    pair.client->updateLagState();
    EXPECT_EQ(variable("$lag"), "1");
    EXPECT_TRUE(pair.client->isLagging());
    // A delivered packet ends it.
    pair.step(12);
    pair.client->updateLagState();
    // The variable collects every change, so "10" reads as one start and one end of the lag.
    EXPECT_EQ(variable("$lag"), "10");
    Con::setVariableInt("$pref::Net::LagThreshold", 0);
}

// ---- Over 127.0.0.1 ----------------------------------------------------------------------

namespace
{
/// A client that announces other protocol versions than the game's.
class VersionedConnection : public GameConnection
{
public:
    static ConcreteClassRep<VersionedConnection> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    // It writes the same items in the same order as a normal request, with an empty password and
    // no arguments. Only the two version numbers are free to change.
    void packConnectRequest(BitStream* stream) override
    {
        NetConnection::packConnectRequest(stream);
        stream->writeString(GameString);
        stream->write(smCurrent);
        stream->write(smMinimum);
        stream->writeString("");
        stream->write(std::uint32_t(0));
    }
    // These are static so that a test can set them before it creates the client. They keep their
    // values between tests, so whoever changes them has to put 12 back.
    static inline std::uint32_t smCurrent = 12;
    static inline std::uint32_t smMinimum = 12;
};

ConcreteClassRep<VersionedConnection> VersionedConnection::sClassRep("VersionedConnection",
                                                                     "TypeVersionedConnection",
                                                                     &GameConnection::sClassRep);

/// A server and its client over 127.0.0.1.
class LoopbackHandshake : public GameConnections
{
protected:
    void SetUp() override
    {
        // The kernel and the callbacks must be ready before the loop opens its connections, so the
        // base class goes first. TearDown runs the other way round, so nothing on the network can
        // still call into a fixture that is being taken down.
        GameConnections::SetUp();
        mLoop.emplace();
        ASSERT_TRUE(mLoop->opened());
    }
    void TearDown() override
    {
        mLoop.reset();
        GameConnections::TearDown();
    }

    // Returns true as soon as the condition holds and false when the limit passes. The limit is
    // real time, so a test that waits for something that never comes ends after two seconds by
    // default.
    bool pumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(2000))
    {
        return mLoop->pumpUntil(done, limit);
    }

    GameConnection* startClient(const char* password)
    {
        // A function that returns a value cannot use ASSERT, so a failed start is only noted here
        // and the caller gets the null pointer.
        GameConnection* client = mLoop->startClient(password);
        EXPECT_NE(client, nullptr);
        return client;
    }

    // The optional delays the construction until SetUp, as a plain member would be built before
    // the callbacks exist.
    std::optional<test::LoopbackGame> mLoop;
};
} // namespace

TEST_F(LoopbackHandshake, ClientIsAcceptedAndJoinsTheClientGroup)
{
    // The client may be deleted while the loop is pumped, so it is held weakly and each condition
    // checks the pointer first.
    WeakRefPtr<GameConnection> client = startClient(nullptr);
    // The two ends finish at different moments. Both have to be ready, since the test goes on to
    // look at the server through the client group.
    ASSERT_TRUE(pumpUntil(
        [&] { return client.getPointer() && client->isEstablished() && mClientGroup->size() == 1; }));
    EXPECT_TRUE(client->isConnectionToServer());
    EXPECT_EQ(GameConnection::getConnectionToServer(), client.getPointer());
    auto* server = dynamic_cast<GameConnection*>(mClientGroup->at(0));
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(server->isNetworkConnection());
    EXPECT_EQ(server->getProtocolVersion(), 12u);
    // No arguments were sent, so only the two separating spaces follow the address.
    EXPECT_EQ(variable("$requestSeen"), mLoop->clientAddress() + "  ");

    // The server side leaves with its reason; the client hears it. The peer
    // is told before the script hears of the drop.
    Con::setVariableText("$dropped", "");
    server->setDisconnectReason("Closing time");
    {
        test::LogCapture log;
        // onDrop is replaced by a version that also echoes its reason. Its line then lands in the
        // same log as the connection's own message, and the order of the two can be compared.
        Con::evaluateText("function GameConnection::onDrop(%this, %reason) { echo(\"dropped \" @ %reason); "
                          "$dropped = $dropped @ \"[\" @ %reason @ \"]\"; }");
        server->deleteObject();
        std::vector<std::string> order;
        // Other lines may be logged in between, so only the two that matter are kept, in the order
        // they came.
        for (const auto& line : log.lines())
            if (line.text == "Issuing Disconnect packet." || line.text == "dropped Closing time")
                order.push_back(line.text);
        EXPECT_EQ(order, (std::vector<std::string>{"Issuing Disconnect packet.", "dropped Closing time"}));
    }
    EXPECT_EQ(variable("$dropped"), "[Closing time]");
    // The client end deletes itself once the disconnect has arrived; nothing in the test deletes
    // it.
    EXPECT_TRUE(pumpUntil([&] { return client.getPointer() == nullptr; }));
    EXPECT_EQ(variable("$lost"), "Closing time");
}

TEST_F(LoopbackHandshake, ProtocolVersionsDecide)
{
    struct Case
    {
        std::uint32_t current;
        std::uint32_t minimum;
        const char* rejected;
    };
    const Case cases[] = {{11, 11, "CHR_PROTOCOL_LESS"}, {13, 13, "CHR_PROTOCOL_GREATER"}, {13, 12, ""}};
    for (const Case& c : cases)
    {
        // The versions are read when the request is packed, so they are set before the client
        // connects.
        VersionedConnection::smCurrent = c.current;
        VersionedConnection::smMinimum = c.minimum;
        Con::setVariableText("$rejected", "");
        auto* made = new VersionedConnection();
        ASSERT_TRUE(made->addToSim());
        WeakRefPtr<GameConnection> client = made;
        ASSERT_TRUE(made->connect(mLoop->serverAddress().c_str()));
        // An empty text in the table means that this client is expected to get in.
        if (c.rejected[0])
        {
            EXPECT_TRUE(pumpUntil([&] { return variable("$rejected") != ""; })) << c.rejected;
            EXPECT_EQ(variable("$rejected"), c.rejected);
            EXPECT_EQ(mClientGroup->size(), 0u);
        }
        else
        {
            ASSERT_TRUE(pumpUntil([&] { return client.getPointer() && client->isEstablished(); }));
            ASSERT_EQ(mClientGroup->size(), 1u);
            // Both ends settle on 12, the highest version the server speaks, although the client's
            // current version is 13.
            EXPECT_EQ(dynamic_cast<GameConnection*>(mClientGroup->at(0))->getProtocolVersion(), 12u);
            EXPECT_EQ(client->getProtocolVersion(), 12u);
            // The server end is removed here, because the test counts the members of the client
            // group and a leftover would spoil a later count.
            mClientGroup->at(0)->deleteObject();
        }
        // The client may already be gone once its server end is deleted or the refusal has
        // arrived.
        if (client.getPointer())
            client->deleteObject();
    }
    VersionedConnection::smCurrent = 12;
    VersionedConnection::smMinimum = 12;
}

TEST_F(LoopbackHandshake, WrongPasswordAndScriptRefusalReachTheClient)
{
    struct Case
    {
        const char* password;
        const char* serverPassword;
        const char* scriptText;
        const char* expected;
    };
    // The first row fails at the password, before the script has a say. The second passes an open
    // server, where any password will do, and is then refused by the script's text, which has to
    // arrive unchanged.
    const Case cases[] = {{"", "letmein", "", "CHR_PASSWORD"}, {"x", "", "Go away", "Go away"}};
    for (const Case& c : cases)
    {
        Con::setVariableText("$pref::Server::Password", c.serverPassword);
        Con::setVariableText("$reject", c.scriptText);
        Con::setVariableText("$rejected", "");
        WeakRefPtr<GameConnection> client = startClient(c.password);
        EXPECT_TRUE(pumpUntil([&] { return variable("$rejected") != ""; })) << c.expected;
        EXPECT_EQ(variable("$rejected"), c.expected);
        EXPECT_EQ(mClientGroup->size(), 0u);
        if (client.getPointer())
            client->deleteObject();
    }
    Con::setVariableText("$pref::Server::Password", "");
    Con::setVariableText("$reject", "");
}

namespace
{
/// A datablock that counts how often the server packs it.
class WindowData : public SimDataBlock
{
public:
    static ConcreteClassRep<WindowData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    // The counter is shared by all blocks, and packing happens only on the server side, so it
    // tells how many blocks have been put on the wire.
    void packData(BitStream* stream) override
    {
        ++smPacks;
        stream->write(value);
    }
    void unpackData(BitStream* stream) override { (void)stream->read(&value); }
    std::int32_t value = 0;
    static inline std::int32_t smPacks = 0;
};
ConcreteClassRep<WindowData> WindowData::sClassRep("WindowData", "TypeWindowData", &SimDataBlock::sClassRep,
                                                   "", nullptr, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::DataBlockKind);
} // namespace

TEST_F(LoopbackHandshake, DataBlockDownloadKeepsSixteenEventsInFlight)
{
    // Blocks are counted as the client gets them, and $last keeps the newest index.
    // onDataBlocksDone appends its sequence with that index, so the text shows both how often a
    // download ended and whether it ended after the last block.
    Con::evaluateText("function onDataBlockObjectReceived(%index, %total) { $received++; $last = %index; }\n"
                      "function GameConnection::onDataBlocksDone(%this, %seq) { $done = $done @ %seq @ "
                      "\"@\" @ $last @ \" \"; }\n");
    Con::setVariableText("$received", "0");
    Con::setVariableText("$done", "");
    for (std::int32_t i = 0; i < 40; ++i)
    {
        auto* dataBlock = new WindowData();
        dataBlock->value = i;
        ASSERT_TRUE(dataBlock->assignId());
        ASSERT_TRUE(dataBlock->addToSim());
    }
    WeakRefPtr<GameConnection> client = startClient(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return client.getPointer() && mClientGroup->size() == 1; }));
    auto* server = dynamic_cast<GameConnection*>(mClientGroup->at(0));
    ASSERT_NE(server, nullptr);

    mLoop->setSendPackets(true);
    WindowData::smPacks = 0;
    // The 1 is the sequence of this download. It comes back in onDataBlocksDone and marks which
    // download a delivery belongs to.
    server->transmitDataBlocks(1);
    std::int32_t mostInFlight = 0;
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            // Server and client share this process, so blocks packed minus blocks received is the
            // number still on the way. The largest difference over all passes must be exactly 16:
            // more would break the window and fewer would leave it unused.
            mostInFlight = std::max(mostInFlight, WindowData::smPacks - Con::getVariableInt("$received"));
            return variable("$done") != "";
        }));
    EXPECT_EQ(mostInFlight, 16);
    // Forty blocks were packed forty times, so none was sent twice. The indices start at 0, which
    // makes 39 the last one in "1@39 ".
    EXPECT_EQ(WindowData::smPacks, 40);
    EXPECT_EQ(variable("$received"), "40");
    EXPECT_EQ(variable("$done"), "1@39 ");

    // Nothing changed: the next download is the done message alone.
    WindowData::smPacks = 0;
    server->transmitDataBlocks(2);
    // $last still holds 39 from the first download, as no further block arrives to change it.
    ASSERT_TRUE(pumpUntil([&] { return variable("$done") == "1@39 2@39 "; }));
    EXPECT_EQ(WindowData::smPacks, 0);

    // A delivery of the older download queues nothing more.
    SimDataBlockEvent stale(dynamic_cast<SimDataBlock*>(Sim::getDataBlockGroup()->at(0)), 0, 40, 1);
    stale.notifyDelivered(server, true);
    // The condition never holds, so this simply pumps for 100 milliseconds. Anything queued by
    // mistake gets the time to be packed before the counts are checked.
    pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(WindowData::smPacks, 0);
    EXPECT_EQ(variable("$done"), "1@39 2@39 ");
    client->deleteObject();
}

TEST_F(GameConnections, ListClassIdsPrintsTheNetworkedClasses)
{
    GameConnection& connection = newServer();
    test::LogCapture log;
    connection.listClassIDs();
    // The listing has two header lines and at least one class. This has to be an ASSERT, as the
    // next checks index into the lines.
    ASSERT_GE(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].text, "--------------- Class ID Listing ----------------");
    EXPECT_EQ(log.lines()[1].text, " id    |   name");
    char line[64];
    // The id depends on which classes are registered, so it is asked for at run time. The format
    // fills it up to seven digits: an id of 5 would read "0000005| GameBase".
    std::snprintf(line, sizeof(line), "%7.7d| GameBase",
                  GameBase::sClassRep.getClassId(connection.getClassGroup()));
    EXPECT_TRUE(log.contains(line));
    // GameConnection is registered as a class too, but it is not one of those sent as ghosts, so
    // it must not turn up under id 0.
    EXPECT_FALSE(log.contains("0000000| GameConnection"));
}
