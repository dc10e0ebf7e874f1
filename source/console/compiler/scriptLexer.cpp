// Hand-written longest-match scanner of QuenorScript.
#include "console/compiler/scriptLexer.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/compiler/ast.h"
#include "console/compiler/scriptParser.h"

namespace
{
constexpr int kEnd = -1;
/// Input is taken into the scanner in chunks of at most this many characters,
/// each ending after a line feed; error reports quote the text around the
/// end of the last chunk taken.
constexpr std::size_t kInputChunk = 8192;

// State of the one scan in progress. setScanBuffer fills it, each scanScriptToken call moves it
// forward by one token, and the getters at the end of the scanner part read from it. The match
// functions only look ahead through at(); the scan and skip functions commit by setting position.
struct Scanner
{
    // Borrowed from the caller and never copied, so the buffer has to stay alive and unchanged
    // while tokens are read or error text is quoted from it.
    const char* text = "";
    /// Where the scan stops: the length, or an earlier NUL byte.
    std::size_t length = 0;
    /// The length the caller gave (equal to length unless a NUL came first).
    std::size_t givenLength = 0;
    // Index of the first character not yet consumed by a token, blank or comment.
    std::size_t position = 0;
    // End of the input chunks taken so far. Lookahead in at() moves it, so it usually runs ahead
    // of position.
    std::size_t readPosition = 0;
    // Current line, counted from 1 by line feeds alone; a lone carriage return does not advance
    // it.
    std::int32_t line = 1;
    InternedString fileName;
    ScanToken token;
    // Optional hook that turns a word into a type id. setScanBuffer leaves it alone, so it carries
    // over from one text to the next.
    ScanTypeResolver typeResolver = nullptr;
    // Once set, scanScriptToken returns End on each call until setScanBuffer is called again.
    bool ended = false;
    // Set when the stream stopped because of an error rather than at the real end of the text.
    bool cut = false;
    // Set by failScan only. A bad string escape sets cut but leaves this false.
    bool reportedError = false;
    bool checkedByteOrderMark = false;
};

// A single global instance: setting a new buffer discards the scan in progress, so two texts
// cannot be scanned in turns.
Scanner gScanner;

/// The character at q as an unsigned byte, or kEnd past the text. Reading
/// takes input chunks as a buffered scanner would, which fixes the position
/// error reports quote.
int at(std::size_t q)
{
    Scanner& s = gScanner;
    // For the text "ab\ncd\n", at(0) moves readPosition to 3 and at(3) moves it to 6. The loop
    // runs more than once when q lies several chunks ahead, and stops at length, so asking past
    // the end is allowed.
    while (q >= s.readPosition && s.readPosition < s.length)
    {
        const std::size_t limit =
            s.readPosition + kInputChunk < s.length ? s.readPosition + kInputChunk : s.length;
        std::size_t e = s.readPosition;
        while (e < limit)
        {
            if (s.text[e++] == '\n')
                break;
        }
        s.readPosition = e;
    }
    // The cast to unsigned char keeps byte 255 apart from kEnd, which is -1; with a signed char
    // the two would compare equal.
    return q < s.length ? static_cast<unsigned char>(s.text[q]) : kEnd;
}

bool isLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(int c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that isHexDigit accepted; anything else falls through to the last line and
// gives a meaningless value.
int hexValue(int c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

bool isIdentChar(int c)
{
    return isLetter(c) || isDigit(c);
}

bool isLineEnd(int c)
{
    return c == '\n' || c == '\r';
}

void addLines(std::int32_t count)
{
    // Saturates at INT32_MAX. The comparison subtracts instead of adding, because line + count
    // could itself overflow a signed integer. Expects count not to be negative.
    std::int32_t& line = gScanner.line;
    line = count > INT32_MAX - line ? INT32_MAX : line + count;
}

/// Ends the token stream after a scanner error that has been reported.
std::int32_t failScan(const char* message)
{
    gScanner.ended = true;
    gScanner.cut = true;
    gScanner.reportedError = true;
    scriptParseError("%s", message);
    return ScriptToken::End;
}

/// Variable characters after the first letter, not ending in a colon.
std::size_t matchVariableTail(std::size_t q)
{
    // end only advances past characters other than colons, while q runs on through them. For
    // "$a::b:" the tail starts at the first colon and ends after b, so the last colon is left for
    // the next token, as in "? $a : $b" written without blanks.
    std::size_t end = q;
    for (int c = at(q); isIdentChar(c) || c == ':'; c = at(++q))
    {
        if (c != ':')
            end = q + 1;
    }
    return end;
}

/// One or more complete documentation lines starting at start; 0 when none.
std::size_t matchDocBlock(std::size_t start)
{
    std::size_t p = start;
    for (;;)
    {
        if (at(p) != '/' || at(p + 1) != '/' || at(p + 2) != '/')
            break;
        std::size_t q = p + 3;
        int c = at(q);
        // A fourth slash fails both this test and the line end test below, so a ruler such as
        // "//////" is no documentation line and falls back to a plain comment. An empty "///" line
        // does count.
        if (c != kEnd && c != '/' && !isLineEnd(c))
        {
            while ((c = at(++q)) != kEnd && !isLineEnd(c))
            {
            }
        }
        // The line must be closed by a line end. A last line that stops at the end of the text is
        // not part of the block.
        if (!isLineEnd(at(q)))
            break;
        // Takes blank lines too, so documentation lines separated by empty lines form one block. A
        // blank or tab before the next "///" ends the block, since the loop expects the slashes
        // right here.
        while (isLineEnd(at(q)))
            ++q;
        p = q;
    }
    // 0 can mean "none" because a real block ends at least four characters after start.
    return p == start ? 0 : p;
}

/// A quoted literal from start (at the quote); 0 when it is not terminated
/// on its line.
std::size_t matchQuoted(std::size_t start, int quote)
{
    std::size_t q = start + 1;
    for (;;)
    {
        const int c = at(q);
        if (c == quote)
            return q + 1;
        if (c == kEnd || isLineEnd(c))
            return 0;
        if (c == '\\')
        {
            // The character after a backslash is skipped unseen, so an escaped quote does not
            // close the literal. An escaped line feed still fails, which means a literal never
            // spans a line feed and scanQuoted has no lines to count.
            const int escaped = at(q + 1);
            if (escaped == kEnd || escaped == '\n')
                return 0;
            q += 2;
            continue;
        }
        ++q;
    }
}

/// Digits (optional) '.' digits, or digits ('.' digits)? [eE] [+-]? digits.
std::size_t matchFloat(std::size_t start)
{
    std::size_t q = start;
    while (isDigit(at(q)))
        ++q;
    const std::size_t intEnd = q;
    std::size_t fractionEnd = 0;
    if (at(q) == '.' && isDigit(at(q + 1)))
    {
        q += 2;
        while (isDigit(at(q)))
            ++q;
        fractionEnd = q;
    }
    std::size_t best = fractionEnd;
    // An exponent needs digits before the point: "1e3" and "1.5e3" match whole, while ".5e3" stops
    // after ".5".
    if (intEnd > start)
    {
        const std::size_t mantissaEnd = fractionEnd ? fractionEnd : intEnd;
        std::size_t e = mantissaEnd;
        if (at(e) == 'e' || at(e) == 'E')
        {
            ++e;
            if (at(e) == '+' || at(e) == '-')
                ++e;
            // Without a digit the exponent is dropped and best stays as it was. "1.5e+" therefore
            // matches "1.5", and "1e+" is no float at all.
            if (isDigit(at(e)))
            {
                while (isDigit(at(e)))
                    ++e;
                best = e;
            }
        }
    }
    return best;
}

struct KeywordEntry
{
    const char* text;
    std::int32_t code;
};

// Case-sensitive; true and false are integer constants.
const KeywordEntry kKeywords[] = {
    {"function", ScriptToken::Function},
    {"new", ScriptToken::New},
    {"singleton", ScriptToken::Singleton},
    {"break", ScriptToken::Break},
    {"else", ScriptToken::Else},
    {"continue", ScriptToken::Continue},
    {"if", ScriptToken::If},
    {"return", ScriptToken::Return},
    {"while", ScriptToken::While},
    {"do", ScriptToken::Do},
    {"default", ScriptToken::Default},
    {"for", ScriptToken::For},
    {"foreach", ScriptToken::Foreach},
    {"in", ScriptToken::In},
    {"datablock", ScriptToken::Datablock},
    {"switch", ScriptToken::Switch},
    {"case", ScriptToken::Case},
    {"or", ScriptToken::Or},
    {"package", ScriptToken::Package},
    {"namespace", ScriptToken::Namespace},
    {"assert", ScriptToken::Assert},
};

// Compares a word that has no terminator with a whole C string. Checking the length first keeps
// "in" from matching the start of "int" and keeps memcmp inside text.
bool equals(const char* word, std::size_t length, const char* text)
{
    return std::strlen(text) == length && std::memcmp(word, text, length) == 0;
}

// Scans a word whose first letter is at start. The tests go from fixed words to open ones: string
// variants, concatenation words, keywords, booleans, type names, and last plain identifiers. A
// type or identifier spelled like an earlier group can therefore never be returned as such.
std::int32_t scanWord(std::size_t start)
{
    Scanner& s = gScanner;
    std::size_t end = start + 1;
    while (isIdentChar(at(end)))
        ++end;
    const char* word = s.text + start;
    const std::size_t length = end - start;
    s.position = end;

    // switch$ and foreach$ are longer than the identifier they start with.
    if (at(end) == '$' && (equals(word, length, "switch") || equals(word, length, "foreach")))
    {
        s.position = end + 1;
        return word[0] == 's' ? ScriptToken::SwitchStr : ScriptToken::ForeachStr;
    }
    if (equals(word, length, "NL") || equals(word, length, "TAB") || equals(word, length, "SPC"))
    {
        // The token carries the separator to put between the two joined texts; the @ operator uses
        // 0 for none.
        s.token.intValue = word[0] == 'N' ? '\n' : word[0] == 'T' ? '\t' : ' ';
        return ScriptToken::Concat;
    }
    for (const KeywordEntry& keyword : kKeywords)
    {
        if (equals(word, length, keyword.text))
            return keyword.code;
    }
    if (equals(word, length, "true") || equals(word, length, "false"))
    {
        s.token.intValue = word[0] == 't' ? 1 : 0;
        return ScriptToken::IntConst;
    }
    // Comes after the fixed words, so just type names and identifiers are measured.
    if (length > kMaxScriptTokenLength)
        return failScan("token too long");
    if (s.typeResolver)
    {
        // Type names are matched byte for byte, so ask before interning
        // (which would hand back whatever spelling came first).
        char shortName[256];
        std::string longName;
        const char* name = shortName;
        // Strictly less, since the terminator needs a byte: up to 255 characters fit on the stack
        // and longer names go through the std::string, which must live until the resolver returns.
        if (length < sizeof(shortName))
        {
            std::memcpy(shortName, word, length);
            shortName[length] = '\0';
        }
        else
        {
            longName.assign(word, length);
            name = longName.c_str();
        }
        const std::int32_t typeId = s.typeResolver(name);
        // Zero is a valid type id; a negative answer means the word is not a type and is treated
        // as an identifier.
        if (typeId >= 0)
        {
            s.token.intValue = typeId;
            return ScriptToken::TypeIdent;
        }
    }
    s.token.name = StringTable::get().insertn(word, length);
    return ScriptToken::Ident;
}

// Scans a number at start, which must be a digit, or a point followed by a digit. All three forms
// are measured first and the longest wins: "0x1F" gives hexadecimal 4, float none and decimal 1.
std::int32_t scanNumber(std::size_t start)
{
    Scanner& s = gScanner;
    // Longest of hexadecimal, float and decimal; equal lengths cannot occur.
    std::size_t hexEnd = 0;
    // Requires a digit after the x. "0x" alone scans as the integer 0 followed by the name x.
    if (at(start) == '0' && (at(start + 1) == 'x' || at(start + 1) == 'X') && isHexDigit(at(start + 2)))
    {
        hexEnd = start + 2;
        while (isHexDigit(at(hexEnd)))
            ++hexEnd;
    }
    std::size_t decimalEnd = start;
    while (isDigit(at(decimalEnd)))
        ++decimalEnd;
    const std::size_t floatEnd = matchFloat(start);

    const std::size_t end = hexEnd > floatEnd ? (hexEnd > decimalEnd ? hexEnd : decimalEnd)
                                              : (floatEnd > decimalEnd ? floatEnd : decimalEnd);
    if (end - start > kMaxScriptTokenLength)
        return failScan("token too long");
    s.position = end;
    // hexEnd stays 0 when there is no hexadecimal form, and end is past start, so the two cannot
    // match by accident.
    if (end == hexEnd)
    {
        // Read into 32 bits: higher digits fall off.
        std::uint32_t value = 0;
        // "0x1F" gives 1, then 1 * 16 + 15 = 31. "0xFFFFFFFF" fills all 32 bits and becomes -1 in
        // the signed token value.
        for (std::size_t q = start + 2; q < end; ++q)
            value = (value << 4) | static_cast<std::uint32_t>(hexValue(s.text[q]));
        s.token.intValue = static_cast<std::int32_t>(value);
        return ScriptToken::IntConst;
    }
    if (end == floatEnd && floatEnd > decimalEnd)
    {
        // The float reader would run past the token (".5e3" is the float .5
        // and the name e3), so it reads a terminated copy.
        char shortDigits[64];
        std::string longDigits;
        const char* digits = shortDigits;
        if (end - start < sizeof(shortDigits))
        {
            std::memcpy(shortDigits, s.text + start, end - start);
            shortDigits[end - start] = '\0';
        }
        else
        {
            longDigits.assign(s.text + start, end - start);
            digits = longDigits.c_str();
        }
        // Read at single precision and then widened, so the constant has the rounding of a float
        // although the field is a double.
        s.token.floatValue = static_cast<double>(std::strtof(digits, nullptr));
        return ScriptToken::FloatConst;
    }
    std::int64_t value = 0;
    for (std::size_t q = start; q < end; ++q)
    {
        value = value * 10 + (s.text[q] - '0');
        // Values too large are clamped: 2147483648 becomes 2147483647. Leaving at the first excess
        // also keeps the 64-bit value from overflowing on long runs of digits.
        if (value > INT32_MAX)
        {
            value = INT32_MAX;
            break;
        }
    }
    s.token.intValue = static_cast<std::int32_t>(value);
    return ScriptToken::IntConst;
}

// Scans a quoted literal and stores its content, without the quotes and with escapes resolved, in
// memory from compilerAlloc. The kind of quote decides between Str and TagStr.
std::int32_t scanQuoted(std::size_t start, int quote)
{
    Scanner& s = gScanner;
    const std::size_t end = matchQuoted(start, quote);
    if (end == 0)
    {
        // Consumes just the quote, so the next call goes on with the characters after it.
        s.position = start + 1;
        return ScriptToken::Illegal;
    }
    // The limit counts the source length, with both quotes and with escapes still written out.
    if (end - start > kMaxScriptTokenLength)
        return failScan("token too long");
    s.position = end;
    // Leaves out both quotes: for "ab" end - start is 4 and length is 2. The copy gives
    // collapseEscapes a writable, terminated text while the script itself stays untouched.
    const std::size_t length = end - start - 2;
    char* text = static_cast<char*>(compilerAlloc(length + 1));
    std::memcpy(text, s.text + start + 1, length);
    text[length] = '\0';
    const char* reason = nullptr;
    if (!collapseEscapes(text, reason))
    {
        // The token stream ends here; the reason is reported first, then the
        // parser reports the text as not accepted.
        scriptParseError("%s", reason);
        s.ended = true;
        s.cut = true;
        return -1;
    }
    s.token.text = text;
    return quote == '"' ? ScriptToken::Str : ScriptToken::TagStr;
}

// Turns the range found by matchDocBlock into one text without the slashes and carriage returns
// but with its line feeds. Characters are only dropped, so end - start + 1 bytes are enough.
std::int32_t scanDocBlock(std::size_t start, std::size_t end)
{
    Scanner& s = gScanner;
    if (end - start > kMaxScriptTokenLength)
        return failScan("token too long");
    s.position = end;
    char* text = static_cast<char*>(compilerAlloc(end - start + 1));
    std::size_t length = 0;
    std::int32_t lineFeeds = 0;
    for (std::size_t q = start; q < end;)
    {
        const char c = s.text[q];
        if (c == '/' && q + 2 < end && s.text[q + 1] == '/' && s.text[q + 2] == '/')
        {
            q += 3;
            continue;
        }
        if (c == '\n')
            ++lineFeeds;
        if (c != '\r')
            text[length++] = c;
        ++q;
    }
    text[length] = '\0';
    s.token.text = text;
    // Added after the copy, when token.line already holds the line of the first "///"; the token
    // after the block then gets the right line.
    addLines(lineFeeds);
    return ScriptToken::DocBlock;
}

/// Skips a block comment whose "/*" starts at start; false at the end of input.
bool skipBlockComment(std::size_t start)
{
    Scanner& s = gScanner;
    std::size_t q = start + 2;
    for (;;)
    {
        const int c = at(q);
        if (c == kEnd)
        {
            s.position = q;
            return false;
        }
        if (c == '\n')
            addLines(1);
        else if (c == '*' && at(q + 1) == '/')
        {
            s.position = q + 2;
            return true;
        }
        ++q;
    }
}

/// Longest match among the operators starting with c.
std::int32_t scanOperator(std::size_t start, int c)
{
    Scanner& s = gScanner;
    // Both lookahead characters are read up front; past the end they are kEnd and match no
    // operator. Within a case the longer operators are tested first, or "<<=" would come out as
    // "<<" and "=".
    const int c1 = at(start + 1);
    const int c2 = at(start + 2);
    // With no longer match, the token code is the character itself, which is how the
    // single-character tokens are represented.
    std::int32_t code = c;
    std::size_t length = 1;
    auto take = [&](std::size_t n, std::int32_t tokenCode)
    {
        length = n;
        code = tokenCode;
    };
    switch (c)
    {
    case '=':
        if (c1 == '=')
            take(2, ScriptToken::Equal);
        break;
    case '!':
        if (c1 == '$' && c2 == '=')
            take(3, ScriptToken::StrNotEqual);
        else if (c1 == '=')
            take(2, ScriptToken::NotEqual);
        break;
    case '<':
        if (c1 == '<' && c2 == '=')
            take(3, ScriptToken::ShiftLeftAssign);
        else if (c1 == '<')
            take(2, ScriptToken::ShiftLeft);
        else if (c1 == '=')
            take(2, ScriptToken::LessEqual);
        break;
    case '>':
        if (c1 == '>' && c2 == '=')
            take(3, ScriptToken::ShiftRightAssign);
        else if (c1 == '>')
            take(2, ScriptToken::ShiftRight);
        else if (c1 == '=')
            take(2, ScriptToken::GreaterEqual);
        break;
    case '&':
        if (c1 == '&')
            take(2, ScriptToken::LogicalAnd);
        else if (c1 == '=')
            take(2, ScriptToken::AndAssign);
        break;
    case '|':
        if (c1 == '|')
            take(2, ScriptToken::LogicalOr);
        else if (c1 == '=')
            take(2, ScriptToken::OrAssign);
        break;
    case ':':
        if (c1 == ':')
            take(2, ScriptToken::ColonColon);
        break;
    case '-':
        if (c1 == '-' && c2 == '>')
            take(3, ScriptToken::DoubleArrow);
        else if (c1 == '-')
            take(2, ScriptToken::MinusMinus);
        else if (c1 == '=')
            take(2, ScriptToken::MinusAssign);
        else if (c1 == '>')
            take(2, ScriptToken::Arrow);
        break;
    case '+':
        if (c1 == '+')
            take(2, ScriptToken::PlusPlus);
        else if (c1 == '=')
            take(2, ScriptToken::PlusAssign);
        break;
    case '*':
        if (c1 == '=')
            take(2, ScriptToken::MulAssign);
        break;
    case '/':
        if (c1 == '=')
            take(2, ScriptToken::DivAssign);
        break;
    case '%':
        if (c1 == '=')
            take(2, ScriptToken::ModAssign);
        break;
    case '^':
        if (c1 == '=')
            take(2, ScriptToken::XorAssign);
        break;
    default:
        break;
    }
    s.position = start + length;
    s.token.intValue = code;
    return code;
}

/// $ or %: variable, $= / %=, an illegal digit-led name, or the lone character.
std::int32_t scanSigil(std::size_t start, int sigil)
{
    Scanner& s = gScanner;
    const int c1 = at(start + 1);
    // A letter right after the sigil always makes a variable, so "a %b" is a name followed by the
    // variable %b, not a remainder. The sigil stays part of the interned name.
    if (isLetter(c1))
    {
        const std::size_t end = matchVariableTail(start + 2);
        if (end - start > kMaxScriptTokenLength)
            return failScan("token too long");
        s.position = end;
        s.token.name = StringTable::get().insertn(s.text + start, end - start);
        return ScriptToken::Var;
    }
    // "%5a" is taken whole as one illegal token. "%5" falls through to the lone % below, and the 5
    // is scanned as a number next, so a remainder by a constant works without blanks.
    if (isDigit(c1))
    {
        std::size_t q = start + 1;
        while (isDigit(at(q)))
            ++q;
        if (isLetter(at(q)))
        {
            s.position = matchVariableTail(q + 1);
            return ScriptToken::Illegal;
        }
    }
    if (c1 == '=')
    {
        s.position = start + 2;
        s.token.intValue = sigil == '$' ? ScriptToken::StrEqual : ScriptToken::ModAssign;
        return s.token.intValue;
    }
    s.position = start + 1;
    if (sigil == '%')
    {
        s.token.intValue = '%';
        return '%';
    }
    // Unlike %, a lone $ is no operator.
    return ScriptToken::Illegal;
}

// Looks for the marks of unsupported encodings at the start of the text. Returns End after
// reporting one and 1 to go on scanning.
std::int32_t checkByteOrderMark()
{
    Scanner& s = gScanner;
    s.checkedByteOrderMark = true;
    const char* t = s.text;
    // Uses the caller's length, since the UTF-32 big endian mark begins with NUL bytes and length
    // would already be 0 there.
    const std::size_t n = s.givenLength;
    auto starts = [&](const char* mark, std::size_t markLength)
    { return n >= markLength && std::memcmp(t, mark, markLength) == 0; };
    if (starts("\x00\x00\xFE\xFF", 4))
        return failScan(
            "Encountered a UTF32 BE BOM in this file; Quenor does NOT support this file encoding. Use UTF8!");
    // Has to come before the UTF-16 little endian test, whose two bytes are the start of this
    // mark.
    if (starts("\xFF\xFE\x00\x00", 4))
        return failScan(
            "Encountered a UTF32 LE BOM in this file; Quenor does NOT support this file encoding. Use UTF8!");
    if (starts("\xFF\xFE", 2))
        return failScan(
            "Encountered a UTF16 LE BOM in this file; Quenor does NOT support this file encoding. Use UTF8!");
    if (starts("\xFE\xFF", 2))
        return failScan(
            "Encountered a UTF16 BE BOM in this file; Quenor does NOT support this file encoding. Use UTF8!");
    return 1;
}
} // namespace

// Measures up to the terminator, so the NUL error can arise only through the overload that takes a
// length.
void setScanBuffer(const char* text, const char* fileName)
{
    setScanBuffer(text, text ? std::strlen(text) : 0, fileName);
}

// Starts a new scan and resets all state except the type resolver. A null text acts as an empty
// one, whatever length is given.
void setScanBuffer(const char* text, std::size_t length, const char* fileName)
{
    Scanner& s = gScanner;
    s.text = text ? text : "";
    s.givenLength = text ? length : 0;
    const void* nul = std::memchr(s.text, 0, s.givenLength);
    // Scanning stops at the first NUL byte. The gap between length and givenLength later tells
    // scanScriptToken to report it, after the tokens before it have been delivered.
    s.length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - s.text) : s.givenLength;
    s.position = 0;
    s.readPosition = 0;
    s.line = 1;
    s.fileName = fileName ? StringTable::get().insert(fileName, true) : InternedString();
    s.token = ScanToken();
    s.ended = false;
    s.cut = false;
    s.reportedError = false;
    s.checkedByteOrderMark = false;
}

// Forgets the lookahead, so the next read takes a new chunk beginning at position. No characters
// are lost, because at() reads straight from the text.
void restartScanner()
{
    gScanner.readPosition = gScanner.position;
}

// Returns the next token code and leaves its value in gScanner.token. Blanks and comments go round
// the loop with "continue", which inside the switch applies to the loop; tokens and errors leave
// by "return".
std::int32_t scanScriptToken()
{
    Scanner& s = gScanner;
    if (s.ended)
        return ScriptToken::End;
    if (!s.checkedByteOrderMark && s.position == 0 && checkByteOrderMark() == ScriptToken::End)
        return ScriptToken::End;

    // Clears the previous token, so no name, text or number from it shows through in a token that
    // sets no value.
    s.token = ScanToken();
    for (;;)
    {
        const std::size_t start = s.position;
        const int c = at(start);
        // Set anew on each pass, so the token gets the line it starts on and not that of the
        // blanks or comments before it.
        s.token.line = s.line;
        switch (c)
        {
        case kEnd:
            s.ended = true;
            if (s.length < s.givenLength)
                return failScan("unexpected NUL byte in script text");
            return ScriptToken::End;
        case ' ':
        case '\t':
        case '\v':
        case '\f':
        case '\r':
            s.position = start + 1;
            continue;
        case '\n':
            s.position = start + 1;
            addLines(1);
            continue;
        case '/':
            if (at(start + 1) == '/')
            {
                // Documentation is tried first, as a plain "//" comment would match the same
                // characters.
                if (const std::size_t end = matchDocBlock(start))
                    return scanDocBlock(start, end);
                std::size_t q = start + 2;
                for (int d = at(q); d != kEnd && !isLineEnd(d); d = at(++q))
                {
                }
                // Stops before the line end, which the next pass consumes and counts.
                s.position = q;
                continue;
            }
            if (at(start + 1) == '*')
            {
                if (!skipBlockComment(start))
                    return failScan("unexpected end of file found in comment");
                continue;
            }
            return scanOperator(start, c);
        case '"':
        case '\'':
            return scanQuoted(start, c);
        case '$':
        case '%':
            return scanSigil(start, c);
        case '@':
            s.position = start + 1;
            s.token.intValue = 0;
            return ScriptToken::Concat;
        case '.':
            // A point starts a number only when a digit follows, so ".5" is a float and ".name"
            // gives the point as its own token.
            if (isDigit(at(start + 1)))
                return scanNumber(start);
            s.position = start + 1;
            s.token.intValue = c;
            return c;
        case '?':
        case '[':
        case ']':
        case '(':
        case ')':
        case ';':
        case '{':
        case '}':
        case ',':
        case '~':
            s.position = start + 1;
            s.token.intValue = c;
            return c;
        case '=':
        case '!':
        case '<':
        case '>':
        case '&':
        case '|':
        case ':':
        case '-':
        case '+':
        case '*':
        case '^':
            return scanOperator(start, c);
        default:
            if (isDigit(c))
                return scanNumber(start);
            if (isLetter(c))
                return scanWord(start);
            // Consumes one byte, so the scan moves forward even on characters it does not know.
            s.position = start + 1;
            return ScriptToken::Illegal;
        }
    }
}

const ScanToken& getScanToken()
{
    return gScanner.token;
}

InternedString getScanFileName()
{
    return gScanner.fileName;
}

std::int32_t getScanLine()
{
    return gScanner.line;
}

const char* getScanText()
{
    return gScanner.text;
}

// Length as given by the caller, which can reach past a NUL byte where scanning stopped.
std::size_t getScanTextLength()
{
    return gScanner.givenLength;
}

std::size_t getScanReadPosition()
{
    return gScanner.readPosition;
}

bool scanStreamWasCut()
{
    return gScanner.cut;
}

bool scanReportedError()
{
    return gScanner.reportedError;
}

void setScanTypeResolver(ScanTypeResolver resolver)
{
    gScanner.typeResolver = resolver;
}

// ---------------------------------------------------------------------------
// Escapes

bool collapseEscapes(char* text)
{
    const char* reason = nullptr;
    return collapseEscapes(text, reason);
}

// Resolves escapes in place; no escape writes more bytes than it reads, so out never overtakes in.
// On failure it returns false with reason set, and text is left partly converted. On success
// reason is not touched. An unknown escape gives the character after the backslash.
bool collapseEscapes(char* text, const char*& reason)
{
    // Colour codes \c0 to \c9; byte 1 at the very start is written as 2, 1.
    static const char kColourCodes[10] = {1, 2, 3, 4, 5, 6, 7, 11, 12, 14};
    // The codes in the table above skip 8, 9, 10 and 13, which are backspace, tab, line feed and
    // carriage return.
    char* out = text;
    for (const char* in = text; *in;)
    {
        if (*in != '\\')
        {
            *out++ = *in++;
            continue;
        }
        const char kind = in[1];
        switch (kind)
        {
        case 'x':
        {
            const int high = static_cast<unsigned char>(in[2]);
            // Reads the second digit only if the first is not the terminator, so a text ending in
            // "\x" is not read past its end.
            const int low = high ? static_cast<unsigned char>(in[3]) : 0;
            if (!isHexDigit(high) || !isHexDigit(low))
            {
                reason = "malformed escape in a string: \\x takes two hexadecimal digits";
                return false;
            }
            // "\x41" gives 4 * 16 + 1 = 65, the letter A.
            const int value = hexValue(high) * 16 + hexValue(low);
            if (value == 0)
            {
                reason = "\\x00 in a string: a text cannot hold a zero byte";
                return false;
            }
            *out++ = static_cast<char>(value);
            in += 4;
            break;
        }
        case 'c':
        {
            const char code = in[2];
            char value;
            if (code >= '0' && code <= '9')
                value = kColourCodes[code - '0'];
            else if (code == 'r')
                value = 15;
            else if (code == 'p')
                value = 16;
            else if (code == 'o')
                value = 17;
            else
            {
                reason = "malformed escape in a string: \\c takes a digit, r, p or o";
                return false;
            }
            // Applies only to the first byte written: "\c0" at the start gives 2, 1, and later in
            // the text just 1.
            if (value == 1 && out == text)
            {
                // Two bytes out for three in: the text never outgrows itself.
                *out++ = 2;
            }
            *out++ = value;
            in += 3;
            break;
        }
        case 'n':
            *out++ = '\n';
            in += 2;
            break;
        case 'r':
            *out++ = '\r';
            in += 2;
            break;
        case 't':
            *out++ = '\t';
            in += 2;
            break;
        case '\0':
            // A lone backslash at the end stays as it is.
            *out++ = '\\';
            // Moves on by one only; a step of two would jump over the terminator and the loop
            // would run on.
            ++in;
            break;
        default:
            *out++ = kind;
            in += 2;
            break;
        }
    }
    *out = '\0';
    return true;
}

// Writes source with its special bytes as escapes that collapseEscapes can read. The destination
// is not bounds-checked here: a byte can become four characters, so it needs up to 4 *
// strlen(source) + 1 bytes and must not overlap source.
void expandEscapes(char* destination, const char* source)
{
    static const char kDigits[] = "0123456789ABCDEF";
    char* out = destination;
    // Read as unsigned, so bytes from 128 up are not taken for control codes below 32 and are
    // copied unchanged.
    for (const unsigned char* in = reinterpret_cast<const unsigned char*>(source); *in; ++in)
    {
        const unsigned char c = *in;
        int colour = -1;
        switch (c)
        {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            // Inverse of the colour table in collapseEscapes, so the two must change together:
            // byte 3 gives "\c2" and byte 11 gives "\c7".
            colour = c - 1;
            break;
        case 11:
            colour = 7;
            break;
        case 12:
            colour = 8;
            break;
        case 14:
            colour = 9;
            break;
        default:
            break;
        }
        if (c == '"' || c == '\'' || c == '\\')
        {
            *out++ = '\\';
            *out++ = static_cast<char>(c);
        }
        else if (c == '\t' || c == '\n' || c == '\r')
        {
            *out++ = '\\';
            *out++ = c == '\t' ? 't' : c == '\n' ? 'n' : 'r';
        }
        else if (colour >= 0)
        {
            *out++ = '\\';
            *out++ = 'c';
            *out++ = static_cast<char>('0' + colour);
        }
        else if (c == 15)
        {
            *out++ = '\\';
            *out++ = 'c';
            *out++ = 'r';
        }
        else if (c < 32)
        {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = kDigits[c >> 4];
            *out++ = kDigits[c & 15];
        }
        else
            *out++ = static_cast<char>(c);
    }
    *out = '\0';
}
