// The program's entry. The command line arrives already split; element 0
// becomes the executable's full path, as the engine reads it. The game's
// main script is the first argument, else "main.cs" in the current folder;
// the frame loop then runs until a script quits, and the program ends with
// the status the script asked for (quitWithStatus), or 1 when the main
// script could not be run. Started by its own crash handler with the
// picture helper's option, the program only pictures the crashed process's
// window for the report.
#include <cstring>
#include <string>
#include <vector>

#include "app/crashScreenshot.h"
#include "app/runEngine.h"
#include "core/util/addressSanitizer.h"
#include "platform/platformCommandLine.h"
#include "platform/platformCrashReport.h"

// (Under AddressSanitizer the zero-filled data is eight times larger, with
// the sanitizer's guard zones around each variable: it is left to fault in
// as it is touched.)
#if defined(__linux__) && !defined(QUENOR_ADDRESS_SANITIZER)
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

// The bounds of the program's zero-filled data, from the linker (null
// where a linker gives no such names).
extern "C" [[gnu::weak]] char __bss_start[];
extern "C" [[gnu::weak]] char _end[];

namespace
{
// The start-up writes nearly every page of the program's zero-filled data
// (the records every class, function and type registers, and the tables
// they fill). A page first read maps the shared zero page and faults again
// at its first write; a page first written faults once. Made writable all
// together before the first constructor runs, they take one call instead
// of hundreds of faults. A kernel without the call (before Linux 5.14)
// refuses it, and the pages fault in as they are touched.
[[gnu::constructor(101)]] void populateZeroFilledData()
{
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23;
#endif
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0 || !__bss_start || !_end)
        return;
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(__bss_start) & ~(page - 1);
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(_end) + page - 1) & ~(page - 1);
    if (last > first)
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}
} // namespace
#endif

int main(int argc, char** argv)
{
    // The program's run as the helper of its own crash report.
    if (argc == 4 && std::strcmp(argv[1], Platform::CrashScreenshotOption) == 0)
        return CrashScreenshot::writeWindowOfProcess(argv[2], argv[3]);
    Platform::enableCrashScreenshots(true);
    const std::vector<std::string> arguments = Platform::programArguments(argc, argv);
    std::vector<const char*> vector;
    vector.reserve(arguments.size());
    for (const std::string& argument : arguments)
        vector.push_back(argument.c_str());
    return runEngine(std::int32_t(vector.size()), vector.data());
}
