// A hostile server on 127.0.0.1 against the game program as its client: this
// process accepts the program's connection and sends road node-list chunks
// that each announce the longest list the wire allows. The client keeps
// them sparse, refuses the connection past the lists it may hold, and
// forgets a connection's lists when it ends (a later connection may fill
// the store again).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "environment/decalRoad.h"
#include "environment/meshRoad.h"
#include "environment/river.h"
#include "platform/platformNet.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameConnection.h"
#include "sim/netInterface.h"
#include "sim/netInterfaceTestSupport.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

extern char** environ;

namespace
{
namespace fs = std::filesystem;

/// The game program started in a folder, its output going to a file there.
class ClientProgram
{
public:
    ClientProgram(const fs::path& folder, const std::string& script) : mFolder(folder)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, (folder / "out.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // Freed memory is used again at once, so the resident size follows
        // what the program holds (the sanitizer's quarantine would grow
        // with every frame).
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        std::vector<std::string> environment = {
            "HOME=" + folder.string(), "SDL_VIDEODRIVER=dummy",
            std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0"};
        for (char** walk = environ; *walk; ++walk)
            if (std::strncmp(*walk, "HOME=", 5) != 0 && std::strncmp(*walk, "SDL_VIDEODRIVER=", 16) != 0 &&
                std::strncmp(*walk, "ASAN_OPTIONS=", 13) != 0)
                environment.emplace_back(*walk);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = test::vorlithPath();
        std::string argument = script;
        char* argv[] = {program.data(), argument.data(), nullptr};
        if (posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ClientProgram()
    {
        if (mPid > 0 && !mExited)
        {
            kill(mPid, SIGKILL);
            (void)waitpid(mPid, nullptr, 0);
        }
    }
    ClientProgram(const ClientProgram&) = delete;
    ClientProgram& operator=(const ClientProgram&) = delete;

    bool started() const { return mPid > 0; }
    /// Resident memory in KiB; -1 once it is gone.
    long residentKiB() const
    {
        std::ifstream status("/proc/" + std::to_string(mPid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stol(line.substr(6));
        return -1;
    }
    /// Waits for the exit; its status, or -1.
    int wait(int seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid)
            {
                mExited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    std::string output() const
    {
        std::ifstream in(mFolder / "out.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    fs::path mFolder;
    pid_t mPid = -1;
    bool mExited = false;
};

/// The server's side: the game port in this process and its connection.
struct HostileServer
{
    HostileServer()
    {
        Net::init();
        port = nettest::freeUdpPort();
        opened = Net::openPort(port);
        net = new NetInterface();
        Con::evaluateText("function GameConnection::onConnectRequest(%this, %address) { return \"\"; }\n"
                          "function serverCmdStored(%client) { $nodeListsStored++; }\n");
    }
    ~HostileServer()
    {
        if (GameConnection* connection = client())
            connection->deleteObject();
        delete net;
        Net::closePort();
        Net::shutdown();
    }
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    /// The connection to the program, or null.
    static GameConnection* client()
    {
        auto* clients = dynamic_cast<SimGroup*>(Sim::lookupObject("ClientGroup"));
        return clients && clients->size() > 0 ? dynamic_cast<GameConnection*>(clients->at(0)) : nullptr;
    }
    /// Runs the socket and sends packets until done() or the seconds pass;
    /// each pass calls sample() too.
    bool pumpUntil(const std::function<bool()>& done, int seconds, const std::function<void()>& sample)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        auto last = std::chrono::steady_clock::now();
        while (!done())
        {
            const auto now = std::chrono::steady_clock::now();
            if (now > end)
                return false;
            Platform::advanceTime(std::uint32_t(std::max<long>(
                1, std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count())));
            last = now;
            Net::process();
            net->sendServerPackets();
            sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    /// One chunk of a new list of kind (0 decal road, 1 mesh road, 2 river):
    /// its last node of 65,535.
    static void sendLongListEnd(GameConnection* connection, std::uint32_t id, std::uint32_t kind)
    {
        NodeListEvent* event = nullptr;
        if (kind == 0)
        {
            auto* decal = new DecalRoadNodeEvent();
            decal->mPositions.push_back(Point3F(1.0f, 2.0f, 3.0f));
            decal->mWidths.push_back(4.0f);
            event = decal;
        }
        else
        {
            SolidNodeEvent* solid = kind == 1 ? static_cast<SolidNodeEvent*>(new MeshRoadNodeEvent())
                                              : static_cast<SolidNodeEvent*>(new RiverNodeEvent());
            solid->mNodes.push_back(
                SolidNode{Point3F(1.0f, 2.0f, 3.0f), 4.0f, 1.0f, Point3F(0.0f, 0.0f, 1.0f)});
            event = solid;
        }
        event->mId = id;
        event->mTotalNodes = NodeListEvent::kMaxTotalNodes;
        event->mLocalListStart = NodeListEvent::kMaxTotalNodes - 1;
        (void)connection->queueNetEvent(event);
    }
    /// Asks the client to answer once it has processed every event before.
    static void askStored(GameConnection* connection)
    {
        Con::evaluateFormatted("commandToClient(%u, 'Stored');", connection->getId());
    }
    static std::int32_t stored() { return std::atoi(Con::getVariableText("$nodeListsStored")); }

    NetInterface* net = nullptr;
    std::uint16_t port = 0;
    bool opened = false;
};
} // namespace

TEST(VorlithNodeLists, AHostileServerCannotExhaustTheClientAndItsListsGoWithTheConnection)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    HostileServer server;
    ASSERT_TRUE(server.opened);
    const fs::path folder = test::freshFolder("vorlith_nodelists");
    test::writeFile(
        folder / "run.cs",
        test::withPort("setNetPort(0);\n"
                       "$round = 0;\n"
                       "function connectAgain()\n"
                       "{\n"
                       "   $round++;\n"
                       "   if ($round > 3) { quit(); return; }\n"
                       "   new GameConnection(ServerConnection);\n"
                       "   ServerConnection.connect(\"127.0.0.1:PORT\");\n"
                       "}\n"
                       "function GameConnection::onConnectionAccepted(%this) { echo(\"connected \" "
                       "@ $round); }\n"
                       "function GameConnection::onConnectionError(%this, %text)\n"
                       "{\n"
                       "   echo(\"refused in round \" @ $round @ \": \" @ %text);\n"
                       "   schedule(300, 0, connectAgain);\n"
                       "}\n"
                       "function GameConnection::onConnectionDropped(%this, %reason)\n"
                       "{\n"
                       "   echo(\"dropped in round \" @ $round);\n"
                       "   schedule(300, 0, connectAgain);\n"
                       "}\n"
                       "function clientCmdStored() { commandToServer('Stored'); }\n"
                       "connectAgain();\n"
                       "schedule(240000, 0, quit);\n",
                       server.port));
    ClientProgram program(folder, "run.cs");
    ASSERT_TRUE(program.started());

    long peakKiB = 0;
    const auto sample = [&] { peakKiB = std::max(peakKiB, program.residentKiB()); };
    const auto connected = [&] { return HostileServer::client() != nullptr; };
    const auto gone = [&] { return HostileServer::client() == nullptr; };
    const auto storedReaches = [&](std::int32_t count)
    { return [count] { return HostileServer::stored() >= count; }; };
    std::uint32_t nextId = 1;
    const auto sendLists = [&](std::uint32_t count)
    {
        for (std::uint32_t i = 0; i < count; ++i, ++nextId)
            HostileServer::sendLongListEnd(HostileServer::client(), nextId, i * 3 / count);
    };

    // Round 1: 64 lists of each road kind; the client holds the first 64
    // and refuses the connection at the next.
    ASSERT_TRUE(server.pumpUntil(connected, 120, sample)) << program.output();
    HostileServer::askStored(HostileServer::client());
    ASSERT_TRUE(server.pumpUntil(storedReaches(1), 60, sample)) << program.output();
    // The client settles before its base is taken.
    (void)server.pumpUntil([] { return false; }, 1, sample);
    const long baseKiB = program.residentKiB();
    ASSERT_GT(baseKiB, 0);
    peakKiB = baseKiB;
    sendLists(3 * 64);
    ASSERT_TRUE(server.pumpUntil(gone, 60, sample)) << program.output();
    const long roundOnePeakKiB = peakKiB;
    EXPECT_LT(roundOnePeakKiB - baseKiB, 8 * 1024)
        << "client memory grew from " << baseKiB << " KiB to " << roundOnePeakKiB;

    // Round 2: a new connection holds as many lists again; then this side
    // ends it.
    ASSERT_TRUE(server.pumpUntil(connected, 60, sample)) << program.output();
    sendLists(NodeListManager::kMaxPendingLists);
    HostileServer::askStored(HostileServer::client());
    ASSERT_TRUE(server.pumpUntil(storedReaches(2), 60, sample)) << program.output();
    ASSERT_TRUE(connected());
    HostileServer::client()->deleteObject();

    // Round 3: the server's disconnect emptied the store, so the lists fit
    // once more, and one more is refused.
    ASSERT_TRUE(server.pumpUntil(connected, 60, sample)) << program.output();
    sendLists(NodeListManager::kMaxPendingLists);
    HostileServer::askStored(HostileServer::client());
    ASSERT_TRUE(server.pumpUntil(storedReaches(3), 60, sample)) << program.output();
    sendLists(1);
    ASSERT_TRUE(server.pumpUntil(gone, 60, sample)) << program.output();

    EXPECT_EQ(program.wait(60), 0) << program.output();
    const std::string output = program.output();
    const std::string refusal =
        ": Invalid packet. (NodeListEvent - more node lists pending than a connection may hold)";
    EXPECT_NE(output.find("refused in round 1" + refusal), std::string::npos) << output;
    EXPECT_NE(output.find("dropped in round 2"), std::string::npos) << output;
    EXPECT_NE(output.find("refused in round 3" + refusal), std::string::npos) << output;
    EXPECT_EQ(output.find("refused in round 2"), std::string::npos) << output;
    std::printf("client memory: base %ld KiB, peak %ld KiB under 192 chunks\n", baseKiB, roundOnePeakKiB);
    fs::remove_all(folder);
}
