// The adapter profile, and the vendor trimming shared by every source.
#include "platform/platformVideoInfo.h"

#include <cstdlib>
#include <strings.h>

namespace
{
// Reads the leading decimal digits and ignores what follows, so "4096 MB" gives 4096; text without
// a leading number gives 0.
std::int32_t asNumber(const String& text)
{
    return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}
} // namespace

bool PlatformVideoInfo::profileAdapters()
{
    if (!initialize())
        return false;
    // Cleared only once the source has started, so a failed start leaves the earlier profile in
    // place.
    mAdapters.clear();

    String text;
    std::int32_t count = 1;
    if (queryProperty(PVI_NumAdapters, 0, &text))
        count = asNumber(text);
    // A source answering nonsense gets no more adapters than there can be.
    if (count < 0)
        count = 0;
    if (count > 64)
        count = 64;

    mAdapters.setSize(static_cast<std::uint32_t>(count));
    for (std::int32_t index = 0; index < count; ++index)
    {
        VideoAdapter& adapter = mAdapters[static_cast<std::uint32_t>(index)];
        const auto adapterIndex = static_cast<std::uint32_t>(index);
        // Each property is asked on its own, and text is shared between the queries. It is read
        // only after a query succeeds, because otherwise it could still hold the previous
        // property's answer.
        if (queryProperty(PVI_MaxNumberControlled, adapterIndex, &text))
            adapter.maxNumberControlled = asNumber(text);
        if (queryProperty(PVI_Description, adapterIndex, &text))
            adapter.description = text;
        if (queryProperty(PVI_Name, adapterIndex, &text))
            adapter.name = text;
        if (queryProperty(PVI_ChipSet, adapterIndex, &text))
            adapter.chipSet = text;
        if (queryProperty(PVI_DriverVersion, adapterIndex, &text))
            adapter.driverVersion = text;
        if (queryProperty(PVI_VRAM, adapterIndex, &text))
            adapter.vramMB = asNumber(text);
    }
    return true;
}

// ---- Vendor trimming

namespace
{
bool startsWith(const std::string& text, const char* prefix)
{
    const std::size_t length = std::char_traits<char>::length(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

bool endsWith(const std::string& text, const char* suffix)
{
    const std::size_t length = std::char_traits<char>::length(suffix);
    // The size test comes first, since a suffix longer than the text would put the pointer before
    // its start.
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, suffix) == 0;
}
} // namespace

std::string PlatformVideoInfo::normalizeVendor(std::uint32_t property, const std::string& text)
{
    if (property == PVI_Description)
    {
        if (startsWith(text, "ATI "))
        {
            // "ATI Radeon HD 4800 Series" loses 4 characters in front and 7 at the end, leaving
            // "Radeon HD 4800".
            std::string rest = text.substr(4);
            if (endsWith(rest, " Series"))
                rest.resize(rest.size() - 7);
            return rest;
        }
        // The blank is part of each prefix, so only a whole leading word is dropped.
        for (const char* vendor : {"NVIDIA ", "INTEL ", "MATROX "})
            if (startsWith(text, vendor))
                return text.substr(std::char_traits<char>::length(vendor));
        return text;
    }
    if (property == PVI_ChipSet)
    {
        if (startsWith(text, "ATI"))
            return "ATI Technologies Inc.";
        // Returns the table's spelling, not the source's: "nvidia corporation" becomes "NVIDIA".
        for (const char* vendor : {"NVIDIA", "INTEL", "MATROX"})
            if (startsWith(text, vendor))
                return vendor;
    }
    return text;
}
