// Video card information: the display adapters' description, chip set,
// driver version and memory, as the graphics card profiler asks for them.
//
// Contract: queryProperty answers a text or is false, leaving out unchanged.
// The vendor trimming of descriptions and chip sets is a pure function.
#pragma once

#include <cstdint>
#include <string>

enum class VideoInfoProperty : std::uint32_t
{
    NumDevices = 0,
    Description = 1,
    Name = 2,
    ChipSet = 3,
    DriverVersion = 4,
    VRAM = 5,
    NumAdapters = 7,
};

class PlatformVideoInfo
{
public:
    virtual ~PlatformVideoInfo() = default;
    /// True when at least one source of answers is usable.
    virtual bool initialize() = 0;
    [[nodiscard]] virtual bool queryProperty(VideoInfoProperty property, std::uint32_t adapter,
                                             std::string& out) = 0;

    /// Drops the vendor from a description ("NVIDIA GeForce GTX 970" ->
    /// "GeForce GTX 970"; ATI also loses " Series") and names the vendor of a
    /// chip set ("ati..." -> "ATI Technologies Inc."); other properties and
    /// other vendors pass unchanged. Case is ignored.
    static std::string normalizeVendor(VideoInfoProperty property, const std::string& text);
};
