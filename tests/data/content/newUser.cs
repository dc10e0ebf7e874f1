// A new player's first minutes, driven through the screens' own buttons:
// the title screen, making the character and the crypt it starts in: the
// inventory, the hermit, a fight, a fallen bandit's pack, the chest clicked
// in the play view, a save and its load, and the stairs back to the title
// screen. Each step reports "newuser ..." lines; screenshots of the screens are written
// to the user data folder.

function newUserSay(%what)
{
   echo("newuser " @ %what);
}

// The next step after the time given, on the clock of the wall: the
// inventory, the dialogue and the save screen hold the world's time.
function newUserNext(%ms, %step)
{
   scheduleRealTime(%ms, %step @ "();");
}

// The next step once the condition (script text) holds, looked at every
// 20 ms of the wall clock; after 20 s the step comes all the same and what
// it reports shows what is missing. One wait at a time.
function newUserWhen(%condition, %step)
{
   $newUserCondition = %condition;
   $newUserStep = %step;
   newUserPoll(0);
}

function newUserPoll(%tries)
{
   eval("$newUserHolds = " @ $newUserCondition @ ";");
   if ($newUserHolds || %tries >= 1000)
      return call($newUserStep);
   scheduleRealTime(20, "newUserPoll(" @ (%tries + 1) @ ");");
}

// Whether the level has reached the game's own client: its connection has
// the control object it is given once the datablocks are through, and the
// play view draws from it.
$newUserLevelShown = "isObject(LocalClient) && isObject(LocalClient.getControlObject())";

// The next step once the screenshot is in the user data folder: the canvas
// writes it whole within the frame that takes it.
function newUserAfterShot(%name, %step)
{
   newUserWhen("fileSize(getUserPath() @ \"" @ %name @ ".png\") > 0", %step);
}

function newUserMenu()
{
   newUserSay("content " @ Canvas.getContent().getName());
   screenShot("newUserMenu", "PNG");
   newUserAfterShot("newUserMenu", newUserNewGame);
}

function newUserNewGame()
{
   MM_newGame.performClick();
   newUserSay("creation " @ apmsGetWindowState("CharCreationScreen") SPC CharCreationScreen.isAwake());
   for (%stat = 0; %stat < 6; %stat++)
   {
      %control = "CCS_" @ getWord("str dex con per int cha", %stat);
      for (%n = 0; %n < 10 && %control.text > 5; %n++)
         apmsCcsLowerStat(%stat);
      for (%n = 0; %n < 10 && %control.text < 5; %n++)
         apmsCcsRaiseStat(%stat);
   }
   newUserSay("stat points " @ CCS_stat_points.text);
   schedule(400, 0, newUserNameless);
}

function newUserNameless()
{
   screenShot("newUserCreation", "PNG");
   CCS_name.setText("");
   CCS_button_finish.performClick();
   newUserSay("asked " @ MessageBoxYesNoDlg.isAwake());
   MBYN_yes.performClick();
   newUserSay("hint " @ CCS_hint.text);
   newUserSay("still " @ apmsGetWindowState("CharCreationScreen"));
   newUserAfterShot("newUserCreation", newUserNamed);
}

function newUserNamed()
{
   newUserSay("chosen " @ fileName(CCS_Portrait.bitmap));
   CCS_name.setText("Arvid");
   CCS_button_finish.performClick();
   MBYN_yes.performClick();
   newUserSay("level " @ fileBase($Server::MissionFile));
   newUserSay("content " @ Canvas.getContent().getName());
   newUserWhen($newUserLevelShown, newUserPlay);
}

function newUserPlay()
{
   %id = getControlledCharID();
   newUserSay("hp " @ HP.text @ " of " @ dlgGetCharacterHP(%id) @ "/" @ dlgGetMaxHP(%id));
   newUserSay("ap " @ AP.text);
   newUserSay("portrait " @ fileName(PG_portrait.bitmap));
   for (%i = 0; %i < 4; %i++)
      if (("PG_btn_ally" @ %i).isVisible())
         newUserSay("ally " @ %i SPC ("PG_btn_ally" @ %i).getText());
   screenShot("newUserPlay", "PNG");
   newUserAfterShot("newUserPlay", newUserInventory);
}

// The inventory from the play screen's button: the stats, then the sword
// equipped through its item's menu and the screen's Apply.
function newUserInventory()
{
   PG_btn_inventory.performClick();
   newUserSay("inventory " @ apmsGetWindowState("InventoryScreen"));
   newUserSay("stats " @ IS_str.text SPC IS_dex.text SPC IS_con.text SPC IS_per.text SPC IS_int.text SPC IS_cha.text);
   screenShot("newUserInventory", "PNG");
   newUserAfterShot("newUserInventory", newUserEquip);
}

function newUserEquip()
{
   for (%i = 0; isObject("IS_item_" @ %i); %i++)
      if (fileBase(("IS_item_" @ %i).bitmap) $= "sword")
         %sword = "IS_item_" @ %i;
   newUserSay("sword listed " @ isObject(%sword));
   eval(%sword.rightClickAction);
   for (%n = 1; %n <= 22; %n++)
      if (("RM_item" @ %n).isVisible() && strstr(("RM_item" @ %n).command, "Equip") >= 0)
         %entry = "RM_item" @ %n;
   newUserSay("equip entry " @ isObject(%entry));
   eval(%entry.command);
   IS_button_Apply.performClick();
   newUserSay("equipped " @ fileName(IS_equipped_7.bitmap));
   PG_btn_inventory.performClick();
   newUserSay("inventory " @ apmsGetWindowState("InventoryScreen"));
   newUserSay("hand " @ fileName(left_hand_image.bitmap) SPC fileName(right_hand_image.bitmap));
   newUserWhen("apmsGetWindowState(\"InventoryScreen\") == 0", newUserTalk);
}

// The hermit: his name and first answer, then the answers to the key.
function newUserTalk()
{
   apmsStartDialogueObj("hermit", sc105);
   newUserSay("dialogue " @ apmsGetWindowState("DialogueScreen") SPC DS_NPC_Name.text);
   newUserSay("answer " @ DS_answ_0.getText());
   apmsContinueDialogue(0);
   apmsContinueDialogue(0);
   apmsContinueDialogue(0);
   apmsContinueDialogue(0);
   newUserSay("dialogue " @ apmsGetWindowState("DialogueScreen"));
   newUserSay("key " @ dlgGetItemsCount(2010, 1));
   newUserWhen("apmsGetWindowState(\"DialogueScreen\") == 0", newUserFight);
}

// The guard room: its bandits fight, and the combat queue shows a card for
// each fighter. The fight is won at once, the party passing its turns.
function newUserFight()
{
   dlgTeleportTo(17, 19, 0, "n");
   newUserWhen("isInCombat() && getWordCount(newUserCards()) >= 7", newUserQueue);
}

/// The fighters the combat queue shows a card for, by their ids.
function newUserCards()
{
   %shown = "";
   for (%r = 0; %r < PG_CombatQueue.getCount(); %r++)
   {
      %row = PG_CombatQueue.getObject(%r);
      for (%c = 0; %c < %row.getCount(); %c++)
      {
         %layer = %row.getObject(%c).getCount() > 0 ? %row.getObject(%c).getObject(0) : "";
         if (%layer $= "" || %layer.charID $= "")
            continue;
         %shown = %shown SPC %layer.charID;
         // A card names its fighter in its tooltip.
         if (%layer.charID == 103)
            $newUserTam = %layer.tooltip;
      }
   }
   return trim(%shown);
}

function newUserQueue()
{
   newUserSay("in combat " @ isInCombat());
   %ids = newUserCards();
   %cards = getWordCount(%ids);
   %shown = " " @ %ids;
   %tam = $newUserTam;
   foreach$ (%id in "1 102 103 104 106 107 108 111")
      if (strstr(%shown @ " ", " " @ %id @ " ") >= 0)
         %fighters = %fighters SPC %id;
   newUserSay("queue cards " @ %cards @ " for" @ %fighters);
   newUserSay("queue names " @ %tam);
   // Nobody is hurt while the picture is taken.
   cheatImmortal(true);
   screenShot("newUserCombat", "PNG");
   newUserAfterShot("newUserCombat", newUserWinFight);
}

function newUserWinFight()
{
   cheatKillEnemies();
   newUserEndFight(0);
}

function newUserEndFight(%tries)
{
   if (isInCombat() && %tries < 40)
   {
      apmsToggleCombat();
      scheduleRealTime(300, "newUserEndFight(" @ (%tries + 1) @ ");");
      return;
   }
   cheatImmortal(false);
   newUserSay("in combat " @ isInCombat());
   newUserWhen("!isInCombat()", newUserLoot);
}

// A fallen bandit searched: the loot screen shows what he carried, and
// "take all" empties it into the leader's pack.
function newUserLoot()
{
   apmsLoot(sc106.getId());
   newUserSay("loot " @ apmsGetWindowState("LootScreen") @ " lists " @ LS_right_scroll_sizeholder.getCount());
   $newUserAxes = dlgGetItemsCount(2003, 1);
   LS_button_takeAll.performClick();
   newUserSay("loot left " @ LS_right_scroll_sizeholder.getCount() @ " axes " @ (dlgGetItemsCount(2003, 1) - $newUserAxes));
   LS_button_close.performClick();
   newUserSay("loot " @ apmsGetWindowState("LootScreen"));
   newUserWhen("apmsGetWindowState(\"LootScreen\") == 0", newUserToChest);
}

// The chest in the west room, clicked in the play view: the leader stands
// behind it, the camera looks down over the wall in front of it, and the
// mouse goes to the chest's lid on the screen. Its lock is opened first:
// the click, not the lock pick, is tried here.
function newUserToChest()
{
   CryptChest.unlock();
   dlgTeleportTo(10, 18, 0, "s");
   newUserNext(1000, newUserAimAtChest);
}

function newUserAimAtChest()
{
   %lid = VectorAdd(CryptChest.getPosition(), "0 0.2 0.5");
   newUserMouseTo(PlayGui.project(%lid));
   newUserNext(300, newUserClickChest);
}

function newUserClickChest()
{
   screenShot("newUserAim", "PNG");
   Canvas.cursorClick(0, true);
   Canvas.cursorClick(0, false);
   newUserWhen("apmsGetWindowState(\"LootScreen\") == 1", newUserChestOpened);
}

function newUserChestOpened()
{
   %listed = "";
   for (%i = 0; isObject("LS_right_item_" @ %i); %i++)
      %listed = %listed SPC fileBase(("LS_right_item_" @ %i).bitmap);
   newUserSay("chest " @ apmsGetWindowState("LootScreen") @ " lists" @ %listed);
   screenShot("newUserChest", "PNG");
   newUserAfterShot("newUserChest", newUserEmptyChest);
}

function newUserEmptyChest()
{
   $newUserPotions = dlgGetItemsCount(2009, 1);
   LS_button_takeAll.performClick();
   newUserSay("chest left " @ LS_right_scroll_sizeholder.getCount() @ " potions "
              @ (dlgGetItemsCount(2009, 1) - $newUserPotions));
   LS_button_close.performClick();
   newUserSay("chest " @ apmsGetWindowState("LootScreen"));
   newUserWhen("apmsGetWindowState(\"LootScreen\") == 0", newUserTexts);
}

// The text box keeps a message as it came, apostrophes, quotes and
// backslashes too.
function newUserTexts()
{
   dlgAddTextBoxMessage("Tam O'Dell reads: \"Down, not back\" \\ O.");
   newUserSay("textbox last " @ PG_TextBox.getRowText(PG_TextBox.rowCount() - 1));
   newUserSave();
}

// Saved as "demo" from the save screen, found again in its list, then the
// game changed and the save loaded back.
function newUserSave()
{
   $newUserHp = dlgGetCharacterHP(getControlledCharID());
   PG_btn_menu.performClick();
   newUserSay("save screen " @ apmsGetWindowState("SaveLoadScreen"));
   SL_save_name.setText("demo");
   SL_button_save.performClick();
   newUserSay("save screen " @ apmsGetWindowState("SaveLoadScreen"));
   newUserWhen("apmsGetWindowState(\"SaveLoadScreen\") == 0", newUserList);
}

/// Whether the control lies inside the other.
function newUserInside(%control, %outer)
{
   for (%at = %control.getParent(); isObject(%at); %at = %at.getParent())
      if (%at == %outer.getId())
         return true;
   return false;
}

/// Moves the mouse to the point of the canvas.
function newUserMouseTo(%point)
{
   %at = Canvas.getRealCursorPos();
   Canvas.cursorNudge(mFloor(getWord(%point, 0)) - getWord(%at, 0), mFloor(getWord(%point, 1)) - getWord(%at, 1));
}

/// Clicks the middle of a control as the mouse would: moved there, then
/// its button pressed and let go.
function newUserClick(%control)
{
   %p = %control.getGlobalPosition();
   %e = %control.getExtent();
   newUserMouseTo(getWord(%p, 0) + getWord(%e, 0) / 2 SPC getWord(%p, 1) + getWord(%e, 1) / 2);
   Canvas.cursorClick(0, true);
   Canvas.cursorClick(0, false);
}

function newUserList()
{
   PG_btn_menu.performClick();
   for (%i = 0; isObject("SL_item_" @ %i); %i++)
   {
      newUserClick("SL_item_" @ %i);
      if (SL_save_name.getText() $= "demo")
         $newUserSave = "SL_item_" @ %i;
   }
   newUserSay("listed demo " @ isObject($newUserSave) SPC newUserInside($newUserSave, SL_stack));
   newUserClick($newUserSave);
   screenShot("newUserSaveLoad", "PNG");
   newUserAfterShot("newUserSaveLoad", newUserUndoable);
}

function newUserUndoable()
{
   apmsToggleSaveLoadScreen();
   // What the save is to undo.
   dlgSetCharacterHP(1, getControlledCharID());
   dlgRemoveItem(2010, 1);
   newUserWhen("apmsGetWindowState(\"SaveLoadScreen\") == 0", newUserLoad);
}

function newUserLoad()
{
   PG_btn_menu.performClick();
   newUserClick($newUserSave);
   SL_button_load.performClick();
   if (MessageBoxYesNoDlg.isAwake())
      MBYN_yes.performClick();
   // The level starts again from the save and reaches the client anew.
   newUserWhen($newUserLevelShown @ " && dlgGetCharacterHP(getControlledCharID()) == $newUserHp"
               @ " && dlgGetItemsCount(2010, 1) == 1", newUserLoaded);
}

function newUserLoaded()
{
   %id = getControlledCharID();
   newUserSay("loaded hp " @ (dlgGetCharacterHP(%id) == $newUserHp) @ " key " @ dlgGetItemsCount(2010, 1)
              @ " sword " @ dlgIsEquippedItem(2001, %id));
   newUserSay("content " @ Canvas.getContent().getName());
   newUserStairs();
}

// The stairs down: the end message, and its OK leads to the title screen.
function newUserStairs()
{
   dlgTeleportTo(21, 19, 0, "n");
   newUserWhen("isObject(MessageBoxOKDlg) && MessageBoxOKDlg.isAwake()", newUserEnd);
}

function newUserEnd()
{
   newUserSay("end " @ MessageBoxOKDlg.isAwake() SPC MBOK_title.text);
   MBOK_ok.performClick();
   newUserSay("content " @ Canvas.getContent().getName());
   MM_quit.performClick();
}

// The first step once the title screen shows.
newUserWhen("isObject(Canvas) && isObject(Canvas.getContent()) && Canvas.getContent().getName() $= \"MainMenuGui\"",
            newUserMenu);
