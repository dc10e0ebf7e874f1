// The party falls in the chapel's fight: the hero walks into the nave, the
// archer on the gallery and his two men fight, and the party passes its
// turns until the last of it has fallen; the game says it is over, and its
// answer leads to the title screen, where the saves wait to be loaded. Each
// step prints a "falls ..." line the test reads.
$Game::frames = 1000000000;
$Game::frameMs = 32;

new ScriptObject(ChapelFallsTextBox) {};
RootGroup.add(ChapelFallsTextBox);
function ChapelFallsTextBox::addline(%this, %line)
{
   echo("falls textbox" @ %line);
}
$activeTextBox = "ChapelFallsTextBox";

function chapelFallsStart()
{
   echo("falls party " @ getPcPartyCharIDs());
   apmsPcGoToPosition(-1.5, 0.5);
   chapelFallsFight(0);
}

function chapelFallsAlive()
{
   %alive = 0;
   foreach$ (%id in "1 102 103")
      %alive += isAlive(%id);
   return %alive;
}

function chapelFallsFight(%steps)
{
   if (MessageBoxOKDlg.isAwake())
   {
      echo("falls alive " @ chapelFallsAlive() @ " archer " @ isAlive(111) @ " in combat " @ isInCombat());
      echo("falls box | " @ MBOK_title.getValue() @ " | " @ MBOK_text.getText());
      // The box's answer, as the player gives it with its button.
      MBOK_ok.performClick();
      schedule(500, 0, chapelFallsAtTitle);
      return;
   }
   if (%steps > 3000)
   {
      echo("falls the party stands, alive " @ chapelFallsAlive());
      quitWithStatus(3);
      return;
   }
   if (isInCombat())
      apmsToggleCombat();
   schedule(200, 0, chapelFallsFight, %steps + 1);
}

// Back on the title screen the game's saves are there to load: the level's
// start and the fight's start among them.
function chapelFallsAtTitle()
{
   echo("falls title " @ (Canvas.getContent() == MainMenuGui.getId()) @ " level " @ isObject(MissionGroup)
        @ " box " @ MessageBoxOKDlg.isAwake());
   MM_loadGame.performClick();
   schedule(500, 0, chapelFallsSaves);
}

function chapelFallsSaves()
{
   echo("falls save screen " @ apmsGetWindowState("SaveLoadScreen") @ " games " @ SL_stack.getCount() @ " saves "
        @ SL_stack_0.getCount());
   quitWithStatus(0);
}

schedule(500, 0, chapelFallsStart);
