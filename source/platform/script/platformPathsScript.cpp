// The script functions of the platform's folders, and the "$defaultGame"
// folder that paths starting with "~" name.
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "platform/platformPaths.h"

namespace
{
// Looked up without the undefined-variable warning a plain read may print.
const char* defaultGameFromScript()
{
    VariableEntry* entry = gEvalState.getGlobals().find(StringTable::get().insert("$defaultGame"));
    return entry ? entry->mValue.getText() : "";
}

// Installed while the library loads, before any path is completed.
const bool gDefaultGameQueryInstalled = (Platform::setDefaultGameQuery(defaultGameFromScript), true);
} // namespace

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
