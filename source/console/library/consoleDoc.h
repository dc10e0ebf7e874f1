// The listing of the script-visible interface that dumpConsoleClasses and
// dumpConsoleFunctions print: class declarations with documentation comments
// in the form a documentation generator reads, one console line per line.
//
// Contract: every printer writes whole lines at normal level. Two pieces of
// state carry across lines and calls on purpose, as generated listings rely
// on them: the group flag (toggled by every group marker) and the command
// word of the last documentation line holding '@' or '\'. Main thread only.
#pragma once

#include <cstdint>

class Namespace;

namespace ConsoleDoc
{
/// Names of the entry kinds 0 to 5 ("Script", "string", "int", "float",
/// "void", "bool"); null for any other kind.
const char* getEntryKindName(std::int32_t kind);

/// The stub note (when stub), the class comment from doc (lines tagged
/// "@field" left out) and the class line with "  public:"; with neither
/// name nor parent, "namespace Global {" alone.
void printClassHeader(const char* doc, const char* className, const char* parentName, bool stub);
/// "};" and an empty line.
void printClassFooter();

/// A function entry of kind 0 to 5: its documentation comment (unless doc is
/// empty or starts with ';') and its declaration.
void printFunctionDoc(std::int32_t kind, const char* name, const char* doc, const char* arguments);
/// A group marker among the functions: opens the group when the group flag
/// is clear, else closes it; then toggles the flag.
void printFunctionGroupMarker(const char* groupName, const char* usage);
/// A script callback slot: its documentation and prototype.
void printCallbackDoc(const char* doc, const char* prototype);

/// Opening and closing of a field group of a class.
void printGroupHeader(const char* groupName, const char* doc);
void printGroupFooter();
/// One field of a class; a deprecated field is declared with the type name
/// "deprecated".
void printFieldDoc(const char* typeName, const char* fieldName, const char* doc, bool deprecated);
/// The fields a namespace's documentation describes with "@field type name
/// description" (or "\field"), as member declarations.
void printScriptFieldDocs(const char* usage);

/// The entries of one namespace, newest first: script functions (kind 0)
/// with dumpScript, native functions, group markers and callback slots with
/// dumpEngine.
void dumpFunctions(Namespace* ns, bool dumpScript, bool dumpEngine);
/// Every class namespace, each after its parent, with its functions and
/// fields; namespaces that only link a child to a parent print as stubs.
void dumpClasses(bool dumpScript, bool dumpEngine);
/// The global namespace and the package layers above it.
void dumpGlobalFunctions(bool dumpScript, bool dumpEngine);

/// Tests: the carried state back to its start.
void resetState();
bool getGroupFlag();
const char* getCommandWord();
} // namespace ConsoleDoc
