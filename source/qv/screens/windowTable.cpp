/*
 * Translates between window ids and GUI object names through one array in which the position is
 * the id, and reads and writes the window manager's open flags under those same ids. The manager's
 * name lookup adds warnings on top of the plain table search, and the flag methods check an id
 * against WindowCount before they index.
 */
#include "qv/screens/windowTable.h"

#include <cstring>

#include "krn_common/gameIO.h"
#include "qv/screens/windowManager.h"

namespace
{
// In id order.
constexpr const char* kWindowNames[WindowTable::WindowCount] = {
    "MainMenuGui",
    "InventoryScreen",
    "CharScreen",
    "CharCreationScreen",
    "CraftScreen",
    "DialogueScreen",
    "GameMenu",
    "RightclickMenu",
    "CountPopup",
    "AlchemyScreen",
    "LootScreen",
    "SaveLoadScreen",
    "VirtualItemListDesigner",
    "OptionsDlg",
    "RepairDlg",
    "HealingScreen",
    "ReplacePartyMemberScreen",
    "DecomposeDlg",
};
} // namespace

const char* WindowTable::getWindowName(std::int32_t id)
{
    return id >= 0 && id < WindowCount ? kWindowNames[id] : nullptr;
}

// "LootScreen" gives 10, "lootscreen" gives -1.
std::int32_t WindowTable::findWindowId(const char* name)
{
    if (!name)
        return -1;
    for (std::int32_t id = 0; id < WindowCount; ++id)
        if (std::strcmp(kWindowNames[id], name) == 0)
            return id;
    return -1;
}

// Turning report off silences only the not-found warning; a null name is reported regardless.
std::int32_t CWindowManager::getWindowIdByName(const char* name, bool report) const
{
    if (!name)
    {
        CIO::warning("%s - window name not specified.", "CWindowManager::getWindowIdByName");
        return -1;
    }
    const std::int32_t id = WindowTable::findWindowId(name);
    if (id == -1 && report)
        CIO::warning("%s - window %s not found.", "CWindowManager::getWindowIdByName", name);
    return id;
}

void CWindowManager::setWindowState(std::int32_t id, bool open)
{
    // A negative id is as wrong as one past the table.
    if (id < 0 || id >= WindowTable::WindowCount)
        CIO::warning("%s", "CWindowManager::setWindowState() - wrong ID.");
    else
        mWindowOpen[id] = open;
    // A screen coming up shows the plain cursor, whatever the id.
    if (open)
        resetGameCursor();
}

// A wrong id reads as closed, so the warning alone tells the two apart.
bool CWindowManager::getWindowState(std::int32_t id) const
{
    if (id < 0 || id >= WindowTable::WindowCount)
    {
        CIO::warning("%s", "CWindowManager::getWindowState() - wrong ID.");
        return false;
    }
    return mWindowOpen[id];
}
