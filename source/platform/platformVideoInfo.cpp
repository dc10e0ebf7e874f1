// The adapter profile.
#include "platform/platformVideoInfo.h"

#include <cstdlib>

namespace
{
std::int32_t asNumber(const String& text)
{
    return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}
} // namespace

bool PlatformVideoInfo::profileAdapters()
{
    if (!initialize())
        return false;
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
