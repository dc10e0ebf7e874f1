// The socket layer's journaled signals. They register with the journal during
// static initialisation, in this order, and leave it at process exit.
#include "platform/platformNet.h"

namespace Net
{
PacketReceiveEvent packetReceived;
ConnectionReceiveEvent connectionReceived;
ConnectionAcceptedEvent connectionAccepted;
ConnectionNotifyEvent connectionNotify;
} // namespace Net
