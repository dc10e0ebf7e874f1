#include "app/runEngine.h"

#include "app/mainLoop.h"
#include "core/process.h"
#include "platform/platformInstance.h"
#include "platform/platformMessageBox.h"

std::int32_t runEngine(std::int32_t argc, const char** argv)
{
    StandardMainLoop::init();
    if (!StandardMainLoop::handleCommandLine(argc, argv))
    {
        Platform::showInfoBox("Error", "Failed to initialize game, shutting down.");
        return 1;
    }
    while (StandardMainLoop::runFrame())
    {
    }
    StandardMainLoop::shutdown();
    if (Platform::isRestartRequested())
        Platform::restartInstance();
    return Process::getReturnStatus();
}
