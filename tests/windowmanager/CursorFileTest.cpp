/*
 * Builds a small cursor file in memory and checks that readCursorFile turns it into top-down RGBA
 * pixels with a hot spot, or refuses it with an exact reason. The valid file is 86 bytes: a 6-byte
 * header, one 16-byte directory entry and 64 bytes of image. The failure cases each start from
 * that file and change one thing, apart from the empty one, so the byte offsets they patch depend
 * on the layout makeCursor writes.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "windowmanager/cursorFile.h"

namespace
{
// Writes the low byte first, as the format requires, and drops bits above 16: 0x1234 becomes 34
// 12.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A 2 x 2, 32-bit cursor: bottom-left red, the top-right pixel masked out.
std::vector<std::uint8_t> makeCursor(std::uint32_t hotX = 1, std::uint32_t hotY = 0)
{
    std::vector<std::uint8_t> image;
    put32(image, 40);
    put32(image, 2);
    // The height in a cursor's bitmap header counts colour and mask rows together, so 2 pixel rows
    // are stored as 4.
    put32(image, 4);
    put16(image, 1);
    put16(image, 32);
    for (int i = 0; i < 6; ++i)
        put32(image, 0);
    // Colour rows, bottom first, BGRA.
    const std::uint8_t rows[] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 9, 9, 9, 255};
    image.insert(image.end(), rows, rows + sizeof(rows));
    // Mask rows, bottom first, 4 bytes each.
    const std::uint8_t mask[] = {0, 0, 0, 0, 0x40, 0, 0, 0};
    // The highest bit of a mask byte is the leftmost pixel. 0x40 is 01000000, so it masks x = 1,
    // and it stands in the second stored row, which is the top one.
    image.insert(image.end(), mask, mask + sizeof(mask));

    std::vector<std::uint8_t> file;
    put16(file, 0);
    put16(file, 2);
    put16(file, 1);
    file.push_back(2);
    file.push_back(2);
    file.push_back(0);
    file.push_back(0);
    // In a cursor's directory entry these two fields hold the hot spot; an icon uses the same
    // place for planes and bit depth.
    put16(file, hotX);
    put16(file, hotY);
    put32(file, std::uint32_t(image.size()));
    // The image starts right after the 6-byte header and the single 16-byte entry: 6 + 16 = 22.
    put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}
} // namespace

TEST(CursorFile, ReadsPixelsMaskAndHotSpot)
{
    const std::vector<std::uint8_t> file = makeCursor();
    CursorImage image;
    std::string error;
    ASSERT_TRUE(readCursorFile(file.data(), file.size(), &image, &error)) << error;
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.hotX, 1);
    // Top row first: the stored second row, its right pixel masked out.
    EXPECT_EQ(image.rgba[0], 0);
    // The top-left pixel is stored as BGRA 255, 0, 0, 255, so blue ends up at index 2 after the
    // swap to RGBA.
    EXPECT_EQ(image.rgba[2], 255);
    EXPECT_EQ(image.rgba[7], 0);
    // Bottom-left is red.
    EXPECT_EQ(image.rgba[8], 255);
    EXPECT_EQ(image.rgba[11], 255);
}

TEST(CursorFile, RejectsBadFiles)
{
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({{}, "truncated"});
    std::vector<std::uint8_t> icon = makeCursor();
    // Byte 2 is the low byte of the type field: 2 is a cursor, 1 an icon.
    icon[2] = 1;
    cases.push_back({icon, "not a cursor file"});
    const std::vector<std::uint8_t> whole = makeCursor();
    // The entry still claims 64 bytes from offset 22, which ends at 86, while only 82 remain.
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() - 4));
    cases.push_back({cut, "image outside the file"});
    std::vector<std::uint8_t> hot = makeCursor(5, 0);
    cases.push_back({hot, "hot spot outside the image"});
    std::vector<std::uint8_t> deep = makeCursor();
    // Offset 14 in the bitmap header is the bit depth, after 4 bytes each of size, width and
    // height and 2 of planes.
    deep[22 + 14] = 8;
    cases.push_back({deep, "unsupported colour depth"});
    std::vector<std::uint8_t> huge = makeCursor();
    // These are the two low bytes of the width, which becomes 0xFFFF, or 65535.
    huge[22 + 4] = 0xFF;
    huge[22 + 5] = 0xFF;
    cases.push_back({huge, "bad size"});
    for (const Case& c : cases)
    {
        CursorImage image;
        std::string error;
        // For the empty case data() may be null, so the reader has to check the size before it
        // touches a byte.
        EXPECT_FALSE(readCursorFile(c.bytes.data(), c.bytes.size(), &image, &error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
}
