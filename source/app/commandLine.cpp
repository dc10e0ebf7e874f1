/*
 * Reads two start-up options straight from the argument strings, keeping no state between calls.
 */
#include "app/commandLine.h"

#include <cstring>
#include <strings.h>

namespace CommandLine
{
String userPathFrom(const char* argument)
{
    static constexpr char kOption[] = "-user_path";
    constexpr std::size_t kOptionLength = sizeof(kOption) - 1;
    if (!argument || strncasecmp(argument, kOption, kOptionLength) != 0)
        return String();
    const char* equals = std::strchr(argument, '=');
    if (!equals || std::strchr(equals + 1, '='))
        return String();
    String folder(equals + 1);
    // No folder at all would name the file system's root.
    if (folder.isEmpty())
        return folder;
    // "-user_path=/data" gives "/data/", while "/data/" is kept as it is.
    if (folder.c_str()[folder.length() - 1] != '/')
        folder += "/";
    return folder;
}

bool hasProjectOption(std::int32_t argc, const char* const* argv)
{
    // The count is tested first, so argv[1] and argv[2] are read only when they exist.
    return argc > 2 && argv[1] && argv[2] && strcasecmp(argv[1], "-project") == 0;
}
} // namespace CommandLine
