// The assertions' script side: the Assert script function and the switch
// "$FP::DisableAsserts" that unattended runs set.
#include <cstdlib>
#include <strings.h>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "platform/platformAssert.h"

namespace
{
bool assertsEndTheRun()
{
    return Con::getVariableBool("$FP::DisableAsserts", false);
}

// Installed while the library loads, before anything can assert.
const bool gAssertExitQueryInstalled = (PlatformAssert::setExitQuery(assertsEndTheRun), true);

// A condition holds when it reads "true" in any case or as a non-zero
// number; NaN is non-zero.
bool assertConditionHolds(const char* text)
{
    if (strcasecmp(text, "true") == 0)
        return true;
    const double value = std::strtod(text, nullptr);
    return value != 0.0;
}
} // namespace

ConsoleFunction(
    Assert, void, 3, 3,
    "(condition, message)Raises a fatal assertion with the message unless the condition is true.\n"
    "@ingroup Debugging")
{
    if (argc < 3 || assertConditionHolds(argv[1].getText()))
        return;
    // The reported place is the script function itself.
    if (platformAssert(PlatformAssert::FatalISV, __FILE__, 191, argv[2].getText()))
        Platform::debugBreak();
}
