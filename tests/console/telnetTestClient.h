// A small TCP client on 127.0.0.1 for the remote console and debugger tests:
// every wait is bounded and pumps the engine side while it waits.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace test
{
/// A port nobody listens on right now.
inline std::int32_t freeLoopbackPort()
{
    // The port in the zeroed address stays 0, which lets the system pick a free one; getsockname
    // then reads the choice back. The probe is closed before returning so that the caller can bind
    // the number. Any failure gives -1.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        if (probe >= 0)
            ::close(probe);
        return -1;
    }
    ::close(probe);
    return ntohs(address.sin_port);
}

// Holds one blocking socket and gathers all bytes it receives in one buffer. The public waits
// differ only in the condition they hand to waitFor.
class TcpTestClient
{
public:
    using Pump = std::function<void()>;

    TcpTestClient() = default;
    ~TcpTestClient() { close(); }
    TcpTestClient(const TcpTestClient&) = delete;
    TcpTestClient& operator=(const TcpTestClient&) = delete;

    bool connectTo(std::int32_t port)
    {
        close();
        mSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return mSocket >= 0 &&
               ::connect(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }

    void close()
    {
        if (mSocket >= 0)
            ::close(mSocket);
        // Resetting to -1 makes a second close harmless, which connectTo and the destructor rely
        // on.
        mSocket = -1;
    }

    bool sendText(const std::string& text)
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test program. A partial send also counts as failure.
        return mSocket >= 0 &&
               ::send(mSocket, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }

    /// Reads until the received bytes contain what; false on timeout or close.
    bool readUntil(const std::string& what, const Pump& pump = {}, int timeoutMs = 5000)
    {
        return waitFor([&] { return mReceived.find(what) != std::string::npos; }, pump, timeoutMs);
    }

    /// Reads until the peer closes; false on timeout.
    bool waitClosed(const Pump& pump = {}, int timeoutMs = 5000)
    {
        return waitFor([&] { return mClosed; }, pump, timeoutMs);
    }

    /// Reads whatever arrives within the time.
    void drain(const Pump& pump = {}, int ms = 100)
    {
        // The condition never holds, so this ends when the time is up or the peer closes.
        waitFor([] { return false; }, pump, ms);
    }

    // Reads only append, so text from an earlier answer still satisfies readUntil unless the test
    // clears it through this reference.
    std::string& received() { return mReceived; }
    bool closed() const { return mClosed; }

private:
    template <class Done>
    bool waitFor(Done done, const Pump& pump, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The condition is tested before any read, so text that is already there succeeds without
        // pumping.
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end || mSocket < 0)
                return false;
            if (pump)
                pump();
            pollfd entry{mSocket, POLLIN, 0};
            // Waiting at most 5 ms per round keeps the pump running often, so an engine on this
            // same thread can accept and answer.
            if (::poll(&entry, 1, 5) > 0)
            {
                char buffer[4096];
                const ssize_t count = ::recv(mSocket, buffer, sizeof(buffer), 0);
                if (count > 0)
                    mReceived.append(buffer, static_cast<std::size_t>(count));
                else
                {
                    // End of stream and a receive error both count as closed. The condition then
                    // decides: waitClosed succeeds, while readUntil fails because nothing new was
                    // added.
                    mClosed = true;
                    return done();
                }
            }
        }
        return true;
    }

    int mSocket = -1;
    std::string mReceived;
    bool mClosed = false;
};
} // namespace test
