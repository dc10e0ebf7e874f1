// Script functions on lists kept in plain text: words (separated by space,
// tab or newline), fields (tab or newline) and records (newline), plus
// firstWord, restWords and the tokenizer nextToken.
//
// Every separator byte ends a unit; runs of separators are not merged. One
// unit (get, firstWord) passes through the shared 2,048-byte unit buffer and
// is cut to 2,047 bytes; ranges and whole texts (set, remove) are built whole,
// since a script writes them back over its text (`%t = setWord(%t, ...)`) and
// a cut would lose the rest of it. Results are returned in the console's
// scratch buffer. Main thread only.
#include <cstdint>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "core/strings/stringFunctions.h"

namespace
{
constexpr const char* kWordSeparators = " \t\n";
constexpr const char* kFieldSeparators = "\t\n";
constexpr const char* kRecordSeparators = "\n";

// An endIndex this large reaches past the end of any text.
constexpr std::int32_t kToTheEnd = 1000000;
constexpr std::uint32_t kTokenBufferSize = 4096;

std::int32_t wordArgInt(ScriptValueRef* argv, std::int32_t argc, std::int32_t index, std::int32_t fallback)
{
    return index < argc ? static_cast<std::int32_t>(argv[index].getInt()) : fallback;
}

// The result of the last unit function, kept between calls so that its
// capacity is reused; main thread only, like the scratch buffer it is copied to.
std::string& unitResult()
{
    static std::string result;
    return result;
}

const char* getUnitImpl(const char* text, std::int32_t index, const char* separators)
{
    if (index < 0)
        return "";
    return Con::copyToScratchText(getUnit(text, static_cast<std::uint32_t>(index), separators));
}

const char* getUnitsImpl(const char* text, std::int32_t startIndex, std::int32_t endIndex,
                         const char* separators)
{
    if (endIndex < 0)
        endIndex = kToTheEnd;
    if (startIndex < 0 || startIndex > endIndex)
        return "";
    getUnits(unitResult(), text, static_cast<std::uint32_t>(startIndex), static_cast<std::uint32_t>(endIndex),
             separators);
    return Con::copyToScratchText(unitResult().c_str());
}

const char* setUnitImpl(const char* text, std::int32_t index, const char* replacement, const char* separators)
{
    // A negative index would ask for billions of filler units: the text stays as it is.
    if (index < 0)
        return Con::copyToScratchText(text);
    // An index far past the end pads at most a million separators, so that no
    // call asks for a huge allocation; the replacement then follows them.
    const std::uint32_t limit = countUnits(text, separators) + static_cast<std::uint32_t>(kToTheEnd);
    const std::uint32_t unit =
        static_cast<std::uint32_t>(index) < limit ? static_cast<std::uint32_t>(index) : limit;
    replaceUnit(unitResult(), text, unit, replacement, separators);
    return Con::copyToScratchText(unitResult().c_str());
}

const char* removeUnitImpl(const char* text, std::int32_t index, const char* separators)
{
    if (index < 0)
        return Con::copyToScratchText(text);
    removeUnit(unitResult(), text, static_cast<std::uint32_t>(index), separators);
    return Con::copyToScratchText(unitResult().c_str());
}

std::int32_t countUnitsImpl(const char* text, const char* separators)
{
    return static_cast<std::int32_t>(countUnits(text, separators));
}

bool isWordSeparator(char c)
{
    return c != '\0' && std::strchr(kWordSeparators, c) != nullptr;
}

const char* firstWordImpl(const char* text)
{
    std::size_t length = 0;
    while (text[length] && !isWordSeparator(text[length]))
        ++length;
    if (length > UnitBufferSize - 1)
        length = UnitBufferSize - 1;
    char* out = gScriptStringStack.reserveScratch(static_cast<std::uint32_t>(length + 1));
    if (!out)
        return "";
    std::memmove(out, text, length);
    out[length] = '\0';
    return out;
}

const char* restWordsImpl(const char* text)
{
    const char* p = text;
    while (*p && !isWordSeparator(*p))
        ++p;
    return *p ? Con::copyToScratchText(p + 1) : "";
}

bool isDelimiter(char c, const char* delim)
{
    return c != '\0' && std::strchr(delim, c) != nullptr;
}

// Hands the next token of str to the variable named token and returns the
// rest. Inputs of 4,096 bytes or more are taken up to their first 4,095,
// with a warning.
const char* nextTokenImpl(const char* str, const char* token, const char* delim)
{
    static char buffer[kTokenBufferSize];
    std::size_t length = std::strlen(str);
    if (length > kTokenBufferSize - 1)
    {
        Con::warnLine("nextToken - the text is longer than %u characters; the rest is not read",
                      kTokenBufferSize - 1);
        length = kTokenBufferSize - 1;
    }
    std::memmove(buffer, str, length);
    buffer[length] = '\0';
    if (buffer[0] == '\0')
        return "";

    char* p = buffer;
    while (isDelimiter(*p, delim))
        ++p;
    char* tokenStart = p;
    while (*p && !isDelimiter(*p, delim))
        ++p;
    if (*p)
        *p++ = '\0';

    const std::uint32_t depth = gEvalState.getStackDepth();
    VariableTable* frame = depth > 0 ? gEvalState.getFrame(depth - 1) : nullptr;
    if (frame && frame->mFunctionName)
        Con::setLocalVariable(token, tokenStart);
    else
        Con::setVariableText(token, tokenStart);

    while (isDelimiter(*p, delim))
        ++p;
    return Con::copyToScratchText(p);
}

// Each unit function only reads its arguments and makes its result anew.
const ConsoleFunctionHeader kGetUnit = readingHeader("const char*", "( const char* text, S32 index )");
const ConsoleFunctionHeader kGetUnits =
    readingHeader("const char*", "( const char* text, S32 startIndex, S32 endIndex )", "( -1 )");
const ConsoleFunctionHeader kSetUnit =
    readingHeader("const char*", "( const char* text, S32 index, const char* replacement )");
const ConsoleFunctionHeader kCountUnits = readingHeader("S32", "( const char* text )");
const ConsoleFunctionHeader kOneWordText = readingHeader("const char*", "( const char* text )");
const ConsoleFunctionHeader kNextToken{"const char*",
                                       "( const char* str1, const char* token, const char* delim)", ""};
} // namespace

// ---- Words ------------------------------------------------------------------------

ConsoleFunction(getWord, const char*, 3, 3, "( text, index ) Word index of text, \"\" when there is none.",
                false, &kGetUnit)
{
    return getUnitImpl(argv[1].getText(), wordArgInt(argv, argc, 2, 0), kWordSeparators);
}

ConsoleFunction(
    getWords, const char*, 3, 4,
    "( text, startIndex, endIndex ) Words startIndex to endIndex (-1: to the end) with their separators.",
    false, &kGetUnits)
{
    return getUnitsImpl(argv[1].getText(), wordArgInt(argv, argc, 2, 0), wordArgInt(argv, argc, 3, -1),
                        kWordSeparators);
}

ConsoleFunction(setWord, const char*, 4, 4, "( text, index, replacement ) text with word index replaced.",
                false, &kSetUnit)
{
    return setUnitImpl(argv[1].getText(), wordArgInt(argv, argc, 2, 0), argv[3].getText(), kWordSeparators);
}

ConsoleFunction(removeWord, const char*, 3, 3, "( text, index ) text without word index.", false, &kGetUnit)
{
    return removeUnitImpl(argv[1].getText(), wordArgInt(argv, argc, 2, 0), kWordSeparators);
}

ConsoleFunction(getWordCount, std::int32_t, 2, 2, "( text ) The number of words of text.", false,
                &kCountUnits)
{
    return countUnitsImpl(argv[1].getText(), kWordSeparators);
}

// ---- Fields -----------------------------------------------------------------------

ConsoleFunction(getField, const char*, 3, 3, "( text, index ) Field index of text, \"\" when there is none.",
                false, &kGetUnit)
{
    return getUnitImpl(argv[1].getText(), wordArgInt(argv, argc, 2, 0), kFieldSeparators);
}

ConsoleFunction(
    getFields, const char*, 3, 4,
    "( text, startIndex, endIndex ) Fields startIndex to endIndex (-1: to the end) with their separators.",
    false, &kGetUnits)
{
    return getUnitsImpl(argv[1].getText(), wordArgInt(argv, argc, 2, 0), wordArgInt(argv, argc, 3, -1),
                        kFieldSeparators);
}

ConsoleFunction(setField, const char*, 4, 4, "( text, index, replacement ) text with field index replaced.",
                false, &kSetUnit)
{
    return setUnitImpl(argv[1].getText(), wordArgInt(argv, argc, 2, 0), argv[3].getText(), kFieldSeparators);
}

ConsoleFunction(removeField, const char*, 3, 3, "( text, index ) text without field index.", false, &kGetUnit)
{
    return removeUnitImpl(argv[1].getText(), wordArgInt(argv, argc, 2, 0), kFieldSeparators);
}

ConsoleFunction(getFieldCount, std::int32_t, 2, 2, "( text ) The number of fields of text.", false,
                &kCountUnits)
{
    return countUnitsImpl(argv[1].getText(), kFieldSeparators);
}

// ---- Records ----------------------------------------------------------------------

ConsoleFunction(getRecord, const char*, 3, 3,
                "( text, index ) Record index of text, \"\" when there is none.", false, &kGetUnit)
{
    return getUnitImpl(argv[1].getText(), wordArgInt(argv, argc, 2, 0), kRecordSeparators);
}

ConsoleFunction(getRecords, const char*, 3, 4,
                "( text, startIndex, endIndex ) Records startIndex to endIndex (-1: to the end) with their "
                "separators.",
                false, &kGetUnits)
{
    return getUnitsImpl(argv[1].getText(), wordArgInt(argv, argc, 2, 0), wordArgInt(argv, argc, 3, -1),
                        kRecordSeparators);
}

ConsoleFunction(setRecord, const char*, 4, 4, "( text, index, replacement ) text with record index replaced.",
                false, &kSetUnit)
{
    return setUnitImpl(argv[1].getText(), wordArgInt(argv, argc, 2, 0), argv[3].getText(), kRecordSeparators);
}

ConsoleFunction(removeRecord, const char*, 3, 3, "( text, index ) text without record index.", false,
                &kGetUnit)
{
    return removeUnitImpl(argv[1].getText(), wordArgInt(argv, argc, 2, 0), kRecordSeparators);
}

ConsoleFunction(getRecordCount, std::int32_t, 2, 2, "( text ) The number of records of text.", false,
                &kCountUnits)
{
    return countUnitsImpl(argv[1].getText(), kRecordSeparators);
}

// ---- First word, rest and tokens -------------------------------------------------------

ConsoleFunction(firstWord, const char*, 2, 2, "( text ) The text up to its first word separator.", false,
                &kOneWordText)
{
    return firstWordImpl(argv[1].getText());
}

ConsoleFunction(restWords, const char*, 2, 2, "( text ) The text after its first word separator.", false,
                &kOneWordText)
{
    return restWordsImpl(argv[1].getText());
}

ConsoleFunction(
    nextToken, const char*, 4, 4,
    "( str1, token, delim ) Sets the variable named token to the first token of str1 and returns the "
    "rest.",
    false, &kNextToken)
{
    return nextTokenImpl(argv[1].getText(), argv[2].getText(), argv[3].getText());
}
