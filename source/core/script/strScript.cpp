// The script functions of String.
#include "console/engine/consoleConstructor.h"

// Kept for scripts that call it; String keeps no memory statistics to dump.
ConsoleFunction(
    dumpStringMemStats, void, 0, 0,
    "()@brief Dumps information about String memory usage\n\n@ingroup Debugging\n@ingroup Strings\n")
{
}
