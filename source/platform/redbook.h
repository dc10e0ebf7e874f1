// CD audio: the manager of CD devices, the one open device and the text of
// the last error. The devices are the machine's CD-ROM drives (see
// linuxRedBookDevice.h), named by their nodes ("/dev/sr0").
//
// Contract: every manager operation sets the last error (empty on success).
// Failures are false or 0, never logged. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RedBookDevice
{
public:
    virtual ~RedBookDevice() = default;
    virtual bool open() = 0;
    virtual bool close() = 0;
    virtual bool play(std::uint32_t track) = 0;
    virtual bool stop() = 0;
    virtual bool getTrackCount(std::uint32_t* count) = 0;
    virtual bool getVolume(float* volume) = 0;
    virtual bool setVolume(float volume) = 0;

    bool mAcquired = false;
    std::string mName;
};

namespace RedBook
{
/// Adds the machine's CD drives that are not listed yet.
void installDevices();
/// Takes the device (tests add their own).
void installDevice(std::unique_ptr<RedBookDevice> device);
/// Closes the current device (without one the error says so) and deletes every device.
void destroy();

bool open(const char* deviceName);
bool close();
bool play(std::uint32_t track);
bool stop();
std::uint32_t getTrackCount();
float getVolume();
bool setVolume(float volume);

std::uint32_t getDeviceCount();
/// "" with the error "Invalid device index" when out of range.
const char* getDeviceName(std::uint32_t index);
const char* getLastError();
/// A null text or one of 1024 characters or more sets "Invalid error string passed".
void setLastError(const char* text);
} // namespace RedBook
