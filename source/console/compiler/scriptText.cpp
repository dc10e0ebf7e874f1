// Quoting of values and checking of names pasted into script text.
#include "console/compiler/scriptText.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace Con
{
String escapeScriptString(const char* text)
{
    if (!text || !*text)
        return String();
    // Every control character leaves as a hexadecimal escape: the colour
    // escapes the lexer also knows do not read back to the same bytes.
    static const char kDigits[] = "0123456789ABCDEF";
    std::vector<char> buffer;
    buffer.reserve(std::strlen(text) * 4 + 1);
    for (const unsigned char* in = reinterpret_cast<const unsigned char*>(text); *in; ++in)
    {
        const unsigned char c = *in;
        if (c == '"' || c == '\\' || c == '\'')
        {
            buffer.push_back('\\');
            buffer.push_back(static_cast<char>(c));
        }
        else if (c == '\t' || c == '\n' || c == '\r')
        {
            buffer.push_back('\\');
            buffer.push_back(c == '\t' ? 't' : c == '\n' ? 'n' : 'r');
        }
        else if (c < 32)
        {
            buffer.push_back('\\');
            buffer.push_back('x');
            buffer.push_back(kDigits[c >> 4]);
            buffer.push_back(kDigits[c & 15]);
        }
        else
            buffer.push_back(static_cast<char>(c));
    }
    buffer.push_back('\0');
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
