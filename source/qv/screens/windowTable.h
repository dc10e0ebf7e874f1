// The managed windows of the window manager: the game's screens by id, each
// named after the GUI object that shows it. The ids are the ones scripts and
// saved states use; never renumber them.
#pragma once

#include <cstdint>

namespace WindowTable
{
enum WindowId : std::int32_t
{
    MainMenuGui = 0,
    InventoryScreen = 1,
    CharScreen = 2,
    CharCreationScreen = 3,
    CraftScreen = 4,
    DialogueScreen = 5,
    GameMenu = 6,
    RightclickMenu = 7,
    CountPopup = 8,
    AlchemyScreen = 9,
    LootScreen = 10,
    SaveLoadScreen = 11,
    VirtualItemListDesigner = 12,
    OptionsDlg = 13,
    RepairDlg = 14,
    HealingScreen = 15,
    ReplacePartyMemberScreen = 16,
    DecomposeDlg = 17,
    WindowCount = 18,
};

/// The GUI object name of the window; null for an id outside the table.
const char* getWindowName(std::int32_t id);
/// The id whose name equals the text exactly (case counts); -1 when none.
std::int32_t findWindowId(const char* name);
} // namespace WindowTable
