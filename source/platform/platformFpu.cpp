/*
 * The three calls share one read-modify-write of MXCSR, a register each thread has its own copy
 * of, so a setting reaches only the calling thread.
 */
#include "platform/platformFpu.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define QUENOR_HAVE_MXCSR 1
#endif

namespace
{
#ifdef QUENOR_HAVE_MXCSR
constexpr std::uint32_t kFlushToZero = 1u << 15;
constexpr std::uint32_t kDenormalsAreZero = 1u << 6;
constexpr std::uint32_t kDenormalBits = kFlushToZero | kDenormalsAreZero;

void setDenormalBits(std::uint32_t bits)
{
    // Masking the argument too lets a caller pass a whole control word: 0x9FC0 changes just bits
    // 15 and 6.
    _mm_setcsr((_mm_getcsr() & ~kDenormalBits) | (bits & kDenormalBits));
}
#endif
} // namespace

namespace Platform
{
std::uint32_t saveFpuState()
{
#ifdef QUENOR_HAVE_MXCSR
    setDenormalBits(kDenormalBits);
    return _mm_getcsr();
#else
    return 0;
#endif
}

void setKnownFpuState()
{
#ifdef QUENOR_HAVE_MXCSR
    setDenormalBits(0);
#endif
}

void restoreFpuState(std::uint32_t word)
{
#ifdef QUENOR_HAVE_MXCSR
    setDenormalBits(word);
#else
    (void)word;
#endif
}
} // namespace Platform
