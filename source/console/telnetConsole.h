// The remote console: any line-oriented TCP client may connect, give a
// password, and then either type script commands (full access) or only read
// the console output (read-only access).
//
// Contract: one instance, made and destroyed by the engine module
// "TelnetConsole" (or by a test through create/destroy). It listens on the
// configured bind address (the loopback address when none is set). Every
// password is kept whole and compared against the whole typed line. Socket
// failures are console lines; nothing here throws. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "console/telnetSocket.h"
#include "platform/platformNet.h"

class TelnetConsole
{
public:
    /// Bytes read from a client at once.
    static constexpr std::int32_t ReceiveSize = 256;
    /// Characters kept of one typed line; the rest of a longer line is dropped.
    static constexpr std::int32_t MaxLineLength = 511;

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

    static void processFrame();
    static void consoleConsumer(std::uint32_t level, const char* text);

    NetSocket mAcceptSocket = InvalidNetSocket;
    std::int32_t mAcceptPort = -1;
    bool mRemoteEcho = false;
    std::string mTelnetPassword;
    std::string mListenPassword;
    TelnetClient* mConnectionList = nullptr;
    Telnet::SocketOps mOps;

    static TelnetConsole* smInstance;
};
