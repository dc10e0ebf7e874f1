// The client's connection to its server.
#include "qnr/gamebase/gameConnection.h"

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "qnr/gamebase/gameBase.h"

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

GameBase* GameConnection::getControlObject() const
{
    return mControlObject.getPointer();
}

void GameConnection::setControlObject(GameBase* object)
{
    mControlObject = object;
}

void GameConnection::onEstablished(bool connecting)
{
    if (connecting)
    {
        setIsConnectionToServer();
        setConnectionToServer(this);
        enableGhostReceiving(true);
    }
    else
    {
        enableGhostSending(true);
        if (SimSet* clients = dynamic_cast<SimSet*>(Sim::lookupObject("ClientGroup")))
            clients->addObject(this);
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

ConsoleMethod(
    GameConnection, activateGhosting, void, 2, 2,
    "@brief Called by the server during phase 2 of the mission download to start sending ghosts to the "
    "client.\n")
{
    static_cast<GameConnection*>(object)->activateGhosting();
}

ConsoleMethod(GameConnection, resetGhosting, void, 2, 2,
              "@brief Clears all ghosted objects from the server and client.\n")
{
    static_cast<GameConnection*>(object)->resetGhosting();
}
