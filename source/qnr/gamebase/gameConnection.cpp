// The game connection: the game part of the connect handshake, the life
// cycle with its callbacks, connect settings and lag detection.
#include "qnr/gamebase/gameConnection.h"

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "platform/platformNet.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/moveList.h"

ConcreteClassRep<GameConnection> GameConnection::sClassRep("GameConnection", "TypeGameConnection",
                                                           &NetConnection::sClassRep, "",
                                                           "The game's connection between a client and its "
                                                           "server.");

namespace
{
// Weak: the connection goes away by deletion without telling this link.
WeakRefPtr<GameConnection> gConnectionToServer;
// Bound by address to the console variable in consoleInit and compared in updateLagState. Left at
// 0, a gap of a single millisecond already counts as lag.
std::int32_t gLagThreshold = 0;

// Returns a new[] buffer that the caller owns and must free with delete[]. Null is stored as a
// one-byte empty string, so the result is never null; the extra byte in both sizes is the
// terminator.
char* copyText(const char* text)
{
    const std::size_t length = std::strlen(text ? text : "");
    char* copy = new char[length + 1];
    std::memcpy(copy, text ? text : "", length + 1);
    return copy;
}
} // namespace

void GameConnection::consoleInit()
{
    Con::addVariable(
        "$pref::Net::LagThreshold", TypeS32, &gLagThreshold,
        "@brief How long between received packets before the client is considered as lagging (in "
        "ms).\n\nThis is used by GameConnection to determine if the client is lagging.  If the "
        "client is indeed lagging, setLagIcon() is called to inform the user in some way.  i.e. "
        "display an icon on screen.\n\n@see GameConnection, GameConnection::setLagIcon()\n\n"
        "@ingroup Networking\n");
}

GameConnection::GameConnection() : mMoveList(new StdMoveList())
{
    mMoveList->setConnection(this);
}

GameConnection::~GameConnection()
{
    // Does no harm after onRemove has already done the same, because only links that still name
    // this connection are cut. It must come while the object is still whole, since it calls back
    // into the controlled objects.
    releaseControlledObjects();
    releaseConnectArgs();
    delete[] mJoinPassword;
    delete mMoveList;
}

bool GameConnection::onAdd()
{
    return Parent::onAdd();
}

// The drop callback runs first, while the control object, the camera and the base registration are
// still in place. mDisconnectReason has to be set before removal starts, as the server-side
// handlers below do.
void GameConnection::onRemove()
{
    // A connection that never got through the handshake was never a client.
    if (isEstablished() && !isConnectionToServer())
        callbackDrop(mDisconnectReason);
    releaseControlledObjects();
    Parent::onRemove();
}

void GameConnection::releaseControlledObjects()
{
    // The camera is released too: its link to this connection would
    // otherwise outlive the connection.
    GameBase* control = getControlObject();
    // The owner test leaves alone an object that has since been handed to another connection.
    if (control && control->getControllingClient() == this)
        control->setControllingClient(nullptr);
    GameBase* camera = getCameraObject();
    // One object may serve as both control object and camera; the comparison with control keeps it
    // from being released twice.
    if (camera && camera != control && camera->getControllingClient() == this)
        camera->setControllingClient(nullptr);
}

// ---- Connection to the server ----------------------------------------------------

GameConnection* GameConnection::getConnectionToServer()
{
    // Null before a connection to a server is established, and again once that connection has been
    // deleted.
    return gConnectionToServer.getPointer();
}

void GameConnection::setConnectionToServer(GameConnection* connection)
{
    gConnectionToServer = connection;
}

std::int32_t GameConnection::getServerConnection()
{
    if (GameConnection* connection = getConnectionToServer())
        return static_cast<std::int32_t>(connection->getId());
    Con::errorLine("GameConnection::getServerConnection - no connection available.");
    return -1;
}

// ---- Connect settings ---------------------------------------------------------------

void GameConnection::releaseConnectArgs()
{
    // Resetting the count along with the pointers makes a second call a no-op and lets
    // getConnectArg answer empty text from then on.
    for (std::uint32_t i = 0; i < mConnectArgCount; ++i)
    {
        delete[] mConnectArgs[i];
        mConnectArgs[i] = nullptr;
    }
    mConnectArgCount = 0;
}

// Takes copies, so the caller keeps its own texts. The old copies are deleted first, so texts must
// not hold pointers obtained from getConnectArg on this connection. Entries beyond MaxConnectArgs
// are dropped without notice.
void GameConnection::setConnectArgs(std::uint32_t count, const char** texts)
{
    releaseConnectArgs();
    count = std::min(count, MaxConnectArgs);
    for (std::uint32_t i = 0; i < count; ++i)
        mConnectArgs[i] = copyText(texts[i]);
    mConnectArgCount = count;
}

const char* GameConnection::getConnectArg(std::uint32_t index) const
{
    return index < mConnectArgCount ? mConnectArgs[index] : "";
}

void GameConnection::setJoinPassword(const char* password)
{
    // The old password is freed before the new one is copied, so the argument must not point into
    // the stored one. To reach the server it has to be set before packConnectRequest runs.
    delete[] mJoinPassword;
    mJoinPassword = copyText(password);
}

void GameConnection::setDisconnectReason(const char* reason)
{
    std::strncpy(mDisconnectReason, reason ? reason : "", DisconnectReasonSize - 1);
    // strncpy writes no terminator when the reason fills the space it is given, so the last byte
    // is set by hand. Longer reasons are cut to DisconnectReasonSize - 1 characters.
    mDisconnectReason[DisconnectReasonSize - 1] = '\0';
}

void GameConnection::listClassIDs() const
{
    Con::printLine("--------------- Class ID Listing ----------------");
    Con::printLine(" id    |   name");
    for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
    {
        const std::int32_t id = rep->getClassId(getClassGroup());
        // Classes with a negative id in this connection's group are left out. The format pads with
        // zeros, so id 12 prints as 0000012.
        if (id >= 0)
            Con::printLine("%7.7d| %s", id, rep->getClassName().c_str());
    }
}

// ---- Handshake ------------------------------------------------------------------------

void GameConnection::packConnectRequest(BitStream* stream)
{
    // acceptConnectRequest reads these items back in exactly this order: base part, game string,
    // current version, minimum version, password, argument count, arguments. A change on one side
    // needs the same change on the other.
    Parent::packConnectRequest(stream);
    stream->writeString(GameString);
    stream->write(CurrentProtocolVersion);
    stream->write(MinRequiredProtocolVersion);
    stream->writeString(mJoinPassword ? mJoinPassword : "");
    stream->write(mConnectArgCount);
    for (std::uint32_t i = 0; i < mConnectArgCount; ++i)
        stream->writeString(mConnectArgs[i]);
}

bool GameConnection::acceptConnectRequest(BitStream* stream, const char** errorText)
{
    if (!Parent::acceptConnectRequest(stream, errorText))
        return false;
    // Every item is checked as it is read: a request that ends early is
    // refused as invalid, never read past its end.
    char text[256] = {};
    if (!stream->readString(text))
    {
        *errorText = "CHR_INVALID";
        return false;
    }
    if (std::strcmp(text, GameString) != 0)
    {
        *errorText = "CHR_GAME";
        return false;
    }
    std::uint32_t currentVersion = 0;
    std::uint32_t minVersion = 0;
    char password[256] = {};
    if (!stream->read(&currentVersion) || !stream->read(&minVersion) || !stream->readString(password))
    {
        *errorText = "CHR_INVALID";
        return false;
    }
    // The two tests demand that the version ranges overlap. If this side supported 10 to 12, a
    // peer with 8 to 9 would fail here, one with 13 to 14 would fail the next test, and one with 9
    // to 11 would pass both.
    if (currentVersion < MinRequiredProtocolVersion)
    {
        *errorText = "CHR_PROTOCOL_LESS";
        return false;
    }
    if (minVersion > CurrentProtocolVersion)
    {
        *errorText = "CHR_PROTOCOL_GREATER";
        return false;
    }
    // The connection takes this side's current version, not the lower of the two.
    // packConnectAccept sends it back, and unpackConnectAccept takes only an exact match with the
    // client's own current version.
    setProtocolVersion(CurrentProtocolVersion);

    const char* serverPassword = Con::getVariableText("pref::Server::Password");
    // An unset or empty server password turns the check off. Otherwise the match is exact,
    // including case.
    if (serverPassword && serverPassword[0] && std::strcmp(serverPassword, password) != 0)
    {
        *errorText = "CHR_PASSWORD";
        return false;
    }

    std::uint32_t count = 0;
    if (!stream->read(&count))
    {
        *errorText = "CHR_INVALID";
        return false;
    }
    // The count comes from the peer, so it is bounded before it sizes the vector and drives the
    // read loop.
    if (count > MaxConnectArgs)
    {
        *errorText = "CR_INVALID_ARGS";
        return false;
    }
    // Arguments are gathered locally and stored only after the last one has been read, so a
    // request cut short leaves the stored ones unchanged.
    std::vector<std::string> args(count);
    for (std::string& arg : args)
    {
        if (!stream->readString(text))
        {
            *errorText = "CHR_INVALID";
            return false;
        }
        arg = text;
    }
    // Built only once args is complete, since changing a string could invalidate its c_str
    // pointer. The pointers serve both the stored copies and the script call below.
    std::vector<const char*> argPointers;
    for (const std::string& arg : args)
        argPointers.push_back(arg.c_str());
    setConnectArgs(count, argPointers.data());

    char address[256] = "local";
    if (!isLocalConnection())
        Net::addressToString(getNetAddress(), address);
    // The address goes ahead of the client's arguments, so two arguments give five entries in all.
    std::vector<const char*> argv = {"onConnectRequest", "", address};
    argv.insert(argv.end(), argPointers.begin(), argPointers.end());
    const char* result =
        Con::executeTexts(this, static_cast<std::int32_t>(argv.size()), argv.data()).getText();
    // An empty result lets the client in; any other text refuses it and becomes the reason.
    if (result && result[0])
    {
        // The caller reads errorText after this function has returned, so the text is kept in a
        // member instead of a local.
        mConnectRequestError = String(result);
        *errorText = mConnectRequestError.c_str();
        return false;
    }
    return true;
}

void GameConnection::packConnectAccept(BitStream* stream)
{
    Parent::packConnectAccept(stream);
    stream->write(getProtocolVersion());
}

bool GameConnection::unpackConnectAccept(BitStream* stream, const char** errorText)
{
    if (!Parent::unpackConnectAccept(stream, errorText))
        return false;
    std::uint32_t version = 0;
    if (!stream->read(&version) || version != CurrentProtocolVersion)
    {
        *errorText = "CHR_PROTOCOL";
        return false;
    }
    setProtocolVersion(version);
    return true;
}

// ---- Life cycle ---------------------------------------------------------------------------

void GameConnection::onEstablished(bool connecting)
{
    // True on the side that asked for the connection. The server link is set before the accepted
    // callback, so a handler that calls getServerConnection already gets this connection's id.
    if (connecting)
    {
        enableGhostReceiving(true);
        enableStringTable();
        setIsConnectionToServer();
        setConnectionToServer(this);
        Con::printLine("Connection established %u", getId());
        callbackConnectionAccepted();
        return;
    }
    enableGhostSending(true);
    enableStringTable();
    // When the name finds no object, or one that is not a set, the cast gives null and the client
    // is simply not listed. Joining comes before onConnect, so the script handler finds the client
    // already in the group.
    if (SimSet* clients = dynamic_cast<SimSet*>(Sim::lookupObject("ClientGroup")))
        clients->addObject(this);
    mMoveList->connectionHook();
    std::vector<const char*> argv = {"onConnect", ""};
    // These are the arguments stored by acceptConnectRequest; unlike onConnectRequest, onConnect
    // gets no address.
    for (std::uint32_t i = 0; i < mConnectArgCount; ++i)
        argv.push_back(mConnectArgs[i]);
    (void)Con::executeTexts(this, static_cast<std::int32_t>(argv.size()), argv.data());
}

void GameConnection::onConnectionTimedOut()
{
    if (isConnectionToServer())
    {
        Con::printLine("Connection to server timed out");
        callbackConnectionTimedOut();
        return;
    }
    Con::printLine("Client %u timed out.", getId());
    // On the server side the reason is only stored here; onRemove passes it to the drop callback.
    setDisconnectReason("TimedOut");
}

void GameConnection::onConnectAttemptTimedOut()
{
    callbackConnectRequestTimedOut();
}

void GameConnection::onDisconnectReceived(const char* reason)
{
    if (isConnectionToServer())
    {
        Con::printLine("Connection with server lost.");
        callbackConnectionDropped(reason);
        mMoveList->connectionHook();
        return;
    }
    Con::printLine("Client %u disconnected.", getId());
    setDisconnectReason(reason);
}

void GameConnection::onConnectRejected(const char* reason)
{
    callbackConnectRequestRejected(reason);
}

void GameConnection::onConnectAcceptFailed(const char* errorText)
{
    // Raises the same callback as a refusal by the server, so script handles both failures in one
    // place.
    callbackConnectRequestRejected(errorText);
}

void GameConnection::onConnectionError(const char* text)
{
    if (isConnectionToServer())
    {
        Con::printLine("Connection error: %s.", printablePeerText(text).c_str());
        callbackConnectionError(text);
    }
    else
    {
        Con::printLine("Client %u packet error: %s.", getId(), printablePeerText(text).c_str());
        // The drop callback will get this fixed text; the detailed error goes only to the console.
        setDisconnectReason("Packet Error.");
    }
    // The packet that failed is still being read from inside this object;
    // it goes once that call has returned.
    scheduleDelete();
}

// ---- Lag ---------------------------------------------------------------------------------------

void GameConnection::updateLagState()
{
    const std::uint32_t now = Sim::getCurrentTime();
    // Unsigned subtraction survives a wrap of the clock: now 5 and last packet 4294967290 give 11.
    // The signed cast turns a packet time slightly ahead of now into a negative gap, which does
    // not count as lag. With a threshold of 400, a gap of 400 is still fine and 401 lags.
    if (static_cast<std::int32_t>(now - mLastPacketTime) > gLagThreshold)
    {
        // mLagging remembers the last state reported, so the callback fires only on a change and
        // not on every call.
        if (!mLagging)
        {
            mLagging = true;
            callbackSetLagIcon(true);
        }
    }
    else if (mLagging)
    {
        mLagging = false;
        callbackSetLagIcon(false);
    }
}
