// The command-line splitter.
#include "platform/platformCommandLine.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstring>

namespace
{
constexpr std::size_t kExecutablePathBytes = 255;

// Bytes from 128 up belong to multi-byte UTF-8 characters; the range test keeps a locale's isspace
// from splitting inside one.
bool isSeparator(unsigned char byte)
{
    return byte < 128 && std::isspace(byte);
}

// The longest prefix of at most limit bytes that ends on a character boundary.
std::string cutUtf8(const char* text, std::size_t limit)
{
    std::size_t length = std::strlen(text);
    if (length <= limit)
        return std::string(text, length);
    length = limit;
    // text[length] is the first byte dropped. While it is a continuation byte the cut would split
    // a character, so the cut moves back: with limit 255 and a two-byte character at 254 and 255,
    // 254 bytes remain.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return std::string(text, length);
}
} // namespace

namespace Platform
{
std::vector<std::string> splitCommandLine(const char* executablePath, const char* commandLine)
{
    std::vector<std::string> arguments;
    arguments.push_back(cutUtf8(executablePath ? executablePath : "", kExecutablePathBytes));
    const char* cursor = commandLine ? commandLine : "";
    while (*cursor)
    {
        while (*cursor && isSeparator(static_cast<unsigned char>(*cursor)))
            ++cursor;
        const char* start = cursor;
        while (*cursor && !isSeparator(static_cast<unsigned char>(*cursor)))
            ++cursor;
        // Trailing blanks leave cursor at start, which adds no argument.
        if (cursor > start)
            arguments.emplace_back(start, cursor);
    }
    return arguments;
}

std::string runningExecutablePath()
{
    char path[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length; a failure
    // gives an empty path.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, std::size_t(length)) : std::string();
}

std::vector<std::string> programArguments(int argc, const char* const* argv)
{
    const std::string path = runningExecutablePath();
    const char* executable = !path.empty() ? path.c_str() : (argc > 0 && argv[0] ? argv[0] : "");
    // Only the path goes through the splitter. The arguments are already separate, so they are
    // appended whole, keeping inner blanks and empty ones.
    std::vector<std::string> arguments = splitCommandLine(executable, "");
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i] ? argv[i] : "");
    return arguments;
}
} // namespace Platform
