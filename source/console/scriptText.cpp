// Quoting of values and checking of names pasted into script text.
#include "console/scriptText.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "console/scriptLexer.h"

namespace Con
{
String escapeScriptString(const char* text)
{
    if (!text || !*text)
        return String();
    // The lexer's escaper needs room for four characters per input character.
    std::vector<char> buffer(std::strlen(text) * 4 + 1);
    expandEscapes(buffer.data(), text);
    return String(buffer.data());
}

String quoteScriptString(const char* text)
{
    String result("\"");
    result += escapeScriptString(text);
    result += "\"";
    return result;
}

bool isScriptName(const char* text)
{
    if (!text || !*text)
        return false;
    const auto first = static_cast<unsigned char>(text[0]);
    if (!std::isalpha(first) && first != '_')
        return false;
    for (const char* walk = text + 1; *walk; ++walk)
    {
        const auto c = static_cast<unsigned char>(*walk);
        if (!std::isalnum(c) && c != '_')
            return false;
    }
    return true;
}
} // namespace Con
