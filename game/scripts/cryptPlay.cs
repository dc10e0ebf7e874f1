// Plays the crypt as a player plays it, by the player's own actions only:
// the stairs down from the start room into the cellar and up again by the
// hermit, the hermit's dialogue (the key, Wenna), the chest picked open and
// looted, the start door opened with the key, a quick save, the guard
// room's door and its fight, where the turn order hands the player each
// member in turn and each is given its blows or its walk up to a foe, and
// the stairs down. Each step prints a "play ..." line the test reads. The
// fight's rolls change from run to run: the stairs end the run; or the
// fight's end, when the player character, who leads the walk there, fell
// in it; or the game's word that it is over, when the whole party falls;
// or a fight left to foes nobody can reach and who cannot strike.
//
//    vorlith main.cs -level crypt -play scripts/cryptPlay.cs
$Game::frames = 1000000000;
// Each frame moves the game on by one server tick, twice the frame count's
// usual step: the waits below are game time, met in half the frames.
$Game::frameMs = 32;

new ScriptObject(CryptPlayTextBox) {};
RootGroup.add(CryptPlayTextBox);
function CryptPlayTextBox::addline(%this, %line)
{
   echo("play textbox" @ %line);
   // In a fight: a line tells how the last blow went, or that the points
   // do not reach another.
   if (strstr(%line, "Not enough action points") != -1)
      $cryptPlayOutOfPoints = true;
   else if (strstr(%line, "No ammunition left") != -1)
      $cryptPlayEmpty = true;
   else
      $cryptPlayTold = true;
}
$activeTextBox = "CryptPlayTextBox";

// ---- Waiting as a player waits: for a character to stand somewhere, for
// a screen, for a fight to end.

// Runs %then once %test holds, looked at every 100 ms for at most %tries.
function cryptPlayWait(%test, %then, %tries)
{
   if (eval("return " @ %test @ ";"))
   {
      eval(%then);
      return;
   }
   if (%tries <= 0)
   {
      echo("play stuck waiting for " @ %test @ " at" SPC worldToGridCoord(sc1.getPosition()) SPC
           worldToGridCoord(sc102.getPosition()) SPC worldToGridCoord(sc103.getPosition()));
      quitWithStatus(3);
      return;
   }
   schedule(100, 0, cryptPlayWait, %test, %then, %tries - 1);
}

function cryptPlayOnFloor(%id, %floor)
{
   return isObject("sc" @ %id) && (getWord(("sc" @ %id).getPosition(), 2) < -2) == (%floor == 1);
}

// ---- The stairs: with the party's following off, each member takes them
// in turn, as the player sends one character after the other.

function cryptPlayTakeStairs(%stairs, %floor, %then)
{
   $cryptPlayStairs = %stairs;
   $cryptPlayStairsFloor = %floor;
   $cryptPlayStairsThen = %then;
   $cryptPlayMembers = getPcPartyCharIDs();
   $cryptPlayMember = 0;
   togglePartyFollowingPC();
   cryptPlayNextOnStairs();
}

function cryptPlayNextOnStairs()
{
   %id = getWord($cryptPlayMembers, $cryptPlayMember);
   if (%id $= "")
   {
      setControlledChar(1);
      togglePartyFollowingPC();
      eval($cryptPlayStairsThen);
      return;
   }
   $cryptPlayMember++;
   setControlledChar(%id);
   if (!apmsInteract($cryptPlayStairs))
      echo("play the stairs refused " @ %id);
   cryptPlayWait("cryptPlayOnFloor(" @ %id @ ", " @ $cryptPlayStairsFloor @ ")", "cryptPlayNextOnStairs();", 200);
}

// ---- The way out of the start room.

function cryptPlayStart()
{
   echo("play party " @ getPcPartyCharIDs());
   cryptPlayTakeStairs(CryptCellarStairsDown, 1, "cryptPlayInCellar();");
}

function cryptPlayInCellar()
{
   echo("play cellar " @ cryptPlayOnFloor(1, 1) @ cryptPlayOnFloor(102, 1) @ cryptPlayOnFloor(103, 1));
   cryptPlayTakeStairs(CryptCellarStairsUp, 0, "cryptPlayByTheHermit();");
}

// ---- The hermit: his dialogue gives the key and sends Wenna along.

function cryptPlayByTheHermit()
{
   echo("play up " @ cryptPlayOnFloor(1, 0) @ cryptPlayOnFloor(102, 0) @ cryptPlayOnFloor(103, 0));
   // Beside him first: he talks to whoever stands at his side.
   apmsPcGoToPosition(-3.5, 3.5);
   cryptPlayWait("worldToGridCoord(sc1.getPosition()) $= \"12 19\"", "cryptPlayMeetHermit();", 200);
}

function cryptPlayMeetHermit()
{
   if (!apmsInteract(sc105))
      echo("play the hermit cannot be met");
   cryptPlayWait("apmsGetWindowState(\"DialogueScreen\")", "cryptPlayTalk(0);", 200);
}

// The first answer of each part: the stairs, the key, Wenna, farewell.
function cryptPlayTalk(%step)
{
   echo("play talk " @ %step @ " | " @ DS_NPC_Text.getText());
   if (!apmsGetWindowState("DialogueScreen"))
   {
      echo("play key " @ dlgGetItemsCount(2010, 1) @ " party " @ getPcPartyCharIDs());
      cryptPlayChest();
      return;
   }
   apmsContinueDialogue(0);
   schedule(200, 0, cryptPlayTalk, %step + 1);
}

// ---- The chest: Aldric, who knows a lock or two, stands at it, picks its
// lock, and the party takes all.

function cryptPlayChest()
{
   apmsPcGoToPosition(-4.5, 1.5);
   cryptPlayWait("worldToGridCoord(sc1.getPosition()) $= \"11 17\"", "cryptPlayOpenChest();", 200);
}

function cryptPlayOpenChest()
{
   if (!apmsInteract(CryptChest))
      echo("play the chest cannot be reached");
   cryptPlayWait("apmsGetWindowState(\"LootScreen\")", "cryptPlayLoot();", 300);
}

function cryptPlayLoot()
{
   echo("play chest open " @ !CryptChest.containerLocked);
   apmsLootScreenTakeAll();
   apmsToggleLootScreen();
   echo("play looted " @ apmsGetWindowState("LootScreen"));
   cryptPlayStartDoor();
}

// ---- The start door from the hall: the walk back into the start room
// meets it, and the key the hermit gave opens it.

function cryptPlayStartDoor()
{
   apmsPcGoToPosition(-0.5, -1.5);
   cryptPlayWait("worldToGridCoord(sc1.getPosition()) $= \"15 14\"", "cryptPlayIntoStartRoom();", 300);
}

function cryptPlayIntoStartRoom()
{
   apmsPcGoToPosition(-3.5, -1.5);
   schedule(3000, 0, cryptPlayUseStartDoor, 0);
}

// Used by hand where the walk stopped: the needle first, then the key.
function cryptPlayUseStartDoor(%tries)
{
   if (CryptStartDoor.open || %tries > 3)
   {
      cryptPlayStartDoorDone();
      return;
   }
   apmsInteract(CryptStartDoor);
   schedule(1500, 0, cryptPlayUseStartDoor, %tries + 1);
}

function cryptPlayStartDoorDone()
{
   echo("play start door " @ CryptStartDoor.doorLocked SPC CryptStartDoor.open);
   cryptPlaySave();
}

function cryptPlaySave()
{
   apmsQuickSave();
   cryptPlayGuardDoor();
}

// ---- The guard room: its door is shut, then opened, then the fight.

function cryptPlayGuardDoor()
{
   apmsPcGoToPosition(1.5, 3.5);
   apmsPcGoToPosition(3.5, 0.5);
   cryptPlayWait("worldToGridCoord(sc1.getPosition()) $= \"19 16\"", "cryptPlayOpenGuardDoor();", 300);
}

function cryptPlayOpenGuardDoor()
{
   apmsInteract(CryptGuardDoor);
   cryptPlayWait("CryptGuardDoor.open", "cryptPlayIntoGuardRoom();", 300);
}

// Once the door is open, just inside it, at once: the bandits stand around
// that tile, and the guard room's trigger wakes them as the leader steps on
// it.
function cryptPlayIntoGuardRoom()
{
   echo("play guard door open");
   cryptPlayStepIntoGuardRoom();
}

function cryptPlayStepIntoGuardRoom()
{
   apmsPcGoToPosition(3.5, 2.5);
   cryptPlayWait("isInCombat()", "cryptPlayFight(0);", 300);
}

// Each of the party's turns, as a player plays it: a blow at the first
// living foe within reach, and once the text box has told how it went,
// the next, until it says the points do not reach; a member with no foe in
// reach walks up to the nearest first, and an empty bow is loaded. Until
// the fight is over.
function onEndTurn(%charId)
{
   $cryptPlayOrdered[%charId] = false;
   $cryptPlayWalked[%charId] = false;
   $cryptPlayReloaded[%charId] = false;
}

function cryptPlayFight(%steps)
{
   if (%steps == 0)
      echo("play in combat " @ isInCombat());
   if (!isInCombat())
   {
      echo("play fight over, party " @ getPcPartyCharIDs() @ " foes alive " @ (isAlive(106) + isAlive(107)
           + isAlive(108) + isAlive(111)));
      if (cryptPlayPartyAlive() == 0)
      {
         cryptPlayFallen();
         return;
      }
      // The walk to the stairs is the player character's: one who fell in
      // the fight leaves the rest of the party where the fight left it.
      if (!isAlive(1))
      {
         echo("play the fight is won, the player character has fallen");
         quitWithStatus(0);
         return;
      }
      cryptPlayToTheStairs();
      return;
   }
   // A fight left to foes nobody can reach and who cannot strike (an archer
   // out of arrows across the room) goes on without a blow: after twenty
   // minutes of it the run ends, and says so.
   if (%steps > 4000)
   {
      echo("play the fight stalls: in control " @ getControlledCharID() @ ", " @ AP.getValue());
      quitWithStatus(0);
      return;
   }
   %controlled = getControlledCharID();
   if (%controlled >= 0 && dlgGetPcPartySize() > 0 && isAlive(%controlled) && isPcPartyMember(%controlled))
   {
      if ($cryptPlayOutOfPoints || ($cryptPlayEmpty && $cryptPlayReloaded[%controlled]))
      {
         $cryptPlayOutOfPoints = false;
         $cryptPlayEmpty = false;
         apmsToggleCombat();
      }
      else if ($cryptPlayEmpty)
      {
         // An empty bow: the hand slot's menu loads it with arrows, once a
         // turn, and the blow is tried again.
         $cryptPlayEmpty = false;
         $cryptPlayReloaded[%controlled] = true;
         $cryptPlayTold = true;
         apmsHandslotReloadWeapon(0, -1, 6);
      }
      else if (!$cryptPlayOrdered[%controlled] || $cryptPlayTold)
      {
         $cryptPlayTold = false;
         %struck = false;
         foreach$ (%foe in "106 107 108 111")
            if (!%struck && isAlive(%foe) && apmsInteract("sc" @ %foe))
               %struck = true;
         if (%struck)
         {
            cryptPlayCommanded(%controlled);
            $cryptPlayOrdered[%controlled] = true;
            $cryptPlayWaited = 0;
            $cryptPlayBlows++;
         }
         else if (!$cryptPlayWalked[%controlled] && cryptPlayNearestFoe(%controlled) !$= "")
         {
            // No foe within reach: a click on the nearest walks up to it.
            cryptPlayCommanded(%controlled);
            $cryptPlayWalked[%controlled] = true;
            $cryptPlayOrdered[%controlled] = true;
            $cryptPlayWaited = 0;
            apmsInteractWith(cryptPlayNearestFoe(%controlled));
         }
         else
            apmsToggleCombat();
      }
      else if ($cryptPlayWaited > 20)
      {
         // Nothing told for six seconds: the walk or the blow is done.
         $cryptPlayTold = true;
         $cryptPlayWaited = 0;
      }
      else
         $cryptPlayWaited++;
   }
   schedule(300, 0, cryptPlayFight, %steps + 1);
}

// Each member's first order of the fight is told once: the player commands
// every member whose turn comes, not the leader alone.
function cryptPlayCommanded(%id)
{
   if ($cryptPlayCommanded[%id])
      return;
   $cryptPlayCommanded[%id] = true;
   echo("play order " @ %id);
}

// The body of the living foe nearest to the character, "" when none lives.
function cryptPlayNearestFoe(%id)
{
   %from = ("sc" @ %id).getPosition();
   %nearest = "";
   foreach$ (%foe in "106 107 108 111")
      if (isAlive(%foe))
      {
         %distance = VectorDist(%from, ("sc" @ %foe).getPosition());
         if (%nearest $= "" || %distance < %best)
         {
            %nearest = "sc" @ %foe;
            %best = %distance;
         }
      }
   return %nearest;
}

function cryptPlayPartyAlive()
{
   %alive = 0;
   foreach$ (%member in getPcPartyCharIDs())
      %alive += isAlive(%member);
   return %alive;
}

// A party that fell in the fight ends the run at the game's word that the
// game is over.
function cryptPlayFallen()
{
   echo("play the party has fallen | " @ MessageBoxOKDlg.isAwake() @ " | " @ MBOK_title.getValue());
   quitWithStatus(0);
}

function isPcPartyMember(%id)
{
   foreach$ (%member in getPcPartyCharIDs())
      if (%member == %id)
         return true;
   return false;
}

function cryptPlayToTheStairs()
{
   echo("play blows " @ ($cryptPlayBlows > 0));
   apmsPcGoToPosition(5.5, 3.5);
   schedule(8000, 0, cryptPlayStuck);
}

function cryptPlayStuck()
{
   echo("play the stairs did not end the run");
   quitWithStatus(3);
}

schedule(500, 0, cryptPlayStart);
