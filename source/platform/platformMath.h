// Selection of the math library's routines at start-up, reported on the
// console with the instruction-set extensions it would use.
#pragma once

#include <cstdint>

/// Installs the portable math routines and reports the extensions of the set
/// (ProcessorProperty bits) masked by the detected processor properties; 0
/// means exactly the detected properties.
void installMathFunctions(std::uint32_t extensions);

namespace Platform
{
/// The ProcessorProperty bits named by mathInit's arguments ("C", "FPU",
/// "MMX", "3DNOW", "SSE", compared without case). "DETECT" (or no words)
/// gives 0. Unknown words print an error line and are skipped.
std::uint32_t parseMathExtensions(std::int32_t count, const char* const* words);
} // namespace Platform
