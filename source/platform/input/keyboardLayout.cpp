// The character table: a fixed US layout, refined by the platform's key map.
#include "platform/input/keyboardLayout.h"

#include <array>

#include "shim/input/sdlInput.h"

namespace
{
struct UsKey
{
    std::uint32_t keyCode;
    char lower;
    char upper;
};

// Key codes 9 to 128 that type something on a US keyboard.
constexpr UsKey kUsKeys[] = {
    {9, 0x1B, 0x1B}, {10, ' ', ' '}, {59, '`', '~'},  {60, '-', '_'},   {61, '=', '+'},
    {62, '[', '{'},  {63, ']', '}'}, {64, '\\', '|'}, {65, ';', ':'},   {66, '\'', '"'},
    {67, ',', '<'},  {68, '.', '>'}, {69, '/', '?'},  {80, '*', '*'},   {81, '+', '+'},
    {83, '-', '-'},  {84, '.', '.'}, {85, '/', '/'},  {128, '\\', '|'},
};
// Indexed by the digit, so it starts with the character of Shift+0: entry 2 is '@'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

using Table = std::array<KeyCharacters, KeyboardLayout::TableSize>;

// Builds the table on first use, so no caller has to call build first. The flag is set before
// build runs because build calls back here for the table.
Table& layoutTable()
{
    static Table table;
    static bool built = false;
    if (!built)
    {
        built = true;
        KeyboardLayout::build();
    }
    return table;
}

void fillUsLayout(Table& table)
{
    // Clearing first removes characters that an earlier build took from the key map. The alternate
    // layer stays empty, as nothing below fills it.
    table.fill(KeyCharacters{});
    auto set = [&table](std::uint32_t code, char lower, char upper)
    {
        table[code].lower.character = static_cast<unsigned char>(lower);
        table[code].upper.character = static_cast<unsigned char>(upper);
    };
    // Digits take codes 23 to 32 and letters 33 to 58: '0' is 23 and 'c' is 35.
    for (std::uint32_t digit = 0; digit < 10; ++digit)
    {
        set(23 + digit, static_cast<char>('0' + digit), kShiftedDigits[digit]);
        // The number pad types its digits with num lock on, shifted or not.
        set(70 + digit, static_cast<char>('0' + digit), static_cast<char>('0' + digit));
    }
    for (std::uint32_t letter = 0; letter < 26; ++letter)
        set(33 + letter, static_cast<char>('a' + letter), static_cast<char>('A' + letter));
    for (const UsKey& key : kUsKeys)
        set(key.keyCode, key.lower, key.upper);
}
} // namespace

namespace KeyboardLayout
{
void build()
{
    static bool building = false;
    // On a first direct call, layoutTable calls build again; the nested call returns here, and
    // without this the table would be filled twice.
    if (building)
        return;
    building = true;
    Table& table = layoutTable();
    fillUsLayout(table);
    // A key for which the key map reports 0 keeps its US character.
    for (std::uint32_t code = 9; code < TableSize; ++code)
        if (const std::uint16_t character = SdlInput::layoutCharacterOfKey(code))
            setLowerCharacter(code, character);
    building = false;
}

void setLowerCharacter(std::uint32_t keyCode, std::uint16_t character)
{
    if (keyCode < TableSize)
        layoutTable()[keyCode].lower.character = character;
}

const KeyCharacters* entryOf(std::uint32_t keyCode)
{
    return keyCode < TableSize ? &layoutTable()[keyCode] : nullptr;
}
} // namespace KeyboardLayout

namespace Platform
{
std::uint32_t keyCodeForCharacter(std::uint16_t character)
{
    // Empty entries hold 0, so a search for 0 would match a key that types nothing.
    if (character == 0)
        return 0;
    const KeyCharacter KeyCharacters::*const layers[] = {&KeyCharacters::lower, &KeyCharacters::upper,
                                                         &KeyCharacters::alternate};
    // Each layer is searched completely before the next. In the US layout '*' therefore gives the
    // number pad's 80, where it is unshifted, and not 31, Shift+8; '1' gives 24 before the number
    // pad's 71.
    for (const auto layer : layers)
        for (std::uint32_t code = 9; code < KeyboardLayout::TableSize; ++code)
            if ((KeyboardLayout::entryOf(code)->*layer).character == character)
                return code;
    return 0;
}

std::uint16_t characterOfKeyCode(std::uint32_t keyCode)
{
    const KeyCharacters* entry = KeyboardLayout::entryOf(keyCode);
    return entry ? entry->lower.character : 0;
}
} // namespace Platform
