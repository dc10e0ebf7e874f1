// The CD audio manager and its script functions.
#include "platform/redbook.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"

namespace
{
constexpr std::size_t kErrorSize = 1024;

struct Manager
{
    std::vector<std::unique_ptr<RedBookDevice>> devices;
    RedBookDevice* current = nullptr;
    char lastError[kErrorSize] = {};
};

Manager& manager()
{
    static Manager sManager;
    return sManager;
}

bool noDevice()
{
    RedBook::setLastError("No device is currently open");
    return false;
}
} // namespace

namespace RedBook
{
void installDevices()
{
    // No CD-audio device type exists on this platform.
}

void installDevice(std::unique_ptr<RedBookDevice> device)
{
    if (device)
        manager().devices.push_back(std::move(device));
}

void destroy()
{
    close();
    manager().devices.clear();
}

bool open(const char* deviceName)
{
    if (!deviceName)
    {
        setLastError("Invalid device name");
        return false;
    }
    RedBookDevice* found = nullptr;
    for (auto& device : manager().devices)
        if (strcasecmp(device->mName.c_str(), deviceName) == 0)
            found = device.get();
    if (!found)
    {
        setLastError("Failed to find device");
        return false;
    }
    close();
    manager().current = found;
    return found->open();
}

bool close()
{
    RedBookDevice* device = manager().current;
    if (!device)
        return noDevice();
    manager().current = nullptr;
    return device->close();
}

bool play(std::uint32_t track)
{
    return manager().current ? manager().current->play(track) : noDevice();
}

bool stop()
{
    return manager().current ? manager().current->stop() : noDevice();
}

std::uint32_t getTrackCount()
{
    std::uint32_t count = 0;
    if (!manager().current)
        noDevice();
    else if (!manager().current->getTrackCount(&count))
        count = 0;
    return count;
}

float getVolume()
{
    float volume = 0.0f;
    if (!manager().current)
        noDevice();
    else if (!manager().current->getVolume(&volume))
        volume = 0.0f;
    return volume;
}

bool setVolume(float volume)
{
    return manager().current ? manager().current->setVolume(volume) : noDevice();
}

std::uint32_t getDeviceCount()
{
    return static_cast<std::uint32_t>(manager().devices.size());
}

const char* getDeviceName(std::uint32_t index)
{
    if (index >= manager().devices.size())
    {
        setLastError("Invalid device index");
        return "";
    }
    return manager().devices[index]->mName.c_str();
}

const char* getLastError()
{
    return manager().lastError;
}

void setLastError(const char* text)
{
    char* error = manager().lastError;
    if (!text || std::strlen(text) >= kErrorSize)
        text = "Invalid error string passed";
    std::strncpy(error, text, kErrorSize - 1);
    error[kErrorSize - 1] = 0;
}
} // namespace RedBook

// ---------------------------------------------------------------------------
// Script functions

#define QUENOR_REDBOOK_NOTE                                                                                  \
    "@note This is a deprecated function and will be removed in the future.\n@internal"

ConsoleFunction(redbookOpen, bool, 1, 2, "(string device=NULL)\n" QUENOR_REDBOOK_NOTE)
{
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
    const std::int32_t index = static_cast<std::int32_t>(std::strtol(argv[1].getText(), nullptr, 10));
    return RedBook::getDeviceName(index < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(index));
}

ConsoleFunction(redbookGetLastError, const char*, 1, 1,
                "Get a string explaining the last redbook error.\n" QUENOR_REDBOOK_NOTE)
{
    return RedBook::getLastError();
}
