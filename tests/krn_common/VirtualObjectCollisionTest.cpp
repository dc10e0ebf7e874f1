// Interactive volumes: their defaults, the cursor look-up by name, the
// interactive state that switches their collision, and the ghost update
// over the game connection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collision/rayHitInfo.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simGroup.h"
#include "core/stream/bitStream.h"
#include "krn_common/mapObjectGame.h"
#include "krn_common/mapTeleporter.h"
#include "krn_common/teleportMarker.h"
#include "krn_common/trapObject.h"
#include "krn_common/virtualObjectCollision.h"
#include "qnr/gamebase/loopbackGame.h"
#include "qv/gameSystems.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/screens/windowTable.h"
#include "scene/sceneContainer.h"
#include "testCharacter.h"

namespace
{
// Fixture for the volume tests. One TriggerData datablock, registered before any volume exists,
// backs every volume that volume() makes, and all of them are placed at (0.5, 0.5, 0). The tests
// lean on that spot when they work out box faces and tile distances, so moving it changes their
// expected numbers.
class Volumes : public test::MapObjectGame
{
protected:
    Volumes() : MapObjectGame("volumes")
    {
        mData = new TriggerData();
        mData->assignName("VolumeTestData");
        EXPECT_TRUE(mData->assignId() && mData->addToSim());
        String error;
        EXPECT_TRUE(mData->preload(true, error)) << error.c_str();
        // Handed over only after the preload, which in turn follows the name, the id and the entry
        // into the sim. Tests put their own objects into the same mMade list afterwards.
        mMade.emplace_back(mData);
    }
    ~Volumes() override
    {
        // The combat flag sits on the controller that CGC::get() hands to every test, so a value
        // left by the state table would carry over into the next test.
        CGC::get()->mInCombat = false;
        // Script globals outlive the fixture as well. $krnCursor[0] in script is the same variable
        // as $krnCursor0, so this empties what the cursor look-up test filled in.
        Con::evaluateText("$krnCursor0 = \"\"; $krnCursor1 = \"\"; $krnCursor2 = \"\";");
    }
    VirtualObjectCollision* volume(const char* name,
                                   const std::vector<std::pair<const char*, const char*>>& fields = {})
    {
        return place<VirtualObjectCollision>(name, mData, Point3F(0.5f, 0.5f, 0.0f), fields);
    }
    TriggerData* mData = nullptr;
};

TEST_F(Volumes, NewVolumeDefaults)
{
    VirtualObjectCollision* v = volume("FreshVolume");
    EXPECT_TRUE(v->mActive);
    EXPECT_TRUE(v->mCombatActive);
    EXPECT_EQ(v->mCursor, VcoCursorDefaultHighlighted);
    EXPECT_EQ(v->getReach(), 2);
    EXPECT_FLOAT_EQ(v->mIconHeightOffset, 1.0f);
    EXPECT_EQ(eval("FreshVolume.isCursorTextDefault()"), "1");
    EXPECT_EQ(v->getTypeMask(), VirtualObjectCollision::VolumeTypeMask);
    EXPECT_EQ(v->getGameType(), VirtualObjectCollision::VolumeObjectKind);
    EXPECT_TRUE(v->isCollisionEnabled());
    EXPECT_EQ(eval("FreshVolume.enterCommand"), "") << "the trigger's commands are no fields of a volume";
}

TEST_F(Volumes, CursorIsFoundByNameWithoutCase)
{
    VirtualObjectCollision* v = volume("CursorVolume");
    Con::evaluateText("$krnCursor[0] = \"Default\"; $krnCursor[1] = \"Default Highlighted\";");
    // Start from index 0 so that the look-up has to change the value; the name sits at index 1 of
    // the list just defined, in different case.
    v->mCursor = 0;
    Con::evaluateText("CursorVolume.setCursor(\"default highlighted\");");
    EXPECT_EQ(v->mCursor, 1);
    test::LogCapture log;
    // No entry of the two has this name: the call warns and the cursor keeps index 1 instead of
    // falling back to 0.
    Con::evaluateText("CursorVolume.setCursor(\"Aim\");");
    EXPECT_TRUE(log.contains("Warning: cVirtualObjectCollisionsetCursor - cursor Aim not found."));
    EXPECT_EQ(v->mCursor, 1);
    Con::evaluateText("CursorVolume.setCursorText(3);");
    EXPECT_EQ(eval("CursorVolume.getCursorTextID()"), "3");
    // The text id 3 is still set at this point. As the language table has no entry for it,
    // getCursorText falls through to the literal text.
    v->mCursorText = "Open";
    EXPECT_STREQ(v->getCursorText().c_str(), "Open") << "no language entry 3";
}

// A volume's action: its script when it has one, else the function named
// after it, else nothing; an unnamed volume without a script does nothing.
TEST_F(Volumes, TheActionRunsTheScriptElseTheFunctionNamedAfterTheVolume)
{
    // Both functions append to $volumeActed instead of assigning, so an action that ran twice, or
    // ran the script and the function together, would show up as a longer text. ScriptedVolume has
    // a function too, which must stay silent because its script wins.
    Con::evaluateText("function ActedVolume::ExecAction() { $volumeActed = $volumeActed @ \"named \"; }"
                      "function ScriptedVolume::ExecAction() { $volumeActed = $volumeActed @ \"wrong \"; }");
    const struct
    {
        const char* name;
        const char* script;
        const char* acted;
    } cases[] = {
        {"ScriptedVolume", "$volumeActed = $volumeActed @ \"script \";", "script "},
        {"ActedVolume", "", "named "},
        {"SilentVolume", "", ""},
        {nullptr, "", ""},
    };
    for (const auto& each : cases)
    {
        // Cleared for each case, since the appended text of the case before would otherwise still
        // be there.
        Con::setVariable("$volumeActed", "");
        VirtualObjectCollision* v = volume(each.name, {{"script", each.script}});
        test::LogCapture log;
        v->ExecAction();
        EXPECT_EQ(std::string(Con::getVariableText("$volumeActed")), each.acted)
            << (each.name ? each.name : "unnamed");
        // SilentVolume has neither script nor function. The function must be looked up before it
        // is called, or the console would report an unknown command.
        EXPECT_FALSE(log.contains("Unknown command")) << (each.name ? each.name : "unnamed");
    }
    Con::setVariable("$volumeActed", "");
}

TEST_F(Volumes, AFieldWrittenOnTheClientCopyReachesTheServerAndStays)
{
    VirtualObjectCollision* server = volume("TwinVolume");
    connect();
    VirtualObjectCollision* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    struct Case
    {
        const char* field;
        const char* value;
    };
    const Case cases[] = {
        {"script", "$twin = 1;"},  {"cursor", "Chest"},         {"cursorText", "Crate"},
        {"interactDistance", "4"}, {"iconHeightOffset", "2.5"}, {"active", "0"},
    };
    for (const Case& c : cases)
    {
        ghost->setDataField(StringTable::get().insert(c.field), nullptr, c.value);
        // Compared before any pump: the write on the ghost must already stand on the server object
        // without waiting for network traffic.
        EXPECT_EQ(std::string(server->getDataField(StringTable::get().insert(c.field), nullptr)),
                  std::string(ghost->getDataField(StringTable::get().insert(c.field), nullptr)))
            << c.field;
        // Now let updates flow. If the server had kept its old value, an update would overwrite
        // the ghost here and the second comparison would show it.
        pump(4);
        EXPECT_EQ(std::string(ghost->getDataField(StringTable::get().insert(c.field), nullptr)),
                  std::string(server->getDataField(StringTable::get().insert(c.field), nullptr)))
            << c.field << ": the next update brings the same value back";
    }
    EXPECT_STREQ(ghost->mScript.c_str(), "$twin = 1;");
    EXPECT_EQ(ghost->mCursor, VcoCursorChest);
    EXPECT_EQ(ghost->mInteractDistance, 4);

    // A cursor set on either copy is the other's at once, and the play view
    // resting on the volume shows it.
    Con::evaluateText("new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);");
    for (const char* profile : {"GuiDefaultProfile", "GuiTooltipProfile"})
        mMade.emplace_back(Sim::lookupObject(profile));
    // The view is registered under the name PlayGui before any cursor changes, and its
    // hoveredObject is what ties it to the volume.
    auto* view = new GuiRTSTSCtrl();
    ASSERT_TRUE(view->addToSim("PlayGui"));
    mMade.emplace_back(view);
    // The view lies on no canvas, so the cursor it works out is the
    // default one: the chest's cursor left standing means it never did.
    CGC* controller = CGC::get();
    view->hoveredObject = ghost;
    ghost->mCursorText = "Crate";
    // Chest serves as a marker value: if it is still there after the call, the view did not
    // recompute. It is put back before each later check for the same reason.
    controller->mCurrentCursor = VcoCursorChest;
    server->setCursorIndex(VcoCursorLockpick);
    EXPECT_EQ(ghost->mCursor, VcoCursorLockpick);
    EXPECT_EQ(controller->mCurrentCursor, VcoCursorDefault)
        << "the hovered volume's view works its cursor out";
    controller->mCurrentCursor = VcoCursorChest;
    ghost->setCursorTextId(2);
    EXPECT_EQ(server->mCursorTextId, 2);
    EXPECT_EQ(controller->mCurrentCursor, VcoCursorDefault) << "and again for the text";
    EXPECT_NE(server->getDirtyMask() & VirtualObjectCollision::CursorMask, 0u);
    // With nothing hovered, the same kind of cursor change must leave the controller's marker
    // value alone.
    view->hoveredObject = nullptr;
    controller->mCurrentCursor = VcoCursorChest;
    server->setCursorIndex(VcoCursorAim);
    EXPECT_EQ(controller->mCurrentCursor, VcoCursorChest)
        << "a volume the pointer is not on leaves the cursor";
    // The controller outlives this test, so its cursor goes back to 0.
    controller->mCurrentCursor = 0;
}

// The table amounts to active && shown && reach && (!combat || combatActive). The last two rows
// show the combat part: with combatActive false, a volume is off during combat but on outside it.
TEST_F(Volumes, CollisionIsSuspendedExactlyWhileNotInteractive)
{
    struct Case
    {
        bool active, shown, reach, combat, combatActive, interactive;
    };
    const Case cases[] = {
        {true, true, true, false, true, true},   {false, true, true, false, true, false},
        {true, false, true, false, true, false}, {true, true, false, false, true, false},
        {true, true, true, true, true, true},    {true, true, true, true, false, false},
        {true, true, true, false, false, true},
    };
    // One volume goes through all the rows, so the transitions are tested too. Rows two to four
    // are off in a row and must hold a single suspension between them, which row five then has to
    // release.
    VirtualObjectCollision* v = volume("StateVolume");
    for (const Case& c : cases)
    {
        v->mActive = c.active;
        v->setOnShownFloor(c.shown);
        v->setInReach(c.reach);
        v->mCombatActive = c.combatActive;
        CGC::get()->mInCombat = c.combat;
        v->updateInteractiveState();
        // The second call with unchanged state is deliberate: a method that suspended on each call
        // would reach a count of 2 here.
        v->updateInteractiveState();
        EXPECT_EQ(v->isCollisionEnabled(), c.interactive);
        EXPECT_EQ(v->getCollisionSuspendCount(), c.interactive ? 0u : 1u) << "suspended once";
    }
}

TEST_F(Volumes, RaysOfTheInteractiveBitHitTheBoxAtItsFace)
{
    // A 2 x 2 x 1 box whose centre stands at (0.5, 0.5, 0): x and y from
    // -0.5 to 1.5, z from -0.5 to 0.5.
    VirtualObjectCollision* v = volume("RayVolume", {{"scale", "2 2 1"}});
    ASSERT_NE(v->getContainer(), nullptr);
    struct Case
    {
        const char* what;
        Point3F start, end;
        bool hits;
        Point3F point, normal;
    };
    // The downward ray enters at z = 0.5 and the level one at x = -0.5, each with the normal
    // pointing back towards its start. The third passes at x = 2.0, beyond the face at 1.5; the
    // fourth ends at z = 1.0, above the top at 0.5.
    const Case cases[] = {
        {"down onto the top", {0.5f, 0.5f, 10.0f}, {0.5f, 0.5f, -10.0f}, true, {0.5f, 0.5f, 0.5f}, {0, 0, 1}},
        {"level into a side", {-4.5f, 1.0f, 0.0f}, {5.5f, 1.0f, 0.0f}, true, {-0.5f, 1.0f, 0.0f}, {-1, 0, 0}},
        {"beside it", {2.0f, 0.5f, 10.0f}, {2.0f, 0.5f, -10.0f}, false, {}, {}},
        {"stopping short", {0.5f, 0.5f, 10.0f}, {0.5f, 0.5f, 1.0f}, false, {}, {}},
    };
    for (const Case& c : cases)
    {
        RayHitInfo hit;
        const bool found = v->getContainer()->castRay(c.start, c.end, VirtualObjectCollision::InteractiveObjectType, &hit);
        ASSERT_EQ(found, c.hits) << c.what;
        // A miss fills in no hit worth comparing, and its point and normal in the table are empty.
        if (!found)
            continue;
        EXPECT_EQ(hit.object, v) << c.what;
        EXPECT_NEAR(std::sqrt((hit.point - c.point).lenSquared()), 0.0f, 1e-4f) << c.what;
        EXPECT_NEAR(std::sqrt((hit.normal - c.normal).lenSquared()), 0.0f, 1e-4f) << c.what;
    }

    // Not interactive: its collision is suspended and the same ray passes.
    v->setActive(false);
    RayHitInfo hit;
    EXPECT_FALSE(v->getContainer()->castRay(Point3F(0.5f, 0.5f, 10.0f), Point3F(0.5f, 0.5f, -10.0f),
                                            VirtualObjectCollision::InteractiveObjectType, &hit));
    // Switching it back on must release the suspension, so the ray that just passed through hits
    // again.
    v->setActive(true);
    EXPECT_TRUE(v->getContainer()->castRay(Point3F(0.5f, 0.5f, 10.0f), Point3F(0.5f, 0.5f, -10.0f),
                                           VirtualObjectCollision::InteractiveObjectType, &hit));
}

TEST_F(Volumes, IconsShowWithinFifteenTilesOfThePlayerAndNotInDialogue)
{
    // The map is 10 x 10 around the origin: the volume at (0.5, 0.5) is
    // on tile (5, 5).
    VirtualObjectCollision* v = volume("IconVolume");
    test::TestCharacter player;
    player.setPC(true);
    CGC::get()->mCharacters.push_back(&player);
    struct Case
    {
        TilePos at;
        bool shows;
    };
    // The reach is the sum of the x and y distances from tile (5, 5). Tile (-5, 0) gives 10 + 5 =
    // 15 and shows; (-6, 0) gives 11 + 5 = 16 and (-10, 4) gives 15 + 1 = 16, and both are hidden.
    // A straight-line or larger-axis measure would still show (-6, 0).
    for (const Case& c : {Case{{5, 5, 0}, true}, Case{{-5, 0, 0}, true}, Case{{-6, 0, 0}, false},
                          Case{{-10, 4, 0}, false}})
    {
        player.setGridPosRaw(c.at);
        EXPECT_EQ(VirtualObjectCollision::showsIcon(*v), c.shows) << c.at.x << ", " << c.at.y;
    }
    // Back on the volume's own tile, so that distance cannot be the reason the icon is hidden
    // during dialogue.
    player.setGridPosRaw({5, 5, 0});
    CWindowManager::get()->setWindowState(WindowTable::DialogueScreen, true);
    EXPECT_FALSE(VirtualObjectCollision::showsIcon(*v));
    CWindowManager::get()->setWindowState(WindowTable::DialogueScreen, false);
    // A trap within reach shows its icon only once it has been found.
    const auto trap = std::make_unique<TrapObject>();
    player.setGridPosRaw({0, 5, 0});
    EXPECT_FALSE(VirtualObjectCollision::showsIcon(*trap));
    trap->mTrap.isTrapDiscovered = true;
    EXPECT_TRUE(VirtualObjectCollision::showsIcon(*trap));
    player.setGridPosRaw({-11, 5, 0});
    EXPECT_FALSE(VirtualObjectCollision::showsIcon(*trap)) << "found, but out of reach";
    // The list holds a plain pointer to the local player, so it must be emptied before the test
    // returns. The empty list also sets up the last check: without a player character the distance
    // limit does not apply.
    CGC::get()->mCharacters.clear();
    EXPECT_TRUE(VirtualObjectCollision::showsIcon(*v)) << "no player character";
}

TEST_F(Volumes, ANewPlayerCharacterOnAnotherFloorShowsEveryFloor)
{
    VirtualObjectCollision* v = volume("FloorVolume");
    // Puts the volume on floor 0, the floor that the call showFloorObjects(-1, 0) hides further
    // down.
    Con::evaluateText("FloorVolume.gameFloor = 0;");
    test::TestCharacter first;
    test::TestCharacter second;
    first.setID(71);
    second.setID(72);
    first.setHP(10);
    second.setHP(10);
    first.setPC(true);
    first.setGridPosRaw({5, 5, 0});
    second.setGridPosRaw({6, 5, 0});
    CGC::get()->mCharacters = {&first, &second};
    gGameMap->showFloorObjects(-1, 0);
    ASSERT_FALSE(v->mOnShownFloor);
    // The change from character 71 to 72 stays on floor 0, so the hidden floor must remain hidden.
    CGC::get()->setPC(72);
    EXPECT_TRUE(second.isPC());
    EXPECT_FALSE(first.isPC());
    EXPECT_FALSE(v->mOnShownFloor) << "the same floor as before: nothing changes";
    // Only the floor differs now. The next change goes from floor 1 to floor 0, which makes every
    // floor visible again, the volume's included.
    second.setGridPosRaw({6, 5, 1});
    CGC::get()->setPC(71);
    EXPECT_TRUE(v->mOnShownFloor) << "from another floor every floor is shown";
    // Both characters are locals, so the list must let go of them before they are destroyed; the
    // controlled id is reset because it names one of them.
    CGC::get()->mCharacters.clear();
    CGC::get()->mControlledCharId = -1;
}

TEST_F(Volumes, RemovedTeleporterMarksTheGridDirtyOnlyWhileTheEditorIsOpen)
{
    // A plain ScriptObject bearing the editor's name is enough to receive the isDirty mark.
    Con::evaluateText("new ScriptObject(GridEditorGui) { isDirty = 0; };");
    // The closed editor has to come first: nothing sets isDirty back to 0 between the rounds, so a
    // mark from the open round would spoil the other check.
    for (const bool open : {false, true})
    {
        Con::evaluateText(open ? "$editorIsOpened = true;" : "$editorIsOpened = 0;");
        place<MapTeleporter>("RemovedGate", mData, Point3F(1.5f, 0.5f, 0.0f))->deleteObject();
        EXPECT_EQ(eval("GridEditorGui.isDirty"), open ? "1" : "0");
    }
    Con::evaluateText("GridEditorGui.delete(); $editorIsOpened = \"\";");
}

/// A volume's server object and its ghost over the game connection on
/// 127.0.0.1.
class VolumeLoopback : public Volumes
{
protected:
    // An empty answer to a connect request means acceptance; other text would be taken as the
    // reason for refusal.
    VolumeLoopback()
    {
        Con::evaluateText("function GameConnection::onConnectRequest(%this, %address) { return \"\"; }");
    }
    ~VolumeLoopback() override
    {
        // This body runs before the members are destroyed, so the client connection goes while
        // mLoop still exists. The weak pointer yields null if the connection is already gone.
        if (SimObject* client = mClient.getPointer())
            client->deleteObject();
    }
    test::LoopbackGame mLoop;
    WeakRefPtr<GameConnection> mClient;
};

TEST_F(VolumeLoopback, GhostReceivesTheBlocksAndRecomputesItsState)
{
    ASSERT_TRUE(mLoop.opened());
    VirtualObjectCollision* server =
        volume("LoopVolume", {{"script", "$used = 1;"}, {"cursor", "Chest"}, {"cursorText", "Crate"},
                              {"interactDistance", "3"}, {"iconHeightOffset", "2.5"}});
    // The doubled semicolon leaves an empty entry between the two destinations, which the parser
    // must skip: two tiles are expected, not three.
    auto* gate = place<MapTeleporter>("LoopGate", mData, Point3F(1.5f, 0.5f, 0.0f),
                                      {{"srcTiles", "1,1,0;"}, {"destTiles", "3,4,0;;5,6,0"}});
    GameConnection* toClient = mLoop.startGhostingClient(mClient);
    ASSERT_NE(toClient, nullptr);
    // Looks the ghost up afresh on each call and gives null until it has arrived, so it can be
    // polled while pumping.
    const auto ghost = [&]
    { return test::LoopbackGame::ghostOf<VirtualObjectCollision>(toClient, mClient.getPointer(), server); };
    // A new volume has a reach of 2, so waiting for 3 shows that the field data has arrived and
    // not just the object.
    ASSERT_TRUE(mLoop.pumpUntil([&] { return ghost() != nullptr && ghost()->mInteractDistance == 3; }));
    VirtualObjectCollision* remote = ghost();
    EXPECT_EQ(remote->mCursor, VcoCursorChest);
    EXPECT_STREQ(remote->mCursorText.c_str(), "Crate");
    EXPECT_FLOAT_EQ(remote->mIconHeightOffset, 2.5f);
    EXPECT_STREQ(remote->mScript.c_str(), "$used = 1;");
    EXPECT_TRUE(remote->isCollisionEnabled());
    const std::int32_t gateIndex = toClient->getGhostIndexOf(gate);
    ASSERT_GE(gateIndex, 0);
    auto* remoteGate = dynamic_cast<MapTeleporter*>(mClient->localGhostAt(gateIndex));
    ASSERT_NE(remoteGate, nullptr);
    EXPECT_EQ(remoteGate->mDestinations, (std::vector<TilePos>{{3, 4, 0}, {5, 6, 0}})) << "the client parses";
    EXPECT_EQ(remoteGate->getGameType(), MapTeleporter::TeleporterObjectKind);

    Con::evaluateText("LoopVolume.active = false;");
    EXPECT_FALSE(server->isCollisionEnabled());
    ASSERT_TRUE(mLoop.pumpUntil([&] { return !remote->mActive; }));
    EXPECT_FALSE(remote->isCollisionEnabled()) << "the ghost recomputes";
    Con::evaluateText("LoopVolume.setActive(true);");
    ASSERT_TRUE(mLoop.pumpUntil([&] { return remote->mActive; }));
    EXPECT_TRUE(remote->isCollisionEnabled());

    // The map hides the volume's floor on the server; the ghost follows.
    Con::evaluateText("LoopVolume.gameFloor = 0;");
    gGameMap->showFloorObjects(-1, 0);
    EXPECT_FALSE(server->isCollisionEnabled());
    ASSERT_TRUE(mLoop.pumpUntil([&] { return !remote->mOnShownFloor; }));
    EXPECT_FALSE(remote->isCollisionEnabled());
    // The first argument names the floor to show and the second the one to hide, with -1 for none:
    // the reverse of the call above.
    gGameMap->showFloorObjects(0, -1);
    ASSERT_TRUE(mLoop.pumpUntil([&] { return remote->mOnShownFloor; }));
    EXPECT_TRUE(remote->isCollisionEnabled());
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}

TEST_F(Volumes, ScriptLengthBeyondThePacketFailsTheStream)
{
    VirtualObjectCollision* server = volume("PackedVolume", {{"script", "$packedScriptMarker = 12345;"}});
    std::vector<std::uint8_t> buffer(4096);
    BitStream out(buffer.data(), std::int32_t(buffer.size()));
    (void)server->packUpdate(nullptr, VirtualObjectCollision::ScriptMask, &out);
    const std::int32_t bits = out.getBitPosition();
    // The script block's length word, found by its value at any bit offset.
    const std::int32_t length = std::int32_t(server->mScript.length());
    std::int32_t at = -1;
    // Finds the place where two successive 32-bit words both equal the script length, here 28.
    // Asking for both makes a chance match less likely, and the limit of bit + 64 keeps both reads
    // inside the written bits. The scan goes bit by bit because the block need not start on a byte
    // boundary.
    for (std::int32_t bit = 0; bit + 64 <= bits && at < 0; ++bit)
    {
        BitStream probe(buffer.data(), std::int32_t(buffer.size()));
        probe.setBitPosition(bit);
        std::int32_t first = 0, second = 0;
        if (probe.read(&first) && probe.read(&second) && first == length && second == length)
            at = bit;
    }
    ASSERT_GE(at, 0);
    // The first value is the largest a signed 32-bit integer holds; the second is modest but still
    // more than the 4096-byte buffer.
    for (const std::int32_t bad : {0x7fffffff, 5000})
    {
        std::vector<std::uint8_t> copy = buffer;
        BitStream patch(copy.data(), std::int32_t(copy.size()));
        patch.setBitPosition(at);
        // Overwrites only the first of the two words; the rest of the packet stays as packed.
        patch.write(bad);
        // Rounds up to whole bytes, so a last partial byte is kept: 65 bits need 9 bytes.
        BitStream in(copy.data(), (bits + 7) / 8);
        auto* client = new VirtualObjectCollision;
        client->unpackUpdate(nullptr, &in);
        EXPECT_TRUE(in.hasError()) << bad;
        EXPECT_TRUE(client->mScript.isEmpty());
        delete client;
    }
    // The unpatched packet must unpack cleanly, which shows that the failures above come from the
    // altered length and not from the way the packet was built.
    BitStream in(buffer.data(), (bits + 7) / 8);
    auto* client = new VirtualObjectCollision;
    client->unpackUpdate(nullptr, &in);
    EXPECT_FALSE(in.hasError());
    EXPECT_STREQ(client->mScript.c_str(), "$packedScriptMarker = 12345;");
    delete client;
}
} // namespace

namespace
{
class TeleportMarkers : public test::MapObjectGame
{
protected:
    TeleportMarkers() : MapObjectGame("teleportmarkers") {}
    ~TeleportMarkers() override
    {
        // The switch lives for the run: leave it off as found.
        if (TeleportMarker::isHighlighting())
            TeleportMarker::toggleHighlight("1");
    }
    // Returns null when the marker refuses to enter the sim; it is deleted here in that case, and
    // only a marker that was added goes into mMade.
    TeleportMarker* marker(GameBaseData* data)
    {
        auto* made = new TeleportMarker();
        (void)made->setDataBlock(data);
        if (!made->addToSim())
        {
            delete made;
            return nullptr;
        }
        mMade.emplace_back(made);
        return made;
    }
};

TEST_F(TeleportMarkers, EveryMarkerTakesTheOneSharedDatablock)
{
    // Exists under another name, so being given a datablock is not enough: the marker is refused
    // as long as MarkerTeleport has not been created.
    auto* other = datablock<TeleportMarkerData>("OtherMarkerData");
    {
        test::LogCapture log;
        EXPECT_EQ(marker(other), nullptr);
        EXPECT_TRUE(log.contains("Warning: TeleportMarker::onAdd - datablock not found"));
    }
    auto* shared = datablock<TeleportMarkerData>("MarkerTeleport");
    // The same call that failed before now succeeds, and the datablock passed in is replaced by
    // the shared one; passing null ends the same way.
    TeleportMarker* first = marker(other);
    TeleportMarker* second = marker(nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getDataBlock(), shared);
    EXPECT_EQ(second->getDataBlock(), shared);
}

TEST_F(TeleportMarkers, HighlightSwitchTogglesOnTrueAndNumbers)
{
    struct Case
    {
        const char* value;
        bool toggles;
    };
    const Case cases[] = {{"TRUE", true}, {"1", true}, {"2.5", true}, {"false", false},
                          {"0", false},   {"", false}, {"door", false}};
    // The switch is not reset between cases. The first three flip it, so it ends up opposite to
    // how it began, and the fixture's destructor turns it off if needed.
    for (const Case& c : cases)
    {
        const bool before = TeleportMarker::isHighlighting();
        Con::evaluateText((std::string("highlightInteractiveObjects(\"") + c.value + "\");").c_str());
        // Unequal means flipped: with before true and toggles true the switch must now be false,
        // and with toggles false it must still equal before.
        EXPECT_EQ(TeleportMarker::isHighlighting(), before != c.toggles) << c.value;
    }
}
} // namespace
