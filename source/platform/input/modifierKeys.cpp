// The held modifier keys from SDL's keyboard state.
#include "platform/input/modifierKeys.h"

#include "shim/sdlHeaders.h"

namespace Platform
{
std::uint8_t getModifierKeys()
{
    const SDL_Keymod state = SDL_GetModState();
    std::uint8_t bits = 0;
    // SDL's masks are translated one by one, so the result doesn't depend on SDL's bit values.
    // Left Shift with right Ctrl gives 0x1 | 0x8 = 0x9; Caps Lock and Num Lock are dropped.
    const struct
    {
        std::uint32_t sdl;
        std::uint8_t bit;
    } keys[] = {{KMOD_LSHIFT, 0x1}, {KMOD_RSHIFT, 0x2}, {KMOD_LCTRL, 0x4},
                {KMOD_RCTRL, 0x8},  {KMOD_LALT, 0x10},  {KMOD_RALT, 0x20}};
    for (const auto& key : keys)
        if (static_cast<std::uint32_t>(state) & key.sdl)
            bits |= key.bit;
    return bits;
}
} // namespace Platform
