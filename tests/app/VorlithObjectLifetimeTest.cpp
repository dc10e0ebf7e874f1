// Scripts that delete an object from inside its own callback or method, run
// by the program as a modder runs them: each ends with the object gone,
// nothing else deleted, and no sanitizer report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../console/telnetTestClient.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsCollisionFixture.h"
#include "support/tsShapeFixture.h"

namespace
{
namespace fs = std::filesystem;

using test::hasLine;

/// What a sanitizer prints when it finds a fault.
bool hasSanitizerReport(const std::string& output)
{
    // The first two texts name the sanitizer that reports, and "runtime error:" is the wording of
    // UndefinedBehaviorSanitizer. In a build without sanitizers nothing here can match, and a case
    // then rests on its exit status and printed lines.
    return output.find("AddressSanitizer") != std::string::npos ||
           output.find("LeakSanitizer") != std::string::npos ||
           output.find("runtime error:") != std::string::npos;
}

// One scenario, run in a folder and process of its own. The script is placed after kPrelude, so it
// can rely on finish() and LifeSentinel. Expected lines are looked up one by one, which means
// their order and any extra output are not checked.
struct LifetimeCase
{
    // Labels failures and also ends the folder name after "vorlith_lifetime_", so it must be valid
    // in a path and differ from the other names.
    const char* name;
    /// The script; "PORT" stands for a free loopback port.
    std::string script;
    /// Extra files of the case folder: name, then text.
    std::vector<std::pair<std::string, std::string>> files;
    /// Lines the run must print.
    std::vector<std::string> lines;
};

// Every script ends in finish(), which reports and quits; a run that never
// gets there quits after ten seconds.
const char* const kPrelude = "new ScriptObject(LifeSentinel);\n"
                             "function finish(%what, %object)\n"
                             "{\n"
                             "   echo(%what @ \" gone: \" @ !isObject(%object) @ \", sentinel: \" @ "
                             "isObject(LifeSentinel));\n"
                             "   quit();\n"
                             "}\n"
                             "schedule(10000, 0, \"quit\");\n";

// Cases that delete during a direct call run finish() at the end of the script. The network cases
// schedule it 200 ms after the deletion instead, which lets events still pending for the object
// arrive first. In the final line "gone: 1" means the object no longer resolves, and "sentinel: 1"
// that an unrelated object survived.
std::vector<LifetimeCase> lifetimeCases()
{
    // The redo case undoes first, since there is nothing to redo before that. The HTTP server
    // script answers at the empty line that ends the request headers. An object deleted in onAdd
    // makes the new expression yield 0, and a delete() inside onRemove must not raise onRemove
    // again, so the counter stays at 1. The deep case starts with one group and adds 99,999 in its
    // loop, making 100,000 levels; a deletion that recursed once per level would need as many
    // nested calls.
    return {
        {"undo_manager_on_undo",
         "new UndoManager(LifeUndo);\n"
         "function LifeUndo::onUndo(%this) { %this.delete(); echo(\"deleted in onUndo\"); }\n"
         "%action = new UndoScriptAction() { actionName = \"step\"; };\n"
         "%action.addToManager(LifeUndo);\n"
         "LifeUndo.undo();\n"
         "finish(\"undo manager\", LifeUndo);\n",
         {},
         {"deleted in onUndo", "undo manager gone: 1, sentinel: 1"}},
        {"undo_manager_on_redo",
         "new UndoManager(LifeRedo);\n"
         "function LifeRedo::onRedo(%this) { %this.delete(); echo(\"deleted in onRedo\"); }\n"
         "%action = new UndoScriptAction() { actionName = \"step\"; };\n"
         "%action.addToManager(LifeRedo);\n"
         "LifeRedo.undo();\n"
         "LifeRedo.redo();\n"
         "finish(\"undo manager\", LifeRedo);\n",
         {},
         {"deleted in onRedo", "undo manager gone: 1, sentinel: 1"}},
        {"persistence_manager_file_naming_it",
         // The file names the manager, the root group and an object made
         // elsewhere: only the object the file itself declared goes.
         "new PersistenceManager(LifePersist);\n"
         "new ScriptObject(LifeElsewhere);\n"
         "exec(\"objects.cs\");\n"
         "echo(\"declared: \" @ isObject(LifeDeclared));\n"
         "LifePersist.deleteObjectsFromFile(\"objects.cs\");\n"
         "echo(\"manager: \" @ isObject(LifePersist) @ \", root: \" @ isObject(RootGroup) @ \", elsewhere: "
         "\" "
         "@ isObject(LifeElsewhere));\n"
         "finish(\"declared object\", LifeDeclared);\n",
         {{"objects.cs", "new ScriptObject(LifeDeclared) { };\n"
                         "new ScriptObject(LifeElsewhere) { };\n"
                         "new PersistenceManager(LifePersist) { };\n"
                         "new SimGroup(RootGroup) { };\n"}},
         {"declared: 1", "manager: 1, root: 1, elsewhere: 1", "declared object gone: 1, sentinel: 1"}},
        {"tcp_object_in_on_line",
         // Two lines in one packet: the second must not reach the deleted object.
         "new TCPObject(LifeListen);\n"
         "function LifeListen::onConnectionRequest(%this, %address, %id) { new TCPObject(LifeAccepted, %id); "
         "}\n"
         "function LifeAccepted::onLine(%this, %line) { echo(\"line \" @ %line); %this.delete(); "
         "schedule(200, 0, \"finish\", \"tcp object\", LifeAccepted); }\n"
         "LifeListen.listen(PORT);\n"
         "new TCPObject(LifeClient);\n"
         "function LifeClient::onConnected(%this) { %this.send(\"first\\nsecond\\n\"); }\n"
         "LifeClient.connect(\"127.0.0.1:PORT\");\n",
         {},
         {"line first", "tcp object gone: 1, sentinel: 1"}},
        {"tcp_object_in_on_connected",
         "new TCPObject(LifeListen);\n"
         "LifeListen.listen(PORT);\n"
         "new TCPObject(LifeClient);\n"
         "function LifeClient::onConnected(%this) { %this.delete(); echo(\"deleted in onConnected\"); "
         "schedule(200, 0, \"finish\", \"tcp object\", LifeClient); }\n"
         "LifeClient.connect(\"127.0.0.1:PORT\");\n",
         {},
         {"deleted in onConnected", "tcp object gone: 1, sentinel: 1"}},
        {"http_object_in_on_line",
         "new TCPObject(LifeListen);\n"
         "function LifeListen::onConnectionRequest(%this, %address, %id) { new TCPObject(LifeServe, %id); }\n"
         "function LifeServe::onLine(%this, %line) { if (%line $= \"\") %this.send(\"HTTP/1.0 200 "
         "OK\\r\\n\\r\\nfirst\\nsecond\\n\"); }\n"
         "LifeListen.listen(PORT);\n"
         "new HTTPObject(LifeHttp);\n"
         "function LifeHttp::onLine(%this, %line) { echo(\"body \" @ %line); %this.delete(); "
         "schedule(200, 0, \"finish\", \"http object\", LifeHttp); }\n"
         "LifeHttp.get(\"127.0.0.1:PORT\", \"/\", \"\");\n",
         {},
         {"body first", "http object gone: 1, sentinel: 1"}},
        {"script_object_in_on_add",
         "function LifeAdded::onAdd(%this) { %this.delete(); echo(\"deleted in onAdd\"); }\n"
         "%made = new ScriptObject(LifeAdded);\n"
         "echo(\"made: '\" @ %made @ \"'\");\n"
         "finish(\"script object\", LifeAdded);\n",
         {},
         {"deleted in onAdd", "made: '0'", "script object gone: 1, sentinel: 1"}},
        {"script_object_in_on_remove",
         "function LifeRemoved::onRemove(%this) { $removes++; %this.delete(); }\n"
         "new ScriptObject(LifeRemoved);\n"
         "LifeRemoved.delete();\n"
         "echo(\"onRemove ran \" @ $removes @ \" time(s)\");\n"
         "finish(\"script object\", LifeRemoved);\n",
         {},
         {"onRemove ran 1 time(s)", "script object gone: 1, sentinel: 1"}},
        {"connection_in_its_server_command",
         "function serverCmdLeave(%client) { $leaving = %client; %client.delete(); echo(\"deleted in "
         "serverCmdLeave\"); schedule(200, 0, \"finish\", \"server connection\", $leaving); }\n"
         "new GameConnection(LifeToServer);\n"
         "echo(\"connect: '\" @ LifeToServer.connectLocal() @ \"'\");\n"
         "commandToServer('Leave');\n",
         {},
         {"connect: ''", "deleted in serverCmdLeave", "server connection gone: 1, sentinel: 1"}},
        {"group_100000_deep",
         // Built from the top: adding a group checks the added one's members for cycles.
         "%outer = new SimGroup();\n"
         "%group = %outer;\n"
         "for (%i = 1; %i < 100000; %i++)\n"
         "{\n"
         "   %child = new SimGroup();\n"
         "   %group.add(%child);\n"
         "   %group = %child;\n"
         "}\n"
         "$deepest = %group;\n"
         "%outer.delete();\n"
         "echo(\"deepest gone: \" @ !isObject($deepest));\n"
         "finish(\"outer group\", %outer);\n",
         {},
         {"deepest gone: 1", "outer group gone: 1, sentinel: 1"}},
    };
}
} // namespace

// Each table row gets a new process, so a crash or leftover object in one case cannot disturb the
// next. The checks after the run are non-fatal: one failing case still removes its folder and lets
// the remaining cases run.
TEST(VorlithObjectLifetime, ObjectsDeletedInTheirOwnCallbacksAreNeverUsedAgain)
{
    // The range-based for keeps the returned vector alive until the loop ends, so the reference c
    // stays valid throughout.
    for (const LifetimeCase& c : lifetimeCases())
    {
        // Adds the case name to failures raised in this pass, which otherwise would all point at
        // the same lines.
        SCOPED_TRACE(c.name);
        const fs::path folder = test::freshFolder(std::string("vorlith_lifetime_") + c.name);
        const int port = test::freeLoopbackPort();
        // A fatal check: without a port the whole test stops here, including the cases not yet
        // run.
        ASSERT_GT(port, 0);
        // The port is filled in after prelude and script are joined, and the same number replaces
        // PORT in both the listen and the connect call of a case. The extra files below are
        // written as they stand, so PORT has no special meaning in them.
        test::writeFile(folder / "run.cs", test::withPort(std::string(kPrelude) + c.script, port));
        for (const auto& [name, text] : c.files)
        {
            // A file name may include a subfolder, which has to exist before the write. For a
            // plain name such as objects.cs this is the case folder itself, and the call changes
            // nothing.
            fs::create_directories((folder / name).parent_path());
            test::writeFile(folder / name, text);
        }
        const test::ProgramRun run = test::runProgram(folder, "run.cs");
        EXPECT_EQ(run.status, 0) << run.output;
        // Checked apart from the status because UndefinedBehaviorSanitizer by default reports and
        // lets the program continue, so a run can print a report and still exit with 0.
        EXPECT_FALSE(hasSanitizerReport(run.output)) << run.output;
        // These lines also expose a run that stalled: the prelude's ten-second timer ends it
        // through the same quit(), but the line from finish() is then absent.
        for (const std::string& line : c.lines)
            EXPECT_TRUE(hasLine(run.output, line)) << line << "\n" << run.output;
        fs::remove_all(folder);
    }
}

// Two programs over 127.0.0.1: the server's serverCmdLeave deletes the
// client's connection; the server goes on and takes the next client.
TEST(VorlithObjectLifetime, AServerDeletingAConnectionInItsCommandTakesTheNextClient)
{
    // Both programs start from a script called run.cs, so each needs its own folder.
    const fs::path server = test::freshFolder("vorlith_lifetime_server");
    const fs::path client = test::freshFolder("vorlith_lifetime_client");
    // Server and client scripts must receive the same number, so it is chosen once here and
    // substituted into both.
    const int port = test::freeLoopbackPort();
    ASSERT_GT(port, 0);
    // $leaves counts the clients across connections. At the second one finish() is scheduled 300
    // ms ahead rather than called, so the server keeps running after the deletion before it counts
    // ClientGroup. The ready-file text is appended last, after the port is set, connections are
    // allowed and the command is defined. The 30-second timer bounds the run if a client never
    // gets through.
    test::writeFile(
        server / "run.cs",
        test::withPort("setNetPort(PORT);\n"
                       "allowConnections(true);\n"
                       "if (!isObject(ClientGroup))\n"
                       "   new SimGroup(ClientGroup);\n"
                       "function serverCmdLeave(%client)\n"
                       "{\n"
                       "   $leaves++;\n"
                       "   %client.delete();\n"
                       "   echo(\"leave \" @ $leaves @ \", connection gone: \" @ !isObject(%client));\n"
                       "   if ($leaves == 2)\n"
                       "      schedule(300, 0, \"finish\");\n"
                       "}\n"
                       "function finish() { echo(\"clients left: \" @ ClientGroup.getCount()); quit(); }\n"
                       "schedule(30000, 0, \"quit\");\n" +
                           std::string(test::kWriteReadyFile),
                       port));
    // The client sends Leave only once its connection is accepted, and quits when the server's
    // deletion reaches it as a drop. The five-second timer ends it if no drop arrives. Both ways
    // go through quit(), so the proof that the command ran comes from the server's output.
    test::writeFile(client / "run.cs", test::withPort("setNetPort(0);\n"
                                                      "new GameConnection(LifeToServer);\n"
                                                      "function LifeToServer::onConnectionAccepted(%this) { "
                                                      "commandToServer('Leave'); }\n"
                                                      "function LifeToServer::onConnectionDropped(%this) { "
                                                      "quit(); }\n"
                                                      "LifeToServer.connect(\"127.0.0.1:PORT\");\n"
                                                      "schedule(5000, 0, \"quit\");\n",
                                                      port));
    // The server thread writes this through a reference, so it must be declared before the thread
    // and read only after the join.
    test::ProgramRun serverRun;
    // The server has to run while the clients do, hence the thread. Nothing between here and the
    // join may be a fatal assertion: returning early would destroy a joinable thread, which
    // terminates the test program.
    std::thread serverThread([&] { serverRun = test::runProgram(server, "run.cs"); });
    (void)test::waitForFile(server / "ready.txt", 20);
    // The clients run one after the other from the same folder, so the second connects to a server
    // that has already deleted a connection inside its command. If the ready file never appeared,
    // the clients still run and the missing server lines make the test fail.
    std::vector<test::ProgramRun> clientRuns;
    for (int i = 0; i < 2; ++i)
        clientRuns.push_back(test::runProgram(client, "run.cs"));
    // Returns once the server has quit, normally about 300 ms after the second Leave and otherwise
    // when its own timer fires.
    serverThread.join();

    EXPECT_EQ(serverRun.status, 0) << serverRun.output;
    EXPECT_FALSE(hasSanitizerReport(serverRun.output)) << serverRun.output;
    // The numbers 1 and 2 show that one server process handled both clients, and zero clients left
    // shows that neither connection stayed behind in the group.
    for (const char* line : {"leave 1, connection gone: 1", "leave 2, connection gone: 1", "clients left: 0"})
        EXPECT_TRUE(hasLine(serverRun.output, line)) << line << "\n" << serverRun.output;
    // The clients are held to the same standard, since each loses its connection from the far side
    // while running.
    for (const test::ProgramRun& run : clientRuns)
    {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(hasSanitizerReport(run.output)) << run.output;
    }
    fs::remove_all(server);
    fs::remove_all(client);
}

// Scene objects still alive when the program quits are deleted after the
// scenes are gone: each leaves its scene without a sanitizer report.
TEST(VorlithObjectLifetime, SceneObjectsAliveAtQuitLeaveTheirScenesCleanly)
{
    // The first case quits at once with two lights that exist only on the server. The second waits
    // 300 ms after connecting locally, giving the lamp time to be ghosted, so that quitting has to
    // clean up both the lamp and its client copy.
    const struct
    {
        const char* name;
        const char* script;
    } cases[] = {
        {"lights_on_the_server", "new PointLight(QuitLamp) { radius = 7; };\n"
                                 "new SpotLight(QuitBeam) { range = 9; };\n"
                                 "echo(\"alive: \" @ isObject(QuitLamp) @ isObject(QuitBeam));\n"
                                 "quit();\n"},
        {"light_with_a_client_ghost",
         "new PointLight(QuitGhostLamp) { radius = 3; };\n"
         "new GameConnection(QuitConnection);\n"
         "QuitConnection.connectLocal();\n"
         "echo(\"alive: \" @ isObject(QuitGhostLamp) @ isObject(QuitConnection));\n"
         "schedule(300, 0, \"quit\");\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path folder = test::freshFolder(std::string("vorlith_quit_") + c.name);
        // These scripts are complete in themselves: they get no prelude and no port, and each must
        // reach its own quit().
        test::writeFile(folder / "run.cs", c.script);
        const test::ProgramRun run = test::runProgram(folder, "run.cs");
        EXPECT_EQ(run.status, 0) << run.output;
        // The program's shutdown is what this test is about, and the script can print nothing
        // about it. The exit status and this search are therefore the only evidence.
        EXPECT_FALSE(hasSanitizerReport(run.output)) << run.output;
        // Two isObject() results joined: "11" means both objects were alive just before quitting.
        // With "10" or "01" one of them would have been gone already, and the run would not test
        // what it should.
        EXPECT_TRUE(hasLine(run.output, "alive: 11")) << run.output;
        fs::remove_all(folder);
    }
}

// A level run by the program whose objects each delete themselves in a
// callback their own tick raises: a player in onTrigger, an item in
// onCollision, a rigid shape in onImpact and another in the trigger's
// onEnterTrigger; the server then runs 100 more ticks.
TEST(VorlithObjectLifetime, ShapesDeletedInCallbacksOfTheirOwnTicks)
{
    const fs::path folder = test::freshFolder("vorlith_lifetime_ticks");
    // A cube of side 1 centred on its origin. The item, the rock and the visitor share it, so an
    // object placed at z = 4 has its underside at 3.5.
    test::writeFile(folder / "box.dts",
                    test::collisionBoxShapeBytes(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    // A slab 80 by 80 and 1 thick with its top at z = 0. The floor is placed at the origin, so
    // heights in the script are heights above the ground.
    test::writeFile(folder / "ground.dts",
                    test::collisionBoxShapeBytes(Point3F(-40, -40, -1), Point3F(40, 40, 0)));
    // The four objects stand 10 apart along x, at 20, 10, 0 and -10, so none gets in another's
    // way. The rock falls from z = 6 and needs a speed of only 1 to raise onImpact. The visitor's
    // threshold is 1000, and it drops from z = 12 into the gate at z = 5. The connection drives
    // the rest: when the datablocks are done the player is made and given control, and
    // initialControlSet then raises the trigger count that leads to onTrigger. At four times
    // speed, 1500 ms of game time take 375 ms.
    test::writeFile(
        folder / "run.cs",
        std::string(kPrelude) +
            "datablock StaticShapeData(TickFloorData) { shapeFile = \"ground.dts\"; };\n"
            "datablock ItemData(TickItemData) { shapeFile = \"box.dts\"; };\n"
            "datablock PlayerData(TickPlayerData) { shapeFile = \"box.dts\"; boundingBox = \"1 1 2\"; };\n"
            "datablock RigidShapeData(TickRockData) { shapeFile = \"box.dts\"; mass = 10; minImpactSpeed = "
            "1; "
            "};\n"
            "datablock RigidShapeData(TickVisitorData) { shapeFile = \"box.dts\"; mass = 10; minImpactSpeed "
            "= "
            "1000; };\n"
            "datablock TriggerData(TickGateData) { tickPeriodMS = 100; };\n"
            "function TickPlayerData::onTrigger(%this, %obj, %index, %state) { echo(\"onTrigger\"); "
            "%obj.delete(); }\n"
            "function TickItemData::onCollision(%this, %obj, %other, %vec, %len) { echo(\"onCollision\"); "
            "%obj.delete(); }\n"
            "function TickRockData::onImpact(%this, %obj, %other, %vec, %len) { echo(\"onImpact\"); "
            "%obj.delete(); }\n"
            "function TickGateData::onEnterTrigger(%this, %trigger, %obj) { echo(\"onEnterTrigger\"); "
            "%obj.delete(); }\n"
            "$floor = new StaticShape() { dataBlock = TickFloorData; position = \"0 0 0\"; };\n"
            "$floor.setHidden(true); $floor.setHidden(false);\n"
            "$item = new Item() { dataBlock = TickItemData; position = \"0 0 4\"; };\n"
            "$rock = new RigidShape() { dataBlock = TickRockData; position = \"10 0 6\"; };\n"
            "new Trigger(TickGate) { dataBlock = TickGateData; position = \"-10 0 5\"; scale = \"6 6 6\"; "
            "};\n"
            "$visitor = new RigidShape() { dataBlock = TickVisitorData; position = \"-10 0 12\"; };\n"
            "function GameConnection::onDataBlocksDone(%this, %sequence)\n"
            "{\n"
            "   %this.activateGhosting();\n"
            "   $player = new Player() { dataBlock = TickPlayerData; position = \"20 0 1\"; };\n"
            "   %this.setControlObject($player);\n"
            "}\n"
            // The waits from here on are spans of game time: a game clock four
            // times the wall's runs the same ticks in a quarter of the time.
            "function GameConnection::initialControlSet(%this) { $mvTriggerCount0++; $timeScale = 4; "
            "schedule(1500, 0, \"settled\"); }\n"
            "function settled()\n"
            "{\n"
            "   echo(\"gone: \" @ !isObject($player) @ !isObject($item) @ !isObject($rock) @ "
            "!isObject($visitor));\n"
            "   schedule(100 * 32 + 200, 0, \"done\");\n"
            "}\n"
            "function done() { $floor.delete(); TickGate.delete(); finish(\"tick shapes\", $player); }\n"
            "new GameConnection(ServerConnection);\n"
            "ServerConnection.connectLocal();\n"
            "ClientGroup.getObject(0).transmitDataBlocks(1);\n");
    // The waits add up to 1500 + 3400 = 4900 ms, where 3400 is 100 ticks of 32 ms plus 200 ms to
    // spare. That is below the 10,000 ms after which the prelude quits.
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(hasSanitizerReport(run.output)) << run.output;
    // The digits of "gone: 1111" stand for player, item, rock and visitor in that order, so "1011"
    // would mean the item survived. The callbacks come from independent objects, so their lines
    // are accepted in any order. The last line is printed only after the further 100 ticks, which
    // shows the server kept running without the deleted objects.
    for (const char* line : {"onTrigger", "onCollision", "onImpact", "onEnterTrigger", "gone: 1111",
                             "tick shapes gone: 1, sentinel: 1"})
        EXPECT_TRUE(hasLine(run.output, line)) << line << "\n" << run.output;
    fs::remove_all(folder);
}
