// The script function that chooses the math routines.
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "platform/platformMath.h"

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
