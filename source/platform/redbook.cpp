// The CD audio manager.
#include "platform/redbook.h"

#include "platform/linuxRedBookDevice.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
// Keeps the list of CD devices, the one device in use and the text of the last error in a single
// shared record. Installing fills the list, open picks a device from it by name, and playback,
// track and volume calls are handed to that device. Without a current device those calls set an
// error and give false or 0.
constexpr std::size_t kErrorSize = 1024;

struct Manager
{
    // Owns the devices; current only points at one of them. Growing the vector moves the owning
    // pointers, not the devices, so current stays valid when another device is installed.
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
    // A drive already listed is not listed twice, however often this runs.
    LinuxRedBookDevice::listDrives(
        [](const char* nodePath)
        {
            // Leaves only the callback, so the listing goes on with the next drive.
            for (const auto& device : manager().devices)
                if (device->mName == nodePath)
                    return;
            installDevice(std::make_unique<LinuxRedBookDevice>(nodePath));
        });
}

void installDevice(std::unique_ptr<RedBookDevice> device)
{
    if (device)
        manager().devices.push_back(std::move(device));
}

void destroy()
{
    // Must come before the clear, which would otherwise leave current pointing at a deleted
    // device.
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
        {
            found = device.get();
            break;
        }
    if (!found)
    {
        setLastError("Failed to find device");
        return false;
    }
    // Comes after the search, so an unknown name leaves the device in use open.
    close();
    manager().current = found;
    return found->open();
}

bool close()
{
    RedBookDevice* device = manager().current;
    if (!device)
        return noDevice();
    // Cleared first, so no device is current afterwards even when its close fails.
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
    // 1023 characters still fit with the terminator; 1024 do not.
    if (!text || std::strlen(text) >= kErrorSize)
        text = "Invalid error string passed";
    std::strncpy(error, text, kErrorSize - 1);
    error[kErrorSize - 1] = 0;
}
} // namespace RedBook
