// The client's connection to its server.
#include "qnr/gamebase/gameConnection.h"

#include "console/console.h"

ConcreteClassRep<GameConnection> GameConnection::sClassRep("GameConnection", "TypeGameConnection",
                                                           &NetConnection::sClassRep, "",
                                                           "The game's connection between a client and its "
                                                           "server.");

namespace
{
// Weak: the connection goes away by deletion without telling this link.
WeakRefPtr<GameConnection> gConnectionToServer;
} // namespace

GameConnection* GameConnection::getConnectionToServer()
{
    return gConnectionToServer.getPointer();
}

void GameConnection::setConnectionToServer(GameConnection* connection)
{
    gConnectionToServer = connection;
}

void GameConnection::onEstablished(bool connecting)
{
    if (connecting)
    {
        setIsConnectionToServer();
        setConnectionToServer(this);
    }
    enableStringTable();
}

void GameConnection::onConnectionError(const char* text)
{
    if (isConnectionToServer())
        Con::errorLine("Connection error: %s.", text);
    else
        Con::errorLine("Client %u packet error: %s.", getId(), text);
    // The packet that failed is still being read from inside this object;
    // it goes once that call has returned.
    scheduleDelete();
}
