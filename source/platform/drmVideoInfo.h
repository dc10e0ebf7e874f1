// Video card information on Linux: the adapters are the DRM cards under
// /sys/class/drm, their names come from the PCI id database (libpci).
//
// Contract: a file that cannot be read makes its property unanswered (false).
// Adapters are numbered in the order of their card numbers. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/platformVideoInfo.h"

struct pci_access;

class DrmVideoInfo : public PlatformVideoInfo
{
public:
    /// root: the DRM class folder; a test passes a tree of its own.
    explicit DrmVideoInfo(std::string root = "/sys/class/drm");
    ~DrmVideoInfo() override;

    bool initialize() override;
    bool queryProperty(std::uint32_t property, std::uint32_t adapter, String* value) override;
    /// The same answer as a standard text; out is unchanged when false.
    [[nodiscard]] bool queryText(std::uint32_t property, std::uint32_t adapter, std::string& out);

private:
    /// "vendor" and "device" of a card as numbers; false when unreadable.
    bool readIds(const std::string& card, unsigned& vendor, unsigned& device) const;
    std::string lookupName(int flags, unsigned vendor, unsigned device);

    std::string mRoot;
    std::vector<std::string> mCards; ///< "card0", "card1", ...
    pci_access* mPci = nullptr;
};
