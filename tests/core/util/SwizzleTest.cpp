/*
 * Checks that pixel bytes are reordered the same way by copyTo, which writes to a second buffer,
 * and by applyInPlace, which rewrites its own. Sizes are passed in bytes, not pixels, so a length
 * need not be a whole number of elements.
 */
#include "core/util/swizzle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

TEST(Swizzle, FourChannelOrders)
{
    struct Case
    {
        const Swizzle<std::uint8_t, 4>* swizzle;
        Bytes expected;
    };
    // Each expected row is the source with its two pixels permuted alike: for SwizzleBgra, 10 20
    // 30 40 becomes 30 20 10 40.
    const Case cases[] = {
        {&SwizzleBgra, {30, 20, 10, 40, 70, 60, 50, 80}},
        {&SwizzleArgb, {40, 10, 20, 30, 80, 50, 60, 70}},
        {&SwizzleRgba, {10, 20, 30, 40, 50, 60, 70, 80}},
        {&SwizzleAbgr, {40, 30, 20, 10, 80, 70, 60, 50}},
    };
    const Bytes source = {10, 20, 30, 40, 50, 60, 70, 80};
    for (const Case& c : cases)
    {
        Bytes copied(source.size(), 0);
        c.swizzle->copyTo(copied.data(), source.data(), source.size());
        EXPECT_EQ(copied, c.expected);

        Bytes inPlace = source;
        c.swizzle->applyInPlace(inPlace.data(), inPlace.size());
        EXPECT_EQ(inPlace, c.expected);
    }
}

TEST(Swizzle, PartialElementIsLeftAlone)
{
    Bytes data = {1, 2, 3, 4, 5, 6, 7};
    SwizzleBgr.applyInPlace(data.data(), data.size());
    EXPECT_EQ(data, (Bytes{3, 2, 1, 6, 5, 4, 7}));

    // Seven bytes hold two 3-byte elements and one spare. The 0xEE fill shows that copyTo leaves
    // the spare destination byte unwritten instead of copying the 7.
    Bytes out(7, 0xEE);
    const Bytes source = {1, 2, 3, 4, 5, 6, 7};
    SwizzleRgb.copyTo(out.data(), source.data(), source.size());
    EXPECT_EQ(out, (Bytes{1, 2, 3, 4, 5, 6, 0xEE}));
}

TEST(Swizzle, NullSwizzleCopiesBytes)
{
    const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8};
    Bytes copied(8, 0);
    SwizzleNull.copyTo(copied.data(), source.data(), source.size());
    EXPECT_EQ(copied, source);

    Bytes inPlace = source;
    SwizzleNull.applyInPlace(inPlace.data(), inPlace.size());
    EXPECT_EQ(inPlace, source);
}

TEST(Swizzle, LargeImageInPlace)
{
    // Larger than any temporary buffer the engine keeps: 48 MiB of BGRA.
    const std::size_t pixels = 12u << 20;
    Bytes image(pixels * 4);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i % 4);
    SwizzleBgra.applyInPlace(image.data(), image.size());
    for (std::size_t i : {std::size_t{0}, pixels / 2, pixels - 1})
    {
        // Each pixel starts as 0 1 2 3 and must end as 2 1 0 3. Byte 1 keeps its place, so it is
        // not checked.
        EXPECT_EQ(image[i * 4 + 0], 2);
        EXPECT_EQ(image[i * 4 + 2], 0);
        EXPECT_EQ(image[i * 4 + 3], 3);
    }
}
