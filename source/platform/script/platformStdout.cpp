#include "platform/script/platformStdout.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"

namespace
{
bool gEchoing = false;

void echoToStandardOutput(std::uint32_t, const char* text)
{
    // Consumers run on whatever thread printed: hold the stream so lines
    // from different threads stay whole.
    flockfile(stdout);
    std::fwrite(text, 1, std::strlen(text), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    funlockfile(stdout);
}
} // namespace

namespace Platform
{
void echoConsoleToStandardOutput()
{
    if (gEchoing)
        return;
    Con::addConsumer(echoToStandardOutput);
    gEchoing = true;
}

void stopEchoingConsole()
{
    if (!gEchoing)
        return;
    Con::removeConsumer(echoToStandardOutput);
    gEchoing = false;
}
} // namespace Platform
