// The script functions of the platform's file functions.
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/scriptEvalState.h"
#include "platform/platformFile.h"

namespace
{
bool expandPathForPlatform(char* destination, const char* source)
{
    return expandPath(destination, source);
}

// Installed while the library loads, before any folder is deleted.
const bool gPathExpanderInstalled = (Platform::setPathExpander(expandPathForPlatform), true);
} // namespace

ConsoleFunction(addExcludedDirectory, void, 2, 2, "(const char *dir)")
{
    Platform::addExcludedDirectory(argv[1].getText());
}
