// Loads the newest quick save, lets the party settle, then prints where
// each character stands ("oldsave at ..." lines the test reads: id, grid
// tile with its floor, height) and the floor the map shows, and ends the run.
$Game::frames = 1000000000;
// Each frame moves the game on by one server tick, twice the frame count's
// usual step: the waits below are game time, met in half the frames.
$Game::frameMs = 32;
apmsQuickLoad();
schedule(1500, 0, cryptOldSaveDone);

function cryptOldSaveDone()
{
   %line = "oldsave at";
   foreach$ (%id in "1 102 103 104 105 106 107 108")
   {
      if (!isObject("sc" @ %id))
      {
         %line = %line @ " | " @ %id @ " none";
         continue;
      }
      %at = ("sc" @ %id).getPosition();
      %line = %line @ " | " @ %id SPC worldToGridCoord(%at) SPC mFloor(getWord(%at, 2) + 0.5);
   }
   echo(%line);
   echo("oldsave party " @ getPcPartyCharIDs());
   quitWithStatus(0);
}
