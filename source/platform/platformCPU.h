// The processor-information record filled at start-up, and the processor
// counting the thread pool sizes itself with.
#pragma once

#include <cstdint>
#include <string>

#include "core/strings/stringTable.h"

enum ProcessorProperty : std::uint32_t
{
    PropC = 0x1, ///< portable C routines
    PropFPU = 0x2,
    PropMMX = 0x4,
    Prop3DNow = 0x8,
    PropSSE = 0x10,
    PropSSE2 = 0x40,
    PropMP = 0x800, ///< several processors
};

struct ProcessorInfo
{
    std::int32_t type = 0; ///< 0 unknown, 1 Intel, 21 AMD, 26 Cyrix
    InternedString name;
    std::uint32_t mhz = 0;
    std::uint32_t properties = 0; ///< ProcessorProperty bits
    std::uint32_t logicalCount = 0;
    std::uint32_t coreCount = 0;
    std::uint32_t packageCount = 0;
    bool isHyperThreaded = false;
    bool isMultiCore = false;
    std::string countedFolder; ///< the topology folder the counts were read from

    /// Applies the vendor ("GenuineIntel", "AuthenticAMD", "CyrixInstead",
    /// compared without case) to type and name; an unknown vendor leaves both.
    /// Then recounts the processors and sets the two flags.
    void setVendor(const char* vendor);
};

/// Where the processor facts are read from. Tests point these at fixture folders.
struct ProcessorSources
{
    std::string cpuFolder = "/sys/devices/system/cpu"; ///< cpuN/topology, cpuN/cpufreq, online
    std::string cpuInfoFile = "/proc/cpuinfo";         ///< "cpu MHz" lines
};

namespace Processor
{
/// The one record; written by init at start-up, read afterwards.
extern ProcessorInfo info;

/// Fills the record and prints the start-up report, then runs the hook.
void init(const ProcessorSources& sources = ProcessorSources());
/// Run at the end of init: the bitmap code installs it when it loads, to
/// point its halving routines at the versions for this processor.
using InitHook = void (*)();
void setInitHook(InitHook hook);

/// Counts logical processors, cores and packages. Returns 0 when the system
/// could not be asked (all counts 0), 1 for one core with several logical
/// processors, 4 for several cores each with one, 5 for several cores with
/// more logical processors than cores, and 3 for anything else.
int countProcessors(std::uint32_t& logical, std::uint32_t& cores, std::uint32_t& packages,
                    const ProcessorSources& sources = ProcessorSources());
} // namespace Processor
