// The game's log output.
#include "krn_common/gameIO.h"

#include <cstdarg>

#include "console/console.h"
#include "core/strings/stringFunctions.h"

void CIO::warning(const char* format, ...)
{
    char message[4096];
    std::va_list args;
    va_start(args, format);
    (void)formatToBufferV(message, sizeof(message), format, args);
    va_end(args);
    Con::warnLine("Warning: %s", message);
}
