// Plays the crypt as a player plays it, by the player's own actions only:
// the stairs down from the start room into the cellar and up again by the
// hermit, the hermit's dialogue (the key, Wenna), the chest picked open and
// looted, the start door opened with the key, a quick save, the guard
// room's door and its fight, where the turn order hands the player each
// member in turn and each is given its blows or its walk up to a foe, and
// the stairs down. Each step prints a "play ..." line the test reads. The
// fight's rolls change from run to run: a fight in which the player
// character falls is tried again from the quick save, as the game's box
// would have the player do, up to three times. The stairs end the run; or
// the game's word that it is over, when the player character falls in the
// last try or the whole party falls; or a fight left to foes nobody can
// reach and who cannot strike.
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
   cryptPlayLoadBows();
   cryptPlayGuardDoor();
}

// Before the guard room, each bow is loaded from its hand slot's menu, as a
// player readies the party for a fight: a shot then costs no loading.
function cryptPlayLoadBows()
{
   foreach$ (%archer in "102 104")
   {
      setControlledChar(%archer);
      apmsHandslotReloadWeapon(0, -1, 6);
   }
   setControlledChar(1);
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

// ---- The fight, as a careful player fights it. Each member whose turn
// comes strikes the weakest foe within its weapon's reach, blow after blow
// while its points last; a bow is loaded again when the text box says it is
// empty; a member with no foe in reach walks up to the weakest once and
// tries again; then its turn is ended with the combat button.

// The HUD's buttons come alive for the controlled member as each of its
// turns begins: that is the player's sign to give it its orders.
function updateButtons(%inCombat)
{
   $Game::inCombat = %inCombat;
   if (%inCombat)
      $cryptPlayTurn++;
}

function cryptPlayFight(%steps)
{
   if (%steps == 0)
      echo("play in combat " @ isInCombat());
   if (!isInCombat())
   {
      cryptPlayFightOver();
      return;
   }
   // The leader down: the fight's end would end the game, so the player
   // loads the quick save made before the guard room and tries again.
   if (!isAlive(1) && $cryptPlayTries < 3)
   {
      cryptPlayTryAgain();
      return;
   }
   // A fight left to foes nobody can reach and who cannot strike goes on
   // without a blow: after twenty minutes of it the run ends, and says so.
   if (%steps > 4800)
   {
      echo("play the fight stalls: in control " @ getControlledCharID() @ ", " @ AP.getValue());
      quitWithStatus(0);
      return;
   }
   if (PG_PlacementText.isVisible())
   {
      // The places the fight gave are kept: the combat button begins it.
      if (%steps % 4 == 0)
         apmsToggleCombat();
   }
   else if ($cryptPlayTurn != $cryptPlayHandled)
      cryptPlayBeginTurn();
   else if ($cryptPlayTurn !$= "")
   {
      // A member still busy with its last blow does not end its turn yet:
      // the button is pressed again until the next turn begins. The first
      // press waits a second and a half, past the second in which a turn
      // just begun takes none.
      if (!$cryptPlayEnding)
         cryptPlayAct();
      else if ($cryptPlayWaited++ % 6 == 5)
         apmsToggleCombat();
   }
   schedule(250, 0, cryptPlayFight, %steps + 1);
}

function cryptPlayBeginTurn()
{
   $cryptPlayHandled = $cryptPlayTurn;
   $cryptPlayMember = getControlledCharID();
   $cryptPlayEnding = !isAlive($cryptPlayMember) || !isPcPartyMember($cryptPlayMember);
   $cryptPlayWalked = false;
   $cryptPlayReloads = 0;
   $cryptPlayBusy = false;
   $cryptPlayWaited = 0;
   $cryptPlayOutOfPoints = false;
   $cryptPlayEmpty = false;
   if (!$cryptPlayEnding)
      cryptPlayCommanded($cryptPlayMember);
}

function cryptPlayEndTurn()
{
   $cryptPlayEnding = true;
   $cryptPlayWaited = 0;
}

// One order at a time: the next once the text box has told how the last
// went, or once the action points it cost stand still.
function cryptPlayAct()
{
   if ($cryptPlayBusy)
   {
      %points = AP.getValue();
      if ($cryptPlayTold || ($cryptPlayWaited > 2 && %points $= $cryptPlayPoints && %points !$= $cryptPlayPointsAtOrder)
          || $cryptPlayWaited > 24)
         $cryptPlayBusy = false;
      else
      {
         if (%points !$= $cryptPlayPoints)
            $cryptPlayWaited = 0;
         $cryptPlayPoints = %points;
         $cryptPlayWaited++;
         return;
      }
   }
   if ($cryptPlayOutOfPoints)
   {
      cryptPlayEndTurn();
      return;
   }
   if ($cryptPlayEmpty)
   {
      // An empty bow: the hand slot's menu loads it with arrows, and the
      // blow is tried again; twice at most a turn.
      $cryptPlayEmpty = false;
      if ($cryptPlayReloads++ >= 2)
      {
         cryptPlayEndTurn();
         return;
      }
      cryptPlayOrdered();
      apmsHandslotReloadWeapon(0, -1, 6);
      return;
   }
   foreach$ (%foe in cryptPlayFoesByHitPoints())
      if (!cryptPlayLeaderInTheWay($cryptPlayMember, %foe) && apmsInteract("sc" @ %foe))
      {
         cryptPlayOrdered();
         $cryptPlayBlows++;
         return;
      }
   %foe = getWord(cryptPlayFoesByHitPoints(), 0);
   if (!$cryptPlayWalked && %foe !$= "")
   {
      // No foe within reach: a click on the weakest walks up to it.
      $cryptPlayWalked = true;
      cryptPlayOrdered();
      apmsInteractWith("sc" @ %foe);
      return;
   }
   cryptPlayEndTurn();
}

function cryptPlayOrdered()
{
   $cryptPlayBusy = true;
   $cryptPlayTold = false;
   $cryptPlayWaited = 0;
   $cryptPlayPointsAtOrder = AP.getValue();
   $cryptPlayPoints = $cryptPlayPointsAtOrder;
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

// A bow user holds a shot whose line passes the leader's place: an arrow
// a foe dodges flies on, and the leader standing behind is rolled against.
function cryptPlayLeaderInTheWay(%member, %foe)
{
   if (%member == 1 || !isAlive(1))
      return false;
   %from = worldToGridCoord(("sc" @ %member).getPosition());
   %to = worldToGridCoord(("sc" @ %foe).getPosition());
   %at = worldToGridCoord(sc1.getPosition());
   %dx = getWord(%to, 0) - getWord(%from, 0);
   %dy = getWord(%to, 1) - getWord(%from, 1);
   %ax = getWord(%at, 0) - getWord(%from, 0);
   %ay = getWord(%at, 1) - getWord(%from, 1);
   %length = %dx * %dx + %dy * %dy;
   if (%length == 0)
      return false;
   // Where along the line the leader stands, and how far off it.
   %along = (%ax * %dx + %ay * %dy) / %length;
   %off = mAbs(%ax * %dy - %ay * %dx) / mSqrt(%length);
   return %along > 0 && %along < 1 && %off < 0.75;
}

// The living foes, the archer first, whose arrows reach every member the
// room leaves in his sight, then the fewest hit points first: the combat
// queue shows each one's wounds, and the nearest to falling is struck first.
function cryptPlayFoesByHitPoints()
{
   %sorted = "";
   if (isAlive(111))
      return trim("111" SPC cryptPlayBanditsByHitPoints());
   return cryptPlayBanditsByHitPoints();
}

function cryptPlayBanditsByHitPoints()
{
   // Those at the leader's side come first: each blow there is one fewer
   // at him.
   %beside = "";
   %rest = "";
   foreach$ (%foe in cryptPlaySortedByHitPoints())
   {
      if (isAlive(1) && VectorDist(sc1.getPosition(), ("sc" @ %foe).getPosition()) < 1.2)
         %beside = trim(%beside SPC %foe);
      else
         %rest = trim(%rest SPC %foe);
   }
   return trim(%beside SPC %rest);
}

function cryptPlaySortedByHitPoints()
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
   return %sorted;
}

function cryptPlayPartyAlive()
{
   %alive = 0;
   foreach$ (%member in getPcPartyCharIDs())
      %alive += isAlive(%member);
   return %alive;
}

function isPcPartyMember(%id)
{
   foreach$ (%member in getPcPartyCharIDs())
      if (%member == %id)
         return true;
   return false;
}

// The quick load key, then the party's walk to the guard room once more as
// the loaded game stands it before the start door.
function cryptPlayTryAgain()
{
   $cryptPlayTries++;
   echo("play the leader has fallen: quick load, try " @ $cryptPlayTries + 1);
   apmsQuickLoad();
   $cryptPlayTurn = "";
   $cryptPlayHandled = "";
   cryptPlayWait("!isInCombat() && isAlive(1) && checkCharactersReady()", "cryptPlayLoaded();", 600);
}

function cryptPlayLoaded()
{
   echo("play loaded " @ CryptStartDoor.open);
   cryptPlayLoadBows();
   cryptPlayGuardDoor();
}

function cryptPlayFightOver()
{
   echo("play fight over, party " @ getPcPartyCharIDs() @ " alive " @ cryptPlayPartyAlive() @ " foes alive "
        @ (isAlive(106) + isAlive(107) + isAlive(108) + isAlive(111)));
   foreach$ (%member in getPcPartyCharIDs())
      echo("play hit points " @ %member SPC dlgGetCharacterHP(%member));
   // The game is over when the whole party or its leader has fallen: the
   // game says so in a box.
   if (cryptPlayPartyAlive() == 0 || !isAlive(1))
   {
      schedule(1000, 0, cryptPlayFallen);
      return;
   }
   cryptPlayToTheStairs();
}

function cryptPlayFallen()
{
   echo("play the game is over | " @ MessageBoxOKDlg.isAwake() @ " | " @ MBOK_title.getValue() @ " | "
        @ MBOK_text.getText());
   quitWithStatus(0);
}

function cryptPlayToTheStairs()
{
   echo("play blows " @ ($cryptPlayBlows > 0));
   cryptPlayWalkToTheStairs(0);
}

// The stairs take the party only once the fight is over: a leader whose
// walk of the fight ended on or beside them, or who finds a member standing
// on them, steps back to the room's door and comes again.
function cryptPlayWalkToTheStairs(%tries)
{
   if (%tries > 3)
   {
      echo("play the stairs did not end the run");
      quitWithStatus(3);
      return;
   }
   if (%tries % 2 == 0)
      apmsPcGoToPosition(5.5, 3.5);
   else
      apmsPcGoToPosition(3.5, 1.5);
   schedule(4000, 0, cryptPlayWalkToTheStairs, %tries + 1);
}

schedule(500, 0, cryptPlayStart);
