#include "shim/d3dx9/d3dxHlslText.h"

#include <cctype>
#include <vector>

namespace
{
bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Skips a comment, string or character literal starting at i; true when one
// was skipped (i then points past it).
bool skipNonCode(const std::string& text, std::size_t& i)
{
    if (text.compare(i, 2, "//") == 0)
    {
        const std::size_t end = text.find('\n', i);
        i = end == std::string::npos ? text.size() : end;
        return true;
    }
    if (text.compare(i, 2, "/*") == 0)
    {
        const std::size_t end = text.find("*/", i + 2);
        i = end == std::string::npos ? text.size() : end + 2;
        return true;
    }
    if (text[i] == '"' || text[i] == '\'')
    {
        const char quote = text[i++];
        while (i < text.size() && text[i] != quote && text[i] != '\n')
            i += text[i] == '\\' ? 2 : 1;
        i = std::min(i + 1, text.size());
        return true;
    }
    return false;
}

// True when the ':' at colon ends a conditional expression ("a ? b : c")
// rather than starting a semantic.
bool inConditional(const std::string& text, std::size_t colon)
{
    for (std::size_t i = colon; i-- > 0;)
    {
        const char c = text[i];
        if (c == '?')
            return true;
        if (c == ';' || c == '{' || c == '}' || c == '(' || c == ',')
            return false;
    }
    return false;
}

std::string trimmed(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

bool equalsNoCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}
} // namespace

namespace HlslText
{
bool hoistUniformParameters(std::string& text, const std::string& functionName)
{
    // The entry function: its name at brace depth 0, followed by '('.
    int depth = 0;
    std::size_t nameAt = std::string::npos;
    for (std::size_t i = 0; i < text.size();)
    {
        if (skipNonCode(text, i))
            continue;
        const char c = text[i];
        if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
        if (isNameChar(c))
        {
            std::size_t end = i;
            while (end < text.size() && isNameChar(text[end]))
                ++end;
            if (depth == 0 && text.compare(i, end - i, functionName) == 0 && end - i == functionName.size())
            {
                std::size_t j = end;
                while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j])))
                    ++j;
                if (j < text.size() && text[j] == '(')
                {
                    nameAt = i;
                    break;
                }
            }
            i = end;
            continue;
        }
        ++i;
    }
    if (nameAt == std::string::npos)
        return false;

    // The parameter list, split at commas outside brackets.
    const std::size_t open = text.find('(', nameAt);
    std::vector<std::string> params;
    std::string current;
    int parens = 0;
    std::size_t close = std::string::npos;
    for (std::size_t i = open + 1; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '(' || c == '[')
            ++parens;
        else if ((c == ')' || c == ']') && parens > 0)
            --parens;
        else if (c == ')')
        {
            close = i;
            break;
        }
        if (c == ',' && parens == 0)
        {
            params.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (close == std::string::npos)
        return false;
    params.push_back(current);

    std::string kept, hoisted;
    for (const std::string& param : params)
    {
        const std::string t = trimmed(param);
        if (t.compare(0, 7, "uniform") == 0 && t.size() > 7 && !isNameChar(t[7]))
        {
            for (char c : t)
                hoisted += c == '\n' ? ' ' : c;
            hoisted += "; ";
        }
        else if (!t.empty())
            kept += (kept.empty() ? "" : ", ") + t;
    }
    if (hoisted.empty())
        return true;
    std::size_t newlines = 0;
    for (std::size_t i = open; i < close; ++i)
        newlines += text[i] == '\n';
    text.replace(open + 1, close - open - 1, kept + std::string(newlines, '\n'));

    // The declarations go at the start of the line that holds the token before
    // the name (the return type), so no line moves.
    std::size_t lineStart = nameAt;
    while (lineStart > 0 && std::isspace(static_cast<unsigned char>(text[lineStart - 1])))
        --lineStart;
    while (lineStart > 0 && text[lineStart - 1] != '\n')
        --lineStart;
    text.insert(lineStart, hoisted);
    return true;
}

void renamePositionSemantic(std::string& text)
{
    for (std::size_t i = 0; i < text.size();)
    {
        if (skipNonCode(text, i))
            continue;
        if (text[i] != ':')
        {
            ++i;
            continue;
        }
        std::size_t b = i + 1;
        while (b < text.size() && (text[b] == ' ' || text[b] == '\t'))
            ++b;
        std::size_t e = b;
        while (e < text.size() && isNameChar(text[e]))
            ++e;
        const std::string word = text.substr(b, e - b);
        if ((equalsNoCase(word, "POSITION") || equalsNoCase(word, "POSITION0")) && !inConditional(text, i))
        {
            text.replace(b, e - b, "SV_Position");
            e = b + 11;
        }
        i = e > i + 1 ? e : i + 1;
    }
}

std::map<std::string, DeclaredRegister> declaredRegisters(const std::string& text)
{
    // declaration -> name ['[' size ']'] ':' "register" '(' [profile ','] letter digits ')'
    constexpr std::size_t kMaxDigits = 6;
    std::map<std::string, DeclaredRegister> out;
    for (std::size_t i = 0; i < text.size();)
    {
        if (skipNonCode(text, i))
            continue;
        if (text[i] != ':' || inConditional(text, i))
        {
            ++i;
            continue;
        }
        const std::size_t colon = i++;
        std::size_t b = colon + 1;
        while (b < text.size() && std::isspace(static_cast<unsigned char>(text[b])))
            ++b;
        std::size_t e = b;
        while (e < text.size() && isNameChar(text[e]))
            ++e;
        if (!equalsNoCase(text.substr(b, e - b), "register"))
            continue;
        const std::size_t open = text.find_first_not_of(" \t\r\n", e);
        if (open == std::string::npos || text[open] != '(')
            continue;
        const std::size_t close = text.find(')', open);
        if (close == std::string::npos)
            continue;
        std::string reg = text.substr(open + 1, close - open - 1);
        if (const std::size_t comma = reg.rfind(','); comma != std::string::npos)
            reg.erase(0, comma + 1);
        reg = trimmed(reg);
        if (reg.size() < 2 || reg.size() > kMaxDigits + 1 ||
            !std::isalpha(static_cast<unsigned char>(reg[0])))
            continue;
        DeclaredRegister r;
        r.set = static_cast<char>(std::tolower(static_cast<unsigned char>(reg[0])));
        bool digits = true;
        for (std::size_t k = 1; k < reg.size(); ++k)
        {
            digits = digits && std::isdigit(static_cast<unsigned char>(reg[k]));
            r.index = r.index * 10 + static_cast<unsigned>(reg[k] - '0');
        }
        if (!digits)
            continue;
        // The name before the colon, past an array size.
        std::size_t n = colon;
        while (n > 0 && std::isspace(static_cast<unsigned char>(text[n - 1])))
            --n;
        if (n > 0 && text[n - 1] == ']')
        {
            const std::size_t bracket = text.rfind('[', n - 1);
            if (bracket == std::string::npos)
                continue;
            n = bracket;
            while (n > 0 && std::isspace(static_cast<unsigned char>(text[n - 1])))
                --n;
        }
        std::size_t nameStart = n;
        while (nameStart > 0 && isNameChar(text[nameStart - 1]))
            --nameStart;
        if (nameStart < n)
            out[text.substr(nameStart, n - nameStart)] = r;
        i = close + 1;
    }
    return out;
}

std::string normalizedSemantic(const std::string& semantic)
{
    std::string s;
    for (char c : semantic)
        s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (s.compare(0, 3, "SV_") == 0)
        s.erase(0, 3);
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s.back())))
        s += '0';
    return s;
}
} // namespace HlslText
