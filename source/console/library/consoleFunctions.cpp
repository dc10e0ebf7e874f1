// Script functions of the console core: logging, the user data folder, the
// preferences files and the script file-name and path-expando functions.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/library/consoleDoc.h"
#include "console/library/consolePrefs.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"

namespace
{
// "true" in any case, or a number other than 0.
bool isTrueText(const char* text)
{
    // Text that does not begin with a number reads as 0 in atof, so "yes" and "" are false, while
    // "TRUE", "1" and "0.5" are true.
    return strcasecmp(text, "true") == 0 || std::atof(text) != 0.0;
}

// Each line of a preferences or bindings file is compiled and run on its own,
// at the outermost frame, with calls allowed.
void evaluateUserScriptLine(const char* line)
{
    ScriptStackFrameSaver saver;
    saver.save();
    CodeBlock* block = new CodeBlock();
    // The line belongs to no script file, so the name is empty where exec passes the script's own.
    // The false stands in the place of exec's noCalls, which is what lets the line call functions.
    block->compileAndExecute(InternedString(), line, false, 0);
}

// The defaults listed here have to agree with the fallbacks the function body picks when an
// argument is left out.
const ConsoleFunctionHeader kDumpClassesHeader{"void", "(bool dumpScript, bool dumpEngine)",
                                               "( true, true )"};
const ConsoleFunctionHeader kDumpFunctionsHeader{"void", "( bool dumpScript, bool dumpEngine )",
                                                 "( true, true )"};
} // namespace

namespace
{
// The signature in the angle brackets and the strings beside it describe the same parameters, so a
// change to one needs the same change in the other.
const ConsoleExportHeader<void(const char*)> kLog{"void", "( const char* message )", ""};
const ConsoleExportHeader<void(const char*)> kLogError{"void", "( const char* message )", ""};
const ConsoleExportHeader<void(const char*)> kLogWarning{"void", "( const char* message )", ""};
const ConsoleExportHeader<String()> kGetUserPath{"String", "()", ""};
} // namespace

// ---- Logging -----------------------------------------------------------------------

ConsoleFunction(
    log, void, 2, 2,
    "@brief Logs a message to the console.\n\n@param message The message text.\n@note By default, "
    "messages will appear white in the console.\n@ingroup Logging",
    Exported, &kLog)
{
    // The message is passed as a value and not as the format: a script text such as "100%d" would
    // otherwise make the printer look for an argument that is not there.
    Con::printLine("%s", argv[1].getText());
}

ConsoleFunction(logError, void, 2, 2,
                "@brief Logs an error message to the console.\n\n@param message The message text.\n@note By "
                "default, errors will appear red in the console.\n@ingroup Logging",
                Exported, &kLogError)
{
    Con::errorLine("%s", argv[1].getText());
}

ConsoleFunction(
    logWarning, void, 2, 2,
    "@brief Logs a warning message to the console.\n\n@param message The message text.\n\n@note By "
    "default, warnings will appear turquoise in the console.\n@ingroup Logging",
    Exported, &kLogWarning)
{
    Con::warnLine("%s", argv[1].getText());
}

// ---- User data folder and preferences -----------------------------------------------

ConsoleFunction(getUserPath, const char*, 0, 0, "no params", Exported, &kGetUserPath)
{
    // The path is handed to the script as a copy in the console's return text, so the script does
    // not hold a pointer to the console's own path.
    return Con::copyStringToReturnText(Con::getUserDataPath());
}

ConsoleFunction(loadClientPrefs, void, 1, 1, "")
{
    // The importer is given the callback that runs one line, so a line that fails to compile is a
    // failure of that line's own block and not of one block for the whole file.
    Con::importUserScriptFile(Con::UserScriptFile::Prefs, evaluateUserScriptLine);
}

ConsoleFunction(saveClientPrefs, void, 1, 1, "")
{
    Con::saveClientPrefs();
}

ConsoleFunction(loadUserBindings, void, 1, 1, "")
{
    // Bindings go through the same callback as preferences, so a change to evaluateUserScriptLine
    // affects both kinds of file.
    Con::importUserScriptFile(Con::UserScriptFile::Binds, evaluateUserScriptLine);
}

// ---- Documentation listing ----------------------------------------------------------

ConsoleFunction(
    dumpConsoleClasses, void, 1, 3,
    "@brief Dumps all declared console classes to the console.\n\n@param dumpScript Optional "
    "parameter specifying whether or not classes defined in script should be dumped.\n@param "
    "dumpEngine Optional parameter specifying whether or not classes defined in the engine should be "
    "dumped.\n@ingroup Logging",
    false, &kDumpClassesHeader)
{
    // argc counts the function name in argv[0], so the first script argument exists only when argc
    // is above 1. A call with just "false" has argc 2: script classes are left out and dumpEngine
    // keeps its default of true.
    const bool dumpScript = argc > 1 ? isTrueText(argv[1].getText()) : true;
    const bool dumpEngine = argc > 2 ? isTrueText(argv[2].getText()) : true;
    ConsoleDoc::dumpClasses(dumpScript, dumpEngine);
}

ConsoleFunction(
    dumpConsoleFunctions, void, 1, 3,
    "@brief Dumps all declared console functions to the console.\n@param dumpScript Optional "
    "parameter specifying whether or not functions defined in script should be dumped.\n@param "
    "dumpEngine Optional parameter specitying whether or not functions defined in the engine should "
    "be dumped.\n@ingroup Logging",
    false, &kDumpFunctionsHeader)
{
    const bool dumpScript = argc > 1 ? isTrueText(argv[1].getText()) : true;
    const bool dumpEngine = argc > 2 ? isTrueText(argv[2].getText()) : true;
    ConsoleDoc::dumpGlobalFunctions(dumpScript, dumpEngine);
}

// ---- Script file names and path expandos ---------------------------------------------

ConsoleFunction(expandFilename, const char*, 2, 2, "")
{
    // The result must outlive this call, so it is built in the shared scratch buffer and not in a
    // local array. A null means the room could not be had, and the script then gets an empty text.
    char* out = gScriptStringStack.reserveScratch(Con::PathBufferSize);
    if (!out)
        return "";
    (void)Con::expandOldStyleScriptFilename(out, Con::PathBufferSize, argv[1].getText());
    // The pointer is into the scratch buffer, so the text lasts only until another script function
    // reserves that buffer; C++ callers that need it longer have to copy it.
    return out;
}

ConsoleFunction(expandOldFilename, const char*, 2, 2, "")
{
    // Takes the same steps as expandFilename, down to the same expansion call, so both names give
    // one result for one argument.
    char* out = gScriptStringStack.reserveScratch(Con::PathBufferSize);
    if (!out)
        return "";
    (void)Con::expandOldStyleScriptFilename(out, Con::PathBufferSize, argv[1].getText());
    return out;
}

// Tools-only: outside the editors no script calls these four (engine code
// uses Con::collapseScriptPath, Con::setScriptPathExpando and their kin).
ConsoleFunction(collapseFilename, const char*, 2, 2, "", true)
{
    char* out = gScriptStringStack.reserveScratch(Con::PathBufferSize);
    if (!out)
        return "";
    // The size passed on must be the one reserved above, since it is the only limit the callee has
    // for writing to out.
    Con::collapseScriptPath(out, Con::PathBufferSize, argv[1].getText());
    return out;
}

ConsoleFunction(setScriptPathExpando, void, 3, 4, "", true)
{
    // The argc test comes first because argv[3] does not exist in a call with two arguments; such
    // a call registers the expando with toolsOnly false.
    const bool toolsOnly = argc > 3 && isTrueText(argv[3].getText());
    Con::setScriptPathExpando(argv[1].getText(), argv[2].getText(), toolsOnly);
}

ConsoleFunction(removeScriptPathExpando, void, 2, 2, "", true)
{
    Con::removePathExpando(argv[1].getText());
}

ConsoleFunction(isScriptPathExpando, bool, 2, 2, "", true)
{
    return Con::isScriptPathExpando(argv[1].getText());
}
