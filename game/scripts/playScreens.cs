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

// An entry of the context menu acts on the unit it was opened over.
function gameMenuChoose(%entry)
{
   %target = GameMenu.target;
   apmsCloseContextMenu();
   switch$ (%entry)
   {
      case "talk":
         if ($Game::conversationName !$= "" && isObject(%target))
            apmsStartDialogueObj($Game::conversationName, %target);
      case "loot":
         if (isObject(%target))
            apmsLoot(%target);
      case "openclose":
         if (isObject(%target) && %target.isMemberOfClass("MapDoor"))
            %target.toggle();
      case "set_PC":
         apmsSetPcFromContextMenu();
      case "analyze_AI":
         // The unit the play view's click aimed at, the one the menu is over.
         apmsAnalyzeAI();
   }
}

// The game's messages go to the play screen's text box; a message is one
// row, kept as it came, and a long run keeps its last 200.
$activeTextBox = "PG_TextBox";
function PG_TextBox::addline(%this, %text)
{
   %this.addRow(%this.lines++, %text);
   while (%this.rowCount() > 200)
      %this.removeRow(0);
   %this.scrollVisible(%this.rowCount() - 1);
}

// The keys of play: the inventory, quick save and load, Escape closing the
// screens, and Space starting a fight or, in one, ending the turn.
if (isObject(moveMap))
   moveMap.delete();
new ActionMap(moveMap);
moveMap.bindCmd(keyboard, "i", "", "apmsToggleInventory();");
moveMap.bindCmd(keyboard, "f5", "", "apmsQuickSave();");
moveMap.bindCmd(keyboard, "f9", "", "apmsQuickLoad();");
moveMap.bindCmd(keyboard, "escape", "", "apmsGuiEscape();");
moveMap.bindCmd(keyboard, "space", "", "apmsToggleCombat();");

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
// has reached the client, within ten seconds.
function playScreenLookAtParty(%tries)
{
   %camera = isObject(LocalClient) ? LocalClient.getControlObject() : 0;
   if (isObject(%camera) && %camera.isMemberOfClass("CameraKRN"))
      %camera.lookAtPC(true);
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
