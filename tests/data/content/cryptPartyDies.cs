// The party falls: every member dies, and the game says it is over. The
// deaths come from the dialogue scripts' own function, as a dialogue that
// kills the speaker would run it.
$Game::frames = 1000000000;
$Game::frameMs = 32;
echo("dies party " @ getPcPartyCharIDs());
foreach$ (%id in getPcPartyCharIDs())
   dlgKillCharacter(%id);
schedule(500, 0, cryptPartyDiesDone);
function cryptPartyDiesDone()
{
   echo("dies box " @ MessageBoxOKDlg.isAwake() @ " | " @ MBOK_title.getValue() @ " | " @ MBOK_text.getText());
   quitWithStatus(0);
}
