// Helpers of the network interface tests: a connection class that peers may
// create and that logs its hooks, a raw UDP socket on 127.0.0.1 that plays
// the other end byte for byte, and handshake datagram builders.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/stream/bitStream.h"
#include "platform/platformNet.h"
#include "sim/netConnection.h"

/// Hooks of every live test connection, in order ("established client", ...).
inline std::vector<std::string>& handshakeHookLog()
{
    static std::vector<std::string> log;
    return log;
}

class HandshakeTestConnection : public NetConnection
{
public:
    static ConcreteClassRep<HandshakeTestConnection> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    bool allowsRemoteCreation() override { return true; }
    void onEstablished(bool connecting) override
    {
        handshakeHookLog().push_back(connecting ? "established client" : "established server");
    }
    void onConnectRejected(const char* reason) override
    {
        handshakeHookLog().push_back(std::string("rejected ") + reason);
    }
    void onConnectAttemptTimedOut() override { handshakeHookLog().push_back("attempt timed out"); }
    void onConnectionTimedOut() override { handshakeHookLog().push_back("timed out"); }
    void onDisconnectReceived(const char* reason) override
    {
        handshakeHookLog().push_back(std::string("disconnected ") + reason);
    }
};

namespace nettest
{
inline std::uint16_t freeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    socklen_t length = sizeof(local);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    ::close(fd);
    return ntohs(local.sin_port);
}

inline NetAddress loopback(std::uint16_t port)
{
    NetAddress address;
    address.ip[0] = 127;
    address.ip[3] = 1;
    address.port = port;
    return address;
}

inline std::string addressText(std::uint16_t port)
{
    return "IP:127.0.0.1:" + std::to_string(port);
}

/// Runs socket frames until done() holds, for at most the given time.
inline bool pumpUntil(const std::function<bool()>& done, std::int32_t milliseconds = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Net::process();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// A plain UDP socket on 127.0.0.1 standing in for the remote process.
class PeerSocket
{
public:
    PeerSocket()
    {
        mFd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(mFd, reinterpret_cast<sockaddr*>(&local), sizeof(local));
        socklen_t length = sizeof(local);
        ::getsockname(mFd, reinterpret_cast<sockaddr*>(&local), &length);
        mPort = ntohs(local.sin_port);
    }
    ~PeerSocket() { ::close(mFd); }
    PeerSocket(const PeerSocket&) = delete;
    PeerSocket& operator=(const PeerSocket&) = delete;

    std::uint16_t port() const { return mPort; }

    void sendTo(std::uint16_t port, const std::vector<std::uint8_t>& bytes) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        ::sendto(mFd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }

    /// The next datagram, pumping the engine's sockets meanwhile; nothing
    /// when none came within the time.
    std::optional<std::vector<std::uint8_t>> receive(std::int32_t milliseconds = 2000) const
    {
        std::optional<std::vector<std::uint8_t>> result;
        pumpUntil(
            [&]
            {
                pollfd entry{mFd, POLLIN, 0};
                if (::poll(&entry, 1, 0) != 1)
                    return false;
                std::vector<std::uint8_t> bytes(65536);
                const ssize_t got = ::recv(mFd, bytes.data(), bytes.size(), 0);
                if (got < 0)
                    return false;
                bytes.resize(static_cast<std::size_t>(got));
                result = std::move(bytes);
                return true;
            },
            milliseconds);
        return result;
    }

private:
    int mFd = -1;
    std::uint16_t mPort = 0;
};

/// Builds a handshake datagram field by field.
class Datagram
{
public:
    explicit Datagram(std::uint8_t type) : mBuffer(1500), mStream(mBuffer.data(), 1500)
    {
        mStream.write(type);
    }
    Datagram& u32(std::uint32_t value)
    {
        mStream.write(value);
        return *this;
    }
    Datagram& text(const char* value)
    {
        mStream.writeString(value);
        return *this;
    }
    BitStream* stream() { return &mStream; }
    std::vector<std::uint8_t> bytes() const
    {
        return std::vector<std::uint8_t>(mBuffer.begin(), mBuffer.begin() + mStream.getPosition());
    }

private:
    std::vector<std::uint8_t> mBuffer;
    BitStream mStream;
};

/// A received handshake datagram read field by field.
class Reader
{
public:
    explicit Reader(std::vector<std::uint8_t> bytes)
        : mBytes(std::move(bytes)), mStream(mBytes.data(), static_cast<std::int32_t>(mBytes.size()))
    {
    }
    std::uint8_t type()
    {
        std::uint8_t value = 0;
        (void)mStream.read(&value);
        return value;
    }
    std::uint32_t u32()
    {
        std::uint32_t value = 0;
        (void)mStream.read(&value);
        return value;
    }
    std::string text()
    {
        char buffer[256];
        (void)mStream.readString(buffer);
        return buffer;
    }
    bool failed() const { return mStream.hasError(); }

private:
    std::vector<std::uint8_t> mBytes;
    BitStream mStream;
};
} // namespace nettest
