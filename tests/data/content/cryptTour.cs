// Tours the crypt from its start to the stairs with the game's own script
// functions, teleports and cheats among them (a player's path is
// scripts/cryptPlay.cs): each step prints a "play ..." line the test reads.
// The run ends at the stairs, not after a number of frames.
$Game::frames = 1000000000;
// Each frame moves the game on by one server tick, twice the frame count's
// usual step: the waits below are game time, met in half the frames.
$Game::frameMs = 32;

// The text box the play view would show: its lines go to the log. Kept
// outside the level, as a load replaces the level's objects.
new ScriptObject(CryptPlayTextBox) {};
RootGroup.add(CryptPlayTextBox);
function CryptPlayTextBox::addline(%this, %line)
{
   echo("play textbox" @ %line);
   if (strstr(%line, "Bandit") != -1)
      $cryptPlayBanditLines++;
}
$activeTextBox = "CryptPlayTextBox";
dlgAddTextBoxMessage($msg_door_blocked);

// What the hermit's answers run: Wenna joins, the key changes hands.
addCharToParty(104, "PC_party", "fighter");
echo("play party " @ dlgGetPcPartySize());
dlgAddItem(2010, 1);
echo("play key " @ dlgGetItemsCount(2010, 1));
// Only the attack table's sixteen indexes are attacks; the fighters' profile
// falls back to "default".
dlgHideAttack(15);
dlgUnhideAttack(15);
dlgHideAttack(16);
assignCombatScheme("cryptNoSuchProfile", 106);

function cryptPlayState(%when)
{
   echo("play " @ %when @ " hp " @ dlgGetCharacterHP(1) @ " key " @ dlgGetItemsCount(2010, 1) @ " door "
        @ CryptStartDoor.doorLocked SPC CryptStartDoor.open @ " chest " @ CryptChest.containerLocked);
}

// The party's leader steps into the guard room, on a free tile beside the
// bandits.
function cryptPlayEnterGuardRoom()
{
   dlgTeleportTo(19, 18, 0, "n");
   cryptPlayWhenInCombat(0);
}

// The fight once the bandits have seen the party, looked at every 20 ms for
// at most 20 s.
function cryptPlayWhenInCombat(%tries)
{
   if (isInCombat() || %tries >= 1000)
      return cryptPlayFight();
   schedule(20, 0, cryptPlayWhenInCombat, %tries + 1);
}

// The bandits take their turns against a party that cannot be hurt, while
// the party passes its own, until their blows have filled six lines of the
// text box and three of the ghouls' turns have ended (a round or two); then
// they are struck down.
function cryptPlayFight()
{
   echo("play in combat " @ isInCombat());
   cheatImmortal(true);
   $cryptPlayBanditLines = 0;
   $cryptPlayGhoulTurns = 0;
   schedule(300, 0, cryptPlayFightTurns, 0);
}

function cryptPlayFightTurns(%tries)
{
   if (isInCombat() && ($cryptPlayBanditLines < 6 || $cryptPlayGhoulTurns < 3) && %tries < 100)
   {
      apmsToggleCombat();
      schedule(300, 0, cryptPlayFightTurns, %tries + 1);
      return;
   }
   echo("play kill");
   cheatKillEnemies();
   schedule(300, 0, cryptPlayPassTurns, 0);
}

// The party passes its turns until the fight is over.
function cryptPlayPassTurns(%tries)
{
   if (isInCombat() && %tries < 40)
   {
      apmsToggleCombat();
      schedule(300, 0, cryptPlayPassTurns, %tries + 1);
      return;
   }
   echo("play in combat " @ isInCombat());
   cheatImmortal(false);
   dlgSetCharacterHP(17, 1);
   CryptStartDoor.open();
   CryptChest.unlock();
   cryptPlayState("saved");
   apmsQuickSave();
   schedule(500, 0, cryptPlayLoad);
}

// Changes after the save are undone by loading it.
function cryptPlayLoad()
{
   dlgSetCharacterHP(5, 1);
   dlgRemoveItem(2010, 1);
   CryptStartDoor.close();
   CryptChest.containerLocked = true;
   cryptPlayState("changed");
   apmsQuickLoad();
   schedule(3000, 0, cryptPlayTakeStairs);
}

function cryptPlayTakeStairs()
{
   cryptPlayState("loaded");
   dlgTeleportTo(21, 19, 0, "n");
   schedule(5000, 0, cryptPlayStuck);
}

function cryptPlayStuck()
{
   echo("play the stairs did not end the run");
   quitWithStatus(3);
}

schedule(500, 0, cryptPlayEnterGuardRoom);

// The ghouls' turns that ended: the blows of three whole turns are seen
// before they are struck down.
function onEndTurn(%charId)
{
   if (%charId >= 106 && %charId <= 108)
      $cryptPlayGhoulTurns++;
}
