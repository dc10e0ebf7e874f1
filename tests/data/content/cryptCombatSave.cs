// Starts the guard room's fight with its autosave, which keeps the fight's
// restart in the file, then ends the run.
$Game::frames = 1000000000;
// Each frame moves the game on by one server tick, twice the frame count's
// usual step: the waits below are game time, met in half the frames.
$Game::frameMs = 32;
echo("play started hp " @ dlgGetCharacterHP(1));
dlgSetCharacterHP(5, 1);
dlgStartCombat(106, true, "CryptGuardRoom");
schedule(200, 0, quitWithStatus, 0);
