// Script functions on variables, functions and packages, the instant-group
// stack, console output and tracing, tagged strings, bit counts, UUIDs, mod
// names and build flags, and the requests to quit.
//
// Thin wrappers: the variables, namespaces and console state they reach are
// the script engine's; text results go through the console's scratch buffer.
// Main thread only.
#include <cstdint>
#include <cstring>
#include <string>

#include "console/compiler/scriptLexer.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/library/webDeployment.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/decodedFunction.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "core/process.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "core/util/uuid.h"
#include "platform/dialogs/platformMessageBox.h"
#include "platform/platformBrowser.h"
#include "platform/platformFile.h"
#include "platform/platformPaths.h"

namespace
{
// Printed in front of two of the error lines of isDefinedImpl, so the log shows this string and
// not the script name isDefined.
const char* const kIsDefinedName = "_fnisDefinedimpl";

// Only looks the name up and does not insert it, so asking about an unknown name leaves the string
// table as it was. Callers test the result with isNull before using it. A null name is treated as
// the empty string.
InternedString lookupName(const char* name)
{
    return StringTable::get().lookup(name ? name : "");
}

VariableTable* innermostVariableFrame()
{
    // The newest frame sits at depth - 1. The depth is unsigned, so without the test a depth of 0
    // would wrap to 4294967295 and ask for a frame that does not exist. Callers get null then and
    // must check for it.
    const std::uint32_t depth = gEvalState.getStackDepth();
    return depth > 0 ? gEvalState.getFrame(depth - 1) : nullptr;
}

// ---- Variables ----------------------------------------------------------------------

void exportVariables(const char* pattern, const char* fileName, bool append)
{
    const char* target = nullptr;
    // Must stay in scope until exportMatching returns, because target may point into it. If the
    // expansion fails, the file name is used as it was given; with a null or empty name, target
    // stays null and no file is named.
    char expanded[Con::PathBufferSize];
    if (fileName && fileName[0])
        target =
            Con::expandOldStyleScriptFilename(expanded, sizeof(expanded), fileName) ? expanded : fileName;
    (void)gEvalState.getGlobals().exportMatching(pattern, target, append);
}

// Reads the first character without a null test, so name must not be null. A name starting with %
// is sought in the innermost frame only, anything else goes through Con::getVariableText. The
// "name = value" line is printed in every case, with an empty value for a missing local.
void debugVariable(const char* name)
{
    const char* value = "";
    if (name[0] == '%')
    {
        VariableTable* frame = innermostVariableFrame();
        // Having no frame at all and having a frame without this variable both end as a null
        // entry, so they give the same optional warning.
        VariableEntry* entry = frame ? frame->find(StringTable::get().insert(name)) : nullptr;
        if (entry)
            value = entry->mValue.getText();
        else if (gWarnUndefinedScriptVariables)
            Con::warnLine(" *** Accessed undefined variable '%s'", name);
    }
    else
    {
        value = Con::getVariableText(name);
    }
    Con::errorLine("%s = %s", name, value);
}

// obj.field or obj.field.field...: every part but the last names the next object.
bool isObjectPathDefined(const char* name, const char* value)
{
    // Walks the path from left to right. For "a.b.c" it finds object a, reads its field b, takes
    // that text as the name of the next object and then tests field c on it.
    std::string path(name);
    std::size_t dot = path.find('.');
    // With no dot, substr(0, npos) yields the whole name, so this lookup is valid before the next
    // line rejects such a path. That rejection also matters to the loop, where npos + 1 would wrap
    // to 0.
    SimObject* object = Sim::lookupObject(path.substr(0, dot).c_str());
    if (!object || dot == std::string::npos)
        return false;
    // Each pass handles the field that follows dot. The loop ends only by returning: at the last
    // field, or when a field in between does not lead to an object.
    for (;;)
    {
        const std::size_t next = path.find('.', dot + 1);
        // The length leaves out both dots. In "a.bc.d" the first pass has dot 1 and next 4, so it
        // takes 4 - 1 - 1 = 2 characters from index 2, "bc". The last field runs to the end of the
        // string.
        const std::string field =
            path.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
        const InternedString slot = StringTable::get().insert(field.c_str());
        const char* fieldValue = object->getDataField(slot, nullptr);
        if (next == std::string::npos)
        {
            // A field counts as defined only if its text is not empty. Variables differ: for them
            // the existence of the entry is enough, even if its value is empty.
            if (fieldValue && fieldValue[0])
                return true;
            // The result describes the state before the call, so it is false even when the value
            // has just been assigned. An empty value means there is nothing to assign, which makes
            // passing "" the same as leaving the argument out.
            if (value[0])
                object->setDataField(slot, nullptr, value);
            return false;
        }
        // A null field value is looked up as the empty string. If no object is found here, the
        // walk stops and the given value is not assigned anywhere, since only the last field can
        // receive it.
        object = Sim::lookupObject(fieldValue ? fieldValue : "");
        if (!object)
            return false;
        dot = next;
    }
}

// The order of the tests decides the kind of name: empty, then containing a dot, then starting
// with %, then starting with $, and finally an object name. As the dot is tested before the
// prefixes, every name with a dot is handled as an object path. Neither argument may be null.
bool isDefinedImpl(const char* name, const char* value)
{
    if (name[0] == '\0')
    {
        Con::errorLine("isDefined() - did you forget to put quotes around the variable name?");
        return false;
    }
    if (std::strchr(name, '.'))
        return isObjectPathDefined(name, value);
    if (name[0] == '%')
    {
        VariableTable* frame = innermostVariableFrame();
        // Without a frame there is nowhere to look for a local or to create one, so this reports
        // an error and ignores the value.
        if (!frame)
        {
            Con::errorLine("%s() - no local variable frame.", kIsDefinedName);
            return false;
        }
        const InternedString interned = StringTable::get().insert(name);
        if (frame->find(interned))
            return true;
        // Creates the local in the same innermost frame that was searched. The answer is still
        // false, as the variable did not exist when asked.
        if (value[0])
            frame->setVariable(interned, value);
        return false;
    }
    if (name[0] == '$')
    {
        if (Con::findGlobalVariable(name))
            return true;
        if (value[0])
            Con::setVariableText(name, value);
        return false;
    }
    // The text "0" is ruled out before the lookup, so it is never reported as an existing object.
    if (std::strcmp(name, "0") != 0 && Sim::lookupObject(name))
        return true;
    if (value[0])
        Con::errorLine("%s() - can't assign a value to a variable of the form \"%s\"", kIsDefinedName, value);
    return false;
}

// ---- Functions and packages -------------------------------------------------------------

NamespaceEntry* globalEntry(const char* name)
{
    // A name that is not in the string table gives a null here and skips the namespace search, so
    // an unknown function ends as a null entry.
    const InternedString interned = lookupName(name);
    return interned.isNull() ? nullptr : Namespace::global()->findEntry(interned);
}

NamespaceEntry* methodEntry(const char* nameSpace, const char* method)
{
    // The namespace name is inserted into the string table, while the method name is only looked
    // up. Either an unknown namespace or an unknown method gives null, which isMethod turns into
    // false and getMethodPackage into an empty string.
    Namespace* ns = Namespace::find(StringTable::get().insert(nameSpace));
    const InternedString interned = lookupName(method);
    return ns && !interned.isNull() ? ns->findEntry(interned) : nullptr;
}

const char* packageOf(const NamespaceEntry* entry)
{
    // An empty result covers both a missing entry and an entry without a package. Scripts that
    // need to tell them apart have to ask isFunction or isMethod as well.
    return entry && !entry->mPackage.isNull() ? entry->mPackage.c_str() : "";
}

const char* callImpl(std::int32_t argc, ScriptValueRef* argv)
{
    // The one path of calls by name, the one engine code takes.
    ScriptValueRef result = Con::executeGlobal(argc - 1, argv + 1);
    // The text is copied because result is a local and is gone once this returns. A null result
    // reaches the script as an empty string.
    return result.isNull() ? "" : Con::copyToScratchText(result.getText());
}

// ---- Output -------------------------------------------------------------------------------

std::string joinArguments(std::int32_t argc, ScriptValueRef* argv)
{
    std::string text;
    // Starts at 1 because argv[0] is the name of the called script function. Nothing is put
    // between the texts: echo("a", 1, "b") prints a1b.
    for (std::int32_t i = 1; i < argc; ++i)
        text += argv[i].getText();
    return text;
}

// ---- Tagged strings ------------------------------------------------------------------------

const char* detagImpl(const char* text)
{
    // A tagged string is the character with code 1, the tag, a space and then the text. Code 1
    // followed by "12 hello" gives "hello"; a tagged string without a space has no text and gives
    // "". Anything not starting with code 1 comes back unchanged.
    if (text[0] != 1)
        return Con::copyToScratchText(text);
    const char* space = std::strchr(text, ' ');
    return space ? Con::copyToScratchText(space + 1) : "";
}

const char* getTagImpl(const char* text)
{
    if (text[0] != 1)
        return Con::copyToScratchText(text);
    const char* space = std::strchr(text, ' ');
    // Without a space, all that follows the marker is the tag. An untagged string was already
    // returned whole above, so a caller cannot take a non-empty result as proof of a tag.
    if (!space)
        return Con::copyToScratchText(text + 1);
    // Leaves out the marker and the space. For code 1 followed by "12 hello" the space is at index
    // 3, so the length is 3 - 0 - 1 = 2 and the tag is "12".
    const std::string tag(text + 1, static_cast<std::size_t>(space - text - 1));
    return Con::copyToScratchText(tag.c_str());
}

// Each header holds a return type, a parameter list and the defaults of the trailing parameters,
// all as text. The defaults have to agree with what the functions below use when argc is too
// small, such as "" and false for export, or true for trace. Functions marked Exported use the
// typed ConsoleExportHeader.
const ConsoleFunctionHeader kVarName{"const char*", "( const char* varName )", ""};
const ConsoleFunctionHeader kSetVariable{"void", "( const char* varName, const char* value )", ""};
const ConsoleFunctionHeader kIsDefined{"bool", "( const char* varName, const char* varValue )", "( \"\" )"};
const ConsoleExportHeader<void(const char*)> kPattern{"void", "( const char* pattern )", ""};
const ConsoleFunctionHeader kExport{"void", "( const char* pattern, const char* filename, bool append )",
                                    "( \"\", false )"};
const ConsoleExportHeader<void(const char*)> kDebugv{"void", "( const char* variableName )", ""};
const ConsoleFunctionHeader kIsFunction{"bool", "( const char* funcName )", ""};
const ConsoleFunctionHeader kFunctionPackage{"const char*", "( const char* funcName )", ""};
const ConsoleFunctionHeader kIsMethod{"bool", "( const char* nameSpace, const char* method )", ""};
const ConsoleFunctionHeader kMethodPackage{"const char*", "( const char* nameSpace, const char* method )",
                                           ""};
const ConsoleFunctionHeader kPushGroup{"void", "( String group )", "( \"\" )"};
const ConsoleFunctionHeader kNoArgs{"void", "()", ""};
const ConsoleExportHeader<void(std::int32_t)> kSetLogMode{"void", "( S32 mode )", ""};
const ConsoleFunctionHeader kTrace{"void", "( bool enable )", "( true )"};
const ConsoleExportHeader<const char*(const char*)> kDetag{"const char*", "( const char* str )", ""};
const ConsoleFunctionHeader kGetTag{"const char*", "( const char* textTagString )", ""};
const ConsoleExportHeader<std::int32_t(std::int32_t)> kCountBits{"S32", "( S32 v )", ""};
const ConsoleExportHeader<Quenor::UUID()> kUuid{"Quenor::UUID", "()", ""};
const ConsoleFunctionHeader kModName{"String", "( const char* path )", ""};
const ConsoleFunctionHeader kPrefsPath{"const char*", "( const char* relativeFileName )", "( \"\" )"};
const ConsoleExportHeader<bool()> kBoolNoArgs{"bool", "()", ""};
const ConsoleFunctionHeader kQuitMessage{"void", "( const char* message, S32 status )", "( 0 )"};
const ConsoleFunctionHeader kQuitStatus{"void", "( S32 status )", "( 0 )"};
const ConsoleExportHeader<void(const char*)> kGotoWebPage{"void", "( const char* address )", ""};

// The address gotoWebPage opens: a URL as it is, an existing file or folder
// as a file URL below the current directory, anything else as http.
std::string webPageAddress(const char* address)
{
    if (std::strstr(address, "://"))
        return address;
    // Checked before falling back to http, so an address that matches an existing file or folder
    // is opened from disk even if it also looks like a host name.
    if (Platform::isFile(address) || Platform::isDirectory(address))
        return std::string("file://") + Platform::getCurrentDirectory().c_str() + "/" + address;
    return std::string("http://") + address;
}
} // namespace

// ---- Variables -------------------------------------------------------------------------------

ConsoleFunction(getVariable, const char*, 2, 2,
                "( varName ) The value of a global variable or obj.field path.", false, &kVarName)
{
    // argv[0] is the function's own name, so the first script argument is argv[1], and the
    // argument limits given to ConsoleFunction count the name too. The copy frees the returned
    // text from the variable's own storage.
    return Con::copyToScratchText(Con::getVariableText(argv[1].getText()));
}

ConsoleFunction(setVariable, void, 3, 3, "( varName, value ) Sets a global variable or obj.field path.",
                false, &kSetVariable)
{
    Con::setVariableText(argv[1].getText(), argv[2].getText());
}

ConsoleFunction(
    isDefined, bool, 2, 3,
    "( varName, varValue ) Whether the variable, object or field exists; when it does not, a given "
    "value is assigned to it.",
    false, &kIsDefined)
{
    return isDefinedImpl(argv[1].getText(), argc > 2 ? argv[2].getText() : "");
}

ConsoleFunction(deleteVariables, void, 2, 2,
                "( pattern ) Removes every global variable matching the pattern.", Exported, &kPattern)
{
    gEvalState.getGlobals().deleteMatching(argv[1].getText());
}

ConsoleFunction(
    export, void, 2, 4,
    "( pattern, filename, append ) Writes the matching global variables as script assignments to a file "
    "or the console.",
    false, &kExport)
{
    // filename and append are optional from the end: argc is 2 with the pattern alone, 3 with a
    // file name and 4 with both. Without append the flag is false.
    exportVariables(argv[1].getText(), argc > 2 ? argv[2].getText() : "", argc > 3 && argv[3].getBool());
}

ConsoleFunction(debugv, void, 2, 2, "( variableName ) Prints \"name = value\" of a local or global variable.",
                Exported, &kDebugv)
{
    debugVariable(argv[1].getText());
}

// ---- Functions, methods and calls -------------------------------------------------------------------

ConsoleFunction(isFunction, bool, 2, 2, "( funcName ) Whether a global function of that name exists.", false,
                &kIsFunction)
{
    return globalEntry(argv[1].getText()) != nullptr;
}

ConsoleFunction(getFunctionPackage, const char*, 2, 2,
                "( funcName ) The package that defined the global function.", false, &kFunctionPackage)
{
    return packageOf(globalEntry(argv[1].getText()));
}

ConsoleFunction(isMethod, bool, 3, 3,
                "( nameSpace, method ) Whether the namespace has a method of that name.", false, &kIsMethod)
{
    return methodEntry(argv[1].getText(), argv[2].getText()) != nullptr;
}

ConsoleFunction(getMethodPackage, const char*, 3, 3,
                "( nameSpace, method ) The package that defined the method.", false, &kMethodPackage)
{
    return packageOf(methodEntry(argv[1].getText(), argv[2].getText()));
}

// The maximum of 0 beside a minimum of 2 leaves the number of arguments open, as for echo, warn
// and error.
ConsoleFunction(call, const char*, 2, 0,
                "( funcName, args... ) Calls the global function and returns its result.")
{
    // callImpl drops argv[0], so the name of the target becomes the first argument passed on.
    // call("foo", 1) arrives with argc 3 and passes on 2 values, "foo" and 1.
    return callImpl(argc, argv);
}

// ---- Instant group --------------------------------------------------------------------------------

ConsoleFunction(pushInstantGroup, void, 1, 2, "( group ) Saves $instantGroup and sets it to group.", false,
                &kPushGroup)
{
    Con::pushInstantGroup(String(argc > 1 ? argv[1].getText() : ""));
}

ConsoleFunction(popInstantGroup, void, 0, 0, "() Restores the $instantGroup saved by the last push.", false,
                &kNoArgs)
{
    Con::popInstantGroup();
}

// ---- Console output and tracing ---------------------------------------------------------------------

ConsoleFunction(echo, void, 2, 0, "( text... ) Prints the texts, joined, to the console.")
{
    // The joined text is passed as an argument to "%s" and not as the format itself, so a percent
    // sign in a script's text is printed as it stands. warn and error do the same.
    Con::printLine("%s", joinArguments(argc, argv).c_str());
}

ConsoleFunction(warn, void, 2, 0, "( text... ) Prints the texts, joined, as a warning.")
{
    Con::warnLine("%s", joinArguments(argc, argv).c_str());
}

ConsoleFunction(error, void, 2, 0, "( text... ) Prints the texts, joined, as an error.")
{
    Con::errorLine("%s", joinArguments(argc, argv).c_str());
}

ConsoleFunction(
    setLogMode, void, 2, 2,
    "( mode ) Console log file: 0 none, 1 opened for each line, 2 kept open; add 4 to copy the earlier "
    "lines into a new log.",
    Exported, &kSetLogMode)
{
    Con::setLogMode(static_cast<std::int32_t>(argv[1].getInt()));
}

ConsoleFunction(trace, void, 1, 2, "( enable ) Switches the tracing of script calls.", false, &kTrace)
{
    // Calling trace() without an argument switches tracing on; it does not toggle it.
    gEvalState.mTraceOn = argc > 1 ? argv[1].getBool() : true;
    // Comes after the assignment, so that the new state of the trace flag is already in place when
    // this runs.
    DecodedFunctions::noteCallWatchers();
    Con::printLine("Console trace %s", gEvalState.mTraceOn ? "enabled." : "disabled.");
}

// ---- Tagged strings, numbers and identifiers --------------------------------------------------------

ConsoleFunction(detag, const char*, 2, 2, "( str ) The text of a tagged string without its tag.", Exported,
                &kDetag)
{
    return detagImpl(argv[1].getText());
}

ConsoleFunction(getTag, const char*, 2, 2, "( textTagString ) The tag of a tagged string.", false, &kGetTag)
{
    return getTagImpl(argv[1].getText());
}

ConsoleFunction(countBits, std::int32_t, 2, 2, "( v ) The number of 1 bits of the 32-bit value.", Exported,
                &kCountBits)
{
    // The builtin takes an unsigned 32-bit value, so negative numbers are counted in two's
    // complement: 5 gives 2 and -1 gives 32.
    return static_cast<std::int32_t>(__builtin_popcount(argv[1].getInt()));
}

ConsoleFunction(generateUUID, const char*, 0, 0, "() A new random UUID.", Exported, &kUuid)
{
    return Con::copyStringToScratchText(Quenor::UUID::generate().toString());
}

// ---- Paths and build ----------------------------------------------------------------------------------

ConsoleFunction(getModNameFromPath, const char*, 2, 2, "( path ) The mod folder a script path lies in.",
                false, &kModName)
{
    const InternedString name = Con::getModNameFromPath(argv[1].getText());
    // Returned without a scratch copy, unlike most text results here, because the characters
    // belong to the string table and not to the local name.
    return name.isNull() ? "" : name.c_str();
}

ConsoleFunction(getPrefsPath, const char*, 1, 2,
                "( relativeFileName ) Where the preferences file of that name is.", false, &kPrefsPath)
{
    const char* name = argc > 1 ? argv[1].getText() : "";
    return name[0] ? StringTable::get().insert(name).c_str() : "";
}

ConsoleFunction(isCurrentScriptToolScript, bool, 0, 0, "() Whether the running script belongs to the tools.",
                false, &kBoolNoArgs)
{
    // A constant that agrees with isToolBuild below: with no tools in the build, no running script
    // can belong to them.
    return false;
}

ConsoleFunction(isShippingBuild, bool, 0, 0, "() Whether this is a shipping build.", Exported, &kBoolNoArgs)
{
    // This and the two flags that follow are constants, not derived from a compiler macro, so they
    // have to be kept consistent with each other by hand.
    return true;
}

ConsoleFunction(isDebugBuild, bool, 0, 0, "() Whether this is a debug build.", Exported, &kBoolNoArgs)
{
    return false;
}

ConsoleFunction(isToolBuild, bool, 0, 0, "() Whether this build has the tools.", Exported, &kBoolNoArgs)
{
    return false;
}

ConsoleFunction(getWebDeployment, bool, 0, 0, "() Whether the program runs as a web deployment.", Exported,
                &kBoolNoArgs)
{
    // Calls the C++ function of the same name, not this script function again.
    return getWebDeployment();
}

// ---- Quitting --------------------------------------------------------------------------------------------

ConsoleFunction(quit, void, 0, 0, "() Ends the program after the current step.", false, &kNoArgs)
{
    Process::requestShutdown(0);
}

ConsoleFunction(realQuit, void, 0, 0, "() Ends the program after the current step.", false, &kNoArgs)
{
    // Does the same as quit, with exit status 0. Both only request the shutdown and then return to
    // the script.
    Process::requestShutdown(0);
}

ConsoleFunction(quitWithStatus, void, 1, 2, "( status ) Ends the program after the current step.", false,
                &kQuitStatus)
{
    // The status is the program's exit status, so a failing script run can
    // say so to whoever started the program.
    Process::requestShutdown(argc > 1 ? argv[1].getInt() : 0);
}

ConsoleFunction(gotoWebPage, void, 2, 2, "( address ) Opens the address in the user's web browser.", Exported,
                &kGotoWebPage)
{
    // The temporary string lives until the end of this statement, so its characters stay valid for
    // the whole call to openWebBrowser.
    Platform::openWebBrowser(webPageAddress(argv[1].getText()).c_str());
}

ConsoleFunction(quitWithErrorMessage, void, 2, 3,
                "( message, status ) Logs the message as an error and ends the program.", false,
                &kQuitMessage)
{
    // Logged before the message box is shown, so the text is in the console output even if the box
    // cannot appear. The shutdown request comes last, with status 0 unless the script passes
    // another.
    Con::errorLine("%s", argv[1].getText());
    Platform::showInfoBox("Error", argv[1].getText());
    Process::requestShutdown(argc > 2 ? argv[2].getInt() : 0);
}
