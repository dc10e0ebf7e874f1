// The engine interface of connections, net objects and net events, the
// packed form of command arguments, the traffic statistics and the
// connection reference type.
#include <gtest/gtest.h>

#include <string>

#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameConnection.h"
#include "sim/connectionMessageEvent.h"
#include "sim/connectionStringTable.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"
#include "sim/remoteCommandEvent.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
class NetConnectionExports : public ::testing::Test
{
protected:
    // The flag is process-wide. Left on, it would let the guarded exports through in a later test
    // that expects them to refuse.
    void TearDown() override { EngineAPI::setEngineInitialized(false); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};

using ConnectionInt = test::MethodExport<std::int32_t(NetConnection*)>;
using ConnectionIntArg = test::MethodExport<std::int32_t(NetConnection*, std::int32_t)>;
using ObjectInt = test::MethodExport<std::int32_t(NetObject*)>;
} // namespace

// An exported function called before the engine is initialized must return 0 and log an error
// under its script name, even though the object passed is valid. The same functions are called
// again with the flag on to show real results.
TEST_F(NetConnectionExports, GuardedExportsRefuseBeforeStartUp)
{
    auto* connection = new NetConnection();
    ASSERT_TRUE(connection->addToSim());
    auto* object = new NetObject();
    ASSERT_TRUE(object->addToSim());

    struct Case
    {
        const char* binding;
        const char* name;
    };
    const Case cases[] = {
        {"fnNetConnection_getGhostsActive", "NetConnection::getGhostsActive"},
        {"fnNetConnection_getPing", "NetConnection::getPing"},
        {"fnNetConnection_resolveGhostID", "NetConnection::resolveGhostID"},
        {"fnNetObject_getGhostID", "NetObject::getGhostID"},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(test::exportedFunction<void*>(c.binding), nullptr) << c.binding;
        test::LogCapture log;
        // A value that no outcome produces, so that the 0 checked below must have come from the
        // call.
        std::int32_t result = -7;
        // The export is looked up by name and called with the signature given here. The compiler
        // cannot check that match, so the right alias has to be chosen for each name.
        if (std::string(c.binding) == "fnNetConnection_resolveGhostID")
            result = ConnectionIntArg(c.binding)(connection, 3);
        else if (std::string(c.binding) == "fnNetObject_getGhostID")
            result = ObjectInt(c.binding)(object);
        else
            result = ConnectionInt(c.binding)(connection);
        EXPECT_EQ(result, 0) << c.binding;
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error,
                         (std::string("EngineAPI: Engine not initialized when calling ") + c.name).c_str()))
            << c.binding;
    }

    EngineAPI::setEngineInitialized(true);
    // An object that is not a ghost answers -1, which tells a real answer apart from the 0 of a
    // refused call.
    EXPECT_EQ(ObjectInt("fnNetObject_getGhostID")(object), -1);
    EXPECT_EQ(ConnectionInt("fnNetConnection_getGhostsActive")(connection), 0);
    // An id that resolves to no ghost gives 0.
    EXPECT_EQ(ConnectionIntArg("fnNetConnection_resolveGhostID")(connection, 262144), 0);
    object->deleteObject();
    connection->deleteObject();
}

TEST_F(NetConnectionExports, CreateAndTypeRecords)
{
    const char* types[] = {"fnNetConnection_staticGetType",
                           "fnNetObject_staticGetType",
                           "fnNetEvent_staticGetType",
                           "fnConnectionMessageEvent_staticGetType",
                           "fnGhostAlwaysObjectEvent_staticGetType",
                           "fnFileChunkEvent_staticGetType",
                           "fnFileDownloadRequestEvent_staticGetType",
                           "fnSimpleNetObject_staticGetType",
                           "fnSimpleMessageEvent_staticGetType",
                           "fnNetStringEvent_staticGetType",
                           "fnRemoteCommandEvent_staticGetType"};
    // The functions are found by string, so a renamed or dropped export shows up here at run time,
    // not when building.
    for (const char* name : types)
    {
        auto function = test::exportedFunction<const EngineTypeInfo* (*)()>(name);
        ASSERT_NE(function, nullptr) << name;
        EXPECT_NE(function(), nullptr) << name;
    }
    auto createConnection = test::exportedFunction<NetConnection* (*)()>("fnNetConnection_create");
    ASSERT_NE(createConnection, nullptr);
    // The create function also adds the connection to the simulation, so it is given up with
    // deleteObject. The events created below are reference counted instead and go with release.
    NetConnection* connection = createConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->isProperlyAdded());
    connection->deleteObject();

    auto createMessage =
        test::exportedFunction<ConnectionMessageEvent* (*)()>("fnConnectionMessageEvent_create");
    ASSERT_NE(createMessage, nullptr);
    ConnectionMessageEvent* message = createMessage();
    EXPECT_EQ(message->getMessage(), 0u);
    EXPECT_EQ(message->getSequence(), 0u);
    message->release();

    // Both string-carrying events start empty and held once by the caller.
    auto createString = test::exportedFunction<NetStringEvent* (*)()>("fnNetStringEvent_create");
    auto createCommand = test::exportedFunction<RemoteCommandEvent* (*)()>("fnRemoteCommandEvent_create");
    ASSERT_NE(createString, nullptr);
    ASSERT_NE(createCommand, nullptr);
    NetStringEvent* string = createString();
    EXPECT_EQ(string->getRefCount(), 1u);
    // The record must be that of the class itself, not one inherited from a base.
    EXPECT_EQ(string->getType(), NetStringEvent::staticGetType());
    string->release();
    RemoteCommandEvent* command = createCommand();
    EXPECT_EQ(command->getRefCount(), 1u);
    EXPECT_EQ(command->getArgCount(), 0);
    EXPECT_EQ(command->getType(), RemoteCommandEvent::staticGetType());
    command->release();
}

TEST_F(NetConnectionExports, NetEventIsAnAbstractRecordOfTheNetScope)
{
    const EngineTypeInfo* type = NetEvent::staticGetType();
    EXPECT_STREQ(type->getFullyQualifiedExportName().c_str(), "Net::NetEvent");
    // Compared by address: the type has to refer to the one scope object, not to an equal one.
    EXPECT_EQ(type->getExportScope(), &EngineScopes::net());
    EXPECT_STREQ(type->getDocString(), "An event to be sent over the network.");
    EXPECT_TRUE(type->isAbstract());
    EXPECT_EQ(type->getSuperType(), ConsoleObject::staticGetType());
}

TEST_F(NetConnectionExports, ConnectionMessagesKeepTheirFields)
{
    std::uint8_t buffer[16] = {};
    BitStream stream(buffer, sizeof(buffer));
    // The values use the full width of their fields where it matters: the sequence has its top bit
    // set and the ghost count fills all 19 bits, so a narrower field would lose something. 32 + 3
    // + 19 = 54 bits. Neither pack nor unpack may use the connection, which is null here.
    ConnectionMessageEvent sent(5, 0xDEADBEEFu, 0x7FFFF);
    sent.pack(nullptr, &stream);
    EXPECT_EQ(stream.getBitPosition(), 32 + 3 + 19);
    BitStream reader(buffer, sizeof(buffer));
    ConnectionMessageEvent received;
    received.unpack(nullptr, &reader);
    EXPECT_EQ(received.getMessage(), 5u);
    EXPECT_EQ(received.getSequence(), 0xDEADBEEFu);
    EXPECT_EQ(received.getGhostCount(), 0x7FFFFu);
}

TEST_F(NetConnectionExports, IntegerArgumentsTakeTheNarrowestWidth)
{
    auto* connection = new NetConnection();
    struct Case
    {
        const char* text;
        std::int32_t magnitudeBits; // 0: sent as text
    };
    // The magnitude takes 7, 15 or 31 bits, whichever is the first to hold it. 127 is the last
    // value for 7 bits, and 40000 exceeds the 32767 of 15 bits, so it costs 2 + 1 + 2 + 31 = 36
    // bits. "-0" and "007" would lose their spelling as numbers and are only checked for reading
    // back unchanged.
    const Case cases[] = {{"5", 7},      {"-5", 7}, {"127", 7}, {"128", 15},
                          {"40000", 31}, {"-0", 0}, {"007", 0}, {"2147483647", 31}};
    for (const Case& c : cases)
    {
        std::uint8_t buffer[300] = {};
        BitStream stream(buffer, sizeof(buffer));
        connection->packArgString(&stream, c.text);
        if (c.magnitudeBits)
        {
            EXPECT_EQ(stream.getBitPosition(), 2 + 1 + 2 + c.magnitudeBits) << c.text;
        }
        BitStream reader(buffer, sizeof(buffer));
        char out[256];
        connection->unpackArgString(&reader, out);
        EXPECT_STREQ(out, c.text);
    }
    // Never added to the simulation, hence a plain delete instead of deleteObject.
    delete connection;
}

TEST_F(NetConnectionExports, TrafficStatisticsAndReferences)
{
    auto* client = new GameConnection();
    ASSERT_TRUE(client->addToSim());
    ASSERT_STREQ(client->connectLocal(), "");
    // This pointer turns null when its object is deleted, which makes the last check possible
    // without touching freed memory.
    const SimObjectPtr<NetConnection> server(client->getRemoteConnection());
    // Enough time for the next packet to be due; otherwise the try might send nothing.
    Platform::advanceTime(200);
    client->trySendPacket();
    const std::string sent = Con::getVariableText("$Stats::netBitsSent");
    EXPECT_NE(sent, "0");
    // A local packet reaches the peer within the send call, so the received count already matches
    // although the server end has sent nothing.
    EXPECT_EQ(Con::getVariableText("$Stats::netBitsReceived"), sent);

    ConsoleBaseType* type = ConsoleBaseType::getTypeByName("TypeNetConnectionRef");
    ASSERT_NE(type, nullptr);
    void* value = type->newNativeValue();
    // connectLocal gives the server end this name, so the reference can be set from text. It must
    // be read back while the pair still exists.
    const char* byName[] = {"LocalClientConnection"};
    type->setData(value, 1, byName, nullptr, 0);
    EXPECT_EQ(std::string(type->getData(value, nullptr, 0)), "LocalClientConnection");
    // The storage came from newNativeValue and has to go back through the same type.
    type->deleteNativeValue(value);

    // The client end of a local pair takes its server end with it.
    client->deleteObject();
    EXPECT_TRUE(server.isNull());
}
