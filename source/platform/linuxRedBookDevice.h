// A CD drive's audio tracks through the kernel's CD-ROM interface: the
// drive's own player plays them to its audio output, and its volume is
// the drive's.
#pragma once

#include <cstdint>

#include "platform/redbook.h"

class LinuxRedBookDevice : public RedBookDevice
{
public:
    /// A device named by its node ("/dev/sr0"); nothing is opened yet.
    explicit LinuxRedBookDevice(const char* nodePath);
    ~LinuxRedBookDevice() override;

    /// Opens the node and takes the drive's volume as the one to restore;
    /// a drive without volume control stays open without it.
    bool open() override;
    /// Stops playing, restores the volume found at open and closes the node.
    bool close() override;
    /// Plays track (from 0) from its start to the next track's, or to the
    /// disc's end.
    bool play(std::uint32_t track) override;
    bool stop() override;
    bool getTrackCount(std::uint32_t* count) override;
    /// 0 to 1.
    bool getVolume(float* volume) override;
    /// value × 65536, capped at 65535, as the drive's 8-bit channel volume.
    bool setVolume(float volume) override;

    /// The CD-ROM nodes of this machine ("/dev/sr0", ...), in name order.
    static void listDrives(void (*add)(const char* nodePath));

private:
    bool acquired();
    /// The disc's first track number and its number of tracks.
    bool readTracks(std::uint8_t* first, std::uint32_t* count);

    int mFile = -1;
    bool mVolumeReady = false;
    std::uint8_t mOriginalVolume[4] = {};
};
