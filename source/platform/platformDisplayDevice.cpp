#include "platform/platformDisplayDevice.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::string readWord(const fs::path& path)
{
    std::ifstream in(path);
    std::string word;
    if (in)
        in >> std::setw(32) >> word;
    return word;
}

// "0x10de" as "PREFIX10DE"; the fallback unless it is four hex digits.
std::string pciId(const std::string& text, const char* prefix)
{
    std::string digits = text.rfind("0x", 0) == 0 ? text.substr(2) : text;
    if (digits.size() != 4 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::string(prefix) + "0000";
    std::transform(digits.begin(), digits.end(), digits.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return prefix + digits;
}
} // namespace

namespace Platform
{
DisplayDeviceIds readDisplayDeviceIds(const char* sysRoot)
{
    DisplayDeviceIds ids;
    std::error_code error;
    const fs::path drm = fs::path(sysRoot ? sysRoot : "/sys") / "class" / "drm";
    std::vector<fs::path> cards;
    for (fs::directory_iterator it(drm, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        // Connectors ("card0-HDMI-A-1") are not adapters.
        if (name.rfind("card", 0) == 0 && name.find('-') == std::string::npos)
            cards.push_back(it->path());
    }
    if (cards.empty())
        return ids;
    std::sort(cards.begin(), cards.end());
    fs::path chosen = cards.back();
    for (const fs::path& card : cards)
        if (readWord(card / "device" / "boot_vga") == "1")
        {
            chosen = card;
            break;
        }
    ids.vendor = pciId(readWord(chosen / "device" / "vendor"), "VEN_");
    ids.device = pciId(readWord(chosen / "device" / "device"), "DEV_");
    return ids;
}
} // namespace Platform
