// Loads the newest save, then reports the player's health and ends the run.
$Game::frames = 1000000000;
continueGame();
schedule(1000, 0, cryptContinueDone);
function cryptContinueDone()
{
   echo("play continued hp " @ dlgGetCharacterHP(1) @ " in combat " @ isInCombat());
   quitWithStatus(0);
}
