#include "gui/controls/guiMLTextCtrl.h"

#include <cstring>
#include <strings.h>

namespace
{
bool isFieldEnd(char c)
{
    return c == '\0' || c == '\n' || c == ':' || c == '>';
}

/// A field of at least one character from at, ending at the delimiter
/// wanted; the position after the delimiter, or null.
const char* readField(const char* at, char delimiter, std::size_t exactLength = 0)
{
    const char* end = at;
    while (!isFieldEnd(*end))
        ++end;
    const std::size_t length = static_cast<std::size_t>(end - at);
    if (length == 0 || *end != delimiter || (exactLength != 0 && length != exactLength))
        return nullptr;
    return end + 1;
}

/// "name>" with a name of at least one character that has no ':' or
/// newline and ends only at '>'; the position after '>', or null.
const char* readClosedName(const char* at)
{
    const char* end = at;
    while (*end != '\0' && *end != '>' && *end != ':' && *end != '\n')
        ++end;
    return end != at && *end == '>' ? end + 1 : nullptr;
}

/// "x,x,...>" with every item non-empty; the position after '>', or null.
const char* readTabStops(const char* at)
{
    for (;;)
    {
        const char* end = at;
        while (!isFieldEnd(*end) && *end != ',')
            ++end;
        if (end == at)
            return nullptr;
        if (*end == '>')
            return end + 1;
        if (*end != ',')
            return nullptr;
        at = end + 1;
    }
}

/// The end of the well-formed tag after '<' at body, or null when the text
/// there starts no tag that stripping removes.
const char* strippedTagEnd(const char* body)
{
    static const char* const kWholeTags[] = {"spush>",      "spop>",        "sbreak>", "just:left>",
                                             "just:right>", "just:center>", "/a>",     "/clip>"};
    for (const char* tag : kWholeTags)
        if (strncasecmp(body, tag, std::strlen(tag)) == 0)
            return body + std::strlen(tag);

    const auto keyword = [body](const char* name) { return strncasecmp(body, name, std::strlen(name)) == 0; };
    if (keyword("font:"))
    {
        const char* size = readField(body + 5, ':');
        return size ? readField(size, '>') : nullptr;
    }
    if (keyword("color:"))
        return readField(body + 6, '>', 6);
    if (keyword("bitmap:"))
        return readClosedName(body + 7);
    if (keyword("a:"))
        return readClosedName(body + 2);
    if (keyword("tab:"))
        return readTabStops(body + 4);
    static const char* const kOneFieldTags[] = {
        "tag:", "lmargin%:", "lmargin:", "rmargin%:", "rmargin:", "clip:", "div:"};
    for (const char* tag : kOneFieldTags)
        if (keyword(tag))
            return readField(body + std::strlen(tag), '>');
    return nullptr;
}

/// Drops a UTF-8 sequence that the length limit left incomplete at the end.
void trimPartialSequence(std::string& text)
{
    std::size_t start = text.size();
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return;
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    if (lead < 0xC0)
        return;
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (text.size() - (start - 1) < length)
        text.resize(start - 1);
}
} // namespace

std::string GuiMLTextCtrl::stripControlChars(const char* text)
{
    std::string result;
    if (!text)
        return result;
    const char* at = text;
    while (*at != '\0' && result.size() < MaxStrippedBytes)
    {
        const auto c = static_cast<unsigned char>(*at);
        if (c < 32)
        {
            ++at;
            continue;
        }
        if (c == '<')
            if (const char* end = strippedTagEnd(at + 1))
            {
                at = end;
                continue;
            }
        // A run: this character and everything up to the next tag or control.
        do
        {
            result.push_back(*at++);
        } while (*at != '\0' && *at != '<' && static_cast<unsigned char>(*at) >= 32 &&
                 result.size() < MaxStrippedBytes);
    }
    if (result.size() == MaxStrippedBytes && *at != '\0')
        trimPartialSequence(result);
    return result;
}
