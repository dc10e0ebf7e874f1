// Loads the newest quick save, then reports and ends the run.
$Game::frames = 1000000000;
apmsQuickLoad();
schedule(1000, 0, cryptQuickLoadDone);
function cryptQuickLoadDone()
{
   echo("play load done");
   quitWithStatus(0);
}
