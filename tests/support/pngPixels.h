// Pixels of an image file the program wrote, as another tool (ImageMagick)
// reads them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "support/programRun.h"

namespace test
{
/// True when ImageMagick's convert can be run.
inline bool imageMagickPresent()
{
    return runCommand("command -v convert").status == 0;
}

/// An image as convert reads it: its size and its rows of 8-bit red, green
/// and blue, top row first.
struct RgbImage
{
    int width = 0;
    int height = 0;
    std::string rgb;
};

/// The image read whole by convert; none when convert could not read it.
inline std::optional<RgbImage> readRgbImage(const std::filesystem::path& image)
{
    // convert's messages go nowhere, so that the output is the picture alone.
    const ProgramRun run = runCommand("{ convert '" + image.string() + "' -depth 8 ppm:- 2>/dev/null; }");
    if (run.status != 0)
        return std::nullopt;
    std::istringstream in(run.output);
    std::string magic;
    RgbImage result;
    int maximum = 0;
    if (!(in >> magic >> result.width >> result.height >> maximum) || magic != "P6" || maximum != 255 ||
        result.width <= 0 || result.height <= 0 || in.get() == std::char_traits<char>::eof())
        return std::nullopt;
    const std::size_t size = std::size_t(result.width) * std::size_t(result.height) * 3;
    const std::size_t start = std::size_t(in.tellg());
    if (run.output.size() - start != size)
        return std::nullopt;
    result.rgb = run.output.substr(start);
    return result;
}

/// How many pixels of the rectangle (x, y, width, height), cut to the
/// image, pass test(red, green, blue).
template <class Test>
int countPixels(const RgbImage& image, int x, int y, int width, int height, Test test)
{
    int count = 0;
    for (int row = std::max(0, y); row < std::min(image.height, y + height); ++row)
        for (int column = std::max(0, x); column < std::min(image.width, x + width); ++column)
        {
            const std::size_t at = (std::size_t(row) * std::size_t(image.width) + std::size_t(column)) * 3;
            if (test(int(std::uint8_t(image.rgb[at])), int(std::uint8_t(image.rgb[at + 1])),
                     int(std::uint8_t(image.rgb[at + 2]))))
                ++count;
        }
    return count;
}

/// The red, green and blue of pixel (x, y) of the image; none when convert
/// could not read it or the image has no such pixel. A test reads many
/// pixels of one shot: the file is read through convert once and kept for
/// as long as the file's bytes stay the same.
inline std::optional<std::array<std::uint8_t, 3>> pixelAt(const std::filesystem::path& image, int x, int y)
{
    struct Read
    {
        std::string fileBytes;
        std::optional<RgbImage> image;
    };
    static Read last;
    std::ifstream file(image, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return std::nullopt;
    if (bytes != last.fileBytes)
    {
        last.image = readRgbImage(image);
        last.fileBytes = std::move(bytes);
    }
    if (!last.image || x < 0 || y < 0 || x >= last.image->width || y >= last.image->height)
        return std::nullopt;
    const std::size_t at = (std::size_t(y) * std::size_t(last.image->width) + std::size_t(x)) * 3;
    return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(last.image->rgb[at]),
                                       static_cast<std::uint8_t>(last.image->rgb[at + 1]),
                                       static_cast<std::uint8_t>(last.image->rgb[at + 2])};
}
} // namespace test
