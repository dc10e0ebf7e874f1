// The west room's chest from the cellar below, from beyond the leader's sight
// and beside it: the leader walks to the hall's east end, where the chest lies beyond reach and
// cannot be opened, then walks back to it and opens it. Each step
// prints a "reach ..." line the test reads.
$Game::frames = 1000000000;
$Game::frameMs = 32;

function reachWait(%test, %then, %tries)
{
   if (eval("return " @ %test @ ";"))
   {
      eval(%then);
      return;
   }
   if (%tries <= 0)
   {
      echo("reach stuck waiting for " @ %test @ " at " @ worldToGridCoord(sc1.getPosition()));
      quitWithStatus(3);
      return;
   }
   schedule(100, 0, reachWait, %test, %then, %tries - 1);
}

function reachOnFloor(%floor)
{
   return (getWord(sc1.getPosition(), 2) < -2) == (%floor == 1);
}

// The leader alone, the others staying in the start room: down the start
// room's stairs and up the cellar's into the west room.
function reachStart()
{
   echo("reach hero at " @ worldToGridCoord(sc1.getPosition()) @ " chest at "
        @ worldToGridCoord(CryptChest.getPosition()));
   togglePartyFollowingPC();
   apmsInteract(CryptCellarStairsDown);
   reachWait("reachOnFloor(1)", "reachInCellar();", 300);
}

// The chest, near above the cellar's stairs, stays shut from the floor below.
function reachInCellar()
{
   echo("reach cellar opens " @ apmsInteract(CryptChest));
   apmsInteract(CryptCellarStairsUp);
   reachWait("reachOnFloor(0)", "reachUp();", 300);
}

// Up in the west room, the leader walks on to the hall's east end, eleven
// tiles from the chest.
function reachUp()
{
   echo("reach up at " @ worldToGridCoord(sc1.getPosition()));
   apmsPcGoToPosition(4.5, 0.5);
   reachWait("worldToGridCoord(sc1.getPosition()) $= \"20 16\"", "reachAway();", 300);
}

function reachAway()
{
   echo("reach away at " @ worldToGridCoord(sc1.getPosition()));
   echo("reach away opens " @ apmsInteract(CryptChest));
   schedule(1000, 0, reachAwayAfter);
}

function reachAwayAfter()
{
   echo("reach away loot screen " @ apmsGetWindowState("LootScreen") @ " locked " @ CryptChest.containerLocked
        @ " at " @ worldToGridCoord(sc1.getPosition()));
   apmsPcGoToPosition(-4.5, 1.5);
   reachWait("worldToGridCoord(sc1.getPosition()) $= \"11 17\"", "reachThere();", 300);
}

function reachThere()
{
   echo("reach there at " @ worldToGridCoord(sc1.getPosition()));
   echo("reach there opens " @ apmsInteract(CryptChest));
   reachWait("apmsGetWindowState(\"LootScreen\")", "reachOpen();", 300);
}

function reachOpen()
{
   echo("reach there loot screen " @ apmsGetWindowState("LootScreen") @ " locked " @ CryptChest.containerLocked);
   quitWithStatus(0);
}

schedule(500, 0, reachStart);
