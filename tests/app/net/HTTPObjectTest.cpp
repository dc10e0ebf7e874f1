/*
 * Checks how an HTTPObject builds its requests and turns response bytes into body lines, first
 * without a network and then over loopback sockets. RecordingHTTPObject collects the callbacks in
 * a list, and receive hands it a response in chosen pieces, so that one expected list must hold
 * for each split. The socket tests use a script object whose callbacks append to $httpLog, and
 * pump the engine until the log shows the event they wait for.
 */
#include "app/net/httpObject.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
// Records body lines instead of calling scripts.
class RecordingHTTPObject : public HTTPObject
{
public:
    // Lines and the disconnect go into one list, so a comparison also proves that the last line
    // comes before the disconnect.
    void onLine(const char* line) override { lines.emplace_back(line); }
    void onDisconnect() override { lines.emplace_back("<disconnect>"); }
    void onConnected() override {}
    std::vector<std::string> lines;

    /// The response arriving in pieces cut at the given sizes (the rest at once).
    void receive(const std::string& response, const std::vector<std::size_t>& cuts = {})
    {
        std::string bytes = response;
        std::size_t at = 0;
        for (std::size_t cut : cuts)
        {
            feed(bytes.substr(at, cut));
            at += cut;
        }
        feed(bytes.substr(at));
    }
    void beginResponse()
    {
        // What notifyConnected does after sending, without a socket.
        HTTPObject::notifyConnected();
    }

private:
    void feed(std::string piece)
    {
        // receiveBytes may take only part of what it is given and returns how much it took. The
        // loop offers the rest again and relies on each call taking at least one byte.
        std::uint32_t position = 0;
        const auto size = static_cast<std::uint32_t>(piece.size());
        while (position < size)
            position += receiveBytes(piece.data() + position, size - position);
    }
};

struct RequestCase
{
    const char* path;
    const char* query;
    const char* post; // null: GET
    const char* expected;
};

TEST(HTTPObject, BuildsEscapedRequests)
{
    // Escaping covers path and query but not the posted body. A percent sign is escaped too, so
    // %41 becomes %2541 and is not taken for an escape already made. The Content-Length of 8
    // counts "name=a b" alone, not the two line ends sent after it.
    const RequestCase cases[] = {
        {"/a b", "", nullptr, "GET /a%20b HTTP/1.1\r\nHost: example.org\r\n\r\n"},
        {"/q", "x=a-b_c~d&y=1", nullptr, "GET /q?x=a%2Db%5Fc%7Ed&y=1 HTTP/1.1\r\nHost: example.org\r\n\r\n"},
        {"/q", "v=%41", nullptr, "GET /q?v=%2541 HTTP/1.1\r\nHost: example.org\r\n\r\n"},
        {"/p", "k=1", "name=a b",
         "POST /p?k=1 HTTP/1.1\r\nHost: example.org\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: 8\r\n\r\nname=a b\r\n\r\n"},
    };
    for (const RequestCase& c : cases)
    {
        RecordingHTTPObject object;
        if (c.post)
            object.post("", c.path, c.query, c.post);
        else
            object.get("", c.path, c.query);
        // The address is stored as given; the Host header drops the port.
        object.get("example.org:80", c.path, c.query);
        // The last call decides what buildRequest returns. In the post case a GET came in between,
        // and nothing of it may remain.
        if (c.post)
            object.post("example.org:80", c.path, c.query, c.post);
        EXPECT_EQ(object.buildRequest(), c.expected) << c.path << "?" << c.query;
        object.disconnect();
    }
    // The separators &=?/: stay as they are, as does the byte 7f, while the two bytes of the UTF-8
    // letter are escaped one by one.
    EXPECT_EQ(HTTPObject::escapeUrl("\x01 \"#$%'+-_~\x7f\xC3\xA9&=?/:"),
              "%01%20%22%23%24%25%27%2B%2D%5F%7E\x7f%C3%A9&=?/:");
}

TEST(HTTPObject, LongPostsAreSentWholeWithTheirLength)
{
    RecordingHTTPObject object;
    const std::string body(20'000, 'b');
    object.post("h:1", "/", "", body.c_str());
    const std::string request = object.buildRequest();
    EXPECT_NE(request.find("Content-Length: 20000\r\n\r\n" + body + "\r\n\r\n"), std::string::npos);
    object.disconnect();
}

struct ResponseCase
{
    const char* name;
    std::string response;
    bool peerCloses;
    std::vector<std::string> expected;
};

TEST(HTTPObject, DecodesResponsesInAnySplit)
{
    // Size lines are hexadecimal: chunk 4 is "ab\nc" and chunk a holds the ten bytes
    // "def\nghijk\n", so "c" and "def" join into one line. The end of a chunked body delivers an
    // unfinished line without waiting for the peer to close. In the plain case the Content-Length
    // of 3 does not cut the body. The size 100000000 is 2 to the power 32, one more than 32 bits
    // hold.
    const ResponseCase cases[] = {
        {"plain body, last line at close",
         "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\none\r\ntwo\nthr",
         true,
         {"one", "two", "thr", "<disconnect>"}},
        {"chunks 4 and a, a line across both",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: "
         "chunked\r\n\r\n4\r\nab\nc\r\na\r\ndef\nghijk\n\r\n0\r\n\r\nignored\n",
         false,
         {"ab", "cdef", "ghijk"}},
        {"chunk extension",
         "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n1A;name=value\r\n"
         "abcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n",
         false,
         {"abcdefghijklmnopqrstuvwxyz"}},
        {"no space after the colon is no chunked coding",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding:chunked\r\n\r\n3\r\nabc\r\n0\r\n",
         false,
         {"3", "abc", "0"}},
        {"a size line without hex digits ends the body",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\nzz\r\nmore\n",
         false,
         {"ab"}},
        {"a chunk size past 32 bits ends the body",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n100000000\r\nmore\n",
         false,
         {"ab"}},
        {"error pages are body too", "HTTP/1.1 404 Not Found\r\n\r\nmissing\n", false, {"missing"}},
    };
    // The fixed seed gives the same cuts on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (const ResponseCase& c : cases)
        for (int round = 0; round < 20; ++round)
        {
            std::vector<std::size_t> cuts;
            // Round 0 sends the response whole; the others cut it into pieces of 1 to 9 bytes,
            // which also split line ends and size lines.
            if (round > 0)
                for (std::size_t left = c.response.size(); left > 1;)
                {
                    const std::size_t cut = 1 + random() % std::min<std::size_t>(left, 9);
                    cuts.push_back(cut);
                    left -= cut;
                }
            RecordingHTTPObject object;
            object.beginResponse();
            object.receive(c.response, cuts);
            if (c.peerCloses)
                object.notifyDisconnected();
            EXPECT_EQ(object.lines, c.expected) << c.name << ", round " << round;
        }
}
} // namespace

// ---------------------------------------------------------------------------
// Over real sockets on 127.0.0.1

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>

#include "../../console/simTestSupport.h"
#include "../../console/telnetTestClient.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "loopbackServer.h"
#include "support/tempFolder.h"

namespace
{
class HTTPObjectSockets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Net::init());
        // The callbacks are found through the object's name, HttpT. Each adds its text and a bar,
        // so the log shows the order of events.
        Con::evaluateText("$httpLog = \"\";"
                          "function HttpT::onConnected(%this) { $httpLog = $httpLog @ \"connected|\"; }"
                          "function HttpT::onLine(%this, %line) { $httpLog = $httpLog @ %line @ \"|\"; }"
                          "function HttpT::onDisconnect(%this) { $httpLog = $httpLog @ \"disconnect|\"; }"
                          "new HTTPObject(HttpT);");
    }
    void TearDown() override { Net::shutdown(); }
    static std::string log() { return Con::getVariableText("$httpLog"); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};

TEST_F(HTTPObjectSockets, SendsTheRequestAndDecodesAChunkedAnswer)
{
    test::LoopbackServer server;
    ASSERT_GT(server.port(), 0);
    Con::evaluateFormatted("HttpT.get(\"127.0.0.1:%d\", \"/a b\", \"x=a-b_c~d&y=1\");", server.port());
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(test::pumpUntil([] { return log() == "connected|"; }));
    const std::string request = server.receiveUntil("\r\n\r\n");
    EXPECT_EQ(request, "GET /a%20b?x=a%2Db%5Fc%7Ed&y=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");

    // The cut falls between the two chunks and so in the middle of the line "cdef".
    server.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nab\nc\r\n");
    server.send("a\r\ndef\nghijk\n\r\n0\r\n\r\n");
    server.closePeer();
    ASSERT_TRUE(test::pumpUntil([] { return log().ends_with("disconnect|"); }));
    EXPECT_EQ(log(), "connected|ab|cdef|ghijk|disconnect|");
}

TEST_F(HTTPObjectSockets, ReadsAFileFromPythonsHttpServer)
{
    const std::filesystem::path folder = test::freshFolder("httpserve");
    test::writeFile(folder / "hello.txt", "first line\nsecond line\n");
    const std::int32_t port = test::freeLoopbackPort();
    ASSERT_GT(port, 0);
    const pid_t server = fork();
    ASSERT_GE(server, 0);
    if (server == 0)
    {
        const std::string portText = std::to_string(port);
        execlp("python3", "python3", "-m", "http.server", portText.c_str(), "--bind", "127.0.0.1",
               "--directory", folder.c_str(), static_cast<char*>(nullptr));
        // execlp returns only when it fails. _exit then ends the child without running the exit
        // handlers it inherited from the test program.
        _exit(127);
    }
    // Wait (bounded) until the server accepts connections; a loaded machine
    // takes seconds to start an interpreter.
    bool up = false;
    // At most 600 pauses of 50 ms, about 30 seconds.
    for (int attempt = 0; attempt < 600 && !up; ++attempt)
    {
        test::TcpTestClient probe;
        up = probe.connectTo(port);
        if (!up)
            usleep(50'000);
    }
    if (up)
    {
        Con::evaluateFormatted("HttpT.get(\"127.0.0.1:%d\", \"/hello.txt\");", port);
        EXPECT_TRUE(test::pumpUntil([] { return log().ends_with("disconnect|"); }));
    }
    // The child is stopped and reaped and the folder removed before the ASSERT below, which would
    // leave the function and skip them.
    kill(server, SIGTERM);
    int status = 0;
    waitpid(server, &status, 0);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(up) << "python3 -m http.server did not start";
    EXPECT_EQ(log(), "connected|first line|second line|disconnect|");
}
} // namespace
