// The connection that carries moves, ghosts and datablocks between a client
// and its server.
//
// Contract: getConnectionToServer answers the client's connection to its
// server, or null when this process is not connected as a client; the link
// is weak and reads null once that connection is gone. Once established,
// both ends translate network strings.
#pragma once

#include "core/util/refBase.h"
#include "sim/netConnection.h"

class GameBase;

class GameConnection : public NetConnection
{
    using Parent = NetConnection;

public:
    static ConcreteClassRep<GameConnection> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { NetConnection::registerFields(); }

    bool allowsRemoteCreation() override { return true; }
    void onEstablished(bool connecting) override;
    /// Reports the error and ends the connection.
    void onConnectionError(const char* text) override;

    /// This process's connection to a server, or null.
    static GameConnection* getConnectionToServer();
    /// Set by the networking layer when it connects to a server.
    static void setConnectionToServer(GameConnection* connection);

    /// The object this connection's moves steer; null when none, or once it
    /// is deleted.
    GameBase* getControlObject() const;
    void setControlObject(GameBase* object);

private:
    WeakRefPtr<GameBase> mControlObject;
};
