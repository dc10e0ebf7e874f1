/*
 * Runs the script scanner over short texts and compares tokens, line numbers, read positions and
 * error messages with written-out expectations, and checks the two functions that collapse and
 * expand string escapes. The scanner keeps its state globally: a test hands it a buffer, restarts
 * it and then calls scanScriptToken() until the end code comes back. getScanToken() describes the
 * token just scanned, so it is read before the next call. scanAll() and describe() turn such a run
 * into one line of text, which lets a whole token stream stand as one string in a table.
 */
#include "console/compiler/scriptLexer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "console/compiler/ast.h"
#include "console/compiler/scriptParser.h"
#include "console/engine/dynamicTypes.h"
#include "support/logCapture.h"

namespace
{
/// Names are interned without case: the process keeps the first spelling any
/// test gave, so names are compared folded.
std::string folded(const char* name)
{
    std::string text(name);
    // tolower() is defined only for EOF and the values of an unsigned char, so a byte such as
    // 0xFF, negative where char is signed, has to be converted first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

/// One token written as text: its kind and value.
std::string describe(std::int32_t code, const ScanToken& t)
{
    // Kinds with a payload print a word and the value. Codes below 256 are the character itself,
    // and the remaining keywords and operators print as # and their number, as #324 does for ::.
    switch (code)
    {
    case ScriptToken::IntConst:
        return "INT " + std::to_string(t.intValue);
    case ScriptToken::FloatConst:
    {
        char text[64];
        // Nine significant digits tell any two floats apart, so 0.1 prints as 0.100000001 and
        // shows the rounding to float.
        std::snprintf(text, sizeof(text), "FLT %.9g", t.floatValue);
        return text;
    }
    case ScriptToken::Var:
        return "VAR " + folded(t.name.c_str());
    case ScriptToken::Ident:
        return "IDENT " + folded(t.name.c_str());
    case ScriptToken::TypeIdent:
        return "TYPE " + std::to_string(t.intValue);
    case ScriptToken::Str:
        return std::string("STR ") + t.text;
    case ScriptToken::TagStr:
        return std::string("TAG ") + t.text;
    case ScriptToken::DocBlock:
        return std::string("DOC ") + t.text;
    case ScriptToken::Illegal:
        return "ILLEGAL";
    case ScriptToken::Concat:
        return "CAT " + std::to_string(t.intValue);
    // Has to be caught before the default branch, where -1 is also below 256 and would be printed
    // as a character.
    case -1:
        return "CUT";
    default:
        if (code < 256)
            return std::string(1, static_cast<char>(code));
        return "#" + std::to_string(code);
    }
}

// Scans a text and joins the described tokens with " | ". The end token adds nothing, so a text
// without tokens gives an empty string. The arena can be freed at the start because the string
// from an earlier call holds copies.
std::string scanAll(const std::string& text, std::size_t length = std::string::npos)
{
    freeCompilerArena();
    setScanBuffer(text.c_str(), length == std::string::npos ? text.size() : length, "lex.cs");
    restartScanner();
    std::string result;
    // Bounds the scan at 1000 tokens, so a scanner that never reaches the end fails a comparison
    // instead of hanging the run.
    for (int guard = 0; guard < 1000; ++guard)
    {
        const std::int32_t code = scanScriptToken();
        if (code == ScriptToken::End)
            break;
        if (!result.empty())
            result += " | ";
        result += describe(code, getScanToken());
        // A negative code ends the scan: the rows with "\x4" and "\x00" expect CUT and nothing
        // behind it. An unclosed quote is milder; it gives ILLEGAL and the rest is scanned as
        // usual.
        if (code < 0)
            break;
    }
    return result;
}

struct TokenCase
{
    const char* text;
    const char* tokens;
};

} // namespace

// Where a longer match fails, the scanner falls back to the prefix that is a token and goes on
// from there: 0x has no hex digit, so it gives INT 0 and then IDENT x, and "1." gives INT 1 and a
// lone point.
TEST(ScriptLexer, TokensFollowTheLongestMatchRules)
{
    // The number rows fix the range rules: 99999999999 stops at 2147483647, while 0x123456789
    // keeps its low 32 bits, 0x23456789, which is 591751049. An exponent is read after 1 or 1.5
    // but not after .5, so .5e3 gives 0.5 and an identifier. For @, NL, TAB and SPC the value is
    // the code of the joining character, with 0 for none.
    const TokenCase cases[] = {
        // Numbers.
        {"0x1F", "INT 31"},
        {"0xfg", "INT 15 | IDENT g"},
        {"0X10", "INT 16"},
        {"0x", "INT 0 | IDENT x"},
        {"123", "INT 123"},
        {"99999999999", "INT 2147483647"},
        {"0x123456789", "INT 591751049"},
        {"1.5e3", "FLT 1500"},
        {".5", "FLT 0.5"},
        {"5.5.5", "FLT 5.5 | FLT 0.5"},
        {"1.", "INT 1 | ."},
        {"1.e5", "INT 1 | . | IDENT e5"},
        {"1e5", "FLT 100000"},
        {"2E-2", "FLT 0.0199999996"},
        {".5e3", "FLT 0.5 | IDENT e3"},
        {"1e", "INT 1 | IDENT e"},
        {"0.1", "FLT 0.100000001"},
        {"true false", "INT 1 | INT 0"},
        // Variables and identifiers.
        {"$a_1::b2", "VAR $a_1::b2"},
        {"$a::b::c $a:b", "VAR $a::b::c | VAR $a:b"},
        {"$a:", "VAR $a | :"},
        {"$a::", "VAR $a | #324"},
        {"%this.x", "VAR %this | . | IDENT x"},
        {"Foo::bar", "IDENT foo | #324 | IDENT bar"},
        {"$1a", "ILLEGAL"},
        {"%1", "% | INT 1"},
        {"%1abc:d", "ILLEGAL"},
        {"$", "ILLEGAL"},
        {"$ =", "ILLEGAL | ="},
        {"While", "IDENT while"},
        {"trueish", "IDENT trueish"},
        // Keywords.
        {"switch$", "#282"},
        {"foreach$", "#277"},
        {"switch $x", "#280 | VAR $x"},
        {"switch$x", "#282 | IDENT x"},
        {"function new singleton break else continue if return while do",
         "#258 | #260 | #261 | #262 | #263 | #264 | #266 | #268 | #269 | #270"},
        {"default for foreach in datablock switch case or package namespace assert",
         "#274 | #275 | #276 | #278 | #279 | #280 | #281 | #283 | #284 | #285 | #287"},
        // Operators, longest first.
        {"== != >= <= && || :: -- ++ $= !$= << >>",
         "#317 | #318 | #319 | #320 | #321 | #322 | #324 | #301 | #302 | #323 | #328 | #304 | #305"},
        {"+= -= *= /= %= &= ^= |= <<= >>= -> -->",
         "#306 | #307 | #308 | #309 | #310 | #311 | #312 | #313 | #314 | #315 | #299 | #300"},
        {"?[]()+-*/<>|.!:;{},&%^~=",
         "? | [ | ] | ( | ) | + | - | * | / | < | > | | | . | ! | : | ; | { | } | , | "
         "& | % | ^ | ~ | ="},
        {"a-->b", "IDENT a | #300 | IDENT b"},
        {"@ NL TAB SPC NLx", "CAT 0 | CAT 10 | CAT 9 | CAT 32 | IDENT nlx"},
        // Strings and escapes.
        {"\"abc\"", "STR abc"},
        {"'tag'", "TAG tag"},
        {"\"a\\\"b\"", "STR a\"b"},
        {"\"a\\\\b\"", "STR a\\b"},
        {"\"\\x41\\x6a\"", "STR Aj"},
        {"\"\\n\\t\"", "STR \n\t"},
        {"\"a\nb\"", "ILLEGAL | IDENT a | IDENT b | ILLEGAL"},
        {"\"abc", "ILLEGAL | IDENT abc"},
        {"\"\xFF\"", "STR \xFF"},
        {"\"\\x4\"", "CUT"},
        {"\"\\x00\"", "CUT"},
        {"\"\\q\"", "STR q"},
        // Comments, documentation and illegal characters.
        {"a // b\nc", "IDENT a | IDENT c"},
        {"a /* b\n */ c", "IDENT a | IDENT c"},
        {"/// doc\n///more\nfunction", "DOC  doc\nmore\n | #258"},
        {"//// plain\nfunction", "#258"},
        {"///\r\nx", "DOC \n | IDENT x"},
        {"/// no line end", ""},
        {"# \\ `", "ILLEGAL | ILLEGAL | ILLEGAL"},
        {"\xC3\xA9", "ILLEGAL | ILLEGAL"},
    };
    for (const TokenCase& c : cases)
        EXPECT_EQ(scanAll(c.text), c.tokens) << c.text;
}

// A line number belongs to the start of a token, and only line feeds count. \r\n therefore adds
// one line, and a doc block over two lines is numbered 1 while the identifier behind it gets 3.
TEST(ScriptLexer, LinesCountLineFeedsInCommentsAndDocBlocks)
{
    struct LineCase
    {
        const char* text;
        std::vector<std::int32_t> lines;
    };
    const LineCase cases[] = {
        {"a\nb\r\nc", {1, 2, 3}},
        {"a /* x\n\n */ b", {1, 3}},
        {"/// one\n/// two\nb", {1, 3}},
        {"a\n\n\n// c\nb", {1, 5}},
    };
    for (const LineCase& c : cases)
    {
        setScanBuffer(c.text, "lines.cs");
        restartScanner();
        std::vector<std::int32_t> lines;
        // Stops at the end code and at a negative code alike, since neither is greater than zero.
        while (scanScriptToken() > 0)
            lines.push_back(getScanToken().line);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(ScriptLexer, TypeNamesBecomeTypeIdentifiers)
{
    // Registers the console types; the lookup below and the scanner's TYPE token both depend on
    // the name being known.
    ConsoleBaseType::initialize();
    const ConsoleBaseType* type = ConsoleBaseType::getTypeByName("TypeString");
    ASSERT_NE(type, nullptr);
    // Type names match byte for byte; other spellings are identifiers.
    const std::string tokens = scanAll("TypeString typestring");
    // The id is looked up instead of written as a number. The text before the first separator is
    // the first token, and the + 3 below steps over the three characters of " | ".
    EXPECT_EQ(tokens.substr(0, tokens.find(" | ")), "TYPE " + std::to_string(type->getTypeID()));
    EXPECT_STRCASEEQ(tokens.substr(tokens.find(" | ") + 3).c_str(), "IDENT typestring");
}

// collapseEscapes() rewrites the text in place and returns false for a malformed escape. The \c
// digits map to control bytes that leave out tab, line feed and carriage return: \c6 is 0x07, but
// \c7 is 0x0B and \c9 is 0x0E. A \c0 at the very start gets a 0x02 in front of it, while after an
// x it does not. A lone backslash at the end stays.
TEST(ScriptLexer, CollapseEscapes)
{
    struct EscapeCase
    {
        const char* text;
        bool ok;
        const char* result;
    };
    const EscapeCase cases[] = {
        {"plain", true, "plain"},
        {"\\x41\\x7e", true, "A~"},
        {"\\xzz", false, nullptr},
        {"\\x4", false, nullptr},
        {"\\x00", false, nullptr},
        {"\\c0x", true, "\x02\x01x"},
        {"x\\c0", true, "x\x01"},
        {"\\c1\\c6\\c7\\c8\\c9", true, "\x02\x07\x0b\x0c\x0e"},
        {"\\cr\\cp\\co", true, "\x0f\x10\x11"},
        {"\\cq", false, nullptr},
        {"\\n\\r\\t\\\\\\'\\\"\\z", true, "\n\r\t\\'\"z"},
        {"end\\", true, "end\\"},
    };
    for (const EscapeCase& c : cases)
    {
        // The call changes its argument, so the literal is copied into writable memory first.
        char buffer[64];
        std::strcpy(buffer, c.text);
        EXPECT_EQ(collapseEscapes(buffer), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_STREQ(buffer, c.result) << c.text;
        }
    }
}

TEST(ScriptLexer, ExpandEscapesIsTheInverse)
{
    struct ExpandCase
    {
        const char* text;
        const char* expanded;
    };
    const ExpandCase cases[] = {
        {"\"\t\x02", "\\\"\\t\\c1"},
        {"a'b\\c", "a\\'b\\\\c"},
        {"\n\r", "\\n\\r"},
        {"\x01\x07\x0b\x0c\x0e\x0f", "\\c0\\c6\\c7\\c8\\c9\\cr"},
        {"\x10\x1f\x08", "\\x10\\x1F\\x08"},
        {"\xFF~", "\xFF~"},
    };
    for (const ExpandCase& c : cases)
    {
        // One character can grow to four, as 0x08 does to \x08, so the output needs more room than
        // the text.
        char buffer[128];
        expandEscapes(buffer, c.text);
        EXPECT_STREQ(buffer, c.expanded) << c.text;
        // A text that starts with 0x01 can't make the round trip: it expands to a leading \c0, and
        // collapsing that puts 0x02 in front.
        if (c.text[0] != '\x01')
        {
            EXPECT_TRUE(collapseEscapes(buffer));
            EXPECT_STREQ(buffer, c.text);
        }
    }
}

// The read position moves by whole lines. "foo(;" and its line feed fill offsets 0 to 5, so the
// position is 6 from the first token up to the ';', while getScanLine() still says 1. The first
// token of the second line moves it to 14, the end of the text.
TEST(ScriptLexer, ReadPositionIsTheStartOfTheNextLine)
{
    const std::string text = "foo(;\n$a = 1;\n";
    setScanBuffer(text.c_str(), "read.cs");
    restartScanner();
    EXPECT_EQ(scanScriptToken(), ScriptToken::Ident);
    EXPECT_EQ(getScanReadPosition(), 6u);
    while (scanScriptToken() != ';')
    {
    }
    EXPECT_EQ(getScanReadPosition(), 6u);
    EXPECT_EQ(getScanLine(), 1);
    EXPECT_EQ(scanScriptToken(), ScriptToken::Var);
    EXPECT_EQ(getScanReadPosition(), text.size());
}

TEST(ScriptLexer, BadInputEndsTheStreamWithAReport)
{
    struct BadCase
    {
        std::string text;
        const char* message;
    };
    // Lengths are given because the texts hold NUL bytes, and one literal is split so that its a
    // is not read as a further digit of \xFE. The UTF32 LE mark starts with the UTF16 LE one, and
    // the UTF32 BE mark starts with NUL, so the longer marks have to be tried first. A quoted text
    // of exactly kMaxScriptTokenLength characters is already too long.
    const BadCase cases[] = {
        {"a /* never closed", "bad.cs Line: 1 - unexpected end of file found in comment"},
        {std::string("a\0b", 3), "bad.cs Line: 1 - unexpected NUL byte in script text"},
        {std::string("\xFF\xFE"
                     "a\0",
                     4),
         "bad.cs Line: 1 - Encountered a UTF16 LE BOM in this file; Quenor does NOT support this file "
         "encoding. Use UTF8!"},
        {std::string("\xFE\xFF\0a", 4),
         "bad.cs Line: 1 - Encountered a UTF16 BE BOM in this file; Quenor does NOT support this file "
         "encoding. Use UTF8!"},
        {std::string("\xFF\xFE\0\0", 4),
         "bad.cs Line: 1 - Encountered a UTF32 LE BOM in this file; Quenor does NOT support this file "
         "encoding. Use UTF8!"},
        {std::string("\0\0\xFE\xFF", 4),
         "bad.cs Line: 1 - Encountered a UTF32 BE BOM in this file; Quenor does NOT support this file "
         "encoding. Use UTF8!"},
        {"\"" + std::string(kMaxScriptTokenLength, 'x') + "\"", "bad.cs Line: 1 - token too long"},
        {"$" + std::string(kMaxScriptTokenLength, 'x'), "bad.cs Line: 1 - token too long"},
        {std::string(kMaxScriptTokenLength + 1, '7'), "bad.cs Line: 1 - token too long"},
    };
    for (const BadCase& c : cases)
    {
        test::LogCapture log;
        freeCompilerArena();
        setScanBuffer(c.text.data(), c.text.size(), "bad.cs");
        restartScanner();
        std::int32_t code;
        int tokens = 0;
        // Gives up after ten tokens, so a scanner that doesn't end fails the next check.
        while ((code = scanScriptToken()) > 0 && tokens < 10)
            ++tokens;
        EXPECT_EQ(code, ScriptToken::End);
        EXPECT_TRUE(scanReportedError());
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.message)) << c.message;
        // The end is final: a further call must not resume behind the bad input.
        EXPECT_EQ(scanScriptToken(), ScriptToken::End);
    }
}
