// The face both sides of the font benchmarks use: the engine's font of it,
// made without a cache file, and the file SDL2_ttf opens.
#pragma once

#include <cstdint>
#include <memory>

#include "core/util/path.h"
#include "gfx/gFont.h"
#include "platform/platformFont.h"

namespace bench
{
constexpr const char* kFaceName = "DejaVu Sans";
constexpr const char* kFaceFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// Null when the platform cannot make the face.
inline std::unique_ptr<GFont> makeFont(std::uint32_t size)
{
    PlatformFont* platform = PlatformFont::createPlatformFont(kFaceName, size);
    if (!platform)
        return nullptr;
    auto font = std::make_unique<GFont>();
    font->adoptPlatformFontForCreate(platform, kFaceName, size, 0, Quenor::Path(), false);
    return font;
}
} // namespace bench
