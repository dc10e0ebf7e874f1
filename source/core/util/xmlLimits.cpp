// The bounded pre-scan of XML text.
#include "core/util/xmlLimits.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace XmlLimits
{
Verdict check(const char* text, std::uint32_t maxDepth)
{
    std::uint32_t depth = 0;
    const char* p = text;
    // The text's end is found once: a checked build's strstr measures the
    // whole rest of the text at every call, once per tag and comment.
    const char* const textEnd = text + std::strlen(text);
    auto skipPast = [&p, textEnd](std::string_view end)
    {
        const std::size_t found = std::string_view(p, std::size_t(textEnd - p)).find(end);
        p = found == std::string_view::npos ? textEnd : p + found + end.size();
    };
    while (*p)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        if (std::strncmp(p, "<!--", 4) == 0)
        {
            p += 4;
            skipPast("-->");
            continue;
        }
        if (std::strncmp(p, "<![CDATA[", 9) == 0)
        {
            p += 9;
            skipPast("]]>");
            continue;
        }
        const unsigned char next = static_cast<unsigned char>(p[1]);
        const bool elementStart = next >= 127 || next == '_' || std::isalpha(next);
        if (!elementStart)
        {
            // End tags, declarations and unknown tags end at their first '>'.
            if (next == '/' && depth > 0)
                --depth;
            ++p;
            skipPast(">");
            continue;
        }
        // An element's start tag: quoted values may hold '>' and "/>"; every
        // '=' outside them may start an attribute.
        ++p;
        bool closed = false;
        std::uint32_t attributes = 0;
        while (*p && !closed)
        {
            if (*p == '"' || *p == '\'')
            {
                const char* end = std::strchr(p + 1, *p);
                p = end ? end + 1 : p + std::strlen(p);
            }
            else if (*p == '=')
            {
                if (++attributes > MaxAttributesPerElement)
                    return Verdict::TooManyAttributes;
                ++p;
            }
            else if (*p == '/' && p[1] == '>')
            {
                p += 2;
                closed = true;
            }
            else if (*p == '>')
            {
                ++p;
                closed = true;
                if (++depth > maxDepth)
                    return Verdict::TooDeep;
            }
            else
                ++p;
        }
    }
    return Verdict::Within;
}

const char* describe(Verdict verdict)
{
    switch (verdict)
    {
    case Verdict::TooDeep:
        return "Elements are nested too deeply.";
    case Verdict::TooManyAttributes:
        return "An element has too many attributes.";
    case Verdict::Within:
        break;
    }
    return "";
}
} // namespace XmlLimits
