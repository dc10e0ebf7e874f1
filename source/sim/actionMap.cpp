// The key descriptor parser of the action map.
#include "sim/actionMap.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

namespace
{
struct ModifierWord
{
    const char* word;
    std::uint8_t bits;
};
constexpr ModifierWord kModifierWords[] = {
    {"shift", 0x03}, {"ctrl", 0x0C}, {"alt", 0x30}, {"cmd", 0x30}, {"opt", 0xC0},
};
} // namespace

bool ActionMap::parseKeyDescriptor(const char* text, InputEventSpec& out)
{
    // descriptor -> [word ('-' word)* ' '] key
    if (!text)
        return false;
    std::string copy(text, strnlen(text, 255));
    InputEventSpec spec;
    std::string key = copy;
    if (const std::size_t blank = copy.find(' '); blank != std::string::npos)
    {
        std::size_t start = 0;
        while (start <= blank)
        {
            std::size_t end = copy.find('-', start);
            if (end == std::string::npos || end > blank)
                end = blank;
            const std::string word = copy.substr(start, end - start);
            for (const ModifierWord& modifier : kModifierWords)
                if (strcasecmp(word.c_str(), modifier.word) == 0)
                    spec.modifiers |= modifier.bits;
            start = end + 1;
        }
        key = copy.substr(blank + 1);
    }
    // Named keys come with the input event manager's tables; until then only
    // the letters and digits every layout shares are known.
    if (key.size() != 1)
        return false;
    const unsigned char c = static_cast<unsigned char>(key[0]);
    if (!std::isprint(c))
        return false;
    if (std::isalpha(c))
        spec.keyCode = static_cast<std::uint16_t>(std::tolower(c) - 64);
    else if (std::isdigit(c))
        spec.keyCode = static_cast<std::uint16_t>(c - 25);
    else
        return false;
    spec.eventType = KeyboardKeyEvent;
    out = spec;
    return true;
}
