// The script function that publishes the display device's ids.
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleVariables.h"
#include "platform/platformDisplayDevice.h"

namespace
{
const ConsoleFunctionHeader kInitDisplayDeviceInfo{"void", "()", ""};
} // namespace

ConsoleFunction(initDisplayDeviceInfo, void, 0, 0,
                "()@brief Initializes variables that track device and vendor information/IDs\n\n@internal",
                false, &kInitDisplayDeviceInfo)
{
    Con::printLine("Reading Display Device information...");
    // One read feeds both the log lines and the script variables, so they cannot disagree. The
    // local must live until the last call, since the c_str() pointers below point into its
    // strings.
    const Platform::DisplayDeviceIds ids = Platform::readDisplayDeviceIds();
    Con::printLine("   Primary Display Device Found:");
    Con::printLine("      Vendor Id: %s", ids.vendor.c_str());
    Con::printLine("      Device Id: %s", ids.device.c_str());
    // Each call overwrites whatever the two variables held before.
    Con::setVariableText("$PCI_VEN", ids.vendor.c_str());
    Con::setVariableText("$PCI_DEV", ids.device.c_str());
}
