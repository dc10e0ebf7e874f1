// The window manager: which of the game's managed screens are open, the
// combat queue strip and HUD refreshes, the text box, and the loot screen's
// lists. A member of the game's systems (qv/gameSystems.h).
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "qv/publishedManager.h"
#include "qv/screens/windowTable.h"

class CCharacterCommon;
class ItemList;

class CWindowManager : public PublishedManager<CWindowManager>
{
public:
    virtual ~CWindowManager() = default;

    /// The id of the managed window of that name (exact), or -1: an empty
    /// name is always reported, an unknown one when asked.
    std::int32_t getWindowIdByName(const char* name, bool report) const;
    /// Stores a window's open state; an id outside the table is reported.
    void setWindowState(std::int32_t id, bool open);
    /// False for an id outside the table.
    bool getWindowState(std::int32_t id) const;
    bool isInDialogue() const { return getWindowState(WindowTable::DialogueScreen); }

    // The combat queue strip and the HUD. Without a play view there is
    // nothing to refresh.
    virtual void combatQueueRemoveChar(std::int32_t /*characterId*/) {}
    virtual void combatQueueUpdateAll() {}
    /// Shows or hides the marker of the character's entry in the strip.
    virtual void combatQueueUpdateMarker(std::int32_t /*characterId*/, bool /*shown*/) {}
    virtual void updateInterface(bool /*first*/, bool /*second*/) {}
    virtual void combatQueueUpdateStatusIcons(CCharacterCommon& /*character*/) {}
    virtual void combatQueueUpdateCharHP(std::int32_t /*characterId*/, std::int32_t /*hitPoints*/,
                                         std::int32_t /*maxHitPoints*/)
    {
    }
    /// The play view's hint position follows the controlled character.
    virtual void refreshHintPosition() {}
    /// Adds a line to the active text box.
    virtual void reportSkillPointsGained(const String& /*line*/) {}
    /// A spoken line over the character's unit: a floating damage line for
    /// the combat barks, otherwise its overhead text.
    virtual void showBark(CCharacterCommon& /*character*/, const String& /*text*/, bool /*asDamageLine*/) {}
    // Screens and the text box, for the GUI script functions.
    /// A new line of the active text box; the text is taken literally: after
    /// a dash, "<nl>" breaks the line, "<nlo>" is a blank, the player
    /// character's text variables are replaced, and quotes and backslashes
    /// arrive as they are (qv/screens/windowManagerTextbox.cpp).
    virtual void addTextboxMessage(const String& text);
    /// Closes every game screen: no managed screen stays marked open.
    virtual void closeAllScreens();
    /// Hides the play view's context menu and restores the movement keys.
    virtual void closeGameContextMenu() {}

    // ---- Containers and traps: the loot screen and the item-list editor.
    /// The list the loot screen shows and the statement run when it closes.
    ItemList* mLootList = nullptr;
    String mLootCloseCommand;
    /// The list the item-list editing screen works on.
    ItemList* mEditedItemList = nullptr;
    virtual void ToggleLootScreen() {}
    virtual void ToggleVirtualItemListScreen(bool /*mode*/) {}
    /// The two lists the loot screen moves items between (the looted
    /// character's or container's, and the taker's); null when unset.
    ItemList* mLootSources[2] = {};

    // ---- The play view's context menu.
    /// The simulation id of the object the menu was opened on; 0 for none.
    std::uint32_t mContextTarget = 0;

    // ---- The loot menu the game's scripts open over the characters near
    // the controlled one.
    struct LootMenuEntry
    {
        String text;
        String command;
    };
    /// Shows the entries at the canvas point; choosing one evaluates its
    /// command. Without a play view there is nothing to show.
    virtual void showLootMenu(const LootMenuEntry* /*entries*/, std::int32_t /*count*/, std::int32_t /*x*/,
                              std::int32_t /*y*/)
    {
    }

private:
    bool mWindowOpen[WindowTable::WindowCount] = {};
};
