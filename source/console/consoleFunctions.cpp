// Script functions of the console core: logging, the user data folder, the
// preferences files and the script file-name and path-expando functions.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/consoleConstructor.h"
#include "console/consoleInternal.h"
#include "console/consolePaths.h"
#include "console/consolePrefs.h"
#include "console/stringStack.h"

namespace
{
// "true" in any case, or a number other than 0.
bool isTrueText(const char* text)
{
    // atof reads a leading number and gives 0 when there is none, so "TRUE", "1", "0.5" and "2abc"
    // count as true, while "0", "yes" and "true1" count as false.
    return strcasecmp(text, "true") == 0 || std::atof(text) != 0.0;
}
} // namespace

// ---- Logging -----------------------------------------------------------------------

ConsoleFunction(
    log, void, 2, 2,
    "@brief Logs a message to the console.\n\n@param message The message text.\n@note By default, "
    "messages will appear white in the console.\n@ingroup Logging")
{
    // The message goes in as an argument of "%s", not as the format itself, so a percent sign in
    // script text is printed as it stands.
    Con::printLine("%s", argv[1].getText());
}

ConsoleFunction(logError, void, 2, 2,
                "@brief Logs an error message to the console.\n\n@param message The message text.\n@note By "
                "default, errors will appear red in the console.\n@ingroup Logging")
{
    Con::errorLine("%s", argv[1].getText());
}

ConsoleFunction(
    logWarning, void, 2, 2,
    "@brief Logs a warning message to the console.\n\n@param message The message text.\n\n@note By "
    "default, warnings will appear turquoise in the console.\n@ingroup Logging")
{
    Con::warnLine("%s", argv[1].getText());
}

// ---- User data folder and preferences -----------------------------------------------

ConsoleFunction(getUserPath, const char*, 0, 0, "no params")
{
    return Con::copyStringToReturnText(Con::getUserDataPath());
}

ConsoleFunction(saveClientPrefs, void, 1, 1, "")
{
    Con::saveClientPrefs();
}

// ---- Script file names and path expandos ---------------------------------------------

ConsoleFunction(expandFilename, const char*, 2, 2, "")
{
    // The result pointer is read after this body returns, so the text is built in the script
    // string stack's scratch space; a local array would be gone by then.
    char* out = gScriptStringStack.reserveScratch(Con::PathBufferSize);
    // Without a buffer the script gets an empty text, and the expansion is not tried.
    if (!out)
        return "";
    (void)Con::expandOldStyleScriptFilename(out, Con::PathBufferSize, argv[1].getText());
    return out;
}

// Runs the same expansion as expandFilename, so a change to one body makes the two script names
// differ.
ConsoleFunction(expandOldFilename, const char*, 2, 2, "")
{
    char* out = gScriptStringStack.reserveScratch(Con::PathBufferSize);
    if (!out)
        return "";
    (void)Con::expandOldStyleScriptFilename(out, Con::PathBufferSize, argv[1].getText());
    return out;
}

ConsoleFunction(collapseFilename, const char*, 2, 2, "")
{
    char* out = gScriptStringStack.reserveScratch(Con::PathBufferSize);
    // This check must come before the collapse, which writes through the pointer.
    if (!out)
        return "";
    Con::collapseScriptPath(out, Con::PathBufferSize, argv[1].getText());
    return out;
}

ConsoleFunction(setScriptPathExpando, void, 3, 4, "")
{
    // argc counts the function name, so a call with two arguments has argc 3 and no argv[3]. The
    // count is tested first so that the missing cell is not read, and the flag is then false. With
    // a third argument of "1", argc is 4 and the flag is true.
    const bool toolsOnly = argc > 3 && isTrueText(argv[3].getText());
    Con::setScriptPathExpando(argv[1].getText(), argv[2].getText(), toolsOnly);
}

ConsoleFunction(removeScriptPathExpando, void, 2, 2, "")
{
    Con::removePathExpando(argv[1].getText());
}

ConsoleFunction(isScriptPathExpando, bool, 2, 2, "")
{
    return Con::isScriptPathExpando(argv[1].getText());
}
