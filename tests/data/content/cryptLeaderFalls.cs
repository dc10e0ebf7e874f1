// The player character falls out of a fight, after a companion: the
// companion's fall leaves the game going, the leader's ends it at once. The
// deaths come from the dialogue scripts' own function.
$Game::frames = 1000000000;
$Game::frameMs = 32;
echo("leader party " @ getPcPartyCharIDs());
dlgKillCharacter(102);
schedule(300, 0, cryptLeaderFallsAfterCompanion);
function cryptLeaderFallsAfterCompanion()
{
   echo("leader companion fallen box " @ MessageBoxOKDlg.isAwake());
   dlgKillCharacter(1);
   schedule(300, 0, cryptLeaderFallsDone);
}
function cryptLeaderFallsDone()
{
   echo("leader box " @ MessageBoxOKDlg.isAwake() @ " | " @ MBOK_title.getValue() @ " | " @ MBOK_text.getText());
   quitWithStatus(0);
}
