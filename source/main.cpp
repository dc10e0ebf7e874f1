// The program's entry. Until the engine's main loop exists this runs one
// script: the first argument, else "main.cs" in the current folder. The
// script's folder is mounted as "game:/" and made current, the script runs,
// and the program ends with the status the script asked for (quitWithStatus)
// or 1 when the script could not be run.
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/consoleCalls.h"
#include "console/consoleInit.h"
#include "console/consoleVariables.h"
#include "console/engineAPI.h"
#include "console/consoleInternal.h"
#include "console/sim.h"
#include "core/fileSystemFunctions.h"
#include "core/process.h"
#include "core/util/path.h"
#include "platform/platformGameArchive.h"
#include "platform/platformPaths.h"
#include "platform/platformStdout.h"

#ifndef QUENOR_VERSION
#define QUENOR_VERSION "0"
#endif

namespace
{
// The command line as script variables: "$Game::argc" and "$Game::argv0"...
void publishCommandLine(int argc, char** argv)
{
    Con::setVariableText("$Game::argc", std::to_string(argc).c_str());
    for (int i = 0; i < argc; ++i)
        Con::setVariableText(("$Game::argv" + std::to_string(i)).c_str(), argv[i]);
}

int runScript(const char* scriptArgument)
{
    char fullPath[4096];
    if (!Platform::makeFullPath(scriptArgument, fullPath, sizeof(fullPath)))
    {
        Con::errorLine("vorlith - the script path is too long: %s", scriptArgument);
        return 1;
    }
    const Quenor::Path script{String(fullPath)};
    String folder = script.getRootAndPath();
    if (folder.isEmpty())
        folder = String("/");
    // A damaged archive is reported and left out; the folder itself still serves.
    Platform::mountGameFolder(folder);
    if (!Quenor::FS::setCwd(Quenor::Path("game:/")))
    {
        Con::errorLine("vorlith - cannot mount the folder %s", folder.c_str());
        return 1;
    }

    // The script runs through exec, as any script would, so it gets its
    // compiled ".dso" and its error reports.
    ScriptValue cells[2];
    cells[0].setText("exec");
    cells[1].setText(script.getFullFileName().c_str());
    ScriptValueRef args[2] = {ScriptValueRef(&cells[0]), ScriptValueRef(&cells[1])};
    if (!Con::executeFunction(2, args).getBool())
        return 1;
    return Process::getReturnStatus();
}
} // namespace

int main(int argc, char** argv)
{
    Platform::echoConsoleToStandardOutput();
    Con::initConsole();
    Sim::init();
    publishCommandLine(argc, argv);
    Con::printLine("Quenor 3D %s", QUENOR_VERSION);
    EngineAPI::setEngineInitialized(true);

    const int status = runScript(argc > 1 ? argv[1] : "main.cs");

    EngineAPI::setEngineInitialized(false);
    Sim::shutdown();
    Con::shutdownScriptEngine();
    Con::shutdown();
    Platform::stopEchoingConsole();
    return status;
}
