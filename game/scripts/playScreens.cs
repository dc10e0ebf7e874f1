// What the play screen's controls and keys ask of the game: the party's
// buttons, the view's context menu and the keys of play.

// The ally buttons show the party's living members in party order.
function playGuiSelectAlly(%index)
{
   %shown = 0;
   foreach$ (%id in getPcPartyCharIDs())
   {
      if (!isObject("sc" @ %id))
         continue;
      if (%shown == %index)
      {
         setControlledChar(%id);
         return;
      }
      %shown++;
   }
}

// Over the view for a moment: whose turn of the fight begins ("Tam's
// turn"), or that the fight is over.
function playGuiShowTurn(%name, %member)
{
   playGuiShowBanner(strreplace($msg_turn_of, "<name>", %name));
}

function playGuiShowBanner(%text)
{
   if (!isObject(PG_TurnText))
      return;
   PG_TurnText.setText(%text);
   PG_TurnText.setVisible(true);
   cancel($playGuiBannerHide);
   $playGuiBannerHide = schedule(1500, 0, playGuiHideBanner);
}

function playGuiHideBanner()
{
   if (isObject(PG_TurnText))
      PG_TurnText.setVisible(false);
}

// The marks of a fight explained beside the view: the tiles under the
// fighters and the grid around the one in control.
function showCombatLegend(%shown)
{
   if (%shown && PG_CombatLegendText.getText() $= "")
      PG_CombatLegendText.setText($combat_legend);
   PG_CombatLegend.setVisible(%shown);
}

// A right click on a unit or a door opens the context menu at the mouse,
// with the entries that fit it: talk to a living stranger, search a body,
// take the lead with another member of the party, open or close a door.
// The click has made the object the target the entries act on.
function PlayGui::OnRightMouseUp(%this, %object, %characterId, %x, %y, %z)
{
   playGuiOpenGameMenu(%object, %characterId);
}

function playGuiOpenGameMenu(%object, %characterId)
{
   if (!isObject(%object) || !isObject(GameMenu) || GameMenu.isAwake() || apmsGetWindowState("GameMenu"))
      return;
   foreach$ (%entry in "GM_talk GM_loot GM_openclose GM_set_PC GM_analyze_AI")
      %entry.setVisible(false);
   if (%characterId >= 0)
   {
      %member = strstr(" " @ getPcPartyCharIDs() @ " ", " " @ %characterId @ " ") >= 0;
      if (!isAlive(%characterId))
         GM_loot.setVisible(true);
      else if (!%member)
         GM_talk.setVisible(true);
      else if (%characterId != getControlledCharID())
         GM_set_PC.setVisible(true);
   }
   else if (%object.isMemberOfClass("MapDoor"))
      GM_openclose.setVisible(true);
   %shown = 0;
   foreach$ (%entry in "GM_talk GM_loot GM_openclose GM_set_PC GM_analyze_AI")
      %shown += %entry.isVisible();
   if (%shown == 0)
      return;
   GameMenu.target = %object;
   GM_list.updateStack();
   %at = Canvas.getRealCursorPos();
   %size = GM_list.getExtent();
   %room = GameMenu.getExtent();
   GM_list.setPosition(mClamp(getWord(%at, 0), 0, getWord(%room, 0) - getWord(%size, 0)),
                       mClamp(getWord(%at, 1), 0, getWord(%room, 1) - getWord(%size, 1)));
   Canvas.pushDialog(GameMenu);
   apmsSetWindowState("GameMenu", true);
   moveMap.pop();
}

// While the menu is open the keys of play are off: Escape closes it.
function GameMenu::onWake(%this)
{
   gameMenuKeys.push();
}

function GameMenu::onSleep(%this)
{
   gameMenuKeys.pop();
}

if (isObject(gameMenuKeys))
   gameMenuKeys.delete();
new ActionMap(gameMenuKeys);
gameMenuKeys.bindCmd(keyboard, "escape", "", "gameMenuChoose(\"none\");");

// An entry of the context menu acts on the object the menu was opened over;
// a click beside the entries only closes the menu.
function gameMenuChoose(%entry)
{
   %target = GameMenu.target;
   switch$ (%entry)
   {
      case "talk":
         apmsTalkToTarget();
      case "loot":
         apmsLoot();
      case "openclose":
         apmsCloseContextMenu();
         if (isObject(%target))
            apmsInteractWith(%target);
      case "set_PC":
         apmsSetPcFromContextMenu();
      case "analyze_AI":
         apmsAnalyzeAI();
      default:
         apmsCloseContextMenu();
   }
   // Every entry leaves the menu closed, also one that found nothing to do.
   if (GameMenu.isAwake())
      apmsCloseContextMenu();
}

// The game's messages go to the play screen's text box, wrapped at its
// width: a message too long for one row goes on in rows of its own, each
// begun with a few blanks. The box counts its rows in "lines" and a long
// run keeps its last 200.
$activeTextBox = "PG_TextBox";
function PG_TextBox::addline(%this, %text)
{
   %count = getWordCount(%text);
   if (%count <= 1 || !PG_TextBox_canMeasure(%this) || PG_TextBox_fits(%text))
      %this.addRow(%this.lines++, %text);
   else
   {
      // The first row keeps the message's own leading blanks (" - "): its
      // words are taken from the first, which a leading blank leaves empty.
      %lead = "";
      for (%at = 0; %at < %count; %at = %end + 1)
      {
         // A word too long for a row is a row of its own.
         %end = %at;
         while (%end + 1 < %count && PG_TextBox_fits(%lead @ getWords(%text, %at, %end + 1)))
            %end++;
         %this.addRow(%this.lines++, %lead @ getWords(%text, %at, %end));
         %lead = "   ";
      }
   }
   while (%this.rowCount() > 200)
      %this.removeRow(0);
   %this.scrollVisible(%this.rowCount() - 1);
}

function PG_TextBox::clearLines(%this)
{
   %this.clear();
   %this.lines = 0;
}

// The hidden text beside the box measures a row: it wraps at the row's
// width, so a text that fits keeps the height of one line. Without it, or
// while the screen sleeps, a message is one row, as it came.
function PG_TextBox_canMeasure(%box)
{
   if (!isObject(PG_TextBoxMeasure) || !PG_TextBoxMeasure.isAwake())
      return false;
   PG_TextBoxMeasure.setExtent(getMax(getWord(%box.getExtent(), 0) - 4, 20), 10);
   PG_TextBoxMeasure.setText("x");
   PG_TextBoxMeasure.forceReflow();
   $PG_TextBox::rowHeight = getWord(PG_TextBoxMeasure.getExtent(), 1);
   return true;
}

function PG_TextBox_fits(%text)
{
   PG_TextBoxMeasure.setText(%text);
   PG_TextBoxMeasure.forceReflow();
   return getWord(PG_TextBoxMeasure.getExtent(), 1) <= $PG_TextBox::rowHeight;
}

// The keys of play: the inventory and the character sheet, quick save and
// load, Escape closing the screens or opening the in-game menu, Space
// starting a fight or, in one, ending the turn, the arrows moving the view,
// Page Up and Page Down tilting it, Q and E turning it and the mouse wheel
// bringing it nearer or farther.
if (isObject(moveMap))
   moveMap.delete();
new ActionMap(moveMap);
moveMap.bindCmd(keyboard, "i", "", "apmsToggleInventory();");
moveMap.bindCmd(keyboard, "c", "", "apmsToggleCharScreen();");
moveMap.bindCmd(keyboard, "f5", "", "apmsQuickSave();");
moveMap.bindCmd(keyboard, "f9", "", "apmsQuickLoad();");
moveMap.bindCmd(keyboard, "escape", "", "playScreenEscape();");
moveMap.bindCmd(keyboard, "space", "", "apmsToggleCombat();");
// The view's keys work while they are held: each sets its move while down.
// The camera reads the moves once a tick, so a tap shorter than a tick
// could come and go between two reads and move nothing: a move released
// before the view has changed stays on until it has, half a second at
// most (a view already at its limit does not change).
$playScreen::tapMs = 500;
function playScreenHold(%move, %value, %held)
{
   cancel($playScreen::release[%move]);
   if (%held)
   {
      $playScreen::pressedAt[%move] = getSimTime();
      $playScreen::pressedView[%move] = playScreenView();
      setVariable(%move, %value);
      return;
   }
   playScreenRelease(%move);
}
function playScreenRelease(%move)
{
   if (playScreenView() $= $playScreen::pressedView[%move]
       && getSimTime() - $playScreen::pressedAt[%move] < $playScreen::tapMs)
      $playScreen::release[%move] = schedule(16, 0, playScreenRelease, %move);
   else
      setVariable(%move, 0);
}
// Where the view is and how it looks, "" without one.
function playScreenView()
{
   %camera = isObject(LocalClient) ? LocalClient.getControlObject() : 0;
   return isObject(%camera) ? %camera.getTransform() : "";
}
// The arrow keys move the view over the level.
function playScreenPanForward(%held) { playScreenHold("$mvForwardAction", 1, %held); }
function playScreenPanBackward(%held) { playScreenHold("$mvBackwardAction", 1, %held); }
function playScreenPanLeft(%held) { playScreenHold("$mvLeftAction", 1, %held); }
function playScreenPanRight(%held) { playScreenHold("$mvRightAction", 1, %held); }
moveMap.bind(keyboard, "up", playScreenPanForward);
moveMap.bind(keyboard, "down", playScreenPanBackward);
moveMap.bind(keyboard, "left", playScreenPanLeft);
moveMap.bind(keyboard, "right", playScreenPanRight);
// Page Up tilts the view toward looking straight down and Page Down back
// toward the horizon, between the camera's limits, so that the rows of a
// room that lie behind its near wall come into sight; Q and E turn the
// view about the point it looks at. The speeds are the move's share per
// tick of the camera's own rotation speeds.
$playScreen::tiltSpeed = 0.1;
$playScreen::turnSpeed = 0.1;
function playScreenTiltDown(%held) { playScreenHold("$mvPitchUpSpeed", $playScreen::tiltSpeed, %held); }
function playScreenTiltUp(%held) { playScreenHold("$mvPitchDownSpeed", $playScreen::tiltSpeed, %held); }
function playScreenTurnLeft(%held) { playScreenHold("$mvYawLeftSpeed", $playScreen::turnSpeed, %held); }
function playScreenTurnRight(%held) { playScreenHold("$mvYawRightSpeed", $playScreen::turnSpeed, %held); }
moveMap.bind(keyboard, "pageup", playScreenTiltDown);
moveMap.bind(keyboard, "pagedown", playScreenTiltUp);
moveMap.bind(keyboard, "q", playScreenTurnLeft);
moveMap.bind(keyboard, "e", playScreenTurnRight);
// The mouse wheel brings the view nearer (rolled away from the player) or
// takes it farther, a step of the camera's at each notch.
function playScreenZoom(%roll)
{
   %camera = isObject(LocalClient) ? LocalClient.getControlObject() : 0;
   if (!isObject(%camera) || !%camera.isMemberOfClass("CameraKRN") || %roll == 0)
      return;
   if (%roll > 0)
      %camera.zoomIn();
   else
      %camera.zoomOut();
}
moveMap.bind(mouse, "zaxis", playScreenZoom);

// Escape closes the screens over the play view (an item's menu first, by
// itself), and with none of them open it opens the in-game menu. While a
// message box or the creation screen waits for its answer it does nothing.
$playScreenWindows = "InventoryScreen CharScreen CraftScreen DialogueScreen GameMenu RightclickMenu CountPopup"
                     SPC "AlchemyScreen LootScreen SaveLoadScreen VirtualItemListDesigner RepairDlg HealingScreen"
                     SPC "ReplacePartyMemberScreen DecomposeDlg";
function playScreenEscape()
{
   if (apmsGetWindowState("CharCreationScreen") || apmsGetWindowState("OptionsDlg"))
      return;
   foreach$ (%box in "MessageBoxOKDlg MessageBoxYesNoDlg")
      if (isObject(%box) && %box.isAwake())
         return;
   // An item's menu closes alone: the inventory or loot screen under it
   // stays open.
   if (apmsGetWindowState("RightclickMenu"))
   {
      if (apmsGetWindowState("InventoryScreen") || apmsGetWindowState("LootScreen"))
         apmsInvContextMenuClose();
      else
         apmsCloseHandslotMenu();
      return;
   }
   foreach$ (%screen in $playScreenWindows)
      if (apmsGetWindowState(%screen))
      {
         apmsGuiEscape();
         return;
      }
   apmsToggleMainMenu();
}

// The title screen is the in-game menu too: while a game runs it offers to
// go back to it, to save or load, the options where the game has them, and
// to leave for the title; Escape goes back to the game.
function MainMenuGui::onWake(%this)
{
   %inGame = $Qel::GameRunning ? 1 : 0;
   foreach$ (%button in "MM_newGame MM_loadGame MM_quit")
      %button.setVisible(!%inGame);
   foreach$ (%button in "MM_resume MM_saveLoad MM_quitToTitle")
      %button.setVisible(%inGame);
   %options = isObject(OptionsDlg);
   MM_options.setVisible(%options);
   // The last button closes up under the others.
   foreach$ (%button in "MM_quit MM_quitToTitle")
      %button.setPosition(getWord(%button.getPosition(), 0), %options ? 420 : 360);
   if (%inGame)
      inGameMenuKeys.push();
}

function MainMenuGui::onSleep(%this)
{
   inGameMenuKeys.pop();
}

if (isObject(inGameMenuKeys))
   inGameMenuKeys.delete();
new ActionMap(inGameMenuKeys);
inGameMenuKeys.bindCmd(keyboard, "escape", "", "inGameMenuEscape();");

// Escape in the in-game menu answers its question "no" first (Quit to
// title's), then closes the screen over the menu or the menu itself.
function inGameMenuEscape()
{
   if (isObject(MessageBoxYesNoDlg) && MessageBoxYesNoDlg.isAwake())
      messageBoxAnswer(MessageBoxYesNoDlg, false);
   else
      inGameMenuResume();
}

// On the title screen Escape leaves the game, as it leaves a shown level;
// with Load game's screen open over the title it closes that screen.
VorlithKeys.bindCmd(keyboard, "escape", "", "titleScreenEscape();");
function titleScreenEscape()
{
   if (apmsGetWindowState("SaveLoadScreen"))
      apmsToggleSaveLoadScreen();
   else
      quit();
}

function inGameMenuResume()
{
   if (!apmsGetWindowState("SaveLoadScreen") && apmsGetWindowState("MainMenuGui"))
      apmsToggleMainMenu();
   else if (apmsGetWindowState("SaveLoadScreen"))
      apmsToggleSaveLoadScreen();
}

// Quit to title asks first: what was not saved is lost.
function inGameMenuQuitToTitle()
{
   MessageBoxYesNo($MM_quit_to_title_title, $MM_quit_to_title_msg, "inGameMenuQuitConfirmed();", "");
}

function inGameMenuQuitConfirmed()
{
   if (apmsGetWindowState("MainMenuGui"))
      apmsToggleMainMenu();
   leaveGameForTitle();
}

// The play screen shows the level entered, and the keys of play replace the
// showing's own.
function showPlayScreen()
{
   Canvas.setContent(PlayGui);
   if (isObject(VorlithKeys))
      VorlithKeys.pop();
   moveMap.push();
   // A game begun from the title arrives with its party in view; a loaded
   // game keeps the view it was saved with.
   cancel($playScreenLook);
   if ($Qel::NewGame)
      playScreenLookAtParty(0);
}

// Turns the level's camera onto the controlled character once the camera
// has reached the client, within ten seconds. A level whose party wakes
// against a wall names the heading (degrees) the view looks along at the
// start in its camera's "startXYAngle", so that the wall stands behind the
// party rather than before it.
function playScreenLookAtParty(%tries)
{
   %camera = isObject(LocalClient) ? LocalClient.getControlObject() : 0;
   if (isObject(%camera) && %camera.isMemberOfClass("CameraKRN"))
   {
      %level = isObject(%camera.getServerObject()) ? %camera.getServerObject() : 0;
      if (isObject(%level) && %level.startXYAngle !$= "")
         %camera.setXYAngle(%level.startXYAngle);
      %camera.lookAtPC(true);
   }
   else if (%tries < 200)
      $playScreenLook = schedule(50, 0, playScreenLookAtParty, %tries + 1);
}

// Leaving the game for the title screen: the level goes, and with it the
// keys of play.
function leaveGameForTitle()
{
   disconnect();
   moveMap.pop();
   Canvas.setContent(MainMenuGui);
   if (isObject(VorlithKeys))
      VorlithKeys.push();
}

// The loot screen's list of bodies within reach: choosing one shows it.
function lootScreenChooseBody()
{
   %id = LS_ComboLootList.getSelected();
   if (%id != 0)
      apmsLootScreenSwitchObject(%id);
}

// A release while an item is dragged reaches the screen's drop layer, which
// then lies over the whole screen: the item or slot under the cursor takes
// the drop, and when there is none, or it refuses the item, the item goes
// back where it came from. Every release ends the drag.
function dropLayerRelease(%layer)
{
   %screen = %layer.getParent();
   %cursor = Canvas.getRealCursorPos();
   %origin = %screen.getGlobalPosition();
   %layer.setVisible(false);
   %under = %screen.findHitControl(getWord(%cursor, 0) - getWord(%origin, 0),
                                   getWord(%cursor, 1) - getWord(%origin, 1));
   %layer.setVisible(true);
   if (isObject(%under) && %under.isMemberOfClass("fbItemBitmapCtrl") && %under.mouseUpAction !$= "")
      eval(%under.mouseUpAction);
   apmsDropInvItemBack();
}

// The inventory's drop entry asks first; only the game's own numbers reach
// the statement the answer runs.
function apmsInvContextAskForDrop(%fromInventory, %index)
{
   %fromInventory = %fromInventory ? 1 : 0;
   %index = mFloor(%index);
   MessageBoxYesNo($inv_drop_title, $inv_drop_msg,
                   "apmsInvContextDrop(" @ %fromInventory @ ", " @ %index @ ");", "");
}
$inv_drop_title = "Drop";
$inv_drop_msg = "Leave this item here?";

// The inventory shows one member at a time; showing the same one again
// discards the actions waiting for it.
$IS_shownMember = 0;
function invScreenShowMember(%index)
{
   $IS_shownMember = %index;
   apmsInvScreenShowPartyMember(%index);
}

// An item the party can take apart offers it in its menu: the inventory
// gives way to the decompose screen, which lists it.
function inventoryDecompose()
{
   if (apmsGetWindowState("InventoryScreen"))
      apmsToggleInventory();
   apmsDecomposeScreenOpen();
}
// The item menu's entry that runs an item's own action (the language's
// strings name it: the game's one such item is taken apart).
if ($inv_usage_string_interact $= "")
   $inv_usage_string_interact = "Take apart";

