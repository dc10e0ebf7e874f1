// Loads the newest quick save, then reports and ends the run.
$Game::frames = 1000000000;
// Each frame moves the game on by one server tick, twice the frame count's
// usual step: the waits below are game time, met in half the frames.
$Game::frameMs = 32;
apmsQuickLoad();
schedule(1000, 0, cryptQuickLoadDone);
function cryptQuickLoadDone()
{
   echo("play load done");
   quitWithStatus(0);
}
