// The primary display adapter's PCI identifiers, read from the kernel's DRM
// device tree.
#pragma once

#include <string>

namespace Platform
{
struct DisplayDeviceIds
{
    std::string vendor = "VEN_0000";
    std::string device = "DEV_0000";
};
/// Reads sysRoot/class/drm/cardN/device/{vendor,device,boot_vga}: the card
/// flagged as the boot display, else the last card; "VEN_0000"/"DEV_0000"
/// for what is missing or unreadable.
DisplayDeviceIds readDisplayDeviceIds(const char* sysRoot = "/sys");
} // namespace Platform
