// The socket layer over BSD sockets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

#include "core/log/log.h"
#include "core/process.h"
#include "core/stream/stream.h"
#include "core/util/journal/journal.h"
#include "platform/netAsync.h"
#include "platform/platformNet.h"

namespace
{
// The most bytes one read takes. A longer datagram is dropped, while a longer run of stream bytes
// is simply read over several passes.
constexpr std::int32_t ReceiveBufferSize = 10000;
constexpr std::int32_t UdpBufferSize = 32768;
// One less than the 256-byte host buffers, which leaves room for the terminator.
constexpr std::size_t MaxAddressText = 255;
// The C runtime's number for a connection still in progress.
constexpr int PendingConnectError = 112;

// Asked again at each bind, so a changed setting applies to the next port opened. Null, or a null
// or empty answer, keeps the loopback default.
Net::BindAddressQuery gBindAddressQuery = nullptr;

// A stream socket's bytes that the system has not taken yet, in order.
struct OutgoingBytes
{
    std::vector<std::uint8_t> bytes;
    // Index of the first unsent byte. Bytes before it have gone out but stay stored until
    // flushOutgoing trims them: 10 bytes with start 4 leave 6 pending.
    std::size_t start = 0;
    std::size_t pending() const { return bytes.size() - start; }
};

// Bytes a connected socket holds back at most; a send past this fails.
constexpr std::size_t MaxOutgoingBytes = std::size_t(64) << 20;
// A socket closed with bytes still to send keeps sending this long.
constexpr auto DrainTime = std::chrono::seconds(30);

// A socket that Net::process services on each pass. The list holds these through unique_ptr, so an
// entry keeps its address when handlers add sockets and the list grows.
struct PolledSocket
{
    NetSocket fd = InvalidNetSocket;
    PolledSocketState state = PolledSocketState::InvalidState;
    // The host text without its port, filled for sockets that wait for a name lookup and used in
    // their error lines.
    char remoteAddr[256] = {};
    std::int32_t remotePort = -1; ///< network byte order
    OutgoingBytes outgoing;
};

// A socket the program closed while bytes were still waiting to go.
struct DrainingSocket
{
    // The draining list owns this descriptor from here on. It is no longer in the polled list, so
    // no more events are raised for it and nothing more can be queued on it.
    NetSocket fd = InvalidNetSocket;
    OutgoingBytes outgoing;
    std::chrono::steady_clock::time_point deadline;
};

struct NetState
{
    std::uint32_t initCount = 0;
    NetSocket udpSocket = InvalidNetSocket;
    std::int32_t udpPort = 0;
    std::vector<std::unique_ptr<PolledSocket>> polled;
    std::vector<DrainingSocket> draining;
};

// A function-local static is built on first use, so the state exists however early the first call
// comes.
NetState& state()
{
    static NetState instance;
    return instance;
}

// Folds system errors into the few results callers tell apart. EINPROGRESS counts as Failed here,
// which is why openConnectTo tests for it separately after connect.
NetError errorFromErrno(int error)
{
    if (error == 0)
        return NetError::Ok;
    if (error == EWOULDBLOCK || error == EAGAIN)
        return NetError::WouldBlock;
    return NetError::Failed;
}

// The runtime library's text for the current C error.
const char* lastErrorText()
{
    return std::strerror(errno);
}

// Adds an entry at the end of the list and returns it. The pointer stays valid while other sockets
// come and go, until this entry itself is removed. A longer remoteAddr is cut to 255 characters.
PolledSocket* addPolledSocket(NetSocket fd, PolledSocketState socketState, const char* remoteAddr = nullptr,
                              std::int32_t remotePort = -1)
{
    auto socket = std::make_unique<PolledSocket>();
    socket->fd = fd;
    socket->state = socketState;
    if (remoteAddr)
        std::snprintf(socket->remoteAddr, sizeof(socket->remoteAddr), "%s", remoteAddr);
    socket->remotePort = remotePort;
    state().polled.push_back(std::move(socket));
    return state().polled.back().get();
}

// The four address bytes are already in network order and are copied as they stand; only the port
// is converted.
void fillSockAddr(sockaddr_in& out, const std::uint8_t ip[4], std::uint16_t port)
{
    std::memset(&out, 0, sizeof(out));
    out.sin_family = AF_INET;
    std::memcpy(&out.sin_addr, ip, 4);
    out.sin_port = htons(port);
}

NetAddress addressFrom(const sockaddr_in& in)
{
    NetAddress address;
    address.type = 0;
    std::memcpy(address.ip, &in.sin_addr, 4);
    address.port = ntohs(in.sin_port);
    return address;
}

// Journaled results: while a journal plays the recorded value replaces the
// live one; while one records the live value is written.
bool playRecordedResult(std::int32_t* value)
{
    // True means a journal is playing and the caller must return the value without touching a
    // socket. A missing stream or a failed read gives InvalidNetSocket.
    if (!Journal::IsPlaying())
        return false;
    Stream* stream = Journal::getStream();
    if (!stream || !stream->read(value))
        *value = InvalidNetSocket;
    return true;
}

// A journaled function has to record exactly one value on each way out, early failures included.
// Playback reads one value per call, so a skipped record would shift all later results.
void recordResult(std::int32_t value)
{
    if (!Journal::IsRecording())
        return;
    if (Stream* stream = Journal::getStream())
        stream->write(value);
}

bool startsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// "[ip:]rest" -> rest; null for "ipx:" texts.
const char* stripPrefix(const char* text)
{
    if (startsWithNoCase(text, "ipx:"))
        return nullptr;
    if (startsWithNoCase(text, "ip:"))
        return text + 3;
    return text;
}

// Decimal 0..65535 and nothing else.
bool parsePort(const char* text, std::uint16_t* port)
{
    // Refusing empty text makes "host:" an error instead of a silent fall back to the default
    // port.
    if (*text == '\0')
        return false;
    std::uint32_t value = 0;
    for (const char* c = text; *c; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + static_cast<std::uint32_t>(*c - '0');
        // Tested after each digit, so value never passes 655359 and cannot wrap however long the
        // text is.
        if (value > 65535)
            return false;
    }
    *port = static_cast<std::uint16_t>(value);
    return true;
}

bool parseNumericHost(const char* host, std::uint8_t ip[4])
{
    in_addr parsed{};
    // Takes only the full dotted form of four numbers. A short form such as "127.1" is refused
    // here and is then treated as a name to look up.
    if (inet_pton(AF_INET, host, &parsed) != 1)
        return false;
    std::memcpy(ip, &parsed, 4);
    return true;
}

// Blocks until the system's resolver answers, and uses only the first address it gives. The
// AF_INET hint is what makes the cast to sockaddr_in valid.
bool systemResolve(const char* host, std::uint8_t ip[4])
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* answer = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &answer) != 0 || !answer)
        return false;
    std::memcpy(ip, &reinterpret_cast<const sockaddr_in*>(answer->ai_addr)->sin_addr, 4);
    freeaddrinfo(answer);
    return true;
}

// Splits "host[:port]" (prefix already dropped) into its parts.
bool splitHostPort(const char* text, char host[256], std::uint16_t* port)
{
    const std::size_t length = std::strlen(text);
    // Bounds hostLength to 255, so the copy and its terminator fit host.
    if (length > MaxAddressText)
        return false;
    // The split is at the first colon: "localhost:28000" gives "localhost" and 28000, while
    // "a:b:1" fails because "b:1" is no port. On failure host may already have been written.
    const char* colon = std::strchr(text, ':');
    const std::size_t hostLength = colon ? static_cast<std::size_t>(colon - text) : length;
    std::memcpy(host, text, hostLength);
    host[hostLength] = '\0';
    *port = Net::DefaultPort;
    return !colon || parsePort(colon + 1, port);
}

// Closes at once: a failed connection has nothing more to send.
void closePolledAt(std::size_t index)
{
    // The queue is emptied first because closeConnectTo would otherwise move a connected socket
    // with pending bytes to the draining list instead of closing it.
    state().polled[index]->outgoing = OutgoingBytes{};
    Net::closeConnectTo(state().polled[index]->fd);
}

// Null for sockets the list does not hold, which includes those that are draining.
PolledSocket* findPolled(NetSocket fd)
{
    for (const std::unique_ptr<PolledSocket>& socket : state().polled)
        if (socket->fd == fd)
            return socket.get();
    return nullptr;
}

// Hands the socket what it takes of the waiting bytes; false when the
// connection failed (with an error line).
bool flushOutgoing(NetSocket fd, OutgoingBytes& outgoing)
{
    while (outgoing.pending() > 0)
    {
        // MSG_NOSIGNAL turns a write to a connection the peer has closed into an EPIPE error;
        // without it the SIGPIPE signal would by default end the process.
        const ssize_t sent =
            ::send(fd, outgoing.bytes.data() + outgoing.start, outgoing.pending(), MSG_NOSIGNAL);
        if (sent > 0)
        {
            outgoing.start += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        // The system's send buffer is full. What is left keeps its order and is tried again on a
        // later pass.
        if (sent < 0 && (errno == EWOULDBLOCK || errno == EAGAIN))
            break;
        Log::errorLine("Could not write to socket. Error: %s", Net::errorName(errno));
        // Dropping the queue leaves nothing pending, so a failed socket is not sent to again.
        outgoing = OutgoingBytes{};
        return false;
    }
    // Replacing the whole object also gives back the memory a large burst took.
    if (outgoing.pending() == 0)
        outgoing = OutgoingBytes{};
    else if (outgoing.start > outgoing.bytes.size() / 2)
    {
        // Trims only once more than half has gone, so each trim moves fewer bytes than were sent
        // since the last one. With 100 bytes stored and start at 60, the last 40 move to the front
        // and start returns to 0.
        outgoing.bytes.erase(outgoing.bytes.begin(),
                             outgoing.bytes.begin() + static_cast<std::ptrdiff_t>(outgoing.start));
        outgoing.start = 0;
    }
    return true;
}

// Sends on what drains, closing each once it is done, failed or out of time.
void serviceDraining(bool closing)
{
    // With closing set, each socket gets one last try and is then closed whatever is left.
    // Otherwise it stays until its bytes are out, it fails, or its deadline passes.
    auto& draining = state().draining;
    const auto now = std::chrono::steady_clock::now();
    // The index moves on only when an entry stays; erasing one brings the next entry into the same
    // place.
    for (std::size_t i = 0; i < draining.size();)
    {
        DrainingSocket& socket = draining[i];
        const bool alive = flushOutgoing(socket.fd, socket.outgoing);
        if (alive && socket.outgoing.pending() > 0 && !closing && now < socket.deadline)
        {
            ++i;
            continue;
        }
        if (alive && socket.outgoing.pending() > 0)
            Log::errorLine("Could not write to socket. Error: %zu bytes still waiting at close",
                           socket.outgoing.pending());
        Net::closeSocket(socket.fd);
        draining.erase(draining.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

bool isWritableNow(NetSocket fd)
{
    // A timeout of 0 makes poll answer at once, so the process tick is not held up.
    pollfd entry{fd, POLLOUT, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLOUT) != 0;
}

void drainUdp(std::uint8_t* buffer)
{
    NetState& net = state();
    // Reads until nothing is waiting. The socket is tested again for each datagram because a
    // packet handler may close the port.
    while (net.udpSocket != InvalidNetSocket)
    {
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        // MSG_TRUNC reports the datagram's real length, so one too long for
        // the buffer is recognised and dropped rather than delivered cut.
        const ssize_t received = ::recvfrom(net.udpSocket, buffer, ReceiveBufferSize, MSG_TRUNC,
                                            reinterpret_cast<sockaddr*>(&from), &fromLength);
        // The port is non-blocking, so an empty queue shows up as a negative result and ends the
        // loop.
        if (received < 0)
            break;
        if (from.sin_family != AF_INET || received == 0 || received > ReceiveBufferSize)
            continue;
        const NetAddress sender = addressFrom(from);
        const bool fromSelf = sender.ip[0] == 127 && sender.ip[1] == 0 && sender.ip[2] == 0 &&
                              sender.ip[3] == 1 && sender.port == static_cast<std::uint16_t>(net.udpPort);
        if (fromSelf)
            continue;
        // The same buffer takes the next datagram, so these bytes hold only until the handlers
        // return.
        RawData data(reinterpret_cast<char*>(buffer), static_cast<std::uint32_t>(received), false);
        Net::packetReceived.trigger(sender, data);
    }
}

// Services one polled socket; false when it left the list.
bool servicePolled(std::size_t index)
{
    // An outgoing socket goes from AwaitingLookup (names only) through Connecting to Connected; an
    // accepted one starts at Connecting. A false result means the entry was erased and another may
    // now stand at this index.
    PolledSocket& socket = *state().polled[index];
    const NetSocket fd = socket.fd;
    switch (socket.state)
    {
    case PolledSocketState::InvalidState:
        Log::errorLine("Error, InvalidState socket in polled sockets  list");
        return true;

    case PolledSocketState::Connected:
    {
        // Waiting bytes go out before reading. A failed write is reported as a disconnect, and
        // nothing more is read from that socket.
        if (socket.outgoing.pending() > 0 && !flushOutgoing(fd, socket.outgoing))
        {
            Net::connectionNotify.trigger(fd, ConnectionEvent::EvDisconnected);
            closePolledAt(index);
            return false;
        }
        std::vector<std::uint8_t> buffer(ReceiveBufferSize);
        errno = 0;
        // One read per pass, so a busy peer cannot keep the others waiting. Anything beyond the
        // buffer stays with the system until the next pass.
        const ssize_t received = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (received > 0)
        {
            RawData data(reinterpret_cast<char*>(buffer.data()), static_cast<std::uint32_t>(received), false);
            Net::connectionReceived.trigger(fd, data);
            return true;
        }
        // Nothing has arrived yet, which is the usual case for an idle connection. A result of 0
        // is different: the peer closed in good order, so the disconnect below is reported without
        // an error line.
        if (received < 0 && (errno == EWOULDBLOCK || errno == EAGAIN))
            return true;
        if (received < 0 && errno != 0)
            Log::errorLine("Error reading from socket: %s", lastErrorText());
        else if (received < 0)
            Log::errorLine("Unexpected error on socket: %s", lastErrorText());
        // Handlers are told before the close, while the number still belongs to this socket and
        // cannot have been given to a new one.
        Net::connectionNotify.trigger(fd, ConnectionEvent::EvDisconnected);
        closePolledAt(index);
        return false;
    }

    case PolledSocketState::Connecting:
    {
        // SO_ERROR holds the outcome of a connect that finished in the background. A value of 0
        // says only that no error has come up so far, so writability decides below whether the
        // connection is made.
        int pending = 0;
        socklen_t length = sizeof(pending);
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &length) != 0)
        {
            Log::errorLine("Error getting socket options: %s", lastErrorText());
            Net::connectionNotify.trigger(fd, ConnectionEvent::EvConnectFailed);
            closePolledAt(index);
            return false;
        }
        if (pending == EINPROGRESS || pending == EALREADY)
            pending = PendingConnectError;
        if (pending == PendingConnectError)
            return true;
        if (pending == 0)
        {
            // A socket that is not writable yet stays in Connecting and is asked again on the next
            // pass.
            if (isWritableNow(fd))
            {
                socket.state = PolledSocketState::Connected;
                Net::connectionNotify.trigger(fd, ConnectionEvent::EvConnected);
            }
            return true;
        }
        Log::errorLine("Error connecting: %s", std::strerror(pending));
        Net::connectionNotify.trigger(fd, ConnectionEvent::EvConnectFailed);
        closePolledAt(index);
        return false;
    }

    case PolledSocketState::Listening:
    {
        NetAddress peer;
        // Takes at most one waiting connection per pass; further ones stay in the system's
        // backlog.
        const NetSocket accepted = Net::accept(fd, &peer);
        if (accepted != InvalidNetSocket)
        {
            // An accepted socket does not inherit the listener's non-blocking mode on Linux. Left
            // blocking, its first read without data would stall the whole pass.
            Net::setBlocking(accepted, false);
            // Starting in Connecting makes EvConnected come when the new entry is serviced, which
            // is after connectionAccepted has told the program about the number.
            addPolledSocket(accepted, PolledSocketState::Connecting);
            Net::connectionAccepted.trigger(fd, accepted, peer);
        }
        return true;
    }

    case PolledSocketState::AwaitingLookup:
    {
        std::uint8_t address[4096];
        std::int32_t addressLength = -1;
        // False means the lookup is still running, so the socket is asked about again on the next
        // pass.
        if (!NetAsync::checkLookup(fd, address, &addressLength))
            return true;
        // An IPv4 address is exactly four bytes; any other length, the initial -1 included, counts
        // as a failed lookup.
        if (addressLength != 4)
        {
            Log::errorLine("DNS lookup failed: %s", socket.remoteAddr);
            Net::connectionNotify.trigger(fd, ConnectionEvent::EvResolveFailed);
            closePolledAt(index);
            return false;
        }
        sockaddr_in target{};
        target.sin_family = AF_INET;
        std::memcpy(&target.sin_addr, address, 4);
        // The port was put into network order when the entry was made. Converting it again on a
        // little-endian machine would turn 28000 (0x6D60) into 24685 (0x606D).
        target.sin_port = static_cast<in_port_t>(socket.remotePort);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0)
        {
            // Done at once: Connected now, so the next pass does not announce it again.
            socket.state = PolledSocketState::Connected;
            Net::connectionNotify.trigger(fd, ConnectionEvent::EvConnected);
            return true;
        }
        // Kept at once, since the logging and notifications that follow may change errno.
        const int error = errno;
        if (error == EWOULDBLOCK || error == EAGAIN || error == EINPROGRESS || error == EALREADY)
        {
            socket.state = PolledSocketState::Connecting;
            // The name is known but the connection is still being made; EvConnected or
            // EvConnectFailed follows from the Connecting state. A connect that completes at once
            // skips this event.
            Net::connectionNotify.trigger(fd, ConnectionEvent::EvResolved);
            return true;
        }
        Log::errorLine("Error connecting to %s: %s (%i)", socket.remoteAddr, Net::errorName(error), error);
        Net::connectionNotify.trigger(fd, ConnectionEvent::EvConnectFailed);
        closePolledAt(index);
        return false;
    }
    }
    return true;
}
} // namespace

namespace Net
{
// Registers Net::process with the process signal, which is what services the sockets; without it
// no data or events would arrive.
bool init()
{
    NetState& net = state();
    ++net.initCount;
    Process::notifyProcess(Process::ProcessSignal::DelegateSig(&Net::process), 0.35f);
    return true;
}

void shutdown()
{
    NetState& net = state();
    if (net.initCount == 0)
        return;
    // Removed first, so no further pass is signalled while the sockets are being taken down.
    Process::processSignal().removeDelegate(Process::ProcessSignal::DelegateSig(&Net::process));
    while (!net.polled.empty())
    {
        const NetSocket fd = net.polled.front()->fd;
        // The size is compared because closeConnectTo may leave the entry in place, and the loop
        // would then never end.
        const std::size_t before = net.polled.size();
        closeConnectTo(fd);
        if (net.polled.size() == before) // while a journal plays closing does nothing
            net.polled.erase(net.polled.begin());
    }
    // Has to follow the loop above, which may have just moved sockets with unsent bytes to the
    // draining list.
    serviceDraining(true);
    closePort();
    --net.initCount;
}

// Sockets that are only draining do not count as open.
bool hasOpenSockets()
{
    const NetState& net = state();
    return net.udpSocket != InvalidNetSocket || !net.polled.empty();
}

bool openPort(std::int32_t port, bool bind)
{
    NetState& net = state();
    // The earlier port goes first, so a failure below leaves no port open rather than the old one.
    closePort();
    // Programs the game launches must not hold its port.
    net.udpSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    NetError error = net.udpSocket == InvalidNetSocket ? getLastError() : NetError::Ok;
    // Without bind the socket has no fixed port, and the system assigns one at the first send.
    if (error == NetError::Ok && bind)
        error = bindToPort(net.udpSocket, port);
    if (error == NetError::Ok)
    {
        const int size = UdpBufferSize;
        const int on = 1;
        if (::setsockopt(net.udpSocket, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size)) != 0 ||
            ::setsockopt(net.udpSocket, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size)) != 0 ||
            ::setsockopt(net.udpSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0)
            error = getLastError();
    }
    if (error == NetError::Ok)
        error = setBlocking(net.udpSocket, false);

    if (error == NetError::Ok)
        Log::printLine("UDP initialized on port %d", port);
    else
    {
        // A socket that opened but failed a later step is closed here, so udpSocket is either
        // fully set up or InvalidNetSocket.
        if (net.udpSocket != InvalidNetSocket)
            closeSocket(net.udpSocket);
        net.udpSocket = InvalidNetSocket;
        Log::printLine("Unable to initialize UDP - error %d", static_cast<int>(error));
    }
    net.udpPort = port;
    return net.udpSocket != InvalidNetSocket;
}

void closePort()
{
    NetState& net = state();
    // Does nothing when no port is open, so openPort and shutdown can call it in any state.
    if (net.udpSocket != InvalidNetSocket)
        closeSocket(net.udpSocket);
    net.udpSocket = InvalidNetSocket;
}

NetError sendTo(const NetAddress& address, const std::uint8_t* data, std::int32_t size)
{
    // During playback nothing goes out to the network and the send counts as done.
    if (Journal::IsPlaying())
        return NetError::Ok;
    if (size < 0)
        return NetError::Failed;
    sockaddr_in target;
    fillSockAddr(target, address.ip, address.port);
    if (::sendto(state().udpSocket, data, static_cast<std::size_t>(size), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&target), sizeof(target)) < 0)
        return getLastError();
    return NetError::Ok;
}

// Stricter than bindToPort, which lets 0 through so that the system picks a port. owner is only
// the caller's name for the error line.
bool checkListenPort(std::int32_t port, const char* owner)
{
    if (port >= 1 && port <= 65535)
        return true;
    Log::errorLine("%s - the port %d is outside 1-65535", owner, port);
    return false;
}

void setBindAddressQuery(BindAddressQuery query)
{
    gBindAddressQuery = query;
}

NetError bindToPort(NetSocket socket, std::int32_t port)
{
    // A wider number would wrap to another port.
    if (port < 0 || port > 65535)
    {
        Log::errorLine("Net::bindToPort - the port %d is outside 0-65535", port);
        return NetError::Failed;
    }
    // A listener may take its port again at once, while the connections it
    // closed last still wait out their TIME_WAIT.
    int type = 0;
    socklen_t typeLength = sizeof(type);
    const int on = 1;
    // Only stream sockets get SO_REUSEADDR. The UDP port goes without it, so a port that is
    // already taken is reported as an error.
    if (::getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &typeLength) == 0 && type == SOCK_STREAM &&
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0)
        return getLastError();

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    // Unconfigured, the server ports stay on this machine; a configured
    // address opens them wider.
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    const char* configured = gBindAddressQuery ? gBindAddressQuery() : nullptr;
    if (configured && *configured)
    {
        in_addr parsed{};
        if (inet_pton(AF_INET, configured, &parsed) == 1)
        {
            Log::printLine("Binding server port to %s", configured);
            local.sin_addr = parsed;
        }
        else
            Log::warnLine("inet_addr() failed for %s while binding!", configured);
    }
    else
        Log::printLine("Binding server port to default IP");

    if (::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0)
        return getLastError();
    return NetError::Ok;
}

NetSocket openListenPort(std::int32_t port)
{
    std::int32_t result = InvalidNetSocket;
    if (playRecordedResult(&result))
        return result;

    if (!checkListenPort(port, "Net::openListenPort"))
    {
        recordResult(result);
        return result;
    }
    const NetSocket socket = openSocket();
    if (socket == InvalidNetSocket)
        Log::errorLine("Unable to open listen socket: %s", lastErrorText());
    else if (bindToPort(socket, port) != NetError::Ok)
    {
        // Logged before the close, because closing may overwrite the errno this line reports.
        Log::errorLine("Unable to bind port %d: %s", port, lastErrorText());
        closeSocket(socket);
    }
    else if (listen(socket) != NetError::Ok)
    {
        Log::errorLine("Unable to listen on port %d: %s", port, lastErrorText());
        closeSocket(socket);
    }
    else
    {
        // Net::process calls accept on each pass, and on a blocking listener that would wait until
        // somebody connects.
        setBlocking(socket, false);
        addPolledSocket(socket, PolledSocketState::Listening);
        result = socket;
    }
    recordResult(result);
    return result;
}

// Returns the socket before the connection is made; the outcome comes later through
// connectionNotify. InvalidNetSocket means the attempt failed at once, and no event follows.
NetSocket openConnectTo(const char* addressText)
{
    std::int32_t result = InvalidNetSocket;
    if (playRecordedResult(&result))
        return result;

    const char* text = addressText ? stripPrefix(addressText) : nullptr;
    char host[256];
    std::uint16_t port = DefaultPort;
    if (!text)
    {
        recordResult(result);
        return result;
    }
    if (!splitHostPort(text, host, &port))
    {
        Log::errorLine("Error connecting %.255s: %s", text, std::strerror(EINVAL));
        recordResult(result);
        return result;
    }
    // Broadcast makes sense for datagrams only, so a stream connection to it is refused without an
    // error line.
    if (strcasecmp(host, "broadcast") == 0)
    {
        recordResult(result);
        return result;
    }

    const NetSocket socket = openSocket();
    if (socket == InvalidNetSocket)
    {
        Log::errorLine("Error connecting %s: %s", text, lastErrorText());
        recordResult(result);
        return result;
    }
    // Set before connect, which would otherwise wait for the peer to answer or time out.
    setBlocking(socket, false);

    std::uint8_t ip[4];
    if (parseNumericHost(host, ip))
    {
        sockaddr_in target;
        fillSockAddr(target, ip, port);
        // On a non-blocking socket an error of "in progress" is the normal start of a connection,
        // so only other errors count as failure.
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0 &&
            errno != EINPROGRESS && errno != EALREADY && getLastError() != NetError::WouldBlock)
        {
            Log::errorLine("Error connecting %s: %s", text, lastErrorText());
            closeSocket(socket);
        }
        else
        {
            addPolledSocket(socket, PolledSocketState::Connecting);
            result = socket;
        }
    }
    else
    {
        // Stored in network order, as the AwaitingLookup step puts the port into the target
        // address unchanged.
        addPolledSocket(socket, PolledSocketState::AwaitingLookup, host, htons(port));
        // The lookup is filed under the socket number, by which checkLookup and cancelLookup find
        // it again.
        NetAsync::queueLookup(host, socket);
        result = socket;
    }
    recordResult(result);
    return result;
}

// Closes a socket whether or not it is in the polled list. While a journal plays it does nothing,
// since the numbers handed out then come from the recording.
void closeConnectTo(NetSocket socket)
{
    if (Journal::IsPlaying())
        return;
    auto& polled = state().polled;
    for (auto it = polled.begin(); it != polled.end(); ++it)
    {
        if ((*it)->fd == socket)
        {
            // Bytes already accepted still go: the socket closes once they are out.
            if ((*it)->outgoing.pending() > 0 && (*it)->state == PolledSocketState::Connected)
            {
                // The bytes move to the draining entry before the erase below destroys the polled
                // one.
                state().draining.push_back(
                    {socket, std::move((*it)->outgoing), std::chrono::steady_clock::now() + DrainTime});
                polled.erase(it);
                return;
            }
            // Bytes queued on a socket that never became connected are dropped together with its
            // entry.
            polled.erase(it);
            break;
        }
    }
    // A lookup still under way must never connect a later socket that reuses the number.
    NetAsync::cancelLookup(socket);
    if (socket != InvalidNetSocket)
        closeSocket(socket);
}

// A polled stream socket keeps what the system does not take at once and
// sends it as the socket drains (Net::process), in order; others are sent
// to directly.
static NetError queueSend(NetSocket socket, const std::uint8_t* data, std::int32_t size)
{
    PolledSocket* polled = findPolled(socket);
    // Negative sizes, listeners and sockets outside the list go to the direct send, which refuses
    // the negative size itself.
    if (size < 0 || !polled ||
        (polled->state != PolledSocketState::Connected && polled->state != PolledSocketState::Connecting &&
         polled->state != PolledSocketState::AwaitingLookup))
        return send(socket, data, size);
    OutgoingBytes& outgoing = polled->outgoing;
    // The limit is 67108864 bytes. With 60 MiB waiting, a send of 5 MiB is refused whole and none
    // of it is queued, so the stream is never cut inside a message.
    if (outgoing.pending() + static_cast<std::size_t>(size) > MaxOutgoingBytes)
    {
        Log::errorLine("Could not write to socket. Error: more than %zu bytes waiting to go",
                       MaxOutgoingBytes);
        return NetError::Failed;
    }
    outgoing.bytes.insert(outgoing.bytes.end(), data, data + size);
    // Before the connection is made the bytes only wait; the first pass in the Connected state
    // sends them.
    if (polled->state == PolledSocketState::Connected && !flushOutgoing(socket, outgoing))
        return NetError::Failed;
    return NetError::Ok;
}

// For a polled socket Ok means the bytes were queued or handed to the system, not that the peer
// has them. The result is journaled, so playback repeats it without sending.
NetError sendtoSocket(NetSocket socket, const std::uint8_t* data, std::int32_t size)
{
    std::int32_t result = 0;
    if (playRecordedResult(&result))
        return static_cast<NetError>(result);
    const NetError error = queueSend(socket, data, size);
    recordResult(static_cast<std::int32_t>(error));
    return error;
}

NetError send(NetSocket socket, const std::uint8_t* data, std::int32_t size)
{
    if (size < 0)
        return NetError::Failed;
    if (::send(socket, data, static_cast<std::size_t>(size), MSG_NOSIGNAL) < 0)
    {
        // Kept before logging, which may change errno, because it is needed again to pick the
        // result.
        const int error = errno;
        Log::errorLine("Could not write to socket. Error: %s", errorName(error));
        return errorFromErrno(error) == NetError::WouldBlock ? NetError::WouldBlock : NetError::Failed;
    }
    return NetError::Ok;
}

// Ok with 0 bytes read from a stream means the peer has closed, while WouldBlock means nothing has
// arrived yet.
NetError recv(NetSocket socket, std::uint8_t* buffer, std::int32_t size, std::int32_t* bytesRead)
{
    *bytesRead = 0;
    if (size < 0)
        return NetError::Failed;
    const ssize_t received = ::recv(socket, buffer, static_cast<std::size_t>(size), 0);
    if (received < 0)
        return getLastError();
    *bytesRead = static_cast<std::int32_t>(received);
    return NetError::Ok;
}

// The new socket blocks until setBlocking changes it, and programs started by this process do not
// inherit it.
NetSocket openSocket()
{
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

// Leaves the polled list alone. A socket in that list has to go through closeConnectTo, or its
// entry would keep a number the system may hand out again.
NetError closeSocket(NetSocket socket)
{
    if (socket == InvalidNetSocket)
        return NetError::InvalidSocket;
    if (::close(socket) != 0)
        return getLastError();
    return NetError::Ok;
}

NetError listen(NetSocket socket, std::int32_t backlog)
{
    if (::listen(socket, backlog) != 0)
        return getLastError();
    return NetError::Ok;
}

NetSocket accept(NetSocket socket, NetAddress* remoteAddress)
{
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    const NetSocket accepted = ::accept4(socket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    // A non-blocking listener with nobody waiting also ends here, so this is no error.
    // remoteAddress is then left untouched.
    if (accepted < 0)
        return InvalidNetSocket;
    if (remoteAddress)
        *remoteAddress = addressFrom(peer);
    return accepted;
}

NetError setBlocking(NetSocket socket, bool blocking)
{
    // The present flags are read first so that only O_NONBLOCK changes and the others keep their
    // values.
    const int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return getLastError();
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    if (::fcntl(socket, F_SETFL, wanted) != 0)
        return getLastError();
    return NetError::Ok;
}

// Valid only right after the failed call, before anything else sets errno.
NetError getLastError()
{
    return errorFromErrno(errno);
}

// May block, since a host name goes to the system's resolver.
bool stringToAddress(const char* addressText, NetAddress* address)
{
    return stringToAddress(addressText, address, &systemResolve);
}

// Tries "broadcast", then a dotted address, and only then the resolver; a null resolver limits it
// to the first two. address is written only on success.
bool stringToAddress(const char* addressText, NetAddress* address, HostResolver resolver)
{
    if (!addressText || !address)
        return false;
    const char* text = stripPrefix(addressText);
    char host[256];
    std::uint16_t port = DefaultPort;
    if (!text || !splitHostPort(text, host, &port))
        return false;

    std::uint8_t ip[4];
    if (strcasecmp(host, "broadcast") == 0)
        std::memset(ip, 255, sizeof(ip));
    else if (!parseNumericHost(host, ip) && !(resolver && resolver(host, ip)))
        return false;

    *address = NetAddress();
    std::memcpy(address->ip, ip, sizeof(ip));
    address->port = port;
    return true;
}

void addressToString(const NetAddress& address, char buffer[256])
{
    if (address.type != 0)
        buffer[0] = '\0';
    else if (address.ip[0] == 255 && address.ip[1] == 255 && address.ip[2] == 255 && address.ip[3] == 255)
        std::snprintf(buffer, 256, "IP:Broadcast:%d", address.port);
    else
        std::snprintf(buffer, 256, "IP:%d.%d.%d.%d:%d", address.ip[0], address.ip[1], address.ip[2],
                      address.ip[3], address.port);
}

bool compareAddresses(const NetAddress& a, const NetAddress& b)
{
    if (a.type != b.type || std::memcmp(a.ip, b.ip, sizeof(a.ip)) != 0 || a.port != b.port)
        return false;
    // node counts only for types other than 0, so two IP addresses that differ just there are
    // equal.
    return a.type == 0 || std::memcmp(a.node, b.node, sizeof(a.node)) == 0;
}

void process()
{
    std::vector<std::uint8_t> buffer(ReceiveBufferSize);
    drainUdp(buffer.data());

    auto& polled = state().polled;
    // The size is read anew each time, so a socket accepted in this pass is serviced in it too.
    // The index stays put when an entry was erased, because the next one has moved into its place.
    for (std::size_t index = 0; index < polled.size();)
    {
        if (servicePolled(index))
            ++index;
    }
    // Comes last, so a socket closed by a handler in this pass gets its first try at draining at
    // once.
    serviceDraining(false);
}

// Gives Windows socket names for errno values, for use in log lines. EAGAIN needs no case of its
// own, being the same number as EWOULDBLOCK on Linux. Values outside the list, such as ECONNRESET,
// give "Unknown".
const char* errorName(std::int32_t systemError)
{
    switch (systemError)
    {
    case EACCES:
        return "WSAEACCES";
    case EFAULT:
        return "WSAEFAULT";
    case EINVAL:
        return "WSAEINVAL";
    case EWOULDBLOCK:
        return "WSAEWOULDBLOCK";
    case EINPROGRESS:
        return "WSAEINPROGRESS";
    case EALREADY:
        return "WSAEALREADY";
    case ENOTSOCK:
        return "WSAENOTSOCK";
    case EAFNOSUPPORT:
        return "WSAEAFNOSUPPORT";
    case EADDRINUSE:
        return "WSAEADDRINUSE";
    case EADDRNOTAVAIL:
        return "WSAEADDRNOTAVAIL";
    case ENETDOWN:
        return "WSAENETDOWN";
    case ENETUNREACH:
        return "WSAENETUNREACH";
    case ENOBUFS:
        return "WSAENOBUFS";
    case EISCONN:
        return "WSAEISCONN";
    case ETIMEDOUT:
        return "WSAETIMEDOUT";
    case EHOSTUNREACH:
        return "WSAEHOSTUNREACH";
    default:
        return "Unknown";
    }
}

// socketState may be null when only presence matters, and it is left untouched when the socket is
// not found.
bool findPolledSocket(NetSocket socket, PolledSocketState* socketState)
{
    for (const auto& polled : state().polled)
    {
        if (polled->fd == socket)
        {
            if (socketState)
                *socketState = polled->state;
            return true;
        }
    }
    return false;
}
} // namespace Net
