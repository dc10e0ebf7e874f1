// Pixels of an image file the program wrote, as another tool (ImageMagick)
// reads them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "support/programRun.h"

namespace test
{
/// True when ImageMagick's convert can be run.
inline bool imageMagickPresent()
{
    return runCommand("command -v convert").status == 0;
}

/// The red, green and blue of pixel (x, y) of the image; none when convert
/// could not read it.
inline std::optional<std::array<std::uint8_t, 3>> pixelAt(const std::filesystem::path& image, int x, int y)
{
    const ProgramRun run = runCommand("convert '" + image.string() + "' -crop 1x1+" + std::to_string(x) +
                                      "+" + std::to_string(y) + " +repage -depth 8 rgb:-");
    if (run.status != 0 || run.output.size() != 3)
        return std::nullopt;
    return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(run.output[0]),
                                       static_cast<std::uint8_t>(run.output[1]),
                                       static_cast<std::uint8_t>(run.output[2])};
}
} // namespace test
