#include "sim/remoteCommandEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameConnection.h"
#include "sim/connectionStringTable.h"
#include "support/logCapture.h"

namespace
{
class RemoteCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mClient = new GameConnection();
        ASSERT_TRUE(mClient->addToSim());
        ASSERT_STREQ(mClient->connectLocal(), "");
        mServer = mClient->getRemoteConnection();
    }
    void TearDown() override
    {
        if (mClient)
            mClient->deleteObject();
        mServer->deleteObject();
        NetConnection::setLastErrorText("%s", "");
    }

    void pump(std::int32_t rounds)
    {
        for (std::int32_t i = 0; i < rounds; ++i)
        {
            Platform::advanceTime(8);
            Sim::advanceTime(8);
            mClient->trySendPacket();
            mServer->trySendPacket();
        }
    }

    static std::string var(const char* name) { return Con::getVariableText(name); }

    /// Reads one unguaranteed remote command, written by hand, on the server.
    void readHandMadeCommand(std::int32_t count, const char* const* args, std::int32_t argCount)
    {
        std::uint8_t buffer[512] = {};
        BitStream stream(buffer, sizeof(buffer));
        stream.writeFlag(true);
        stream.writeClassId(static_cast<std::uint32_t>(RemoteCommandEvent::sClassRep.getClassId(0)),
                            AbstractClassRep::NetEventKind, 0);
        stream.writeInt(count, RemoteCommandEvent::CountBits);
        for (std::int32_t i = 0; i < argCount; ++i)
            mClient->packArgString(&stream, args[i]);
        stream.writeFlag(false);
        stream.writeFlag(false);
        BitStream reader(buffer, sizeof(buffer));
        NetConnection::setLastErrorText("%s", "");
        mServer->readEventStream(&reader);
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    GameConnection* mClient = nullptr;
    NetConnection* mServer = nullptr;
};
} // namespace

TEST_F(RemoteCommands, GameConnectionPairIsEstablished)
{
    EXPECT_EQ(GameConnection::getConnectionToServer(), mClient);
    EXPECT_TRUE(mClient->isConnectionToServer());
    EXPECT_FALSE(mServer->isConnectionToServer());
    EXPECT_NE(mClient->getStringMap(), nullptr);
    EXPECT_NE(mServer->getStringMap(), nullptr);
    EXPECT_NE(dynamic_cast<GameConnection*>(mServer), nullptr);
    mClient->deleteObject();
    mClient = nullptr;
    EXPECT_EQ(GameConnection::getConnectionToServer(), nullptr);
}

TEST_F(RemoteCommands, CommandToServerRunsServerCmd)
{
    Con::evaluateText("function serverCmdRceMsg(%client, %text) { $rceClient = %client; $rceText = %text; }"
                      "commandToServer('RceMsg', \"hi\");");
    pump(20);
    EXPECT_EQ(var("$rceClient"), std::to_string(mServer->getId()));
    EXPECT_EQ(var("$rceText"), "hi");
}

TEST_F(RemoteCommands, CommandToClientExpandsTags)
{
    Con::evaluateText("function clientCmdRceShow(%a, %b, %c) { $rceA = %a; $rceB = %b; $rceC = %c; }");
    const std::string script = "commandToClient(" + std::to_string(mServer->getId()) +
                               ", addTaggedString(\"RceShow\"), addTaggedString(\"Hi %1, %2\"), \"Bob\", "
                               "addTaggedString(\"x\"), \"\", \"\");";
    Con::evaluateText(script.c_str());
    pump(20);
    const std::string a = var("$rceA");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a[0], NetStringTable::TagMarker);
    EXPECT_EQ(a.substr(a.find(' ') + 1), "Hi Bob, x");
    EXPECT_EQ(var("$rceB"), "Bob");
    const std::string c = var("$rceC");
    EXPECT_EQ(c.substr(c.find(' ') + 1), "x");
}

TEST_F(RemoteCommands, RefusesCommandsThatAreNoTag)
{
    test::LogCapture log;
    Con::evaluateText("commandToServer(\"Msg\");");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Remote Command Error - command must be a tag."));
}

TEST_F(RemoteCommands, BadReceivedCommandsRunNothing)
{
    Con::evaluateText("function serverCmdRceBad(%client) { $rceBadRan = 1; }");
    Con::setVariable("$rceBadRan", "0");
    const std::string longName(1100, 'n');
    const NetStringRef longTag(longName.c_str());
    mServer->getStringMap()->setRemoteString(3, longTag);
    mServer->getStringMap()->setRemoteString(4, NetStringRef("No\x1b[5mSuch"));
    mServer->getStringMap()->setRemoteString(5, NetStringRef("RceBad(); $rceBadRan = 1; //"));
    mServer->getStringMap()->setRemoteString(6, NetStringRef("Some::RceBad"));
    mServer->getStringMap()->setRemoteString(7, NetStringRef(""));

    struct Case
    {
        std::int32_t count;
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {21, {}, "Invalid packet. (too many command arguments)"},
        {1, {"RceBad"}, "Invalid packet. (remote command without a name)"},
        {0, {}, "Invalid packet. (remote command without a name)"},
        {1,
         {"\x01"
          "3"},
         "Invalid packet. (remote command name too long)"},
        {1,
         {"\x01"
          "4"},
         "Invalid packet. (remote command name)"},
        {1,
         {"\x01"
          "5"},
         "Invalid packet. (remote command name)"},
        {1,
         {"\x01"
          "6"},
         "Invalid packet. (remote command name)"},
        {1,
         {"\x01"
          "7"},
         "Invalid packet. (remote command name)"},
        // A slot the peer never taught expands to "<NULL>".
        {1,
         {"\x01"
          "9"},
         "Invalid packet. (remote command name)"},
    };
    test::LogCapture log;
    for (const Case& c : cases)
    {
        readHandMadeCommand(c.count, c.args.data(), static_cast<std::int32_t>(c.args.size()));
        EXPECT_STREQ(NetConnection::getLastErrorText(), c.error);
    }
    EXPECT_EQ(var("$rceBadRan"), "0");
    // Nothing the peer chose reached the log.
    for (const test::LoggedLine& line : log.lines())
        EXPECT_EQ(line.text.find('\x1b'), std::string::npos) << line.text;
}
