// File transfer between the two sides of a local game connection, over a
// mounted "game" folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameConnection.h"
#include "sim/fileDownloadEvents.h"
#include "sim/netConnection.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Both ends live in one process and share one folder, one set of console variables and one last
// error text. Traffic is driven by hand: a test sets up names or messages and then calls pump,
// which moves the clocks and makes both ends send. Because the variables and the error text are
// process wide, SetUp puts them in a known state and TearDown clears them for the next test.
class NetDownloads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The script callback appends "got/size " to $dlLog on each call, so the order and number
        // of progress reports can be compared as one string.
        Con::evaluateText("function onFileChunkReceived(%name, %got, %size) {"
                          "  $dlLog = $dlLog @ %got @ \"/\" @ %size @ \" \"; }"
                          "$dlLog = \"\";");
        mClient = new GameConnection();
        ASSERT_TRUE(mClient->addToSim());
        ASSERT_STREQ(mClient->connectLocal(), "");
        mServer = mClient->getRemoteConnection();
        NetConnection::setLastErrorText("%s", "");
        // These tests move files of any kind; the default list is tested apart.
        Con::setVariable("$pref::Net::DownloadableFiles", "*");
    }
    void TearDown() override
    {
        // Deleting the client normally clears mServer too, as it is a SimObjectPtr that turns null
        // when its object goes. The check that follows keeps the server end from being deleted
        // twice.
        mClient->deleteObject();
        if (mServer)
            mServer->deleteObject();
        NetConnection::setLastErrorText("%s", "");
        Con::setVariable("$NetConnection::neverDownloadFiles", "");
        Con::setVariable("$NetConnection::neverUploadFiles", "");
        Con::setVariable("$pref::Net::MaxDownloadSize", "");
        Con::setVariable("$pref::Net::DownloadableFiles", "");
    }

    void pump(std::int32_t rounds)
    {
        for (std::int32_t i = 0; i < rounds; ++i)
        {
            // The platform clock and the simulation clock are separate and must move together. One
            // round is 8 ms of virtual time, so pump(30) covers 240 ms without any real waiting.
            Platform::advanceTime(8);
            Sim::advanceTime(8);
            mClient->trySendPacket();
            mServer->trySendPacket();
        }
    }

    // Members are destroyed in reverse order, so the mServer pointer goes before the kernel and
    // the engine. The connections themselves are already deleted in TearDown, while both still
    // exist.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mGame{"game"};
    GameConnection* mClient = nullptr;
    // The client end takes the server end with it when it goes.
    SimObjectPtr<NetConnection> mServer;
};
} // namespace

TEST_F(NetDownloads, FilesGoInChunksOfSixtyThreeBytes)
{
    struct Case
    {
        std::size_t size;
        const char* progress;
    };
    // The chunk that completes a file makes no progress report: 130 bytes go as 63 + 63 + 4 and
    // give two reports, and 63 bytes go as one chunk and give none. 2016 is 32 full chunks, which
    // checks an exact multiple; its null skips the comparison of the long progress text.
    const Case cases[] = {{63, ""}, {64, "63/64 "}, {130, "63/130 126/130 "}, {2016, nullptr}};
    std::uint32_t saved = 0;
    for (const Case& c : cases)
    {
        const std::string name = "dl/file" + std::to_string(c.size) + ".bin";
        std::string bytes(c.size, '\0');
        // Neighbouring chunks start with different bytes (1 at offset 0, 186 at offset 63), so a
        // lost, repeated or swapped chunk shows up in the comparison.
        for (std::size_t i = 0; i < c.size; ++i)
            bytes[i] = static_cast<char>(i * 7 + 1);
        mGame.write(name, bytes);
        Con::setVariable("$dlLog", "");
        test::LogCapture log;

        // The size message carries no name, so the client has to hold the name in its missing list
        // before the data arrives.
        mClient->addMissingFile(name.c_str());
        ASSERT_TRUE(mServer->sendFile(name.c_str()));
        // Every chunk of these sizes is read at once; the client saves anew.
        std::filesystem::remove(mGame.native(name));
        pump(30);

        EXPECT_EQ(mClient->getMissingFileCount(), 0u) << c.size;
        EXPECT_EQ(mGame.read(name), bytes) << c.size;
        // One connection serves every case, so its count keeps growing from 1 to 4 and is not
        // reset between files.
        EXPECT_EQ(mClient->getDownloadedFileCount(), ++saved);
        if (c.progress)
        {
            EXPECT_EQ(Con::getVariableText("$dlLog"), std::string(c.progress)) << c.size;
        }
        EXPECT_TRUE(log.contains("Sending file '" + name + "'."));
        EXPECT_TRUE(log.contains("Saving file " + name + "."));
    }
}

// A file the server does not have is no connection error: it is logged, the name leaves the
// client's list and the error text stays empty.
TEST_F(NetDownloads, ARequestForMissingFilesEndsTheSegment)
{
    test::LogCapture log;
    mClient->addMissingFile("dl/none.bin");
    mClient->addMissingFile("dl/neither.bin");
    mClient->requestFiles();
    pump(20);
    EXPECT_EQ(mClient->getMissingFileCount(), 0u);
    EXPECT_TRUE(log.contains("No such file 'dl/none.bin'."));
    EXPECT_TRUE(log.contains("No such file 'dl/neither.bin'."));
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}

// A peer that asks for missing files again and again, 31 names a request,
// gets a few lines a second from the server, not one a name.
TEST_F(NetDownloads, AFloodOfRequestsForMissingFilesMakesAFewLines)
{
    test::LogCapture log;
    std::vector<String> names;
    for (int i = 0; i < 31; ++i)
        names.push_back(String::format("dl/none%d.bin", i));
    // Queueing the events directly goes past requestFiles and the client's own list. 300 requests
    // of 31 names ask for 9300 files, far more than the lines allowed below.
    for (int i = 0; i < 300; ++i)
        mClient->queueNetEvent(new FileDownloadRequestEvent(names));
    pump(100);
    std::size_t lines = 0;
    // rfind with position 0 can match only at the start of the text, so this counts lines that
    // begin with the message.
    for (const test::LoggedLine& line : log.lines())
        lines += line.text.rfind("No such file '", 0) == 0 ? 1 : 0;
    // The lower bound proves that requests did arrive and that limiting the log does not silence
    // it altogether.
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, 8u) << "800 ms of virtual time: a window and a part of one";
}

TEST_F(NetDownloads, OnlyRelativeNamesInsideTheGameFolderTravel)
{
    mGame.write("ok/a.txt", "a");
    struct Case
    {
        const char* name;
        bool allowed;
    };
    // ".." counts only as a whole path component, so "..a/b" passes. Backslashes separate
    // components as slashes do, and a drive prefix is refused even without a slash after it, as in
    // "c:x".
    const Case cases[] = {{"ok/a.txt", true},       {"..a/b", true},          {"../a.txt", false},
                          {"ok/../../a", false},    {"ok\\..\\..\\a", false}, {"/etc/passwd", false},
                          {"C:/etc/passwd", false}, {"c:x", false},           {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(NetConnection::isTransferableFileName(c.name), c.allowed) << c.name;

    test::LogCapture log;
    // A name that may not travel is reported in the same words as a file that does not exist.
    EXPECT_FALSE(mServer->sendFile("../a.txt"));
    EXPECT_TRUE(log.contains("No such file '../a.txt'."));
    EXPECT_FALSE(mServer->sendFile("C:/etc/passwd"));
    EXPECT_TRUE(log.contains("No such file 'C:/etc/passwd'."));
}

TEST_F(NetDownloads, OnlyListedFilesWhoseRealPathIsInsideTheFolderAreSent)
{
    mGame.write("art/a.png", "png");
    mGame.write("inside.txt", "inside");
    mGame.write("main.cs", "echo(1);");
    mGame.write("prefs.cs", "$pref::Server::Password = \"x\";");
    std::filesystem::create_directory_symlink("/etc", mGame.native("etc"));
    // The link's own name passes the default list, so the refusal expected below comes from the
    // real path and not from the patterns. link.txt is the counterpart: a link whose target stays
    // inside the folder is sent.
    std::filesystem::create_symlink("/etc/passwd", mGame.native("passwd.png"));
    std::filesystem::create_symlink(mGame.native("inside.txt"), mGame.native("link.txt"));
    struct Case
    {
        const char* patterns; // "" is the default list
        const char* name;
        const char* refusal; // null: sent
    };
    // Patterns in the list are separated by tabs, as the last case shows. The "*" cases open the
    // list fully, which leaves the real path as the deciding check.
    const Case cases[] = {
        {"", "art/a.png", nullptr},
        {"", "main.cs", "it matches no pattern of $pref::Net::DownloadableFiles"},
        {"", "prefs.cs", "it matches no pattern of $pref::Net::DownloadableFiles"},
        {"", "passwd.png", "its real path lies outside the game folder"},
        {"*", "etc/passwd", "its real path lies outside the game folder"},
        {"*", "link.txt", nullptr},
        {"*.txt\t*.cs", "main.cs", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case's line in a window of its own: the server says what a
        // peer asks of it a few lines a second.
        Platform::advanceTime(1000);
        Con::setVariable("$pref::Net::DownloadableFiles", c.patterns);
        test::LogCapture log;
        mClient->addMissingFile(c.name);
        EXPECT_EQ(mServer->sendFile(c.name), c.refusal == nullptr);
        if (c.refusal)
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, std::string("Refused to send file '") + c.name +
                                                                 "': " + c.refusal + "."));
            EXPECT_FALSE(log.contains(std::string("Sending file '") + c.name + "'."));
        }
        pump(20);
        // Sent or refused, the name must leave the client's list, and a refusal must not count as
        // a connection error.
        EXPECT_EQ(mClient->getMissingFileCount(), 0u);
        EXPECT_STREQ(NetConnection::getLastErrorText(), "");
    }

    // The client asking for the file through the link gets nothing of it.
    Con::setVariable("$pref::Net::DownloadableFiles", "*");
    mClient->addMissingFile("etc/hostname");
    mClient->requestFiles();
    pump(20);
    EXPECT_EQ(mClient->getMissingFileCount(), 0u);

    // A request that arrives for it is refused with the reason.
    test::LogCapture log;
    FileDownloadRequestEvent request(std::vector<String>{String("etc/hostname")});
    // Calling process directly hands the request to the server end as if it had just arrived,
    // whatever the client would do with the name first.
    request.process(mServer);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "Refused to send file 'etc/hostname': its real path lies "
                             "outside the game folder."));
    pump(20);
}

TEST_F(NetDownloads, AClientSendsNoFileToItsServer)
{
    mGame.write("art/a.png", "png");
    test::LogCapture log;
    FileDownloadRequestEvent request(std::vector<String>{String("art/a.png")});
    // The file exists and the list is "*", so the direction of the request is what gets it
    // refused.
    request.process(mClient);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid Packet. (invalid direction)");
    EXPECT_FALSE(log.contains("Sending file 'art/a.png'."));
    // Clearing the text here lets the last check see only errors raised during the pump.
    NetConnection::setLastErrorText("%s", "");
    // Nothing of the file went out after the refusal.
    pump(20);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}

TEST_F(NetDownloads, AClientSavesNothingThroughALinkOutOfTheFolder)
{
    test::MountedFolder outside("outside");
    std::filesystem::create_directory_symlink(outside.native(""), mGame.native("out"));
    mClient->addMissingFile("out/x.bin");
    // The client is fed the server's messages by hand. The announced size equals the 7 bytes of
    // "payload", so a single chunk completes the file and the client tries to save it through the
    // link.
    mClient->handleConnectionMessage(NetConnection::MsgFileSize, 7, 0);
    mClient->receiveFileChunk(reinterpret_cast<const std::uint8_t*>("payload"), 7);
    EXPECT_FALSE(std::filesystem::exists(outside.native("x.bin")));
    EXPECT_STREQ(NetConnection::getLastErrorText(), "Couldn't open file downloaded by server.");
}

TEST_F(NetDownloads, SwitchesStopEitherSide)
{
    test::LogCapture log;
    Con::setVariable("$NetConnection::neverDownloadFiles", "TRUE");
    mClient->addMissingFile("dl/none.bin");
    mClient->requestFiles();
    // The list is emptied inside requestFiles, before any packet moves. The pump after it gives a
    // request time to reach the server, so the absent log line shows that none was sent.
    EXPECT_EQ(mClient->getMissingFileCount(), 0u);
    pump(10);
    EXPECT_FALSE(log.contains("No such file 'dl/none.bin'."));

    // Refused uploads drop the names of the request, which ends the exchange.
    Con::setVariable("$NetConnection::neverDownloadFiles", "0");
    Con::setVariable("$NetConnection::neverUploadFiles", "1");
    mClient->addMissingFile("dl/one.bin");
    mClient->addMissingFile("dl/two.bin");
    mClient->requestFiles();
    pump(20);
    EXPECT_EQ(mClient->getMissingFileCount(), 0u);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}

TEST_F(NetDownloads, SizesAndChunksAreChecked)
{
    Con::setVariable("$pref::Net::MaxDownloadSize", "100");
    mClient->addMissingFile("dl/big.bin");
    // One byte over the limit of 100 is refused at the size message, before any data. The name
    // stays in the list, which is why the later steps can go on without adding it again.
    mClient->handleConnectionMessage(NetConnection::MsgFileSize, 101, 0);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid file chunk from server.");

    NetConnection::setLastErrorText("%s", "");
    mClient->handleConnectionMessage(NetConnection::MsgFileSize, 10, 0);
    const std::uint8_t chunk[20] = {};
    // The size of 10 was accepted, but a chunk of 20 bytes would run past it and is refused.
    mClient->receiveFileChunk(chunk, 20);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid file chunk from server.");

    // An empty file is complete at once.
    NetConnection::setLastErrorText("%s", "");
    // With size 0 no chunk follows, so the size message itself has to create the file and take the
    // name off the list.
    mClient->handleConnectionMessage(NetConnection::MsgFileSize, 0, 0);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
    EXPECT_TRUE(std::filesystem::exists(mGame.native("dl/big.bin")));
    EXPECT_EQ(mGame.read("dl/big.bin"), "");
    EXPECT_EQ(mClient->getMissingFileCount(), 0u);

    // Download messages need a connection that receives ghosts.
    mServer->handleConnectionMessage(NetConnection::MsgFileSize, 10, 0);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid packet. (not ghosting)");
}
