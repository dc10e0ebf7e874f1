// The play view's context menu over the start room's door, the most hit
// points of the party and of a bandit, and the loot screen's list of bodies: each step prints a "menus ..."
// line the test reads.
$Game::frames = 1000000000;
// Each frame moves the game on by one server tick, twice the frame count's
// usual step: the waits below are game time, met in half the frames.
$Game::frameMs = 32;

echo("menus hp " @ dlgGetCharacterHP(1) @ "/" @ dlgGetMaxHP(1) SPC dlgGetCharacterHP(102) @ "/" @ dlgGetMaxHP(102)
     SPC dlgGetCharacterHP(106) @ "/" @ dlgGetMaxHP(106));

// The menu opened over the door, its open / close entry chosen twice: the
// leader walks to the door and uses it, as a click on it would.
function cryptMenusOverDoor()
{
   GameMenu.target = CryptStartDoor.getId();
   Canvas.pushDialog(GameMenu);
   GM_openclose.setVisible(true);
   GM_openclose.performClick();
}

// Waits up to a hundred checks of 100 ms for the door to stand open (or
// shut), then reports it and goes on.
function cryptMenusWaitForDoor(%open, %next, %tries)
{
   if (CryptStartDoor.open != %open && %tries < 100)
      return schedule(100, 0, cryptMenusWaitForDoor, %open, %next, %tries + 1);
   echo("menus door " @ CryptStartDoor.open @ " menu " @ GameMenu.isAwake() SPC GM_openclose.isVisible());
   call(%next);
}

function cryptMenusDoorAgain()
{
   cryptMenusOverDoor();
   cryptMenusWaitForDoor(0, cryptMenusNoTarget, 0);
}

// Over no object the entry does nothing but close the menu.
function cryptMenusNoTarget()
{
   GameMenu.target = 0;
   Canvas.pushDialog(GameMenu);
   GM_openclose.performClick();
   GM_analyze_AI.performClick();
   echo("menus closed " @ GameMenu.isAwake());
   schedule(500, 0, cryptMenusBodies);
}

// The door is used through its copy on the player's side: the menu waits
// for the level to reach it.
function cryptMenusWhenShown(%tries)
{
   %control = isObject(LocalClient) ? LocalClient.getControlObject() : 0;
   if (!isObject(%control) && %tries < 600)
      return schedule(100, 0, cryptMenusWhenShown, %tries + 1);
   cryptMenusOverDoor();
   cryptMenusWaitForDoor(1, cryptMenusDoorAgain, 0);
}

CryptStartDoor.unlock();
CryptStartDoor.isTrapped = false;
echo("menus door " @ CryptStartDoor.open);
cryptMenusWhenShown(0);

// Two bandits fallen in the guard room, one searched from beside the other,
// who carries potions too: the loot screen's list of bodies within reach
// offers the near one, and choosing it shows what that one carries. The
// second is moved first to the tile beside the first's that the leader's
// tile below the door touches too.
function cryptMenusBodies()
{
   dlgTeleportTo(19, 19, 0, "n", 107);
   dlgKillCharacter(106);
   dlgKillCharacter(107);
   dlgAddItem(2009, 3, 107);
   dlgTeleportTo(19, 18, 0, "n");
   schedule(1500, 0, cryptMenusChooseBody);
}

function cryptMenusChooseBody()
{
   apmsLoot(sc106.getId());
   echo("menus bodies " @ apmsGetWindowState("LootScreen") SPC LS_ComboLootList.getTextById(107) @ " shows "
        @ LS_right_scroll_sizeholder.getCount());
   LS_ComboLootList.setSelected(107);
   echo("menus bodies " @ apmsGetWindowState("LootScreen") SPC LS_ComboLootList.getSelected() @ " shows "
        @ LS_right_scroll_sizeholder.getCount());
   quitWithStatus(0);
}
