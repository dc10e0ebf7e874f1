/*
 * Checks on x86 that saveFpuState leaves denormals flushed to zero, setKnownFpuState keeps them
 * and restoreFpuState brings the saved mode back.
 */
#include <gtest/gtest.h>

#include "platform/platformFpu.h"

TEST(PlatformFpu, DenormalHandling)
{
    const std::uint32_t before = Platform::saveFpuState();
    volatile float tiny = 1e-38f;
    // Volatile forces the product, about 1e-41 and so denormal, to be computed at run time.
    volatile float scale = 1e-3f;
#if defined(__SSE__) || defined(__x86_64__)
    EXPECT_NE(before, 0u);
    EXPECT_EQ(tiny * scale, 0.0f) << "denormals flush after saveFpuState";
    Platform::setKnownFpuState();
    EXPECT_NE(tiny * scale, 0.0f) << "denormals are kept in the known state";
    Platform::restoreFpuState(before);
    EXPECT_EQ(tiny * scale, 0.0f);
#endif
    Platform::setKnownFpuState();
}
