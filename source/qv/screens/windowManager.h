// The window manager: which of the game's managed screens are open, the
// combat queue strip and HUD refreshes, the text box, and the loot screen's
// lists. A member of the game's systems (qv/gameSystems.h).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "gfx/gfxTextureObject.h"
#include "krn_common/itemList.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "qv/items/invItem.h"
#include "qv/publishedManager.h"
#include "qv/screens/windowTable.h"

class CCharacter;
class CCharacterCommon;
class GuiCanvas;
class GuiControl;
class GuiCursor;
class ItemList;
class Stream;

class CWindowManager : public PublishedManager<CWindowManager>
{
public:
    /// Binds the action labels $usage_string_reload and $usage_string_drink
    /// (game-wide texts, kept when the manager goes).
    CWindowManager();
    virtual ~CWindowManager() = default;

    // ---- Managed screens (qv/screens/windowManagerScreens.cpp).
    /// Pushes the id's screen on the canvas as a dialog and marks the id
    /// open, also when the screen object is missing (reported). False for a
    /// missing screen or an id outside the table (reported, nothing changed).
    /// coversWorld stops the play view drawing the world behind it.
    bool ManagedScreenOpen(std::int32_t id, bool coversWorld);
    /// Pops the id's screen and marks it closed; coversWorld lets the play
    /// view draw the world again.
    void ManagedScreenClose(std::int32_t id, bool coversWorld);
    /// Whether the id's screen may be opened now; an id the rules do not
    /// know is reported and never available.
    bool isWindowAvailable(std::int32_t id);
    bool isAnyWindowOpen() const;
    /// True when some open id is not among the given ones.
    bool isAnyWindowOpenExcept(std::vector<std::int32_t> ids) const;
    /// A fade or splash screen is up (asked of the script objects).
    bool isBlackScreenAwake() const;
    /// Shows the in-game main menu as the canvas content, or brings back the
    /// content it replaced; nothing during a dialogue or a black screen.
    void ToggleMainMenu();
    /// The canvas named "Canvas", found once and kept; null (reported) when
    /// there is none.
    GuiCanvas* getCanvas();
    /// Closes the id's screen through its own close path.
    void closeScreen(std::int32_t id);
    // ---- End of managed screens.

    // ---- The save/load screen (qv/screens/windowManagerSaveLoad.cpp).
    /// Opens the screen on a fresh list, or closes it and deletes the list.
    void ToggleSaveLoadScreen();
    /// One rollout per play-through, newest first, sized from "SL_scroll".
    void SaveScreenRefreshItems();
    /// Saves an ironman game at once; otherwise asks before overwriting a
    /// save of the typed title.
    void SaveScreenAskSave();
    /// Writes "$Qel::Savefile" as a save of the screen (kind 1).
    void SaveScreenSaveGame();
    /// Loads the selected save, asking first or refusing by its status.
    void SaveScreenAskLoad();
    void SaveScreenLoadGame();
    /// Deletes the selected save's file; the list is rebuilt when it went.
    void SaveScreenDeleteSave();
    /// What the choice in the list offers: Delete only with a save chosen,
    /// and a line saying there are no saves or to choose one.
    void SaveScreenShowChoice();
    // ---- End of the save/load screen.

    /// The id of the managed window of that name (exact), or -1: an empty
    /// name is always reported, an unknown one when asked.
    std::int32_t getWindowIdByName(const char* name, bool report) const;
    /// Stores a window's open state; an id outside the table is reported.
    void setWindowState(std::int32_t id, bool open);
    /// False for an id outside the table (reported).
    bool getWindowState(std::int32_t id) const;
    bool isInDialogue() const { return getWindowState(WindowTable::DialogueScreen); }

    // The combat queue strip and the HUD. Without a play view there is
    // nothing to refresh.
    virtual void combatQueueRemoveChar(std::int32_t characterId);
    virtual void combatQueueUpdateAll();
    /// Shows or hides the marker of the character's entry in the strip.
    virtual void combatQueueUpdateMarker(std::int32_t characterId, bool shown);
    /// Rewrites the main panel for the controlled character (qv/screens/
    /// hudPanel.cpp): the hand slots only when refreshHandSlots is set;
    /// ensureActiveWeapon makes the first filled weapon slot the active
    /// one when the active slot is empty.
    virtual void updateInterface(bool refreshHandSlots, bool ensureActiveWeapon);
    virtual void combatQueueUpdateStatusIcons(CCharacterCommon& character);
    virtual void combatQueueUpdateCharHP(std::int32_t characterId, std::int32_t hitPoints,
                                         std::int32_t maxHitPoints);
    /// The play view's hint position follows the controlled character.
    virtual void refreshHintPosition() {}
    /// Adds the text of the script variable named by the message id to the
    /// active text box; the skill-point ids put amount and ending in place
    /// of "<sp>" and "<s!>" (null counts as empty).
    virtual void addTextboxMessageVar(const char* messageId, const char* amount, const char* ending);
    /// A spoken line over the character's unit: a floating damage line for
    /// the combat barks, otherwise its overhead text.
    virtual void showBark(CCharacterCommon& /*character*/, const String& /*text*/, bool /*asDamageLine*/) {}
    // Screens and the text box, for the GUI script functions.
    /// A new line of the active text box; the text is taken literally: after
    /// a dash, "<nl>" breaks the line, "<nlo>" is a blank, the player
    /// character's text variables are replaced, and quotes and backslashes
    /// arrive as they are (qv/screens/windowManagerTextbox.cpp).
    virtual void addTextboxMessage(const String& text);
    /// Closes every open screen through its own close path, in a fixed
    /// order; the main menu, character creation and the options stay.
    virtual void closeAllScreens();
    /// Hides the play view's context menu and restores the movement keys.
    virtual void closeGameContextMenu();

    // ---- Containers and traps: the loot screen and the item-list editor.
    /// The list the loot screen shows and the statement run when it closes.
    ItemList* mLootList = nullptr;
    String mLootCloseCommand;
    /// The list the item-list editing screen works on.
    ItemList* mEditedItemList = nullptr;
    /// Opens the loot screen on the body in mLootSources (inventory and
    /// equipment) or else mLootList, or closes it (qv/screens/lootScreen.cpp).
    virtual void ToggleLootScreen();
    /// Opens the item-list editor (on mEditedItemList in place when
    /// containerMode is set), or closes it (qv/screens/itemListEditor.cpp).
    virtual void ToggleVirtualItemListScreen(bool containerMode);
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

    // ---- The play screen's HUD: main panel, combat queue strip, pop-up
    // menus, item tooltip and combat hints (qv/screens/hudPanel.cpp,
    // combatQueue.cpp, hudMenus.cpp, itemTooltip.cpp, combatHints.cpp).
    /// The item tooltip is up; the panel refresh shows it by this flag.
    bool mItemTooltipShown = false;
    /// The to-hit hint the play view appends to its cursor hint: whether it
    /// shows, its timer, and the hovered target (-1 for none).
    bool mThcHintShown = false;
    std::int32_t mThcHintTimer = 0;
    std::int32_t mThcHintTarget = -1;
    /// Loads the status icon and marker textures once (qv/screens/hudPanel.cpp).
    void initTextureHandles();
    static constexpr std::int32_t StatusIconCount = 10;
    GFXTexHandle mStatusTextures[StatusIconCount];
    GFXTexHandle mEnemyMarkerTexture;
    GFXTexHandle mAllyMarkerTexture;
    /// Moves the character's card after the card of afterId; -2 puts it
    /// first, -1 or an id not shown last.
    virtual void combatQueueMoveChar(std::int32_t characterId, std::int32_t afterId);
    /// Puts the shown cards into rows as wide as the strip's parent.
    void layOutCombatQueue();
    /// Fills the card's icon container with the character's status icons.
    void _updateCombatQueueItemStatusIcons(GuiControl& card, CCharacterCommon& character);
    /// One card of the strip and the character it shows (-2: the separator).
    struct CombatQueueEntry
    {
        SimObjectId card = 0;
        std::int32_t characterId = -1;
    };
    std::vector<CombatQueueEntry> mQueueFree;
    std::vector<CombatQueueEntry> mQueueShown;
    /// The play screen the strip's controls were found in; -1 for none.
    std::int32_t mQueuePlayGuiId = -1;
    /// The strip, the row, card and separator templates and the storage.
    SimObjectId mQueueControls[5] = {};
    /// The item tooltip's last request: its simulation time (0 for none)
    /// and delay, in milliseconds (qv/screens/itemTooltip.cpp).
    std::int32_t mTooltipRequestTime = 0;
    std::int32_t mTooltipDelay = 0;

    /// One entry of the pop-up list menu (qv/screens/hudMenus.cpp).
    struct PlayguiMenuItem
    {
        String text;
        String apText;
        String command;
        bool overActionOn = false;
        String overActionCmd;
        String outActionCmd;
        String mouseMoveAction;
    };
    /// Lays the entries out above the point (left of it at the canvas's
    /// right edge) and opens the menu; the point becomes the menu's corner.
    void _startPlayguiMenu(const std::vector<PlayguiMenuItem>& items, Point2I& position);
    void openRightclickMenu();
    void closeRightclickMenu();
    /// The attack modes, reloads and drinking of the hand slot's item.
    void StartHandslotMenu(std::int32_t slot);
    /// The metals of the kind's ammunition to reload the slot's weapon with.
    void StartHandslotMetalMenu(std::int32_t ammoKind, std::int32_t slot);
    void startCombatRotateMenu(float x, float y);
    /// One entry per character's unit among the objects.
    void startLootChoiceMenu(const std::vector<SimObject*>& objects, Point2I position);
    // ---- End of the HUD.

    // ---- The play view's click on an object (qv/screens/hudInteraction.cpp).
    /// Makes the object the context target; an object the game can use is
    /// used at once when the controlled character reaches it, else walked
    /// to and used there, in combat too (a walk the search gives up on says
    /// "msg_too_far"). The point is the clicked one, or
    /// GuiRTSTSCtrl::noPoint for none.
    void interactWithUnit(SimObject* object, const Point3F& point);
    // ---- End of the play view's click.

    // ---- Exchange screens: the two item lists shown side by side, the
    // player's choices on both and the quantity popup
    // (qv/screens/exchangeScreen.cpp).
    /// The lists the open exchange screen shows; null when unset.
    std::vector<CInvItem>* mExchangeLeft = nullptr;
    std::vector<CInvItem>* mExchangeRight = nullptr;
    /// Chosen (index in the side's list, count) pairs, one per index.
    std::vector<std::pair<std::int32_t, std::int32_t>> mLeftSelection;
    std::vector<std::pair<std::int32_t, std::int32_t>> mRightSelection;
    /// The filter tab in use by the item screens.
    std::int32_t mCurrentFilter = 0;
    /// The filter in use; 0 (everything) without a manager.
    static std::int32_t currentItemFilter();
    /// The stack the quantity popup asks about.
    std::int32_t mPopupItem = -1;
    bool mPopupLeft = true;
    float mPopupPieceWeight = 0.0f;
    bool mPopupShowQuantity = false;
    /// The click rules of an item control, by the modifiers of its press.
    void ExchangeScreenSelectItem(std::int32_t itemNumber, bool left);
    /// Sets the chosen count of one item, clamped to its stack.
    void ExchangeScreenConfirmSelection(std::int32_t itemNumber, std::int32_t quantity, bool left);
    /// Switches the filter tabs and empties both selections; refresh
    /// rebuilds the open screen's lists.
    void filterClick(std::int32_t filter, bool refresh);
    /// Opens the quantity popup; a range with min not below max is refused.
    void ItemSplitPopupOpen(std::pair<std::int32_t, std::int32_t> range, std::int32_t initial,
                            bool showQuantity, float pieceWeight, const String& okCommand,
                            std::int32_t tickStep);
    void updateSplitPopupTexts();
    /// The slider's value, rounded half away from zero.
    static std::int32_t splitPopupValue();
    void ExchangeScreenPopupOK();
    /// The weights of the chosen items: right side first, then left.
    std::pair<float, float> getSelectedWeights() const;
    /// For each prefix that is not null, deletes the controls prefix0,
    /// prefix1, ... up to the first missing name (the numbered item icons
    /// of the item screens).
    static void deleteNumberedControls(const char* firstPrefix, const char* secondPrefix);
    // ---- End of exchange screens.

    // ---- Character-value hints: the skill, defence, attack and critical
    // breakdowns of a character and the exchange screens' item descriptions,
    // assembled as markup for a hint control (qv/screens/characterHints.cpp).
    /// Skill -1 empties the hint.
    void RefreshSkillHint(std::int32_t skill, const char* control, CCharacter* character);
    /// Mode 0 the defence the character uses, 1 dodging, 2 blocking.
    void RefreshDefHint(std::int32_t mode, const char* control, CCharacter* character);
    /// A skill outside 0..7 takes the character's weapon and its skill.
    void RefreshAttHint(std::int32_t skill, const char* control, CCharacter* character);
    void RefreshCsHint(const char* control, CCharacter* character);
    /// An empty item (or none) writes a single blank.
    void GenericScreenRefreshHint(const CInvItem* item, const char* control);
    /// The texts of one breakdown as the designers' globals held them at its
    /// first use; later changes to those globals do not reach it.
    struct HintBreakdown
    {
        bool read = false;
        String green;
        String red;
        String layout;
        std::int32_t tagCount = 0;
        String closing;
    };
    /// Reads the colours, the layout and the tag count on the first call.
    static void readBreakdownOnce(HintBreakdown& breakdown, const char* layoutGlobal, const char* tagsGlobal,
                                  const char* closingGlobal);
    /// The layout with each tag word replaced by its value, coloured by
    /// whether it helps the character and shown the way that reads as good.
    static String fillBreakdown(const HintBreakdown& breakdown, const char* tags, const char* values,
                                const char* positiveIsGood);
    HintBreakdown mDefenceBreakdown;
    HintBreakdown mAttackBreakdown;
    HintBreakdown mCriticalBreakdown;
    bool mAttackLabelsRead = false;
    String mAttackTypeLabel;
    String mAttackStatLabel;
    // ---- End of character-value hints.

    // ---- Character screens: creation with its appearance and portraits,
    // the character sheet and the replacement of a party member
    // (qv/screens/charCreationScreen.cpp, charCreationAppearance.cpp,
    // charSheetScreen.cpp, replacePartyScreen.cpp).
    static constexpr std::int32_t CsColumns = 4;
    /// The character being created; kept after the screen closes. Not owned.
    CCharacter* mCcsCharacter = nullptr;
    /// Levels bought this visit per column and skill (row 0 on creation).
    std::int32_t mPendingSkillRaises[CsColumns][13] = {};
    /// Net stat raises per column and stat; counted, never read back.
    std::int32_t mPendingStatRaises[CsColumns][6] = {};
    std::int32_t mCcsSkillPointsSpent = 0;
    /// The cap minus the spent points; may be negative.
    std::int32_t mCcsSkillPointsLeft = 0;
    /// Portrait paths as the script filed them, per gender.
    std::vector<String> mMalePortraits;
    std::vector<String> mFemalePortraits;
    /// The characters shown by the sheet or the replacement screen. Not owned.
    std::vector<CCharacter*> mCsMembers;
    /// The replacement candidate's id while that screen is open, else -1.
    std::int32_t mRpmsCandidateId = -1;

    void StartCharCreationScreen();
    void CharCreationScreenRefreshSP();
    void CharCreationScreenRefreshData();
    void CharCreationScreenRefreshButtons();
    void CharCreationScreenModifyStat(std::int32_t stat, bool raise);
    void CharCreationScreenModifySkill(std::int32_t skill, bool raise);
    void CharCreationScreenDone();
    void CharCreationScreenCancel();
    void CharCreationScreenUpdateCharView();
    void CharCreationScreenRefreshPortrait();
    /// The gender's portrait list (1 male, else female).
    std::vector<String>& portraitList(bool male) { return male ? mMalePortraits : mFemalePortraits; }
    void ccsSetGender(bool male);
    void ccsSetBodyOption(std::int32_t option, std::int32_t step);
    void ccsLoadPortraitToCache(const char* path, bool user);
    void ccsChangePortrait(bool forward);

    void ToggleCharScreen();
    void CharScreenRefresh();
    void CharScreenRefreshData();
    void CharScreenRefreshButtons();
    void CharScreenModifySkill(std::int32_t column, std::int32_t skill, bool raise);
    /// The character a hint of the sheet's column explains: the created one
    /// while creation is open; null for a column outside the list.
    CCharacter* hintCharacter(std::int32_t column) const;

    void ReplacePartyMemberScreenOpen(std::int32_t candidateId);
    void ReplacePartyMemberScreenRefresh();
    void ReplacePartyMemberScreenRefreshData();
    void ReplacePartyMemberScreenClose();
    void ReplacePartyMemberScreenDismissChar(std::int32_t characterId);
    // ---- End of character screens.

    // ---- Item workshops: the alchemy, crafting, decompose and healing
    // screens (qv/screens/alchemyScreen.cpp, craftScreen*.cpp,
    // decomposeScreen.cpp, healingScreen.cpp).
    // The item a workshop slot takes is the picked item of the drag below.
    /// The inventory list the open workshop screen lists; null when unset.
    const ItemList* mCurrentInventory = nullptr;
    /// The decompose screen: the party's best crafting skill, the next
    /// selection mark (written into the item's last property) and the
    /// marked items in marking order.
    struct DecomposeSelection
    {
        std::int32_t member = 0;
        std::int32_t mark = 0;
        std::int32_t count = 0;
    };
    std::int32_t mDecomposeCraftLevel = 0;
    std::int32_t mDecomposeNextMark = 0;
    std::vector<DecomposeSelection> mDecomposeSelection;
    void DecomposeScreenOpen();
    void DecomposeScreenClose();
    void DecomposeScreenRefreshItems(bool scrollToTop);
    void DecomposeScreenRefreshMaterials();
    /// Count 0 unmarks; true when the item ends up marked.
    bool DecomposeScreenSelectItem(std::int32_t member, std::int32_t count, CInvItem* item);
    void DecomposeScreenDoDecompose();
    /// The item carrying the mark, inventory first; inEquipment tells where.
    CInvItem* DecomposeScreenFindItemByCustomIdx(CCharacterCommon& character, std::int32_t mark, bool& inEquipment);
    /// The click rules of a listed item, by the modifiers of its press.
    void DecomposeScreenClickItem(std::int32_t member, SimObjectId control, std::int32_t index);
    void DecomposeScreenAskCount(SimObjectId control, std::int32_t member, std::int32_t index);
    void DecomposeScreenCountChosen(SimObjectId control, std::int32_t member, std::int32_t index);
    /// The marked item of a selection entry and its owner; null, reported
    /// with the caller's name, when either is gone or the item is invalid.
    CInvItem* findSelected(const std::vector<CCharacterCommon*>& members, const DecomposeSelection& entry,
                           const char* where, CCharacterCommon*& owner, bool& equipped);
    /// The healing screen: rations and a potion per slot of the living
    /// party, the party's last ration stack and its healing potions.
    static constexpr std::int32_t HealSlots = 4;
    std::int32_t mHealRations[HealSlots] = {};
    CInvItem mHealPotions[HealSlots];
    CInvItem mHealRationItem;
    std::vector<CInvItem> mHealPotionList;
    /// $HEALED_HP_PER_RATION as first read; 0 before.
    std::int32_t mHealPerRation = 0;
    void HealingScreenOpen();
    void HealingScreenUpdateRationsInfo();
    void HealingScreenUpdatePotionsInfo();
    void HealingScreenUpdateTotalHealed(std::int32_t slot);
    void HealingScreenOK();
    void HealingScreenClose();
    void HealingScreenOnRationSliderChanged(std::int32_t slot);
    void HealingScreenOnRationsButtonClick(std::int32_t slot, bool plus);
    void HealingScreenOnRationsMaxClick(std::int32_t slot);
    void HealingScreenOnPotionComboChanged(std::int32_t slot);
    std::int32_t healedPerRation();
    /// The rations the slot's member may take now: none for a creature,
    /// else what is free and what its missing hit points leave room for.
    std::int32_t rationLimit(const CCharacter& member, std::int32_t slot) const;
    // ---- End of item workshops.

    // ---- Repair screen: the damaged armour of the party, the chosen pieces
    // and the materials they need (qv/screens/repairScreen.cpp).
    /// One chosen piece: the member it belongs to and its extended index.
    struct RepairPick
    {
        std::int32_t characterId = -1;
        std::int32_t extIndex = 0;
        bool operator==(const RepairPick&) const = default;
    };
    std::vector<RepairPick> mRepairSelection;
    /// The members the icons were made for, by the index their clicks name.
    std::vector<std::int32_t> mRepairMembers;
    /// The screen's fixed texts, read at first use.
    bool mRepairTextsRead = false;
    String mRepairEquippedText;
    String mRepairInventoryText;
    String mRepairNoItemsText;
    void RepairScreenOpen();
    void RepairScreenClose();
    /// Rebuilds the icons and empties the selection.
    void RepairScreenRefreshItems();
    /// Rewrites the material rows and the repair button.
    void RepairScreenRefreshHints();
    /// Chooses or drops one piece of the member (by icon party index).
    void RepairScreenSelectItem(std::int32_t memberIndex, const char* control, std::int32_t extIndex);
    /// Repairs every chosen piece when the party holds all the materials.
    void RepairScreenDoRepair();
    /// The material stacks (counts in tenths of a pound) that mend the
    /// item's damage, one per material slot.
    static std::vector<CInvItem> repairMaterials(const CInvItem& item);
    /// The chosen pieces' materials, equal ones summed, in first-use order.
    std::vector<CInvItem> repairTotals() const;
    // ---- End of the repair screen.

    // ---- Item-list editor: the designers' named lists of the item-list
    // database, or a map container's list in place, filled from every item
    // of the item database (qv/screens/itemListEditor.cpp).
    /// The list being designed; it keeps its content until the next opening.
    ItemList mVildList;
    /// Every item of the database while the screen is open.
    ItemList mVildAllItems;
    /// The screen works on mEditedItemList rather than mVildList.
    bool mVildContainerMode = false;
    ItemList* vildLeftList();
    void VirtualItemListScreenRefreshItems();
    /// Moves the chosen items: the right side's, shaped by the fields, into
    /// the list, the left side's out of it.
    void VirtualItemListScreenTransfer();
    void VirtualItemListScreenSave();
    void VirtualItemListScreenLoad();
    /// Unconfirmed only asks; confirmed deletes the list named in the field.
    void VirtualItemListScreenDelete(bool confirmed);
    void resetVildFields();
    // ---- End of the item-list editor.

    // ---- Moving items by hand: the picked item, where it came from, the
    // drag cursor and the inventory screen's drop layer (qv/screens/
    // itemDrag.cpp, hudScriptFunctions.cpp).
    /// Starts a drag from the inventory screen's list or an equipment slot;
    /// an index outside its list or slot range, an empty place or a fixed
    /// item picks nothing.
    void PickItem(bool fromList, std::int32_t index);
    /// Ends the drag on the list or a slot and applies the move to the
    /// working character; a slot outside 0..9 is reported and the item
    /// stays picked.
    void DropItem(bool toList, std::int32_t index);
    bool isItemPicked() const { return mPickedItem.isSet(); }
    /// Ends a drag that found no place to go: the item is dropped onto the
    /// place it was picked from, as the screen's own drop there would,
    /// which moves nothing and queues nothing. Nothing without a drag.
    void DropItemBack();
    /// The interface sound key of the item's drop.
    static std::int32_t dropSoundKey(const CInvItem& item);
    /// The cursor "QelInvCursor" (null when the scripts define none).
    GuiCursor* dragCursor() const;
    /// The item being dragged, which a workshop slot also takes; empty for none.
    CInvItem mPickedItem;
    bool mPickFromList = false;
    std::int32_t mPickIndex = 0;
    SimObjectPtr<SimObject> mDragCursor;
    /// Lays the entries out one a row on the shared pop-up menu, centred on
    /// the mouse (qv/screens/inventoryContextMenu.cpp); a missing profile,
    /// font or background is logged under origin, as errors with asErrors.
    void openCentredMenu(const std::vector<LootMenuEntry>& entries, const char* origin, bool asErrors);
    // ---- End of moving items by hand.

    // ---- The loot screen (qv/screens/lootScreen.cpp).
    /// The list the source side shows: the body's inventory, else mLootList.
    ItemList* lootRightList() const;
    void closeLootScreen();
    void LootScreenRefreshItems();
    /// Moves the chosen items both ways unless the player would carry more
    /// than allowed and more than before.
    void LootScreenTransfer();
    /// Takes everything listed, then shows the next body near the
    /// controlled character that still carries something, this one first.
    void LootScreenTakeAll();
    /// Reopens the screen on that character's body; an unknown or gone
    /// character is reported and the screen stays closed.
    void LootScreenSwitchObject(std::int32_t characterId);
    /// Lists the bodies within loot distance in "LS_ComboLootList", the
    /// looted one selected; hidden when there are none.
    void LootScreenFillObjectCombo();
    /// Only an unknown schematic gets a menu.
    void LootScreenStartContextMenu(bool left, std::int32_t index);
    /// The looted body's unit; kept after the screen closes.
    SimObjectId mLootUnitId = 0;
    /// Stands in for a source without a list, which opens empty.
    ItemList mLootOwnList;
    // ---- End of the loot screen.

    // ---- The designers' character database editor: the records of the
    // character database, the list, the edit form of one record, the item
    // properties form and the live preview (qv/screens/charDatabaseEditor.cpp,
    // charDatabaseFile.cpp, charEditForm.cpp, itemPropsForm.cpp,
    // charReport.cpp).
    /// Frees an editor-owned character and the script object it made.
    struct ChargenCharacterDelete
    {
        void operator()(CCharacter* character) const;
    };
    using ChargenCharacterPtr = std::unique_ptr<CCharacter, ChargenCharacterDelete>;
    /// The records in file order; new ones are appended.
    std::vector<ChargenCharacterPtr> chargenRecords;
    /// Every item of the item database above the service ids, by id.
    ItemList chargenItems;
    /// 1111 name first and sorted, 2222 id first and sorted, else name
    /// first in record order.
    std::int32_t chargenListMode = 0;
    bool chargenChanged = false;
    /// The record open in the edit form (one of chargenRecords) and the
    /// working copy every edit goes to first.
    CCharacter* chargenEditRecord = nullptr;
    ChargenCharacterPtr chargenEditCopy;
    /// The item of the working copy open in the item properties form.
    CInvItem* chargenItemPropsTarget = nullptr;
    /// The working copy's mirror (character id -2) and its unit while a
    /// level runs.
    ChargenCharacterPtr chargenPreviewChar;
    SimObjectPtr<SimObject> chargenPreviewUnit;
    static constexpr const char* CharDbPath = "scripts/data/core/chars.dat";
    void CharGenStart();
    void CharGenClose();
    void CharGenClearCharDb();
    void CharGenLoadItemList();
    /// Replaces the records with the file's; a file refused as a whole
    /// leaves the records as they were. False when the file was refused.
    bool CharGenLoadCharDb();
    /// Writes the records beside the file and puts them in its place only
    /// when every write succeeded; false (reported) otherwise, the old file,
    /// the records and the changed flag then as they were.
    bool CharGenSaveCharDb();
    /// Reads a whole database into records; false (reported) for a file
    /// that is cut short, claims more than it holds or is of a later layout.
    static bool readCharDb(Stream& stream, std::vector<ChargenCharacterPtr>& records);
    /// The whole database of the records as the file holds it.
    static bool writeCharDb(Stream& stream, const std::vector<ChargenCharacterPtr>& records);
    void ChargenRefreshCharList();
    /// The id a list text names in the current mode; -1 without a dash.
    std::int32_t ChargenParseListId(const char* text) const;
    void CharGenCreateCharacter(std::int32_t sourceId);
    void ChargenRemoveChar();
    void ChargenStartEdit(std::int32_t id);
    void ChargenNextChar(bool next);
    void ChargenSyncPreview();
    void ChargenUpdateView(std::int32_t viewId);
    /// Rebuilds the preview unit's client model; withBody also the body textures.
    void chargenRedrawPreview(bool withBody);
    /// Releases the working copy and forgets what refers into it.
    void chargenDropEditCopy();
    /// The first record of that id, or null.
    CCharacter* chargenFindRecord(std::int32_t id) const;
    void ChargenFillEditCombos();
    void ChargenShowCharEdit();
    void ChargenRefreshAppearance();
    void ChargenRefreshInventory();
    void ChargenCheckGenderAppearance();
    void ChargenUpdateStats(bool update);
    void ChargenUpdateSkill(std::int32_t idx);
    void ChargenUpdateEqItem(std::int32_t idx);
    void ChargenRefreshItemList(std::int32_t itemTypeFilter);
    void ChargenUpdateGender();
    void ChargenUpdateAppearanceField(std::int32_t idx);
    void ChargenAddToInv();
    void ChargenRemFromInv();
    void ChargenUpdateItemAmount(std::int32_t amount);
    bool ChargenApplyCharEdit();
    void ChargenCloseEdit(bool isUpdate);
    void ChargenFillItemPropsCombos();
    void ChargenStartEditItemProps(bool isEquipped, std::int32_t idx);
    void ChargenUpdateItemProps();
    /// Writes "chargen_report.html"; false (reported) when it cannot be made.
    bool ChargenGenerateHTMLReport();
    // ---- End of the character database editor.

private:
    /// Puts the game cursor back to the default one.
    void resetGameCursor();

    bool mWindowOpen[WindowTable::WindowCount] = {};
    /// A safe reference: a canvas deleted later is looked up again.
    SimObjectPtr<SimObject> mCanvas;
    /// The name of the canvas content the main menu replaced.
    String mSavedContentName;
};
