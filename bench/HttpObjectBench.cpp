// HTTPObject against libcurl on the same loopback stream: a server thread in
// this program sends a 50 MB chunked body of short lines; each side receives
// it and splits it into lines. Reported as lines per second.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "app/net/httpObject.h"
#include "platform/platformNet.h"

namespace
{
// An upper bound on the body: the server rounds down to whole chunks of whole lines, so slightly
// less is sent.
constexpr std::size_t kBodyBytes = 50 * 1024 * 1024;
constexpr std::size_t kChunkBytes = 64 * 1024;

/// Serves every connection with the same chunked body until stopped.
class ChunkedServer
{
public:
    ChunkedServer()
    {
        mListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        (void)::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        (void)::listen(mListener, 4);
        (void)::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length);
        // The port was left zero for bind, so the system picks a free one and getsockname writes
        // it back into address.
        mPort = ntohs(address.sin_port);

        const std::string line = "0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQR\n";
        // Only whole lines go into a chunk, which keeps lines() exact. A line is 65 bytes, so a
        // chunk holds 1008 lines in 65520 bytes, and 800 chunks give 806400 lines.
        while (mChunk.size() + line.size() <= kChunkBytes)
            mChunk += line;
        mLinesPerChunk = mChunk.size() / line.size();
        mChunkCount = kBodyBytes / mChunk.size();
        // Started last because serve() reads the listener, the chunk and the chunk count without a
        // lock.
        mThread = std::thread([this] { serve(); });
    }
    ~ChunkedServer()
    {
        // The flag alone would not wake a thread blocked in accept. Shutting the listener down
        // makes accept fail on Linux, serve() returns, and the join can finish.
        mStop = true;
        ::shutdown(mListener, SHUT_RDWR);
        ::close(mListener);
        mThread.join();
    }
    int port() const { return mPort; }
    std::size_t lines() const { return mLinesPerChunk * mChunkCount; }

private:
    // Handles one connection at a time on the server's thread; both benchmarks open theirs one
    // after another.
    void serve()
    {
        while (!mStop)
        {
            const int peer = ::accept(mListener, nullptr, nullptr);
            if (peer < 0)
                return;
            std::string request;
            char buffer[1024];
            // Searching the whole accumulated request finds the blank line even when it is split
            // across two receives.
            while (request.find("\r\n\r\n") == std::string::npos)
            {
                const ssize_t count = ::recv(peer, buffer, sizeof(buffer), 0);
                if (count <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(count));
            }
            char size[32];
            std::snprintf(size, sizeof(size), "%zx\r\n", mChunk.size());
            // A chunk is its size in hexadecimal, CRLF, the data and CRLF; 65520 bytes are
            // announced as fff0. Framing once lets the loop below resend the same bytes.
            const std::string framed = size + mChunk + "\r\n";
            sendAll(peer, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            for (std::size_t i = 0; i < mChunkCount; ++i)
                sendAll(peer, framed);
            // The zero-size chunk ends the body, as the header gives no Content-Length.
            sendAll(peer, "0\r\n\r\n");
            ::close(peer);
        }
    }
    static void sendAll(int peer, const std::string& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size())
        {
            // send may accept only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error return instead of a SIGPIPE that would end the program.
            const ssize_t count = ::send(peer, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count <= 0)
                return;
            sent += static_cast<std::size_t>(count);
        }
    }

    int mListener = -1;
    int mPort = 0;
    std::string mChunk;
    std::size_t mLinesPerChunk = 0;
    std::size_t mChunkCount = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

class CountingHTTPObject : public HTTPObject
{
public:
    void onLine(const char*) override { ++lines; }
    void onConnected() override {}
    void onDisconnect() override { done = true; }
    std::size_t lines = 0;
    bool done = false;
};

void BM_HTTPObject(benchmark::State& state)
{
    ChunkedServer server;
    (void)Net::init();
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    std::size_t lines = 0;
    for (auto _ : state)
    {
        CountingHTTPObject object;
        object.get(address.c_str(), "/", "");
        // onDisconnect sets done, so the iteration covers connecting, receiving and closing.
        while (!object.done)
            Net::process();
        lines += object.lines;
        if (object.lines != server.lines())
            state.SkipWithError("wrong line count");
    }
    Net::shutdown();
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

struct CurlLines
{
    std::string partial;
    std::size_t lines = 0;
};

// The libcurl write callback, called with pieces that may end anywhere in a line. For "ab\ncd"
// then "ef\n", the first call counts one line and keeps "cd"; the second completes "cdef", counts
// it and leaves partial empty.
std::size_t splitLines(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* sink = static_cast<CurlLines*>(user);
    const std::size_t bytes = size * count;
    const char* at = data;
    const char* end = data + bytes;
    while (const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at)))
    {
        const char* lineEnd = static_cast<const char*>(found);
        // A line cut across two receives is joined, as HTTPObject does.
        if (!sink->partial.empty())
        {
            sink->partial.append(at, static_cast<std::size_t>(lineEnd - at));
            benchmark::DoNotOptimize(sink->partial.data());
            sink->partial.clear();
        }
        ++sink->lines;
        at = lineEnd + 1;
    }
    sink->partial.append(at, static_cast<std::size_t>(end - at));
    // Returning any other number would make libcurl abort the transfer.
    return bytes;
}

void BM_Curl(benchmark::State& state)
{
    ChunkedServer server;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    std::size_t lines = 0;
    for (auto _ : state)
    {
        CURL* curl = curl_easy_init();
        CurlLines sink;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &splitLines);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        // The line count is compared as well, so a transfer with missing lines is reported as an
        // error.
        if (curl_easy_perform(curl) != CURLE_OK || sink.lines != server.lines())
            state.SkipWithError("transfer failed");
        curl_easy_cleanup(curl);
        lines += sink.lines;
    }
    curl_global_cleanup();
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
} // namespace

// Wall time is used because the work is shared with the server thread and includes waiting on the
// socket, which the main thread's CPU time would leave out of the rate.
BENCHMARK(BM_HTTPObject)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Curl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
