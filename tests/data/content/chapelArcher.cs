// The archer on the chapel's gallery shoots down into the nave: the hero
// walks into the nave, the fight starts, and the party passes its turns
// until an arrow has hit one of them. Each step prints a "chapel ..." line
// the test reads.
$Game::frames = 1000000000;
$Game::frameMs = 32;

new ScriptObject(ChapelPlayTextBox) {};
RootGroup.add(ChapelPlayTextBox);
function ChapelPlayTextBox::addline(%this, %line)
{
   echo("chapel textbox" @ %line);
   if (strstr(%line, "Gallery Archer") != -1 && strstr(%line, "damage") != -1)
      $chapelArcherHits++;
}
$activeTextBox = "ChapelPlayTextBox";

function chapelWait(%test, %then, %tries)
{
   if (eval("return " @ %test @ ";"))
   {
      eval(%then);
      return;
   }
   if (%tries <= 0)
   {
      echo("chapel stuck waiting for " @ %test);
      quitWithStatus(3);
      return;
   }
   schedule(100, 0, chapelWait, %test, %then, %tries - 1);
}

function chapelShown(%when)
{
   echo("chapel shown " @ %when);
   ChapelBuilding.meshOnList();
   echo("chapel shown end");
}

function chapelStart()
{
   echo("chapel party " @ getPcPartyCharIDs());
   echo("chapel archer at " @ worldToGridCoord(sc111.getPosition()) SPC getWord(sc111.getPosition(), 2));
   chapelShown("at start");
   apmsPcGoToPosition(-1.5, 0.5);
   chapelWait("isInCombat()", "chapelFight(0);", 300);
}

function chapelFight(%turns)
{
   if (%turns == 0)
      chapelShown("in the nave");
   if ($chapelArcherHits > 0 || !isInCombat() || %turns > 200)
   {
      echo("chapel archer hits " @ ($chapelArcherHits > 0) @ " in combat " @ isInCombat());
      quitWithStatus(0);
      return;
   }
   apmsToggleCombat();
   schedule(300, 0, chapelFight, %turns + 1);
}

schedule(500, 0, chapelStart);
