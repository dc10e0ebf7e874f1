// The inventory screen's controller: the item database every item lookup goes
// through, the working copies of the shown party member and the party
// inventory, and the journal of inventory actions waiting for the real
// character. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "krn_common/gameMap.h"
#include "krn_common/itemList.h"
#include "qv/character/combatState.h"
#include "qv/items/invItem.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/publishedManager.h"
#include "qv/screens/windowManager.h"

class CCharacter;
class CCharacterCommon;

/// The character's state before an action, enough to take the action back.
struct InvActionSnapshot
{
    ItemList equipment;
    ItemList inventory;
    std::int32_t hitPoints = 0;
    std::int32_t actionPoints = 0;
    CombatState combatState;
};

enum InvActionType : std::int32_t
{
    INV_ACTION_EQUIP = 0,
    INV_ACTION_REMOVE = 1,
    INV_ACTION_SWAP = 2,
    INV_ACTION_USE = 3,
    INV_ACTION_RELOAD = 4,
    INV_ACTION_UNLOAD = 5,
    INV_ACTION_DROP = 6,
};

/// One inventory change waiting for the real character. Sources and targets
/// are extended indices (inventory index, ~slot, -11 none), except a plain
/// reload's target, which is a weapon slot number.
struct InvAction
{
    static constexpr std::int32_t None = -11;

    std::int32_t type = INV_ACTION_EQUIP;
    CInvItem item;
    std::int32_t source = None;
    std::int32_t target = None;
    InvActionSnapshot snapshot;
    bool crossbow = false;
};

class CInvManager : public PublishedManager<CInvManager>
{
public:
    CInvManager();
    ~CInvManager();
    CInvManager(const CInvManager&) = delete;
    CInvManager& operator=(const CInvManager&) = delete;

    ItemDatabaseQel& getItemDatabase() { return mItemDatabase; }
    /// Whether an item type belongs to an inventory filter (0 matches all).
    static bool typeMatchesFilter(const CInvItem& item, std::int32_t filter);
    /// Area-attack tile lists by (tiles function, size), evaluated once.
    std::map<std::pair<String, std::int32_t>, std::vector<TileOffset>>& getAreaTileCache()
    {
        return mAreaTileCache;
    }

    // ---- Working copies ---------------------------------------------------------------
    /// Makes the working character a copy of the character and the working
    /// inventory a copy of the player character's list; the party and the
    /// shown index are the screen's. False, with nothing changed, when
    /// activeIndex is outside the party.
    bool beginWorkingCopy(const std::vector<CCharacter*>& party, std::int32_t activeIndex);
    /// Drops the journal, the party and the working copies.
    void endWorkingCopy();
    CCharacter* getWorkingCharacter() const { return mWorkingChar.get(); }
    ItemList& getWorkingInventory() { return mWorkingInventory; }
    const ItemList& getWorkingInventory() const { return mWorkingInventory; }
    /// Whether the character is the working copy (the game then reads the
    /// working inventory as its party inventory).
    bool isWorkingCharacter(const CCharacterCommon* character) const
    {
        return character && character == static_cast<const void*>(mWorkingChar.get());
    }
    /// The character shown to units whose character id it has while the
    /// view's model is rebuilt; null otherwise.
    CCharacterCommon* getCharViewCharacter(std::int32_t charId) const;
    /// The real character shown, or null with a warning.
    CCharacter* getInvScreenActiveChar() const;
    const std::vector<CCharacter*>& getParty() const { return mParty; }
    std::int32_t getActiveIndex() const { return mActiveIndex; }

    // ---- The screen (qv/screens/inventoryScreen.cpp) ------------------------------------
    /// Opens the screen on the controlled character, or closes it: closing
    /// commits the journal when its points are there, and outside combat
    /// gives the shown member its full action points back. Nothing while a
    /// dialogue is open.
    void ToggleInventory();
    void refreshCharButtons();
    /// The shown member's stats, damage, ratings, protection, hit points,
    /// speed and weight (qv/screens/inventoryHints.cpp).
    void InvScreenRefreshStats();
    /// The critical-strike defence and armour protection breakdowns of the
    /// working character in the value hint.
    void refreshCsDefenseHint();
    void refreshArmorDrHint();
    /// Rebuilds the item icons of the working inventory that pass the filter
    /// (with rebuild) and refreshes the ten equipment icons.
    void InvScreenRefreshItems(bool scrollToTop, bool rebuild, std::int32_t filter);
    /// In combat: one icon per pending action with its name and cost, and
    /// the total against the working character's action points.
    void InvScreenRefreshJournal();
    /// Fills the item hint for the item, or clears it (null or empty).
    void refreshItemHint(const CInvItem* item);
    /// 1.. an inventory entry (one-based), -1..-10 an equipment slot; 0,
    /// 10500 and anything out of range clear the hint.
    void refreshItemHintByCode(std::int32_t code);
    /// Shows the working character's unit in the view control; the camera
    /// radius, 0 when there is nothing to show.
    float updateCharView();
    /// Rebuilds the view unit's model from the working character.
    void restartCharAnimation();
    /// Shows another party member; the journal is taken back first. An index
    /// outside the party does nothing.
    void showPartyMember(std::int32_t index);

    // ---- The item's right-click menu (qv/screens/inventoryContextMenu.cpp) -------------
    using ContextEntry = CWindowManager::LootMenuEntry;
    /// The working inventory's entry or the working character's slot; null
    /// outside the list or without a working character.
    const CInvItem* contextItem(bool fromInventory, std::int32_t index) const;
    /// What the item offers, in the menu's order; empty for an empty place.
    std::vector<ContextEntry> contextMenuEntries(bool fromInventory, std::int32_t index);
    /// Lays the entries out on the shared pop-up menu, centred on the mouse.
    void StartContextMenu(bool fromInventory, std::int32_t index);
    /// Takes up to count of the item away for good; false (nothing changed)
    /// for an invalid or undroppable item.
    bool InvScreenDropItem(std::int32_t extIndex, std::int32_t count, bool refresh, bool onShownCharacter);
    /// Drops from the working copies and queues the drop.
    void InvScreenDropItemAction(std::int32_t extIndex, std::int32_t count);
    /// InvScreenDropItem on the given character (null: reported, false).
    bool dropItemFrom(CCharacter* character, std::int32_t extIndex, std::int32_t count, bool refresh);

    // ---- Action journal ---------------------------------------------------------------
    /// Fills the snapshot from the character, with the working inventory as
    /// its inventory part.
    void fillSnapshot(InvActionSnapshot& snapshot, const CCharacter& character) const;
    /// Records an action by the journal's folding rules (position -1: at the
    /// end). Outside combat the journal runs on the shown real character at
    /// once.
    void addAction(InvAction action, std::int32_t position = -1);
    std::int32_t getActionCost(std::size_t index);
    std::int32_t getJournalCost();
    void executeAction(CCharacter& character, const InvAction& action);
    /// Runs every entry on the character, pays for them in combat and
    /// empties the journal.
    void executeJournal(CCharacter& character);
    /// Takes back entry index and every later one; the working copies return
    /// to the state before it. An index outside the journal does nothing.
    void removeAction(std::int32_t index);
    /// Apply: runs the journal on the shown real character when its action
    /// points pay for it, then renews the working copies.
    void applyJournal();
    const std::vector<InvAction>& getJournal() const { return mJournal; }
    /// The extended index of the item the screen's drag picked up; 10500
    /// while nothing is dragged.
    std::int32_t getDragSource() const { return mDragSource; }
    void setDragSource(std::int32_t source) { mDragSource = source; }
    static constexpr std::int32_t NoDragSource = 10500;
    /// Combat proper: combat is running and the placement phase is over.
    static bool inCombat();

    /// How deep addAction may call itself for the actions its rules add.
    static constexpr std::int32_t MaxActionDepth = 8;

private:
    /// Rebuilds the working character from the real one, units included.
    void copyWorkingCharacter(CCharacter& source);
    void closeInventory();
    void dropWorkingCharacter();
    void clearJournal() { mJournal.clear(); }
    void addActionAt(InvAction action, std::int32_t position, std::int32_t depth);
    void addFollowUpSwap(const CInvItem& item, const InvAction& earlier, const InvAction& newer,
                         std::int32_t position, std::int32_t depth);

    std::unique_ptr<CCharacter> mWorkingChar;
    ItemList mWorkingInventory;
    std::int32_t mDragSource = -1;
    bool mCharViewFlag = false;
    ItemDatabaseQel mItemDatabase;
    std::vector<InvAction> mJournal;
    std::vector<CCharacter*> mParty;
    std::int32_t mActiveIndex = -1;
    std::map<std::pair<String, std::int32_t>, std::vector<TileOffset>> mAreaTileCache;
    /// The two inventory breakdowns' texts as read at their first use.
    CWindowManager::HintBreakdown mCsDefenseBreakdown;
    CWindowManager::HintBreakdown mArmorDrBreakdown;
    /// The crossbow reload entry's template and marker words, read once.
    bool mXbowTextsRead = false;
    String mXbowFormat;
    String mPoisonedWord;
    String mSharpenedWord;
};
