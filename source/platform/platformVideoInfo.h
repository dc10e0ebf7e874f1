// What the system tells about its video adapters, asked property by
// property. Sources are platform specific; the card profiler reads the
// profile that profileAdapters builds.
#pragma once

#include <cstdint>
#include <string>

#include "core/util/str.h"
#include "core/util/tVector.h"

class PlatformVideoInfo
{
public:
    /// The property numbers a source answers.
    enum PVIQueryType : std::uint32_t
    {
        PVI_MaxNumberControlled = 0,
        PVI_Description = 1,
        PVI_Name = 2,
        PVI_ChipSet = 3,
        PVI_DriverVersion = 4,
        PVI_VRAM = 5,        ///< MiB
        PVI_NumAdapters = 7, ///< asked with adapter index 0
    };

    struct VideoAdapter
    {
        std::int32_t maxNumberControlled = 0;
        String description;
        String name;
        String chipSet;
        String driverVersion;
        std::int32_t vramMB = 0;
    };

    virtual bool initialize() = 0;
    virtual bool queryProperty(std::uint32_t property, std::uint32_t adapterIndex, String* value) = 0;
    virtual ~PlatformVideoInfo() = default;

    /// Rebuilds the adapter list from the source; false when it cannot start.
    /// A source that cannot count its adapters gives one.
    bool profileAdapters();

    const Vector<VideoAdapter>& getAdapters() const { return mAdapters; }

    /// Drops the vendor from a description ("NVIDIA GeForce GTX 970" ->
    /// "GeForce GTX 970"; ATI also loses " Series") and names the vendor of a
    /// chip set ("ati..." -> "ATI Technologies Inc."); other properties and
    /// other vendors pass unchanged. Case is ignored.
    static std::string normalizeVendor(std::uint32_t property, const std::string& text);

private:
    Vector<VideoAdapter> mAdapters;
};
