// The game objects and the game connection as a script reaches them in the
// program: datablocks on game objects, a local connection the server's
// script accepts (joining the client group) or refuses with its own text,
// and the drop the server side reports when it goes, and the phases of
// entering a level on a local pair run by the program's own loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "sfx/sfxTestClips.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

/// Each line appears in output after the one before it.
void expectLinesInOrder(const std::string& output, std::initializer_list<const char*> lines)
{
    std::size_t at = 0;
    for (const char* line : lines)
    {
        at = output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << output;
    }
}
} // namespace

TEST(VorlithGameConnection, DatablocksAndALocalConnectionFromScript)
{
    const fs::path folder = test::freshFolder("vorlith_gameconnection");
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
    expectLinesInOrder(run.output,
                       {"unit data ProgramUnitData Scout\n", "unit refuses 0\n",
                        "GameBase::setDataBlockProperty - Can't unset datablock on GameBase objects\n",
                        "request from local\n", "clients 1\n", "connect ''\n", "dropped ''\n",
                        "refused: Closed for the night\n", "connect 'error'\n"});
    fs::remove_all(folder);
}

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
    const test::Bytes beep = test::wavFile(1, 16, 22050, test::Bytes(22050 * 2, 0x10));
    test::writeFile(folder / "beep.wav", std::string(beep.begin(), beep.end()));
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
    EXPECT_EQ(run.output.find("datablocks done 7 on client"), std::string::npos) << run.output;
    fs::remove_all(folder);
}
