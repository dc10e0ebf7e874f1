// The game part of the packets over an in-process pair: moves and their
// checksums, the control object's state, view settings and effects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/moveList.h"
#include "qnr/gamebase/moveManager.h"
#include "sim/simpleNetObject.h"
#include "support/logCapture.h"

namespace
{
using test::variable;

// Members are destroyed in reverse order, so the pair goes before the kernel and the script engine
// its connections rely on. The server object is not covered by that: a test that calls
// connectWithControlObject ends with TearDownObjects.
class GamePackets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MoveManager::resetInput();
        MoveManager::registerVariables();
        // The callbacks append instead of assigning, so one string records both order and
        // repetition: "initial change " means that each ran once, in that order.
        Con::evaluateText(
            "function GameConnection::initialControlSet(%this) { $events = $events @ \"initial \"; }\n"
            "function GameConnection::onControlObjectChange(%this) { $events = $events @ "
            "\"change \"; }\n"
            "function GameConnection::onFlash(%this, %on) { $flash = $flash @ %on; }\n");
        mClientGroup = dynamic_cast<SimGroup*>(Sim::lookupObject("ClientGroup"));
        ASSERT_NE(mClientGroup, nullptr);
    }
    void TearDown() override
    {
        MoveManager::unregisterVariables();
        MoveManager::resetInput();
    }

    /// A connected pair whose server controls a fresh object, ghosted to the client.
    void connectWithControlObject()
    {
        ASSERT_TRUE(mPair.connect());
        mObject = new test::TestControlObject();
        mObject->setPosition(Point3F(1.0f, 2.0f, 3.0f));
        ASSERT_TRUE(mObject->addToSim());
        mPair.server->activateGhosting();
        mPair.server->setControlObject(mObject);
        // The client learns of its control object through packets, so rounds must pass before
        // getControlObject returns a ghost there.
        mPair.step(12);
        ASSERT_NE(mPair.client->getControlObject(), nullptr);
        mGhost = dynamic_cast<test::TestControlObject*>(mPair.client->getControlObject());
        ASSERT_NE(mGhost, nullptr);
    }

    // Not a gtest hook: the tests call it themselves, while the pair still exists. Clearing the
    // pointer makes a second call do nothing.
    void TearDownObjects()
    {
        if (mObject)
            mObject->deleteObject();
        mObject = nullptr;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    SimGroup* mClientGroup = nullptr;
    test::GamePair mPair;
    test::TestControlObject* mObject = nullptr;
    test::TestControlObject* mGhost = nullptr;
};
} // namespace

TEST_F(GamePackets, ControlObjectArrivesAndMovesAgreeOnBothSides)
{
    connectWithControlObject();
    EXPECT_EQ(variable("$events"), "initial change ");
    EXPECT_EQ(mGhost->getPosition(), mObject->getPosition());

    // 0.5 survives quantising exactly (step 24 of 0 to 32), so the positions can be compared for
    // equality: twenty moves take y from 2 to 12.
    Con::setVariableFloat("$mvForwardAction", 0.5f);
    const std::int32_t serverTicks = mObject->ticks;
    bool mismatch = false;
    for (std::int32_t i = 0; i < 20; ++i)
    {
        mPair.step();
        // Gathered after each round, so a mismatch in any one of them counts even if a later round
        // clears the flag.
        mismatch = mismatch || mPair.server->getMoveList()->isMismatch();
    }
    Con::setVariableFloat("$mvForwardAction", 0.0f);
    // Lets moves still on their way arrive. With the input back at zero, further moves add ticks
    // but no distance, so the tick count only has to exceed 20 while the distance must be exactly
    // 10.
    mPair.step(12);
    EXPECT_FALSE(mismatch);
    EXPECT_GT(mObject->ticks - serverTicks, 20);
    EXPECT_GT(mObject->getPosition().y, 2.0f + 9.0f);
    EXPECT_EQ(mGhost->getPosition(), mObject->getPosition());
    // Every collected move reached the server and was applied once.
    EXPECT_EQ(mObject->getPosition().y - 2.0f, 0.5f * 20.0f);

    // A client that went its own way gets the full state back.
    const std::int32_t reads = mGhost->packetDataReads;
    // Shifting the ghost alone changes its packet data, on which the move checksums are based, so
    // the checksums sent from here on disagree with the server's.
    mGhost->setPosition(mGhost->getPosition() + Point3F(5.0f, 0.0f, 0.0f));
    // Relies on mismatch still being false from the first half, and stops at the first round that
    // reports one.
    for (std::int32_t i = 0; i < 12 && !mismatch; ++i)
    {
        mPair.step();
        mismatch = mPair.server->getMoveList()->isMismatch();
    }
    EXPECT_TRUE(mismatch);
    mPair.step(12);
    // Ghost updates carry a position too but do not raise this counter, so its growth shows that
    // the state came back through readPacketData.
    EXPECT_GT(mGhost->packetDataReads, reads);
    EXPECT_EQ(mGhost->getPosition(), mObject->getPosition());
    // A later full update of the same object raises nothing.
    EXPECT_EQ(variable("$events"), "initial change ");
    TearDownObjects();
}

TEST_F(GamePackets, ViewSettingsTravel)
{
    connectWithControlObject();
    struct Case
    {
        float clientCameraPos;
        float serverCameraPos;
    };
    // 0.999 arrives as 0 and 1.0 as 1, so a fraction does not survive the trip.
    for (const Case& c : {Case{0.999f, 0.0f}, Case{1.0f, 1.0f}})
    {
        mPair.client->setCameraPos(c.clientCameraPos);
        mPair.step(6);
        EXPECT_EQ(mPair.server->getCameraPos(), c.serverCameraPos) << c.clientCameraPos;
    }

    // The server's FOV goes in whole degrees and is not echoed back.
    mObject->fixedFov = 179.9f;
    // With fixedFov set the object ignores the 120 and keeps answering 179.9. The server stores
    // that answer, not the value asked for.
    ASSERT_TRUE(mPair.server->setControlCameraFov(120.0f));
    EXPECT_EQ(mPair.server->getStoredCameraFov(), 179.9f);
    mPair.step(8);
    // The fraction is cut, not rounded: 179.9 gives 179. The ghost has no fixedFov of its own, so
    // its fov field shows what setCameraFov was given.
    EXPECT_EQ(mGhost->fov, 179.0f);
    EXPECT_FALSE(mPair.client->isCameraFovUpdatePending());

    mPair.server->setFirstPerson(false);
    mPair.server->setControlSchemeParameters(true, false, true);
    mPair.step(8);
    EXPECT_FALSE(mPair.client->getFirstPersonSetting());
    EXPECT_TRUE(mPair.client->getControlSchemeAbsoluteRotation());
    TearDownObjects();
}

TEST_F(GamePackets, FlashAndWhiteOut)
{
    connectWithControlObject();
    Con::setVariableText("$flash", "");
    mObject->flash = 0.5f;
    mPair.step(8);
    // 0.5 * 127 is 63.5, which is cut to 63, so the client sees 63/127, about 0.496.
    EXPECT_FLOAT_EQ(mPair.client->getDamageFlash(), 63.0f / 127.0f);
    mObject->flash = 3.0f; // clamped to the field
    mObject->whiteOut = 1.5f;
    mPair.step(8);
    EXPECT_FLOAT_EQ(mPair.client->getDamageFlash(), 1.0f);
    // White-out has a wider range than the flash: 1.5 comes through whole, while a flash of 3.0
    // stops at 1.0.
    EXPECT_FLOAT_EQ(mPair.client->getWhiteOut(), 1.5f);
    mObject->flash = 0.0f;
    mObject->whiteOut = 0.0f;
    mPair.step(8);
    EXPECT_EQ(mPair.client->getDamageFlash(), 0.0f);
    // One call with 1 and one with 0. The rise from 63/127 to 1.0 makes no call, because the flash
    // was already on.
    EXPECT_EQ(variable("$flash"), "10");
    TearDownObjects();
}

TEST_F(GamePackets, LostFovIsSentAgain)
{
    ASSERT_TRUE(mPair.connect());
    struct Case
    {
        std::int32_t sent;
        bool pending;
    };
    // The order matters: no packets are exchanged between the cases, so a flag raised by the 90
    // case would still be set when -1 is checked.
    for (const Case& c : {Case{-1, false}, Case{90, true}})
    {
        GamePacketNote note;
        note.cameraFovSent = c.sent;
        mPair.server->onPacketLost(&note);
        EXPECT_EQ(mPair.server->isCameraFovUpdatePending(), c.pending) << c.sent;
    }
}

TEST_F(GamePackets, IndicesNamingNoGameBaseGhostMakeThePacketInvalid)
{
    auto* plain = new SimpleNetObject(); // ghosted to every client, but no game object
    ASSERT_TRUE(plain->addToSim());
    connectWithControlObject();
    // This index names a live ghost on the client, so the last two cases cannot be refused for an
    // empty slot; the ghost's class has to be checked.
    const std::int32_t plainIndex = mPair.server->getGhostIndexOf(plain);
    ASSERT_NE(plainIndex, -1);
    ASSERT_NE(mPair.client->localGhostAt(plainIndex), nullptr);
    struct Case
    {
        bool camera;
        std::int32_t index;
    };
    // (1 << 18) - 1 is 262143, the largest index the 18-bit field can carry.
    for (const Case& c : {Case{false, 5000}, Case{true, 5001}, Case{false, (1 << 18) - 1},
                          Case{false, plainIndex}, Case{true, plainIndex}})
    {
        std::vector<std::uint8_t> buffer(64, 0);
        BitStream stream(buffer.data(), 64);
        stream.write(std::uint32_t(0)); // acknowledgement
        stream.writeFlag(false);        // no flash
        if (c.camera)
            stream.writeFlag(false); // no control section; the camera section follows
        else
            stream.writeFlag(true); // control section...
        // One write serves both layouts. After the acknowledgement the bits are 0, 1, 1 and the
        // index for the control section, or 0, 0, 1 and the index for the camera section.
        stream.writeFlag(true);     // ...with full data, or the camera section
        stream.writeInt(c.index, 18);
        // The text is static and outlives a read, so it is replaced before each one; otherwise the
        // message of an earlier case would satisfy the check.
        NetConnection::setLastErrorText("%s", "");
        BitStream reader(buffer.data(), 64);
        mPair.client->readPacket(&reader);
        EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid packet GameConnection::readPacket()")
            << c.index;
        // A refused packet must leave the client as it was: the same control object, and no camera
        // object picked up on the way.
        EXPECT_EQ(mPair.client->getControlObject(), mGhost);
        EXPECT_EQ(mPair.client->getCameraObject(), nullptr);
    }
    NetConnection::setLastErrorText("%s", "");
    TearDownObjects();
    plain->deleteObject();
}

TEST_F(GamePackets, PacketsCutShortAreInvalidOnBothSides)
{
    ASSERT_TRUE(mPair.connect());
    struct Case
    {
        bool atClient;
        std::int32_t bytes;
    };
    // The client's part starts with a 32-bit acknowledgement, the server's
    // with a 32-bit start id and a 5-bit count.
    for (const Case& c : {Case{true, 0}, Case{true, 3}, Case{false, 0}, Case{false, 2}})
    {
        std::vector<std::uint8_t> buffer(8, 0);
        // The memory stays 8 bytes long and only the stream's length is cut, so the refusal has to
        // come from the stream's own limit. With 3 bytes, 24 of the 32 acknowledgement bits are
        // there.
        BitStream reader(buffer.data(), c.bytes);
        NetConnection::setLastErrorText("%s", "");
        (c.atClient ? mPair.client : mPair.server)->readPacket(&reader);
        EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid packet GameConnection::readPacket()")
            << c.atClient << " " << c.bytes;
    }
    NetConnection::setLastErrorText("%s", "");
}
