// Names in fixed buffers (techniques, factions, parties): cut to fit,
// so a long name never overruns and still finds itself again.
#pragma once

#include <cstddef>
#include <cstring>

namespace fixedName
{
/// Copies name (null reads as empty) into buffer, cut to size - 1 characters.
template <std::size_t Size>
void copyName(char (&buffer)[Size], const char* name)
{
    const std::size_t length = name ? strnlen(name, Size - 1) : 0;
    if (length)
        std::memcpy(buffer, name, length);
    buffer[length] = '\0';
}

/// Whether the stored name equals name as it would be stored.
template <std::size_t Size>
bool sameName(const char (&stored)[Size], const char* name)
{
    char cut[Size];
    copyName(cut, name);
    return std::strcmp(stored, cut) == 0;
}
} // namespace fixedName
