// Makes a quick save of the crypt as it starts, then ends the run.
$Game::frames = 1000000000;
apmsQuickSave();
schedule(200, 0, quitWithStatus, 0);
