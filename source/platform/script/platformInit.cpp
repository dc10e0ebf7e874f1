/*
 * Brings the platform layer up and takes it down again. Starting publishes the platform name and
 * the message-box results to scripts, then creates the text console, starts input unless that
 * console is enabled, and installs the RedBook devices. Shutting down releases input, the instance
 * lock, the windows and the console, in that order.
 */
#include "platform/script/platformInit.h"

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "platform/dialogs/platformMessageBox.h"
#include "platform/input/input.h"
#include "platform/platformInstance.h"
#include "platform/redbook.h"
#include "shim/win32/winConsole.h"
#include "windowmanager/platformWindowManager.h"

namespace
{
// Scripts compare messageBox's result against these; they are constants.
const std::int32_t kResultOk = MROk;
const std::int32_t kResultCancel = MRCancel;
const std::int32_t kResultRetry = MRRetry;
const std::int32_t kResultDontSave = MRDontSave;
} // namespace

namespace Platform
{
void init()
{
    Con::printLine("Initializing platform...");
    // Scripts test this to pick platform behaviour; its value is fixed.
    Con::setVariableText("$platform", "windows");
    // Registered by address; a file-scope constant keeps that address valid for the whole run.
    Con::addConstant("$MROk", &kResultOk,
                     "Determines the ok button press state in a message box.\n@ingroup Platform");
    Con::addConstant("$MRCancel", &kResultCancel,
                     "Determines the cancel button press state in a message box.\n@ingroup Platform");
    Con::addConstant("$MRRetry", &kResultRetry,
                     "Determines the retry button press state in a message box.\n@ingroup Platform");
    Con::addConstant("$MRDontSave", &kResultDontSave,
                     "Determines the don't save button press state in a message box.\n@ingroup Platform");
    // Must precede the isEnabled() test, which decides whether input is started.
    WinConsole::create();
    // An enabled text console already reads the keyboard.
    if (!WinConsole::isEnabled())
        Input::init();
    RedBook::installDevices();
    Con::printLine("Done");
}

void shutdown()
{
    // Called even when init() left input unstarted because the text console was enabled.
    Input::destroy();
    releaseInstanceLock();
    PlatformWindowManager::destroy();
    WinConsole::destroy();
}
} // namespace Platform
