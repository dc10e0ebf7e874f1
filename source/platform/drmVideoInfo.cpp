// DrmVideoInfo: sysfs reads and PCI name lookups.
#include "platform/drmVideoInfo.h"

#include "platform/platformLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

// Lists the graphics cards found in the DRM class folder and answers property queries about them
// from sysfs files, links and the PCI id database. initialize() has to run first: it fills mCards,
// whose positions are the adapter numbers, and opens the libpci handle that the name lookups need.
// queryProperty() wraps queryText(), which reads the card's device folder afresh on each call and
// passes card answers through normalizeVendor(). Without libpci the cards are still listed, and
// name lookups return empty text.
extern "C"
{
#include <pci/pci.h>
}

namespace fs = std::filesystem;

namespace
{
/// The first line of a small sysfs file; false when it cannot be read.
bool readLine(const fs::path& path, std::string& out)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    // An empty file counts as unreadable, but a file with just a line feed succeeds with empty
    // text, which is why callers also test for empty.
    if (!std::getline(in, line) && line.empty())
        return false;
    out = line;
    return true;
}

bool readNumber(const fs::path& path, unsigned long long& value)
{
    std::string text;
    if (!readLine(path, text) || text.empty())
        return false;
    char* end = nullptr;
    // strtoull reports overflow only through errno and does not clear it, so an older error would
    // otherwise be taken for a failure here.
    errno = 0;
    // Base 0 lets the text choose its form: "0x10de" reads as hexadecimal 4318, while a plain byte
    // count reads as decimal. Text after the digits is ignored.
    value = std::strtoull(text.c_str(), &end, 0);
    return errno == 0 && end != text.c_str();
}

/// A card folder is "card" and digits; the connectors are "card0-HDMI-A-1".
bool isCard(const std::string& name, unsigned& number)
{
    if (name.size() <= 4 || name.compare(0, 4, "card") != 0)
        return false;
    // "card0-HDMI-A-1" fails the digit test. The length limit leaves at most eight digits, so the
    // number is at most 99999999 and fits an unsigned.
    if (!std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        name.size() > 12)
        return false;
    number = static_cast<unsigned>(std::strtoul(name.c_str() + 4, nullptr, 10));
    return true;
}

// libpci warns when its id database is missing or damaged; a lookup then
// answers without names, quietly. (Its error hook must not return, and only
// flags the lookups here never pass reach it.)
void quietWarning(char*, ...) {}

/// The id database's functions, from a library loaded when the first card
/// names are asked for; null when it is missing.
struct PciApi
{
    decltype(&pci_alloc) alloc = nullptr;
    decltype(&pci_cleanup) cleanup = nullptr;
    decltype(&pci_lookup_name) lookupName = nullptr;
};

const PciApi* pciApi()
{
    // Bound once, on the first call. A failed load is remembered as well, so later calls do not
    // try again.
    static const PciApi api = []
    {
        PciApi bound;
        DLibrary* library = Platform::systemLibrary("libpci.so.3");
        bound.alloc = Platform::bindFunction<decltype(&pci_alloc)>(library, "pci_alloc");
        bound.cleanup = Platform::bindFunction<decltype(&pci_cleanup)>(library, "pci_cleanup");
        bound.lookupName = Platform::bindFunction<decltype(&pci_lookup_name)>(library, "pci_lookup_name");
        return bound;
    }();
    // All three functions or none: callers test just the returned pointer and may then call any of
    // them.
    return api.alloc && api.cleanup && api.lookupName ? &api : nullptr;
}
} // namespace

DrmVideoInfo::DrmVideoInfo(std::string root) : mRoot(std::move(root)) {}

DrmVideoInfo::~DrmVideoInfo()
{
    // mPci is set only after pciApi() returned a table, and that table never changes, so the
    // result needs no null test here.
    if (mPci)
        pciApi()->cleanup(mPci);
}

bool DrmVideoInfo::initialize()
{
    // Clearing first allows a repeated call, which rebuilds the card list but keeps the libpci
    // handle already open.
    mCards.clear();
    std::vector<std::pair<unsigned, std::string>> cards;
    std::error_code error;
    // The error_code forms end the loop instead of throwing, so a missing folder simply leaves no
    // cards and initialize() returns false.
    for (fs::directory_iterator it(mRoot, error), end; !error && it != end; it.increment(error))
    {
        unsigned number = 0;
        const std::string name = it->path().filename().string();
        if (isCard(name, number))
            cards.emplace_back(number, name);
    }
    // Sorts by number, since as text "card10" would come before "card2". The adapter index is the
    // position in this list: with only card1 and card2 present, adapter 0 is card1.
    std::sort(cards.begin(), cards.end());
    for (auto& card : cards)
        mCards.push_back(card.second);
    if (!mPci && pciApi())
    {
        mPci = pciApi()->alloc();
        if (mPci)
        {
            mPci->warning = quietWarning;
        }
    }
    return !mCards.empty();
}

bool DrmVideoInfo::readIds(const std::string& card, unsigned& vendor, unsigned& device) const
{
    unsigned long long v = 0, d = 0;
    const fs::path folder = fs::path(mRoot) / card / "device";
    // PCI ids are 16 bits wide, so larger values are rejected. Both outputs are written only after
    // both files were read.
    if (!readNumber(folder / "vendor", v) || !readNumber(folder / "device", d) || v > 0xFFFF || d > 0xFFFF)
        return false;
    vendor = static_cast<unsigned>(v);
    device = static_cast<unsigned>(d);
    return true;
}

std::string DrmVideoInfo::lookupName(int flags, unsigned vendor, unsigned device)
{
    if (!mPci)
        return {};
    char buffer[256];
    // PCI_LOOKUP_NO_NUMBERS makes an unknown id yield no name instead of its digits, which becomes
    // an empty string here. The result may point into the local buffer, so it is returned as a
    // std::string copy.
    const char* name = pciApi()->lookupName(mPci, buffer, sizeof(buffer), flags | PCI_LOOKUP_NO_NUMBERS,
                                            static_cast<int>(vendor), static_cast<int>(device));
    return name ? name : "";
}

bool DrmVideoInfo::queryProperty(std::uint32_t property, std::uint32_t adapter, String* value)
{
    std::string text;
    if (!value || !queryText(property, adapter, text))
        return false;
    *value = String(text.c_str());
    return true;
}

bool DrmVideoInfo::queryText(std::uint32_t property, std::uint32_t adapter, std::string& out)
{
    // Answered before the adapter check, because the count must be available even when there are
    // no cards.
    if (property == PVI_NumAdapters)
    {
        out = std::to_string(mCards.size());
        return true;
    }
    if (adapter >= mCards.size())
        return false;
    const std::string& card = mCards[adapter];
    const fs::path device = fs::path(mRoot) / card / "device";
    std::string answer;
    switch (property)
    {
    case PVI_MaxNumberControlled:
    {
        // The connectors the card drives: "card0-HDMI-A-1" and the like.
        std::size_t count = 0;
        std::error_code error;
        // The dash in the prefix keeps card1 from also counting the connectors of card10.
        for (fs::directory_iterator it(mRoot, error), end; !error && it != end; it.increment(error))
            if (it->path().filename().string().rfind(card + "-", 0) == 0)
                ++count;
        answer = std::to_string(count);
        break;
    }
    case PVI_Name:
        answer = card;
        break;
    case PVI_Description:
    case PVI_ChipSet:
    {
        unsigned vendor = 0, id = 0;
        if (!readIds(card, vendor, id))
            return false;
        // Unreadable ids fail the query, but an id missing from the database does not: the answer
        // is then shorter or empty and the query still succeeds.
        const std::string vendorName = lookupName(PCI_LOOKUP_VENDOR, vendor, 0);
        if (property == PVI_ChipSet)
        {
            answer = vendorName;
            break;
        }
        // "GM204 [GeForce GTX 970]" is known as the part in brackets, behind
        // the vendor's first word: "NVIDIA GeForce GTX 970".
        std::string deviceName = lookupName(PCI_LOOKUP_DEVICE, vendor, id);
        const std::size_t open = deviceName.find('['), close = deviceName.rfind(']');
        if (open != std::string::npos && close != std::string::npos && close > open)
            deviceName = deviceName.substr(open + 1, close - open - 1);
        // Without a space find() returns npos and the whole vendor name is kept.
        const std::string vendorWord = vendorName.substr(0, vendorName.find(' '));
        answer = vendorWord.empty() ? deviceName : vendorWord + " " + deviceName;
        break;
    }
    case PVI_DriverVersion:
    {
        std::error_code error;
        // The driver entry is a link whose last path component is the driver's name.
        const fs::path driver = fs::read_symlink(device / "driver", error);
        if (error)
            return false;
        answer = driver.filename().string();
        std::string version;
        // Two levels above /sys/class/drm is /sys, giving for example /sys/module/amdgpu/version.
        // A root passed to the constructor needs the same depth and no trailing slash. A driver
        // without a version file is answered by name alone.
        if (readLine(fs::path(mRoot).parent_path().parent_path() / "module" / answer / "version", version) &&
            !version.empty())
            answer += " " + version;
        break;
    }
    case PVI_VRAM:
    {
        // Bytes as 64 bits: cards of 4 GiB and more keep their size.
        unsigned long long bytes = 0;
        if (!readNumber(device / "mem_info_vram_total", bytes))
            return false;
        // Shifting by 20 turns bytes into whole MiB, rounding down: 8589934592 becomes 8192.
        answer = std::to_string(bytes >> 20);
        break;
    }
    default:
        return false;
    }
    out = normalizeVendor(property, answer);
    return true;
}
