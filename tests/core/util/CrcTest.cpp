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

// Every length from 0 to 300 at every start within 16 bytes, every length
// to 1300 at two starts, and long runs from a running value that is not the
// start's: whether the bytes go through the wide folds, the folded runs of
// 16 or the table, the value is zlib's.
TEST(Crc, AgreesWithZlibAtEveryLengthAndStart)
{
    std::mt19937 random(99);
    std::vector<unsigned char> data(70000);
    for (unsigned char& byte : data)
        byte = static_cast<unsigned char>(random());
    for (std::size_t start = 0; start < 16; ++start)
        for (std::size_t length = 0; length <= 300; ++length)
        {
            const std::uint32_t ours = calculateCrc32(data.data() + start, length, 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
            ASSERT_EQ(ours, crc32(0, data.data() + start, static_cast<uInt>(length)))
                << "start " << start << ", length " << length;
        }
    // Past 256 bytes the runs of 256 are folded four parts at a time where
    // the processor can: every length up to five runs and a part.
    for (std::size_t start : {0u, 7u})
        for (std::size_t length = 256; length <= 1300; ++length)
        {
            const std::uint32_t ours = calculateCrc32(data.data() + start, length, 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
            ASSERT_EQ(ours, crc32(0, data.data() + start, static_cast<uInt>(length)))
                << "start " << start << ", length " << length;
        }
    for (std::size_t length : {1023u, 1024u, 23544u, 65536u, 69983u})
    {
        const uLong before = crc32(0, data.data(), 5);
        const std::uint32_t running = calculateCrc32(data.data() + 5, length, std::uint32_t(before) ^ 0xFFFFFFFFu);
        EXPECT_EQ(running ^ 0xFFFFFFFFu, crc32(before, data.data() + 5, static_cast<uInt>(length))) << length;
    }
    // A run of one value throughout, zeros and ones, as the folding meets them.
    for (unsigned char fill : {0x00, 0xFF})
    {
        const std::vector<unsigned char> same(4096, fill);
        EXPECT_EQ(calculateCrc32(same.data(), same.size(), 0xFFFFFFFFu) ^ 0xFFFFFFFFu,
                  crc32(0, same.data(), static_cast<uInt>(same.size())))
            << int(fill);
    }
}
