// The texts bindings are written in: device names and key descriptors,
// parsed and printed back.
#include <gtest/gtest.h>

#include <string>

#include "platform/input/inputEventManager.h"
#include "platform/input/keyboardLayout.h"
#include "sim/actionMap.h"
#include "support/logCapture.h"

namespace
{
// Checks the conversions between input codes and the texts used in bindings, in both directions.
// They are static functions, so no map, script engine or simulation is set up; the input manager
// is there because plugin devices are found through it. Tables pair texts with codes, and the
// later tests print a code and parse the result again. The two directions are not exact mirrors:
// several texts can mean one code, and left and right modifiers are merged. The key layout is
// shared state that one test alters and restores.
class ActionMapNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOwnsManager = gInputEventManager == nullptr;
        InputEventManager::create();
    }
    void TearDown() override
    {
        if (mOwnsManager)
            InputEventManager::destroy();
    }

    std::string keyString(std::uint32_t code)
    {
        char buffer[32];
        return ActionMap::getKeyString(code, buffer, sizeof(buffer)) ? buffer : "<none>";
    }

    bool mOwnsManager = false;
};

// The least a plugin device needs: an inherited constructor that takes the name, and a process()
// that does nothing.
struct Wand : InputPluginDevice
{
    using InputPluginDevice::InputPluginDevice;
    void process() override {}
};
} // namespace

TEST_F(ActionMapNames, DeviceNamesParseToTypeAndIndex)
{
    // Must be registered before parsing, since its name is known just through the manager. Its
    // length exceeds what a printed device name can hold.
    Wand wand("wandwithaverylongnamethatgoeson");
    ASSERT_TRUE(gInputEventManager->registerDevice(&wand));
    struct Case
    {
        const char* text;
        bool parses;
        std::uint32_t type, index;
    };
    // Case does not matter and a missing number means 0. Unusable numbers are tamed rather than
    // refused: "-1" and "x" give 0, and a number too large stops at 2147483647. A mere prefix such
    // as "joy" is no device.
    const Case cases[] = {
        {"Keyboard", true, 2, 0},
        {"KEYBOARD0", true, 2, 0},
        {"keyboard", true, 2, 0},
        {"joystick2", true, 3, 2},
        {"mouse-1", true, 1, 0},
        {"mouse", true, 1, 0},
        {"gamepad3", true, 4, 3},
        {"joystickx", true, 3, 0},
        {"joystick99999999999999", true, 3, 2147483647},
        {"foo", false, 0, 0},
        {"", false, 0, 0},
        {"joy", false, 0, 0},
        {"WANDWITHAVERYLONGNAMETHATGOESON7", true, 6, 7},
    };
    for (const Case& c : cases)
    {
        // No case expects 77, so an output left unset by a successful parse is noticed.
        std::uint32_t type = 77, index = 77;
        EXPECT_EQ(ActionMap::parseDeviceName(c.text, type, index), c.parses) << c.text;
        if (c.parses)
        {
            EXPECT_EQ(type, c.type) << c.text;
            EXPECT_EQ(index, c.index) << c.text;
        }
    }

    char name[ActionMap::DeviceNameCapacity];
    ASSERT_TRUE(ActionMap::getDeviceName(6, 7, name));
    // Parsing accepts the full name, but printing cuts it to 15 characters, so this text would not
    // lead back to the device.
    EXPECT_STREQ(name, "wandwithaverylo");
    // The device is a local variable, and the manager would keep a pointer to it after the test
    // ends.
    gInputEventManager->unregisterDevice(&wand);
}

TEST_F(ActionMapNames, DeviceNamesPrint)
{
    struct Case
    {
        std::uint32_t type, index;
        const char* text;
    };
    // The keyboard prints without its number even when the index is 3; the other types append
    // theirs.
    const Case cases[] = {{2, 3, "keyboard"}, {1, 0, "mouse0"}, {3, 1, "joystick1"}, {4, 2, "gamepad2"}};
    for (const Case& c : cases)
    {
        char name[ActionMap::DeviceNameCapacity];
        ASSERT_TRUE(ActionMap::getDeviceName(c.type, c.index, name));
        EXPECT_STREQ(name, c.text);
    }
    test::LogCapture log;
    char name[ActionMap::DeviceNameCapacity];
    EXPECT_FALSE(ActionMap::getDeviceName(9, 3, name));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "ActionMap::getDeviceName: unknown device type specified, 9 (inst: 3)"));
}

TEST_F(ActionMapNames, KeyDescriptorsParse)
{
    struct Case
    {
        std::string text;
        bool parses;
        std::uint8_t modifiers, type;
        std::uint16_t code;
    };
    // A modifier sets the bits of both its sides: shift 0x03, ctrl 0x0C, alt or cmd 0x30, opt
    // 0xC0. So "CTRL-cmd" gives 0x0C | 0x30 = 0x3C. Unknown modifier words are skipped, but an
    // unknown key fails. Both upov and dpadu have code 518 and differ just in event type, so the
    // code alone does not identify an input. With 250 dashes the text has 252 characters and its
    // key survives the cut.
    const Case cases[] = {
        {"a", true, 0, 10, 33},
        {"A", true, 0, 10, 33},
        {"5", true, 0, 10, 28},
        {"0", true, 0, 10, 23},
        {"$", true, 0, 10, 27},
        {"shift a", true, 0x03, 10, 33},
        {"shift-ctrl-alt-opt x", true, 0xFF, 10, 56},
        {"CTRL-cmd w", true, 0x3C, 10, 55},
        {"foo x", true, 0, 10, 56},
        {"SPACE", true, 0, 10, 10},
        {"space", true, 0, 10, 10},
        {"doublequote", true, 0, 10, 66},
        {"grave", true, 0, 10, 59},
        {"minus", true, 0, 10, 60},
        {"Return", true, 0, 10, 3},
        {"button0", true, 0, 2, 256},
        {"alt xaxis", true, 0x30, 4, 523},
        {"upov", true, 0, 3, 518},
        {"dpadu", true, 0, 2, 518},
        {"btn_y", true, 0, 2, 800},
        {"shift ", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"\x01", false, 0, 0, 0},
        {"nosuchkey", false, 0, 0, 0},
        {std::string(250, '-') + " a", true, 0, 10, 33},
        // Cut to 255 characters: the key part is gone.
        {std::string(254, '-') + " a", false, 0, 0, 0},
        {"shift " + std::string(400, 'x'), false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        InputEventSpec spec;
        EXPECT_EQ(ActionMap::parseKeyDescriptor(c.text.c_str(), spec), c.parses) << c.text;
        if (!c.parses)
            continue;
        EXPECT_EQ(spec.modifiers, c.modifiers) << c.text;
        EXPECT_EQ(spec.eventType, c.type) << c.text;
        EXPECT_EQ(spec.eventCode, c.code) << c.text;
    }
}

TEST_F(ActionMapNames, KeysPrintByLayoutThenTable)
{
    struct Case
    {
        std::uint32_t code;
        const char* text;
    };
    // One code has one printed text even where parsing knows several: 518 prints as "upov", never
    // "dpadu", and 66 as "apostrophe". Keys such as 59 and 60 print as words, not as the
    // characters they type.
    const Case cases[] = {
        {3, "return"},   {5, "alt"},     {518, "upov"}, {33, "a"},          {58, "z"},
        {23, "0"},       {59, "grave"},  {60, "minus"}, {66, "apostrophe"}, {10, "space"},
        {72, "numpad2"}, {800, "btn_y"}, {61, "="},     {256, "button0"},   {65534, "anykey"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyString(c.code), c.text) << c.code;

    test::LogCapture log;
    EXPECT_EQ(keyString(1000), "<none>");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "ActionMap::getKeyString: no string for action 1000"));
    char small[2];
    // Two bytes hold one letter and the terminator, so "return" becomes "r". A true result
    // therefore does not promise that the whole text fitted.
    EXPECT_TRUE(ActionMap::getKeyString(3, small, sizeof(small)));
    EXPECT_STREQ(small, "r");
}

TEST_F(ActionMapNames, KeysTypingCharactersBeyondAsciiParseBackAsTheyPrint)
{
    // A layout whose keys type o with diaeresis, e acute and the euro sign,
    // which print as their UTF-8 text.
    struct RestoreLayout
    {
        // A destructor, because a failed ASSERT leaves the test early and the altered layout would
        // otherwise reach later tests.
        ~RestoreLayout() { KeyboardLayout::build(); }
    } restoreLayout;
    struct Case
    {
        std::uint32_t code;
        std::uint16_t character;
        const char* text;
    };
    // Character values are given beside their UTF-8 bytes: 0xF6 splits into 00011 and 110110,
    // which makes C3 B6, while 0x20AC needs three bytes.
    const Case cases[] = {{65, 0xF6, "\xC3\xB6"}, {25, 0xE9, "\xC3\xA9"}, {61, 0x20AC, "\xE2\x82\xAC"}};
    for (const Case& c : cases)
        KeyboardLayout::setLowerCharacter(c.code, c.character);
    for (const Case& c : cases)
    {
        ASSERT_EQ(keyString(c.code), c.text) << c.code;
        // The multi-byte key is tried alone and after a modifier, as the text is split before the
        // key is looked up.
        for (const std::string& descriptor : {std::string(c.text), "shift " + std::string(c.text)})
        {
            InputEventSpec spec;
            ASSERT_TRUE(ActionMap::parseKeyDescriptor(descriptor.c_str(), spec)) << descriptor;
            EXPECT_EQ(spec.eventType, 10) << descriptor;
            EXPECT_EQ(spec.eventCode, c.code) << descriptor;
        }
    }
    // Two characters are no single key, and a broken sequence no character.
    InputEventSpec spec;
    EXPECT_FALSE(ActionMap::parseKeyDescriptor("\xC3\xB6\xC3\xA9", spec));
    // C3 announces a second byte of the form 10xxxxxx, and 0x41 is not one.
    EXPECT_FALSE(ActionMap::parseKeyDescriptor("\xC3\x41", spec));
}

TEST_F(ActionMapNames, ModifierTextsParseBackToTheSameSet)
{
    // The trailing space separates the modifiers from the key name. The bit 0x10 reads "alt" alone
    // but "cmd" in combinations, and both words parse to the same bits.
    EXPECT_STREQ(ActionMap::getModifierText(0x10), "alt ");
    EXPECT_STREQ(ActionMap::getModifierText(0x50), "cmd-opt ");
    EXPECT_STREQ(ActionMap::getModifierText(0), "");
    EXPECT_STREQ(ActionMap::getModifierText(0x01), "shift ");
    EXPECT_STREQ(ActionMap::getModifierText(0xFF), "cmd-shift-ctrl-opt ");
    // Runs through all values of the eight modifier bits, single sides included.
    for (std::uint32_t modifiers = 0; modifiers < 256; ++modifiers)
    {
        const std::string text = std::string(ActionMap::getModifierText(modifiers)) + "x";
        InputEventSpec spec;
        ASSERT_TRUE(ActionMap::parseKeyDescriptor(text.c_str(), spec)) << text;
        // The text does not tell left from right, so the parsed set is the widened one: 0x01
        // prints "shift " and comes back as 0x03.
        EXPECT_EQ(spec.modifiers, ActionMap::widenModifiers(modifiers)) << text;
    }
}
