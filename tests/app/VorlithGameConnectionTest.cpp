// The game objects and the game connection as a script reaches them in the
// program: datablocks on game objects, a local connection the server's
// script accepts (joining the client group) or refuses with its own text,
// and the drop the server side reports when it goes, and the phases of
// entering a level on a local pair run by the program's own loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>

#include "../console/telnetTestClient.h"
#include "sfx/sfxTestClips.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"

namespace
{
namespace fs = std::filesystem;

/// Each line appears in output after the one before it.
void expectLinesInOrder(const std::string& output, std::initializer_list<const char*> lines)
{
    // The place of the last match is where the next search starts, so a line that appears only
    // earlier in the output does not count.
    std::size_t at = 0;
    for (const char* line : lines)
    {
        at = output.find(line, at);
        // A failed ASSERT returns from this helper alone, not from the test that called it; the
        // caller goes on to its later checks and its cleanup. ASSERT also requires the helper to
        // return void.
        ASSERT_NE(at, std::string::npos) << line << output;
    }
}
} // namespace

// One script makes two local connections in turn. The first is accepted and then dropped by
// deleting the server's end; the second is refused after $closed is set.
TEST(VorlithGameConnection, DatablocksAndALocalConnectionFromScript)
{
    const fs::path folder = test::freshFolder("vorlith_gameconnection");
    // onConnectRequest decides by what it returns: nothing lets the client in, while a text
    // refuses it and reaches onConnectRequestRejected as the reason. The unit is tested first,
    // with a name that is no datablock and with an empty one; neither may replace the datablock it
    // has.
    test::writeFile(
        folder / "run.cs",
        "datablock GameBaseData(ProgramUnitData) { gameName = \"Scout\"; };\n"
        "%unit = new GameBase() { dataBlock = ProgramUnitData; };\n"
        "echo(\"unit data \" @ %unit.getDataBlock().getName() @ \" \" @ %unit.getDataBlock().gameName);\n"
        "echo(\"unit refuses \" @ %unit.setDataBlock(\"nothing\"));\n"
        "%unit.dataBlock = \"\";\n"
        "function GameConnection::onConnectRequest(%this, %address)\n"
        "{\n"
        "   if ($closed) return \"Closed for the night\";\n"
        "   echo(\"request from \" @ %address);\n"
        "}\n"
        "function GameConnection::onConnect(%this) { echo(\"clients \" @ ClientGroup.getCount()); }\n"
        "function GameConnection::onDrop(%this, %reason) { echo(\"dropped '\" @ %reason @ \"'\"); }\n"
        "function GameConnection::onConnectRequestRejected(%this, %reason)\n"
        "{\n"
        "   echo(\"refused: \" @ %reason);\n"
        "}\n"
        "%client = new GameConnection();\n"
        "echo(\"connect '\" @ %client.connectLocal() @ \"'\");\n"
        "LocalClientConnection.delete();\n"
        "%client.delete();\n"
        "$closed = true;\n"
        "%late = new GameConnection();\n"
        "echo(\"connect '\" @ %late.connectLocal() @ \"'\");\n"
        "%late.delete();\n"
        "%unit.delete();\n"
        "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    // The callbacks run inside connectLocal(), before it returns. That is why "request from local"
    // and "clients 1" come ahead of "connect ''", and the refusal ahead of "connect 'error'".
    expectLinesInOrder(run.output,
                       {"unit data ProgramUnitData Scout\n", "unit refuses 0\n",
                        "GameBase::setDataBlockProperty - Can't unset datablock on GameBase objects\n",
                        "request from local\n", "clients 1\n", "connect ''\n", "dropped ''\n",
                        "refused: Closed for the night\n", "connect 'error'\n"});
    fs::remove_all(folder);
}

// No connect call is made here, so the answers are those of a fresh object: no control or camera
// object, no AI, no demo, first person on. Setting the ghost distance must work all the same, and
// an unknown control object is answered with 0.
TEST(VorlithGameConnection, ScriptMethodsOfAnUnconnectedConnection)
{
    const fs::path folder = test::freshFolder("vorlith_gameconnection_methods");
    test::writeFile(folder / "run.cs",
                    "%c = new GameConnection();\n"
                    "echo(\"control '\" @ %c.getControlObject() @ \"'\");\n"
                    "echo(\"camera '\" @ %c.getCameraObject() @ \"'\");\n"
                    "echo(\"ai \" @ %c.isAIControlled());\n"
                    "echo(\"recording \" @ %c.isDemoRecording() @ \" playing \" @ %c.isDemoPlaying());\n"
                    "echo(\"first person \" @ %c.isFirstPerson());\n"
                    "%c.setVisibleGhostDistance(42.5);\n"
                    "echo(\"ghost distance \" @ %c.getVisibleGhostDistance());\n"
                    "echo(\"control nothing \" @ %c.setControlObject(NoSuchObject));\n"
                    "%c.delete();\n"
                    "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    expectLinesInOrder(run.output, {"control ''\n", "camera ''\n", "ai 0\n", "recording 0 playing 0\n",
                                    "first person 1\n", "ghost distance 42.5\n", "control nothing 0\n"});
    fs::remove_all(folder);
}

TEST(VorlithGameConnection, EnteringALevelOnALocalPairRunsItsPhasesInOrder)
{
    const fs::path folder = test::freshFolder("vorlith_gameconnection_phases");
    // One second of sound: 22050 samples of 16 bits in one channel take 22050 * 2 bytes. It has to
    // last longer than the 500 ms between play2D and finish(), or the source would no longer be
    // listed as playing.
    const test::Bytes beep = test::wavFile(1, 16, 22050, test::Bytes(22050 * 2, 0x10));
    // Built from the iterators, the string keeps the zero bytes of the file.
    test::writeFile(folder / "beep.wav", std::string(beep.begin(), beep.end()));
    // Each phase is started by the callback of the one before. transmitDataBlocks(7) leads to
    // onDataBlocksDone, which turns ghosting on and sets the control object; that leads to
    // initialControlSet on the client, which plays the sound and schedules finish(). side() tells
    // the two ends apart, as both are GameConnection objects in one program. The quit after 20
    // seconds ends a run whose phases stall; such a run is then caught by the lines it did not
    // print.
    test::writeFile(folder / "run.cs",
                    "echo(\"device \" @ sfxCreateDevice(\"Null\", \"\", false, -1));\n"
                    "new SFXDescription(PhaseGui) { is3D = false; };\n"
                    "datablock SFXProfile(PhaseBeep) { description = PhaseGui; fileName = \"beep.wav\"; };\n"
                    "datablock GameBaseData(PhaseUnit) { };\n"
                    "function onDataBlockObjectReceived(%index, %total) { echo(\"received \" @ %index @ \" "
                    "of \" @ %total); }\n"
                    "function side(%c) { return %c == ServerConnection.getId() ? \"client\" : \"server\"; }\n"
                    "function GameConnection::onDataBlocksDone(%this, %sequence)\n"
                    "{\n"
                    "   echo(\"datablocks done \" @ %sequence @ \" on \" @ side(%this));\n"
                    "   %this.activateGhosting();\n"
                    "   $unit = new GameBase() { dataBlock = PhaseUnit; };\n"
                    "   echo(\"control set \" @ %this.setControlObject($unit));\n"
                    "}\n"
                    "function onGhostAlwaysStarted(%count) { echo(\"ghosting started\"); }\n"
                    "function GameConnection::initialControlSet(%this)\n"
                    "{\n"
                    "   echo(\"initial control set on \" @ side(%this));\n"
                    "   echo(\"play2D \" @ ClientGroup.getObject(0).play2D(PhaseBeep));\n"
                    "   schedule(500, 0, finish);\n"
                    "}\n"
                    "function finish()\n"
                    "{\n"
                    "   echo(\"client control \" @ (isObject(ServerConnection.getControlObject()) ? "
                    "\"ghosted\" : \"none\"));\n"
                    "   echo(sfxDumpSourcesToString());\n"
                    "   $unit.delete();\n"
                    "   quit();\n"
                    "}\n"
                    "%client = new GameConnection(ServerConnection);\n"
                    "echo(\"connect '\" @ %client.connectLocal() @ \"'\");\n"
                    "%server = ClientGroup.getObject(0);\n"
                    "%server.setMissionCRC(1234);\n"
                    "%server.transmitDataBlocks(7);\n"
                    "schedule(20000, 0, quit);\n");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    // Two datablocks go to the local client directly, then message 6 and 7
    // travel as packets; the control object is ghosted before the client
    // hears of it, and the sound event plays once on the client.
    expectLinesInOrder(run.output,
                       {"device 1\n", "connect ''\n", "received 0 of 2\n", "received 1 of 2\n",
                        "datablocks done 7 on server\n", "ghosting started\n", "control set 1\n",
                        "initial control set on client\n", "play2D 1\n", "client control ghosted\n",
                        "type=sound, status=playing", "playOnce=1", "track=PhaseBeep"});
    // Both ends share the class and so the script callback, but only the server's end may report
    // that the datablocks are done.
    EXPECT_EQ(run.output.find("datablocks done 7 on client"), std::string::npos) << run.output;
    fs::remove_all(folder);
}

// Two programs over 127.0.0.1: a client joins a level of 10,000 static
// shapes, all of them in scope everywhere, and receives its control object.
// Entering goes at the pace the connection's rates allow, as the rest of
// the play does, so both sides ask for the fastest rates and the largest
// packets their preferences take (at the starting ones the join takes
// minutes). Both runs quit by themselves after five minutes at most.
TEST(VorlithGameConnection, AClientJoinsALevelOfTenThousandStaticShapes)
{
    // This text heads both scripts, so the rates are set before either side opens its port or
    // connects.
    constexpr const char* kFastRates = "$pref::Net::PacketRateToClient = 128;\n"
                                       "$pref::Net::PacketRateToServer = 128;\n"
                                       "$pref::Net::PacketSize = 4000;\n";
    const fs::path server = test::freshFolder("vorlith_join_server");
    const fs::path client = test::freshFolder("vorlith_join_client");
    // Each program runs in a folder of its own and loads the shape from there, so both need a
    // copy.
    for (const fs::path& folder : {server, client})
        ASSERT_TRUE(test::writeSampleShapeFile((folder / "box.dts").string()));
    // The port is chosen here, before either program runs, because both scripts need the same
    // number: withPort puts it in place of PORT.
    const int port = test::freeLoopbackPort();
    ASSERT_GT(port, 0);
    // The shapes stand in a grid of 100 by 100, one unit apart: shape 1234 is at x = 1234 % 100 =
    // 34 and y = floor(12.34) = 12. The player starts near the middle of it. The text that writes
    // the ready file comes last, after the port is open and all shapes exist, so the client does
    // not join a level that is still being built. Once the client reports, the server quits 300 ms
    // later.
    test::writeFile(
        server / "run.cs",
        test::withPort(
            std::string(kFastRates) +
            "setNetPort(PORT);\n"
            "allowConnections(true);\n"
            "datablock StaticShapeData(JoinBoxData) { shapeFile = \"box.dts\"; };\n"
            "datablock PlayerData(JoinPlayerData) { shapeFile = \"box.dts\"; boundingBox = \"1 1 2\"; };\n"
            "for (%i = 0; %i < 10000; %i++)\n"
            "   new StaticShape() { dataBlock = JoinBoxData; position = (%i % 100) SPC mFloor(%i / 100) "
            "SPC 0; };\n"
            "echo(\"level ready\");\n"
            "function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }\n"
            "function GameConnection::onDataBlocksDone(%this, %sequence)\n"
            "{\n"
            "   %this.activateGhosting();\n"
            "   $player = new Player() { dataBlock = JoinPlayerData; position = \"50 50 2\"; };\n"
            "   echo(\"control set \" @ %this.setControlObject($player));\n"
            "}\n"
            "function serverCmdJoined(%client, %ms) { echo(\"client joined after \" @ %ms @ \" ms\"); "
            "schedule(300, 0, \"quit\"); }\n"
            "schedule(300000, 0, \"quit\");\n" +
                std::string(test::kWriteReadyFile),
            port));
    // The clock starts when the connection is accepted, so the time covers the datablocks and
    // ghosts up to the control object, but not the connecting. The client stays for another 500 ms
    // after commandToServer, to let the command leave before the program ends.
    test::writeFile(
        client / "run.cs",
        test::withPort(std::string(kFastRates) +
                       "setNetPort(0);\n"
                       "new GameConnection(ServerConnection);\n"
                       "function GameConnection::onConnectionAccepted(%this) { $start = getRealTime(); }\n"
                       "function GameConnection::initialControlSet(%this)\n"
                       "{\n"
                       "   %ms = getRealTime() - $start;\n"
                       "   echo(\"control object after \" @ %ms @ \" ms\");\n"
                       "   commandToServer('Joined', %ms);\n"
                       "   schedule(500, 0, \"quit\");\n"
                       "}\n"
                       "ServerConnection.connect(\"127.0.0.1:PORT\");\n"
                       "schedule(300000, 0, \"quit\");\n",
                       port));
    test::ProgramRun serverRun;
    // Running a program blocks until it ends, so the server needs a thread while the client runs
    // on this one. The lambda writes serverRun by reference; nothing may read it before join(). No
    // ASSERT may stand between here and the join either: returning with the thread still joinable
    // would call std::terminate.
    std::thread serverThread([&]
                             { serverRun = test::runProgram(server, "run.cs", "SDL_VIDEODRIVER=dummy "); });
    (void)test::waitForFile(server / "ready.txt", 300);
    // The client is started even if the ready file never came. Its own quit after five minutes
    // bounds this call, so the join below is reached in any case.
    const test::ProgramRun clientRun = test::runProgram(client, "run.cs", "SDL_VIDEODRIVER=dummy ");
    serverThread.join();

    EXPECT_EQ(serverRun.status, 0) << serverRun.output;
    EXPECT_EQ(clientRun.status, 0) << clientRun.output;
    EXPECT_NE(clientRun.output.find("control object after "), std::string::npos) << clientRun.output;
    // The last line is cut before the time, which differs from run to run.
    expectLinesInOrder(serverRun.output, {"level ready\n", "control set 1\n", "client joined after "});
    // The sample shape's two textures are missing beside it: every one of the
    // 10,000 ghosts lacks them, and the client says so for each ghost.
    for (const char* line : {"[MaterialList::mapMaterials] Unable to find material for texture: glass\n",
                             "[MaterialList::mapMaterials] Unable to find material for texture: stone\n"})
    {
        // The count moves on one character past the start of each match, so the same place is not
        // counted twice. The check below is for at least 10,000, as the texture may be named more
        // often than once for each ghost.
        std::size_t said = 0;
        for (std::size_t at = clientRun.output.find(line); at != std::string::npos;
             at = clientRun.output.find(line, at + 1))
            ++said;
        EXPECT_GE(said, 10000u) << line;
    }
    // The time goes to the test's output, for the record.
    const std::size_t at = serverRun.output.find("client joined after ");
    // Without a match, substr(npos) would throw; the missing line has already been reported above.
    // With one, the text up to the end of the line is printed, for example "client joined after
    // 5000 ms".
    if (at != std::string::npos)
        std::printf("%s\n", serverRun.output.substr(at, serverRun.output.find('\n', at) - at).c_str());
    fs::remove_all(server);
    fs::remove_all(client);
}
