// Radial impulses: the box they select, the script call, the event on the
// wire and its delivery to every client, and bad events.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/physics/radialImpulseEvent.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"
#include "sim/netConnection.h"
#include "support/logCapture.h"

namespace
{
// Checks radial impulses from the box they select to their delivery over the network, using
// objects that record each push. Calls enter through the script function, the static impulse call,
// or an event that is queued or unpacked by hand, and the tests then read the recorded pushes. The
// server and client containers are process-wide globals, so the container a PushedObject sits in
// tells which side was pushed. Each object takes itself out of its container when its test ends.
struct ReceivedImpulse
{
    Point3F origin;
    float radius;
    float magnitude;
};

/// A unit box at a point that records the radial impulses it is given.
class PushedObject : public SceneObject
{
public:
    // The mask, box and transform are set before addObject, so the object joins with its final
    // bounds. The container is held by reference and must outlive the object.
    PushedObject(SceneContainer& container, const Point3F& position) : mContainer(container)
    {
        setTypeMask(StaticObjectType);
        setObjBox(Box3F(-1, -1, -1, 1, 1, 1));
        MatrixF m(true);
        m.setPosition(position);
        setTransform(m);
        EXPECT_TRUE(container.addObject(this));
    }
    // Leaves the container while the object is still whole, so a query in a later test cannot
    // reach a dead object.
    ~PushedObject() override { mContainer.removeObject(this); }
    void applyRadialImpulse(const Point3F& origin, float radius, float magnitude) override
    {
        // The arguments are stored untouched, so a test can see whether the sender altered them,
        // for instance the sign of a radius.
        pushes.push_back({origin, radius, magnitude});
    }
    SceneContainer& mContainer;
    std::vector<ReceivedImpulse> pushes;
};

class RadialImpulses : public ::testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(RadialImpulses, ScriptSendWithoutArgumentsPushesAroundTheDefaults)
{
    // With origin 1 1 1 and radius 10 the selected box ends at x = 11. This object spans x 10.5 to
    // 12.5 and is reached; the next one starts at 11.5 and is not.
    PushedObject inside(gServerContainer, Point3F(11.5f, 1, 1));
    PushedObject outside(gServerContainer, Point3F(12.5f, 1, 1));
    PushedObject client(gClientContainer, Point3F(1, 1, 1));
    Con::evaluateText("RadialImpulseEvent::send();");
    ASSERT_EQ(inside.pushes.size(), 1u);
    EXPECT_EQ(inside.pushes[0].origin, Point3F(1, 1, 1));
    EXPECT_FLOAT_EQ(inside.pushes[0].radius, 10.0f);
    EXPECT_FLOAT_EQ(inside.pushes[0].magnitude, 20.0f);
    EXPECT_TRUE(outside.pushes.empty());
    EXPECT_TRUE(client.pushes.empty());

    // This box covers z 10 to 14, well above the object's top at z = 2, so the count stays at one.
    Con::evaluateText("RadialImpulseEvent::send(\"0 0 12\", 2, 5);");
    EXPECT_EQ(inside.pushes.size(), 1u);
    // The box spans x 11.75 to 12.25, which overlaps both server objects.
    Con::evaluateText("RadialImpulseEvent::send(\"12 1 1\", 0.25, 5);");
    EXPECT_EQ(inside.pushes.size(), 2u);
    EXPECT_EQ(outside.pushes.size(), 1u);
}

TEST_F(RadialImpulses, ANegativeRadiusSelectsTheSameBox)
{
    // The box runs from -3 to 3 on x. This object starts at 2.5 and is hit, while the far one ends
    // at -3.5 and is missed.
    PushedObject near(gServerContainer, Point3F(3.5f, 0, 0));
    PushedObject far(gServerContainer, Point3F(-4.5f, 0, 0));
    for (float radius : {3.0f, -3.0f})
        RadialImpulseEvent::impulse(&gServerContainer, Point3F(0, 0, 0), radius, 7.0f);
    ASSERT_EQ(near.pushes.size(), 2u);
    EXPECT_FLOAT_EQ(near.pushes[0].radius, 3.0f);
    // Only the box ignores the sign; the object still receives the radius as it was given.
    EXPECT_FLOAT_EQ(near.pushes[1].radius, -3.0f);
    EXPECT_TRUE(far.pushes.empty());
}

TEST_F(RadialImpulses, EveryClientGetsOneEventAndTheServerIsPushedOnce)
{
    test::GamePair first;
    ASSERT_TRUE(first.connect());
    test::GamePair second;
    ASSERT_TRUE(second.connect());
    PushedObject serverObject(gServerContainer, Point3F(0, 0, 0));
    PushedObject clientObject(gClientContainer, Point3F(0, 0, 0));
    RadialImpulseEvent::send(Point3F(0, 0, 0), 5.0f, 3.0f);
    // The server's objects are pushed inside send itself, before any step, while the clients have
    // to wait for their event.
    EXPECT_EQ(serverObject.pushes.size(), 1u);
    EXPECT_TRUE(clientObject.pushes.empty());
    // Stepping one pair delivers that pair's event only; the other stays pending until its own
    // pair is stepped.
    first.step(4);
    EXPECT_EQ(clientObject.pushes.size(), 1u);
    second.step(4);
    // Both clients share this process's client container.
    ASSERT_EQ(clientObject.pushes.size(), 2u);
    EXPECT_FLOAT_EQ(clientObject.pushes[1].magnitude, 3.0f);
    EXPECT_EQ(serverObject.pushes.size(), 1u);
}

TEST_F(RadialImpulses, AnEventFromAClientIsRefusedAtTheServer)
{
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    PushedObject serverObject(gServerContainer, Point3F(0, 0, 0));
    PushedObject clientObject(gClientContainer, Point3F(0, 0, 0));
    test::LogCapture log;
    // Taken before the steps, so building the expected text needs nothing from the connection
    // after the refusal.
    const SimObjectId serverId = pair.server->getId();
    (void)pair.client->queueNetEvent(new RadialImpulseEvent(Point3F(0, 0, 0), 2.0f, 1.0f));
    pair.step(4);
    // Only the server pushes objects: a client cannot push the host's view.
    EXPECT_TRUE(clientObject.pushes.empty());
    EXPECT_TRUE(serverObject.pushes.empty());
    EXPECT_TRUE(log.contains("Client " + std::to_string(serverId) +
                             " packet error: Invalid Packet. (invalid direction)."));
}

TEST_F(RadialImpulses, TheWireFormIsFiveRawFloatsAndNonFiniteOnesAreRefused)
{
    std::vector<std::uint8_t> buffer(64, 0);
    BitStream out(buffer.data(), std::int32_t(buffer.size()));
    RadialImpulseEvent sent(Point3F(1, -2, 3), 4.5f, -6.0f);
    sent.pack(nullptr, &out);
    // Five floats of 32 bits make 160 bits, which leaves no room for flags or compression.
    EXPECT_EQ(out.getBitPosition(), 160);
    float raw[5];
    std::memcpy(raw, buffer.data(), sizeof raw);
    // The order is x, y, z, radius, magnitude, so index 1 is y and index 4 the magnitude.
    EXPECT_EQ(raw[1], -2.0f);
    EXPECT_EQ(raw[4], -6.0f);

    BitStream in(buffer.data(), std::int32_t(buffer.size()));
    RadialImpulseEvent received;
    // The error text is static and shared by all connections, so it is emptied before each unpack
    // that is judged by it.
    NetConnection::setLastErrorText("%s", "");
    received.unpack(nullptr, &in);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
    EXPECT_EQ(received.getPosition(), Point3F(1, -2, 3));
    EXPECT_FLOAT_EQ(received.getRadius(), 4.5f);
    EXPECT_FLOAT_EQ(received.getMagnitude(), -6.0f);

    PushedObject clientObject(gClientContainer, Point3F(0, 0, 0));
    for (std::size_t field = 0; field < 5; ++field)
    {
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        {
            // Apart from the bad field these values are valid, and radius 5 around the origin
            // would reach clientObject. A push can therefore only be missing because the event was
            // refused.
            float values[5] = {0, 0, 0, 5, 1};
            values[field] = bad;
            std::memcpy(buffer.data(), values, sizeof values);
            BitStream badIn(buffer.data(), std::int32_t(buffer.size()));
            RadialImpulseEvent event;
            NetConnection::setLastErrorText("%s", "");
            event.unpack(nullptr, &badIn);
            EXPECT_STRNE(NetConnection::getLastErrorText(), "") << field;
            // Processing an event whose unpack failed must do nothing, even with no connection
            // given.
            event.process(nullptr);
        }
    }
    EXPECT_TRUE(clientObject.pushes.empty());
    NetConnection::setLastErrorText("%s", "");
}
