// The play view's context menu over the start room's door, the most hit
// points of the party and of a bandit, and the loot screen's list of bodies: each step prints a "menus ..."
// line the test reads.
$Game::frames = 1000000000;
// Each frame moves the game on by one server tick, twice the frame count's
// usual step: the waits below are game time, met in half the frames.
$Game::frameMs = 32;

echo("menus hp " @ dlgGetCharacterHP(1) @ "/" @ dlgGetMaxHP(1) SPC dlgGetCharacterHP(102) @ "/" @ dlgGetMaxHP(102)
     SPC dlgGetCharacterHP(106) @ "/" @ dlgGetMaxHP(106));

// The menu opened over the door, its open / close entry chosen twice.
function cryptMenusOverDoor()
{
   GameMenu.target = CryptStartDoor.getId();
   Canvas.pushDialog(GameMenu);
   GM_openclose.setVisible(true);
   GM_openclose.performClick();
}

CryptStartDoor.unlock();
echo("menus door " @ CryptStartDoor.open);
cryptMenusOverDoor();
echo("menus door " @ CryptStartDoor.open @ " menu " @ GameMenu.isAwake() SPC GM_openclose.isVisible());
cryptMenusOverDoor();
echo("menus door " @ CryptStartDoor.open);
// Over no object the entry does nothing but close the menu.
GameMenu.target = 0;
Canvas.pushDialog(GameMenu);
GM_openclose.performClick();
GM_analyze_AI.performClick();
echo("menus closed " @ GameMenu.isAwake());

// Two bandits fallen in the guard room, one searched from beside the other,
// who carries potions too: the loot screen's list of bodies within reach
// offers the near one, and choosing it shows what that one carries.
function cryptMenusBodies()
{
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
schedule(500, 0, cryptMenusBodies);
