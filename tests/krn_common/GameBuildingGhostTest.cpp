// A building crossing the game connection over 127.0.0.1: its virtual
// collision drawing settings and hidden meshes reach the client ghost, and
// the map's object list names the server building only.
#include <gtest/gtest.h>

#include <string>

#include "buildingFixture.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "qnr/gamebase/loopbackGame.h"
#include "support/logCapture.h"

namespace game_building_ghost_test
{
TEST(GameBuildingGhost, VirtualCollisionSettingsReachTheClient)
{
    test::BuildingWorld world;
    test::LoopbackGame loop;
    ASSERT_TRUE(loop.opened());
    GameBuilding* building = world.place(world.datablock(test::floorDisplayMeshes(2), {}), Point3F(3, 4, 0));
    building->renderVco = true;
    building->renderVcoFloor = 3;
    building->inspectPostApply();
    EXPECT_NE(building->getDirtyMask() & GameBuilding::VirtualCollisionMask, 0u);
    EXPECT_EQ(std::uint32_t(GameBuilding::VirtualCollisionMask), 0x1000000u);

    WeakRefPtr<GameConnection> client = loop.startClient();
    ASSERT_NE(client.getPointer(), nullptr);
    auto* clients = dynamic_cast<SimGroup*>(Sim::lookupObject("ClientGroup"));
    ASSERT_NE(clients, nullptr);
    ASSERT_TRUE(loop.pumpUntil(
        [&] { return client.getPointer() && client->isEstablished() && clients->size() == 1; }));
    WeakRefPtr<GameConnection> server = dynamic_cast<GameConnection*>(clients->at(0));
    ASSERT_NE(server.getPointer(), nullptr);
    server->activateGhosting();
    loop.setSendPackets(true);

    GameBuilding* ghost = nullptr;
    // Each pass also runs the simulation's events and hands the dirty
    // objects to the connections, as the game's frame does.
    const auto ghosted = [&]
    {
        NetObject::flushDirtyList();
        Sim::advanceTime(32);
        const std::int32_t index = server.getPointer() ? server->getGhostIndexOf(building) : -1;
        ghost = index == -1 || !client.getPointer()
                    ? nullptr
                    : dynamic_cast<GameBuilding*>(client->localGhostAt(index));
        return ghost != nullptr;
    };
    test::LogCapture log;
    const bool arrived = loop.pumpUntil(ghosted);
    std::string lines;
    for (const test::LoggedLine& line : log.lines())
        lines += line.text + "\n";
    ASSERT_TRUE(arrived) << lines << NetConnection::getLastErrorText();
    EXPECT_TRUE(ghost->renderVco);
    EXPECT_EQ(ghost->renderVcoFloor, 3);

    // A change in the inspector travels with the next update; the floor
    // display travels as hidden meshes.
    building->renderVco = false;
    building->renderVcoFloor = -1;
    building->inspectPostApply();
    building->showFloor(0);
    ASSERT_TRUE(loop.pumpUntil([&] { return ghosted() && !ghost->renderVco && ghost->isMeshHidden(0); }));
    EXPECT_EQ(ghost->renderVcoFloor, -1);
    EXPECT_FALSE(ghost->isMeshHidden(1));

    // The shown floor itself is not replicated; the object list never names
    // the ghost.
    EXPECT_EQ(ghost->getShownFloor(), -1);
    EXPECT_EQ(CGameMap::getMapObjIds("GameBuilding"), String::format("%u ", building->getId()));

    client->deleteObject();
    EXPECT_TRUE(loop.pumpUntil([&] { return clients->size() == 0; }));
}
} // namespace game_building_ghost_test
