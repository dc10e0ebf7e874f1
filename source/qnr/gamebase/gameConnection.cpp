// The client's connection to its server.
#include "qnr/gamebase/gameConnection.h"

namespace
{
// Set by the networking layer when it connects this process to a server.
GameConnection* gConnectionToServer = nullptr;
} // namespace

GameConnection* GameConnection::getConnectionToServer()
{
    return gConnectionToServer;
}

void GameConnection::setConnectionToServer(GameConnection* connection)
{
    gConnectionToServer = connection;
}
