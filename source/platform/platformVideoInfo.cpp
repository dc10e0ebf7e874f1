// The vendor trimming shared by every video information source.
#include "platform/platformVideoInfo.h"

#include <strings.h>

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
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, suffix) == 0;
}
} // namespace

std::string PlatformVideoInfo::normalizeVendor(VideoInfoProperty property, const std::string& text)
{
    if (property == VideoInfoProperty::Description)
    {
        if (startsWith(text, "ATI "))
        {
            std::string rest = text.substr(4);
            if (endsWith(rest, " Series"))
                rest.resize(rest.size() - 7);
            return rest;
        }
        for (const char* vendor : {"NVIDIA ", "INTEL ", "MATROX "})
            if (startsWith(text, vendor))
                return text.substr(std::char_traits<char>::length(vendor));
        return text;
    }
    if (property == VideoInfoProperty::ChipSet)
    {
        if (startsWith(text, "ATI"))
            return "ATI Technologies Inc.";
        for (const char* vendor : {"NVIDIA", "INTEL", "MATROX"})
            if (startsWith(text, vendor))
                return vendor;
    }
    return text;
}
