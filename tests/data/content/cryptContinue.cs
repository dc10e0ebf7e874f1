// Loads the newest save, then reports the player's health and ends the run.
$Game::frames = 1000000000;
// Each frame moves the game on by one server tick, twice the frame count's
// usual step: the waits below are game time, met in half the frames.
$Game::frameMs = 32;
continueGame();
schedule(1000, 0, cryptContinueDone);
function cryptContinueDone()
{
   echo("play continued hp " @ dlgGetCharacterHP(1) @ " in combat " @ isInCombat());
   quitWithStatus(0);
}
