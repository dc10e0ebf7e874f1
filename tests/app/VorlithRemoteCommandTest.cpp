// Two programs over 127.0.0.1: a client names a server command with an
// escape sequence in it. The server refuses the connection, runs nothing,
// and its log holds no byte the client chose below the printable range.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include "../console/telnetTestClient.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;
} // namespace

// The server and client run as two separate program processes, each from a script written into its
// own folder, and their captured output is all the test examines. The server runs on a second
// thread because both must be alive at once. The valid command sent first shows that the link
// carries commands, so the later refusal can be put down to the name.
TEST(VorlithRemoteCommand, ANameThatIsNoIdentifierIsRefusedAndNeverReachesTheLog)
{
    const fs::path server = test::freshFolder("vorlith_remote_server");
    const fs::path client = test::freshFolder("vorlith_remote_client");
    const int port = test::freeLoopbackPort();
    // Stopping here is harmless because no thread has been started yet.
    ASSERT_GT(port, 0);
    // The ready-file snippet comes last, after the port and connection settings. The 60000
    // schedule ends the run even if no client is ever dropped.
    test::writeFile(
        server / "run.cs",
        test::withPort("setNetPort(PORT);\n"
                       "allowConnections(true);\n"
                       "function serverCmdHello(%client, %text) { echo(\"hello from the client\"); }\n"
                       "function GameConnection::onDrop(%this, %reason) { echo(\"client dropped\"); "
                       "schedule(300, 0, \"quit\"); }\n"
                       "schedule(60000, 0, \"quit\");\n" +
                           std::string(test::kWriteReadyFile),
                       port));
    // The doubled backslashes put the escape as text into run.cs, so the script engine, not the
    // C++ compiler, turns \x1b into a byte.
    test::writeFile(client / "run.cs",
                    test::withPort("setNetPort(0);\n"
                                   "new GameConnection(ServerConnection);\n"
                                   "function GameConnection::onConnectionAccepted(%this)\n"
                                   "{\n"
                                   "   commandToServer('Hello');\n"
                                   "   commandToServer(addTaggedString(\"No\\x1b[5mSuch\"), \"\\x07\");\n"
                                   "}\n"
                                   "function GameConnection::onConnectionDropped(%this, %reason) { "
                                   "echo(\"dropped\"); quit(); }\n"
                                   "ServerConnection.connect(\"127.0.0.1:PORT\");\n"
                                   "schedule(60000, 0, \"quit\");\n",
                                   port));
    test::ProgramRun serverRun;
    std::thread serverThread([&]
                             { serverRun = test::runProgram(server, "run.cs", "SDL_VIDEODRIVER=dummy "); });
    (void)test::waitForFile(server / "ready.txt", 60);
    const test::ProgramRun clientRun = test::runProgram(client, "run.cs", "SDL_VIDEODRIVER=dummy ");
    // The thread writes serverRun, so it may be read only after this join.
    serverThread.join();

    EXPECT_EQ(serverRun.status, 0) << serverRun.output;
    EXPECT_EQ(clientRun.status, 0) << clientRun.output;
    EXPECT_NE(serverRun.output.find("hello from the client\n"), std::string::npos) << serverRun.output;
    EXPECT_NE(serverRun.output.find("packet error: Invalid packet. (remote command name).\n"),
              std::string::npos)
        << serverRun.output;
    EXPECT_EQ(serverRun.output.find("Unknown command"), std::string::npos) << serverRun.output;
    // Without the cast, a byte such as 0xC3 would be negative where char is signed and would count
    // as a control byte.
    const auto control =
        std::find_if(serverRun.output.begin(), serverRun.output.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n'; });
    // The message is evaluated only on failure, when control points at a real byte.
    EXPECT_EQ(control, serverRun.output.end()) << "byte " << int(*control) << " in\n" << serverRun.output;
    EXPECT_NE(clientRun.output.find("dropped\n"), std::string::npos) << clientRun.output;
    fs::remove_all(server);
    fs::remove_all(client);
}
