/*
 * Controls an audio CD drive through ioctl calls on one file descriptor, which open obtains and
 * close gives up. The playback and volume calls first check that the drive is acquired; a failure
 * returns false and leaves its reason in RedBook's last error, and a success clears it. The track
 * list is read from the disc again for each request, so nothing about a disc is remembered between
 * calls. Volume calls also need open to have read the drive's levels. Finding the drives is
 * separate and needs no open device.
 */
#include "platform/linuxRedBookDevice.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
/// The system's text for an error number, as the last error.
void setSystemError(int code)
{
    char text[256] = {};
    // This is the GNU form of strerror_r, which may return a text of its own and leave the buffer
    // unused, so the returned pointer is what counts.
    const char* message = strerror_r(code, text, sizeof(text));
    RedBook::setLastError(message && *message ? message : "Failed to get MCI error string!");
}

bool failWithSystemError()
{
    // Has to run directly after the failed call, before anything else can change errno.
    setSystemError(errno);
    return false;
}

bool isDriveName(const char* name)
{
    // Accepts "sr" followed by digits only: "sr0" and "sr12" pass, "sr" and "sr0a" do not.
    if (std::strncmp(name, "sr", 2) != 0 || !name[2])
        return false;
    for (const char* at = name + 2; *at; ++at)
        if (*at < '0' || *at > '9')
            return false;
    return true;
}
} // namespace

LinuxRedBookDevice::LinuxRedBookDevice(const char* nodePath)
{
    mName = nodePath ? nodePath : "";
}

LinuxRedBookDevice::~LinuxRedBookDevice()
{
    // The test keeps a device that was never opened from replacing the last error with "Device has
    // not been acquired".
    if (mAcquired)
        close();
}

bool LinuxRedBookDevice::acquired()
{
    if (mAcquired)
        return true;
    RedBook::setLastError("Device has not been acquired");
    return false;
}

bool LinuxRedBookDevice::open()
{
    if (mAcquired)
    {
        RedBook::setLastError("Device is already open.");
        return false;
    }
    // Without O_NONBLOCK a drive without a disc refuses to open at all.
    mFile = ::open(mName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (mFile < 0)
        return failWithSystemError();
    const int capability = ::ioctl(mFile, CDROM_GET_CAPABILITY, 0);
    // The capability is a set of bits, negative only on failure. A drive that answers but cannot
    // play audio is refused with EOPNOTSUPP, since errno says nothing in that case.
    if (capability < 0 || !(capability & CDC_PLAY_AUDIO))
    {
        // errno is saved before the node is closed, because closing may overwrite it.
        const int code = capability < 0 ? errno : EOPNOTSUPP;
        ::close(mFile);
        mFile = -1;
        setSystemError(code);
        return false;
    }
    mAcquired = true;
    // Cleared before the volume is read, so that a volume failure leaves its message behind even
    // though open returns true.
    RedBook::setLastError("");
    cdrom_volctrl volume{};
    if (::ioctl(mFile, CDROMVOLREAD, &volume) == 0)
    {
        mOriginalVolume[0] = volume.channel0;
        mOriginalVolume[1] = volume.channel1;
        mOriginalVolume[2] = volume.channel2;
        mOriginalVolume[3] = volume.channel3;
        mVolumeReady = true;
    }
    else
        RedBook::setLastError("Volume failed to initialize");
    return true;
}

bool LinuxRedBookDevice::close()
{
    if (!acquired())
        return false;
    (void)::ioctl(mFile, CDROMSTOP);
    // Restored only when open has read the levels; otherwise zeros would be written and the drive
    // silenced. The results of these calls are ignored so that the node is closed whatever the
    // drive answers.
    if (mVolumeReady)
    {
        cdrom_volctrl volume{mOriginalVolume[0], mOriginalVolume[1], mOriginalVolume[2], mOriginalVolume[3]};
        (void)::ioctl(mFile, CDROMVOLCTRL, &volume);
        mVolumeReady = false;
    }
    ::close(mFile);
    mFile = -1;
    mAcquired = false;
    RedBook::setLastError("");
    return true;
}

// Needs an open node, so callers test acquired() first. Tracks 1 to 12 give a count of 12; a last
// track below the first gives 0.
bool LinuxRedBookDevice::readTracks(std::uint8_t* first, std::uint32_t* count)
{
    cdrom_tochdr header{};
    if (::ioctl(mFile, CDROMREADTOCHDR, &header) < 0)
        return failWithSystemError();
    *first = header.cdth_trk0;
    *count = header.cdth_trk1 >= header.cdth_trk0
                 ? static_cast<std::uint32_t>(header.cdth_trk1 - header.cdth_trk0 + 1)
                 : 0;
    return true;
}

bool LinuxRedBookDevice::getTrackCount(std::uint32_t* count)
{
    std::uint8_t first = 0;
    if (!acquired() || !readTracks(&first, count))
        return false;
    RedBook::setLastError("");
    return true;
}

bool LinuxRedBookDevice::play(std::uint32_t track)
{
    std::uint8_t first = 0;
    std::uint32_t count = 0;
    if (!acquired() || !readTracks(&first, &count))
        return false;
    // Also refuses every track when the count is 0.
    if (track >= count)
    {
        RedBook::setLastError("Track index is out of range");
        return false;
    }
    // The disc numbers its tracks from its first one; the end is where the
    // next track, or the lead-out, begins.
    cdrom_tocentry start{};
    start.cdte_track = static_cast<std::uint8_t>(first + track);
    start.cdte_format = CDROM_MSF;
    cdrom_tocentry end{};
    // On a disc with tracks 1 to 12, track 2 plays from disc track 3 to the start of 4, and track
    // 11 from disc track 12 to the lead-out.
    end.cdte_track = track + 1 < count ? static_cast<std::uint8_t>(first + track + 1) : CDROM_LEADOUT;
    // Both positions are requested as minute, second and frame because CDROMPLAYMSF takes them in
    // that form.
    end.cdte_format = CDROM_MSF;
    if (::ioctl(mFile, CDROMREADTOCENTRY, &start) < 0 || ::ioctl(mFile, CDROMREADTOCENTRY, &end) < 0)
        return failWithSystemError();
    cdrom_msf range{};
    range.cdmsf_min0 = start.cdte_addr.msf.minute;
    range.cdmsf_sec0 = start.cdte_addr.msf.second;
    range.cdmsf_frame0 = start.cdte_addr.msf.frame;
    range.cdmsf_min1 = end.cdte_addr.msf.minute;
    range.cdmsf_sec1 = end.cdte_addr.msf.second;
    range.cdmsf_frame1 = end.cdte_addr.msf.frame;
    if (::ioctl(mFile, CDROMPLAYMSF, &range) < 0)
        return failWithSystemError();
    RedBook::setLastError("");
    return true;
}

bool LinuxRedBookDevice::stop()
{
    if (!acquired())
        return false;
    if (::ioctl(mFile, CDROMSTOP) < 0)
        return failWithSystemError();
    RedBook::setLastError("");
    return true;
}

bool LinuxRedBookDevice::getVolume(float* volume)
{
    if (!acquired())
        return false;
    cdrom_volctrl current{};
    if (!mVolumeReady || ::ioctl(mFile, CDROMVOLREAD, &current) < 0)
    {
        RedBook::setLastError("Volume failed to initialize");
        return false;
    }
    // The drive keeps 8 bits a channel: they are the high byte of the
    // 16-bit volume.
    *volume = static_cast<float>(current.channel0 * 257u) / 65535.0f;
    RedBook::setLastError("");
    return true;
}

bool LinuxRedBookDevice::setVolume(float volume)
{
    if (!acquired())
        return false;
    if (!mVolumeReady)
    {
        RedBook::setLastError("Volume failed to initialize");
        return false;
    }
    // 0.5 gives 32768 and channel level 128. Without the cap, 1.0 would give 65536, whose upper
    // part 256 wraps to 0 in 8 bits and mutes the drive.
    const double scaled = std::clamp(static_cast<double>(volume) * 65536.0, 0.0, 65535.0);
    const auto channel = static_cast<std::uint8_t>(static_cast<std::uint32_t>(scaled) >> 8);
    cdrom_volctrl level{channel, channel, channel, channel};
    if (::ioctl(mFile, CDROMVOLCTRL, &level) < 0)
        return failWithSystemError();
    RedBook::setLastError("");
    return true;
}

void LinuxRedBookDevice::listDrives(void (*add)(const char* nodePath))
{
    std::vector<std::string> names;
    if (DIR* folder = ::opendir("/dev"))
    {
        while (const dirent* entry = ::readdir(folder))
            if (isDriveName(entry->d_name))
                names.emplace_back(entry->d_name);
        ::closedir(folder);
    }
    // Sorted by number, since a text sort would put "sr10" before "sr2". The names have passed
    // isDriveName, so only digits follow the prefix.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b)
              { return std::atoi(a.c_str() + 2) < std::atoi(b.c_str() + 2); });
    // The path is a temporary string that lives only during the call, so add has to copy what it
    // keeps. If /dev cannot be read, add is not called.
    for (const std::string& name : names)
        add(("/dev/" + name).c_str());
}
