/*
 * Runs a password-protected remote console over TCP. Once per frame processFrame calls process,
 * which accepts one connection, reads each open client without blocking, hands the bytes to
 * processBytes and then frees the clients that were closed. processBytes gathers typed lines, and
 * handleLine acts on them by client state: a password attempt, script input, or a line that is
 * dropped. In the other direction consoleConsumer passes console output to the clients past the
 * password. A client closed on the way only has its socket set to InvalidNetSocket and stays
 * linked until removeDroppedClients, so walks over the list stay valid.
 */
#include "console/remote/telnetConsole.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/remote/telnetSocket.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/module.h"
#include "core/process.h"
#include "platform/platformTime.h"

TelnetConsole* TelnetConsole::smInstance = nullptr;

TelnetConsole::TelnetConsole() : mClock(&Platform::getRealMilliseconds) {}

// Closes the sockets and frees the nodes in one pass; the list head moves on before each node is
// deleted, so no freed node is read.
TelnetConsole::~TelnetConsole()
{
    if (mAcceptSocket != InvalidNetSocket)
        mOps.close(mAcceptSocket);
    while (TelnetClient* client = mConnectionList)
    {
        mConnectionList = client->next;
        if (client->socket != InvalidNetSocket)
            mOps.close(client->socket);
        delete client;
    }
}

void TelnetConsole::create()
{
    if (smInstance)
        return;
    smInstance = new TelnetConsole;
    Con::addConsumer(&consoleConsumer);
    Process::notifyProcess(&processFrame, 0.0f);
}

void TelnetConsole::destroy()
{
    if (!smInstance)
        return;
    // Both callbacks are unhooked before the instance is deleted, in the reverse order of create.
    Process::processSignal().removeDelegate(&processFrame);
    Con::removeConsumer(&consoleConsumer);
    delete smInstance;
    smInstance = nullptr;
}

void TelnetConsole::processFrame()
{
    if (smInstance)
        smInstance->process();
}

void TelnetConsole::consoleConsumer(std::uint32_t, const char* text)
{
    if (smInstance)
        smInstance->processConsoleLine(text);
}

void TelnetConsole::setTelnetParameters(std::int32_t port, const char* telnetPassword,
                                        const char* listenPassword, bool remoteEcho)
{
    // An unchanged port ends the call before the passwords and the echo setting are taken.
    // mAcceptPort starts at -1, so a first call with -1 does nothing either.
    if (port == mAcceptPort)
        return;
    mRemoteEcho = remoteEcho;
    if (mAcceptSocket != InvalidNetSocket)
    {
        mOps.close(mAcceptSocket);
        mAcceptSocket = InvalidNetSocket;
    }
    mAcceptPort = port;
    if (port != 0 && port != -1)
        mAcceptSocket = Telnet::openListener(port, "TelnetConsole::setTelnetParameters");
    // The listener is already open here, but connections are accepted in process on the same
    // thread, so no new client is checked against the old passwords. Clients still at the prompt
    // are checked against the new ones.
    mTelnetPassword.set(telnetPassword);
    mListenPassword.set(listenPassword);
    // An empty password would let a bare Enter in; it turns its level off instead.
    if (mAcceptSocket != InvalidNetSocket)
    {
        if (!mTelnetPassword.isSet())
            Con::warnLine("TelnetConsole - no console password is set: full access is off.");
        if (!mListenPassword.isSet())
            Con::warnLine("TelnetConsole - no listen password is set: read-only access is off.");
    }
}

TelnetConsole::TelnetClient* TelnetConsole::addClient(NetSocket socket)
{
    auto* client = new TelnetClient;
    client->socket = socket;
    // The silence limit counts from the connection, not from the first byte.
    client->lastHeard = mClock();
    client->next = mConnectionList;
    mConnectionList = client;
    return client;
}

void TelnetConsole::send(TelnetClient& client, const char* data, std::int32_t size)
{
    if (client.socket != InvalidNetSocket && size > 0)
        mOps.send(client.socket, reinterpret_cast<const std::uint8_t*>(data), size);
}

void TelnetConsole::sendText(TelnetClient& client, const char* text)
{
    send(client, text, static_cast<std::int32_t>(std::strlen(text)));
}

void TelnetConsole::sendPrompt(TelnetClient& client)
{
    // Read anew for each prompt, so a change of the variable shows at the next one.
    const char* prompt = Con::getVariableText("$Con::Prompt");
    sendText(client, prompt ? prompt : "");
}

void TelnetConsole::closeClient(TelnetClient& client)
{
    if (client.socket != InvalidNetSocket)
        mOps.close(client.socket);
    client.socket = InvalidNetSocket;
}

// Relies on the order of ClientState: the three password states lie below DisconnectThisDude and
// both connected states above it. Closed clients that are still linked are left out.
std::int32_t TelnetConsole::countPasswordClients() const
{
    std::int32_t count = 0;
    for (const TelnetClient* client = mConnectionList; client; client = client->next)
        if (client->socket != InvalidNetSocket && client->state < DisconnectThisDude)
            ++count;
    return count;
}

void TelnetConsole::acceptClient()
{
    NetAddress address;
    const NetSocket socket = Net::accept(mAcceptSocket, &address);
    if (socket == InvalidNetSocket)
        return;
    // The new socket is not in the list yet: with 15 clients at the prompt it becomes the 16th,
    // with 16 it is refused.
    if (countPasswordClients() >= MaxPasswordClients)
    {
        Con::warnLine("Telnet connection from %i.%i.%i.%i refused: too many clients at the password prompt",
                      address.ip[0], address.ip[1], address.ip[2], address.ip[3]);
        mOps.close(socket);
        return;
    }
    Con::printLine("Telnet connection from %i.%i.%i.%i", address.ip[0], address.ip[1], address.ip[2],
                   address.ip[3]);
    Net::setBlocking(socket, false);
    TelnetClient* client = addClient(socket);
    char greeting[1024];
    const int length = std::snprintf(greeting, sizeof(greeting), "Quenor Telnet Remote Console\r\n\r\n%s",
                                     "Enter Password:");
    // The greeting's terminating zero goes out with it.
    send(*client, greeting, length + 1);
}

void TelnetConsole::process()
{
    if (mAcceptSocket != InvalidNetSocket)
        acceptClient();

    // Read after acceptClient, which stamps a new client with the same clock. A time taken before
    // it could be smaller than that stamp, and the unsigned difference below would wrap to a huge
    // silence and drop the client at once.
    const std::uint32_t now = mClock();
    for (TelnetClient* client = mConnectionList; client; client = client->next)
    {
        if (client->socket == InvalidNetSocket)
            continue;
        std::uint8_t buffer[ReceiveSize];
        std::int32_t received = 0;
        // One receive of at most 256 bytes per client and frame, so a client that sends without
        // pause cannot hold up the others.
        const NetError error = Net::recv(client->socket, buffer, ReceiveSize, &received);
        if (error == NetError::WouldBlock)
        {
            // The unsigned subtraction stays right when the clock wraps: heard at 4294967290 and
            // now 10004 gives 10010, which is over the limit. Clients past their password may stay
            // silent for any time.
            if (client->state < DisconnectThisDude && now - client->lastHeard >= PasswordSilenceMs)
                closeClient(*client);
            continue;
        }
        // A receive that succeeds with no bytes means that the peer has closed the connection.
        if (error != NetError::Ok || received <= 0)
        {
            closeClient(*client);
            continue;
        }
        client->lastHeard = now;
        processBytes(*client, buffer, received);
    }
    removeDroppedClients();
}

void TelnetConsole::handleLine(TelnetClient& client, std::string& echo)
{
    // curPos is at most 511, the last index of the array, so the terminator fits.
    client.curLine[client.curPos] = '\0';
    // A typed zero byte stays part of the line: "pass\0junk" is not "pass".
    const std::size_t length = static_cast<std::size_t>(client.curPos);
    client.curPos = 0;

    if (client.state == FullAccessConnected)
    {
        send(client, echo.data(), static_cast<std::int32_t>(echo.size()));
        echo.clear();
        // The line runs as console input: recorded when a journal is written,
        // evaluated at the next event processing.
        RawData data(client.curLine, static_cast<std::uint32_t>(length + 1), false);
        getConsoleInputSignal().trigger(data);
        sendPrompt(client);
        return;
    }
    if (client.state == ReadOnlyConnected)
    {
        send(client, echo.data(), static_cast<std::int32_t>(echo.size()));
        echo.clear();
        return;
    }

    // A password attempt; the typed characters were never echoed, and they
    // leave no trace in the line buffer.
    ++client.state;
    // The attempt is already counted: wrong lines take the state from 0 to 1, 2 and 3, and at 3
    // the client is closed. A right third line also passes through 3 but gets a connected state
    // below. The console password is tried first, so if both are equal the client gets full
    // access.
    const bool fullAccess = mTelnetPassword.matches(client.curLine, length);
    const bool readOnly = !fullAccess && mListenPassword.matches(client.curLine, length);
    // Comes after both comparisons, which read the buffer. The whole array is wiped because
    // characters removed by backspace or left from a longer attempt may lie behind the current
    // end.
    wipeBytes(client.curLine, sizeof(client.curLine));
    if (fullAccess)
    {
        send(client, echo.data(), static_cast<std::int32_t>(echo.size()));
        echo.clear();
        sendPrompt(client);
        client.state = FullAccessConnected;
    }
    else if (readOnly)
    {
        send(client, echo.data(), static_cast<std::int32_t>(echo.size()));
        echo.clear();
        sendText(client, "Connected.\r\n");
        client.state = ReadOnlyConnected;
    }
    else if (client.state >= DisconnectThisDude)
    {
        sendText(client, "Too many tries... cya.");
        closeClient(client);
    }
    else
        sendText(client, "Nope... try agian.\r\nEnter Password:");
}

void TelnetConsole::processBytes(TelnetClient& client, const std::uint8_t* data, std::int32_t size)
{
    // A backspace echoes three bytes, so one receive may echo three times its size.
    std::string echo;
    echo.reserve(static_cast<std::size_t>(size) * 3);
    // The socket is tested for each byte: a third wrong password closes it inside handleLine, and
    // the bytes after that line are then ignored.
    for (std::int32_t i = 0; i < size && client.socket != InvalidNetSocket; ++i)
    {
        const char c = static_cast<char>(data[i]);
        // The newline alone ends a line, so "\r\n" and "\n" both give one line.
        if (c == '\r')
            continue;
        if (c == '\n')
        {
            echo += "\r\n";
            handleLine(client, echo);
        }
        else if (c == '\b')
        {
            // On an empty line a backspace does nothing; otherwise the position would move in
            // front of the array.
            if (client.curPos > 0)
            {
                --client.curPos;
                if (client.state == FullAccessConnected)
                    echo += "\b \b";
            }
        }
        else if (client.curPos < MaxLineLength)
        {
            client.curLine[client.curPos++] = c;
            if (client.state == FullAccessConnected)
                echo += c;
        }
    }
    if (!echo.empty() && mRemoteEcho)
        send(client, echo.data(), static_cast<std::int32_t>(echo.size()));
}

void TelnetConsole::removeDroppedClients()
{
    // walk points at the link leading to the current node, so the head needs no case of its own.
    // After a removal it stays where it is, since that link already leads to the next node.
    for (TelnetClient** walk = &mConnectionList; *walk;)
    {
        if ((*walk)->socket == InvalidNetSocket)
        {
            TelnetClient* gone = *walk;
            *walk = gone->next;
            delete gone;
        }
        else
            walk = &(*walk)->next;
    }
}

void TelnetConsole::processConsoleLine(const char* line)
{
    if (!line)
        return;
    const std::int32_t length = static_cast<std::int32_t>(std::strlen(line));
    for (TelnetClient* client = mConnectionList; client; client = client->next)
    {
        if (client->state != FullAccessConnected && client->state != ReadOnlyConnected)
            continue;
        // The terminating zero goes out with the text: "abc" is sent as four bytes, then two for
        // the line end. A client that is closed but still linked is skipped by send.
        send(*client, line, length + 1);
        send(*client, "\r\n", 2);
    }
}

// ---------------------------------------------------------------------------
// Script interface and module

namespace
{
const ConsoleExportHeader<void(std::int32_t, const char*, const char*, bool)> kTelnetSetParameters{
    "void", "( S32 port, const char* consolePass, const char* listenPass, bool remoteEcho )", "( false )"};
} // namespace

ConsoleFunction(telnetSetParameters, void, 4, 5,
                "(int port, string consolePass, string listenPass, bool remoteEcho)\n"
                "@brief Initializes and open the telnet console.\n\n"
                "@param port Port to listen on for console connections (0 will shut down listening).\n"
                "@param consolePass Password for read/write access to console.\n"
                "@param listenPass Password for read access to console.\n"
                "@param remoteEcho [optional] Enable echoing back to the client, off by default.\n\n"
                "@ingroup Console",
                Exported, &kTelnetSetParameters)
{
    TelnetConsole* console = TelnetConsole::get();
    if (!console)
        return;
    // The port is argv[1], so argc counts argv[0] too, and the optional echo argument is there
    // only when argc is 5.
    const bool echo = argc > 4 && argv[4].getBool();
    console->setTelnetParameters(static_cast<std::int32_t>(argv[1].getInt()), argv[2].getText(),
                                 argv[3].getText(), echo);
}

namespace _TelnetConsole
{
struct _ModuleInst final : Module
{
    const char* getName() const override { return "TelnetConsole"; }
    void initialize() override { TelnetConsole::create(); }
    void shutdown() override { TelnetConsole::destroy(); }
} gModuleInst;
} // namespace _TelnetConsole
