// console/remote: tools that reach the engine from outside it: this telnet
// console and the script debugger over one socket layer (telnetSocket.h),
// and the engine interface as XML for binding generators
// (engineXMLExport.h). It may include every room below it.
//
// The remote console: any line-oriented TCP client may connect, give a
// password, and then either type script commands (full access) or only read
// the console output (read-only access).
//
// Contract: one instance, made and destroyed by the engine module
// "TelnetConsole" (or by a test through create/destroy). It listens on the
// configured bind address (the loopback address when none is set). Every
// password is kept whole, as a salted digest only, and compared against the
// whole typed line in constant time; an empty
// password turns its access level off. Clients at the password prompt are
// few and must speak. Socket failures are console lines; nothing here
// throws. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "console/remote/passwordDigest.h"
#include "console/remote/telnetSocket.h"
#include "platform/platformNet.h"

class TelnetConsole
{
public:
    /// Bytes read from a client at once.
    static constexpr std::int32_t ReceiveSize = 256;
    /// Characters kept of one typed line; the rest of a longer line is dropped.
    static constexpr std::int32_t MaxLineLength = 511;
    /// Clients at the password prompt at once; later connections are closed
    /// at once, so silent peers cannot take every descriptor of the process.
    static constexpr std::int32_t MaxPasswordClients = 16;
    /// A client at the password prompt that sends nothing for this long is dropped.
    static constexpr std::uint32_t PasswordSilenceMs = 10000;

    enum ClientState : std::int32_t
    {
        PasswordTry1 = 0,
        PasswordTry2 = 1,
        PasswordTry3 = 2,
        DisconnectThisDude = 3,
        FullAccessConnected = 4,
        ReadOnlyConnected = 5,
    };

    struct TelnetClient
    {
        NetSocket socket = InvalidNetSocket;
        char curLine[MaxLineLength + 1] = {};
        std::int32_t curPos = 0;
        std::int32_t state = PasswordTry1;
        /// When the client last sent anything (the console's clock).
        std::uint32_t lastHeard = 0;
        TelnetClient* next = nullptr;
    };

    /// Makes the instance (once), registers it as a console consumer and
    /// hooks its processing into the frame.
    static void create();
    /// Unhooks, closes every socket and frees the instance.
    static void destroy();
    /// Null while there is none.
    static TelnetConsole* get() { return smInstance; }

    /// port 0 or -1 stops listening; the same port as now changes nothing.
    /// Clients already connected stay.
    void setTelnetParameters(std::int32_t port, const char* telnetPassword, const char* listenPassword,
                             bool remoteEcho);
    /// Accepts one pending client, reads from every client, drops the gone ones.
    void process();
    /// Sends one console line to every client past its password.
    void processConsoleLine(const char* line);

    /// The bytes of one receive from a client, as process handles them.
    void processBytes(TelnetClient& client, const std::uint8_t* data, std::int32_t size);
    /// Links a client whose connection is already open (newest first).
    TelnetClient* addClient(NetSocket socket);
    /// Unlinks and frees every client whose socket is -1.
    void removeDroppedClients();

    bool isListening() const { return mAcceptSocket != InvalidNetSocket; }
    std::int32_t getPort() const { return mAcceptPort; }
    TelnetClient* getClients() const { return mConnectionList; }
    void setSocketOps(const Telnet::SocketOps& ops) { mOps = ops; }
    /// Milliseconds the silence of clients at the password prompt is measured in.
    void setClock(std::uint32_t (*clock)()) { mClock = clock; }

    TelnetConsole();
    ~TelnetConsole();
    TelnetConsole(const TelnetConsole&) = delete;
    TelnetConsole& operator=(const TelnetConsole&) = delete;

private:
    void send(TelnetClient& client, const char* data, std::int32_t size);
    void sendText(TelnetClient& client, const char* text);
    void sendPrompt(TelnetClient& client);
    void closeClient(TelnetClient& client);
    void handleLine(TelnetClient& client, std::string& echo);
    void acceptClient();
    std::int32_t countPasswordClients() const;

    static void processFrame();
    static void consoleConsumer(std::uint32_t level, const char* text);

    NetSocket mAcceptSocket = InvalidNetSocket;
    std::int32_t mAcceptPort = -1;
    bool mRemoteEcho = false;
    /// The passwords, kept as salted digests only.
    PasswordDigest mTelnetPassword;
    PasswordDigest mListenPassword;
    TelnetClient* mConnectionList = nullptr;
    Telnet::SocketOps mOps;
    std::uint32_t (*mClock)() = nullptr;

    static TelnetConsole* smInstance;
};
