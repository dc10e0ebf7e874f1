/*
 * Rewrites shader source as plain text, using small scanners instead of a parser. The helpers at
 * the top step over comments and literals, compare words and find a function's body; the functions
 * in HlslText use them to move uniform parameters to file scope, rename a semantic and collect
 * register assignments. hoistUniformParameters edits the parameter list first, then hands the
 * original parameters to copyAssignedUniforms, which edits the body. Edits happen in the caller's
 * string, so a position found earlier stays good only if it lies before the edited place.
 */
#include "shim/d3dx9/d3dxHlslText.h"

#include <cctype>
#include <vector>

namespace
{
// Digits count too, so 10f is read as one word and its f is not taken for a name. The cast matters
// because isalnum is undefined for negative char values.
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
        // i stops on the newline, not past it, or at the end of the text when no newline follows.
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
        // A backslash takes the next character with it, so an escaped quote does not end the
        // literal. A newline does end it, which keeps a stray quote from swallowing the rest of
        // the text. The step of two can overshoot the end, hence the min.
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
    // Walks back to the first character that decides: in "x = a ? b : c" that is the '?', in
    // "(float4 p : POSITION" it is the '('.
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
    // Both must end together, so "POSITION" does not equal "POSITION0".
    return i == a.size() && !b[i];
}
} // namespace

namespace
{
// The body of the function whose parameter list starts after from: the
// positions of its '{' and matching '}'; false when there is none.
bool functionBody(const std::string& text, std::size_t from, std::size_t& open, std::size_t& close)
{
    // With no ')' the inner find gives npos, and searching from there gives npos again, which the
    // next test catches.
    open = text.find('{', text.find(')', from));
    if (open == std::string::npos)
        return false;
    int depth = 0;
    for (std::size_t i = open; i < text.size();)
    {
        // Braces in comments and literals must not count. In "{ if (a) { b; } }" the first '}'
        // brings depth from 2 to 1 and the second to 0, which is the match.
        if (skipNonCode(text, i))
            continue;
        if (text[i] == '{')
            ++depth;
        else if (text[i] == '}' && --depth == 0)
        {
            close = i;
            return true;
        }
        ++i;
    }
    return false;
}

// The places in [begin, end) where name stands as a name of its own, not
// as a member after '.'.
std::vector<std::size_t> nameUses(const std::string& text, std::size_t begin, std::size_t end,
                                  const std::string& name)
{
    std::vector<std::size_t> uses;
    for (std::size_t i = begin; i < end;)
    {
        if (skipNonCode(text, i))
            continue;
        if (!isNameChar(text[i]))
        {
            ++i;
            continue;
        }
        // Takes the whole word before comparing, so "tint" is not found inside "tint2".
        std::size_t stop = i;
        while (stop < end && isNameChar(text[stop]))
            ++stop;
        // Looks back over whitespace, so "v . tint" is seen as a member as well.
        std::size_t before = i;
        while (before > begin && std::isspace(static_cast<unsigned char>(text[before - 1])))
            --before;
        const bool member = before > begin && text[before - 1] == '.';
        if (!member && stop - i == name.size() && text.compare(i, name.size(), name) == 0)
            uses.push_back(i);
        i = stop;
    }
    return uses;
}

// True when the use of a name at use is assigned to: "n = ", "n.x *= " ...
bool isAssigned(const std::string& text, std::size_t use, std::size_t nameLength)
{
    // For "tint.rgb *= 2" this passes ".rgb", the space and the '*', then finds a single '='. In
    // "tint == x" the second '=' rules it out.
    std::size_t i = use + nameLength;
    if (i < text.size() && text[i] == '.')
        while (++i < text.size() && isNameChar(text[i]))
        {
        }
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && std::string("+-*/").find(text[i]) != std::string::npos)
        ++i;
    return i + 1 < text.size() && text[i] == '=' && text[i + 1] != '=';
}
} // namespace

namespace HlslText
{
void copyAssignedUniforms(std::string& text, std::size_t functionAt, const std::vector<std::string>& params)
{
    for (const std::string& param : params)
    {
        // "uniform <type> <name> : register(...)"; arrays are never assigned whole.
        const std::string t = trimmed(param);
        if (t.compare(0, 7, "uniform") != 0 || t.find('[') != std::string::npos)
            continue;
        std::vector<std::string> words;
        std::string word;
        // The extra step at t.size() stores a last word that nothing follows. Stopping at ':'
        // keeps the register out: "uniform float4 tint : register(c3)" gives "float4" and "tint".
        for (std::size_t i = 7; i <= t.size(); ++i)
        {
            if (i < t.size() && isNameChar(t[i]))
                word += t[i];
            else if (!word.empty())
            {
                words.push_back(word);
                word.clear();
            }
            if (i < t.size() && t[i] == ':')
                break;
        }
        // At least a type and a name are needed; the last word is the name and those before it
        // form the type.
        if (words.size() < 2)
            continue;
        const std::string& name = words.back();
        // Found afresh for each parameter, because the edits for the one before may have moved the
        // closing brace.
        std::size_t open = 0, close = 0;
        if (!functionBody(text, functionAt, open, close))
            return;
        const std::vector<std::size_t> uses = nameUses(text, open, close, name);
        bool assigned = false;
        for (std::size_t use : uses)
            assigned = assigned || isAssigned(text, use, name.size());
        if (!assigned)
            continue;
        // The body works on a copy; the global keeps the constant's name.
        const std::string copy = "q_copy_" + name;
        // Going from the last use to the first keeps the remaining positions valid, since the
        // copy's name is longer. Every use lies after open, so open still holds for the insertion
        // below.
        for (std::size_t k = uses.size(); k-- > 0;)
            text.replace(uses[k], name.size(), copy);
        std::string type;
        for (std::size_t w = 0; w + 1 < words.size(); ++w)
            type += (type.empty() ? "" : " ") + words[w];
        // For tint this adds " float4 q_copy_tint = tint;" behind the '{'. Coming after the
        // renaming, its right side still names the global.
        text.insert(open + 1, " " + type + " " + copy + " = " + name + ";");
    }
}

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
            // Jumps over the whole word, so "main" is not matched at the end of "domain".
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
        // Nesting keeps "register(vs, c3)" in one parameter; only a ')' at nesting 0 closes the
        // list.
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
        // The character after "uniform" must end the word, so a type called uniformScale is not
        // hoisted.
        if (t.compare(0, 7, "uniform") == 0 && t.size() > 7 && !isNameChar(t[7]))
        {
            // Newlines become spaces because the declaration is inserted into a single line.
            for (char c : t)
                hoisted += c == '\n' ? ' ' : c;
            hoisted += "; ";
        }
        else if (!t.empty())
            kept += (kept.empty() ? "" : ", ") + t;
    }
    // Having nothing to move is still success: the function was found, and the text stays as it
    // was.
    if (hoisted.empty())
        return true;
    // Trimming and hoisting drop line breaks from the list, so its newlines are counted and put
    // back before the ')'. "(float4 p,\n uniform float4 c)" becomes "(float4 p\n)".
    std::size_t newlines = 0;
    for (std::size_t i = open; i < close; ++i)
        newlines += text[i] == '\n';
    text.replace(open + 1, close - open - 1, kept + std::string(newlines, '\n'));

    // The declarations go at the start of the line that holds the token before
    // the name (the return type), so no line moves.
    std::size_t lineStart = nameAt;
    // Stepping over whitespace first matters when the return type stands on the line above the
    // name; the insertion then goes before the type, not between the two.
    while (lineStart > 0 && std::isspace(static_cast<unsigned char>(text[lineStart - 1])))
        --lineStart;
    while (lineStart > 0 && text[lineStart - 1] != '\n')
        --lineStart;
    text.insert(lineStart, hoisted);
    // The function has moved by the length of the inserted text. The original params are passed
    // because the list in the text no longer holds the uniform ones.
    copyAssignedUniforms(text, lineStart + hoisted.size(), params);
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
        // Only index 0 is renamed; POSITION1 stays as written.
        if ((equalsNoCase(word, "POSITION") || equalsNoCase(word, "POSITION0")) && !inConditional(text, i))
        {
            text.replace(b, e - b, "SV_Position");
            // "SV_Position" has 11 characters, so the scan resumes right behind the new word.
            e = b + 11;
        }
        // Moves at least one character even when no word follows the colon, so the loop ends.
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
        // i steps past the colon here, so every continue below resumes the scan right behind it.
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
        // Drops a leading profile: "ps, b3" leaves " b3", which trims to set 'b' and index 3.
        if (const std::size_t comma = reg.rfind(','); comma != std::string::npos)
            reg.erase(0, comma + 1);
        reg = trimmed(reg);
        // Accepts a letter with one to six digits, so "c12" passes and "c" does not. The limit
        // keeps the index at or below 999999, well inside an unsigned.
        if (reg.size() < 2 || reg.size() > kMaxDigits + 1 ||
            !std::isalpha(static_cast<unsigned char>(reg[0])))
            continue;
        DeclaredRegister r;
        r.set = static_cast<char>(std::tolower(static_cast<unsigned char>(reg[0])));
        bool digits = true;
        for (std::size_t k = 1; k < reg.size(); ++k)
        {
            // A character that is no digit spoils the sum, but the digits flag then discards the
            // whole entry.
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
            // For "bool flags[4] : register(b2)" this steps back from the ']' to the '[', leaving
            // n at the end of "flags".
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
        // A name that appears again replaces its earlier entry.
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
    // Runs after the upper-casing, so "sv_target" also loses its prefix and ends as "TARGET0".
    if (s.compare(0, 3, "SV_") == 0)
        s.erase(0, 3);
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s.back())))
        s += '0';
    return s;
}

std::string offsetSemantic(const std::string& normalized, unsigned offset)
{
    if (offset == 0)
        return normalized;
    std::size_t digits = normalized.size();
    // Finds where the trailing digits begin. Without any, the index counts as 0, so "COLOR" with
    // offset 2 gives "COLOR2".
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(normalized[digits - 1])))
        --digits;
    // An index too long for a number stays as it is.
    if (normalized.size() - digits > 9)
        return normalized;
    // Nine digits at most fit even a 32-bit unsigned long. Leading zeros are lost: "TEXCOORD09"
    // moved by 1 gives "TEXCOORD10".
    unsigned long index = 0;
    for (std::size_t i = digits; i < normalized.size(); ++i)
        index = index * 10 + static_cast<unsigned long>(normalized[i] - '0');
    return normalized.substr(0, digits) + std::to_string(index + offset);
}
} // namespace HlslText
