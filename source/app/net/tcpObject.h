// A script-visible stream socket for line-based text protocols: connect or
// listen, send text, receive the peer's data one line at a time.
//
// Contract: the socket layer's TCP signals reach the object holding the
// socket (found through a 256-bucket table keyed by socket id) as the
// callbacks onConnectionRequest, onLine, onDNSResolved, onDNSFailed,
// onConnected, onConnectFailed and onDisconnect. A line ends at a line feed
// or a zero byte; one carriage return before it is dropped. A line longer
// than $pref::Net::TCPMaxLineLength ends the connection as a read error.
// Objects join "TCPGroup", which owns them. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "console/sim/simObject.h"
#include "platform/platformNet.h"

class TCPObject : public SimObject
{
    typedef SimObject Parent;

public:
    enum State : std::int32_t
    {
        Disconnected = 0,
        DNSResolved = 1,
        Connected = 2,
        Listening = 3,
    };

    /// Default of the line limit setting, in bytes.
    static constexpr std::uint32_t DefaultMaxLineLength = 4 * 1024 * 1024;

    TCPObject();
    ~TCPObject() override;

    static ConcreteClassRep<TCPObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// Binds $pref::Net::TCPMaxLineLength.
    static void consoleInit();

    /// No argument, or the id of an accepted socket to adopt.
    bool processArguments(std::int32_t argc, const char** argv) override;
    /// Registers and joins "TCPGroup".
    bool onAdd() override;

    // ---- Callbacks: the host's slot when set, else the script method.
    virtual void onConnectionRequest(const char* address, const char* id);
    virtual void onLine(const char* line);
    virtual void onDNSResolved();
    virtual void onDNSFailed();
    virtual void onConnected();
    virtual void onConnectFailed();
    virtual void onDisconnect();

    /// Consumes received bytes, delivering at most one line; returns the
    /// number consumed (at least 1 when length > 0).
    virtual std::uint32_t receiveBytes(char* buffer, std::uint32_t length);
    /// One complete line; true.
    virtual bool handleLine(const char* line);
    virtual void notifyDNSResolved();
    virtual void notifyDNSFailed();
    virtual void notifyConnected();
    virtual void notifyConnectFailed();
    virtual void notifyConnectionRequest(const NetAddress& address, NetSocket socket);
    /// A pending partial line is delivered first, then onDisconnect.
    virtual void notifyDisconnected();

    /// Closes a socket still held, then starts an outgoing connection to
    /// "[ip:]host:port" and files the object under the new socket.
    void connect(const char* address);
    void listen(std::int32_t port);
    /// Every byte goes, in order: what the socket does not take at once
    /// waits in the socket layer (see Net::sendtoSocket), also past disconnect.
    void send(const std::uint8_t* data, std::uint32_t length);
    /// Closes the socket without a callback; a pending partial line stays.
    void disconnect();

    NetSocket getSocket() const { return mSocket; }
    std::int32_t getState() const { return mState; }
    /// The object holding the socket, or null.
    static TCPObject* find(NetSocket socket);

protected:
    /// Splits one line out of buffer from position; returns the new position.
    std::uint32_t splitLine(char* buffer, std::uint32_t position, std::uint32_t length);
    /// Hands a non-empty pending partial line to handleLine and frees it.
    void flushPendingLine();
    /// The partial line is over the limit: close as a failed read would.
    void failOverlongLine();
    /// Detaches the pending partial line (empty when none).
    std::string takePendingLine();
    /// Makes text the pending partial line, replacing any.
    void setPendingLine(const std::string& text);

    std::int32_t mState = Disconnected;

private:
    void addToTable(NetSocket socket);
    void removeFromTable();
    void appendToLineBuffer(const char* bytes, std::uint32_t count);
    void clearLineBuffer();

    static void handleAccepted(NetSocket listener, NetSocket socket, const NetAddress& address);
    static void handleReceived(NetSocket socket, const RawData& data);
    static void handleNotify(NetSocket socket, ConnectionEvent event);

    NetSocket mSocket = InvalidNetSocket;
    TCPObject* mNext = nullptr;
    char* mLineBuffer = nullptr;
    std::uint32_t mLineBufferLength = 0;
    std::uint32_t mLineBufferCapacity = 0;
    bool mLineTooLong = false;

    static constexpr std::uint32_t TableSize = 256;
    static TCPObject* smTable[TableSize];
    static std::int32_t smLiveCount;
};
