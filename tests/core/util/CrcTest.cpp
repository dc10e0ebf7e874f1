#include "core/util/crc.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>
#include <zlib.h>

TEST(Crc, StandardCheckValue)
{
    const char text[] = "123456789";
    EXPECT_EQ(calculateCrc32(text, 9, 0xFFFFFFFFu) ^ 0xFFFFFFFFu, 0xCBF43926u);
    EXPECT_EQ(calculateCrc32(nullptr, 0, 0x12345678u), 0x12345678u);
}

TEST(Crc, AgreesWithZlibOnRandomBuffers)
{
    initCrc32Table();
    std::mt19937 random(1234);
    for (std::size_t size : {1u, 3u, 7u, 64u, 255u, 1000u, 4099u, 65537u})
    {
        std::vector<unsigned char> data(size);
        for (unsigned char& byte : data)
            byte = static_cast<unsigned char>(random());
        const std::uint32_t ours = calculateCrc32(data.data(), data.size(), 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
        EXPECT_EQ(ours, crc32(0, data.data(), static_cast<uInt>(data.size()))) << size;

        // Feeding the buffer in two pieces carries the running value.
        const std::size_t half = size / 2;
        std::uint32_t running = calculateCrc32(data.data(), half, 0xFFFFFFFFu);
        running = calculateCrc32(data.data() + half, size - half, running);
        EXPECT_EQ(running ^ 0xFFFFFFFFu, ours) << size;
    }
}
