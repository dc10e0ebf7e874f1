// The connection that carries moves, ghosts and datablocks between a client
// and its server.
//
// Contract: getConnectionToServer answers the client's connection to its
// server, or null when this process is not connected as a client.
#pragma once

class GameConnection
{
public:
    virtual ~GameConnection() = default;

    /// This process's connection to a server, or null.
    static GameConnection* getConnectionToServer();
    /// Set by the networking layer when it connects to a server, cleared
    /// (null) when that connection goes.
    static void setConnectionToServer(GameConnection* connection);
};
