// The named colours that colour texts may use ("White", "CornflowerBlue") and
// that colours equal to one of them print as.
#pragma once

#include <cstdint>

#include "math/mColor.h"

namespace StockColor
{
/// Items in the table.
constexpr std::uint32_t count = 142;

/// True when the name (any case) is a stock colour.
bool isStockName(const char* name);
/// The colour of that name; an unknown name warns and gives white.
ColorF findColorF(const char* name);
ColorI findColorI(const char* name);
/// The first stock name of an equal colour, else the empty text.
const char* nameOfColor(const ColorF& color);
const char* nameOfColor(const ColorI& color);
/// The name at index; out of range warns and gives null.
const char* getName(std::uint32_t index);
} // namespace StockColor
