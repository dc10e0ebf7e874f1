// The address scripts give the server ports ("$pref::Net::BindAddress").
#include "console/runtime/consoleVariables.h"
#include "platform/platformNet.h"

namespace
{
const char* bindAddressFromScript()
{
    return Con::getVariableText("$pref::Net::BindAddress");
}

// Installed while the library loads, before any port is bound.
const bool gBindAddressQueryInstalled = (Net::setBindAddressQuery(bindAddressFromScript), true);
} // namespace
