// The script functions of the platform's folders.
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "platform/platformPaths.h"

ConsoleFunction(getUserDataDirectory, const char*, 1, 1, "getUserDataDirectory()")
{
    return Platform::getUserDataDirectory().c_str();
}

ConsoleFunction(getUserHomeDirectory, const char*, 1, 1, "getUserHomeDirectory()")
{
    return Platform::getUserHomeDirectory().c_str();
}

ConsoleFunction(getTemporaryDirectory, const char*, 1, 1, "Returns the system's temporary folder.\n@internal")
{
    return Platform::getTemporaryDirectory().c_str();
}

ConsoleFunction(
    getTemporaryFileName, const char*, 1, 1,
    "Creates a new, empty file with a fresh name in the user's private temporary folder and returns "
    "its name.\n@internal")
{
    return Platform::getTemporaryFileName().c_str();
}
