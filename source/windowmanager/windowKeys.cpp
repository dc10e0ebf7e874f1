/*
 * Turns native key messages into engine key codes and modifier bits, then raises the window's
 * character or key signals. translateKeyMessage drives this: it identifies the key, updates the
 * modifier state, and only then decides which signal to send. The state lives in file-level
 * variables shared by all windows, and it lasts until later messages or resetKeyboardState change
 * it.
 */
#include "windowmanager/windowKeys.h"

#include <array>

#include "windowmanager/platformWindow.h"

namespace
{
// Built at compile time. Indices not assigned stay 0, which means no key code.
constexpr std::array<std::uint8_t, 256> buildKeyTable()
{
    std::array<std::uint8_t, 256> t{};
    t[0x08] = 0x01;
    t[0x09] = 0x02;
    t[0x0D] = 0x03;
    t[0x10] = 0x06;
    t[0x11] = 0x04;
    t[0x12] = 0x05;
    t[0x13] = 0x07;
    t[0x14] = 0x08;
    t[0x1B] = 0x09;
    t[0x20] = 0x0A;
    t[0x21] = 0x0C;
    t[0x22] = 0x0B;
    t[0x23] = 0x0D;
    t[0x24] = 0x0E;
    // Consecutive codes are filled as a run: i = 3 writes 0x12 at index 0x28.
    for (int i = 0; i < 4; ++i)
        t[0x25 + i] = std::uint8_t(0x0F + i);
    t[0x2A] = 0x13;
    t[0x2C] = 0x13;
    t[0x2D] = 0x14;
    t[0x2E] = 0x15;
    t[0x2F] = 0x16;
    for (int i = 0; i < 10; ++i)
        t[0x30 + i] = std::uint8_t(0x17 + i);
    for (int i = 0; i < 26; ++i)
        t[0x41 + i] = std::uint8_t(0x21 + i);
    t[0x5B] = 0x77;
    t[0x5C] = 0x78;
    t[0x5D] = 0x79;
    for (int i = 0; i < 10; ++i)
        t[0x60 + i] = std::uint8_t(0x46 + i);
    for (int i = 0; i < 6; ++i)
        t[0x6A + i] = std::uint8_t(0x50 + i);
    for (int i = 0; i < 24; ++i)
        t[0x70 + i] = std::uint8_t(0x57 + i);
    t[0x90] = 0x6F;
    t[0x91] = 0x70;
    t[0xA0] = 0x75;
    t[0xA1] = 0x76;
    t[0xA2] = 0x71;
    t[0xA3] = 0x72;
    t[0xA4] = 0x73;
    t[0xA5] = 0x74;
    t[0xBA] = 0x41;
    t[0xBB] = 0x3D;
    t[0xBC] = 0x43;
    t[0xBD] = 0x3C;
    t[0xBE] = 0x44;
    t[0xBF] = 0x45;
    t[0xC0] = 0x3B;
    t[0xDB] = 0x3E;
    t[0xDC] = 0x40;
    t[0xDD] = 0x3F;
    t[0xDE] = 0x42;
    t[0xE2] = 0x80;
    return t;
}
constexpr std::array<std::uint8_t, 256> kKeyTable = buildKeyTable();

constexpr std::uint8_t KEY_RETURN = 0x03, KEY_CONTROL = 0x04, KEY_ALT = 0x05, KEY_SHIFT = 0x06;
constexpr std::uint8_t KEY_NUMPADENTER = 0x56, KEY_LCONTROL = 0x71, KEY_RCONTROL = 0x72, KEY_LALT = 0x73,
                       KEY_RALT = 0x74, KEY_LSHIFT = 0x75, KEY_RSHIFT = 0x76;

// Indexed by virtual key; bit 0x80 means the key is down.
std::array<std::uint8_t, 256> gKeyState{};
std::uint32_t gWindowModifiers = 0;
// Derived from gWindowModifiers, so both must change together.
std::uint32_t gEngineModifiers = 0;

// Only sided codes have a bit, so a plain control, alt or shift code must be resolved to a side
// first. For other keys the result 0 leaves the state unchanged.
std::uint32_t modifierOfKey(std::uint8_t key)
{
    switch (key)
    {
    case KEY_LCONTROL:
        return IM_LCTRL;
    case KEY_RCONTROL:
        return IM_RCTRL;
    case KEY_LALT:
        return IM_LALT;
    case KEY_RALT:
        return IM_RALT;
    case KEY_LSHIFT:
        return IM_LSHIFT;
    case KEY_RSHIFT:
        return IM_RSHIFT;
    default:
        return 0;
    }
}
} // namespace

std::uint8_t virtualKeyToKeyCode(std::uint32_t virtualKey)
{
    return virtualKey < kKeyTable.size() ? kKeyTable[virtualKey] : 0;
}

std::uint32_t convertModifierBits(std::uint32_t windowModifiers)
{
    struct Pair
    {
        std::uint32_t window;
        std::uint32_t engine;
    };
    // IM_LSHIFT with IM_RCTRL gives 0x1 | 0x8 = 0x9. Window bits without a pair are dropped.
    constexpr Pair kPairs[] = {{IM_LSHIFT, 0x1}, {IM_RSHIFT, 0x2}, {IM_LALT, 0x10}, {IM_RALT, 0x20},
                               {IM_LCTRL, 0x4},  {IM_RCTRL, 0x8},  {IM_LOPT, 0x40}, {IM_ROPT, 0x80}};
    std::uint32_t engine = 0;
    for (const Pair& pair : kPairs)
        if (windowModifiers & pair.window)
            engine |= pair.engine;
    return engine;
}

void translateKeyMessage(PlatformWindow* window, bool down, std::uint32_t virtualKey, std::uint64_t lParam,
                         const char16_t* characters, std::uint32_t characterCount)
{
    // Keeps the index within gKeyState.
    virtualKey &= 0xFF;
    // The Windows key message layout: 0x40360001 holds scan code 0x36, a clear extended bit and a
    // set repeat bit, so a shift key resolves to KEY_RSHIFT with action 4.
    const std::uint32_t scanCode = (lParam >> 16) & 0xFF;
    const bool extended = (lParam >> 24) & 1;
    const bool repeated = (lParam >> 30) & 1;

    std::uint8_t key = virtualKeyToKeyCode(virtualKey);
    // The extended bit separates the two enter, control and alt keys; the shift keys are told
    // apart by scan code.
    if (key == KEY_RETURN && extended)
        key = KEY_NUMPADENTER;
    else if (key == KEY_CONTROL)
        key = extended ? KEY_RCONTROL : KEY_LCONTROL;
    else if (key == KEY_ALT)
        key = extended ? KEY_RALT : KEY_LALT;
    else if (key == KEY_SHIFT)
        key = scanCode == 0x36 ? KEY_RSHIFT : KEY_LSHIFT;

    // The state changes before any signal, so a shift press already carries its own bit and its
    // release no longer does.
    const std::uint32_t modifier = modifierOfKey(key);
    if (down)
    {
        gKeyState[virtualKey] |= 0x80;
        gWindowModifiers |= modifier;
    }
    else
    {
        gKeyState[virtualKey] &= 0x7F;
        gWindowModifiers &= ~modifier;
    }
    gEngineModifiers = convertModifierBits(gWindowModifiers);

    std::uint32_t action = 2;
    if (down)
    {
        // raiseCharacters comes last because it sends signals. If it sends any, the press raises
        // no key event; a globally bound key, or one without printable text, still does. Releases
        // always go out as key events.
        if (window->isTextInput() && !window->isKeyBoundGlobally(gEngineModifiers, key) &&
            raiseCharacters(window, characters, characterCount))
            return;
        action = repeated ? 4 : 1;
    }
    window->keySignal.trigger(window->getId(), gWindowModifiers, action, key);
}

bool raiseCharacters(PlatformWindow* window, const char16_t* characters, std::uint32_t count)
{
    bool raised = false;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // Control characters are not text: a lone carriage return raises nothing, and the false
        // result lets the caller send the key instead. Each UTF-16 unit is sent separately, so a
        // surrogate pair makes two signals.
        if (characters[i] <= 31)
            continue;
        window->charSignal.trigger(window->getId(), gWindowModifiers, std::uint16_t(characters[i]));
        raised = true;
    }
    return raised;
}

std::uint32_t getWindowModifierState()
{
    return gWindowModifiers;
}

std::uint32_t getEngineModifierState()
{
    return gEngineModifiers;
}

void resetKeyboardState()
{
    // Clears all three together; a modifier whose release never arrived would otherwise stay set.
    gKeyState.fill(0);
    gWindowModifiers = 0;
    gEngineModifiers = 0;
}
