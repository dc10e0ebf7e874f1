// The player character falls in the guard room's fight: the rest of the
// party fights on, and the game is over once the fight ends. The stairs,
// met during the fight, are no way out of it. The fight and the death come
// from the dialogue scripts' own functions.
$Game::frames = 1000000000;
$Game::frameMs = 32;
new ScriptObject(FightTextBox) {};
RootGroup.add(FightTextBox);
function FightTextBox::addline(%this, %line)
{
   echo("fight textbox" @ %line);
}
$activeTextBox = "FightTextBox";
makePartyPcHostile("Bandits");
dlgStartCombat(106, true, "CryptGuardRoom");
echo("fight in combat " @ isInCombat());
// What the stairs' trigger runs when the leader steps on them.
onCryptStairs();
echo("fight after the stairs, in combat " @ isInCombat());
dlgKillCharacter(1);
schedule(300, 0, cryptLeaderFallsInFight);
function cryptLeaderFallsInFight()
{
   echo("fight leader fallen, in combat " @ isInCombat() @ " box " @ MessageBoxOKDlg.isAwake());
   // The placement first, then the fight.
   dlgStopCombat();
   dlgStopCombat();
   schedule(300, 0, cryptLeaderFallsFightOver);
}
function cryptLeaderFallsFightOver()
{
   echo("fight over, in combat " @ isInCombat() @ " box " @ MessageBoxOKDlg.isAwake() @ " | "
        @ MBOK_title.getValue() @ " | " @ MBOK_text.getText());
   quitWithStatus(0);
}
