// The script lines with which a program test's run connects the program to
// itself as its own client: the client connects over the local connection,
// the server sends its datablocks and starts ghosting once they are through.
#pragma once

namespace test
{
constexpr const char* kLocalClientScript =
    "function GameConnection::onDataBlocksDone(%this, %sequence)\n"
    "{ if (%this != ServerConnection.getId()) %this.activateGhosting(); }\n"
    "%client = new GameConnection(ServerConnection);\n"
    "echo(\"connect '\" @ %client.connectLocal() @ \"'\");\n"
    "ClientGroup.getObject(0).transmitDataBlocks(1);\n";
} // namespace test
