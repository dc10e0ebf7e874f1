// The QuenorScript parser: builds the syntax tree of a script text from the
// lexer's tokens, and the script error report that every syntax error (of the
// parser or the scanner) goes through.
//
// Use: setScanBuffer, restartScanner, clearParseResults, parseScript, then take
// getParsedStatements and getParsedAnonymousFunctions before compilerArena is
// emptied. Main thread only; the parser and its results are global.
#pragma once

#include <cstdint>

class StmtNode;
class FunctionDeclStmtNode;

/// The deepest the parser goes, the same in every build: each nested
/// construct takes entries by the machine stack it needs (an operator prefix
/// such as '!' one, an expression in parentheses, brackets or arguments six,
/// a statement in a block eight, an object declaration four), each link of a
/// chain built in a loop (an operator chain, a field or call chain, an index
/// list, switch cases) one, and a link of an else-if chain none. Deeper input
/// is refused with "parser stack overflow".
constexpr std::int32_t kMaxParseStackEntries = 10000;

/// Parses the scanner's text. 0 when it was accepted, 1 after a syntax error
/// (or a scanner error), 2 when nesting exceeded the parser's limit. The
/// trees of a failed parse are incomplete and must not be compiled.
[[nodiscard]] std::int32_t parseScript();

/// The top-level statements of the last parse, chained through next.
StmtNode* getParsedStatements();
/// The anonymous functions of the last parse, in the order met.
FunctionDeclStmtNode* getParsedAnonymousFunctions();
/// Forgets both lists (their nodes live in compilerArena).
void clearParseResults();

/// Reports a script error: logs it with the file, line and the text around
/// the scanner's read position, sets the syntax-error flag, and records it
/// in $ScriptError and $ScriptErrorHash.
void scriptParseError(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// The compiler's syntax-error flag, set by every script error report.
bool hasScriptSyntaxError();
void clearScriptSyntaxError();

/// Where script error reports keep their record. The runtime owns the
/// script variables and installs this during static initialisation; the
/// compiler sees no variable table. Until it is installed a report is only
/// logged.
struct ScriptErrorVariables
{
    /// The text of $ScriptError, "" when it is absent (read without a warning).
    const char* (*readErrors)();
    /// Stores errors into $ScriptError and hash into $ScriptErrorHash.
    void (*storeErrors)(const char* errors, std::int32_t hash);
};
void setScriptErrorVariables(const ScriptErrorVariables* variables);
