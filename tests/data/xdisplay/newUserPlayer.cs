// A new player's eyes on the game: what the screens show is read here, and
// what the player would do next is asked of the hands, the driver script
// outside the game, as one "input N ..." line (a click, a right click, a
// move, a drag, a key or a typed text at canvas points). Nothing here runs a
// control's command, opens a screen or changes the game: every step happens
// through the mouse and the keys. Each step reports "newuser step NAME" when
// the game shows it done; screenshots of the screens go to the user data
// folder, and "newuser rect NAME x y w h" lines tell the test where to look.

$np::steps = "title creation typed crypt tiltView doorHover doorOpen inventory drag itemMenu closeInventory"
             SPC "toHermit hermitMenu closeMenu talk answers toChest chest emptyChest save inGameMenu quitToTitle"
             SPC "loadFromTitle loaded toStairsDown stairsDown stairsUp toGuardDoor loadBows quickSave guardDoor guardRoom"
             SPC "fight lootBody toStairsOut stairsOut endBox toTitle backAtTitle newGameAgain typedAgain cryptAgain inGameMenu"
             SPC "quitToTitle loadFromTitle"
             SPC "loadedAgain toHermit talkAgain endTalk inGameMenu quitToTitle quit";
// How often a fight whose leader fell is loaded from the quick save and
// fought again: a player tries again until he wins, and the dice lose the
// fight now and then. A try is begun only while the run has the time for
// it and for the steps after the fight (on two busy cores the steps up to
// the guard room take a minute and a half, a try three to four minutes and
// the steps after it half a minute). The last moment leaves room for a try
// begun just before the retry deadline and for the steps after it; a run
// still going then gives up, so that however the dice fall it ends within
// the test's limit and tells where it stood.
$np::fightTriesAllowed = 3;
$np::retryBefore = 300000;
$np::giveUpAfter = 620000;
$np::runStart = getRealTime();
$np::index = 0;
$np::seq = 0;
$np::asked = "";
$np::askedAt = 0;
$np::patience = 4000;
$np::shotPending = "";

function npSay(%text)
{
   echo("newuser " @ %text);
}

// Asks the hands for one input.
function npInput(%text)
{
   $np::seq++;
   $np::asked = %text;
   $np::askedAt = getRealTime();
   echo("input " @ $np::seq SPC %text);
}

// Takes a screenshot; the steps wait until it is written. What the panel
// shows then is told beside it, so that a check of a shot's hand slot
// says whose slot it was and which picture it held.
function npShot(%name)
{
   if (isObject(left_hand_image))
      npSay("panel " @ %name @ " of " @ npHero() @ " hp " @ getWord(HP.text, 0) @ " left "
            @ left_hand_image.bitmap @ " awake " @ left_hand_image.isAwake() @ " tooltip "
            @ PG_ItemTooltip.isVisible() @ " menu " @ npScreenOpen("RightclickMenu"));
   screenShot(%name, "PNG");
   $np::shotPending = %name;
}

function npRect(%name, %control)
{
   npSay("rect " @ %name SPC %control.getGlobalPosition() SPC %control.getExtent());
}

// ---- Where things are on the screen ---------------------------------------------------

function npCentre(%control)
{
   %at = %control.getGlobalPosition();
   %size = %control.getExtent();
   return mFloor(getWord(%at, 0) + getWord(%size, 0) / 2) SPC mFloor(getWord(%at, 1) + getWord(%size, 1) / 2);
}

function npClick(%control)
{
   return "click " @ npCentre(%control);
}

// Whether the canvas point lies on the visible control.
function npOver(%control, %x, %y)
{
   if (!isObject(%control) || !%control.isVisible())
      return false;
   %at = %control.getGlobalPosition();
   %size = %control.getExtent();
   return %x >= getWord(%at, 0) - 4 && %y >= getWord(%at, 1) - 4 && %x < getWord(%at, 0) + getWord(%size, 0) + 4
          && %y < getWord(%at, 1) + getWord(%size, 1) + 4;
}

// The canvas point of a world point in the play view, "" when it lies
// outside the part of the view the panels, the party's buttons, the text
// box and, in a fight, the queue leave free.
function npAim(%world)
{
   %at = PlayGui.project(%world);
   %x = mFloor(getWord(%at, 0));
   %y = mFloor(getWord(%at, 1));
   %depth = getWord(%at, 2);
   %canvas = Canvas.getExtent();
   if (%depth <= 0 || %depth >= 1 || %x < 8 || %y < 8 || %x > getWord(%canvas, 0) - 8 || %y > getWord(%canvas, 1) - 8)
      return "";
   foreach$ (%control in "PG_MainPanel PG_TextBoxScroll PG_btn_ally0 PG_btn_ally1 PG_btn_ally2 PG_btn_ally3")
      if (npOver(%control, %x, %y))
         return "";
   if (isInCombat() && npOver(PG_CombatQueueHolder, %x, %y))
      return "";
   return %x SPC %y;
}

// The floor the leader stands on: the crypt's, or its cellar four units
// down.
function npHeroFloor()
{
   return npHeroHeight() < -2 ? 1 : 0;
}

function npTileAim(%x, %y)
{
   return npAim(VectorAdd(gridToWorldCoord(%x SPC %y), "0 0 " @ (npHeroFloor() * -4)));
}

// A point of a character's body on the screen: its middle, and on each new
// try its head, its hips or a side, as another body may stand in front.
function npCharAim(%id)
{
   %unit = "sc" @ %id;
   if (!isObject(%unit))
      return "";
   %offsets = "0 0 1.0" TAB "0 0 1.6" TAB "0.2 0 1.2" TAB "-0.2 0 1.2" TAB "0 0 0.6";
   return npAim(VectorAdd(%unit.getPosition(), getField(%offsets, $np::tries % 5)));
}

// A point of a door or a chest on the screen: the middle at the height
// given, and on each new try another point of it.
function npObjectAim(%object, %height)
{
   %offsets = "0 0 0" TAB "0 0 0.7" TAB "0.3 0 0" TAB "-0.3 0 0" TAB "0 0.3 0" TAB "0 -0.3 0";
   %at = VectorAdd(%object.getPosition(), "0 0 " @ %height);
   return npAim(VectorAdd(%at, getField(%offsets, $np::tries % 6)));
}

// The aim of the leader's own body, always its middle.
function npHeroAim()
{
   %unit = "sc" @ npHero();
   return isObject(%unit) ? npAim(VectorAdd(%unit.getPosition(), "0 0 1.0")) : "";
}

// The tile "x y" a character stands on.
function npCharTile(%id)
{
   %unit = "sc" @ %id;
   if (!isObject(%unit))
      return "";
   %tile = worldToGridCoord(%unit.getPosition());
   return getWord(%tile, 0) SPC getWord(%tile, 1);
}

function npHero()
{
   return getControlledCharID();
}

function npHeroTile()
{
   return npCharTile(npHero());
}

function npTileDistance(%a, %b)
{
   return getMax(mAbs(getWord(%a, 0) - getWord(%b, 0)), mAbs(getWord(%a, 1) - getWord(%b, 1)));
}

// Whether the controlled character has stood still since the last look.
function npHeroStill()
{
   %unit = "sc" @ npHero();
   %at = isObject(%unit) ? %unit.getPosition() : "";
   %still = %at $= $np::heroAt;
   $np::heroAt = %at;
   return %still;
}

// Whether the view has stood still since the last look: the leader's point
// on the screen has not moved. The view glides to each fighter at its
// turn, and a click asked for while it glides lands beside its aim.
function npViewStill()
{
   %unit = "sc" @ getPcCharID();
   %at = isObject(%unit) ? PlayGui.project(%unit.getPosition()) : "";
   %at = mRound(getWord(%at, 0)) SPC mRound(getWord(%at, 1));
   %still = %at $= $np::viewAt;
   $np::viewAt = %at;
   return %still;
}

// Whether the leader stands still in view, and has for a second and a half
// since the step first saw it so (its phase 0 to 1): the camera's turn onto
// the party has settled.
function npSettled()
{
   if (npHeroAim() $= "" || !npHeroStill())
      return false;
   if ($np::phase == 0)
   {
      $np::phase = 1;
      $np::since = getRealTime();
      return false;
   }
   return getRealTime() - $np::since >= 1500;
}

function npScreenOpen(%name)
{
   return apmsGetWindowState(%name);
}

// The level has reached the player, and the view shows it.
function npLevelShown()
{
   return isObject(LocalClient) && isObject(LocalClient.getControlObject()) && PlayGui.isAwake();
}

// Centres the view on the leader: the first party button.
function npCentreView()
{
   return npClick(PG_btn_ally0);
}

// Walks toward a tile: a right click on it, the view centred on the leader
// first when the tile is not in view.
// Whether a character stands on the tile.
function npTileTaken(%x, %y)
{
   foreach$ (%id in "1 102 103 104 105 106 107 108 109 110 111")
      if (isObject("sc" @ %id) && npCharTile(%id) $= (%x SPC %y))
         return true;
   return false;
}

function npWalkTo(%x, %y)
{
   // A wall may hide the tile from the view: every fourth try the view is
   // centred on the leader anew, which turns it to an open sight.
   if ($np::tries % 4 == 3 && $np::centredAt !$= ($np::index SPC $np::tries))
   {
      $np::centredAt = $np::index SPC $np::tries;
      return npCentreView();
   }
   // Another body may stand on the tile, or the click on it found no
   // floor: the walk goes to a free tile beside it, a new one on each try.
   if (npTileTaken(%x, %y) || $np::tries > 0)
   {
      %around = "1 0" TAB "0 1" TAB "-1 0" TAB "0 -1" TAB "1 1" TAB "-1 -1" TAB "1 -1" TAB "-1 1";
      for (%k = 0; %k < 8; %k++)
      {
         %step = getField(%around, (%k + $np::tries) % 8);
         %nx = %x + getWord(%step, 0);
         %ny = %y + getWord(%step, 1);
         if (!npTileTaken(%nx, %ny) && getPassability(%nx, %ny, npHeroFloor()))
         {
            %x = %nx;
            %y = %ny;
            break;
         }
      }
   }
   // The view is centred on the leader first when the leader has walked
   // away from its middle, as the view stays where it was.
   %hero = npHeroAim();
   %canvas = Canvas.getExtent();
   %far = %hero $= "" || mAbs(getWord(%hero, 0) - getWord(%canvas, 0) / 2) > getWord(%canvas, 0) / 4
          || mAbs(getWord(%hero, 1) - getWord(%canvas, 1) * 0.4) > getWord(%canvas, 1) / 4;
   %aim = npTileAim(%x, %y);
   if (%far && $np::asked !$= npCentreView())
      return npCentreView();
   // A tile under the panels or the text box: a free tile on the way to it
   // that the view shows, nearer to the leader.
   %hero = npHeroTile();
   for (%k = 1; %aim $= "" && %k < 8; %k++)
   {
      %nx = mRound(%x + (getWord(%hero, 0) - %x) * %k / 8);
      %ny = mRound(%y + (getWord(%hero, 1) - %y) * %k / 8);
      if (!npTileTaken(%nx, %ny) && getPassability(%nx, %ny, npHeroFloor()))
         %aim = npTileAim(%nx, %ny);
   }
   if (%aim $= "")
      return npCentreView();
   return "rclick " @ %aim;
}

// The crypt's rooms by their tiles: the start room, the hall, the west room
// and the guard room; a door's own tile counts to the room before it, but
// the guard room's doorway counts to the guard room, whose bows shoot from
// it.
function npRoomOf(%tile)
{
   %x = getWord(%tile, 0);
   %y = getWord(%tile, 1);
   if ((%y >= 18 && %x >= 17) || (%y == 17 && %x == 19))
      return "guard";
   if (%y >= 17)
      return "west";
   if (%x <= 14)
      return "start";
   return "hall";
}

// A walk to the tile of a room, through the rooms between: a right click on
// the next door's far side, or on the tile once in its room.
function npGoTo(%room, %x, %y)
{
   %here = npRoomOf(npHeroTile());
   if (%here $= %room)
      return npWalkTo(%x, %y);
   if (%here !$= "hall")
   {
      switch$ (%here)
      {
         case "start":
            return npWalkTo(16, 15);
         case "west":
            return npWalkTo(15, 16);
         default:
            return npWalkTo(19, 16);
      }
   }
   switch$ (%room)
   {
      case "west":
         return npWalkTo(15, 17);
      case "guard":
         return npWalkTo(19, 18);
      default:
         return npWalkTo(13, 14);
   }
}

// ---- The steps ------------------------------------------------------------------------

function npStep_title()
{
   if (npScreenOpen("CharCreationScreen"))
      return "next";
   if (!MainMenuGui.isAwake())
      return "wait";
   if ($np::phase == 0)
   {
      npRect("newGame", MM_newGame);
      npShot("newUserTitle");
      $np::phase = 1;
      return "wait";
   }
   return npClick(MM_newGame);
}

function npStep_creation()
{
   if (!npScreenOpen("CharCreationScreen") || !CharCreationScreen.isAwake())
      return "wait";
   // The hero is a woman: the Female button, pressable while a man is
   // being made, and then the name field.
   if (CCS_button_gender0.isActive())
      return npClick(CCS_button_gender0);
   if (CCS_name.isFirstResponder())
   {
      npSay("creation gender female " @ CCS_button_gender1.isActive() @ " circlet " @ CCS_label_circlet.isVisible());
      return "next";
   }
   return npClick(CCS_name);
}

function npStep_typed()
{
   if (CCS_name.getText() !$= "Arvid")
   {
      if ($np::asked $= "type Arvid" && getRealTime() - $np::askedAt < $np::patience)
         return "wait";
      if (CCS_name.getText() !$= "")
         return "key ctrl+a BackSpace";
      return "type Arvid";
   }
   if ($np::phase == 0)
   {
      npRect("name", CCS_name);
      npRect("finish", CCS_button_finish);
      npShot("newUserCreation");
      $np::phase = 1;
      return "wait";
   }
   // The points a new character is given are spent as a fighter spends
   // them, by the "+" beside each value: strength, dexterity and
   // constitution, then the sword's training and the dodge's while their
   // "+" shows. Each press waits for the points left to show it.
   if ($np::phase == 1)
   {
      %plus = npCreationPlus();
      %shown = CCS_stat_points.text SPC CCS_skill_points.text;
      if (%plus !$= "" && $np::presses < 40)
      {
         if ($np::pressShown $= %shown && getRealTime() - $np::askedAt < 1500)
            return "wait";
         $np::pressShown = %shown;
         $np::presses++;
         // A press a pixel or two aside from the last, as a hand's are.
         %at = npCentre(%plus);
         return "click " @ (getWord(%at, 0) + $np::presses % 5 - 2) SPC getWord(%at, 1);
      }
      npSay("creation stats " @ CCS_str.text SPC CCS_dex.text SPC CCS_con.text @ " sword " @ CCS_skill_1.text
            @ " dodge " @ CCS_skill_8.text @ " left " @ %shown);
      $np::phase = 2;
   }
   // The stat points left over are asked about; yes, finish all the same.
   if (isObject(MessageBoxYesNoDlg) && MessageBoxYesNoDlg.isAwake())
      return npClick(MBYN_yes);
   if (!npScreenOpen("CharCreationScreen"))
      return "next";
   return npClick(CCS_button_finish);
}

// The creation screen's next "+" to press, "" when none: strength to 9,
// dexterity and constitution to 8, then sword and dodge.
function npCreationPlus()
{
   %wanted = "0 CCS_str 9" TAB "1 CCS_dex 8" TAB "2 CCS_con 8";
   if (CCS_stat_points.text > 0)
      for (%i = 0; %i < getFieldCount(%wanted); %i++)
      {
         %stat = getField(%wanted, %i);
         %plus = "CCS_button_stat_plus_" @ getWord(%stat, 0);
         %value = getWord(%stat, 1);
         if (%value.text < getWord(%stat, 2) && %plus.isVisible())
            return %plus;
      }
   foreach$ (%skill in "1 8")
      if (("CCS_button_skill_plus_" @ %skill).isVisible())
         return "CCS_button_skill_plus_" @ %skill;
   return "";
}

// The crypt, the party on screen once the camera has turned onto it.
function npStep_crypt()
{
   if (!npLevelShown() || fileBase($Server::MissionFile) !$= "crypt" || !npSettled())
      return "wait";
   if ($np::phase == 1)
   {
      %aim = npHeroAim();
      // The leader's orders go to the log, so that a run that stalls shows
      // which order was refused or never ended.
      traceCmds(1, npHero());
      npSay("hero at " @ %aim @ " hp " @ HP.text @ " ap " @ AP.text);
      npSay("rect panel " @ PG_MainPanel.getGlobalPosition() SPC PG_MainPanel.getExtent());
      npShot("newUserPlay");
      $np::phase = 2;
      return "wait";
   }
   return "next";
}

// The start room's door under the mouse: its hint says it is locked.
// The leaf's upper half, over the heads of the two who stand beside it in
// the room.
function npDoorAim()
{
   %offsets = "0 0 0" TAB "0 0.3 0.3" TAB "0 -0.3 0.3" TAB "0 0 0.5" TAB "0 0.2 -0.2";
   %at = VectorAdd(CryptStartDoor.getPosition(), "0 0 1.3");
   return npAim(VectorAdd(%at, getField(%offsets, $np::tries % 5)));
}

// A point the view hides under its panels comes into sight as the view is
// centred on the leader, or, on every other try, moved back a step by the
// arrow key, which lifts what it shows up the screen.
function npBringIntoView()
{
   return $np::tries % 2 == 1 ? "hold Down 0.4" : npCentreView();
}

function npStep_doorHover()
{
   %aim = npDoorAim();
   if (%aim $= "")
      return npBringIntoView();
   if ($np::phase == 0)
   {
      $np::phase = 1;
      return "move " @ %aim;
   }
   if ($np::phase == 1)
   {
      // The hint follows a move: the mouse comes to rest a pixel over.
      $np::phase = 2;
      $np::since = getRealTime();
      return "move " @ (getWord(%aim, 0) + 1) SPC getWord(%aim, 1);
   }
   if (getRealTime() - $np::since < 800)
      return "wait";
   if ($np::phase == 2)
   {
      npSay("door hover at " @ (getWord(%aim, 0) + 1) SPC getWord(%aim, 1) @ " locked " @ CryptStartDoor.doorLocked);
      npShot("newUserDoorHover");
      $np::phase = 3;
      return "wait";
   }
   return "next";
}

// Clicked until it stands open: the first try sets off the needle in its
// lock, the next picks the lock and opens the door.
// A click's interaction waits for the leader's steps, turn and start: the
// next click waits for it, since a click on the opened door closes it
// again. Open, it is watched a moment to see it stays so.
function npStep_doorOpen()
{
   if (CryptStartDoor.open)
   {
      if ($np::openSince $= "")
         $np::openSince = getRealTime();
      if (getRealTime() - $np::openSince < 2000)
         return "wait";
      npSay("door open hp " @ dlgGetCharacterHP(npHero()) @ " text " @ PG_TextBox.getRowText(PG_TextBox.rowCount() - 1));
      // What the text box told of the door and its trap.
      npReadTextBox();
      return "next";
   }
   $np::openSince = "";
   if (!npHeroStill() || ($np::asked !$= "" && getRealTime() - $np::askedAt < 8000))
      return "wait";
   if ($np::asked !$= "")
      $np::tries++;
   $np::asked = "";
   %aim = npDoorAim();
   if (%aim $= "")
      return npBringIntoView();
   return "click " @ %aim;
}

function npStep_inventory()
{
   if (npScreenOpen("InventoryScreen") && InventoryScreen.isAwake())
   {
      if ($np::phase == 0)
      {
         npShot("newUserInventory");
         $np::phase = 1;
         return "wait";
      }
      return "next";
   }
   return npClick(PG_btn_inventory);
}

// The list entry that shows the sword.
function npSwordEntry()
{
   for (%i = 0; isObject("IS_item_" @ %i); %i++)
      if (fileBase(("IS_item_" @ %i).bitmap) $= "sword")
         return "IS_item_" @ %i;
   return "";
}

// The sword dragged from the list onto the right hand.
function npStep_drag()
{
   if (fileBase(IS_equipped_7.bitmap) $= "sword")
   {
      npRect("rightHand", IS_equipped_7);
      npSay("equipped " @ fileBase(IS_equipped_7.bitmap));
      return "next";
   }
   %entry = npSwordEntry();
   if (%entry $= "")
      return "wait";
   return "drag " @ npCentre(%entry) SPC npCentre(IS_equipped_7);
}

// The hand's menu, with its words.
function npStep_itemMenu()
{
   if (npScreenOpen("RightclickMenu") && RM_item1.isVisible())
   {
      if ($np::phase == 0)
      {
         npSay("menu " @ RM_item1.getText() @ " / " @ (RM_item2.isVisible() ? RM_item2.getText() : ""));
         npRect("menu", RM_bg);
         npShot("newUserItemMenu");
         $np::phase = 1;
         return "wait";
      }
      return "next";
   }
   return "rclick " @ npCentre(IS_equipped_7);
}

// Escape closes the menu, by itself, and then the inventory.
function npStep_closeInventory()
{
   if (!npScreenOpen("InventoryScreen") && !npScreenOpen("RightclickMenu"))
   {
      npSay("hand " @ fileBase(right_hand_image.bitmap));
      return "next";
   }
   if (!npScreenOpen("RightclickMenu") && $np::phase == 0)
   {
      npSay("escape left the inventory open");
      $np::phase = 1;
      $np::asked = "";
   }
   return "key Escape";
}

// The hermit's room, past the door, by right clicks on the floor.
function npStep_toHermit()
{
   if (npTileDistance(npHeroTile(), npCharTile(105)) <= 1)
      return "next";
   if (!npHeroStill())
      return "wait";
   return npGoTo("west", 14, 18);
}

// A right click on the hermit offers to talk to him.
function npStep_hermitMenu()
{
   if (npScreenOpen("GameMenu") && GM_talk.isVisible())
   {
      if ($np::phase == 0)
      {
         npRect("gameMenu", GM_list);
         npShot("newUserHermitMenu");
         $np::phase = 1;
         return "wait";
      }
      return "next";
   }
   %aim = npCharAim(105);
   if (%aim $= "")
      return npCentreView();
   return "rclick " @ %aim;
}

function npStep_closeMenu()
{
   if (!npScreenOpen("GameMenu"))
      return "next";
   return "key Escape";
}

// A left click on him opens his dialogue.
function npStep_talk()
{
   if (npScreenOpen("DialogueScreen") && DS_answ_0.isVisible())
   {
      if ($np::phase == 0)
      {
         npSay("dialogue " @ DS_NPC_Name.text @ ": " @ DS_answ_0.getText());
         npRect("npcText", DS_NPC_Text);
         npRect("answer", DS_answ_0);
         npShot("newUserDialogue");
         $np::phase = 1;
         return "wait";
      }
      return "next";
   }
   %aim = npCharAim(105);
   if (%aim $= "")
      return npCentreView();
   return "click " @ %aim;
}

// The first answer clicked, each next one chosen by its number key, to the
// end of the conversation: the key of the start room comes with it.
function npStep_answers()
{
   if (!npScreenOpen("DialogueScreen"))
   {
      npSay("answered " @ $np::answers @ " key " @ dlgGetItemsCount(2010, 1) @ " party " @ getPcPartyCharIDs());
      return "next";
   }
   %text = DS_NPC_Text.getText();
   if (%text !$= $np::dialogueText)
   {
      $np::dialogueText = %text;
      $np::answers++;
      $np::asked = "";
   }
   if ($np::answers <= 1)
      return "click " @ npCentre(DS_answ_0);
   return "key 1";
}

// The guard room's door, by the hall.
function npStep_toGuardDoor()
{
   if (npTileDistance(npHeroTile(), "19 17") <= 1)
      return "next";
   if (!npHeroStill())
      return "wait";
   // Beside the door, not in front of it, where the body would hide it.
   return npGoTo("hall", 18, 16);
}

// Saved by the quick save key before the door, as a player does before a
// fight: the text box says the game is saved.
function npStep_quickSave()
{
   if ($np::phase == 0)
   {
      $np::phase = 1;
      $np::rowsBeforeSave = PG_TextBox.lines;
      return "key F5";
   }
   for (%row = 1; %row <= PG_TextBox.lines - $np::rowsBeforeSave && %row <= PG_TextBox.rowCount(); %row++)
      if (strstr(PG_TextBox.getRowText(PG_TextBox.rowCount() - %row), $SL_msg_save) >= 0)
      {
         npSay("quick saved before the guard room");
         return "next";
      }
   return getRealTime() - $np::askedAt < $np::patience ? "wait" : "key F5";
}

// Whether the click asked for may still bring its answer: the leader is
// still on its way, or the click is younger than the time given. A click
// that brought none counts as a try, and the next is asked anew.
function npAwaitClick(%ms)
{
   if (!npHeroStill() || ($np::asked !$= "" && getRealTime() - $np::askedAt < %ms))
      return true;
   if ($np::asked !$= "")
      $np::tries++;
   $np::asked = "";
   return false;
}

function npGuardDoorAim()
{
   return npObjectAim(CryptGuardDoor, 1.1);
}

function npStep_guardDoor()
{
   if (CryptGuardDoor.open)
      return "next";
   // As the start door: a second click waits for the first one's turn.
   if (npAwaitClick(8000))
      return "wait";
   %aim = npGuardDoorAim();
   if (%aim $= "")
      return npCentreView();
   return "click " @ %aim;
}

// The view tilted to look down into the rooms, past their near walls.
function npTilt()
{
   %camera = LocalClient.getControlObject();
   return isObject(%camera) ? %camera.getTilt() : 0;
}

// Page Down flattens the view, Page Up tilts it toward straight down, which
// shows the rooms' rows behind their near walls.
function npStep_tiltView()
{
   if ($np::phase == 0)
   {
      $np::tiltFirst = npTilt();
      $np::phase = 1;
      $np::asked = "";
      return "hold Next 1";
   }
   if (getRealTime() - $np::askedAt < 2000)
      return "wait";
   if ($np::phase == 1)
   {
      if (npTilt() >= $np::tiltFirst && $np::tries < 3)
      {
         $np::tries++;
         $np::asked = "";
         return "hold Next 1";
      }
      $np::tiltFlat = npTilt();
      $np::phase = 2;
      $np::asked = "";
      npShot("newUserFlat");
      return "wait";
   }
   // To the end of its travel: a view stopped a few degrees short shows
   // the start room's door under the panel.
   if (npTilt() < 89.5 && $np::tries < 8)
   {
      $np::tries++;
      $np::asked = "";
      return "hold Prior 1";
   }
   if ($np::phase == 2)
   {
      npSay("tilt " @ mRound($np::tiltFirst) SPC mRound($np::tiltFlat) SPC mRound(npTilt()));
      npShot("newUserSteep");
      $np::phase = 3;
      $np::asked = "";
      return "wait";
   }
   // The wheel rolled away brings the view nearer, a notch a step; rolled
   // back it goes farther again.
   %view = npCentre(PlayGui);
   if ($np::phase == 3)
   {
      $np::zoomFirst = LocalClient.getControlObject().getDistToGround();
      $np::phase = 4;
      return "wheel " @ %view @ " up 3";
   }
   if ($np::phase == 4)
   {
      $np::zoomNear = LocalClient.getControlObject().getDistToGround();
      $np::phase = 5;
      $np::asked = "";
      return "wheel " @ %view @ " down 3";
   }
   // A key tapped shorter than a tick still moves the view.
   if ($np::phase == 5)
   {
      $np::zoomBack = LocalClient.getControlObject().getDistToGround();
      $np::tapFrom = LocalClient.getControlObject().getCameraPosition();
      $np::phase = 6;
      return "hold Left 0.012";
   }
   npSay("zoom " @ mRound($np::zoomFirst * 10) SPC mRound($np::zoomNear * 10) SPC mRound($np::zoomBack * 10)
         @ " tap " @ $np::tapFrom @ " to " @ LocalClient.getControlObject().getCameraPosition());
   return "next";
}

// Into the guard room by a right click on its floor past the open door:
// its bandits wake as the leader steps in.
function npStep_guardRoom()
{
   if (isInCombat())
   {
      npSay("guard room at " @ npHeroTile() @ " clicks " @ ($np::tries + 1));
      $np::fightTurns = 0;
      $np::dryTurns = 0;
      $np::blowsLastTurn = $np::blows;
      return "next";
   }
   if (!npHeroStill())
      return "wait";
   return npWalkTo(19, 18);
}

// A member's name as its party button shows it.
function npMemberName(%id)
{
   %button = npMemberButton(%id);
   return %button $= "" ? "" : %button.getText();
}

// A member's party button, "" when there is none.
function npMemberButton(%id)
{
   %members = getPcPartyCharIDs();
   for (%i = 0; %i < getWordCount(%members); %i++)
      if (getWord(%members, %i) == %id && isObject("PG_btn_ally" @ %i))
         return "PG_btn_ally" @ %i;
   return "";
}

// The tiles the placement before the fight lets a member take, as the
// screen shows them: where each lies in the view ("x y" beside the tile)
// and whether the grid marks it. The guard room's own tiles and the
// doorway and hall tiles before it are marked where nobody stands; the
// rest of the hall is not. The hall's tiles by the room lie under the
// tops of its walls in a view from above: the doorway, the room's free
// tiles and the hall's row beyond are the ones looked at.
function npPlacementMarks()
{
   %marked = "19 17" TAB "17 18" TAB "18 18" TAB "19 18" TAB "20 18" TAB "17 19" TAB "18 19" TAB "19 19" TAB "20 19";
   %unmarked = "18 15" TAB "19 15" TAB "20 15" TAB "17 15" TAB "19 14";
   for (%k = 0; %k < 2; %k++)
   {
      %tiles = %k == 0 ? %marked : %unmarked;
      for (%i = 0; %i < getFieldCount(%tiles); %i++)
      {
         %tile = getField(%tiles, %i);
         %aim = npTileAim(getWord(%tile, 0), getWord(%tile, 1));
         if (%aim !$= "" && !npTileTaken(getWord(%tile, 0), getWord(%tile, 1)))
            npSay("placement mark " @ %tile @ " at " @ %aim @ " marked " @ (%k == 0));
      }
   }
}

// The placement by hand, a phase a look: the marks seen, Wenna taken in
// hand by her party button, a right click on an unmarked hall tile (the
// text box says why no one moves) and one on the doorway (she stands
// there), the leader taken in hand again by a click on him. "" once done.
function npPlacementStep()
{
   %archer = 104;
   switch ($np::placePhase)
   {
      case 0:
         if (!npViewStill() || getRealTime() - $np::askedAt < 1000)
            return "wait";
         npPlacementMarks();
         npShot("newUserPlacement");
         $np::placePhase = 1;
         return "wait";
      case 1:
         if (npHero() == %archer)
         {
            npSay("placement took " @ %archer @ " by " @ $np::asked);
            $np::placePhase = 2;
            return "wait";
         }
         if (getRealTime() - $np::askedAt < 1000)
            return "wait";
         if ($np::tries++ > 12)
         {
            npSay("placement took none in hand");
            $np::placePhase = 4;
            return "wait";
         }
         %button = npMemberButton(%archer);
         return %button $= "" ? "wait" : npClick(%button);
      case 2:
         if ($np::placementRefused !$= "")
         {
            npSay("placement told " @ $np::placementRefused);
            $np::placePhase = 3;
            return "wait";
         }
         if (npHero() != %archer)
         {
            $np::placePhase = 1;
            return "wait";
         }
         if (!npViewStill())
            return "wait";
         // Out of sight, the unmarked tile is not tried.
         %aim = npTileAim(17, 16);
         if (%aim $= "" || $np::placeTries++ > 12)
         {
            npSay("placement told none: 17 16 at " @ %aim);
            $np::placePhase = 3;
            return "wait";
         }
         return "rclick " @ %aim;
      case 3:
         if (npCharTile(%archer) $= "19 17" || $np::placeTries > 30)
         {
            npSay("placed " @ %archer @ " at " @ npCharTile(%archer));
            $np::placePhase = 4;
            return "wait";
         }
         if (npHero() != %archer)
         {
            $np::placePhase = 1;
            return "wait";
         }
         if (!npViewStill())
            return "wait";
         %aim = npTileAim(19, 17);
         $np::placeTries++;
         if (%aim $= "")
            return "wait";
         return "rclick " @ %aim;
      case 4:
         if (npHero() == getPcCharID() || $np::placeTries > 60)
         {
            npSay("placement done " @ npFightReport());
            $np::placePhase = 5;
            return "";
         }
         if (getRealTime() - $np::askedAt < 1000)
            return "wait";
         $np::tries++;
         $np::placeTries++;
         %aim = npCharAim(getPcCharID());
         return %aim $= "" ? "wait" : "click " @ %aim;
   }
   return "";
}

// Whether a text names a member's turn.
function npMembersTurn(%text)
{
   foreach$ (%id in getPcPartyCharIDs())
      if (%text $= strreplace($msg_turn_of, "<name>", npMemberName(%id)))
         return true;
   return false;
}

// The in-game menu's hold on a bandit's turn, a phase a look; "" when there
// is nothing to do for it.
function npMenuHold()
{
   switch ($np::menuHoldPhase)
   {
      case 0:
         if ($np::fightTries > 0 || $np::fightTurns < 3 || !PG_TurnText.isVisible()
             || npMembersTurn(PG_TurnText.text))
            return "";
         $np::menuHoldPhase = 1;
         $np::menuHoldFrom = getRealTime();
         return "key Escape";
      case 1:
         if (!(apmsGetWindowState("MainMenuGui") && MainMenuGui.isAwake() && MM_resume.isVisible()))
         {
            if (getRealTime() - $np::menuHoldFrom > 8000)
            {
               npSay("pause held none: the menu did not open");
               $np::menuHoldPhase = 4;
               return "";
            }
            return "wait";
         }
         $np::menuHoldPhase = 2;
         $np::menuHoldSince = getRealTime();
         $np::menuHold = PG_TurnText.text TAB npFightReport();
         return "wait";
      case 2:
         if (getRealTime() - $np::menuHoldSince < 3000)
            return "wait";
         %now = PG_TurnText.text TAB npFightReport();
         npSay("pause held " @ (%now $= $np::menuHold) @ " over " @ getField($np::menuHold, 0) @ " | "
               @ getField($np::menuHold, 1) @ " | " @ getField(%now, 1));
         $np::menuHoldPhase = 3;
         return npClick(MM_resume);
      case 3:
         if (apmsGetWindowState("MainMenuGui") && MainMenuGui.isAwake())
            return getRealTime() - $np::askedAt < 3000 ? "wait" : npClick(MM_resume);
         $np::menuHoldPhase = 4;
         return "";
   }
   return "";
}

// The bandits still standing.
function npFoes()
{
   %foes = "";
   foreach$ (%id in "106 107 108 111")
      if (isAlive(%id))
         %foes = %foes SPC %id;
   return trim(%foes);
}

// The number of straight steps between two tiles: a blade reaches only
// the four tiles beside its fighter, not the corners.
function npSteps(%a, %b)
{
   return mAbs(getWord(%a, 0) - getWord(%b, 0)) + mAbs(getWord(%a, 1) - getWord(%b, 1));
}

// The bandits in the order they are struck, as the queue's cards show them:
// the archer first, whose arrows reach every member the room leaves in his
// sight, then the ghouls at the leader's side (each blow there is one fewer
// at him), then the rest; the fewest hit points first among each.
function npFoeOrder()
{
   %sorted = "";
   foreach$ (%foe in "106 107 108")
   {
      if (!isAlive(%foe))
         continue;
      %points = dlgGetCharacterHP(%foe);
      %placed = "";
      %done = false;
      foreach$ (%other in %sorted)
      {
         if (!%done && %points < dlgGetCharacterHP(%other))
         {
            %placed = %placed SPC %foe;
            %done = true;
         }
         %placed = %placed SPC %other;
      }
      if (!%done)
         %placed = %placed SPC %foe;
      %sorted = trim(%placed);
   }
   %pc = getPcCharID();
   %leader = isAlive(%pc) ? npCharTile(%pc) : "";
   %beside = "";
   %rest = "";
   foreach$ (%foe in %sorted)
   {
      if (%leader !$= "" && npSteps(%leader, npCharTile(%foe)) == 1)
         %beside = %beside SPC %foe;
      else
         %rest = %rest SPC %foe;
   }
   return trim((isAlive(111) ? "111" : "") SPC trim(%beside) SPC trim(%rest));
}

// Whether the leader stands on the line from the archer to the bandit: an
// arrow the bandit dodges flies on, and the one standing behind is rolled
// against.
function npLeaderInTheWay(%member, %foe)
{
   if (%member == getPcCharID())
      return false;
   return npLeaderInTheWayFrom(npCharTile(%member), %foe);
}

// The same from a tile the archer would shoot from.
function npLeaderInTheWayFrom(%from, %foe)
{
   %pc = getPcCharID();
   if (!isAlive(%pc) || npHero() == %pc)
      return false;
   %to = npCharTile(%foe);
   %at = npCharTile(%pc);
   %dx = getWord(%to, 0) - getWord(%from, 0);
   %dy = getWord(%to, 1) - getWord(%from, 1);
   %ax = getWord(%at, 0) - getWord(%from, 0);
   %ay = getWord(%at, 1) - getWord(%from, 1);
   %length = %dx * %dx + %dy * %dy;
   if (%length == 0)
      return false;
   %along = (%ax * %dx + %ay * %dy) / %length;
   %off = mAbs(%ax * %dy - %ay * %dx) / mSqrt(%length);
   return %along > 0 && %along < 1 && %off < 0.75;
}

// Whether the line from one tile to another passes clear of every body
// standing between, as a player sees it on the screen: a body's arms and
// gear reach across most of its tile, so a line passing within two thirds
// of a tile of its middle meets it and the game answers "No line of fire"
// (one that only grazes a corner of the tile may meet it too, as the body
// stands turned). The shooter and the target do not count.
function npLineClear(%from, %to, %shooter, %target)
{
   %dx = getWord(%to, 0) - getWord(%from, 0);
   %dy = getWord(%to, 1) - getWord(%from, 1);
   %length = %dx * %dx + %dy * %dy;
   if (%length == 0)
      return false;
   foreach$ (%id in getPcPartyCharIDs() SPC "106 107 108 111")
   {
      if (%id == %shooter || %id == %target || !isAlive(%id))
         continue;
      %at = npCharTile(%id);
      %ax = getWord(%at, 0) - getWord(%from, 0);
      %ay = getWord(%at, 1) - getWord(%from, 1);
      %along = (%ax * %dx + %ay * %dy) / %length;
      %off = mAbs(%ax * %dy - %ay * %dx) / mSqrt(%length);
      if (%along > 0 && %along < 1 && %off < 0.65)
         return false;
   }
   return true;
}

// Whether the fighter tries a blow at the bandit: a blade only at one
// beside it, a bow at one two steps off or more whose line no body stands
// in and the leader does not stand in front of.
function npMayStrike(%foe, %bow)
{
   if (%bow $= "")
      return npSteps(npHeroTile(), npCharTile(%foe)) == 1;
   return npSteps(npHeroTile(), npCharTile(%foe)) >= 2 && !npLeaderInTheWay(npHero(), %foe)
          && npLineClear(npHeroTile(), npCharTile(%foe), npHero(), %foe)
          && !npMemberPast(npHeroTile(), npCharTile(%foe));
}

// Whether a member of the party stands on the arrow's line past the
// bandit, where a miss flies on: the hover warns of it, and the bow holds
// its shot.
function npMemberPast(%from, %to)
{
   %dx = getWord(%to, 0) - getWord(%from, 0);
   %dy = getWord(%to, 1) - getWord(%from, 1);
   %length = %dx * %dx + %dy * %dy;
   if (%length == 0)
      return false;
   foreach$ (%id in getPcPartyCharIDs())
   {
      if (%id == npHero() || !isAlive(%id))
         continue;
      %at = npCharTile(%id);
      %ax = getWord(%at, 0) - getWord(%from, 0);
      %ay = getWord(%at, 1) - getWord(%from, 1);
      %along = (%ax * %dx + %ay * %dy) / %length;
      %off = mAbs(%ax * %dy - %ay * %dx) / mSqrt(%length);
      if (%along > 1 && %along * mSqrt(%length) < 9 && %off < 0.65)
         return true;
   }
   return false;
}

// The tile of the stairs down out of the crypt, at the guard room's east
// end: a fighter who steps onto it leaves the crypt and the fight.
function npWayOut()
{
   %tile = worldToGridCoord(VectorAdd(CryptStairs.getPosition(), "0.5 0.5 0"));
   return getWord(%tile, 0) SPC getWord(%tile, 1);
}

// The guard room's doorway, the door's own tile "x y": a fighter standing
// in it is reached by one blade at a time, from the tile below it, and the
// walls beside it stand in the line of an archer in the room's east end.
function npDoorway()
{
   %tile = worldToGridCoord(CryptGuardDoor.getPosition());
   return getWord(%tile, 0) SPC getWord(%tile, 1);
}

// Whether a bandit's blade stands beside the tile, where it strikes.
function npBladeBeside(%tile)
{
   foreach$ (%ghoul in "106 107 108")
      if (isAlive(%ghoul) && npSteps(%tile, npCharTile(%ghoul)) == 1)
         return true;
   return false;
}

// The free tiles of the controlled character's room within a reach of a
// tile, the tile itself left out, each "x y" a field: no body on it, its
// floor passable, and never the way out.
function npFreeTilesNear(%tile, %reach)
{
   %room = npRoomOf(npHeroTile());
   %tiles = "";
   for (%dx = -%reach; %dx <= %reach; %dx++)
      for (%dy = -%reach; %dy <= %reach; %dy++)
      {
         %x = getWord(%tile, 0) + %dx;
         %y = getWord(%tile, 1) + %dy;
         if ((%dx == 0 && %dy == 0) || %x < 0 || %y < 0 || npTileTaken(%x, %y)
             || npRoomOf(%x SPC %y) !$= %room || !getPassability(%x, %y, npHeroFloor())
             || (%x SPC %y) $= npWayOut())
            continue;
         %tiles = %tiles $= "" ? %x SPC %y : %tiles TAB %x SPC %y;
      }
   return %tiles;
}

// Of tiles, one a field, the one nearest to another; "" for none.
function npNearestTile(%tiles, %from)
{
   %best = "";
   %bestDistance = 1000;
   for (%i = 0; %i < getFieldCount(%tiles); %i++)
   {
      %distance = npTileDistance(getField(%tiles, %i), %from);
      if (%distance < %bestDistance)
      {
         %best = getField(%tiles, %i);
         %bestDistance = %distance;
      }
   }
   return %best;
}

// The free tile beside a tile (one of the four a blade reaches from) that
// lies nearest to another, "" for none.
function npFreeBeside(%tile, %from)
{
   if (%tile $= "")
      return "";
   %near = npFreeTilesNear(%tile, 1);
   %tiles = "";
   for (%i = 0; %i < getFieldCount(%near); %i++)
      if (npSteps(getField(%near, %i), %tile) == 1)
         %tiles = %tiles $= "" ? getField(%near, %i) : %tiles TAB getField(%near, %i);
   return npNearestTile(%tiles, %from);
}

// A free tile of the archer's room two steps or more from a bandit's tile
// and beside no bandit, where a bow shoots from (next to a bandit it is too
// close to shoot), with a clear line to the bandit that the leader does not
// stand in, the one nearest to another tile; "" for none. A bandit in a
// doorway is shot at from the tiles in line with it, through the door.
function npFreeForBow(%foe, %from)
{
   %tile = npCharTile(%foe);
   if (%tile $= "")
      return "";
   %near = npFreeTilesNear(%tile, 4);
   %tiles = "";
   for (%i = 0; %i < getFieldCount(%near); %i++)
   {
      %at = getField(%near, %i);
      if (npSteps(%at, %tile) < 2 || !npLineClear(%at, %tile, npHero(), %foe) || npLeaderInTheWayFrom(%at, %foe)
          || (npRoomOf(%tile) !$= npRoomOf(%at) && getWord(%at, 0) != getWord(%tile, 0)
              && getWord(%at, 1) != getWord(%tile, 1)))
         continue;
      %crowded = false;
      foreach$ (%other in npFoes())
         if (npSteps(%at, npCharTile(%other)) <= 1)
            %crowded = true;
      if (!%crowded)
         %tiles = %tiles $= "" ? %at : %tiles TAB %at;
   }
   return npNearestTile(%tiles, %from);
}

// The hand slot of the controlled character's bow, "" for none.
function npBowHand()
{
   if (fileBase(right_hand_image.bitmap) $= "bow")
      return right_hand_image;
   if (fileBase(left_hand_image.bitmap) $= "bow")
      return left_hand_image;
   return "";
}

// The entry of the hand slot's menu that loads the weapon.
function npReloadEntry()
{
   for (%n = 1; %n <= 22; %n++)
      if (("RM_item" @ %n).isVisible() && strstr(("RM_item" @ %n).getText(), $usage_string_reload) >= 0)
         return "RM_item" @ %n;
   return "";
}

// The rows the text box has taken since the last look, each told in the
// log: what the player reads of each blow, each miss and each refusal. A
// row saying the action points do not reach ends the fighter's turn; one
// saying the bow is empty has it loaded; one refusing a blow (out of reach,
// too close to shoot, no line of fire) answers the click last asked.
function npReadTextBox()
{
   // A game loaded (the quick save) starts its text box anew.
   if (PG_TextBox.lines < $np::rowsRead)
      $np::rowsRead = 0;
   %new = PG_TextBox.lines - $np::rowsRead;
   $np::rowsRead = PG_TextBox.lines;
   %new = getMin(getMax(%new, 0), PG_TextBox.rowCount());
   for (%row = PG_TextBox.rowCount() - %new; %row < PG_TextBox.rowCount(); %row++)
   {
      // A message too long for a row goes on in rows begun with blanks.
      %text = PG_TextBox.getRowText(%row);
      while (%row + 1 < PG_TextBox.rowCount() && getSubStr(PG_TextBox.getRowText(%row + 1), 0, 3) $= "   ")
      {
         %row++;
         $np::wrappedRows++;
         %text = %text SPC trim(PG_TextBox.getRowText(%row));
      }
      npSay("told " @ %text);
      // A bow's shot that landed: a hit told on the archer's own turn, by
      // the archer (the bandits' answers name the bandit first).
      if ($np::shooting && strstr(%text, " hits ") >= 0 && strstr(%text, " damage") >= 0
          && strstr(%text, " - Crypt ") != 0)
         $np::bowHits++;
      if (strstr(%text, $crypt_guard_room_clear) >= 0)
         $np::roomClear = 1;
      if (strstr(%text, $msg_combat_over) >= 0)
         $np::fightOverTold = 1;
      if (strstr(%text, $msg_placement_not_here) >= 0)
         $np::placementRefused = %text;
      if (strstr(%text, $msg_no_ap) >= 0)
         $np::outOfPoints = 1;
      else if (strstr(%text, $msg_no_ammo) >= 0)
         $np::emptyBow = 1;
      else if (strstr(%text, $msg_out_of_reach) >= 0 || strstr(%text, $msg_too_close) >= 0
               || strstr(%text, $msg_no_line_of_fire) >= 0)
      {
         $np::refusedSeq = $np::seq;
         if ($np::shooting && strstr(%text, $msg_no_line_of_fire) >= 0)
            $np::noLine++;
      }
   }
}

// Where each fighter stands, with the bandits' places and hit points.
function npFightReport()
{
   %text = "";
   foreach$ (%id in getPcPartyCharIDs() SPC "106 107 108 111")
      if (isAlive(%id))
         %text = %text SPC %id @ "@" @ strreplace(npCharTile(%id), " ", ",") @ ":" @ dlgGetCharacterHP(%id);
   return trim(%text);
}

// The lines beside the pointer resting on a bandit in reach, and none with
// the pointer on the panel: a screenshot of each, with where the pointer
// rested and the combat breakdown's box. "" once both are taken.
function npHoverLook(%aim)
{
   if ($np::hoverDone || $np::fightTries > 0)
      return "";
   if ($np::hoverPhase $= "")
      $np::hoverPhase = 0;
   if (getRealTime() - $np::askedAt < 1500 && $np::hoverPhase > 0)
      return "wait";
   switch ($np::hoverPhase)
   {
      case 0:
         $np::hoverPhase = 1;
         $np::hoverAim = %aim;
         return "move " @ %aim;
      case 1:
         $np::hoverPhase = 2;
         npSay("foe hover at " @ $np::hoverAim);
         npRect("combatHint", PG_CombatHint);
         npSay("combat hint shown " @ PG_CombatHint.isVisible());
         // Whose figures the box shows, and its Defence, which the
         // inventory's sheet below gives too.
         npSay("combat box name " @ PG_combatHint_name.text @ " defence "
               @ PG_combatHint_defence_rating.text @ " of " @ npMemberName(npHero()));
         npShot("newUserFoeHover");
         return "wait";
      case 2:
         $np::hoverPhase = 3;
         return "move " @ npCentre(PG_portrait);
      case 3:
         $np::hoverPhase = 4;
         npShot("newUserNoHover");
         return "wait";
      // The inventory in the fight: the actions waiting for their points
      // beside its values.
      case 4:
         $np::hoverPhase = 5;
         return "key i";
      case 5:
         if (!npScreenOpen("InventoryScreen") || !InventoryScreen.isAwake())
            return getRealTime() - $np::askedAt < 6000 ? "wait" : "key i";
         $np::hoverPhase = 6;
         foreach$ (%control in "IS_charAP IS_inv_actions IS_button_Apply IS_button_Reset")
            npSay("fight inventory " @ %control SPC %control.isVisible() SPC %control.getGlobalPosition() SPC %control.getExtent());
         foreach$ (%control in "IS_label_armor_DR IS_armor_DR IS_label_HP IS_HP IS_label_speed IS_speed IS_label_weight IS_weight")
            npSay("fight inventory value " @ %control SPC %control.getGlobalPosition() SPC %control.getExtent());
         npSay("sheet defence " @ IS_defense.text @ " of " @ npMemberName(npHero()));
         npShot("newUserFightInventory");
         return "wait";
      case 6:
         $np::hoverPhase = 7;
         return "key i";
      default:
         if (npScreenOpen("InventoryScreen"))
            return getRealTime() - $np::askedAt < 6000 ? "wait" : "key i";
         $np::hoverDone = 1;
         // The blows' tries count from here.
         $np::turnSeq = $np::seq;
         return "wait";
   }
}

// Each bow of the party loaded from its hand slot's menu before the guard
// room's door, as a player readies the party for a fight: a shot then
// costs no loading. Each member is taken in hand by its party button; the
// leader's button takes the leader back.
function npStep_loadBows()
{
   %members = getPcPartyCharIDs();
   %count = getWordCount(%members);
   if ($np::phase >= %count)
   {
      if (npHero() == getPcCharID())
      {
         npSay("bows loaded " @ trim($np::bowsLoaded));
         return "next";
      }
      return npClick(PG_btn_ally0);
   }
   // A click's menu or button answers a moment after it.
   if (strstr($np::asked, "click ") == 0 && getRealTime() - $np::askedAt < 1000)
      return "wait";
   if (npScreenOpen("RightclickMenu"))
   {
      %entry = npReloadEntry();
      if (%entry !$= "")
      {
         $np::tries = 0;
         $np::bowsLoaded = $np::bowsLoaded SPC npHero() @ ":" @ %entry.getText();
         $np::phase++;
         return npClick(%entry);
      }
      return "key Escape";
   }
   %button = "PG_btn_ally" @ $np::phase;
   if (npHero() != getWord(%members, $np::phase))
      return isObject(%button) && %button.isVisible() ? npClick(%button) : "wait";
   if (getRealTime() - $np::askedAt < 800)
      return "wait";
   // A member without a bow, or whose bow's menu did not open after a few
   // presses, is passed over.
   %bow = npBowHand();
   if (%bow $= "" || $np::tries >= 2)
   {
      $np::phase++;
      $np::tries = 0;
      return "wait";
   }
   $np::menuAsked = $np::seq + (("rclick " @ npCentre(%bow)) $= $np::asked ? 0 : 1);
   return "rclick " @ npCentre(%bow);
}

// The fight, won by clicking attacks and ending turns, as a careful player
// fights it: on the turn of each member (its party button and the panel's
// action points show it) the member clicks the bandits in the order they
// are struck, while its action points last; a bow holds its shot at a
// bandit whose line passes the leader, and an empty bow is loaded from its
// hand slot's menu, twice a turn at most; a member no bandit is in reach of
// walks up to the first of them once, by a right click on a free tile
// beside it (a bow to one two or three tiles off), but the leader, whose
// fall ends the game, walks into no blade's reach and waits for the blades
// to come to its side; then the combat button ends the turn. A click that the text
// box refuses (the bandit out of reach, too close to shoot, out of the line
// of fire) passes to the next bandit at once; one that brings neither a
// blow nor a refusal is tried twice, then the next bandit. A fallen leader
// would end the game: the quick load key takes the party back before the
// door, and the fight is fought again, a few times at most.
function npStep_fight()
{
   npReadTextBox();
   %pc = getPcCharID();
   if ($np::quickLoading)
   {
      // The keys of play answer after the load: Escape opens the in-game
      // menu (over the play view, which sleeps under it), and Resume goes
      // back to the game.
      if (apmsGetWindowState("MainMenuGui") && MainMenuGui.isAwake() && MM_resume.isVisible())
      {
         $np::escapeAfterLoad = 2;
         return npClick(MM_resume);
      }
      if (isInCombat() || !isAlive(%pc) || !npLevelShown() || npHeroAim() $= "" || !npHeroStill())
      {
         if (getRealTime() - $np::askedAt > 20000 && isInCombat())
            return "key F9";
         return "wait";
      }
      if ($np::escapeAfterLoad != 2)
      {
         $np::escapeAfterLoad = 1;
         return "key Escape";
      }
      $np::quickLoading = 0;
      $np::escapeAfterLoad = 0;
      npSay("loaded again before the guard room, try " @ ($np::fightTries + 1) @ ", the in-game menu by Escape");
      return "again";
   }
   // Three rounds of turns without a blow: the party stands where no one
   // can strike (archers too close, blades with no free tile beside a
   // bandit). A player loads and fights again, as after a fallen leader.
   // A stalled fight never ends, so it is loaded again even late in the
   // run; a fallen leader only while a new fight has the time to finish.
   %stalled = $np::dryTurns >= 12;
   if (%pc >= 0 && (!isAlive(%pc) || %stalled) && $np::fightTries + 1 < $np::fightTriesAllowed
       && (%stalled || getRealTime() - $np::runStart < $np::retryBefore))
   {
      $np::fightTries++;
      npSay("fight lost " @ $np::fightTries @ " turns " @ $np::fightTurns @ " blows " @ $np::blows
            @ " " @ npFightReport() @ (%stalled ? ", no blow for " @ $np::dryTurns @ " turns" : ", leader fallen")
            @ ", bow shots " @ ($np::shots + 0) @ " landed " @ ($np::bowHits + 0) @ " no line " @ ($np::noLine + 0)
            @ ": quick load");
      // The bows' shots are told for the fight that is won.
      $np::shots = 0;
      $np::bowHits = 0;
      $np::noLine = 0;
      $np::quickLoading = 1;
      return "key F9";
   }
   // A fight left by the stairs out ends with their message.
   if (!isInCombat() || $Game::over || (isObject(MessageBoxOKDlg) && MessageBoxOKDlg.isAwake()))
   {
      npSay("text box rows wrapped " @ ($np::wrappedRows + 0));
      npSay("bow shots " @ ($np::shots + 0) @ " landed " @ ($np::bowHits + 0) @ " no line "
            @ ($np::noLine + 0));
      npSay("fight won " @ (npFoes() $= "" && isAlive(%pc)) @ " turns " @ $np::fightTurns @ " blows " @ $np::blows
            @ " hp " @ dlgGetCharacterHP(1) @ " tries " @ ($np::fightTries + 1) @ " " @ npFightReport());
      npSay("fight end told clear " @ ($np::roomClear + 0) @ " over " @ ($np::fightOverTold + 0));
      return "next";
   }
   if ($np::fightShot $= "" && getWordCount(npFoes()) == 4)
   {
      $np::fightShot = 1;
      npRect("queue", PG_CombatQueue);
      npShot("newUserFight");
      return "wait";
   }
   // Once, the in-game menu opened by Escape as a bandit's turn begins: the
   // fight waits under it (nobody moves, nobody is struck, the turn stays
   // the bandit's), and Resume brings it back.
   %held = npMenuHold();
   if (%held !$= "")
      return %held;
   // An Escape that came after the menu it was meant for had closed opens
   // the in-game menu: back to the fight.
   if (apmsGetWindowState("MainMenuGui") && MainMenuGui.isAwake() && MM_resume.isVisible())
      return npClick(MM_resume);
   // Before the first blow the party is placed by the tiles the grid
   // marks: the archer Wenna out of the blades' reach in the doorway, a
   // tile the grid leaves unmarked tried first; then the combat button
   // starts the fight.
   if (PG_PlacementText.isVisible())
   {
      if (!$np::placed)
      {
         $np::placed = 1;
         $np::placePhase = 0;
         $np::placeTries = 0;
         $np::placementRefused = "";
         npSay("placement " @ npFightReport());
      }
      %placing = npPlacementStep();
      if (%placing !$= "")
         return %placing;
      return npClick(PG_btn_endTurn);
   }
   %hero = npHero();
   // The turn shown on the panel: its action points.
   %ap = getWord(strreplace(AP.text, "/", " "), 0);
   if (%hero !$= $np::turnOf || %ap > $np::turnAp)
   {
      $np::turnOf = %hero;
      $np::fightTurns++;
      if ($np::blows != $np::blowsLastTurn)
         $np::dryTurns = 0;
      else
         $np::dryTurns++;
      $np::blowsLastTurn = $np::blows;
      $np::turnSeq = $np::seq;
      $np::asked = "";
      $np::turnSince = getRealTime();
      $np::skipFoes = "";
      $np::foeAsked = "";
      $np::walked = 0;
      $np::reloads = 0;
      $np::outOfPoints = 0;
      $np::emptyBow = 0;
      $np::refusedSeq = "";
      $np::shooting = 0;
      npSay("turn " @ $np::fightTurns @ " of " @ %hero @ " ap " @ %ap @ " " @ npFightReport());
      // Each turn says over the view whose it is, for a moment.
      npSay("turn shown " @ $np::fightTurns @ " " @ PG_TurnText.isVisible() @ " " @ PG_TurnText.text
            @ " | " @ npMemberName(%hero));
      if ($np::fightTurns <= 4 && $np::fightTries == 0)
      {
         npRect("turnText", PG_TurnText);
         npShot("newUserFightTurn" @ $np::fightTurns);
      }
      // Once, Space at once as the member's turn begins, as a press meant
      // for the turn before comes: the member keeps its turn.
      if ($np::fightTurns == 2 && $np::fightTries == 0 && $np::quickPress $= "")
      {
         $np::quickPress = %hero SPC %ap;
         $np::quickPressAt = getRealTime();
         return "key space";
      }
   }
   else if (%ap < $np::turnAp)
   {
      // A blow landed, a step was taken or the bow was loaded: the next
      // action is tried anew.
      if (!$np::reloading && !$np::walking)
         $np::blows++;
      $np::reloading = 0;
      $np::blowAsked = "";
      $np::turnSeq = $np::seq;
      $np::turnSince = getRealTime();
   }
   $np::turnAp = %ap;
   if ($np::quickPress !$= "" && !$np::quickPressTold)
   {
      if (getRealTime() - $np::quickPressAt < 2000)
         return "wait";
      $np::quickPressTold = 1;
      npSay("quick end turn of " @ $np::quickPress @ " then " @ %hero SPC %ap);
   }
   // Once, at the start of a later turn, the party button of another
   // member: the turn stays the member's, and the text box says why.
   if ($np::quickPressTold && $np::fightTries == 0 && $np::partyPress $= ""
       && %ap == getWord(strreplace(AP.text, "/", " "), 1))
   {
      foreach$ (%id in getPcPartyCharIDs())
         if (%id != %hero && %button $= "" && dlgGetCharacterHP(%id) > 0)
            %button = npMemberButton(%id);
      if (%button !$= "" && %button.isVisible())
      {
         $np::partyPress = %hero SPC %button.getText();
         $np::partyPressAt = getRealTime();
         return npClick(%button);
      }
   }
   if ($np::partyPress !$= "" && !$np::partyPressTold)
   {
      if (getRealTime() - $np::partyPressAt < 2000)
         return "wait";
      $np::partyPressTold = 1;
      npSay("party button in the turn of " @ $np::partyPress @ " then " @ %hero);
   }
   if (npScreenOpen("RightclickMenu"))
   {
      // The bow's menu: its loading entry, or none when the pack holds no
      // arrows, and the turn ends.
      %entry = npReloadEntry();
      $np::turnSeq = $np::seq + 1;
      if (%entry $= "" || $np::menuFor !$= "reload")
      {
         $np::menuFor = "";
         if (%entry $= "")
            $np::outOfPoints = 1;
         return "key Escape";
      }
      $np::menuFor = "";
      $np::reloading = 1;
      return npClick(%entry);
   }
   %viewStill = npViewStill();
   if (!npHeroStill() || !%viewStill || getRealTime() - $np::turnSince < 600)
      return "wait";
   $np::walking = 0;
   // A click on a bandit that the text box refused brings no blow, then or
   // on a second try: the next bandit is tried at once.
   if ($np::refusedSeq !$= "" && $np::refusedSeq == $np::seq && $np::foeAsked !$= "")
   {
      $np::skipFoes = $np::skipFoes SPC $np::foeAsked;
      $np::foeAsked = "";
      $np::blowAsked = "";
      $np::refusedSeq = "";
      $np::turnSeq = $np::seq;
   }
   // A blow takes its time on a busy machine: the next input waits for its
   // action points to go, or for the text box's refusal, a while at most.
   if ($np::blowAsked == $np::seq && getRealTime() - $np::askedAt < 7000)
      return "wait";
   // The hand slot's menu takes a moment to open.
   if ($np::menuAsked == $np::seq && getRealTime() - $np::askedAt < 3000)
      return "wait";
   // The view comes round to each fighter at its turn: it is tilted
   // straight down first, so that the near wall hides no one.
   if ($np::tiltHolds[$np::fightTries, $np::fightTurns] < 1 && npTilt() < 89.5)
   {
      $np::tiltHolds[$np::fightTries, $np::fightTurns]++;
      $np::turnSince = getRealTime();
      $np::turnSeq = $np::seq + 1;
      return "hold Prior 1.5";
   }
   if ($np::outOfPoints || %ap < 1)
      return npClick(PG_btn_endTurn);
   %bow = npBowHand();
   if ($np::emptyBow && %bow !$= "")
   {
      $np::emptyBow = 0;
      if ($np::reloads >= 2)
      {
         $np::outOfPoints = 1;
         return npClick(PG_btn_endTurn);
      }
      $np::reloads++;
      $np::menuFor = "reload";
      $np::menuAsked = $np::seq + 1;
      return "rclick " @ npCentre(%bow);
   }
   // The inputs asked since the turn began or the last action took.
   %tries = $np::seq - $np::turnSeq;
   // A bandit clicked twice without a blow is out of reach or out of
   // sight: the next one is tried.
   if (%tries >= 2 && $np::foeAsked !$= "")
   {
      $np::skipFoes = $np::skipFoes SPC $np::foeAsked;
      $np::foeAsked = "";
      $np::turnSeq = $np::seq;
   }
   %order = npFoeOrder();
   // The last bandit is left to the bows until one of their shots lands,
   // four turns at most: the blades end their turns, the leader while no
   // blow can fell it (a blade's one blow a turn; the bandits' archer
   // shoots twice, but not at one beside it, too close to shoot).
   %held = $np::heldFor[$np::fightTries, $np::fightTurns];
   %last = npFoes();
   %safe = %last $= "111" ? npTileDistance(npHeroTile(), npCharTile(111)) <= 1 : dlgGetCharacterHP(%pc) >= 13;
   %holdForBows = $np::bowHits == 0 && getWordCount(%last) == 1 && %bow $= "" && (%hero != %pc || %safe)
                  && (%held || $np::heldTurns[$np::fightTries] < 4);
   if (%holdForBows)
   {
      if (!%held)
      {
         npSay("turn of " @ %hero @ " held for the bows");
         $np::heldTurns[$np::fightTries]++;
      }
      $np::heldFor[$np::fightTries, $np::fightTurns] = 1;
      return npClick(PG_btn_endTurn);
   }
   foreach$ (%foe in %order)
   {
      if (strstr(" " @ $np::skipFoes @ " ", " " @ %foe @ " ") >= 0 || !npMayStrike(%foe, %bow))
         continue;
      %aim = npCharAim(%foe);
      if (%aim $= "")
         continue;
      // Once, before the first blow: the pointer rests on the bandit, its
      // lines beside it, then on the panel, where the view shows none.
      %hover = npHoverLook(%aim);
      if (%hover !$= "")
         return %hover;
      // A second click on the same point waits for its answer too, so that a
      // refusal is never read as the answer to the next bandit's click.
      $np::blowAsked = $np::seq + 1;
      $np::foeAsked = %foe;
      if (%bow !$= "")
      {
         $np::shooting = 1;
         $np::shots++;
      }
      return "click " @ %aim;
   }
   // No bandit in reach: a walk up to the first of them, once a turn.
   %first = getWord(%order, 0);
   // The leader keeps out of the blades' reach: it strikes the ones that
   // come to its side and otherwise waits for them, the turn ended; only
   // the bandits' archer left, it walks up to him too, as beside him it is
   // too close for his shots, unless it is so hurt that his shots on the
   // way would fell it: then it leaves him to the bows.
   %ghouls = isAlive(106) || isAlive(107) || isAlive(108);
   // With no blade beside it and the bandits' archer's line to it open,
   // or the archer left alone, the leader steps back into the doorway, out
   // of his line and of the bows'. There it waits while the bows shoot,
   // four turns at most.
   %door = npDoorway();
   %inDoorway = npHeroTile() $= %door;
   if (%hero == %pc && %inDoorway && !%ghouls && $np::dryTurns < 4)
      $np::walked = 1;
   if (!$np::walked && %hero == %pc && isAlive(111) && !npBladeBeside(npHeroTile())
       && npSteps(npHeroTile(), %door) == 1 && !npTileTaken(getWord(%door, 0), getWord(%door, 1))
       && (!%ghouls || npLineClear(npCharTile(111), npHeroTile(), 111, %pc)))
   {
      $np::walked = 1;
      %aim = npTileAim(getWord(%door, 0), getWord(%door, 1));
      npSay("leader to the doorway " @ %door @ " from the archer's line");
      if (%aim !$= "")
      {
         $np::walking = 1;
         $np::turnSeq = $np::seq + 1;
         return "rclick " @ %aim;
      }
   }
   if (!$np::walked && %first !$= "" && (%hero != %pc || (!%ghouls && dlgGetCharacterHP(%pc) >= 10)))
   {
      $np::walked = 1;
      // A bow walks to a tile with a clear line to the first bandit it
      // finds one for.
      %tile = "";
      if (%bow $= "")
         %tile = npFreeBeside(npCharTile(%first), npHeroTile());
      else
         foreach$ (%foe in %order)
            if (%tile $= "")
            {
               %tile = npFreeForBow(%foe, npHeroTile());
               %first = %foe;
            }
      %aim = %tile $= "" ? "" : npTileAim(getWord(%tile, 0), getWord(%tile, 1));
      npSay("walk of " @ %hero @ " to " @ %tile @ " beside " @ %first);
      if (%aim !$= "")
      {
         $np::walking = 1;
         $np::skipFoes = "";
         $np::foeAsked = "";
         $np::turnSeq = $np::seq + 1;
         return "rclick " @ %aim;
      }
   }
   return npClick(PG_btn_endTurn);
}

// The bodies of the fallen blades no one stands over, each in turn as a
// click on one brings nothing.
function npBodyLooted()
{
   %bodies = "";
   foreach$ (%id in "106 107 108")
   {
      %standing = false;
      foreach$ (%other in getPcPartyCharIDs() SPC "106 107 108 111")
         %standing = %standing || (isAlive(%other) && npCharTile(%other) $= npCharTile(%id));
      if (isObject("sc" @ %id) && !isAlive(%id) && !%standing)
         %bodies = %bodies SPC %id;
   }
   %bodies = trim(%bodies);
   return %bodies $= "" ? "" : getWord(%bodies, mFloor($np::tries / 2) % getWordCount(%bodies));
}

// The loot screen's entries on one side whose picture is the one named.
function npLootEntries(%side, %icon)
{
   %count = 0;
   for (%i = 0; isObject("LS_" @ %side @ "_item_" @ %i); %i++)
      %count += fileBase(("LS_" @ %side @ "_item_" @ %i).bitmap) $= %icon;
   return %count;
}

// A bandit's body searched after the fight: a click on it opens the loot
// screen with what it carried; the first thing it lists is chosen by a
// click and taken by Transfer, and the screen's X closes it. The party's
// list shows the thing taken, and the leader carries one more of it.
function npStep_lootBody()
{
   // A fight lost in its last try leaves no body to search: the run goes on
   // to its end, and the test tells of the lost fight.
   if (!isAlive(getPcCharID()) && !npScreenOpen("LootScreen"))
      return "next";
   if (npScreenOpen("LootScreen") && LootScreen.isAwake())
   {
      if ($np::phase == 0)
      {
         if (!isObject(LS_right_item_0))
            return "wait";
         $np::lootIcon = fileBase(LS_right_item_0.bitmap);
         $np::lootListed = npLootEntries("left", $np::lootIcon);
         // A bandit's axe, or the bow of the archer who fell beside him.
         $np::lootItem = $np::lootIcon $= "bow" ? 2004 : 2003;
         $np::lootCarried = dlgGetItemsCount($np::lootItem, 1);
         $np::lootBodyCount = LS_right_scroll_sizeholder.getCount();
         npRect("bodyLoot", LS_right_item_0);
         npShot("newUserBodyLoot");
         $np::phase = 1;
         return "wait";
      }
      if ($np::phase == 1)
      {
         $np::phase = 2;
         return npClick(LS_right_item_0);
      }
      if ($np::phase == 2)
      {
         if (getRealTime() - $np::askedAt < 500)
            return "wait";
         $np::phase = 3;
         return npClick(LS_button_transfer);
      }
      if ($np::phase == 3)
      {
         if (LS_right_scroll_sizeholder.getCount() >= $np::lootBodyCount)
         {
            // The choice did not take: the entry clicked again.
            if (getRealTime() - $np::askedAt < $np::patience)
               return "wait";
            $np::phase = 1;
            return "wait";
         }
         npSay("body looted " @ $np::lootIcon @ " listed " @ $np::lootListed @ " to "
               @ npLootEntries("left", $np::lootIcon) @ " carried " @ $np::lootCarried @ " to "
               @ dlgGetItemsCount($np::lootItem, 1) @ " body " @ $np::lootBodyCount @ " to "
               @ LS_right_scroll_sizeholder.getCount());
         npShot("newUserBodyLooted");
         $np::phase = 4;
         return "wait";
      }
      return npClick(LS_button_close);
   }
   if ($np::phase >= 4)
      return "next";
   // A click walks the leader up to the body first.
   if (npAwaitClick(3000))
      return "wait";
   // A leader left in the guard room's doorway steps back into the room
   // first: from the doorway its walls hide the bodies.
   %door = npDoorway();
   if (npHeroTile() $= %door)
      return npWalkTo(getWord(%door, 0), getWord(%door, 1) + 1);
   %body = npBodyLooted();
   if (%body $= "")
      return "wait";
   // A wall drawn over the body hides it: the view is centred on the
   // leader anew now and then, which turns it to another sight.
   if ($np::tries % 4 == 3 && $np::centredAt !$= ($np::index SPC $np::tries))
   {
      $np::centredAt = $np::index SPC $np::tries;
      return npCentreView();
   }
   %offsets = "0 0 0.3" TAB "0 0 0.15" TAB "0.3 0 0.2" TAB "-0.3 0 0.2" TAB "0 0.3 0.2" TAB "0 -0.3 0.2";
   %aim = npAim(VectorAdd(("sc" @ %body).getPosition(), getField(%offsets, $np::tries % 6)));
   if (%aim $= "")
      return npCentreView();
   return "click " @ %aim;
}

// The chest in the west room, looted.
function npStep_toChest()
{
   if (npTileDistance(npHeroTile(), "10 17") <= 1)
      return "next";
   if (!npHeroStill())
      return "wait";
   return npGoTo("west", 11, 18);
}

function npChestAim()
{
   return npObjectAim(CryptChest, 0.5);
}

function npStep_chest()
{
   if (npScreenOpen("LootScreen") && LootScreen.isAwake())
   {
      if ($np::phase == 0)
      {
         $np::potions = dlgGetItemsCount(2009, 1);
         npSay("chest lists " @ LS_right_scroll_sizeholder.getCount());
         npShot("newUserChest");
         $np::phase = 1;
         return "wait";
      }
      return "next";
   }
   if (!npHeroStill())
      return "wait";
   %aim = npChestAim();
   if (%aim $= "")
      return npCentreView();
   return "click " @ %aim;
}

function npStep_emptyChest()
{
   if (LS_right_scroll_sizeholder.getCount() == 0 && $np::phase == 0)
   {
      npSay("chest potions " @ (dlgGetItemsCount(2009, 1) - $np::potions));
      $np::phase = 1;
   }
   if ($np::phase == 0)
      return npClick(LS_button_takeAll);
   if (npScreenOpen("LootScreen"))
      return npClick(LS_button_close);
   return "next";
}

// Saved as "demo" from the save screen.
function npStep_save()
{
   if ($np::phase == 0)
   {
      if (npScreenOpen("SaveLoadScreen") && SaveLoadScreen.isAwake())
      {
         $np::phase = 1;
         $np::asked = "";
         return "wait";
      }
      return npClick(PG_btn_menu);
   }
   if ($np::phase == 1)
   {
      if (SL_save_name.isFirstResponder())
      {
         $np::phase = 2;
         return "type demo";
      }
      return npClick(SL_save_name);
   }
   if ($np::phase == 2)
   {
      if (SL_save_name.getText() !$= "demo")
      {
         // Keys a busy machine lost: the field emptied and typed again.
         if (getRealTime() - $np::askedAt < 8000)
            return "wait";
         npSay("save name typed again over \"" @ SL_save_name.getText() @ "\"");
         $np::phase = 1;
         return "key ctrl+a BackSpace";
      }
      $np::savedHp = dlgGetCharacterHP(1);
      $np::savedKey = dlgGetItemsCount(2010, 1);
      $np::phase = 3;
   }
   if (!npScreenOpen("SaveLoadScreen"))
   {
      npSay("saved hp " @ $np::savedHp @ " key " @ $np::savedKey);
      return "next";
   }
   return npClick(SL_button_save);
}

// Escape opens the in-game menu over the game.
function npStep_inGameMenu()
{
   if (apmsGetWindowState("MainMenuGui") && MainMenuGui.isAwake())
   {
      if ($np::phase == 0)
      {
         npRect("resume", MM_resume);
         npRect("quitToTitle", MM_quitToTitle);
         npShot("newUserInGameMenu");
         $np::phase = 1;
         return "wait";
      }
      return "next";
   }
   return "key Escape";
}

function npStep_quitToTitle()
{
   if (MainMenuGui.isAwake() && !$Qel::GameRunning && MM_newGame.isVisible())
      return "next";
   // Quit to title asks first; yes.
   if (isObject(MessageBoxYesNoDlg) && MessageBoxYesNoDlg.isAwake())
      return npClick(MBYN_yes);
   return npClick(MM_quitToTitle);
}

// Load game from the title: the save chosen in the list, then Load.
function npStep_loadFromTitle()
{
   if ($Qel::GameRunning && npLevelShown())
      return "next";
   if (isObject(MessageBoxYesNoDlg) && MessageBoxYesNoDlg.isAwake())
      return npClick(MBYN_yes);
   if (!npScreenOpen("SaveLoadScreen"))
      return MainMenuGui.isAwake() ? npClick(MM_loadGame) : "wait";
   if (SL_save_name.getText() $= "demo")
   {
      if (!$np::saveListShot)
      {
         $np::saveListShot = 1;
         npRect("saveFrame", SL_frame);
         npShot("newUserSaveLoad");
         return "wait";
      }
      return npClick(SL_button_load);
   }
   // Each entry of the list shows its title in the field when chosen: the
   // entries the list shows are tried in turn until it reads "demo".
   if ($np::asked !$= "" && getRealTime() - $np::askedAt < 1500)
      return "wait";
   // The saves of the first game's hero: his group is opened by a click on
   // its caption when a later game's group is the one open.
   for (%g = 0; isObject("SL_rollout_" @ %g); %g++)
   {
      %group = "SL_rollout_" @ %g;
      if (%group.caption $= "Arvid" && !%group.isExpanded())
      {
         %at = %group.getGlobalPosition();
         return "click " @ (getWord(%at, 0) + mFloor(getWord(%group.getExtent(), 0) / 2)) SPC (getWord(%at, 1) + 8);
      }
   }
   %shown = "";
   for (%i = 0; isObject("SL_item_" @ %i); %i++)
   {
      %item = "SL_item_" @ %i;
      %centre = npCentre(%item);
      if (%item.isVisible() && %item.getParent().getParent().isExpanded()
          && npOver(SL_scroll, getWord(%centre, 0), getWord(%centre, 1)))
         %shown = %shown SPC %i;
   }
   %shown = trim(%shown);
   if (%shown $= "")
      return "wait";
   $np::pick++;
   return npClick("SL_item_" @ getWord(%shown, $np::pick % getWordCount(%shown)));
}

function npStep_loaded()
{
   if (!npSettled())
      return "wait";
   if ($np::phase == 1)
   {
      %aim = npHeroAim();
      %hero = npHero();
      npSay("loaded hp " @ (dlgGetCharacterHP(1) == $np::savedHp) @ " key " @ dlgGetItemsCount(2010, 1)
            @ " sword " @ dlgIsEquippedItem(2001, 1) @ " party " @ getWordCount(getPcPartyCharIDs())
            @ " content " @ Canvas.getContent().getName() @ " hero at " @ %aim);
      npShot("newUserLoaded");
      $np::phase = 2;
      return "wait";
   }
   return "next";
}

// The stairs down to the cellar in the start room, clicked by the leader,
// and in the cellar the stairs back up into the west room.
function npHeroHeight()
{
   %unit = "sc" @ npHero();
   return isObject(%unit) ? getWord(%unit.getPosition(), 2) : 0;
}

// Where the leader stands, its height, the level, and how many of the
// party stand on its floor with it.
function npStairsReport()
{
   %with = 0;
   foreach$ (%id in getPcPartyCharIDs())
      if (isObject("sc" @ %id) && mAbs(getWord(("sc" @ %id).getPosition(), 2) - npHeroHeight()) < 1)
         %with++;
   return npHeroTile() @ " height " @ mRound(npHeroHeight()) @ " level " @ fileBase($Server::MissionFile)
          @ " party " @ %with @ " of " @ getWordCount(getPcPartyCharIDs());
}

// The party has come along once all stand still on the leader's floor.
function npPartyArrived()
{
   if (!npHeroStill())
      return false;
   foreach$ (%id in getPcPartyCharIDs())
      if (!isObject("sc" @ %id) || mAbs(getWord(("sc" @ %id).getPosition(), 2) - npHeroHeight()) >= 1)
         return false;
   return true;
}

// Beside the stairs, not on them.
function npStep_toStairsDown()
{
   if (npTileDistance(npHeroTile(), "12 14") == 1)
      return "next";
   if (!npHeroStill())
      return "wait";
   return npGoTo("start", 13, 14);
}

// The steps clicked where they are drawn: the party members who follow the
// leader stand on and around them, and a click there still means the
// stairs.
function npStairsAim(%stairs)
{
   %offsets = "0 0 0" TAB "0.25 0.25 0" TAB "-0.25 -0.25 0" TAB "0.25 -0.25 0" TAB "-0.25 0.25 0";
   %at = VectorAdd(%stairs.getPosition(), "0 0 0.3");
   return npAim(VectorAdd(%at, getField(%offsets, $np::tries % 5)));
}

// Clicks on the stairs until the leader is down; the party with it, the
// view tilted straight down again, as it turned to the leader.
function npStep_stairsDown()
{
   if (npHeroFloor() == 1)
   {
      if (!npPartyArrived())
         return "wait";
      if ($np::phase == 0)
      {
         $np::phase = 1;
         $np::asked = "";
         return "hold Prior 1.5";
      }
      if (getRealTime() - $np::askedAt < 1500)
         return "wait";
      npSay("cellar at " @ npStairsReport() @ " clicks " @ ($np::tries + 1));
      npShot("newUserCellar");
      return "next";
   }
   // The pointer rests on them first: the stairs' cursor and their name.
   if ($np::stairsHover < 2)
   {
      %hover = npStairsHover(CryptCellarStairsDown, "stairs", "newUserStairsHover");
      if ($np::stairsHover == 2)
      {
         npSay("stairs cursor " @ CryptCellarStairsDown.cursor SPC CryptCellarStairsUp.cursor @ " text "
               @ CryptCellarStairsDown.cursorText);
         npRect("textBox", PG_TextBoxScroll);
      }
      return %hover;
   }
   return npStairsClick(CryptCellarStairsDown, 4000);
}

// The pointer brought to rest on a flight's steps, a phase a look
// ($np::stairsHover 0 to 2): then where it rests and how wide the stairs'
// name is written, for the test to find it whole beside the pointer in the
// shot.
function npStairsHover(%stairs, %report, %shot)
{
   %aim = npStairsAim(%stairs);
   if (%aim $= "")
      return npCentreView();
   if ($np::stairsHover == 0)
   {
      $np::stairsHover = 1;
      $np::stairsHoverAt = %aim;
      return "move " @ %aim;
   }
   if (getRealTime() - $np::askedAt < 800)
      return "wait";
   $np::stairsHover = 2;
   npSay(%report @ " hint at " @ $np::stairsHoverAt @ " width " @ PlayGui.profile.getStringWidth(%stairs.cursorText));
   npShot(%shot);
   $np::asked = "";
   return "wait";
}

// A click on the steps of the shape, once the walk a click before has had
// its time.
function npStairsClick(%shape, %ms)
{
   if (!npHeroStill() || ($np::asked !$= "" && getRealTime() - $np::askedAt < %ms))
      return "wait";
   if ($np::asked !$= "")
      $np::tries++;
   $np::asked = "";
   %aim = npStairsAim(%shape);
   if (%aim $= "")
      return npCentreView();
   return "click " @ %aim;
}

// In the cellar, to the stairs in its east room by right clicks, then the
// stairs clicked: up into the west room, the party with the leader.
function npStep_stairsUp()
{
   if (npHeroFloor() == 0)
   {
      if (!npPartyArrived())
         return "wait";
      npSay("back up at " @ npStairsReport());
      npShot("newUserBackUp");
      return "next";
   }
   if (!npHeroStill())
      return "wait";
   if (npTileDistance(npHeroTile(), "20 23") > 1)
      return npWalkTo(19, 23);
   if ($np::asked !$= "" && strstr($np::asked, "click ") == 0 && getRealTime() - $np::askedAt < 4000)
      return "wait";
   %aim = npStairsAim(CryptCellarStairsUp);
   if (%aim $= "")
      return npCentreView();
   return "click " @ %aim;
}

// To the stairs out of the crypt in the guard room's east end, the fight
// won: the leader walks up beside them. A lost fight's game over goes on
// to its box.
function npStep_toStairsOut()
{
   if (!isAlive(getPcCharID()) || $Game::over || (isObject(MessageBoxOKDlg) && MessageBoxOKDlg.isAwake()))
      return "next";
   if (npTileDistance(npHeroTile(), npWayOut()) <= 2 && npHeroStill())
      return "next";
   if (!npHeroStill())
      return "wait";
   return npGoTo("guard", 20, 18);
}

// The stairs found by their name: the pointer rests on their steps, the
// cursor and the name beside it, then a click on them takes the party down
// to the end box.
function npStep_stairsOut()
{
   if (isObject(MessageBoxOKDlg) && MessageBoxOKDlg.isAwake())
      return "next";
   if (!isAlive(getPcCharID()) || $Game::over)
      return "next";
   // A click that met a body beside the stairs opens its loot: closed.
   if (npScreenOpen("LootScreen"))
      return "key Escape";
   if ($np::phase == 0)
   {
      if (!npHeroStill() || !npViewStill())
         return "wait";
      $np::phase = 1;
      $np::stairsHover = 0;
   }
   if ($np::stairsHover < 2)
   {
      %hover = npStairsHover(CryptStairsOut, "stairs out", "newUserStairsOutHover");
      if ($np::stairsHover == 2)
         npSay("stairs out cursor " @ CryptStairsOut.cursor @ " text " @ CryptStairsOut.cursorText);
      return %hover;
   }
   return npStairsClick(CryptStairsOut, 5000);
}

// The end box the stairs bring: its words read and shown, then OK, which
// leads to the title.
function npStep_endBox()
{
   if (!isObject(MessageBoxOKDlg) || !MessageBoxOKDlg.isAwake())
      return "next";
   if ($np::phase == 0)
   {
      npSay("end box " @ MBOK_title.text @ " | " @ MBOK_text.getText());
      npRect("endBox", MBOK_frame);
      npShot("newUserEndBox");
      $np::phase = 1;
      return "wait";
   }
   return npClick(MBOK_ok);
}

// Back to the title from the fight's end: a lost fight's box answered, or
// a won one left by Escape and Quit to title.
function npStep_toTitle()
{
   if (MainMenuGui.isAwake() && !$Qel::GameRunning && MM_newGame.isVisible())
      return "next";
   if (isObject(MessageBoxOKDlg) && MessageBoxOKDlg.isAwake())
   {
      if ($np::phase == 0)
      {
         $np::phase = 1;
         npSay("game over " @ MBOK_title.text);
         npShot("newUserGameOver");
         return "wait";
      }
      return npClick(MBOK_ok);
   }
   if (isObject(MessageBoxYesNoDlg) && MessageBoxYesNoDlg.isAwake())
      return npClick(MBYN_yes);
   if (apmsGetWindowState("MainMenuGui") && MainMenuGui.isAwake() && MM_quitToTitle.isVisible())
      return npClick(MM_quitToTitle);
   if ($Qel::GameRunning && !isInCombat())
      return "key Escape";
   return "wait";
}

function npStep_backAtTitle()
{
   if (MainMenuGui.isAwake() && MM_quit.isVisible() && !$Qel::GameRunning)
   {
      if ($np::phase == 0)
      {
         npShot("newUserBackAtTitle");
         $np::phase = 1;
         return "wait";
      }
      return "next";
   }
   return "wait";
}

// ---- A second game from the title -----------------------------------------------------

// New game again: the creation screen shows nothing of the last one, its
// name field empty.
function npStep_newGameAgain()
{
   if (npScreenOpen("CharCreationScreen") && CharCreationScreen.isAwake())
   {
      npSay("again name [" @ CCS_name.getText() @ "]");
      return "next";
   }
   if (!MainMenuGui.isAwake() || !MM_newGame.isVisible())
      return "wait";
   return npClick(MM_newGame);
}

// Another name typed into the field, and Finish with the points unspent.
function npStep_typedAgain()
{
   if (!npScreenOpen("CharCreationScreen"))
      return "next";
   if (isObject(MessageBoxYesNoDlg) && MessageBoxYesNoDlg.isAwake())
      return npClick(MBYN_yes);
   if (!CCS_name.isFirstResponder() && CCS_name.getText() !$= "Bera")
      return npClick(CCS_name);
   if (CCS_name.getText() !$= "Bera")
   {
      if ($np::asked $= "type Bera" && getRealTime() - $np::askedAt < $np::patience)
         return "wait";
      if (CCS_name.getText() !$= "")
         return "key ctrl+a BackSpace";
      return "type Bera";
   }
   if ($np::phase == 0)
   {
      npSay("again typed " @ CCS_name.getText());
      $np::phase = 1;
   }
   return npClick(CCS_button_finish);
}

// The crypt of the new game: its text box holds only its own start, and the
// view shows nothing of the last game's fight.
function npStep_cryptAgain()
{
   if (!npLevelShown() || fileBase($Server::MissionFile) !$= "crypt" || !$Qel::GameRunning || !npSettled())
      return "wait";
   if ($np::phase == 1)
   {
      %rows = PG_TextBox.rowCount();
      for (%row = 0; %row < %rows; %row++)
         %rows = %rows @ " | " @ PG_TextBox.getRowText(%row);
      npSay("again text " @ %rows);
      npSay("again hero " @ PG_btn_ally0.text);
      npShot("newUserCryptAgain");
      $np::phase = 2;
      return "wait";
   }
   return "next";
}

function npStep_loadedAgain()
{
   if (fileBase($Server::MissionFile) !$= "crypt" || !npSettled())
      return "wait";
   npSay("again loaded " @ PG_btn_ally0.text);
   return "next";
}

// In the loaded game a left click on the hermit opens his dialogue again.
function npStep_talkAgain()
{
   if (npScreenOpen("DialogueScreen") && DS_answ_0.isVisible())
   {
      npSay("again dialogue " @ DS_NPC_Name.text @ ": " @ DS_answ_0.getText());
      npShot("newUserTalkAgain");
      return "next";
   }
   %aim = npCharAim(105);
   if (%aim $= "")
      return npCentreView();
   return "click " @ %aim;
}

// The talk is answered to its end by the first answer's number key.
function npStep_endTalk()
{
   if (!npScreenOpen("DialogueScreen"))
      return "next";
   %text = DS_NPC_Text.getText();
   if (%text !$= $np::dialogueText)
   {
      $np::dialogueText = %text;
      $np::asked = "";
   }
   return "key 1";
}

function npStep_quit()
{
   return npClick(MM_quit);
}

// ---- The pace -------------------------------------------------------------------------

// Looks every 200 ms of the wall clock (the screens hold the world's time):
// a step asks for its input again when it has not shown done a while after.
function npTick()
{
   scheduleRealTime(200, "npTick();");
   if ($np::shotPending !$= "")
   {
      if (fileSize(getUserPath() @ $np::shotPending @ ".png") <= 0)
         return;
      npSay("shot " @ $np::shotPending);
      $np::shotPending = "";
   }
   %step = getWord($np::steps, $np::index);
   if (%step $= "")
      return;
   // A right click that met a door or a body on the way to the floor opens
   // the view's menu: the player closes it and goes on.
   // A click meant for a door that met a body before it opens that one's
   // talk: the player leaves it and goes on.
   %stray = npScreenOpen("GameMenu") && %step !$= "hermitMenu" && %step !$= "closeMenu";
   %stray = %stray || (npScreenOpen("DialogueScreen") && %step !$= "talk" && %step !$= "answers"
                       && %step !$= "talkAgain" && %step !$= "endTalk");
   // An Escape asked again on a busy machine, after the screen it was meant
   // for had closed, opens the in-game menu: a step out in the crypt has
   // no use for it, and the player resumes.
   if (!%stray && apmsGetWindowState("MainMenuGui") && MainMenuGui.isAwake() && MM_resume.isVisible()
       && strstr(" toHermit hermitMenu talk answers toChest chest emptyChest toStairsDown stairsDown stairsUp"
                 @ " toGuardDoor loadBows quickSave guardDoor guardRoom lootBody toStairsOut stairsOut"
                 @ " talkAgain ", " " @ %step @ " ") >= 0)
   {
      if ($np::asked !$= npClick(MM_resume) || getRealTime() - $np::askedAt > $np::patience)
         npInput(npClick(MM_resume));
      return;
   }
   if (%stray)
   {
      // The input that met it counts as tried: the next aims elsewhere.
      if ($np::asked !$= "key Escape")
         $np::tries++;
      if ($np::asked !$= "key Escape" || getRealTime() - $np::askedAt > $np::patience)
         npInput("key Escape");
      return;
   }
   if ($np::stepStart $= "")
      $np::stepStart = getRealTime();
   %want = call("npStep_" @ %step);
   if (%want $= "again")
   {
      // The fight is fought again from the quick save before its door.
      $np::index = 0;
      while (getWord($np::steps, $np::index) !$= "guardDoor")
         $np::index++;
      $np::phase = 0;
      $np::tries = 0;
      $np::asked = "";
      $np::stepStart = getRealTime();
      $np::fightTurns = 0;
      $np::turnOf = "";
      $np::turnAp = 0;
      $np::placed = 0;
      $np::menuFor = "";
      $np::reloading = 0;
      return;
   }
   if (%want $= "next")
   {
      npSay("step " @ %step);
      $np::index++;
      $np::phase = 0;
      $np::tries = 0;
      $np::asked = "";
      $np::stepStart = getRealTime();
      return;
   }
   if (getRealTime() - $np::stepStart > (%step $= "fight" ? 600000 : 240000)
       || getRealTime() - $np::runStart > $np::giveUpAfter)
   {
      npSay("stuck at " @ %step);
      quit();
      return;
   }
   if (%want $= "wait" || %want $= "")
      return;
   if (%want !$= $np::asked)
      npInput(%want);
   else if (getRealTime() - $np::askedAt > $np::patience)
   {
      // Nothing came of it: the same input again, and the next look aims
      // at another point of a body.
      $np::tries++;
      npInput(%want);
   }
}

echo("ready");
npTick();
