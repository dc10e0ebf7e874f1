/*
 * Writes points and matrices to memory streams, checks the exact bytes, and reads them back.
 * Further cases use streams that are too short, where the calls must report failure after moving
 * what fits. Reading and writing share one stream position, so each read back needs a rewind
 * first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/stream/memStream.h"
#include "math/mathIO.h"

namespace
{
// Takes the bytes up to the current position, so it must run before the stream is rewound.
std::vector<std::uint8_t> bytesOf(const MemStream& s)
{
    return {s.getBuffer(), s.getBuffer() + s.getPosition()};
}
} // namespace

TEST(MathIO, PointBytesAreLittleEndianFloats)
{
    MemStream s(64);
    EXPECT_TRUE(MathIO::writePoint3F(s, Point3F(1, 2, 3)));
    const std::vector<std::uint8_t> expected = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00,
                                                0x00, 0x40, 0x00, 0x00, 0x40, 0x40};
    EXPECT_EQ(bytesOf(s), expected);

    ASSERT_TRUE(s.setPosition(0));
    Point3F back;
    EXPECT_TRUE(MathIO::readPoint3F(s, back));
    EXPECT_EQ(back, Point3F(1, 2, 3));
}

TEST(MathIO, IdentityMatrixBytes)
{
    MemStream s(128);
    EXPECT_TRUE(MathIO::writeMatrixF(s, MatrixF(true)));
    const std::vector<std::uint8_t> bytes = bytesOf(s);
    ASSERT_EQ(bytes.size(), 64u);
    for (std::size_t i = 0; i < 64; ++i)
    {
        const bool one = (i / 4) % 5 == 0; // elements 0, 5, 10 and 15
        // 1.0f is 0x3F800000, stored low byte first as 00 00 80 3F, so bytes 2 and 3 of a diagonal
        // element are the nonzero ones.
        const std::uint8_t expected = !one ? 0 : (i % 4 == 2 ? 0x80 : i % 4 == 3 ? 0x3F : 0);
        EXPECT_EQ(bytes[i], expected) << i;
    }

    ASSERT_TRUE(s.setPosition(0));
    MatrixF back;
    EXPECT_TRUE(MathIO::readMatrixF(s, back));
    EXPECT_TRUE(back.isIdentity());
}

TEST(MathIO, ShortStreamsFailAfterReadingWhatIsThere)
{
    // Two floats for a point of three: x and y are read, and z keeps its earlier -1.
    float data[2] = {5.0f, 6.0f};
    MemStream s(sizeof(data), data, true, false);
    Point3F p(-1, -1, -1);
    EXPECT_FALSE(MathIO::readPoint3F(s, p));
    EXPECT_EQ(p, Point3F(5, 6, -1));

    // Room for five floats: the first point takes 12 bytes and the second gets 8 more before it
    // fails.
    std::uint8_t room[20];
    MemStream small(sizeof(room), room, false, true);
    EXPECT_FALSE(MathIO::writePoint3F(small, Point3F(1, 2, 3)) &&
                 MathIO::writePoint3F(small, Point3F(1, 2, 3)));
    EXPECT_EQ(small.getPosition(), 20u); // the third float of the second point did not fit

    MatrixF m(true);
    ASSERT_TRUE(small.setPosition(0));
    // A matrix needs 64 bytes, so it cannot fit in 20 even from the start.
    EXPECT_FALSE(MathIO::writeMatrixF(small, m));
}
