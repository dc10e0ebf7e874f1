#include "app/runEngine.h"

#include "app/mainLoop.h"
#include "core/module.h"
#include "core/process.h"
#include "platform/dialogs/platformMessageBox.h"
#include "platform/platformCrashReport.h"
#include "platform/platformInstance.h"

std::int32_t runEngine(std::int32_t argc, const char** argv)
{
    // Ours before SDL starts, so Ctrl-C reaches a script that never returns.
    Platform::installQuitSignals();
    StandardMainLoop::init();
    if (!StandardMainLoop::handleCommandLine(argc, argv))
    {
        Platform::showInfoBox("Error", "Failed to initialize game, shutting down.");
        // No frame and no script's goodbye, but the engine's modules take
        // back what they set up, so that their objects are out of the scenes
        // before the scenes go with the process.
        EngineModuleManager::shutdownSystem();
        Platform::uninstallQuitSignals();
        return 1;
    }
    while (StandardMainLoop::runFrame())
    {
        if (Platform::takeQuitRequest())
            Process::requestShutdown(0);
    }
    StandardMainLoop::shutdown();
    Platform::uninstallQuitSignals();
    if (Platform::isRestartRequested())
        Platform::restartInstance();
    return Process::getReturnStatus();
}
