// The QuenorScript lexer: turns a script text into tokens for the parser,
// plus the escape conventions of string literals (collapsing while scanning,
// expanding when values are written back out as script text).
//
// There is one scanner and it is not re-entrant: the caller sets the text,
// restarts the scanner and lets the parser pull tokens. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/strings/stringTable.h"

/// Token codes. A single-character token's code is its character; the
/// operator codes double as the operator of syntax-tree nodes, so the numbers
/// are fixed. Codes not listed here are never produced.
namespace ScriptToken
{
enum : std::int32_t
{
    End = 0,
    Concat = '@', ///< @, NL, TAB, SPC; the value is the character put between

    Function = 258,
    New = 260,
    Singleton = 261,
    Break = 262,
    Else = 263,
    Continue = 264,
    If = 266,
    Return = 268,
    While = 269,
    Do = 270,
    Default = 274,
    For = 275,
    Foreach = 276,
    ForeachStr = 277,
    In = 278,
    Datablock = 279,
    Switch = 280,
    Case = 281,
    SwitchStr = 282,
    Or = 283,
    Package = 284,
    Namespace = 285,
    Assert = 287,
    Illegal = 288,
    IntConst = 290,
    Tag = 291,
    Var = 292,
    Ident = 293,
    TypeIdent = 294,
    DocBlock = 295,
    Str = 296,
    TagStr = 297,
    FloatConst = 298,
    Arrow = 299,       ///< ->
    DoubleArrow = 300, ///< -->
    MinusMinus = 301,
    PlusPlus = 302,
    ShiftLeft = 304,
    ShiftRight = 305,
    PlusAssign = 306,
    MinusAssign = 307,
    MulAssign = 308,
    DivAssign = 309,
    ModAssign = 310,
    AndAssign = 311,
    XorAssign = 312,
    OrAssign = 313,
    ShiftLeftAssign = 314,
    ShiftRightAssign = 315,
    Equal = 317,
    NotEqual = 318,
    GreaterEqual = 319,
    LessEqual = 320,
    LogicalAnd = 321,
    LogicalOr = 322,
    StrEqual = 323,
    ColonColon = 324,
    StrNotEqual = 328,
};
} // namespace ScriptToken

/// The value of the current token; valid until the next scanScriptToken.
struct ScanToken
{
    /// Integer constants, type ids, operator codes, concatenation characters.
    std::int32_t intValue = 0;
    /// Float constants (read in single precision).
    double floatValue = 0;
    /// Variables (with their sigil) and identifiers.
    InternedString name;
    /// Strings, tagged strings and documentation blocks, in compilerArena.
    char* text = nullptr;
    /// The line the token starts on.
    std::int32_t line = 0;
};

/// The longest token the scanner accepts, in bytes; a longer one ends the
/// token stream with a script error.
constexpr std::size_t kMaxScriptTokenLength = 1u << 20;

/// Sets the text to scan (NUL-terminated; owned by the caller until the parse
/// ends), position 0, line 1, and the file name for reports (may be null).
void setScanBuffer(const char* text, const char* fileName);
/// The same for a text of known length: a NUL byte before the length is a
/// script error instead of a silent end of the script.
void setScanBuffer(const char* text, std::size_t length, const char* fileName);
/// Discards buffered input so that scanning starts afresh at the current position.
void restartScanner();
/// The next token's code (ScriptToken or a character), 0 at the end of input
/// and -1 when a string literal holds a malformed escape (the stream ends there).
std::int32_t scanScriptToken();
/// The value of the token last returned by scanScriptToken.
const ScanToken& getScanToken();
/// The interned file name given to setScanBuffer, null when none.
InternedString getScanFileName();
/// The current line number.
std::int32_t getScanLine();

/// The text being scanned and its length, for error reports.
const char* getScanText();
std::size_t getScanTextLength();
/// The first character not yet taken into the scanner's input buffer; input
/// is taken a line (at most 8,192 characters) at a time, so this is normally
/// the start of the line after the one being scanned.
std::size_t getScanReadPosition();
/// True once the token stream was ended early: by a malformed escape (-1)
/// or by a scanner error that was already reported.
bool scanStreamWasCut();
/// True when the stream was ended by a reported scanner error.
bool scanReportedError();

/// Names an identifier may resolve to: the console type registry installs a
/// function answering a type name with its type id, or -1. Without one no
/// identifier is a type identifier.
using ScanTypeResolver = std::int32_t (*)(const char* name);
void setScanTypeResolver(ScanTypeResolver resolver);

/// Replaces every escape sequence of text in place. False on a malformed
/// escape (text is then partly collapsed). An escape naming the byte 0 is
/// malformed: it would silently cut the text.
[[nodiscard]] bool collapseEscapes(char* text);
/// As above; on failure reason says what is wrong with the escape.
[[nodiscard]] bool collapseEscapes(char* text, const char*& reason);
/// Writes the escaped form of source into destination, which must hold four
/// characters per source character plus one.
void expandEscapes(char* destination, const char* source);
