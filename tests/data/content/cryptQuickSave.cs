// Makes a quick save of the crypt as it starts, then ends the run.
$Game::frames = 1000000000;
// Each frame moves the game on by one server tick, twice the frame count's
// usual step: the waits below are game time, met in half the frames.
$Game::frameMs = 32;
apmsQuickSave();
schedule(200, 0, quitWithStatus, 0);
