// The script functions of the platform's file functions.
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "platform/platformFile.h"

ConsoleFunction(addExcludedDirectory, void, 2, 2, "(const char *dir)")
{
    Platform::addExcludedDirectory(argv[1].getText());
}
