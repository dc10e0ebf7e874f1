// Loads the newest save and reports the characters' units at once and once
// their ghosts have come, then ends the run.
$Game::frames = 1000000000;
// Each frame moves the game on by one server tick, twice the frame count's
// usual step: the waits below are game time, met in half the frames.
$Game::frameMs = 32;
$cryptAutosavesOnlyFunctions = 1;
exec("./cryptAutosaves.cs");
continueGame();
echo("continued loaded " @ isLoadedGame() @ cryptUnits());
schedule(1500, 0, cryptContinueUnitsLater);
function cryptContinueUnitsLater()
{
   echo("continued later" @ cryptUnits());
   echo("continued ghosts" @ cryptGhosts());
   quitWithStatus(0);
}
