// The process-wide swizzle instances. Constant-initialised, so they are usable
// from any static constructor.
#include "core/util/swizzle.h"

namespace
{
constexpr std::size_t BgraMap[4] = {2, 1, 0, 3};
constexpr std::size_t ArgbMap[4] = {3, 0, 1, 2};
constexpr std::size_t RgbaMap[4] = {0, 1, 2, 3};
constexpr std::size_t AbgrMap[4] = {3, 2, 1, 0};
constexpr std::size_t BgrMap[3] = {2, 1, 0};
constexpr std::size_t RgbMap[3] = {0, 1, 2};
} // namespace

constinit const Swizzle<std::uint8_t, 4> SwizzleBgra(BgraMap);
constinit const Swizzle<std::uint8_t, 4> SwizzleArgb(ArgbMap);
constinit const Swizzle<std::uint8_t, 4> SwizzleRgba(RgbaMap);
constinit const Swizzle<std::uint8_t, 4> SwizzleAbgr(AbgrMap);
constinit const Swizzle<std::uint8_t, 3> SwizzleBgr(BgrMap);
constinit const Swizzle<std::uint8_t, 3> SwizzleRgb(RgbMap);
constinit const NullSwizzle<std::uint8_t, 4> SwizzleNull;
