// The strategy camera's datablock and ghost over the real game connection on
// 127.0.0.1, through the relay pair of the game connection tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "qnr/gamebase/loopbackGame.h"
#include "qnr/gamebase/moveManager.h"
#include "qv/camera/rtsCamera.h"
#include "qv/gameSystems.h"
#include "scene/sceneTestSupport.h"

namespace
{
/// Counts how often the server packs it, so the test knows when the
/// datablock is on its way.
class CountedCameraData : public RTSCameraData
{
public:
    static ConcreteClassRep<CountedCameraData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    void packData(BitStream* stream) override
    {
        ++smPacks;
        RTSCameraData::packData(stream);
    }
    static inline std::int32_t smPacks = 0;
};
ConcreteClassRep<CountedCameraData> CountedCameraData::sClassRep("CountedCameraData", "TypeCountedCameraData",
                                                                 &RTSCameraData::sClassRep, "", nullptr,
                                                                 AbstractClassRep::GameGroupMask,
                                                                 AbstractClassRep::DataBlockKind);
} // namespace

TEST(RTSCameraLoopback, TheDataBlockAndTheGhostCrossTheGameConnection)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::SceneManagers scenes;
    CGameSystems systems;
    gGameMap->setGridSize(64, 48, 1);
    gGameMap->updateMidFloorHeights();
    auto* clientGroup = dynamic_cast<SimGroup*>(Sim::lookupObject("ClientGroup"));
    ASSERT_NE(clientGroup, nullptr);
    std::optional<test::LoopbackGame> loop;
    loop.emplace();
    ASSERT_TRUE(loop->opened());

    auto* serverData = new CountedCameraData();
    serverData->zoomStep = 5.0f;
    serverData->minZoom = 20.0f;
    serverData->angleSpeedXY = 45.0f;
    ASSERT_TRUE(serverData->assignId());
    ASSERT_TRUE(serverData->addToSim());
    const SimObjectId dataId = serverData->getId();

    WeakRefPtr<GameConnection> client = loop->startClient();
    ASSERT_NE(client.getPointer(), nullptr);
    ASSERT_TRUE(loop->pumpUntil(
        [&] { return client.getPointer() && client->isEstablished() && clientGroup->size() == 1; }));
    auto* server = dynamic_cast<GameConnection*>(clientGroup->at(0));
    ASSERT_NE(server, nullptr);

    // One process holds both ends: once the datablock is packed the server
    // withdraws its own, so the client makes a copy from the wire.
    loop->setSendPackets(true);
    CountedCameraData::smPacks = 0;
    server->transmitDataBlocks(1);
    RTSCameraData* copy = nullptr;
    ASSERT_TRUE(loop->pumpUntil(
        [&]
        {
            if (CountedCameraData::smPacks > 0 && serverData->isProperlyAdded())
                serverData->removeFromSim();
            copy = dynamic_cast<RTSCameraData*>(Sim::lookupObjectById(dataId));
            return copy != nullptr && copy != serverData;
        }));
    ASSERT_NE(copy, serverData);
    EXPECT_EQ(copy->zoomStep, 1.0f);
    EXPECT_EQ(copy->minZoom, 20.0f);
    EXPECT_EQ(copy->angleSpeedXY, 45.0f);
    serverData->deleteObject();

    // The server camera, tilted and placed, reaches the client as a ghost
    // that takes its transform and tilt.
    auto* camera = new RTSCamera();
    ASSERT_TRUE(camera->setDataBlock(copy));
    ASSERT_TRUE(camera->addToSim());
    camera->setYZAngleRadians(1.0f);
    camera->setTransform(TacticalCamera::rotation(0.0f, 1.0f, Point3F(3, 4, 12)));
    camera->setScopeAlways();
    server->activateGhosting();
    RTSCamera* ghost = nullptr;
    ASSERT_TRUE(loop->pumpUntil(
        [&]
        {
            const std::int32_t index = server->getGhostIndexOf(camera);
            ghost = index < 0 ? nullptr : dynamic_cast<RTSCamera*>(client->localGhostAt(index));
            return ghost != nullptr;
        }));
    EXPECT_TRUE(ghost->isClientObject());
    EXPECT_EQ(ghost->getServerCameraId(), camera->getId());
    EXPECT_EQ(ghost->getCameraData(), copy);
    EXPECT_EQ(ghost->getPosition(), Point3F(3, 4, 12));
    EXPECT_EQ(ghost->getYZAngle(), camera->getYZAngle());
    EXPECT_EQ(ghost->getTransform().getColumn3F(1), camera->getTransform().getColumn3F(1));

    // And every client tick the server camera follows the ghost.
    Move pan;
    pan.x = 1.0f;
    pan.pitch = 0.2f;
    for (std::int32_t i = 0; i < 3; ++i)
    {
        ghost->processTick(&pan);
        EXPECT_EQ(camera->getTransform().getPosition(), ghost->getTransform().getPosition());
        EXPECT_EQ(camera->getYZAngle(), ghost->getYZAngle());
    }
    EXPECT_GT(ghost->getPosition().x, 3.5f);

    camera->deleteObject();
    client->deleteObject();
    loop.reset();
}
