/*
 * Opens a listening socket in steps (port check, create, bind, listen, non-blocking) and gives
 * back either a ready socket or InvalidNetSocket, with whatever was opened closed again.
 */
#include "console/remote/telnetSocket.h"

#include "console/console.h"

namespace Telnet
{
NetSocket openListener(std::int32_t port, const char* owner)
{
    if (!Net::checkListenPort(port, owner))
        return InvalidNetSocket;
    const NetSocket socket = Net::openSocket();
    if (socket == InvalidNetSocket)
    {
        Con::errorLine("%s - could not create a socket for port %d.", owner, port);
        return InvalidNetSocket;
    }
    // Stays null on success; otherwise it completes the message below, as in "could not bind to
    // port 8000".
    const char* failed = nullptr;
    if (Net::bindToPort(socket, port) != NetError::Ok)
        failed = "bind to";
    else if (Net::listen(socket, 4) != NetError::Ok)
        failed = "listen on";
    else if (Net::setBlocking(socket, false) != NetError::Ok)
        failed = "set up";
    if (failed)
    {
        Con::errorLine("%s - could not %s port %d.", owner, failed, port);
        Net::closeSocket(socket);
        return InvalidNetSocket;
    }
    return socket;
}
} // namespace Telnet
