// TCPObject: the socket table, line splitting, the signal handlers and the
// script interface.
#include "app/net/tcpObject.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "platform/platformTime.h"
#include "sim/netInterface.h"

// Turns the socket layer's shared signals into calls on the object that holds the socket
// concerned. The static handlers look that object up in smTable, hold it for the length of the
// call and pass the event to a notify method or to receiveBytes, which cuts the bytes into lines;
// both end in callbacks. A line split over several receives waits in mLineBuffer. The bucket is
// computed from mSocket, so an object has to leave the table before mSocket changes. A callback
// may delete, disconnect or reconnect the object, so a handler with work left afterwards checks it
// again first.
TCPObject* TCPObject::smTable[TCPObject::TableSize] = {};
std::int32_t TCPObject::smLiveCount = 0;

namespace
{
constexpr const char* kTCPObjectDoc =
    "Allows communications between the game and a server using TCP/IP protocols.";
std::int32_t gTypeTCPObjectRefId = -1;
SimObjectRefConsoleBaseType<TCPObject> gTypeTCPObjectRef(&gTypeTCPObjectRefId, "TypeTCPObjectRef");

// The longest partial line kept; a peer that never ends its line would
// otherwise grow the buffer without bound.
std::int32_t gMaxLineLength = static_cast<std::int32_t>(TCPObject::DefaultMaxLineLength);

// Read afresh on every append, so a script's change to the setting applies from the next piece of
// a line. Zero or a negative setting means the default of 4194304 bytes, not "no limit".
std::uint32_t maxLineLength()
{
    return gMaxLineLength > 0 ? static_cast<std::uint32_t>(gMaxLineLength) : TCPObject::DefaultMaxLineLength;
}

// The low byte of the id picks the bucket, which keeps the index within 0 to 255 for any id.
// Sockets 44 and 300 share bucket 44 (300 & 0xFF = 44), so a lookup still has to compare the full
// id.
std::uint32_t bucketOf(NetSocket socket)
{
    return static_cast<std::uint32_t>(socket) & 0xFF;
}
} // namespace

// Each of these macros defines the callback object, such as TCPObject_onLine_callback, that the
// virtual method of the same name raises further down. The argument types listed last must match
// what that method passes to raise.
ENGINE_CALLBACK(
    TCPObject, onConnectionRequest, void, "void onConnectionRequest( const char* address, const char* ID )",
    "Called whenever a connection request is made.\n\n@param address IP address of the requester.\n"
    "@param ID Id of the new connection, to give to new TCPObject(Name, ID).\n",
    const char*, const char*);
ENGINE_CALLBACK(TCPObject, onLine, void, "void onLine( const char* line )",
                "Called whenever a line of data is received.\n\n@param line The line of data.\n",
                const char*);
ENGINE_CALLBACK(TCPObject, onDNSResolved, void, "void onDNSResolved()",
                "Called whenever the DNS has been resolved.\n");
ENGINE_CALLBACK(TCPObject, onDNSFailed, void, "void onDNSFailed()",
                "Called whenever the DNS has failed to resolve.\n");
ENGINE_CALLBACK(TCPObject, onConnected, void, "void onConnected()",
                "Called whenever a connection is established with a server.\n");
ENGINE_CALLBACK(TCPObject, onConnectFailed, void, "void onConnectFailed()",
                "Called whenever a connection has failed to be established with a server.\n");
ENGINE_CALLBACK(TCPObject, onDisconnect, void, "void onDisconnect()",
                "Called whenever the TCPObject disconnects from whatever it is currently connected to.\n");

ConcreteClassRep<TCPObject> TCPObject::sClassRep("TCPObject", "TypeTCPObject", &SimObject::sClassRep,
                                                 "Networking", kTCPObjectDoc);

// The descriptor is built on the first call and shared from then on. Building it asks SimObject
// for its own descriptor, so the parent's exists before this one refers to it.
const EngineTypeInfo* TCPObject::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<TCPObject, _Private::_ConcreteClassBase<TCPObject>>> sType(
        "TCPObject", &EngineExportScope::root(), kTCPObjectDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* TCPObject::getType() const
{
    return staticGetType();
}

// ---------------------------------------------------------------------------
// Life and the socket table

TCPObject::TCPObject()
{
    // The handlers are static and serve all objects through the table, so they are subscribed
    // once, by the first live object. A subscription per object would deliver each event several
    // times. The destructor of the last live object takes them off again.
    if (smLiveCount++ == 0)
    {
        Net::connectionAccepted.subscribe(&TCPObject::handleAccepted, 0.5f);
        Net::connectionReceived.subscribe(&TCPObject::handleReceived, 0.5f);
        Net::connectionNotify.subscribe(&TCPObject::handleNotify, 0.5f);
    }
}

TCPObject::~TCPObject()
{
    // Closes the socket and unlinks the object while mSocket still names its bucket; a later event
    // for that id then no longer finds it. No onDisconnect is raised from here, and a pending
    // partial line is dropped undelivered.
    disconnect();
    clearLineBuffer();
    if (--smLiveCount == 0)
    {
        Net::connectionAccepted.removeDelegate(&TCPObject::handleAccepted);
        Net::connectionReceived.removeDelegate(&TCPObject::handleReceived);
        Net::connectionNotify.removeDelegate(&TCPObject::handleNotify);
    }
}

// This is how script adopts an accepted connection: the id text given to onConnectionRequest comes
// back as the single argument, and filing the object under it routes that socket's events here.
// More than one argument is refused.
bool TCPObject::processArguments(std::int32_t argc, const char** argv)
{
    if (argc == 0)
        return true;
    if (argc == 1)
    {
        addToTable(static_cast<NetSocket>(std::atoi(argv[0])));
        return true;
    }
    return false;
}

bool TCPObject::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The group is optional: when no SimGroup is registered under that name, the object still
    // counts as added and simply has no group.
    if (auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("TCPGroup")))
        group->addObject(this);
    return true;
}

TCPObject* TCPObject::find(NetSocket socket)
{
    // The invalid id is also what objects without a socket carry, so it must never match one of
    // them.
    if (socket == InvalidNetSocket)
        return nullptr;
    for (TCPObject* walk = smTable[bucketOf(socket)]; walk; walk = walk->mNext)
        if (walk->mSocket == socket)
            return walk;
    return nullptr;
}

void TCPObject::addToTable(NetSocket socket)
{
    // An object has one mNext link and so can sit in one chain only. It leaves the old chain
    // first, while mSocket still holds the old id, and is then pushed at the head of the new one.
    removeFromTable();
    mSocket = socket;
    TCPObject*& head = smTable[bucketOf(socket)];
    mNext = head;
    head = this;
}

void TCPObject::removeFromTable()
{
    // Walks the links rather than the objects, so unlinking the head of a bucket and unlinking
    // from the middle are the same assignment. An object that is not in the chain leaves it
    // unchanged.
    for (TCPObject** link = &smTable[bucketOf(mSocket)]; *link; link = &(*link)->mNext)
        if (*link == this)
        {
            *link = mNext;
            break;
        }
    mNext = nullptr;
}

// ---------------------------------------------------------------------------
// Lines

void TCPObject::clearLineBuffer()
{
    std::free(mLineBuffer);
    mLineBuffer = nullptr;
    mLineBufferLength = 0;
    mLineBufferCapacity = 0;
}

void TCPObject::appendToLineBuffer(const char* bytes, std::uint32_t count)
{
    // The limit counts text bytes without the closing zero: with a limit of 10 and 8 bytes held, 2
    // more fit and 3 more do not. A piece that does not fit is not stored at all; the flag tells
    // handleReceived to end the connection.
    if (mLineBufferLength + count > maxLineLength())
    {
        mLineTooLong = true;
        return;
    }
    const std::uint32_t needed = mLineBufferLength + count + 1;
    // With 60 bytes held in a 64-byte block, 10 more need 71 with the closing zero, and the block
    // grows to 128. A first piece of 5 bytes gets the minimum of 64.
    if (needed > mLineBufferCapacity)
    {
        // Geometric growth: a line arriving in many small pieces is copied
        // a bounded number of times.
        const std::uint32_t capacity = std::max(needed, std::max<std::uint32_t>(64, mLineBufferCapacity * 2));
        char* grown = static_cast<char*>(std::realloc(mLineBuffer, capacity));
        // A failed realloc leaves the old block valid and still owned by mLineBuffer, so nothing
        // leaks. Running out of memory is then handled like an overlong line.
        if (!grown)
        {
            mLineTooLong = true;
            return;
        }
        mLineBuffer = grown;
        mLineBufferCapacity = capacity;
    }
    std::memcpy(mLineBuffer + mLineBufferLength, bytes, count);
    mLineBufferLength += count;
    mLineBuffer[mLineBufferLength] = '\0';
}

// Scans for a line feed or zero byte and either delivers one line or stores the rest as a partial
// line. For "ab\r\ncd" the first call finds the line feed at 3, delivers "ab" and returns 4; the
// next call finds no end, keeps "cd" in mLineBuffer and returns the length.
std::uint32_t TCPObject::splitLine(char* buffer, std::uint32_t position, std::uint32_t length)
{
    std::uint32_t end = position;
    while (end < length && buffer[end] != '\n' && buffer[end] != '\0')
        ++end;
    const bool terminated = end < length;
    const std::uint32_t count = end - position;

    // In-place delivery is possible only with nothing pending; otherwise these bytes are the tail
    // of an earlier piece and must be joined to it first.
    if (terminated && !mLineBuffer)
    {
        // A whole line inside one receive is delivered in place.
        buffer[end] = '\0';
        if (count > 0 && buffer[end - 1] == '\r')
            buffer[end - 1] = '\0';
        handleLine(buffer + position);
        return end + 1;
    }

    // The count may be 0 here, when the terminator is the first byte of a new receive. That
    // matters for a pair split between receives: "abc\r" is pending, "\n" arrives, and the
    // carriage return is then cut from the joined text.
    appendToLineBuffer(buffer + position, count);
    if (!terminated || mLineTooLong)
        return length;
    if (mLineBufferLength > 0 && mLineBuffer[mLineBufferLength - 1] == '\r')
        mLineBuffer[--mLineBufferLength] = '\0';
    // The buffer is detached from the object before the callback runs. A callback that deletes the
    // object or sets a new pending line therefore cannot free the text being read, and the block
    // is freed here through the local pointer.
    char* line = mLineBuffer;
    mLineBuffer = nullptr;
    mLineBufferLength = 0;
    mLineBufferCapacity = 0;
    handleLine(line ? line : "");
    std::free(line);
    return end + 1;
}

// Default treatment of received bytes: one line per call, with handleReceived calling again for
// the rest. An override may consume bytes in another way but must take at least one, or that loop
// would not end.
std::uint32_t TCPObject::receiveBytes(char* buffer, std::uint32_t length)
{
    return splitLine(buffer, 0, length);
}

bool TCPObject::handleLine(const char* line)
{
    onLine(line);
    return true;
}

// Delivers text whose terminator never came, for a connection that has ended. As in splitLine, the
// members are reset before handleLine so that a callback meets an object with no pending line.
void TCPObject::flushPendingLine()
{
    if (!mLineBuffer)
        return;
    char* line = mLineBuffer;
    const bool nonEmpty = mLineBufferLength > 0;
    mLineBuffer = nullptr;
    mLineBufferLength = 0;
    mLineBufferCapacity = 0;
    if (nonEmpty)
        handleLine(line);
    std::free(line);
}

std::string TCPObject::takePendingLine()
{
    // With no buffer the length is 0 as well, so this gives an empty string. The length is passed
    // explicitly, and the text is copied before the buffer is freed.
    std::string text(mLineBuffer ? mLineBuffer : "", mLineBufferLength);
    clearLineBuffer();
    return text;
}

// Goes through appendToLineBuffer, so the line limit holds here too: text over it leaves nothing
// pending and sets mLineTooLong.
void TCPObject::setPendingLine(const std::string& text)
{
    clearLineBuffer();
    if (!text.empty())
        appendToLineBuffer(text.data(), static_cast<std::uint32_t>(text.size()));
}

void TCPObject::failOverlongLine()
{
    // One line for all connections: peers that connect again and again
    // with overlong lines get a few lines a second, not one each.
    static LogLineLimiter overlongLines(1000, 4);
    overlongLines.errorLine(Platform::getVirtualMilliseconds(),
                            "TCPObject::receiveBytes - a line longer than %u bytes; closing the connection.",
                            maxLineLength());
    // The flag is cleared so that the object can be connected again. The partial line is thrown
    // away rather than delivered, and since disconnect raises no callback, onDisconnect is called
    // explicitly, last, when socket and state are already settled.
    mLineTooLong = false;
    clearLineBuffer();
    disconnect();
    mState = Disconnected;
    onDisconnect();
}

// ---------------------------------------------------------------------------
// Connection events

void TCPObject::notifyDNSResolved()
{
    // In this and the following notify methods the state is set before the callback, so code
    // running inside the callback reads the new state from getState.
    mState = DNSResolved;
    onDNSResolved();
}

void TCPObject::notifyDNSFailed()
{
    mState = Disconnected;
    onDNSFailed();
}

void TCPObject::notifyConnected()
{
    mState = Connected;
    onConnected();
}

void TCPObject::notifyConnectFailed()
{
    mState = Disconnected;
    onConnectFailed();
}

void TCPObject::notifyConnectionRequest(const NetAddress& address, NetSocket socket)
{
    char addressText[256];
    Net::addressToString(address, addressText);
    char idText[16];
    // The id travels as decimal text because script hands it back as a constructor argument, where
    // processArguments parses it. The new socket belongs to no TCPObject until then; this object
    // keeps its listening socket.
    std::snprintf(idText, sizeof(idText), "%d", socket);
    onConnectionRequest(addressText, idText);
}

void TCPObject::notifyDisconnected()
{
    // The last line goes out while the state still has its old value, so a script sees its data
    // before it hears of the disconnect.
    flushPendingLine();
    mState = Disconnected;
    onDisconnect();
}

// These virtual methods are the last step before script. A subclass that overrides one receives
// the event first and decides whether to pass it on by calling this version.
void TCPObject::onConnectionRequest(const char* address, const char* id)
{
    TCPObject_onConnectionRequest_callback.raise(this, address, id);
}
void TCPObject::onLine(const char* line)
{
    TCPObject_onLine_callback.raise(this, line);
}
void TCPObject::onDNSResolved()
{
    TCPObject_onDNSResolved_callback.raise(this);
}
void TCPObject::onDNSFailed()
{
    TCPObject_onDNSFailed_callback.raise(this);
}
void TCPObject::onConnected()
{
    TCPObject_onConnected_callback.raise(this);
}
void TCPObject::onConnectFailed()
{
    TCPObject_onConnectFailed_callback.raise(this);
}
void TCPObject::onDisconnect()
{
    TCPObject_onDisconnect_callback.raise(this);
}

// ---------------------------------------------------------------------------
// Operations

void TCPObject::connect(const char* address)
{
    // A socket still held would otherwise stay open with nothing to close it.
    disconnect();
    // Filing the object under the new id is what lets later resolve, connect and receive events
    // find it. A null address is passed on as an empty string.
    addToTable(Net::openConnectTo(address ? address : ""));
}

void TCPObject::listen(std::int32_t port)
{
    disconnect();
    mState = Listening;
    addToTable(Net::openListenPort(port));
}

void TCPObject::send(const std::uint8_t* data, std::uint32_t length)
{
    (void)Net::sendtoSocket(mSocket, data, static_cast<std::int32_t>(length));
}

void TCPObject::disconnect()
{
    // With no socket held there is nothing to close, so repeated calls do nothing. Below,
    // unlinking has to come before mSocket is reset, because the bucket is derived from it.
    if (mSocket == InvalidNetSocket)
        return;
    Net::closeConnectTo(mSocket);
    removeFromTable();
    mSocket = InvalidNetSocket;
}

// ---------------------------------------------------------------------------
// Signal handlers

void TCPObject::handleAccepted(NetSocket listener, NetSocket socket, const NetAddress& address)
{
    // The lookup uses the listening socket, not the accepted one, which no object holds yet.
    if (TCPObject* object = find(listener))
    {
        SimObjectCallHold hold(object);
        object->notifyConnectionRequest(address, socket);
    }
}

void TCPObject::handleReceived(NetSocket socket, const RawData& data)
{
    TCPObject* object = find(socket);
    if (!object)
    {
        Con::printLine("Got bad connected receive event.");
        return;
    }
    // The bytes live only for this call; lines are cut in place in a copy.
    std::vector<char> bytes(data.data, data.data + data.size);
    std::uint32_t position = 0;
    const auto size = static_cast<std::uint32_t>(bytes.size());
    // A line's callback may delete the object: its memory stays until the
    // receive has returned, and nothing more is delivered to it.
    SimObjectCallHold hold(object);
    const SimObjectPtr<TCPObject> self(object);
    // Each pass hands over what is left and moves on by the number of bytes consumed, so one
    // receive with three lines gives three onLine calls. Any return inside the loop drops the
    // bytes still unread.
    while (position < size)
    {
        position += object->receiveBytes(bytes.data() + position, size - position);
        // This test comes first because the later ones use the object, which a line's callback may
        // just have deleted.
        if (self.isNull())
            return;
        if (object->mLineTooLong)
        {
            object->failOverlongLine();
            return;
        }
        // A callback may have disconnected the object or moved it to another socket.
        if (find(socket) != object)
            return;
    }
}

void TCPObject::handleNotify(NetSocket socket, ConnectionEvent event)
{
    TCPObject* object = find(socket);
    if (!object)
        return;
    // The callbacks may delete the object (see handleReceived).
    SimObjectCallHold hold(object);
    const SimObjectPtr<TCPObject> self(object);
    // Resolved and connected return at once, since the socket stays in use. The two failures and
    // the disconnect break out of the switch to reach the release below.
    switch (event)
    {
    case ConnectionEvent::EvResolved:
        object->notifyDNSResolved();
        return;
    case ConnectionEvent::EvConnected:
        object->notifyConnected();
        return;
    case ConnectionEvent::EvResolveFailed:
        object->notifyDNSFailed();
        break;
    case ConnectionEvent::EvConnectFailed:
        object->notifyConnectFailed();
        break;
    case ConnectionEvent::EvDisconnected:
        object->notifyDisconnected();
        break;
    default:
        return;
    }
    // The socket layer closes the socket after these three; the object lets
    // go of it, unless a callback deleted it or moved it to another socket.
    if (!self.isNull() && find(socket) == object)
    {
        object->removeFromTable();
        object->mSocket = InvalidNetSocket;
    }
}

// ---------------------------------------------------------------------------
// Script interface

void TCPObject::consoleInit()
{
    // Binds the variable directly to gMaxLineLength, so a script assignment changes the limit
    // without any setter; maxLineLength deals with values that are not positive.
    Con::addVariable("$pref::Net::TCPMaxLineLength", TypeS32, &gMaxLineLength,
                     "Longest line in bytes a TCPObject keeps waiting for its end; a longer one ends the "
                     "connection.\n@ingroup Networking");
}

ENGINE_EXPORT_CREATE(TCPObject);
ENGINE_EXPORT_STATIC_GET_TYPE(TCPObject);

namespace
{
const ConsoleExportHeader<void(const char*)> kTCPObjectText{"void", "( const char* data )", ""};
const ConsoleExportHeader<void(std::int32_t)> kTCPObjectListen{"void", "( U32 port )", ""};
const ConsoleExportHeader<void(const char*)> kTCPObjectConnect{"void", "( const char* address )", ""};
const ConsoleExportHeader<void()> kTCPObjectDisconnect{"void", "()", ""};

// The cast is unchecked. Use it only where the object is known to be a TCPObject, as in the
// console methods registered on that class below.
TCPObject* asTCP(SimObject* object)
{
    return static_cast<TCPObject*>(object);
}

} // namespace

ConsoleMethod(TCPObject, send, void, 3, 3,
              "(string data)\n@brief Transmits the data string to the connected computer.\n\n"
              "@param data The data string to send.",
              Exported, &kTCPObjectText)
{
    // The length comes from strlen, so the closing zero is not sent and no line ending is added:
    // "hello" goes out as 5 bytes. A script talking to a line-based peer has to include the line
    // feed itself.
    const char* data = argv[2].getText();
    asTCP(object)->send(reinterpret_cast<const std::uint8_t*>(data),
                        static_cast<std::uint32_t>(std::strlen(data)));
}

ConsoleMethod(TCPObject, listen, void, 3, 3,
              "(int port)\n@brief Start listening on the specified port for connections.\n\n"
              "@param port Port for this TCPObject to start listening for connections on.",
              Exported, &kTCPObjectListen)
{
    asTCP(object)->listen(static_cast<std::int32_t>(argv[2].getInt()));
}

ConsoleMethod(TCPObject, connect, void, 3, 3,
              "(string address)\n@brief Connect to the given address.\n\n"
              "@param address Server address (including port) to connect to.",
              Exported, &kTCPObjectConnect)
{
    asTCP(object)->connect(argv[2].getText());
}

ConsoleMethod(TCPObject, disconnect, void, 2, 2,
              "()\n@brief Disconnect from whatever this TCPObject is connected to.", Exported,
              &kTCPObjectDisconnect)
{
    asTCP(object)->disconnect();
}
