#include "platform/platformMath.h"

#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "math/mMathFn.h"
#include "platform/platformCPU.h"

void installMathFunctions(std::uint32_t extensions)
{
    const std::uint32_t properties = Processor::info.properties;
    const std::uint32_t effective = extensions == 0 ? properties : (extensions & properties);

    Con::printLine("Math Init:");
    Con::printLine("   Installing Standard C extensions");
    installStandardMathFunctions();
    Con::printLine("   Installing Assembly extensions");

    // Only the portable routines exist; these lines report what the
    // processor offers.
    if (effective & PropFPU)
        Con::printLine("   Installing FPU extensions");
    if (effective & PropMMX)
    {
        Con::printLine("   Installing MMX extensions");
        if (effective & Prop3DNow)
            Con::printLine("   Installing 3DNow extensions");
    }
    if (effective & PropSSE)
        Con::printLine("   Installing SSE extensions");
    Con::printLine(" ");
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
            Con::printLine("Error: MathInit(): ignoring unknown math extension '%s'", word);
    }
    return bits;
}
} // namespace Platform

ConsoleFunction(mathInit, void, 1, 10,
                "( [extension, ...] )Selects the math routines for the named instruction-set extensions: "
                "DETECT, C, FPU, MMX, 3DNOW or SSE; none means DETECT.\n@ingroup Math")
{
    const char* words[9];
    // The caller enforces the bounds; the clamp keeps words in range regardless.
    const std::int32_t count = argc < 1 ? 0 : (argc > 10 ? 9 : argc - 1);
    for (std::int32_t i = 0; i < count; ++i)
        words[i] = argv[i + 1].getText();
    installMathFunctions(Platform::parseMathExtensions(count, words));
}
