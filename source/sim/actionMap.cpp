// ActionMap: the class record, registration, and the texts of bindings
// (device names and key descriptors, both ways).
#include "sim/actionMap.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/strings/unicode.h"
#include "platform/input/inputEventManager.h"
#include "platform/input/keyboardLayout.h"

namespace
{
// One modifier word of a key descriptor and the modifier bits it sets. Each entry holds both bits
// of its pair, so a parsed set is already in the widened form that findBinding compares against.
struct ModifierWord
{
    const char* word;
    std::uint8_t bits;
};
// "alt" and "cmd" share 0x30, because getModifierText writes alt as "cmd" when opt is held and
// that text has to parse back to the same bits.
constexpr ModifierWord kModifierWords[] = {
    {"shift", 0x03}, {"ctrl", 0x0C}, {"alt", 0x30}, {"cmd", 0x30}, {"opt", 0xC0},
};

// A spelled-out name for a character. parseNamedKey reads the table from name to character and
// getKeyString from character to name, so one entry serves both directions.
struct CharacterName
{
    const char* name;
    std::uint16_t character;
};
constexpr CharacterName kCharacterNames[] = {
    {"space", 32},   {"doublequote", 34}, {"apostrophe", 39}, {"comma", 44},
    {"minus", 45},   {"period", 46},      {"backslash", 92},  {"grave", 96},
    {"super2", 178}, {"super3", 179},     {"acute", 180},
};

// A built-in device word and its type. parseDeviceName compares these as prefixes and takes the
// first that fits, so a word that begins with another one would have to stand before it.
struct DeviceWord
{
    const char* word;
    std::uint32_t type;
};
constexpr DeviceWord kDeviceWords[] = {
    {"keyboard", KeyboardDeviceType},
    {"mouse", MouseDeviceType},
    {"joystick", JoystickDeviceType},
    {"gamepad", GamepadDeviceType},
};

// Indexed by the widened set's pairs: bit 0 shift, 1 ctrl, 2 alt, 3 opt.
// With opt held, alt is written "cmd"; parsing reads "cmd" as alt again.
constexpr const char* kModifierTexts[16] = {
    "",          "shift ",          "ctrl ",         "shift-ctrl ",         "alt ",      "shift-alt ",
    "ctrl-alt ", "shift-ctrl-alt ", "opt ",          "shift-opt ",          "ctrl-opt ", "shift-ctrl-opt ",
    "cmd-opt ",  "cmd-shift-opt ",  "cmd-ctrl-opt ", "cmd-shift-ctrl-opt ",
};

// Tests the low byte alone. The blank (0x20) fails, so getKeyString does not write it as a bare
// character, which a descriptor would read as the separator after the modifiers.
bool isPrintableCode(std::uint32_t code)
{
    const std::uint32_t low = code & 0xFF;
    return (low >= 0x21 && low <= 0x7E) || low == 0x91 || low == 0x92 || low >= 0xA0;
}

// Completes a parsed key and returns true so that callers can end with it. The modifiers already
// gathered in spec stay as they are.
bool keyResult(std::uint32_t code, InputEventSpec& spec)
{
    spec.eventType = SI_KEY;
    spec.eventCode = static_cast<std::uint16_t>(code);
    return true;
}

// keyPart -> c: one printable character
bool parseCharacterKey(std::uint32_t c, InputEventSpec& spec)
{
    if (!isPrintableCode(c))
        return false;
    // The keyboard layout is asked first. A code below 23 counts as no answer, and the fixed
    // letter and digit codes below take over.
    if (const std::uint32_t code = Platform::keyCodeForCharacter(static_cast<std::uint16_t>(c)); code >= 23)
        return keyResult(code, spec);
    // Fixed letter codes ignore case: 'A' and 'a' both become 97 - 64 = 33, and 'z' becomes 58.
    // getKeyString adds the 64 back.
    if (c < 0x80 && std::isalpha(static_cast<int>(c)))
        return keyResult(static_cast<std::uint32_t>(std::tolower(static_cast<int>(c)) - 64), spec);
    // Digits map to 23 through 32: '0' is 48 - 25 = 23. getKeyString reverses this with + 25.
    if (c < 0x80 && std::isdigit(static_cast<int>(c)))
        return keyResult(c - 25, spec);
    return false;
}

/// The character when the key part is exactly one: one byte, or one UTF-8
/// sequence, as getKeyString writes a key typing a character beyond ASCII.
bool singleCharacterOf(const char* key, std::size_t length, std::uint32_t& character)
{
    if (length == 1)
    {
        character = static_cast<unsigned char>(key[0]);
        return true;
    }
    // The sequence must use up the whole key part. "space" decodes one byte out of five, so it is
    // no single character and is left to parseNamedKey. 0xFFFD is the decoder's replacement
    // character and is refused as well.
    std::uint32_t used = 0;
    const std::uint32_t decoded = decodeUtf8Char(key, &used);
    if (used != length || decoded == 0xFFFD)
        return false;
    character = decoded;
    return true;
}

// keyPart -> characterName | virtualMapName
bool parseNamedKey(const char* key, InputEventSpec& spec)
{
    for (const CharacterName& entry : kCharacterNames)
    {
        if (strcasecmp(key, entry.name) != 0)
            continue;
        // When the layout has no key for the character, the search does not fail yet: the same
        // word is still tried against the input manager's names below.
        if (const std::uint32_t code = Platform::keyCodeForCharacter(entry.character); code >= 23)
            return keyResult(code, spec);
        break;
    }
    // Names from the manager bring their own event type, so this is how a descriptor can name a
    // button or an axis rather than a key.
    const VirtualMapEntry* entry = gInputEventManager ? gInputEventManager->lookupName(key) : nullptr;
    if (!entry)
        return false;
    spec.eventType = static_cast<std::uint8_t>(entry->type);
    spec.eventCode = static_cast<std::uint16_t>(entry->code);
    return true;
}

// UTF-8 of one character into buffer; false when it does not fit.
bool writeCharacter(std::uint16_t c, char* buffer, std::size_t size)
{
    // A 16-bit character needs three bytes at most. For example 0xE9 gives 0xC3 0xA9: 0xC0 | 3,
    // then 0x80 | 0x29.
    char bytes[4] = {};
    std::size_t length = 0;
    if (c < 0x80)
        bytes[length++] = static_cast<char>(c);
    else if (c < 0x800)
    {
        bytes[length++] = static_cast<char>(0xC0 | (c >> 6));
        bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        bytes[length++] = static_cast<char>(0xE0 | (c >> 12));
        bytes[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    // Equality is refused too, since the terminator needs a byte of its own. The buffer is
    // untouched on failure.
    if (length >= size)
        return false;
    std::memcpy(buffer, bytes, length);
    buffer[length] = '\0';
    return true;
}

// Unlike writeCharacter, this cuts a text that is too long and still returns true. Only a null or
// zero-sized buffer fails.
bool writeText(const char* text, char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return false;
    std::snprintf(buffer, size, "%s", text);
    return true;
}
} // namespace

// ---- The class

namespace
{
constexpr const char* kActionMapDoc = "Binds input events to script functions and commands.";
std::int32_t gTypeActionMapRefId = -1;
SimObjectRefConsoleBaseType<ActionMap> gTypeActionMapRef(&gTypeActionMapRefId, "TypeActionMapRef");
} // namespace

ConcreteClassRep<ActionMap> ActionMap::sClassRep("ActionMap", "TypeActionMap", &SimObject::sClassRep, "Input",
                                                 kActionMapDoc);

const EngineTypeInfo* ActionMap::staticGetType()
{
    // Built on the first call. The parent's type is fetched as an argument, so it exists before
    // this one whatever order static objects are constructed in.
    static EngineAPI::Lasting<EngineClassTypeInfo<ActionMap, _Private::_ConcreteClassBase<ActionMap>>> sType(
        "ActionMap", &EngineExportScope::root(), kActionMapDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ActionMap::getType() const
{
    return staticGetType();
}

ActionMap::ActionMap() = default;
ActionMap::~ActionMap() = default;

bool ActionMap::onAdd()
{
    // The base class must accept the object before it joins any group. A missing "ActionMapGroup"
    // is no failure; the map is then registered without it.
    if (!SimObject::onAdd())
        return false;
    if (auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("ActionMapGroup")))
        group->addObject(this);
    return true;
}

// ---- Device names

bool ActionMap::parseDeviceName(const char* text, std::uint32_t& deviceType, std::uint32_t& deviceIndex)
{
    // deviceName -> deviceWord [ ['-'] digits ]
    if (!text)
        return false;
    std::uint32_t type = 0, length = 0;
    bool found = false;
    for (const DeviceWord& word : kDeviceWords)
    {
        const std::size_t wordLength = std::strlen(word.word);
        // Prefix match, because an index may follow directly: "joystick1" matches with length 8
        // and leaves "1" for the number.
        if (strncasecmp(text, word.word, wordLength) == 0)
        {
            type = word.type;
            length = static_cast<std::uint32_t>(wordLength);
            found = true;
            break;
        }
    }
    // Plug-in devices are asked after the built-in words, and the manager fills in both type and
    // length for the index parsing below.
    if (!found && !(gInputEventManager && gInputEventManager->matchDeviceName(text, type, length)))
        return false;

    std::uint32_t index = 0;
    if (std::strlen(text) > length)
    {
        // strtoll saturates on overflow and yields 0 where no digits follow. The clamp then keeps
        // the index between 0 and INT_MAX, so "mouse-1" gives index 0.
        const long long number = std::strtoll(text + length, nullptr, 10);
        index = static_cast<std::uint32_t>(std::clamp<long long>(number, 0, INT_MAX));
    }
    // The outputs are written once everything has matched, so a caller's values survive a failed
    // parse.
    deviceType = type;
    deviceIndex = index;
    return true;
}

bool ActionMap::getDeviceName(std::uint32_t deviceType, std::uint32_t deviceIndex,
                              char (&buffer)[DeviceNameCapacity])
{
    // The buffer is a reference to an array, so sizeof gives the full 16 bytes and snprintf cuts
    // longer names to 15 characters and a terminator.
    const int index = static_cast<int>(deviceIndex);
    switch (deviceType)
    {
    case MouseDeviceType:
        std::snprintf(buffer, sizeof(buffer), "mouse%d", index);
        return true;
    case KeyboardDeviceType:
        // The keyboard's index is not written, so the text parses back as index 0.
        std::snprintf(buffer, sizeof(buffer), "keyboard");
        return true;
    case JoystickDeviceType:
        std::snprintf(buffer, sizeof(buffer), "joystick%d", index);
        return true;
    case GamepadDeviceType:
        std::snprintf(buffer, sizeof(buffer), "gamepad%d", index);
        return true;
    default:
        break;
    }
    if (const char* name = gInputEventManager ? gInputEventManager->deviceNameOf(deviceType) : nullptr)
    {
        std::snprintf(buffer, sizeof(buffer), "%s%d", name, index);
        return true;
    }
    Con::errorLine("ActionMap::getDeviceName: unknown device type specified, %d (inst: %d)",
                   static_cast<int>(deviceType), index);
    return false;
}

// ---- Key descriptors

bool ActionMap::parseKeyDescriptor(const char* text, InputEventSpec& out)
{
    // descriptor -> [word ('-' word)* ' '] keyPart
    if (!text)
        return false;
    // The parser cuts words apart by writing terminators, so it works on a bounded copy and leaves
    // the caller's text alone.
    char copy[MaxDescriptorLength + 1];
    const std::size_t length = strnlen(text, MaxDescriptorLength);
    std::memcpy(copy, text, length);
    copy[length] = '\0';

    InputEventSpec spec;
    const char* key = copy;
    // The first blank alone separates modifiers from key. "ctrl-alt a" gives modifiers 0x0C | 0x30
    // = 0x3C and key "a"; "ctrl-a" has no blank, so the whole text is looked up as one key name.
    if (char* blank = std::strchr(copy, ' '))
    {
        *blank = '\0';
        key = blank + 1;
        for (char* word = copy; word;)
        {
            char* dash = std::strchr(word, '-');
            if (dash)
                *dash = '\0';
            for (const ModifierWord& modifier : kModifierWords)
                if (strcasecmp(word, modifier.word) == 0)
                    spec.modifiers |= modifier.bits;
            word = dash ? dash + 1 : nullptr;
        }
    }

    // A text that is empty or ends at its blank, such as "shift ", names no key. The check also
    // spares singleCharacterOf a zero length.
    const std::size_t keyLength = std::strlen(key);
    if (keyLength == 0)
        return false;
    std::uint32_t character = 0;
    const bool parsed = singleCharacterOf(key, keyLength, character) ? parseCharacterKey(character, spec)
                                                                      : parseNamedKey(key, spec);
    if (!parsed)
        return false;
    // Assigned last, so out is unchanged when the parse fails.
    out = spec;
    return true;
}

bool ActionMap::getKeyString(std::uint32_t code, char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return false;
    // Codes 70 to 79 bypass the layout and are left to the manager's names further down.
    if (code < KeyboardLayout::TableSize && !(code >= 70 && code <= 79))
    {
        const std::uint16_t c = Platform::characterOfKeyCode(code);
        if (c != 0 && isPrintableCode(c))
        {
            // Spelled names go before the bare character, so a comma is written as "comma".
            // parseNamedKey reads these words back.
            for (const CharacterName& entry : kCharacterNames)
                if (entry.character == c)
                    return writeText(entry.name, buffer, size);
            return writeCharacter(c, buffer, size);
        }
    }
    // The layout gave no printable character. These two ranges undo the fixed codes of
    // parseCharacterKey: 33 becomes 'a' and 23 becomes '0'.
    if (code >= 33 && code <= 58)
        return writeCharacter(static_cast<std::uint16_t>(code + 64), buffer, size);
    if (code >= 23 && code <= 32)
        return writeCharacter(static_cast<std::uint16_t>(code + 25), buffer, size);
    if (const char* name = gInputEventManager ? gInputEventManager->lookupCode(code) : nullptr)
        return writeText(name, buffer, size);
    Con::errorLine("ActionMap::getKeyString: no string for action %d", static_cast<int>(code));
    return false;
}

std::uint32_t ActionMap::widenModifiers(std::uint32_t modifiers)
{
    // Left shift alone, 0x01, becomes 0x03. Bits outside the four pairs pass through, and widening
    // a second time changes nothing.
    for (const std::uint32_t pair : {0x03u, 0x0Cu, 0x30u, 0xC0u})
        if (modifiers & pair)
            modifiers |= pair;
    return modifiers;
}

const char* ActionMap::getModifierText(std::uint32_t modifiers)
{
    // Each pair becomes one bit of the table index: 0x04 widens to 0x0C, gives index 2 and so
    // "ctrl ". The result is a static string that the caller must not free, and its closing blank
    // lets a key name follow directly.
    const std::uint32_t widened = widenModifiers(modifiers);
    std::uint32_t index = 0;
    if (widened & 0x03)
        index |= 1;
    if (widened & 0x0C)
        index |= 2;
    if (widened & 0x30)
        index |= 4;
    if (widened & 0xC0)
        index |= 8;
    return kModifierTexts[index];
}
