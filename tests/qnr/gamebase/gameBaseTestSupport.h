// Game objects for the game connection tests: a control object that moves
// by its moves and sends its position as packet data, and the fixture of an
// in-process client and server pair with both process lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "core/processList.h"
#include "core/stream/bitStream.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/gamebase/moveList.h"
#include "sim/netConnection.h"

namespace test
{
inline std::string variable(const char* name)
{
    return Con::getVariableText(name);
}

/// Moves by x and y of each move; its packet data is its position, so the
/// move checksums of both sides agree while their positions do.
class TestControlObject : public GameBase
{
    using Parent = GameBase;

public:
    static ConcreteClassRep<TestControlObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    void processTick(const Move* move) override
    {
        ++ticks;
        if (move)
            setPosition(getPosition() + Point3F(move->x, move->y, 0.0f));
    }
    void writePacketData(GameConnection*, BitStream* stream) override
    {
        const Point3F position = getPosition();
        stream->write(position.x);
        stream->write(position.y);
        stream->write(position.z);
    }
    void readPacketData(GameConnection*, BitStream* stream) override
    {
        Point3F position(0.0f, 0.0f, 0.0f);
        if (stream->read(&position.x) && stream->read(&position.y) && stream->read(&position.z))
            setPosition(position);
        ++packetDataReads;
    }
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override
    {
        const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
        const Point3F position = getPosition();
        stream->write(position.x);
        stream->write(position.y);
        stream->write(position.z);
        return left;
    }
    void unpackUpdate(NetConnection* connection, BitStream* stream) override
    {
        Parent::unpackUpdate(connection, stream);
        Point3F position(0.0f, 0.0f, 0.0f);
        if (stream->read(&position.x) && stream->read(&position.y) && stream->read(&position.z))
            setPosition(position);
    }
    float getCameraFov() override { return fixedFov > 0.0f ? fixedFov : fov; }
    void setCameraFov(float value) override { fov = value; }
    float getDamageFlash() const override { return flash; }
    float getWhiteOut() const override { return whiteOut; }
    void getViewTransform(float*, MatrixF* out) override
    {
        out->identity();
        out->setPosition(Point3F(static_cast<float>(++viewFrames), 0.0f, 0.0f));
    }

    std::int32_t ticks = 0;
    std::int32_t packetDataReads = 0;
    std::int32_t viewFrames = 0;
    float fov = 90.0f;
    /// When set, the FOV the object keeps whatever it is asked.
    float fixedFov = 0.0f;
    float flash = 0.0f;
    float whiteOut = 0.0f;
};

/// A client and server GameConnection joined in this process, with the
/// game's process lists installed for the length of the test.
class GamePair
{
public:
    GamePair()
    {
        mSavedClient = gClientProcessList;
        mSavedServer = gServerProcessList;
        gClientProcessList = &mClientList;
        gServerProcessList = &mServerList;
        NetConnection::setLastErrorText("%s", "");
    }
    ~GamePair()
    {
        if (client.getPointer())
            client->deleteObject();
        if (server.getPointer())
            server->deleteObject();
        gClientProcessList = mSavedClient;
        gServerProcessList = mSavedServer;
        NetConnection::setLastErrorText("%s", "");
    }
    GamePair(const GamePair&) = delete;
    GamePair& operator=(const GamePair&) = delete;

    /// Connects; false when the server refused.
    bool connect()
    {
        auto* made = new GameConnection();
        if (!made->addToSim())
            return false;
        client = made;
        if (std::string(made->connectLocal()) != "")
            return false;
        server = dynamic_cast<GameConnection*>(made->getRemoteConnection());
        return server.getPointer() != nullptr;
    }

    /// Time steps of 32 ms: server ticks, packets both ways, client ticks.
    void step(std::int32_t rounds = 1)
    {
        for (std::int32_t i = 0; i < rounds; ++i)
        {
            Platform::advanceTime(32);
            mServerList.advanceTime(32);
            NetObject::flushDirtyList();
            if (server.getPointer())
                server->trySendPacket();
            Sim::advanceTime(32);
            mClientList.advanceTime(32);
            if (client.getPointer())
                client->trySendPacket();
        }
    }

    /// The client's copy of a registered server object after rounds steps;
    /// null when it has none (or one of another class).
    template <class T>
    T* ghostOf(NetObject* object, std::int32_t rounds = 8)
    {
        step(rounds);
        const std::int32_t index = server->getGhostIndexOf(object);
        return index < 0 ? nullptr : dynamic_cast<T*>(client->localGhostAt(index));
    }

    WeakRefPtr<GameConnection> client;
    WeakRefPtr<GameConnection> server;
    StdClientProcessList mClientList;
    StdServerProcessList mServerList;

private:
    ProcessList* mSavedClient = nullptr;
    ProcessList* mSavedServer = nullptr;
};
} // namespace test
