// The platform layer's global record, zero at program start.
#pragma once

#include <cstdint>

struct PlatformState
{
    /// 1 while a modal box, dialog or pop-up menu is up; the window layer
    /// keeps its own input handling out of the way meanwhile.
    std::uint8_t nativeDialogOpen = 0;
};

namespace Platform
{
PlatformState& getState();
} // namespace Platform
