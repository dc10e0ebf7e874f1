// Video modes travel as text through preferences and script, so reading one
// must cope with anything a user typed.
#include "gfx/gfxStructs.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The next token of text at pos, split at any of the separators.
const char* nextVideoModeToken(std::string& text, std::size_t& pos, const char* separators)
{
    pos = text.find_first_not_of(separators, pos);
    if (pos == std::string::npos)
        return nullptr;
    std::size_t end = text.find_first_of(separators, pos);
    if (end == std::string::npos)
        end = text.size();
    else
        text[end] = '\0';
    const char* token = text.c_str() + pos;
    pos = end < text.size() ? end + 1 : end;
    return token;
}

// A decimal integer; 0 when the token is missing or does not fit, so that
// the caller's "positive only" rule leaves the field alone.
long videoModeNumber(const char* token)
{
    if (!token)
        return 0;
    errno = 0;
    const long value = std::strtol(token, nullptr, 10);
    if (errno == ERANGE || value > INT_MAX)
        return 0;
    return value;
}

void storePositive(std::uint32_t& field, const char* token)
{
    if (const long value = videoModeNumber(token); value > 0)
        field = static_cast<std::uint32_t>(value);
}

void storePositive(std::int32_t& field, const char* token)
{
    if (const long value = videoModeNumber(token); value > 0)
        field = static_cast<std::int32_t>(value);
}
} // namespace

String GFXVideoMode::toString() const
{
    return String::format("%d %d %s %d %d %d", resolution.x, resolution.y, fullScreen ? "true" : "false",
                          static_cast<int>(bitDepth), static_cast<int>(refreshRate),
                          static_cast<int>(antialiasLevel));
}

void GFXVideoMode::parseFromString(const char* text)
{
    if (!text)
        return;
    std::string copy(text);
    std::size_t pos = 0;
    storePositive(resolution.x, nextVideoModeToken(copy, pos, " x"));
    storePositive(resolution.y, nextVideoModeToken(copy, pos, " x"));
    if (const char* token = nextVideoModeToken(copy, pos, " "))
        if (strcasecmp(token, "true") == 0 || videoModeNumber(token) != 0)
            fullScreen = true;
    storePositive(bitDepth, nextVideoModeToken(copy, pos, " "));
    storePositive(refreshRate, nextVideoModeToken(copy, pos, " "));
    storePositive(antialiasLevel, nextVideoModeToken(copy, pos, " "));
}
