// Processor detection from the kernel's topology folders and /proc/cpuinfo.
#include "platform/platformCPU.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/log/log.h"

ProcessorInfo Processor::info;

namespace
{
Processor::InitHook gInitHook = nullptr;

struct VendorRow
{
    const char* vendor;
    std::int32_t type;
    const char* name;
};

constexpr VendorRow kVendors[] = {
    {"GenuineIntel", 1, "Intel (unknown)"},
    {"AuthenticAMD", 21, "AMD (unknown)"},
    {"CyrixInstead", 26, "Cyrix (unknown)"},
};

// Processor counting codes.
constexpr int kQueryFailed = 0;
constexpr int kOneCoreSeveralLogical = 1;
constexpr int kOther = 3;
constexpr int kSeveralCores = 4;
constexpr int kSeveralCoresHyperThreaded = 5;

// Reads a small text file whole; false when it cannot be opened. Kernel
// attribute files are short, so anything past the buffer is not needed.
// Start-up reads two of them for every processor: read directly, each takes
// an open, a read and a close, with no stream buffer made and no size asked.
bool readSmallFile(const std::string& path, char (&buffer)[128])
{
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    std::size_t got = 0;
    while (got < sizeof(buffer) - 1)
    {
        const ssize_t part = ::read(file, buffer + got, sizeof(buffer) - 1 - got);
        if (part < 0 && errno == EINTR)
            continue;
        if (part <= 0)
            break;
        got += static_cast<std::size_t>(part);
        // A kernel attribute comes whole in one read, ending in its line break.
        if (buffer[got - 1] == '\n')
            break;
    }
    ::close(file);
    buffer[got] = 0;
    return true;
}

// A non-negative decimal number that fills the text up to trailing blanks.
bool parseCount(const char* text, unsigned long& value)
{
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    char* end = nullptr;
    value = std::strtoul(text, &end, 10);
    while (std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    return *end == 0;
}

bool readCount(const std::string& path, unsigned long& value)
{
    char buffer[128];
    return readSmallFile(path, buffer) && parseCount(buffer, value);
}

// The numbers of the processors the kernel lists: the "online" list ("0-3,6")
// when it can be read, else every cpuN folder.
std::vector<unsigned long> listProcessors(const std::string& cpuFolder)
{
    std::vector<unsigned long> cpus;
    char online[128];
    if (readSmallFile(cpuFolder + "/online", online))
    {
        const char* p = online;
        while (std::isdigit(static_cast<unsigned char>(*p)))
        {
            char* end = nullptr;
            const unsigned long first = std::strtoul(p, &end, 10);
            unsigned long last = first;
            p = end;
            if (*p == '-' && std::isdigit(static_cast<unsigned char>(p[1])))
            {
                last = std::strtoul(p + 1, &end, 10);
                p = end;
            }
            // The list names at most a few thousand processors; a wild range is no list at all.
            if (last < first || last - first > 65536)
                return {};
            for (unsigned long cpu = first; cpu <= last; ++cpu)
                cpus.push_back(cpu);
            if (*p != ',')
                break;
            ++p;
        }
        if (!cpus.empty())
            return cpus;
    }

    DIR* dir = opendir(cpuFolder.c_str());
    if (!dir)
        return cpus;
    while (const dirent* entry = readdir(dir))
    {
        unsigned long cpu = 0;
        if (std::strncmp(entry->d_name, "cpu", 3) == 0 && parseCount(entry->d_name + 3, cpu))
            cpus.push_back(cpu);
    }
    closedir(dir);
    return cpus;
}

// Clock speed in MHz: the first "cpu MHz" line of cpuinfo, else the highest
// frequency the frequency driver names; 0 when neither is known.
std::uint32_t readClockSpeed(const ProcessorSources& sources)
{
    if (std::FILE* file = std::fopen(sources.cpuInfoFile.c_str(), "r"))
    {
        char line[256];
        double mhz = 0.0;
        bool found = false;
        while (!found && std::fgets(line, sizeof(line), file))
        {
            if (std::strncmp(line, "cpu MHz", 7) != 0)
                continue;
            const char* colon = std::strchr(line, ':');
            found = colon && std::sscanf(colon + 1, "%lf", &mhz) == 1;
        }
        std::fclose(file);
        if (found && mhz >= 1.0 && mhz < 1.0e7)
            return std::uint32_t(mhz + 0.5);
    }

    unsigned long khz = 0;
    if (readCount(sources.cpuFolder + "/cpu0/cpufreq/cpuinfo_max_freq", khz) && khz >= 1000 &&
        khz < 10000000000UL)
        return std::uint32_t((khz + 500) / 1000);
    return 0;
}

void recount(ProcessorInfo& info, const ProcessorSources& sources)
{
    const int code =
        Processor::countProcessors(info.logicalCount, info.coreCount, info.packageCount, sources);
    info.isHyperThreaded = code == kOneCoreSeveralLogical || code == kSeveralCoresHyperThreaded;
    info.isMultiCore = code == kSeveralCores || code == kSeveralCoresHyperThreaded;
    info.countedFolder = sources.cpuFolder;
}

bool sameTextIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

void applyVendor(ProcessorInfo& info, const char* vendor)
{
    for (const VendorRow& row : kVendors)
    {
        if (vendor && sameTextIgnoringCase(vendor, row.vendor))
        {
            info.type = row.type;
            info.name = StringTable::get().insert(row.name);
            break;
        }
    }
}
} // namespace

void ProcessorInfo::setVendor(const char* vendor)
{
    applyVendor(*this, vendor);
    recount(*this, ProcessorSources());
}

int Processor::countProcessors(std::uint32_t& logical, std::uint32_t& cores, std::uint32_t& packages,
                               const ProcessorSources& sources)
{
    logical = cores = packages = 0;

    // One core is one (package, core id) pair; its logical processors are the
    // processors that share the pair.
    std::set<std::pair<unsigned long, unsigned long>> coreIds;
    std::set<unsigned long> packageIds;
    std::uint32_t counted = 0;
    for (unsigned long cpu : listProcessors(sources.cpuFolder))
    {
        const std::string topology = sources.cpuFolder + "/cpu" + std::to_string(cpu) + "/topology/";
        unsigned long package = 0, core = 0;
        if (!readCount(topology + "physical_package_id", package) || !readCount(topology + "core_id", core))
            continue;
        coreIds.emplace(package, core);
        packageIds.insert(package);
        ++counted;
    }
    if (counted == 0)
        return kQueryFailed;

    logical = counted;
    cores = std::uint32_t(coreIds.size());
    packages = std::uint32_t(packageIds.size());

    if (cores == 1 && logical > 1)
        return kOneCoreSeveralLogical;
    if (cores > 1 && logical == cores)
        return kSeveralCores;
    if (cores > 1 && logical > cores)
        return kSeveralCoresHyperThreaded;
    return kOther;
}

void Processor::init(const ProcessorSources& sources)
{
    Log::printLine("Processor Init:");
    info.type = 0;
    info.name = StringTable::get().insert("Unknown x86 Compatible");
    info.mhz = 0;
    info.properties = PropC | 0x1000;
    // The vendor string is not read here, so no vendor row applies.
    applyVendor(info, "");
    recount(info, sources);

    info.mhz = readClockSpeed(sources);
    if (info.mhz == 0)
    {
        Log::printLine("   %s, (Unknown) Mhz", info.name.c_str());
        info.mhz = 200;
    }
    else if (info.mhz < 1000)
        Log::printLine("   %s, ~%d Mhz", info.name.c_str(), int(info.mhz));
    else
        Log::printLine("   %s, ~%.2f Ghz", info.name.c_str(), double(info.mhz) / 1000.0);

    if (info.coreCount > 0 || info.packageCount > 0 || info.isHyperThreaded)
        info.properties |= PropMP;

    if (info.properties & PropFPU)
        Log::printLine("   FPU detected");
    if (info.properties & PropMMX)
        Log::printLine("   MMX detected");
    if (info.properties & Prop3DNow)
        Log::printLine("   3DNow detected");
    if (info.properties & PropSSE)
        Log::printLine("   SSE detected");
    if (info.properties & PropSSE2)
        Log::printLine("   SSE2 detected");
    if (info.isHyperThreaded)
        Log::printLine("   HT detected");
    if (info.properties & PropMP)
        Log::printLine("   MP detected [%i cores, %i logical, %i physical]", int(info.coreCount),
                       int(info.logicalCount), int(info.packageCount));
    Log::printLine(" ");

    if (gInitHook)
        gInitHook();
}

void Processor::setInitHook(InitHook hook)
{
    gInitHook = hook;
}
