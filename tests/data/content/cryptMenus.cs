// The play view's context menu over the start room's door, and the most
// hit points of the party and of a bandit: each step prints a "menus ..."
// line the test reads.
$Game::frames = 1000000000;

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
quitWithStatus(0);
