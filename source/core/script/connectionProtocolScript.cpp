// The script functions and statistics variable of the connection protocol.
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleVariables.h"
#include "core/connectionProtocol.h"

ConsoleFunction(DNetSetLogging, void, 2, 2,
                "(bool enabled)\n"
                "@brief Enables logging of the connection protocols\n\n"
                "When enabled a lot of network debugging information will be sent to the console.\n"
                "@param enabled True to enable, false to disable\n"
                "@ingroup Networking")
{
    ConnectionProtocol::setLogging(argv[1].getBool());
}

namespace
{
void publishReceivedSize(std::int32_t size)
{
    Con::setVariableInt("$Stats::netBitsReceived", size);
}

// Installed while the library loads, before any connection exists.
const bool gReceivedSizePublished = (ConnectionProtocol::setReceivedSizeObserver(publishReceivedSize), true);
} // namespace
