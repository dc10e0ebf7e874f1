// A loopback TCP server for the socket object tests, and a bounded pump of
// the engine's socket layer.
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

#include "platform/platformNet.h"

namespace test
{
/// A listening socket on a free loopback port, accepting one peer.
class LoopbackServer
{
public:
    LoopbackServer()
    {
        mListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::listen(mListener, 1) == 0 &&
            ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            mPort = ntohs(address.sin_port);
    }
    ~LoopbackServer()
    {
        closePeer();
        ::close(mListener);
    }
    std::int32_t port() const { return mPort; }
    bool accept()
    {
        mPeer = ::accept(mListener, nullptr, nullptr);
        return mPeer >= 0;
    }
    /// Bytes the peer sent until they hold end, or two seconds pass.
    std::string receiveUntil(const std::string& end)
    {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (bytes.find(end) == std::string::npos && std::chrono::steady_clock::now() < deadline)
        {
            pollfd entry{mPeer, POLLIN, 0};
            if (::poll(&entry, 1, 5) <= 0)
                continue;
            char buffer[4096];
            const ssize_t count = ::recv(mPeer, buffer, sizeof(buffer), 0);
            if (count <= 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
        return bytes;
    }
    void send(const std::string& bytes) { (void)::send(mPeer, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void closePeer()
    {
        if (mPeer >= 0)
            ::close(mPeer);
        mPeer = -1;
    }

private:
    int mListener = -1;
    int mPeer = -1;
    std::int32_t mPort = -1;
};

/// Polls the socket layer until done() or fifteen seconds pass (a loaded
/// machine is slow to answer, a failing test still ends).
inline bool pumpUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Net::process();
        usleep(1000);
    }
    return true;
}
} // namespace test
