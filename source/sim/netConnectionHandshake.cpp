// The network side of a connection: its peer address, the process-wide
// address table of established network connections, the start of the
// client handshake and the keep-alive step of the interface's periodic pass.
#include <cstring>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "core/stream/fileStream.h"
#include "core/util/wrapOrder.h"
#include "platform/platformNet.h"
#include "sim/netConnection.h"
#include "sim/netInterface.h"

NetConnection* NetConnection::smAddressTable[NetConnection::AddressTableSize] = {};

namespace
{
std::uint32_t addressBucket(const NetAddress& address)
{
    const std::uint32_t ip = (std::uint32_t(address.ip[0]) << 24) | (std::uint32_t(address.ip[1]) << 16) |
                             (std::uint32_t(address.ip[2]) << 8) | std::uint32_t(address.ip[3]);
    return ip % 127;
}
} // namespace

bool NetConnection::connect(const char* addressText)
{
    NetAddress address;
    if (!Net::stringToAddress(addressText, &address))
    {
        Con::errorLine("NetConnection::connect: invalid address - %s", addressText);
        return false;
    }
    NetInterface* net = NetInterface::get();
    if (!net)
    {
        Con::errorLine("NetConnection::connect - no network interface");
        return false;
    }
    mNetAddress = address;
    net->addPendingConnection(this);
    return true;
}

NetConnection* NetConnection::lookupByAddress(const NetAddress& address)
{
    for (NetConnection* walk = smAddressTable[addressBucket(address)]; walk; walk = walk->mNextTableHash)
        if (Net::compareAddresses(walk->mNetAddress, address))
            return walk;
    return nullptr;
}

void NetConnection::addToAddressTable()
{
    NetConnection*& head = smAddressTable[addressBucket(mNetAddress)];
    for (NetConnection* walk = head; walk; walk = walk->mNextTableHash)
        if (walk == this)
            return;
    mNextTableHash = head;
    head = this;
}

void NetConnection::removeFromAddressTable()
{
    // The address may have been changed after the connection was entered,
    // so every bucket is searched rather than the address's own.
    for (NetConnection*& head : smAddressTable)
    {
        for (NetConnection** link = &head; *link; link = &(*link)->mNextTableHash)
        {
            if (*link == this)
            {
                *link = mNextTableHash;
                mNextTableHash = nullptr;
                return;
            }
        }
    }
}

void NetConnection::releaseNetworkState()
{
    removeFromAddressTable();
    // A pending connection deleted by script must not stay in the
    // interface's list.
    if (NetInterface* net = NetInterface::get())
        net->removePendingConnection(this);
    stopDemoRecording();
    delete mDemoReadStream;
    mDemoReadStream = nullptr;
}

bool NetConnection::keepAliveTimedOut(std::uint32_t now)
{
    if (!WrapOrder::isAfter(now, mLastPingSendTime + NetInterface::PingTimeout))
        return false;
    if (mPingSendCount >= mPingRetryCount)
        return true;
    mLastPingSendTime = now;
    ++mPingSendCount;
    sendPing();
    return false;
}

// ---- Script methods -----------------------------------------------------

ConsoleMethod(NetConnection, connect, void, 3, 3,
              "(string remoteAddress)\n@brief Connects to the remote address.\n\n"
              "Attempts to connect with another NetConnection on the given address. Typically once "
              "connected, a game's information is passed along from the server to the client, "
              "followed by the player entering the game world.\n"
              "@param remoteAddress The address to connect to, as \"IP:address:port\".\n"
              "@ingroup Networking")
{
    if (NetConnection* connection = dynamic_cast<NetConnection*>(object))
        (void)connection->connect(argv[2].getText());
}
