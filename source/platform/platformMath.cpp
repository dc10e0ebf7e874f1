/*
 * Turns extension names into property bits and reports on the console which of them the processor
 * offers. The bits from parseMathExtensions are meant for installMathFunctions, where 0 stands for
 * everything detected. Whatever the bits are, the same portable routines get installed; the mask
 * changes just the printed lines.
 */
#include "platform/platformMath.h"

#include <strings.h>

#include "core/log/log.h"
#include "math/mMathFn.h"
#include "platform/platformCPU.h"

void installMathFunctions(std::uint32_t extensions)
{
    const std::uint32_t properties = Processor::info.properties;
    // A request can narrow the detected set but not widen it: MMX and SSE asked of a processor
    // with MMX alone leaves MMX.
    const std::uint32_t effective = extensions == 0 ? properties : (extensions & properties);

    Log::printLine("Math Init:");
    Log::printLine("   Installing Standard C extensions");
    installStandardMathFunctions();
    Log::printLine("   Installing Assembly extensions");

    // Only the portable routines exist; these lines report what the
    // processor offers.
    if (effective & PropFPU)
        Log::printLine("   Installing FPU extensions");
    if (effective & PropMMX)
    {
        Log::printLine("   Installing MMX extensions");
        // Reported only together with MMX; a mask with 3DNow alone prints no line for it.
        if (effective & Prop3DNow)
            Log::printLine("   Installing 3DNow extensions");
    }
    if (effective & PropSSE)
        Log::printLine("   Installing SSE extensions");
    Log::printLine(" ");
}

namespace Platform
{
std::uint32_t parseMathExtensions(std::int32_t count, const char* const* words)
{
    struct Extension
    {
        const char* name;
        std::uint32_t bit;
    };
    static constexpr Extension kExtensions[] = {
        {"C", PropC}, {"FPU", PropFPU}, {"MMX", PropMMX}, {"3DNOW", Prop3DNow}, {"SSE", PropSSE},
    };

    std::uint32_t bits = 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const char* word = words[i];
        // Ends the parse at once: "SSE DETECT" gives 0, and the words after it are not checked.
        if (strcasecmp(word, "DETECT") == 0)
            return 0;
        bool known = false;
        for (const Extension& extension : kExtensions)
        {
            if (strcasecmp(word, extension.name) == 0)
            {
                bits |= extension.bit;
                known = true;
                break;
            }
        }
        if (!known)
            Log::printLine("Error: MathInit(): ignoring unknown math extension '%s'", word);
    }
    return bits;
}
} // namespace Platform
