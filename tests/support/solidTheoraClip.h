// Writes a Theora clip of solid-colour frames with the project's own
// encoder, which takes sizes in whole 16-pixel blocks (64 x 36 becomes
// 64 x 48).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/bitmap/gBitmap.h"
#include "gfx/video/videoEncoder.h"
#include "math/mColor.h"
#include "math/mPoint2.h"

namespace test
{
/// enginePath without the ".ogv" the encoder adds; size is rounded up as
/// the encoder does it, and frame i is filled with colour(i).
inline void writeSolidTheoraClip(const std::string& enginePath, Point2I& size, std::uint32_t frameCount,
                                 float rate, const std::function<ColorI(std::uint32_t)>& colour)
{
    std::unique_ptr<VideoEncoder> encoder = VideoEncoder::create("THEORA");
    ASSERT_NE(encoder, nullptr);
    encoder->setPath(String(enginePath.c_str()));
    encoder->setFramerate(&rate);
    encoder->setResolution(&size);
    ASSERT_TRUE(encoder->begin());
    std::vector<std::unique_ptr<GBitmap>> frames;
    for (std::uint32_t i = 0; i < frameCount; ++i)
    {
        auto bitmap = std::make_unique<GBitmap>(size.x, size.y, false, GFXFormatR8G8B8);
        bitmap->fill(colour(i));
        ASSERT_TRUE(encoder->pushFrame(bitmap.get()));
        frames.push_back(std::move(bitmap));
    }
    ASSERT_TRUE(encoder->end());
    GBitmap* returned = nullptr;
    while (encoder->popReturnedBitmap(returned))
    {
    }
}
} // namespace test
