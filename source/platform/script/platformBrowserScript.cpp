// The script functions of the platform's system queries.
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "platform/platformBrowser.h"

namespace
{
const ConsoleFunctionHeader kIsKoreanBuild{"bool", "()", ""};
} // namespace

ConsoleFunction(isKoreanBuild, bool, 1, 1, "isKoreanBuild()", false, &kIsKoreanBuild)
{
    return Platform::isKoreanSystem();
}
