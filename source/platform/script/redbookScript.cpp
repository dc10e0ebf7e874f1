// The script functions of the CD audio manager.
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "platform/redbook.h"

// Expands to a plain string literal that the compiler joins to the usage text before it, so it
// follows that text without a comma. Each usage text ends in \n to start the note on its own line.
#define QUENOR_REDBOOK_NOTE                                                                                  \
    "@note This is a deprecated function and will be removed in the future.\n@internal"

// The bounds 1 and 2 count the function's own name, so the device argument is optional.
ConsoleFunction(redbookOpen, bool, 1, 2, "(string device=NULL)\n" QUENOR_REDBOOK_NOTE)
{
    // argv[1] exists only when argc is 2; an explicit empty string takes the same path as no
    // argument.
    const char* name = argc > 1 ? argv[1].getText() : "";
    if (name && *name)
        return RedBook::open(name);
    // No name: the first device, when there is one.
    const char* first = RedBook::getDeviceName(0);
    return RedBook::open(first);
}

ConsoleFunction(redbookClose, bool, 1, 1, "Close the current Redbook device.\n" QUENOR_REDBOOK_NOTE)
{
    return RedBook::close();
}

ConsoleFunction(redbookPlay, bool, 2, 2, "(int track) Play the selected track.\n" QUENOR_REDBOOK_NOTE)
{
    // The track number is passed on unchanged, with no shift between script and manager numbering.
    return RedBook::play(argv[1].getInt());
}

ConsoleFunction(redbookStop, bool, 1, 1, "Stop playing.\n" QUENOR_REDBOOK_NOTE)
{
    return RedBook::stop();
}

ConsoleFunction(redbookGetTrackCount, std::int32_t, 1, 1,
                "Return the number of tracks.\n" QUENOR_REDBOOK_NOTE)
{
    return static_cast<std::int32_t>(RedBook::getTrackCount());
}

ConsoleFunction(redbookGetVolume, float, 1, 1, "Get the volume.\n" QUENOR_REDBOOK_NOTE)
{
    return RedBook::getVolume();
}

ConsoleFunction(redbookSetVolume, bool, 2, 2, "(float volume) Set playback volume.\n" QUENOR_REDBOOK_NOTE)
{
    return RedBook::setVolume(argv[1].getFloat());
}

ConsoleFunction(redbookGetDeviceCount, std::int32_t, 1, 1,
                "get the number of redbook devices.\n" QUENOR_REDBOOK_NOTE)
{
    return static_cast<std::int32_t>(RedBook::getDeviceCount());
}

ConsoleFunction(redbookGetDeviceName, const char*, 2, 2,
                "(int index) Get name of specified Redbook device.\n" QUENOR_REDBOOK_NOTE)
{
    // Parsing stops at the first non-digit: "2x" gives 2, and text without a leading number gives
    // 0, the first device.
    const std::int32_t index = static_cast<std::int32_t>(std::strtol(argv[1].getText(), nullptr, 10));
    // Every negative index becomes the one largest unsigned value, so -1 and -5 ask for the same
    // entry.
    return RedBook::getDeviceName(index < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(index));
}

ConsoleFunction(redbookGetLastError, const char*, 1, 1,
                "Get a string explaining the last redbook error.\n" QUENOR_REDBOOK_NOTE)
{
    return RedBook::getLastError();
}
